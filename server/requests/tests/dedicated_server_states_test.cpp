// The real application state with the process's states provider, session, world and request
// handling, as the dedicated server composes them: the server's own client goes from the spawning
// state into the simulation.

#include "engine/core/tests/temp_user_folder.h"
#include "engine/platform/root/vx_platform.h"
#include "game/application/c_application_state_game.h"
#include "game/states/running/c_logic_state_provider.h"
#include "game/states/running/c_scene_server_hooks.h"
#include "net/messages/network_roles.h"
#include "net/testing/lossy_p2p_network.h"
#include "net/transport/vx_network_api.h"
#include "server/requests/c_client_request_handler.h"
#include "server/session/c_logic_peer_session_adapter.h"
#include "server/session/c_scene_peer_session_adapter.h"
#include "server/session/c_session_hooks_adapter.h"
#include "settings/c_application_data.h"
#include "settings/c_server_config.h"
#include "settings/tests/app_test_support.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/events/map_render_data.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

constexpr std::uint64_t server_identity = 0x5E55000000000045ull;

// Names of this process's threads.
std::vector<std::string> thread_names()
{
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// A UI whose full-screen map opens and closes at the test's word.
class map_ui final : public c_application_ui_hooks
{
public:
    [[nodiscard]] bool map_minimised() const override { return minimised; }
    bool minimised = true;
};

class DedicatedServerStates : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        set_network_roles(true, true);
        application.save_name = "autosave_server";

        auto session = std::make_unique<c_session_hooks_adapter>(config, log);
        auto world = std::make_unique<c_scene_server_hooks>();
        auto scene_peers = std::make_shared<c_scene_peer_session_adapter>(session->session());
        world->bind_peers(scene_peers);
        world->bind_log(session->session().log());
        auto states = std::make_unique<c_logic_state_provider>(
            *world, scene_peers, std::make_shared<c_logic_peer_session_adapter>(session->session()), log);
        provider = states.get();
        hooks = world.get();
        c_application_state_game_parts parts;
        parts.states = std::move(states);
        parts.scene = std::move(world);
        parts.network = &api;
        parts.clock = [this] { return now_ms; };
        parts.log = &log;
        auto ui_hooks = std::make_unique<map_ui>();
        ui = ui_hooks.get();
        parts.ui = std::move(ui_hooks);
        c_session_hooks_adapter& session_hooks = *session;
        parts.session = std::move(session);
        state = std::make_unique<c_application_state_game>(std::move(parts));
        requests = std::make_unique<c_client_request_handler>(session_hooks.session(), state->addons(),
                                                              platform.file_lock(), [] {});
        state->set_request_handler([this](c_network_message_client_to_server_request& message)
                                   { requests->handle_client_request(message); });
        session_hooks.set_limits(4, vx_string());
        session_hooks.reset_host(api);
        session_hooks.start_server_session();
        net_session = &session_hooks.session();

        state->build(&platform, application);
        ASSERT_TRUE(state->start_world(&platform, application)) << log.text();
    }
    void TearDown() override
    {
        if (state)
        {
            state->release(&platform, application);
            state->shutdown();
        }
        requests.reset();
        state.reset();
        network_roles_reset_for_tests();
        temp_user_folder::TearDown();
    }

    // One main-loop pass a tick apart.
    void frame()
    {
        now_ms += 17;
        state->update(&platform, application);
    }
    c_game_state_spawning& spawning() { return *provider->spawning(); }

    lossy_p2p_network net{45, lossy_pipe_settings{}};
    vx_network_api api{net.add_endpoint(server_identity), [this] { return net.now(); }, host_settings{},
                       e_network_thread::manual};
    c_server_config config;
    captured_log log;
    vx_platform platform;
    c_application_data application;
    std::uint32_t now_ms = 1000;
    c_logic_state_provider* provider = nullptr;
    c_scene_server_hooks* hooks = nullptr;
    map_ui* ui = nullptr;
    c_network_session* net_session = nullptr;
    std::unique_ptr<c_application_state_game> state;
    std::unique_ptr<c_client_request_handler> requests;
};

TEST_F(DedicatedServerStates, TheServersOwnClientSpawnsIntoTheSimulationOnTheMainThread)
{
    EXPECT_TRUE(exists(user("saves/autosave_server/scene.xml")))
        << "the simulation's build started the session";
    EXPECT_FALSE(state->use_update_thread);

    frame();
    ASSERT_EQ(state->current_state_index(), 3) << "the application starts in the spawning state";
    EXPECT_EQ(spawning().spawn_phase(), e_spawn_phase::waiting_for_server);

    // The request goes out, the world answers peer 0 once, the loop-back hands the answer over.
    int frames = 0;
    while (spawning().spawn_phase() == e_spawn_phase::waiting_for_server && frames < 10)
    {
        frame();
        ++frames;
    }
    ASSERT_EQ(spawning().spawn_phase(), e_spawn_phase::waiting_for_world) << "no answer after 10 ticks";
    const c_network_peer* local_peer = net_session->find_peer(0);
    ASSERT_NE(local_peer, nullptr);
    EXPECT_EQ(local_peer->request_flags[waiting_to_spawn_flag], 0) << "answered once, the flag clears";

    // A streaming tile still loading, and a load group pending behind it, hold the phase.
    c_scene& world = hooks->scene();
    c_pseudo_data_tile loading_tile(0, 0);
    world.tiles.active_tiles.push_back(&loading_tile);
    // Nobody keeps the tile: the activity step would drop it at once unless held.
    world.tile_drop_hold = 1;
    world.streaming.loading_groups.push_back(vx_make_owned<streaming_group>());
    for (int i = 0; i < 60; ++i)
    {
        frame();
    }
    EXPECT_EQ(spawning().spawn_phase(), e_spawn_phase::waiting_for_world);
    EXPECT_EQ(state->current_state_index(), 3);
    world.tiles.active_tiles.destroy();
    world.tile_drop_hold = 0;

    frames = 0;
    while (state->current_state_index() == 3 && frames < 10)
    {
        frame();
        ++frames;
    }
    EXPECT_TRUE(world.streaming.loading_groups.empty());
    ASSERT_EQ(state->current_state_index(), 0) << "the dedicated server never parks in the character editor";
    EXPECT_EQ(state->current_state(), state->game_state(e_game_state_index::simulation));

    const std::uint64_t ticks = state->server_tick_count();
    for (int i = 0; i < 5; ++i)
    {
        frame();
    }
    EXPECT_EQ(state->server_tick_count(), ticks + 5) << "the simulation ticks in the main loop";
    EXPECT_FALSE(state->update_thread_running());
    for (const std::string& name : thread_names())
    {
        EXPECT_NE(name, "update");
    }
}

