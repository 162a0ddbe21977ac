// The simulation state on its own: entry by previous state, the headless build, release during a
// save, and the render-asset record.

#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/tests/temp_user_folder.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/root/vx_platform.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/c_game_render_assets.h"
#include "game/states/running/c_game_state_simulation.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_application_data.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Fixture for a state wired to a real scene and logic world. The queues, the save supervisor and
// the scene belong to the fixture and the state gets plain pointers to them, so they must outlive
// it; TearDown and use_world both take the objects down in that order.
class SimulationState : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        application.save_name = "autosave_server";
        // No worker threads by default; the case that needs a running background save swaps in a
        // scene that has them.
        use_world(std::make_unique<c_scene>(c_scene::without_workers));
    }
    void TearDown() override
    {
        // Users go before what they use: the state was given a pointer to the logic world, and the
        // logic world a reference to the scene.
        state.reset();
        logic_world.reset();
        scene.reset();
        temp_user_folder::TearDown();
    }

    // Replaces scene, logic world and state together. SetUp calls it first, and a test may call it
    // again; the new state is neither built nor entered yet.
    void use_world(std::unique_ptr<c_scene> world)
    {
        // Moving the new scene in destroys the old one, so the state and logic world made over the
        // old one have to be gone by then.
        state.reset();
        logic_world.reset();
        scene = std::move(world);
        logic_world = std::make_unique<c_logic_scene_world>(*scene, nullptr);
        c_simulation_state_parts parts;
        parts.logic_world = logic_world.get();
        parts.role = logic_role{true, true};
        parts.saves = &saves;
        parts.requests = &requests;
        state = std::make_unique<c_game_state_simulation>(&resources, nullptr, std::move(parts));
    }
    // Drains the queue, so a second call returns only what was pushed in between. The entry test
    // relies on this to check each pass by itself.
    std::vector<std::uint32_t> request_types()
    {
        std::vector<std::uint32_t> types;
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
        {
            types.push_back(request->type);
        }
        return types;
    }
    // Lists one level, folders included, which is how files_of("saves") can return the name of a
    // save. A folder that does not exist gives an empty list, just like an empty one.
    std::vector<std::string> files_of(const std::string& folder) const
    {
        std::vector<std::string> names;
        // directory_iterator throws on a missing path, and some tests expect the folder not to be
        // there.
        if (std::filesystem::exists(user(folder)))
        {
            for (const auto& entry : std::filesystem::directory_iterator(user(folder)))
            {
                names.push_back(entry.path().filename().string());
            }
        }
        // Directory order is unspecified; sorting allows a direct comparison with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    vx_platform platform;
    c_application_data application;
    c_resource_manager_deferred resources;
    c_save_supervisor saves;
    c_client_to_server_request_queue requests;
    logic_to_game_queue events;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_logic_scene_world> logic_world;
    std::unique_ptr<c_game_state_simulation> state;
};

// Kept in alphabetical order, because files_of sorts and the vectors are compared element by
// element.
const std::vector<std::string> save_files{"oil_spill_state.bin", "scene.xml", "tree_state.bin"};

TEST_F(SimulationState, HeadlessBuildStartsTheSessionWithoutAnyGraphicsWork)
{
    // Must exist before build, so that calls made during the build are recorded.
    gl_recorder gl;
    application.graphics.view_distance = 3500;
    state->build(&platform, nullptr, &application, scene.get(), events);

    // The message is evaluated only when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(gl.calls.empty()) << gl.calls.front().name;
    EXPECT_EQ(resources.queued_count(), 0u);
    EXPECT_TRUE(resources.mesh_cache().empty());
    ASSERT_EQ(state->component_debug_flags.size(), 60u);
    for (const std::uint8_t flag : state->component_debug_flags)
    {
        EXPECT_EQ(flag, 0);
    }
    EXPECT_EQ(state->debug_view_flags, 0u);
    EXPECT_EQ(state->session_start(), e_session_start_result::new_world);
    EXPECT_TRUE(state->logic().session_state().is_session_started);
    EXPECT_EQ(state->logic().presentation().view().view_distance_setting, 3500u)
        << "tiles, trees and fog reach as far as the graphics settings say";
    EXPECT_EQ(files_of("saves/autosave_server"), save_files) << "a new world is saved at once";
}

// A null scene leaves session_start without a value, which is distinct from refused: there nothing
// was tried, here a load would have failed.
TEST_F(SimulationState, ABuildWithoutAWorldStartsNoSession)
{
    state->build(&platform, nullptr, &application, nullptr, events);
    EXPECT_FALSE(state->session_start().has_value());
    EXPECT_FALSE(state->logic().session_state().is_session_started);
    EXPECT_TRUE(files_of("saves").empty());
}

TEST_F(SimulationState, ASaveThatCannotBeLoadedIsKeptAsARefusalAndLeftAlone)
{
    // The text breaks off inside a tag, so it cannot parse as XML. The last check compares the
    // same bytes, so replacing the damaged save with a fresh world would fail the test.
    put(user("saves/autosave_server/scene.xml"), "<scene version=\"4\"><broken");
    state->build(&platform, nullptr, &application, scene.get(), events);
    EXPECT_EQ(state->session_start(), e_session_start_result::refused);
    EXPECT_FALSE(state->logic().session_state().is_session_started);
    EXPECT_EQ(contents(user("saves/autosave_server/scene.xml")), "<scene version=\"4\"><broken");
}

