// Writes the companion files of the project's own tiles: the map geometry and the tree instances
// of "island12", and beside the tiles folder "meshes/island12_terrain_physics.mesh", the physics
// mesh of its terrain, and "meshes/island12_hangar_physics.mesh", the convex pieces of its hangar
// walls, with their render meshes "meshes/island12_terrain.mesh" (the same heights on a 10 m grid,
// coloured sand along the shore, grass inland, rock where the ground is steep) and
// "meshes/island12_hangar.mesh" (the same wall boxes). The tile files themselves are written by hand.
//
//     mv_tile_generator <folder>        (the checkout's rom/data/tiles/)

#include "engine/serialise/formats/physics_mesh_file.h"
#include "engine/serialise/vx_archive.h"
#include "tools/mesh_generator/mesh_builder.h"
#include "world/tiles/map_geometry_data.h"
#include "world/tiles/tile_instances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A square of side 2 * half at height y, as two triangles.
void add_square(map_geometry_mesh& mesh, float cx, float cz, float half, float y)
{
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    mesh.vertices.push_back({cx - half, y, cz - half});
    mesh.vertices.push_back({cx + half, y, cz - half});
    mesh.vertices.push_back({cx + half, y, cz + half});
    mesh.vertices.push_back({cx - half, y, cz + half});
    for (const std::uint16_t i : {0, 1, 2, 2, 3, 0})
    {
        mesh.indices.push_back(static_cast<std::uint16_t>(base + i));
    }
}

map_geometry_data island12_geometry()
{
    map_geometry_data geometry;
    add_square(geometry.areas[0], 0.0f, 0.0f, 180.0f, 0.0f);   // fill
    add_square(geometry.areas[2], -150.0f, 0.0f, 40.0f, 0.0f); // sand: the west beach
    add_square(geometry.areas[2], 150.0f, 0.0f, 40.0f, 0.0f);  // sand: the east beach
    // Contour 0: two quads along the 10 m line.
    const float ring[8][2] = {{-120, -120}, {120, -120}, {120, -100}, {-120, -100},
                              {-120, 100},  {120, 100},  {120, 120},  {-120, 120}};
    for (std::uint32_t i = 0; i < 8; ++i)
    {
        geometry.contours[0].push_back(
            {{ring[i][0], 10.0f, ring[i][1]}, {static_cast<float>(i % 2), i < 4 ? 0.0f : 1.0f}});
    }
    return geometry;
}

// Appends a triangle wound facing down, as triangle mesh parts are stored (the ground faces up).
void add_triangle(std::vector<vx_vec3>& soup, vx_vec3 a, vx_vec3 b, vx_vec3 c)
{
    const float up = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
    if (up > 0.0f)
    {
        std::swap(b, c);
    }
    soup.insert(soup.end(), {a, b, c});
}

// A piece of consecutive triangles, each vertex indexed once in order.
physics_mesh_piece make_piece(const std::vector<vx_vec3>& soup)
{
    physics_mesh_piece piece;
    piece.vertices.set_count(static_cast<std::uint32_t>(soup.size()));
    piece.indices.set_count(static_cast<std::uint32_t>(soup.size()));
    for (std::uint32_t i = 0; i < soup.size(); ++i)
    {
        piece.vertices.at(i) = soup[i];
        piece.indices.at(i) = i;
    }
    return piece;
}

// The island's ground: a flat top (300 m square at the hangar floor, 1.5 m) and four slopes down
// to the sea floor (-8.5 m) 30 m further out.
constexpr float island12_top = 1.5f;
constexpr float island12_floor = -8.5f;
constexpr float island12_in = 150.0f;
constexpr float island12_out = 180.0f;

// Piece 0 the flat top, piece 1 the four slopes.
vx_array<physics_mesh_piece> island12_terrain_physics()
{
    constexpr float top = island12_top;
    constexpr float floor = island12_floor;
    constexpr float in = island12_in;
    constexpr float out = island12_out;
    std::vector<vx_vec3> flat;
    add_triangle(flat, {-in, top, -in}, {in, top, -in}, {in, top, in});
    add_triangle(flat, {in, top, in}, {-in, top, in}, {-in, top, -in});
    std::vector<vx_vec3> slopes;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const float* p = corners[i];
        const float* q = corners[(i + 1) % 4];
        const vx_vec3 a{p[0] * in, top, p[1] * in};
        const vx_vec3 b{q[0] * in, top, q[1] * in};
        const vx_vec3 c{q[0] * out, floor, q[1] * out};
        const vx_vec3 d{p[0] * out, floor, p[1] * out};
        add_triangle(slopes, a, d, c);
        add_triangle(slopes, c, b, a);
    }
    vx_array<physics_mesh_piece> pieces(2);
    pieces.at(0) = make_piece(flat);
    pieces.at(1) = make_piece(slopes);
    return pieces;
}