// The simulation's running flag, which lets a player's process tick on its update thread: set
// while the full-screen map is minimised, clear while it is open (the ticks then run in the main
// loop), and never set before the simulation state exists.
TEST_F(DedicatedServerStates, TheSimulationRunsWhileTheMapIsMinimised)
{
    ASSERT_NE(provider->simulation(), nullptr);
    EXPECT_TRUE(provider->simulation_running());
    ui->minimised = false;
    EXPECT_FALSE(provider->simulation_running());
    ui->minimised = true;
    EXPECT_TRUE(provider->simulation_running());

    c_scene_server_hooks world;
    c_logic_state_provider unbuilt(world, {}, {}, log);
    EXPECT_FALSE(unbuilt.simulation_running()) << "no simulation state yet";
}

TEST_F(DedicatedServerStates, TheEditorStatesAreRefusedWithOneLine)
{
    frame();
    ASSERT_EQ(state->current_state_index(), 3);
    for (const std::int32_t editor : {1, 2, 4})
    {
        SCOPED_TRACE(editor);
        const std::size_t before = log.text().size();
        state->state_switch().requested = editor;
        frame();
        EXPECT_EQ(state->current_state_index(), 3);
        EXPECT_EQ(state->state_switch().requested, 3);
        EXPECT_EQ(log.text().substr(before), "[WARNING] Game state " + std::to_string(editor) +
                                                 " is not available on a dedicated server\n");
    }
}

map_label_item map_label(const char* text, std::int32_t id)
{
    map_label_item label;
    label.text = text;
    label.value = id;
    return label;
}

void queue_labels(logic_to_game_queue& queue, std::initializer_list<map_label_item> labels)
{
    vx_owned_ptr<map_render_data> data = vx_make_owned<map_render_data>();
    for (const map_label_item& label : labels)
    {
        map_render_data_add_label(*data, label);
        map_render_data_add_item(data->icons, map_icon_item{});
    }
    queue_logic_event_set_map_label_render_data(queue, data);
}

TEST_F(DedicatedServerStates, TheHeadlessSimulationHandlesLogicEventsWhateverStateIsCurrent)
{
    frame();
    ASSERT_EQ(state->current_state_index(), 3) << "the spawning state is current";
    c_game_state_simulation& simulation = *provider->simulation();
    logic_to_game_queue& queue = state->logic_to_game_events;

    // Labels and a removal before any map: ignored with a line, nothing read.
    queue_labels(queue, {map_label("early", 4)});
    queue_logic_event_remove_map_label_render_data(queue, 4);
    // In bed, then a research notification wakes the sleeper through the server's own client.
    push_new_event<c_event_logic_to_game_set_is_in_bed>(queue, [](auto& e) { e.is_in_bed = true; });
    queue_logic_event_notification(queue, vx_string("RESEARCH COMPLETE"), vx_string(), 11);
    // The map, two label batches, a removal.
    vx_owned_ptr<map_render_data> map = vx_make_owned<map_render_data>();
    map_render_data_add_label(*map, map_label("home", 0));
    queue_logic_event_set_map_render_data(queue, map);
    queue_labels(queue, {map_label("a", 7), map_label("b", 8)});
    queue_labels(queue, {map_label("c", 7)});
    queue_logic_event_remove_map_label_render_data(queue, 7);
    frame();

    EXPECT_TRUE(simulation.is_in_bed);
    ASSERT_TRUE(simulation.map_render);
    ASSERT_EQ(simulation.map_render->labels.size(), 2u);
    EXPECT_EQ(simulation.map_render->labels.items.at(0).item.text.view(), "home");
    EXPECT_EQ(simulation.map_render->labels.items.at(1).item.text.view(), "b");
    // Icons go by the removed labels' positions: the map's own label has none, so position 1 held
    // the second icon and position 2 none.
    EXPECT_EQ(simulation.map_render->icons.size(), 2u);
    const std::string text = log.text();
    EXPECT_NE(text.find("Map labels added before the map itself arrived: ignored"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Map labels removed before the map itself arrived: ignored"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("[ERROR]"), std::string::npos) << text;
    // The wake request and the keypad event went out and were handled on the next ticks.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(log.text().find("[ERROR]"), std::string::npos) << log.text();
}

} // namespace
