// island12's render meshes, written by the tile generator beside its physics meshes: the tile's mesh
// names that have files load through the client's mesh loader and the others stay skipped; the
// terrain's heights are the physics mesh's and its colours show sand along the shore; the hangar
// is the physics pieces' boxes with every face outward.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/mesh_file.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/serialise/formats/physics_mesh_file.h"
#include "tile_folder.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{

struct render_triangle
{
    std::array<vx_vf_pos_clr_normal, 3> corner;
};

std::vector<render_triangle> render_triangles(const mesh_file& mesh)
{
    std::vector<render_triangle> out;
    for (const mesh_file_sub_mesh& s : mesh.sub_meshes)
    {
        const auto& v = mesh.vertex_arrays.at(s.vertex_array).vertices;
        for (std::uint32_t i = 0; i + 2 < s.index_count; i += 3)
        {
            out.push_back(
                {{v.at(mesh.indices.at(s.first_index + i)), v.at(mesh.indices.at(s.first_index + i + 1)),
                  v.at(mesh.indices.at(s.first_index + i + 2))}});
        }
    }
    return out;
}

// Barycentric weights of (x, z) in the triangle's ground projection, when it lies inside.
std::optional<std::array<float, 3>> weights_at(const vx_vec3& a, const vx_vec3& b, const vx_vec3& c, float x,
                                               float z)
{
    const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    if (std::fabs(area) < 1e-6f)
        return std::nullopt;
    const float wb = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / area;
    const float wc = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / area;
    const float wa = 1.0f - wb - wc;
    constexpr float slack = -1e-5f;
    if (wa < slack || wb < slack || wc < slack)
        return std::nullopt;
    return std::array<float, 3>{wa, wb, wc};
}

std::optional<float> physics_height(const vx_array<physics_mesh_piece>& pieces, float x, float z)
{
    for (const physics_mesh_piece& piece : pieces)
    {
        for (std::uint32_t i = 0; i + 2 < piece.indices.size(); i += 3)
        {
            const vx_vec3& a = piece.vertices.at(piece.indices.at(i));
            const vx_vec3& b = piece.vertices.at(piece.indices.at(i + 1));
            const vx_vec3& c = piece.vertices.at(piece.indices.at(i + 2));
            if (const auto w = weights_at(a, b, c, x, z))
                return (*w)[0] * a.y + (*w)[1] * b.y + (*w)[2] * c.y;
        }
    }
    return std::nullopt;
}

// The height and the colour channels (red, green, blue) of the render mesh at (x, z).
std::optional<std::array<float, 4>> render_sample(const std::vector<render_triangle>& triangles, float x,
                                                  float z)
{
    for (const render_triangle& t : triangles)
    {
        const auto w = weights_at(t.corner[0].position, t.corner[1].position, t.corner[2].position, x, z);
        if (!w)
            continue;
        std::array<float, 4> out{};
        for (std::size_t k = 0; k < 3; ++k)
        {
            out[0] += (*w)[k] * t.corner[k].position.y;
            for (std::size_t channel = 0; channel < 3; ++channel)
                out[channel + 1] +=
                    (*w)[k] * static_cast<float>((t.corner[k].colour >> (8 * channel)) & 0xFFu);
        }
        return out;
    }
    return std::nullopt;
}

class Island12RenderMeshes : public tile_folder
{
protected:
    mesh_file read(const char* path)
    {
        mesh_file mesh;
        EXPECT_FALSE(mesh_file_read(mesh, file_lock, vx_string(path))) << path;
        EXPECT_EQ(mesh_file_fault(mesh), "") << path;
        return mesh;
    }

    vx_array<physics_mesh_piece> read_physics(const char* path)
    {
        vx_array<physics_mesh_piece> pieces;
        EXPECT_FALSE(physics_mesh_file_read(pieces, file_lock, vx_string(path))) << path;
        return pieces;
    }
};

} // namespace

// The names with files load (one part each); the rest stay skipped, with nothing to draw.
TEST_F(Island12RenderMeshes, TheTilesMeshNamesLoadOrStaySkipped)
{
    c_scene_tile_definition definition;
    definition.load_from_file(file_lock, vx_string(), vx_string("data/tiles/island12.xml"),
                              tile_load_settings{2, false});
    vx_resource_manager resources;
    c_resource_manager_deferred deferred;
    std::vector<std::string> loaded;
    for (const auto& mesh : definition.meshes)
    {
        vx_shared_ptr<c_resource_mesh> handle;
        deferred.get_mesh(file_lock, mesh->file_name, handle);
        ASSERT_TRUE(handle);
        if (handle->loaded)
        {
            loaded.push_back(std::string(mesh->id.view()));
            ASSERT_EQ(handle->parts.size(), 1u);
            EXPECT_FALSE(handle->parts.at(0).geometry.empty());
        }
        else
        {
            EXPECT_TRUE(handle->parts.empty());
        }
        deferred.release_mesh(handle);
        deferred.discard_all(resources);
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{"terrain", "hangar"}));
}

