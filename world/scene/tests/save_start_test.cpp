/*
 * Runs whole saves through c_save_supervisor and compares the files that appear in working_server
 * and in the folder below saves. Most tests use a scene without workers, where one start_save and
 * one tick carry the save to its end, so the results can be read right after the helper returns.
 * Tiles are activated by hand and owned by their tile records, with raw pointers kept for the
 * teardown. The last test uses a scene with a streaming worker and has to poll.
 */
#include "engine/core/bin_file.h"
#include "engine/core/tests/temp_user_folder.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/save_test_recorders.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Every test runs in a temporary folder holding a copy of the project's island12 tile files.
class SaveStart : public temp_user_folder
{
protected:
    void SetUp() override
    {
        // The base switches to the temporary folder first, so that the tile files and all later
        // saves land there.
        temp_user_folder::SetUp();
        enter_with_island12_tiles(MV_SOURCE_DIR);
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        scene->physics.init_world();
        // The context refers to the scene, the lock and the queues without owning them, so the
        // scene must exist before it is built.
        context = std::make_unique<c_save_supervisor_context>(
            c_save_supervisor_context{*scene, lock, events, application, &chat, &log, true});
    }
    void TearDown() override
    {
        // The difficulty settings and the write fault are global and would leak into the next
        // test.
        game_settings_difficulty().rogue_mode = false;
        platform::set_write_fault_path_for_tests("");
        // Deactivation works on the scene's physics and ladders, so it comes before the scene is
        // destroyed, and the events it queued are run while the physics still exists.
        while (!tiles.empty())
        {
            tiles.back()->deactivate(activation());
            tiles.pop_back();
        }
        scene->physics.execute_events();
        scene.reset();
        temp_user_folder::TearDown();
    }

    tile_activation_context activation()
    {
        return {scene->physics, scene->ladders, *scene, &scene->tiles.tile_inventories};
    }

    // A simulating island12 at the cell, activated as the streaming step does it.
    c_simulating_tile& add_simulating_tile(std::int32_t x, std::int32_t z)
    {
        c_pseudo_data_tile* record = scene->tiles.create_tile(x, z);
        EXPECT_NE(record, nullptr);
        auto tile = vx_make_owned<c_simulating_tile>(x, z);
        tile->path = "data/tiles/island12.xml";
        tile->definition.load_from_file(lock, tile_state_file_path(x, z), tile->path,
                                        tile_load_settings{0, true});
        tile->activate(activation());
        scene->physics.execute_events();
        // Taken before the move below, which leaves the local owner empty.
        c_simulating_tile& result = *tile;
        tiles.push_back(&result);
        record->data = std::move(tile);
        // State 1 marks the tile as simulating; with state 2 the save writes no file for it, as a
        // test below shows.
        record->state = 1;
        return result;
    }

    // Runs the save to its end; the last event titles and the log tell the outcome.
    bool save(const char* name)
    {
        const bool started = supervisor.start_save(*context, vx_string(name));
        supervisor.tick(*context);
        return started;
    }

    // Empties the queue and keeps the notification titles; events of other kinds are dropped, so a
    // second call sees later events alone.
    std::vector<std::string> notifications()
    {
        std::vector<std::string> titles;
        vx_owned_ptr<c_event_logic_to_game> event;
        while (events.pop(event))
        {
            if (auto* n = dynamic_cast<c_event_logic_to_game_notification*>(event.get()))
                titles.emplace_back(n->title.view());
        }
        return titles;
    }

    vx_fair_mutex lock;
    logic_to_game_queue events;
    c_application_data application;
    recording_log log;
    recording_chat chat;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_save_supervisor_context> context;
    c_save_supervisor supervisor;
    // Not owning: each tile belongs to the data of its record in the scene.
    std::vector<c_simulating_tile*> tiles;
};

struct name_case
{
    const char* name;
    bool rogue;
    const char* rogue_name;
    const char* given;
    // The folder below "saves/" that appears; none when nothing is saved.
    std::optional<std::string> folder;
    // Whether a line is logged. An empty rogue name is refused silently, a malformed one with a
    // line.
    bool logged;
};

class SaveStartName : public SaveStart, public testing::WithParamInterface<name_case>
{
};

TEST_P(SaveStartName, PicksTheFolder)
{
    const name_case& c = GetParam();
    game_settings_difficulty().rogue_mode = c.rogue;
    scene->game_data.rogue_mode_save = c.rogue_name;
    // From the saves folder the name "../x" leads to this folder, so a save that followed it would
    // disturb the file.
    put(user("x/keep.txt"), "kept");
    const bool started = save(c.given);
    EXPECT_EQ(started, c.folder.has_value());
    if (c.folder)
    {
        EXPECT_TRUE(exists(user("saves/" + *c.folder + "/scene.xml")));
    }
    else
    {
        // A refused name is caught before any writing, so not even the working folder appears.
        EXPECT_FALSE(exists(user("saves")));
        EXPECT_FALSE(exists(user("working_server")));
    }
    // Nothing outside the save folders is touched, whatever the name.
    EXPECT_EQ(contents(user("x/keep.txt")), "kept");
    EXPECT_EQ(!log.lines.empty(), c.logged);
}

// With rogue mode on, the scene's rogue name replaces the given one, and an empty rogue name does
// not fall back to it: nothing is saved. With rogue mode off the rogue name is ignored, and an
// empty given name becomes autosave_server.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveStartName,
    testing::Values(name_case{"RogueOffNoName", false, "", "", "autosave_server", false},
                    name_case{"RogueOffGivenName", false, "run", "mine", "mine", false},
                    name_case{"RogueOnRogueNameWins", true, "run", "mine", "run", false},
                    name_case{"RogueOnNoNameGiven", true, "run", "", "run", false},
                    name_case{"RogueOnEmptyRogueName", true, "", "mine", std::nullopt, false},
                    name_case{"RogueNameClimbsOut", true, "../x", "", std::nullopt, true},
                    name_case{"RogueNameWithASlash", true, "a/b", "", std::nullopt, true}),
    [](const testing::TestParamInfo<name_case>& info) { return std::string(info.param.name); });

