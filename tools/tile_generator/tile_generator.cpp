// Writes the companion files of the project's own tiles: the map geometry and the tree instances
// of "island12". The tile files themselves are written by hand.
//
//     mv_tile_generator <folder>        (the checkout's rom/data/tiles/)

#include "engine/serialise/vx_archive.h"
#include "world/tiles/map_geometry_data.h"
#include "world/tiles/tile_instances.h"

#include <cstdio>
#include <fstream>
#include <string>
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
    vx_archive archive(e_archive_mode::xml, true);
    serialise_trees(archive, trees);
    vx_array<std::uint8_t> text;
    if (!archive.copy_output(text) ||
        !write_file(folder + "island12_instances.xml", std::vector<std::uint8_t>(text.begin(), text.end())))
    {
        std::fprintf(stderr, "cannot write the instances\n");
        return 1;
    }
    return 0;
}