// Over the whole island, on a grid off the render mesh's own lines and along the slopes' corners,
// the render mesh's ground is the physics mesh's to a millimetre.
TEST_F(Island12RenderMeshes, TheTerrainHasThePhysicsMeshsHeights)
{
    const std::vector<render_triangle> render = render_triangles(read("data/meshes/island12_terrain.mesh"));
    const vx_array<physics_mesh_piece> physics = read_physics("data/meshes/island12_terrain_physics.mesh");
    std::vector<std::pair<float, float>> samples;
    for (float x = -179.3f; x < 180.0f; x += 7.3f)
    {
        for (float z = -178.1f; z < 180.0f; z += 6.1f)
            samples.emplace_back(x, z);
    }
    for (float t = -179.5f; t < 180.0f; t += 2.5f)
    {
        samples.emplace_back(t, t);
        samples.emplace_back(t, -t);
        samples.emplace_back(t, 152.0f);
    }
    std::uint32_t on_slopes = 0;
    for (const auto& [x, z] : samples)
    {
        const auto expected = physics_height(physics, x, z);
        const auto got = render_sample(render, x, z);
        ASSERT_TRUE(expected && got) << x << ", " << z;
        EXPECT_NEAR((*got)[0], *expected, 1e-3f) << x << ", " << z;
        on_slopes += *expected < 1.0f;
    }
    EXPECT_GT(on_slopes, 100u);
}

// Sand where a player stands 8 m from the water's edge and in front of them, grass inland, darker
// sand under the water; never rock on this island's gentle slopes.
TEST_F(Island12RenderMeshes, TheTerrainIsSandAlongTheShoreAndGrassInland)
{
    const std::vector<render_triangle> render = render_triangles(read("data/meshes/island12_terrain.mesh"));
    const struct
    {
        const char* place;
        float x;
        float z;
        bool sand;
    } cases[] = {
        {"the shore spot 8 m from the water", 146.5f, 0.0f, true},
        {"4 m ahead of it", 150.5f, 0.0f, true},
        {"the west shore", -0.5f, -148.0f, true},
        {"the island's middle", 0.0f, 0.0f, false},
        {"among the grove", 90.0f, 90.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.place);
        const auto sample = render_sample(render, c.x, c.z);
        ASSERT_TRUE(sample);
        const float red = (*sample)[1];
        const float green = (*sample)[2];
        const float blue = (*sample)[3];
        if (c.sand)
        {
            EXPECT_GE(red - blue, 25.0f);
            EXPECT_GT(red, 180.0f);
        }
        else
        {
            EXPECT_GT(green, red + 20.0f);
            EXPECT_GT(green, blue + 20.0f);
        }
    }
    const auto under = render_sample(render, 170.0f, 20.0f);
    ASSERT_TRUE(under);
    EXPECT_LT((*under)[0], 0.0f);
    EXPECT_LT((*under)[1], 180.0f) << "wet sand is darker";
    EXPECT_GE((*under)[1] - (*under)[3], 25.0f);
}

// The hangar's render mesh covers the same box as its physics pieces, each face clockwise seen from
// the side its stored normal points to (the side the game's mirrored view shows).
TEST_F(Island12RenderMeshes, TheHangarIsItsPhysicsPiecesFacingOut)
{
    const mesh_file mesh = read("data/meshes/island12_hangar.mesh");
    const vx_array<physics_mesh_piece> pieces = read_physics("data/meshes/island12_hangar_physics.mesh");
    vx_vec3 lo{1e9f, 1e9f, 1e9f};
    vx_vec3 hi{-1e9f, -1e9f, -1e9f};
    for (const physics_mesh_piece& piece : pieces)
    {
        for (const vx_vec3& v : piece.vertices)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                lo[axis] = std::min(lo[axis], v[axis]);
                hi[axis] = std::max(hi[axis], v[axis]);
            }
        }
    }
    ASSERT_EQ(mesh.sub_meshes.size(), 1u);
    EXPECT_EQ(mesh.sub_meshes.at(0).bounds_min, lo);
    EXPECT_EQ(mesh.sub_meshes.at(0).bounds_max, hi);
    const std::vector<render_triangle> triangles = render_triangles(mesh);
    EXPECT_EQ(triangles.size(), 12u * pieces.size());
    for (const render_triangle& t : triangles)
    {
        const vx_vec3& a = t.corner[0].position;
        const vx_vec3& b = t.corner[1].position;
        const vx_vec3& c = t.corner[2].position;
        const vx_vec3 u{b.x - a.x, b.y - a.y, b.z - a.z};
        const vx_vec3 v{c.x - a.x, c.y - a.y, c.z - a.z};
        const vx_vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const vx_vec3& stored = t.corner[0].normal;
        EXPECT_LT(n.x * stored.x + n.y * stored.y + n.z * stored.z, 0.0f);
    }
}