// A box [lo, hi] as one convex piece: its eight corners and the twelve triangles of its faces.
physics_mesh_piece make_box_piece(const vx_vec3& lo, const vx_vec3& hi)
{
    physics_mesh_piece piece;
    piece.vertices.set_count(8);
    for (std::uint32_t i = 0; i < 8; ++i)
    {
        piece.vertices.at(i) = {(i & 1) != 0 ? hi.x : lo.x, (i & 2) != 0 ? hi.y : lo.y,
                                (i & 4) != 0 ? hi.z : lo.z};
    }
    static constexpr std::uint32_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                                   {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                                   {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    piece.indices.set_count(36);
    for (std::uint32_t f = 0; f < 12; ++f)
    {
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            piece.indices.at(3 * f + k) = faces[f][k];
        }
    }
    return piece;
}

// The hangar's walls around its floor (20 m wide, 24 m deep, 8 m high, open towards +z where the
// door stands): the back wall and the two side walls, each a box from its low to its high corner.
constexpr std::array<std::array<vx_vec3, 2>, 3> hangar_walls{{
    {{{-10.0f, 0.0f, -12.0f}, {10.0f, 8.0f, -11.5f}}},
    {{{-10.0f, 0.0f, -11.5f}, {-9.5f, 8.0f, 12.0f}}},
    {{{9.5f, 0.0f, -11.5f}, {10.0f, 8.0f, 12.0f}}},
}};

vx_array<physics_mesh_piece> island12_hangar_physics()
{
    vx_array<physics_mesh_piece> pieces(hangar_walls.size());
    for (std::uint32_t i = 0; i < hangar_walls.size(); ++i)
    {
        pieces.at(i) = make_box_piece(hangar_walls[i][0], hangar_walls[i][1]);
    }
    return pieces;
}

// The ground's height at (x, z): what the physics mesh's triangles give there.
float island12_ground_height(float x, float z)
{
    const float r = std::max(std::fabs(x), std::fabs(z));
    const float t = std::clamp((r - island12_in) / (island12_out - island12_in), 0.0f, 1.0f);
    return island12_top + (island12_floor - island12_top) * t;
}

vx_vec3 island12_ground_normal(float x, float z)
{
    const float dx = island12_ground_height(x + 1.0f, z) - island12_ground_height(x - 1.0f, z);
    const float dz = island12_ground_height(x, z + 1.0f) - island12_ground_height(x, z - 1.0f);
    const float length = std::sqrt(dx * dx + 4.0f + dz * dz);
    return {-dx / length, 2.0f / length, -dz / length};
}

std::uint32_t blend_colour(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ca = static_cast<float>((a >> shift) & 0xFFu);
        const float cb = static_cast<float>((b >> shift) & 0xFFu);
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Sand within 20 m of the water's edge, grass from 30 m inland (blended between), wet sand under
// the water; rock wherever the ground leans more than about 37 degrees.
std::uint32_t island12_ground_colour(float x, float z, const vx_vec3& normal)
{
    constexpr std::uint32_t sand = mesh_colour(214, 194, 142);
    constexpr std::uint32_t wet_sand = mesh_colour(150, 132, 92);
    constexpr std::uint32_t grass = mesh_colour(84, 128, 56);
    constexpr std::uint32_t rock = mesh_colour(120, 112, 102);
    if (normal.y < 0.8f)
    {
        return rock;
    }
    // The water's edge is where the slope passes height 0.
    const float edge =
        island12_in + (island12_out - island12_in) * island12_top / (island12_top - island12_floor);
    const float inland = edge - std::max(std::fabs(x), std::fabs(z));
    if (inland < 0.0f)
    {
        return wet_sand;
    }
    return blend_colour(sand, grass, std::clamp((inland - 20.0f) / 10.0f, 0.0f, 1.0f));
}

// The render mesh of the ground: a grid of 10 m over the physics mesh's square, each cell cut along
// the diagonal that follows the slopes' corner lines, so its triangles lie in the physics mesh's
// planes and give the same heights.
mesh_builder island12_terrain_render()
{
    constexpr int cells = 36;
    constexpr float step = 2.0f * island12_out / cells;
    mesh_builder mesh;
    mesh.begin_part();
    const auto corner = [](int i) { return -island12_out + step * static_cast<float>(i); };
    for (int j = 0; j <= cells; ++j)
    {
        for (int i = 0; i <= cells; ++i)
        {
            const float x = corner(i);
            const float z = corner(j);
            const vx_vec3 normal = island12_ground_normal(x, z);
            mesh.vertex({x, island12_ground_height(x, z), z}, island12_ground_colour(x, z, normal), normal);
        }
    }
    const auto at = [](int i, int j) { return static_cast<std::uint16_t>(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j)
    {
        for (int i = 0; i < cells; ++i)
        {
            // Counter-clockwise seen from above here; turned once the grid is made.
            const bool main_diagonal = (2 * i + 1 - cells) * (2 * j + 1 - cells) > 0;
            if (main_diagonal)
            {
                mesh.triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
                mesh.triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            }
            else
            {
                mesh.triangle(at(i, j), at(i, j + 1), at(i + 1, j));
                mesh.triangle(at(i + 1, j), at(i, j + 1), at(i + 1, j + 1));
            }
        }
    }
    // The game's view mirrors x: a face shows from the side its corners run clockwise, as the
    // physics mesh's triangles are stored.
    mesh.reverse_winding();
    return mesh;
}

// The hangar's walls as the physics pieces' boxes, each face with its outward normal.
mesh_builder island12_hangar_render()
{
    constexpr std::uint32_t wall = mesh_colour(128, 134, 140);
    mesh_builder mesh;
    mesh.begin_part();
    for (const auto& box : hangar_walls)
    {
        const vx_vec3& lo = box[0];
        const vx_vec3& hi = box[1];
        for (int axis = 0; axis < 3; ++axis)
        {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (const bool high : {false, true})
            {
                std::array<vx_vec3, 4> q;
                const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; ++k)
                {
                    q[k][axis] = high ? hi[axis] : lo[axis];
                    q[k][u] = uv[k][0] != 0.0f ? hi[u] : lo[u];
                    q[k][v] = uv[k][1] != 0.0f ? hi[v] : lo[v];
                }
                // (u, v, axis) is right-handed, so the corners run counter-clockwise seen from +axis.
                if (!high)
                {
                    std::swap(q[1], q[3]);
                }
                mesh.flat_quad(q[0], q[1], q[2], q[3], wall);
            }
        }
    }
    // Clockwise seen from outside, where the view shows the walls (see the ground's mesh).
    mesh.reverse_winding();
    return mesh;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mv_tile_generator <rom/data/tiles folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";

    std::vector<std::uint8_t> geometry_bytes;
    map_geometry_data geometry = island12_geometry();
    if (!geometry.write_file_bytes(geometry_bytes) ||
        !write_file(folder + "island12_map_geometry.bin", geometry_bytes))
    {
        std::fprintf(stderr, "cannot write the map geometry\n");
        return 1;
    }

    vx_ring_array<vx_vec4> trees;
    trees.push_back({-60.0f, 4.0f, 35.0f, 1.0f});
    trees.push_back({-52.5f, 4.5f, 48.0f, 1.25f});
    trees.push_back({70.0f, 3.0f, -20.0f, 0.8f});
    // The grove: 20 x 20 trees 5 m apart over x and z from 40 to 135, feet at y 1.5, scales from
    // 0.8 to 1.25 in steps of 0.05 by a fixed pattern.
    for (int row = 0; row < 20; ++row)
    {
        for (int column = 0; column < 20; ++column)
        {
            const float scale = 0.8f + 0.05f * static_cast<float>((column * 7 + row * 3) % 10);
            trees.push_back({40.0f + 5.0f * static_cast<float>(column), 1.5f,
                             40.0f + 5.0f * static_cast<float>(row), scale});
        }
    }
    vx_archive archive(e_archive_mode::xml, true);
    serialise_trees(archive, trees);
    vx_array<std::uint8_t> text;
    if (!archive.copy_output(text) ||
        !write_file(folder + "island12_instances.xml", std::vector<std::uint8_t>(text.begin(), text.end())))
    {
        std::fprintf(stderr, "cannot write the instances\n");
        return 1;
    }

    const vx_array<physics_mesh_piece> terrain = island12_terrain_physics();
    vx_array<std::uint8_t> mesh;
    std::error_code made;
    std::filesystem::create_directories(folder + "../meshes", made);
    if (physics_mesh_encode({terrain.data(), terrain.size()}, mesh) ||
        !write_file(folder + "../meshes/island12_terrain_physics.mesh",
                    std::vector<std::uint8_t>(mesh.begin(), mesh.end())))
    {
        std::fprintf(stderr, "cannot write the terrain physics mesh\n");
        return 1;
    }

    const vx_array<physics_mesh_piece> hangar = island12_hangar_physics();
    if (physics_mesh_encode({hangar.data(), hangar.size()}, mesh) ||
        !write_file(folder + "../meshes/island12_hangar_physics.mesh",
                    std::vector<std::uint8_t>(mesh.begin(), mesh.end())))
    {
        std::fprintf(stderr, "cannot write the hangar physics mesh\n");
        return 1;
    }
    if (!island12_terrain_render().write(folder + "../meshes/island12_terrain.mesh") ||
        !island12_hangar_render().write(folder + "../meshes/island12_hangar.mesh"))
    {
        std::fprintf(stderr, "cannot write the render meshes\n");
        return 1;
    }
    return 0;
}