// The oil file always holds both whole buffers (its reader needs them), compressed: buffers that
// were never built save zeros.
TEST_F(SaveStart, AnEmptyWorldGivesTheSceneAFourByteTreeStateAndZeroOil)
{
    for (oil_map_buffer& buffer : scene->oil.buffers)
        buffer.values.destroy();
    ASSERT_TRUE(save(""));
    const auto saved = tree("saves/autosave_server");
    ASSERT_TRUE(saved.contains("scene.xml"));
    EXPECT_FALSE(saved.at("scene.xml").empty());
    EXPECT_EQ(saved.at("tree_state.bin").size(), 4u);
    ASSERT_TRUE(saved.contains("oil_spill_state.bin"));
    vx_string oil;
    // The name goes in without the ".bin" that the stored file carries.
    ASSERT_TRUE(read_user_file_compressed(lock, vx_string("saves/autosave_server/oil_spill_state"), oil));
    EXPECT_EQ(std::string(oil.view()), std::string(2 * c_world_oil_map::buffer_bytes, '\0'));
    EXPECT_FALSE(saved.contains("tiles/tile_0000_0000.bin"));
}

TEST_F(SaveStart, ASimulatingTilesStateFileGoesIntoTheSave)
{
    c_simulating_tile& tile = add_simulating_tile(0, 0);
    add_simulating_tile(-1, 2);
    // A changed fire makes the state differ from the freshly loaded tile, so the file has to come
    // from the live tile.
    tile.definition.fires.at(0)->magnitude = 0.75f;
    // Taken before the save; nothing steps the tile in between, so the saved bytes must be equal.
    const vx_array<std::uint8_t> expected = tile.state_file_bytes();
    ASSERT_FALSE(expected.empty());

    ASSERT_TRUE(save("abc"));
    const std::string bytes(reinterpret_cast<const char*>(expected.data()), expected.size());
    EXPECT_EQ(contents(user("working_server/tiles/tile_0000_0000.bin")), bytes);
    const auto saved = tree("saves/abc");
    ASSERT_TRUE(saved.contains("tiles/tile_0000_0000.bin"));
    EXPECT_EQ(saved.at("tiles/tile_0000_0000.bin"), bytes);
    // A negative cell is written with an "n" in place of the sign: (-1, 2) becomes n0001_0002.
    EXPECT_TRUE(saved.contains("tiles/tile_n0001_0002.bin"));
    EXPECT_TRUE(notifications().empty());
}

TEST_F(SaveStart, ATileRecordNotSimulatingWritesNoFile)
{
    add_simulating_tile(0, 0);
    // The tile's data is still there; the state alone makes the save pass it over.
    scene->tiles.tiles.at(0)->state = 2;
    ASSERT_TRUE(save("abc"));
    EXPECT_FALSE(exists(user("saves/abc/tiles")));
}

TEST_F(SaveStart, AFailedTileWriteFailsTheSaveAndLeavesTheOldSave)
{
    put(user("saves/abc/scene.xml"), "old");
    put(user("saves/abc/tiles/tile_0000_0000.bin"), "old tile");
    // The whole old folder is compared afterwards, so a partly replaced save would show as well.
    const auto before = tree("saves/abc");
    add_simulating_tile(0, 0);
    platform::set_write_fault_path_for_tests("tile_0000_0000.bin");
    platform::set_write_fault_for_tests(platform::e_write_fault::short_write);
    // As "?save abc" asks for it.
    scene->save_name = "abc";
    scene->copy_save_after_save = true;

    // The start succeeds; the failure comes up while the files are written and is reported through
    // the notification, the chat and the log.
    ASSERT_TRUE(save(""));
    EXPECT_EQ(tree("saves/abc"), before);
    EXPECT_EQ(notifications(), std::vector<std::string>{"SAVE FAILED"});
    EXPECT_EQ(chat.lines, std::vector<std::string>{"[Server] SAVE FAILED"});
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("tile_0000_0000.bin"), std::string::npos) << log.lines.back();
}

TEST_F(SaveStart, ASaveAskedForDuringASaveStartsAfterIt)
{
    // This scene has a streaming worker, so the save runs beside the test and the second request
    // meets a running one.
    auto world = std::make_unique<c_scene>();
    ASSERT_TRUE(world->streaming_worker);
    c_save_supervisor_context world_context{*world, lock, events, application, nullptr, &log, true};
    c_save_supervisor saves;
    ASSERT_TRUE(saves.start_save(world_context, vx_string("first")));
    ASSERT_TRUE(saves.start_save(world_context, vx_string("second")));
    // The second is not posted while the first runs: only one task exists.
    EXPECT_TRUE(saves.has_task());
    // Bounded to 3000 rounds of 5 ms, about 15 seconds, so a stuck save fails the checks below
    // instead of hanging. Both conditions are needed to cover a save that is asked for but has no
    // task yet.
    for (int i = 0; i < 3000 && (saves.has_task() || saves.is_saving()); ++i)
    {
        saves.tick(world_context);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(exists(user("saves/first/scene.xml")));
    EXPECT_TRUE(exists(user("saves/second/scene.xml")));
    // Less or equal, because a coarse file clock can give both files the same time.
    EXPECT_LE(std::filesystem::last_write_time(user("saves/first/scene.xml")),
              std::filesystem::last_write_time(user("saves/second/scene.xml")));
}

} // namespace
