/*
 * Loads tree instance files through tile_instances_load and compares the resulting values, then
 * checks the opposite direction with serialise_trees and the tile generator's output against the
 * committed files. The hand-written loading cases put a file below rom/, load it by a path
 * relative to rom/, and begin with a dirty array, so that they also prove old entries are dropped.
 */
#include "engine/serialise/vx_archive.h"
#include "tile_folder.h"
#include "world/tiles/tile_instances.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::vector<vx_vec4> as_vector(const vx_ring_array<vx_vec4>& trees)
{
    return std::vector<vx_vec4>(trees.begin(), trees.end());
}

} // namespace

using TileInstances = tile_folder;

TEST_F(TileInstances, ProjectIslandHasThreeTreesAndTheGrove)
{
    vx_ring_array<vx_vec4> trees;
    tile_instances_load(file_lock, tile_instances_path(vx_string("data/tiles/island12.xml")), trees);
    // Three single trees and 20 * 20 = 400 in the grove, so the last index is 3 + 399 = 402.
    ASSERT_EQ(trees.size(), 403u);
    EXPECT_EQ(trees.at(0), (vx_vec4{-60.0f, 4.0f, 35.0f, 1.0f}));
    EXPECT_EQ(trees.at(2), (vx_vec4{70.0f, 3.0f, -20.0f, 0.8f}));
    // The grove: 20 x 20 from (40, 1.5, 40) to (135, 1.5, 135), row by row.
    EXPECT_EQ(trees.at(3), (vx_vec4{40.0f, 1.5f, 40.0f, 0.8f}));
    EXPECT_EQ(trees.at(402).x, 135.0f);
    EXPECT_EQ(trees.at(402).z, 135.0f);
    for (const vx_vec4& tree : trees)
        EXPECT_TRUE(tree.w >= 0.8f - 1e-6f && tree.w <= 1.25f + 1e-6f) << tree.w;
}

// One file text and the trees it must give; the name becomes the test's suffix, so it has to be
// unique and usable inside an identifier.
struct instances_case
{
    const char* name;
    std::string text;
    std::vector<vx_vec4> trees;
};

class TileInstancesRead : public tile_folder, public ::testing::WithParamInterface<instances_case>
{
};

TEST_P(TileInstancesRead, Trees)
{
    put_rom("data/tiles/t_instances.xml", GetParam().text);
    vx_ring_array<vx_vec4> trees;
    // This entry is in no expected list, so a load that appended, or returned early without
    // clearing, would fail.
    trees.push_back({9.0f, 9.0f, 9.0f, 9.0f});
    tile_instances_load(file_lock, vx_string("data/tiles/t_instances.xml"), trees);
    EXPECT_EQ(as_vector(trees), GetParam().trees);
}

// A missing p or attribute falls back to 0, 0, 0, 1 field by field, so a w of 2 alone gives 0, 0,
// 0, 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileInstancesRead,
    ::testing::Values(
        instances_case{"TreeWithoutPosition", "<Trees><T/></Trees>", {{0.0f, 0.0f, 0.0f, 1.0f}}},
        instances_case{
            "PositionWithOnlyX", "<Trees><T><p x=\"4.5\"/></T></Trees>", {{4.5f, 0.0f, 0.0f, 1.0f}}},
        instances_case{"OtherChildrenSkipped",
                       "<Trees><Tree/><T><p w=\"2\"/></T><x/></Trees>",
                       {{0.0f, 0.0f, 0.0f, 2.0f}}},
        instances_case{"OtherTopElement", "<Forest><T/></Forest>", {}},
        instances_case{"Unparsable", "<Trees><T></Trees>", {}}, instances_case{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<instances_case>& info) { return std::string(info.param.name); });

TEST_F(TileInstances, MissingOrRefusedPathsAreEmpty)
{
    // This file exists and holds one tree, so an empty result for the two paths that lead to it
    // means refusal, not absence.
    put_rom("escape_instances.xml", std::string("<Trees><T/></Trees>"));
    for (const char* path : {"data/tiles/missing_instances.xml", "data/tiles/../escape_instances.xml",
                             "escape_instances.xml", ""})
    {
        vx_ring_array<vx_vec4> trees;
        trees.push_back({});
        tile_instances_load(file_lock, vx_string(path), trees);
        EXPECT_TRUE(trees.empty()) << path;
    }
}

TEST(TileInstancesWrite, DefaultTreeIsAnEmptyElement)
{
    vx_ring_array<vx_vec4> trees;
    // All four values are the defaults, so nothing is written inside; the next tree differs in x
    // alone and writes only that.
    trees.push_back({0.0f, 0.0f, 0.0f, 1.0f});
    trees.push_back({1.0f, 0.0f, 0.0f, 1.0f});
    vx_archive archive(e_archive_mode::xml, true);
    serialise_trees(archive, trees);
    vx_array<std::uint8_t> out;
    ASSERT_TRUE(archive.copy_output(out));
    const std::string text(out.begin(), out.end());
    EXPECT_NE(text.find("<T/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<p x=\"1\"/>"), std::string::npos) << text;
}

using TileGenerator = tile_folder;

// The committed companion files are the generator's output.
TEST_F(TileGenerator, CommittedFilesAreItsOutput)
{
    // This is beside rom/, not in it, which keeps the generated files apart from the copied tiles.
    std::filesystem::create_directories("data/tiles");
    ASSERT_EQ(std::system((std::string(MV_TILE_GENERATOR) + " data/tiles").c_str()), 0);
    // The meshes go beside the tiles folder.
    for (const char* name : {"tiles/island12_map_geometry.bin", "tiles/island12_instances.xml",
                             "meshes/island12_terrain_physics.mesh", "meshes/island12_hangar_physics.mesh",
                             "meshes/island12_terrain.mesh", "meshes/island12_hangar.mesh"})
    {
        std::ifstream generated(std::string("data/") + name, std::ios::binary);
        std::ifstream committed(std::string(MV_SOURCE_DIR) + "/rom/data/" + name, std::ios::binary);
        // Without this check two files that both failed to open would compare as equal empty
        // strings.
        ASSERT_TRUE(generated && committed) << name;
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(generated), std::istreambuf_iterator<char>()),
                  std::string(std::istreambuf_iterator<char>(committed), std::istreambuf_iterator<char>()))
            << name;
    }
}
