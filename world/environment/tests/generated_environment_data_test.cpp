// The environment's generated data: the fir trees, sky sphere, bolts and clouds in
// rom/data/meshes/ and the sun and moon discs in rom/graphics/effects/ are our generator's output,
// the same bytes on every run, and each reads through the tree's own readers as the shape it is.

#include "engine/platform/gpu/mesh_file.h"
#include "engine/platform/gpu/texture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Runs the mesh generator again and compares its output byte for byte with the committed files,
// then loads those files and measures what they hold. The two name lists give paths relative to a
// root, so one name finds both the committed file and the fresh one. The mesh tests go through
// read_rom_mesh, and those that need faces flatten the mesh into triangles with mesh_triangles,
// whose winding is then set against stored normals or the origin. The tests share only this
// constant path and can run in any order.
const std::filesystem::path generated_rom = std::filesystem::path(MV_SOURCE_DIR) / "rom";

std::vector<std::uint8_t> generated_file_bytes(const std::filesystem::path& path)
{
    // A file that can't be opened gives an empty vector and no error, so a caller that needs the
    // file to exist has to check for that.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> environment_mesh_names()
{
    std::vector<std::string> names;
    for (const char* kind : {"fir_tree", "fir_tree_burnt", "fir_tree_snow"})
    {
        for (const char* lod : {"", "_lod_1", "_lod_2"})
            names.push_back(std::string("data/meshes/trees/") + kind + lod + ".mesh");
    }
    names.push_back("data/meshes/sky_sphere.mesh");
    for (int i = 1; i <= 3; ++i)
        names.push_back("data/meshes/lightning_state_0" + std::to_string(i) + ".mesh");
    // The cloud numbers start at 2. The "0" in the name is fixed, so this pattern holds for single
    // digits only.
    for (int i = 2; i <= 8; ++i)
        names.push_back("data/meshes/cloud_0" + std::to_string(i) + ".mesh");
    return names;
}

std::vector<std::string> sky_texture_names()
{
    std::vector<std::string> names;
    for (const char* body : {"sun_", "moon_"})
    {
        for (int phase = 0; phase < 5; ++phase)
            names.push_back(std::string("graphics/effects/") + body + std::to_string(phase) + ".txtr");
    }
    return names;
}

mesh_file read_rom_mesh(const std::string& name)
{
    // No failure is reported from here. A caller that wants to know whether the mesh is sound asks
    // mesh_file_fault, as the whole-mesh test does before it looks inside.
    const std::vector<std::uint8_t> bytes = generated_file_bytes(generated_rom / name);
    mesh_file mesh;
    mesh_file_parse(mesh, {bytes.data(), bytes.size()});
    return mesh;
}

struct mesh_triangle
{
    vx_vec3 a, b, c;
    // The stored normal of the first corner.
    vx_vec3 normal;

    // The cross product of the edges from a to b and from a to c, not normalised: its length is
    // twice the face's area, and it is zero when the corners lie on one line. Corners (0,0,0),
    // (1,0,0), (0,1,0) give (0,0,1); swapping the last two gives (0,0,-1).
    [[nodiscard]] vx_vec3 winding_normal() const
    {
        const vx_vec3 u{b.x - a.x, b.y - a.y, b.z - a.z};
        const vx_vec3 v{c.x - a.x, c.y - a.y, c.z - a.z};
        return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    }
};

std::vector<mesh_triangle> mesh_triangles(const mesh_file& mesh)
{
    std::vector<mesh_triangle> out;
    for (const mesh_file_sub_mesh& s : mesh.sub_meshes)
    {
        const auto& v = mesh.vertex_arrays.at(s.vertex_array).vertices;
        // Indices are taken three at a time and one or two left over at the end are dropped. Each
        // lookup uses at(), so an index out of range throws and fails the test instead of reading
        // stray memory.
        for (std::uint32_t i = 0; i + 2 < s.index_count; i += 3)
        {
            const auto& p = v.at(mesh.indices.at(s.first_index + i));
            out.push_back({p.position, v.at(mesh.indices.at(s.first_index + i + 1)).position,
                           v.at(mesh.indices.at(s.first_index + i + 2)).position, p.normal});
        }
    }
    return out;
}

float dot3(const vx_vec3& a, const vx_vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

std::uint32_t mesh_index_total(const std::string& name)
{
    return read_rom_mesh(name).indices.size();
}

} // namespace

// Run twice into fresh folders: both runs give the committed bytes.
TEST(GeneratedEnvironmentData, TheGeneratorMakesTheCommittedFilesAgainEveryRun)
{
    // The process id keeps test runs going on at the same time out of each other's folders.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("mv_mesh_generator_" + std::to_string(getpid()));
    for (int run = 0; run < 2; ++run)
    {
        // Each run has its own folder, so a file the second run failed to write can't be covered
        // by one left from the first.
        const std::filesystem::path folder = base / std::to_string(run);
        std::filesystem::create_directories(folder);
        ASSERT_EQ(std::system((std::string(MV_MESH_GENERATOR) + " " + folder.string()).c_str()), 0);
        std::vector<std::string> names = environment_mesh_names();
        const std::vector<std::string> textures = sky_texture_names();
        names.insert(names.end(), textures.begin(), textures.end());
        for (const std::string& name : names)
        {
            const std::vector<std::uint8_t> made = generated_file_bytes(folder / name);
            // Without this check a file missing on both sides would pass, since two empty vectors
            // compare equal.
            EXPECT_FALSE(made.empty()) << name;
            EXPECT_TRUE(made == generated_file_bytes(generated_rom / name))
                << name << " differs on run " << run;
        }
    }
    std::filesystem::remove_all(base);
}

// Every mesh reads whole: sound sub-meshes with finite values and tight bounds, and (but the sky
// sphere, seen from inside) every face wound to the side its stored normal points to.
TEST(GeneratedEnvironmentData, EveryMeshReadsWholeAndFacesItsNormals)
{
    for (const std::string& name : environment_mesh_names())
    {
        SCOPED_TRACE(name);
        const mesh_file mesh = read_rom_mesh(name);
        // This comes first and stops the test, because the lines below index into the sub-meshes
        // and vertex arrays.
        ASSERT_EQ(mesh_file_fault(mesh), "");
        ASSERT_EQ(mesh.sub_meshes.size(), 1u) << "one part: the bolt and sky are drawn by their first part";
        const mesh_file_sub_mesh& part = mesh.sub_meshes.at(0);
        EXPECT_EQ(part.layer, 0);
        const auto& vertices = mesh.vertex_arrays.at(0).vertices;
        EXPECT_GE(vertices.size(), 24u);
        EXPECT_GE(part.index_count, 36u);
        for (int axis = 0; axis < 3; ++axis)
        {
            // The extremes are found one axis at a time over all vertices of the array. The
            // comparison below has no tolerance: the stored bounds must be the very floats of the
            // outermost vertices.
            const auto [lo, hi] = std::minmax_element(vertices.begin(), vertices.end(),
                                                      [&](const auto& x, const auto& y)
                                                      { return x.position[axis] < y.position[axis]; });
            EXPECT_EQ(part.bounds_min[axis], lo->position[axis]) << axis;
            EXPECT_EQ(part.bounds_max[axis], hi->position[axis]) << axis;
        }
        const bool inward = name.find("sky_sphere") != std::string::npos;
        std::uint32_t against = 0;
        for (const mesh_triangle& t : mesh_triangles(mesh))
        {
            const vx_vec3 n = t.winding_normal();
            EXPECT_GT(dot3(n, n), 0.0f) << "a degenerate face";
            EXPECT_NEAR(dot3(t.normal, t.normal), 1.0f, 1e-4f);
            // Adds 1 for each face turned the wrong way, and a dot product of exactly 0 counts as
            // wrong. The sky sphere is judged against its centre at the origin: a corner at
            // (0,1,0) with a winding normal of (0,-2,0) gives -2, so that face looks inward and
            // isn't counted.
            against += inward ? dot3(n, t.a) >= 0.0f : dot3(n, t.normal) <= 0.0f;
        }
        EXPECT_EQ(against, 0u);
    }
}

TEST(GeneratedEnvironmentData, TheShapesHaveTheirSizes)
{
    const struct
    {
        const char* name;
        // The box limits are one-sided and inclusive. The lower ones leave a little slack, such as
        // -0.31 for a foot at -0.3, while the two heights below must be met within 0.0001.
        vx_vec3 min_at_least;
        vx_vec3 max_at_most;
        float height_from;
        float height_to;
    } cases[] = {
        // A fir 10 m tall with its trunk's foot just under the ground, needles at most 2.6 m out.
        {"data/meshes/trees/fir_tree.mesh", {-2.61f, -0.31f, -2.61f}, {2.61f, 10.0f, 2.61f}, -0.3f, 10.0f},
        {"data/meshes/trees/fir_tree_snow_lod_2.mesh",
         {-2.61f, -0.31f, -2.61f},
         {2.61f, 10.0f, 2.61f},
         -0.3f,
         10.0f},
        {"data/meshes/trees/fir_tree_burnt.mesh", {-1.2f, -0.31f, -1.2f}, {1.2f, 10.0f, 1.2f}, -0.3f, 10.0f},
        // Bolts rise 25 units (300 m at the drawing's scale of 12) from the strike point.
        {"data/meshes/lightning_state_01.mesh", {-15.0f, 0.0f, -15.0f}, {15.0f, 25.1f, 15.0f}, 0.0f, 25.0f},
        {"data/meshes/lightning_state_03.mesh", {-15.0f, 0.0f, -15.0f}, {15.0f, 25.1f, 15.0f}, 0.0f, 25.0f},
        // Clouds about two units across and flat.
        {"data/meshes/cloud_02.mesh", {-1.6f, -0.5f, -1.4f}, {1.6f, 0.7f, 1.4f}, -0.5f, 0.7f},
        {"data/meshes/cloud_08.mesh", {-1.6f, -0.5f, -1.4f}, {1.6f, 0.7f, 1.4f}, -0.5f, 0.7f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const mesh_file mesh = read_rom_mesh(c.name);
        const mesh_file_sub_mesh& part = mesh.sub_meshes.at(0);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(part.bounds_min[axis], c.min_at_least[axis]) << axis;
            EXPECT_LE(part.bounds_max[axis], c.max_at_most[axis]) << axis;
        }
        if (std::string(c.name).find("cloud") != std::string::npos)
        {
            // Flatness is relative to the width along x: a cloud using the full 1.2 of height its
            // box allows must be more than 2 units wide. The exact heights are not compared for
            // clouds.
            EXPECT_LT(part.bounds_max.y - part.bounds_min.y, 0.6f * (part.bounds_max.x - part.bounds_min.x));
            continue;
        }
        EXPECT_NEAR(part.bounds_min.y, c.height_from, 1e-4f);
        EXPECT_NEAR(part.bounds_max.y, c.height_to, 1e-4f);
    }
}

// Each set gets fewer faces with each level, and the three kinds share their outline.
TEST(GeneratedEnvironmentData, TreeLevelsOfDetailShrink)
{
    for (const std::string kind : {"fir_tree", "fir_tree_burnt", "fir_tree_snow"})
    {
        SCOPED_TRACE(kind);
        const std::string base = "data/meshes/trees/" + kind;
        // The comparison is strict, so two levels with equal index counts fail.
        EXPECT_GT(mesh_index_total(base + ".mesh"), mesh_index_total(base + "_lod_1.mesh"));
        EXPECT_GT(mesh_index_total(base + "_lod_1.mesh"), mesh_index_total(base + "_lod_2.mesh"));
    }
    // Only the full-detail plain and snowy trees must match in index count; the burnt one is not
    // held to this.
    EXPECT_EQ(mesh_index_total("data/meshes/trees/fir_tree.mesh"),
              mesh_index_total("data/meshes/trees/fir_tree_snow.mesh"));
}

// The sky sphere holds the unit sphere (a light's sphere must cover its radius): every face's plane
// lies at least 1 from the centre, and no corner far beyond it.
TEST(GeneratedEnvironmentData, TheSkySphereHoldsTheUnitSphere)
{
    const mesh_file mesh = read_rom_mesh("data/meshes/sky_sphere.mesh");
    float nearest = 2.0f;
    for (const mesh_triangle& t : mesh_triangles(mesh))
    {
        vx_vec3 n = t.winding_normal();
        const float length = std::sqrt(dot3(n, n));
        // The distance from the origin to the face's plane, the same whichever corner is used.
        // Corners on the unit sphere are not enough, because a flat face cuts inside it: (1,0,0),
        // (0,1,0), (0,0,1) has normal (1,1,1) and lies only 1 / 1.732 = 0.577 away.
        nearest = std::min(nearest, std::fabs(dot3(n, t.a)) / length);
    }
    EXPECT_GE(nearest, 1.0f - 1e-5f);
    for (const auto& v : mesh.vertex_arrays.at(0).vertices)
        EXPECT_LE(std::sqrt(dot3(v.position, v.position)), 1.05f);
}

// 64 x 64 discs, black at the rim; thicker fog spreads each disc's glow further.
TEST(GeneratedEnvironmentData, SunAndMoonDiscsSoftenWithTheFog)
{
    for (const char* body : {"sun_", "moon_"})
    {
        // Starts again for each body, so the sun's glow is never compared with the moon's.
        std::uint32_t previous_glow = 0;
        for (int phase = 0; phase < 5; ++phase)
        {
            const std::string name =
                std::string("graphics/effects/") + body + std::to_string(phase) + ".txtr";
            SCOPED_TRACE(name);
            const std::vector<std::uint8_t> bytes = generated_file_bytes(generated_rom / name);
            vx_texture_image image;
            ASSERT_FALSE(texture_file_parse(image, {bytes.data(), bytes.size()}));
            // The format and size must be settled before the raw pixel reads below, which assume
            // 64 pixels a row and 4 bytes a pixel.
            ASSERT_EQ(image.format, texture_format_rgba8);
            ASSERT_EQ(image.width, 64u);
            ASSERT_EQ(image.height, 64u);
            const std::uint8_t* pixels = image.first_block()->data();
            // Rows follow one another and alpha is the fourth byte of a pixel: (32, 32) reads byte
            // (32 * 64 + 32) * 4 + 3 = 8323.
            const auto alpha = [&](int x, int y) { return pixels[(y * 64 + x) * 4 + 3]; };
            EXPECT_GT(alpha(32, 32), 180);
            for (const auto& [x, y] :
                 {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 32}})
                EXPECT_EQ(alpha(x, y), 0) << x << ", " << y;
            std::uint32_t glow = 0;
            // Counts the pixels with alpha above 8, so the faintest edge is ignored. The count
            // must grow strictly from phase to phase, and phase 0 must already have at least one
            // such pixel.
            for (int i = 0; i < 64 * 64; ++i)
                glow += pixels[i * 4 + 3] > 8;
            EXPECT_GT(glow, previous_glow);
            previous_glow = glow;
        }
    }
}