// One state is entered ten times, five previous states by two mission-test settings. Every pass
// therefore first spoils the values on_enter has to set, or a result left by the pass before could
// satisfy the checks.
TEST_F(SimulationState, EntryDependsOnTheStateLeftAndTheMissionTest)
{
    vx_string folder((std::string(MV_SOURCE_FOLDER) + "/rom/data/definitions/").c_str());
    c_sound_bank sounds;
    c_component_definition* wedge = scene->definitions.load_definition(
        platform.file_lock(), nullptr, folder, vx_string("02_wedge"), sounds, nullptr);
    // An assertion rather than an expectation, as the loop dereferences the pointer.
    ASSERT_NE(wedge, nullptr);
    scene->game_data.unlocked_components.destroy();
    scene->game_data.unlocked_components.push_back(vx_string("02_wedge"));
    // The world is given to build; without a platform no session starts.
    state->build(nullptr, nullptr, &application, scene.get(), events);
    // `editor` marks the previous states after which entry must send the time-of-day request and
    // may ask for an autosave: 1, 2 and 4 here, but not 3 or 9.
    struct entry_case
    {
        std::int32_t previous;
        bool editor;
    };
    for (const entry_case& c : {entry_case{3, false}, entry_case{1, true}, entry_case{2, true},
                                entry_case{4, true}, entry_case{9, false}})
    {
        for (const bool mission_test : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.previous) + (mission_test ? " mission test" : ""));
            // Cleared because an earlier pass may have left it true, for instance previous state 1
            // without the mission test.
            saves.is_autosave_pending = false;
            application.mission_test = mission_test;
            wedge->is_unlocked = 0;
            for (c_audio_environment_sound* sound :
                 {&scene->environment_audio.wind, &scene->environment_audio.rain,
                  &scene->environment_audio.ocean})
            {
                sound->state_flag = 1;
            }
            {
                // The inner block ends the guard before on_enter runs on this same thread.
                auto guard = state->input_lock.lock();
                // 7 differs from the expected 0, so a skipped reset shows. input_enabled is set to
                // 1 for the opposite reason: it has to survive.
                state->input_state.held.fill(7);
                state->input_state.input_enabled = 1;
            }
            state->right_mouse_held = true;

            game_state_switch state_switch{c.previous, 0};
            state->on_enter(&platform, &application, state_switch);

            EXPECT_EQ(request_types(),
                      c.editor
                          ? std::vector<std::uint32_t>{c_client_to_server_request_update_time_of_day::kind_id}
                          : std::vector<std::uint32_t>{});
            // The mission test suppresses only the autosave. Leaving state 1 with it on still
            // sends the request checked above.
            EXPECT_EQ(saves.is_autosave_pending, c.editor && !mission_test);
            EXPECT_EQ(state->logic().session_state().is_mission_test, mission_test);
            EXPECT_EQ(wedge->is_unlocked, 1) << "unlocks refreshed from the game data";
            for (const c_audio_environment_sound* sound :
                 {&scene->environment_audio.wind, &scene->environment_audio.rain,
                  &scene->environment_audio.ocean})
            {
                EXPECT_EQ(sound->state_flag, 0);
            }
            auto guard = state->input_lock.lock();
            EXPECT_EQ(state->input_state.held, (std::array<std::uint8_t, 64>{}));
            // This part resets to fixed values that are not all zero, so clearing the whole input
            // state would fail here.
            EXPECT_EQ(state->input_state.further, (std::array<std::uint8_t, 4>{1, 255, 1, 1}));
            EXPECT_EQ(state->input_state.input_enabled, 1) << "kept by the reset";
            EXPECT_FALSE(state->right_mouse_held);
        }
    }
}

// Holds the first file write made off the test's thread until opened.
class write_gate
{
public:
    // The hook is a static function without an argument, so it finds its gate through s_gate,
    // which must be set before the hook is installed. Only one gate can be in use at a time.
    write_gate()
    {
        s_gate = this;
        platform::set_write_hook_for_tests(&write_gate::hook);
    }
    // Also runs when an ASSERT leaves the test early: the held writer is let go before TearDown
    // destroys the scene. s_gate is cleared last, since the hook dereferences it.
    ~write_gate()
    {
        open();
        platform::set_write_hook_for_tests(nullptr);
        s_gate = nullptr;
    }
    write_gate(const write_gate&) = delete;
    write_gate& operator=(const write_gate&) = delete;

