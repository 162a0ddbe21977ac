/*
 * Checks when a tile's saved state is taken from its state file and when it is dropped. Each case
 * may write a file into the user folder, then loads the definition and compares saved_state with
 * the bytes expected. State is kept only if the loader is the authority and the file's stored path
 * matches the tile's; otherwise saved_state ends up empty and the tile itself still loads.
 */
#include "tile_folder.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const vx_string tile_path("data/tiles/island11.xml");
const vx_string state_path("tiles/island11.bin");

// A state file: u16 length, the path, then the state bytes.
std::vector<std::uint8_t> state_file(const std::string& path, const std::vector<std::uint8_t>& state)
{
    // The length is stored low byte first. The island11 path has 23 characters, so the file starts
    // with 23, 0.
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(path.size()),
                                       static_cast<std::uint8_t>(path.size() >> 8)};
    bytes.insert(bytes.end(), path.begin(), path.end());
    bytes.insert(bytes.end(), state.begin(), state.end());
    return bytes;
}

} // namespace

struct state_case
{
    const char* name;
    // False leaves the file out altogether, which differs from writing an empty one.
    bool write_file;
    std::vector<std::uint8_t> file;
    bool is_authority;
    std::vector<std::uint8_t> saved;
};

class TileStateFile : public tile_folder, public ::testing::WithParamInterface<state_case>
{
};

TEST_P(TileStateFile, SavedState)
{
    if (GetParam().write_file)
    {
        put_user(state_path.c_str(), GetParam().file);
    }
    c_scene_tile_definition definition;
    // Starts with three stale bytes, so an empty result shows that the load cleared them.
    definition.saved_state.set_count(3);
    definition.load_from_file(file_lock, state_path, tile_path,
                              tile_load_settings{0, GetParam().is_authority});
    EXPECT_EQ(std::vector<std::uint8_t>(definition.saved_state.begin(), definition.saved_state.end()),
              GetParam().saved);
    // The tile itself reads either way.
    EXPECT_EQ(definition.fires.size(), 1u);
}

// The island12 path is as long as the right one, so only its text can reject it. In RightPath the
// state has a zero inside, which must not cut it short.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileStateFile,
    ::testing::Values(
        state_case{"Missing", false, {}, true, {}}, state_case{"Empty", true, {}, true, {}},
        state_case{"AllZero", true, std::vector<std::uint8_t>(40, 0), true, {}},
        state_case{"AnotherTilesPath", true, state_file("data/tiles/island12.xml", {1, 2, 3}), true, {}},
        state_case{"PathLongerThanTheFile",
                   true,
                   []
                   {
                       std::vector<std::uint8_t> bytes = state_file("data/tiles/island11.xml", {});
                       // The file is 25 bytes, so the length becomes 24 while only 23 bytes follow
                       // it.
                       bytes[0] = static_cast<std::uint8_t>(bytes.size() - 1);
                       return bytes;
                   }(),
                   true,
                   {}},
        state_case{"OneNonZeroByte", true, {7}, true, {}},
        state_case{
            "RightPath", true, state_file("data/tiles/island11.xml", {9, 0, 8, 7}), true, {9, 0, 8, 7}},
        state_case{"RightPathNoState", true, state_file("data/tiles/island11.xml", {}), true, {}},
        state_case{"NotAuthority", true, state_file("data/tiles/island11.xml", {9, 0, 8, 7}), false, {}}),
    [](const ::testing::TestParamInfo<state_case>& info) { return std::string(info.param.name); });

using TileStateFilePath = tile_folder;

TEST_F(TileStateFilePath, OutsideTheUserFolderIsNotRead)
{
    // The contents would be accepted in the user folder, with the right path and one state byte,
    // so only the location can keep them out.
    put_rom("escape.bin", state_file("data/tiles/island11.xml", {5}));
    c_scene_tile_definition definition;
    definition.load_from_file(file_lock, vx_string("../rom/escape.bin"), tile_path,
                              tile_load_settings{0, true});
    EXPECT_EQ(definition.saved_state.size(), 0u);
}