    // False means that no other thread tried to write within 30 seconds. The predicate also covers
    // a writer that arrived before this call.
    bool wait_until_held()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_held; });
    }
    // Opening is permanent: m_open is not cleared again, so later writes pass straight through.
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    // Runs on whichever thread is writing. The test's own thread passes, because it is the one
    // that calls open() and would otherwise wait for itself.
    static void hook()
    {
        write_gate& gate = *s_gate;
        if (std::this_thread::get_id() == gate.m_test_thread)
            return;
        std::unique_lock lock(gate.m_mutex);
        gate.m_held = true;
        gate.m_changed.notify_all();
        // Waiting gives up the mutex, which lets wait_until_held and open() take it.
        gate.m_changed.wait(lock, [&] { return gate.m_open; });
    }

    static inline write_gate* s_gate = nullptr;
    // Taken at construction, so the gate has to be created on the test's thread.
    std::thread::id m_test_thread = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
};

TEST_F(SimulationState, ReleaseWaitsForTheRunningSaveThenRemovesTheWorkingFolder)
{
    use_world(std::make_unique<c_scene>());
    ASSERT_TRUE(scene->streaming_worker);
    scene->save_name = "harbour";
    c_save_supervisor_context context{*scene, platform.file_lock(), events, application, nullptr, nullptr,
                                      true};
    // Installed before the save starts, so its first write cannot slip past.
    write_gate gate;
    ASSERT_TRUE(saves.start_save(context, vx_string()));
    ASSERT_TRUE(gate.wait_until_held()) << "the save did not run on the worker";

    std::atomic<bool> released{false};
    // release blocks until the save ends, so it needs its own thread while this one stays free to
    // open the gate.
    std::thread release(
        [&]
        {
            state->release(&platform, &application);
            released = true;
        });
    // Time for a release that does not wait to show itself. A release that waits passes however
    // long this is, so a slow machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(released) << "release went on while the save ran";
    EXPECT_TRUE(exists(user("working_server")));
    gate.open();
    release.join();

    EXPECT_FALSE(saves.has_task());
    EXPECT_FALSE(exists(user("working_server")));
    // All three files are present although the working folder is gone, so the removal came after
    // the save was complete.
    EXPECT_EQ(files_of("saves/harbour"), save_files);
    EXPECT_EQ(files_of("saves"), std::vector<std::string>{"harbour"}) << "nothing else saved on the way out";
}

// The same check for a single state file. This scene was made without workers, yet the write must
// still leave the test's thread, or the gate would not hold it.
TEST_F(SimulationState, ReleaseWaitsForAVehicleStateFileBeingWritten)
{
    state->build(nullptr, nullptr, &application, scene.get(), events);
    put(user("working_server/scene.xml"), "<scene/>");
    write_gate gate;
    vx_array<std::uint8_t> text(4);
    for (std::uint8_t& byte : text)
    {
        byte = 'x';
    }
    scene->streaming.state_files.write(platform.file_lock(), 12, std::move(text), nullptr);
    ASSERT_TRUE(gate.wait_until_held()) << "the state file was not written on its worker";

    std::atomic<bool> released{false};
    std::thread release(
        [&]
        {
            state->release(&platform, &application);
            released = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(released) << "release went on while a state file was written";
    gate.open();
    release.join();
    EXPECT_FALSE(exists(user("working_server"))) << "the late write brought the folder back";
}

// A recursive removal that descended through the link would delete keep.txt; the link itself has
// to go with the folder.
TEST_F(SimulationState, ReleaseRemovesALinkInTheWorkingFolderWithoutFollowingIt)
{
    put(user("outside/keep.txt"), "kept");
    put(user("working_server/scene.xml"), "<scene/>");
    // Throws where the process may not create links, which fails the test.
    std::filesystem::create_directory_symlink(user("outside"), user("working_server/link"));
    state->release(&platform, &application);
    EXPECT_FALSE(exists(user("working_server")));
    EXPECT_EQ(contents(user("outside/keep.txt")), "kept");
}

TEST(GameRenderAssets, SlotCountsAndAnEmptyBuildAndDestroy)
{
    auto assets = std::make_unique<c_game_render_assets>();
    EXPECT_TRUE(assets->is_empty());
    EXPECT_EQ(assets->meshes_item_stowed.size(), 79u);
    EXPECT_EQ(assets->meshes_item_held.size(), 79u);
    EXPECT_EQ(assets->meshes_resource_items.size(), 12u);
    EXPECT_EQ(assets->meshes_deposits.size(), 36u);
    EXPECT_EQ(assets->anims_hands_male.size() + assets->anims_hands_female.size(), 2u * 79u);
    // Compares totals: 3 * 67 = 201 slots over the nested arrays.
    EXPECT_EQ(assets->geometries_block_shapes.size() * assets->geometries_block_shapes[0].size(), 3u * 67u);
    EXPECT_EQ(assets->meshes_seabed_rocks.size() + assets->meshes_foliage.size(), 12u + 9u);

    // A slot the renderer filled is no longer empty; the record never releases it itself.
    assets->meshes_resource_items[11] =
        vx_make_shared<c_resource_mesh>(vx_string("meshes/ingot_uranium.mesh"));
    EXPECT_FALSE(assets->is_empty());
    assets->meshes_resource_items[11].reset();
    EXPECT_TRUE(assets->is_empty());
    assets.reset();
}

} // namespace
