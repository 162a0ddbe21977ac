// The real application state with the process's session, world, logic, request handling and
// event application, listening on loopback; two of the project's clients join it. What the
// server's own client (peer 0) applies shows in the server's player list.

#include "engine/core/tests/temp_user_folder.h"
#include "engine/platform/root/vx_platform.h"
#include "game/application/c_application_state_game.h"
#include "game/session/testing/c_server_test_client.h"
#include "game/states/running/c_logic_state_provider.h"
#include "game/states/running/c_scene_server_hooks.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "net/transport/auth_identity.h"
#include "net/transport/udp_p2p_service.h"
#include "net/transport/vx_network_api.h"
#include "scripting/operations/c_script_operators.h"
#include "server/events/c_server_event_application.h"
#include "server/requests/c_client_request_handler.h"
#include "server/session/c_logic_peer_session_adapter.h"
#include "server/session/c_scene_peer_session_adapter.h"
#include "server/session/c_session_hooks_adapter.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "settings/c_server_config.h"
#include "settings/tests/app_test_support.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/tests/clip_mesh.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/events/map_render_data.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace
{

// Generous: each wait ends as soon as its condition holds, and a sanitizer build's world start and
// join on a loaded machine take many seconds.
constexpr std::chrono::milliseconds join_limit{60000};

// Wires the application state by hand and drives it in one loop with two clients. The session,
// world and logic provider are moved into the state, which owns them from then on; the fixture
// keeps plain pointers to the session and the provider, and these hold for as long as the state
// lives.
class ServerOwnClient : public temp_user_folder
{
protected:
    void SetUp() override
    {
        temp_user_folder::SetUp();
        set_network_roles(true, true);
        application.save_name = "autosave_server";
        identity.generate();
        // Port 0 lets the system pick a free port, so parallel runs do not collide. join() asks
        // the service which port it got.
        ASSERT_TRUE(service.open({platform::udp_loopback, 0}, identity.id()));
        api = std::make_unique<vx_network_api>(service, transport_default_clock(), host_settings{},
                                               e_network_thread::manual);

        auto session = std::make_unique<c_session_hooks_adapter>(config, log);
        auto world = std::make_unique<c_scene_server_hooks>();
        // One adapter is shared by the world, the logic provider and the event application, so all
        // three work on the same peers of the same session.
        auto scene_peers = std::make_shared<c_scene_peer_session_adapter>(session->session());
        world->bind_peers(scene_peers);
        world->bind_log(session->session().log());
        auto states = std::make_unique<c_logic_state_provider>(
            *world, scene_peers, std::make_shared<c_logic_peer_session_adapter>(session->session()), log);
        // References are taken before the owners are moved into the parts. Moving a unique_ptr
        // hands over ownership but leaves the object at its address, so they remain valid
        // afterwards.
        c_logic_state_provider& provider = *states;
        states_provider = &provider;
        provider.bind_script_operations(script_operators);
        c_scene_server_hooks& hooks = *world;
        c_application_state_game_parts parts;
        parts.states = std::move(states);
        parts.scene = std::move(world);
        parts.network = api.get();
        parts.log = &log;
        c_session_hooks_adapter& session_hooks = *session;
        parts.session = std::move(session);
        state = std::make_unique<c_application_state_game>(std::move(parts));
        net_session = &session_hooks.session();
        requests = std::make_unique<c_client_request_handler>(*net_session, state->addons(),
                                                              platform.file_lock(), [] {});
        // The lambda looks up the requests member when a message arrives, not when it is
        // installed. The handler must therefore exist for as long as the state can still dispatch
        // requests, which is why TearDown shuts the state down first.
        state->set_request_handler([this](c_network_message_client_to_server_request& message)
                                   { requests->handle_client_request(message); });
        events = std::make_unique<c_server_event_application>(*state, *net_session, provider, hooks.scene(),
                                                              scene_peers);
        // Wraps the real application of peer 0's update. before_apply may rewrite the list before
        // it is applied, and after_apply sees the result before the rest of the tick goes on; an
        // unset hook is skipped.
        state->set_event_application(
            [this](vx_platform* platform_, c_application_data* application_,
                   c_server_to_client_event_list& list)
            {
                ++updates_applied;
                if (before_apply)
                    before_apply(list);
                events->apply(platform_, application_, list);
                if (after_apply)
                    after_apply();
            });
        session_hooks.set_limits(4, vx_string());
        // The transport is started and handed to the session before the world starts, and both
        // handlers are installed by then, so the first update already finds everything in place.
        api->start();
        session_hooks.reset_host(*api);
        session_hooks.start_server_session();
        state->build(&platform, application);
        ASSERT_TRUE(state->start_world(&platform, application)) << log.text();
    }
    void TearDown() override
    {
        // googletest runs TearDown even when an ASSERT ended SetUp early, for example when the
        // socket could not be opened; there is no state to release then.
        if (state)
        {
            state->release(&platform, application);
            state->shutdown();
        }
        // The request handler and the event application hold references into objects the state
        // owns, so they go first. The state in turn was given the api's pointer, so the api goes
        // after it.
        requests.reset();
        events.reset();
        state.reset();
        api.reset();
        network_roles_reset_for_tests();
        game_settings_reset_for_tests();
        temp_user_folder::TearDown();
    }

    // Runs the server's main loop and pumps the clients until `done` holds or the time is up.
    bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = join_limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            // One server update, then both clients, then the condition, so done() sees what this
            // round produced. It is called once per round, which lets a test do work inside it, as
            // the teleport test does with its claims.
            state->update(&platform, application);
            first.pump();
            second.pump();
            if (done())
            {
                return true;
            }
            // Until the next request message is due, at most a few milliseconds: the server's
            // ticks come every 16 ms and an update between them does nothing but cost.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(c_server_test_client::pump_pause_ms({&first, &second})));
        }
        return false;
    }
    void join(c_server_test_client& client, const char* name)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(service.local_address().port, name, ""));
        // Admission alone is not enough: the wait also needs a first server update in the client's
        // ring, so a test starts with the flow of updates running.
        ASSERT_TRUE(run_until([&] { return client.admitted() && !client.rings().server_updates.empty(); }))
            << log.text();
    }
    // The server's player-list entry of the client, once peer 0 applied its join.
    c_network_player* listed(c_server_test_client& client)
    {
        // Null until peer 0 has applied the join, which comes later than the client's own
        // admission. Tests wait for a non-null result before they read from it.
        return net_session->find_player(client.session().local_peer_id());
    }

    // Members are destroyed in reverse order, so the log, declared first, outlives everything that
    // was given a pointer or reference to it.
    captured_log log;
    c_server_config config;
    vx_platform platform;
    c_application_data application;
    auth_identity identity;
    udp_p2p_service service;
    std::unique_ptr<vx_network_api> api;
    // Owned by the session hooks inside the state; it must not be used once the state is reset.
    c_network_session* net_session = nullptr;
    // Outlives the logic and the world.
    c_script_operators script_operators;
    std::unique_ptr<c_application_state_game> state;
    std::unique_ptr<c_client_request_handler> requests;
    std::unique_ptr<c_server_event_application> events;
    std::uint32_t updates_applied = 0;
    c_logic_state_provider* states_provider = nullptr;
    // Test hooks around each update of peer 0.
    std::function<void(c_server_to_client_event_list&)> before_apply;
    std::function<void()> after_apply;
    c_server_test_client first;
    c_server_test_client second;
};

TEST_F(ServerOwnClient, AJoinReachesThePlayerListBoundToItsCharacter)
{
    join(first, "Keeper");
    join(second, "Diver");
    // The entry and its character are waited for together, because a listed player may not have a
    // character bound yet.
    ASSERT_TRUE(run_until(
        [&]
        {
            const c_network_player* player = listed(second);
            return player != nullptr && player->character != nullptr;
        }))
        << log.text();
    const c_network_player& player = *listed(second);
    EXPECT_EQ(player.name().view(), "Diver");
    // The record the join bound to the peer, not a second one.
    const c_network_peer* peer = net_session->find_peer(player.peer_id);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(player.character, peer->character);
    EXPECT_GT(updates_applied, 0u);
}

TEST_F(ServerOwnClient, AnAdminsCommandReachesThePlayerListEntry)
{
    // The client has its player id before it connects, so it can be listed as an admin ahead of
    // the join.
    config.admins.push_back(first.player_id());
    join(first, "Keeper");
    join(second, "Diver");
    ASSERT_TRUE(run_until([&] { return listed(second) != nullptr; })) << log.text();
    // Read before the command is sent, so that a 1 afterwards can come from nothing but the
    // command.
    EXPECT_EQ(listed(second)->admin_flag, 0);
    first.say("?add_admin " + std::to_string(second.session().local_peer_id()));
    EXPECT_TRUE(run_until([&] { return listed(second)->admin_flag == 1; })) << log.text();
}

TEST_F(ServerOwnClient, EachTickOfPeerZeroIsAppliedOnceInTheNextTick)
{
    join(first, "Keeper");
    const std::uint64_t ticks = state->server_tick_count();
    const std::uint32_t applied = updates_applied;
    ASSERT_TRUE(run_until([&] { return state->server_tick_count() >= ticks + 20; }));
    // Peer 0 gets one update per tick, applied in the tick after it was filled.
    const std::uint64_t ran = state->server_tick_count() - ticks;
    // The update filled in the latest tick may still be waiting to be applied, which allows a
    // difference of one. If 20 ticks ran, 19 or 20 applications pass; 18 would mean a lost update
    // and 21 one applied twice.
    EXPECT_GE(updates_applied - applied, ran - 1);
    EXPECT_LE(updates_applied - applied, ran);
}

// Every motion state reads as stale.
class own_client_stale_motion final : public c_motion_state_sink
{
public:
    e_motion_state_result apply_motion_state(const c_server_to_client_event&) override
    {
        // Counted although it is refused, so the test can prove that a motion state really got
        // this far.
        ++seen;
        return e_motion_state_result::stale;
    }
    std::uint32_t seen = 0;
};

TEST_F(ServerOwnClient, AStaleMotionStateDoesNotCostTheChatLineBehindIt)
{
    own_client_stale_motion motion;
    events->state().motion_states = &motion;
    const vx_string line("after the stale state");
    // The chat broadcast reaches peer 0's update; a motion state is placed in front of it.
    before_apply = [&](c_server_to_client_event_list& list)
    {
        // A new list is built because an insertion shifts everything behind it. Entries are moved
        // across in their order, and the event is examined before its pointer is moved away, since
        // list.at(i) is empty after that.
        c_server_to_client_event_list placed;
        for (std::uint32_t i = 0; i < list.size(); ++i)
        {
            const c_server_to_client_event* event = list.at(i).get();
            // The type id is compared before the static_cast, which does no check of its own;
            // reading message from an event of another type would be undefined behaviour.
            if (event != nullptr && event->type_id == c_server_to_client_event_chat_message::kind_id &&
                static_cast<const c_server_to_client_event_chat_message&>(*event).message == line)
                placed.push_back(vx_make_owned<c_server_to_client_event_set_dynamic_motion_state>());
            placed.push_back(std::move(list.at(i)));
        }
        list = std::move(placed);
    };
    // The presentation's queue is read and refilled in order, so the game state still gets it.
    std::uint32_t chat_lines = 0;
    after_apply = [&]
    {
        std::vector<vx_owned_ptr<c_event_logic_to_game>> queued;
        vx_owned_ptr<c_event_logic_to_game> event;
        while (state->logic_to_game_events.pop(event))
        {
            // The chat event sits behind the motion state in the same list. If apply stopped at
            // the stale result, the line would not reach this queue, the count would stay 0 and
            // the wait would run out.
            if (event->get_type() == c_event_logic_to_game_chat_message::type_id &&
                static_cast<const c_event_logic_to_game_chat_message&>(*event).text == line)
                ++chat_lines;
            queued.push_back(std::move(event));
        }
        for (vx_owned_ptr<c_event_logic_to_game>& kept : queued)
            state->logic_to_game_events.push(std::move(kept));
    };
    join(first, "Keeper");
    first.say(std::string(line.view()));
    ASSERT_TRUE(run_until([&] { return chat_lines > 0; })) << log.text();
    EXPECT_EQ(chat_lines, 1u);
    // Without this check the test could pass although the sink was never asked. It is a lower
    // bound because the sink answers for every motion state applied, not just the one placed here.
    EXPECT_GE(motion.seen, 1u);
}

// The animation state events a client received about a peer, oldest first.
std::vector<const c_server_to_client_event_set_animation_state*>
animation_states_about(c_server_test_client& client, std::uint16_t peer)
{
    // The pointers lead into the client's ring and own nothing. They end with the update that
    // holds the event, so callers take a new list after each wait instead of keeping one.
    std::vector<const c_server_to_client_event_set_animation_state*> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_set_animation_state::kind_id)
            {
                const auto& state = static_cast<const c_server_to_client_event_set_animation_state&>(*event);
                if (state.peer_id == peer)
                    found.push_back(&state);
            }
        }
    }
    return found;
}

// Puts the animation request in the client's queue, with a transform request ahead of it if asked
// for. Nothing is sent until run_until pumps the client. The arguments are captured by copy, so
// the closure does not depend on this call's frame.
void queue_animation_state(c_server_test_client& client, std::int16_t speed_level, std::int16_t mode,
                           bool with_transform)
{
    client.queue_requests(
        [=](c_client_to_server_request_queue& requests)
        {
            if (with_transform)
            {
                auto transform = vx_make_owned<c_client_to_server_request_set_authoritative_transform>();
                transform->world_position = {1.0, 2.0, 3.0};
                transform->local_position = {1.0, 2.0, 3.0};
                requests.push(std::move(transform));
            }
            auto animation = vx_make_owned<c_client_to_server_request_set_animation_state>();
            animation->value_a = speed_level;
            animation->value_b = mode;
            animation->flag_c = true;
            requests.push(std::move(animation));
        });
}

TEST_F(ServerOwnClient, AnAnimationStateIsCheckedRelayedAndReachesTheServersCopyOfTheCharacter)
{
    join(first, "Keeper");
    join(second, "Diver");
    ASSERT_TRUE(run_until([&] { return first.own_character() != 0 && second.own_character() != 0; }))
        << log.text();
    const std::uint16_t a = first.session().local_peer_id();
    // Speed level 2 (value_a), mode 4 (value_b), grounded.
    queue_animation_state(first, 2, 4, true);
    // The whole relayed state is compared, including the flags that were never set, so a value
    // that lands in the wrong field is noticed.
    const auto expected = [&](const c_server_to_client_event_set_animation_state& e)
    {
        return e.peer_id == a && e.state_b == 4 && e.state_a == 2 && !e.flag_a && !e.flag_b && e.flag_c &&
               !e.overlay;
    };
    ASSERT_TRUE(run_until(
        [&]
        {
            // The newest state is the last one. Earlier states about the peer may differ from it,
            // so the others are not looked at here.
            const auto states = animation_states_about(second, a);
            return !states.empty() && expected(*states.back());
        }))
        << log.text();

    // The server's own client applied it to its copy of A's character.
    const auto controller = [&]() -> c_animation_controller*
    {
        // Each link of the chain can be missing while the join is still being applied: the entry,
        // its character, the live object, or an object that is a character. Null means "not yet",
        // and the wait below simply goes on.
        const c_network_player* player = listed(first);
        if (player == nullptr || player->character == nullptr || !player->character->live_object ||
            player->character->live_object->as_character() == nullptr)
            return nullptr;
        return &player->character->live_object->as_character()->animation_controller;
    };
    ASSERT_TRUE(run_until([&] { return controller() != nullptr && controller()->speed_level == 2; }))
        << log.text();
    EXPECT_EQ(controller()->locomotion_mode, 4);
    EXPECT_TRUE(controller()->is_grounded);

    // Out of range: mode 14, speed level 4, and 0xFFFF as value_a. One line each; the good state
    // goes on being relayed.
    const std::string refused = "Dropped an animation state of peer " + std::to_string(a) + ": ";
    const auto lines = [&]
    {
        std::size_t n = 0;
        for (std::size_t at = log.text().find(refused); at != std::string::npos;
             at = log.text().find(refused, at + 1))
            ++n;
        return n;
    };
    std::size_t sent = 0;
    // Each case breaks one value and keeps the other good: mode 14 with level 2, then levels 4 and
    // -1 with mode 4. The -1 has the 16-bit pattern 0xFFFF. That gives one refusal for the mode
    // and two for the speed level.
    for (const auto& [speed_level, mode] : {std::pair<std::int16_t, std::int16_t>{2, 14}, {4, 4}, {-1, 4}})
    {
        queue_animation_state(first, speed_level, mode, false);
        ++sent;
        // Waiting for the line before the next request ties each refusal to its own state, so a
        // missing line shows at the case that caused it.
        ASSERT_TRUE(run_until([&] { return lines() == sent; })) << log.text();
    }
    // Emptied so that what follows was received after the refusals. At least three more states
    // must arrive, and each must still be level 2, mode 4 and grounded, so a refused value did not
    // replace the one being relayed.
    second.rings().server_updates.destroy();
    ASSERT_TRUE(run_until([&] { return animation_states_about(second, a).size() >= 3; })) << log.text();
    for (const auto* state : animation_states_about(second, a))
        EXPECT_TRUE(expected(*state)) << state->state_a << " " << state->state_b;
    EXPECT_EQ(lines(), 3u);
    EXPECT_NE(log.text().find(refused + "a locomotion mode outside 0-13"), std::string::npos);
    EXPECT_NE(log.text().find(refused + "a speed level outside 0-3"), std::string::npos);

    // With clips of our own bound, that state selects ground_jog.
    c_skinned_mesh_instance mesh;
    build_clip_mesh(mesh, character_clip_names());
    // init() has to keep the level that came over the network before it: the target is chosen from
    // that level within the call, and the level still reads 2 afterwards.
    controller()->init(mesh, 1.0f);
    EXPECT_EQ(controller()->target, controller()->ground_jog);
    EXPECT_EQ(controller()->speed_level, 2);
}

// Asks the server to move the client's character. The request just waits in the queue until the
// client is pumped.
void queue_teleport_to(c_server_test_client& client, const vx_vec3d& at)
{
    client.queue_requests(
        [at](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_teleport>();
            request->position = at;
            requests.push(std::move(request));
        });
}

// A claim is the client's own report of where it stands. World and local position are set alike,
// so both name the same place.
void queue_claim_at(c_server_test_client& client, const vx_vec3d& at)
{
    client.queue_requests(
        [at](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_authoritative_transform>();
            request->world_position = at;
            request->local_position = at;
            requests.push(std::move(request));
        });
}

// Distance on the ground plane, with height left out: (0, 5, 0) and (3, -2, 4) are 5 apart. The
// copy's height may thus differ from the target without failing a check.
double across(const vx_vec3d& a, const vx_vec3d& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The server moves a player home from the sea while its client still claims the sea, as it does
// until it takes the move: the server's own copy of the character stays home, the other player
// is told home, and the first claim from home moves the character again.
TEST_F(ServerOwnClient, ATeleportedCharacterStaysWhereTheServerPutItUntilItsClientAnswers)
{
    config.admins.push_back(first.player_id());
    join(first, "Keeper");
    join(second, "Diver");
    ASSERT_TRUE(run_until([&] { return first.own_character() != 0 && second.own_character() != 0; }))
        << log.text();
    const std::uint16_t a = first.session().local_peer_id();
    // The connection's record, not the player-list entry: it holds the position last accepted from
    // the client and the flag that stays set until a teleport is answered.
    c_network_peer& peer = *net_session->find_connection(a);
    const auto copy_at = [&]() -> vx_vec3d
    {
        const c_network_player* player = listed(first);
        // With no character to read, the position is a billion units away. Both waits then go on,
        // and in the 40-tick hold a character that vanished would raise the farthest distance and
        // fail the test.
        if (player == nullptr || player->character == nullptr || !player->character->live_object)
            return vx_vec3d(1e9, 0.0, 0.0);
        return player->character->live_object->transform.translation();
    };
    const vx_vec3d sea(1500.0, 0.0, 1500.0);
    const vx_vec3d home(300.0, 1.0, 34.0);
    queue_teleport_to(first, sea);
    // The claim from the sea answers the first teleport, so the move home starts from a settled
    // state and not on top of another open one.
    queue_claim_at(first, sea);
    ASSERT_TRUE(
        run_until([&] { return across(copy_at(), sea) < 0.1 && peer.reported_world_position == sea; }))
        << log.text();

    // Home, with a claim of the sea every 5 ticks.
    queue_teleport_to(first, home);
    // Zero makes the first call send at once. The spacing is counted in server ticks and not in
    // rounds of the loop, because several rounds can pass between two ticks.
    std::uint64_t next_claim = 0;
    const auto claiming_sea = [&]
    {
        if (state->server_tick_count() >= next_claim)
        {
            queue_claim_at(first, sea);
            next_claim = state->server_tick_count() + 5;
        }
    };
    ASSERT_TRUE(run_until(
        [&]
        {
            claiming_sea();
            return across(copy_at(), home) < 0.1;
        }))
        << log.text();
    const std::uint64_t home_tick = state->server_tick_count();
    // Keeps the largest distance seen over 40 ticks, in which about eight stale claims are sent. A
    // single jump back to the sea would show even if the next tick corrected it.
    double farthest = 0.0;
    ASSERT_TRUE(run_until(
        [&]
        {
            claiming_sea();
            farthest = std::max(farthest, across(copy_at(), home));
            return state->server_tick_count() >= home_tick + 40;
        }));
    EXPECT_LT(farthest, 0.1);
    // The claims of the sea neither cleared the flag nor changed the accepted position: they do
    // not count as an answer.
    EXPECT_TRUE(peer.is_teleported);
    EXPECT_EQ(peer.reported_world_position, home);
    // What the other player is told after the update that moved it: home.
    std::uint64_t moved_in = 0;
    std::vector<vx_vec3d> told;
    for (const auto& update : second.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_teleport_player::kind_id &&
                static_cast<const c_server_to_client_event_teleport_player&>(*event).position == home)
                moved_in = update->tick;
            else if (event->type_id == c_server_to_client_event_set_peer_transform::kind_id &&
                     moved_in != 0 && update->tick > moved_in &&
                     static_cast<const c_server_to_client_event_set_peer_transform&>(*event).peer_id == a)
                told.push_back(
                    static_cast<const c_server_to_client_event_set_peer_transform&>(*event).position);
        }
    }
    ASSERT_NE(moved_in, 0u);
    // The loop below would pass on an empty list, so some transforms must have been received.
    EXPECT_GE(told.size(), 3u);
    for (const vx_vec3d& at : told)
        EXPECT_EQ(at, home);

    // The answer from home: its claims move the character again.
    const vx_vec3d walked = home + vx_vec3d(3.0, 0.0, 0.0);
    queue_claim_at(first, walked);
    ASSERT_TRUE(run_until([&] { return across(copy_at(), walked) < 0.1; })) << log.text();
    EXPECT_FALSE(peer.is_teleported);
}

// Returns a reference so that the caller can fill in the fields after the list has taken
// ownership. The list holds pointers, so its growth does not move the event; the reference ends
// when the list lets go of the event.
template <typename Event>
Event& add_event(c_server_to_client_event_list& list)
{
    auto event = vx_make_owned<Event>();
    Event& added = *event;
    list.push_back(std::move(event));
    return added;
}

// The world's saved form: the scene element as the save writes it.
std::string saved_form(c_scene& scene)
{
    // Two forms are compared as text, so a change in any saved field shows, while state that is
    // not saved goes unnoticed.
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_scene(archive, {&scene.definitions, &scene.physics, serialise_flags_full}, archive.root(),
                          "scene", scene);
    vx_array<std::uint8_t> text;
    (void)archive.copy_output(text);
    return std::string(text.begin(), text.end());
}

// The saved form without its "wildlife" element.
std::string without_wildlife(std::string form)
{
    const std::size_t from = form.find("<wildlife");
    if (from == std::string::npos)
        return form;
    const std::size_t self_closed = form.find("/>", from);
    const std::size_t closing = form.find("</wildlife>", from);
    const std::size_t tag_end = form.find('>', from);
    // The element is self-closed if its first "/>" ends at the tag's own ">". In "<wildlife/>"
    // these are at 9 and 10, so 11 characters go. In "<wildlife><fish/></wildlife>" they are at 15
    // and 9: the "/>" belongs to a child, and the cut runs through the closing tag, which is 11
    // characters long. Without a closing tag the rest of the form is cut.
    const std::size_t to = (self_closed != std::string::npos && self_closed < tag_end + 1)
                               ? self_closed + 2
                               : (closing == std::string::npos ? form.size() : closing + 11);
    form.erase(from, to - from);
    return form;
}

TEST_F(ServerOwnClient, PeerZerosEventsLeaveTheWorldsSavedFormAsTheServerMadeIt)
{
    c_scene& scene = *events->state().scene;
    std::set<std::uint32_t> types;
    std::vector<std::string> changed;
    // Replaces the fixture's wrapper, so the two hooks do not run in this test and the counter is
    // kept up here. It is installed before the joins, so the updates that bring the players in are
    // compared as well.
    state->set_event_application(
        [&](vx_platform* platform_, c_application_data* application_, c_server_to_client_event_list& list)
        {
            ++updates_applied;
            // The forms are taken directly around apply, so what the server's own tick changes in
            // the world does not count as a difference.
            const std::string before = saved_form(scene);
            events->apply(platform_, application_, list);
            const std::string after = saved_form(scene);
            std::string listed;
            bool fish_spawned = false;
            for (std::uint32_t i = 0; i < list.size(); ++i)
            {
                types.insert(list.at(i)->type_id);
                listed += std::to_string(list.at(i)->type_id) + " ";
                fish_spawned =
                    fish_spawned || list.at(i)->type_id == c_server_to_client_event_spawn_fish::kind_id;
            }
            // The one exception: a fish comes into being when peer 0 applies its spawn event.
            if (fish_spawned ? without_wildlife(before) != without_wildlife(after) : before != after)
            {
                // The comparison covers a whole update and cannot tell which event caused the
                // change, so the ids of all its events are noted.
                changed.push_back(listed);
            }
        });
    join(first, "Keeper");
    join(second, "Diver");
    const std::uint64_t ticks = state->server_tick_count();
    ASSERT_TRUE(run_until([&] { return state->server_tick_count() >= ticks + 30; }));
    // googletest builds the message only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(changed.empty()) << "an update whose events changed the world: " << changed.front();
    // A quiet run with hardly any events would prove nothing, so more than three kinds must have
    // passed through.
    EXPECT_GT(types.size(), 3u);

    // The cases the authority already holds, applied again between two ticks.
    vx_ring_array<std::uint32_t> unlocked = scene.game_data.unlocked_research;
    // A copy, because the event applied below writes to the same research that the ids are read
    // from.
    c_server_to_client_event_list list;
    add_event<c_server_to_client_event_set_currency>(list).currency = 123456;
    auto& research = add_event<c_server_to_client_event_set_unlocked_research>(list);
    for (const std::uint32_t id : unlocked)
        research.items.push_back(id);
    // The same id runs through add, remove and the three updates after it. The server is the one
    // that creates vehicles, so afterwards there must still be no entry for 4242.
    add_event<c_server_to_client_event_add_vehicle>(list).vehicle_id = 4242;
    add_event<c_server_to_client_event_remove_vehicle>(list).vehicle_id = 4242;
    add_event<c_server_to_client_event_sync_vehicle_physics>(list).vehicle_id = 4242;
    add_event<c_server_to_client_event_handle_force>(list).vehicle_id = 4242;
    add_event<c_server_to_client_event_set_train_connector_state>(list).vehicle_id = 4242;
    auto& tile = add_event<c_server_to_client_event_add_tile>(list);
    tile.tile_x = 40;
    tile.tile_z = 40;
    auto& map = add_event<c_server_to_client_event_initialise_map_data>(list);
    map.revealed_tiles.push_back({1, 1});
    add_event<c_server_to_client_event_add_object>(list).object_id = 1;
    add_event<c_server_to_client_event_detonate_grenade>(list).object_id = 0xFFFFFF;
    add_event<c_server_to_client_event_spawn_projectile>(list).value_c = projectile_no_owner;
    const std::string before = saved_form(scene);
    // Shows that the form has real content; two empty strings would also compare equal below.
    ASSERT_NE(before.find("<tiles"), std::string::npos);
    // Counted separately, so the check on projectiles does not depend on what the saved form
    // contains.
    const std::uint32_t projectiles = scene.projectiles.projectiles.size();
    events->apply(&platform, &application, list);
    EXPECT_EQ(saved_form(scene), before);
    EXPECT_EQ(scene.vehicles.get_entry(4242), nullptr);
    EXPECT_EQ(scene.projectiles.projectiles.size(), projectiles);
}

// A batch of map labels, each with its icon.
void queue_map_labels(logic_to_game_queue& queue,
                      std::initializer_list<std::pair<const char*, std::int32_t>> labels)
{
    vx_owned_ptr<map_render_data> data = vx_make_owned<map_render_data>();
    for (const auto& [text, id] : labels)
    {
        // Each label gets its icon at the same index, so a removal by id must take both to keep
        // the two lists in step. The test reads this from the icon count.
        map_label_item label;
        label.text = text;
        label.value = id;
        map_render_data_add_label(*data, label);
        map_render_data_add_item(data->icons, map_icon_item{});
    }
    queue_logic_event_set_map_label_render_data(queue, data);
}

TEST_F(ServerOwnClient, TheHeadlessPresentationTakesNotificationsBedAndMapLabels)
{
    join(first, "Keeper");
    c_game_state_simulation& simulation = *states_provider->simulation();
    logic_to_game_queue& queue = state->logic_to_game_events;

    // The world's own map reached peer 0 with the join; labels join it and leave by id, a second
    // map replaces it, and a sleeper is woken by research.
    ASSERT_TRUE(run_until([&] { return static_cast<bool>(simulation.map_render); })) << log.text();
    queue_map_labels(queue, {{"early", 3}});
    queue_logic_event_remove_map_label_render_data(queue, 3);
    push_new_event<c_event_logic_to_game_set_is_in_bed>(queue, [](auto& e) { e.is_in_bed = true; });
    queue_logic_event_notification(queue, vx_string("RESEARCH COMPLETE"), vx_string(), 11);
    vx_owned_ptr<map_render_data> map = vx_make_owned<map_render_data>();
    queue_logic_event_set_map_render_data(queue, map);
    // Ids may repeat, and a removal takes each label that carries the id: without 7, "a" and "c"
    // are gone and "b" is left with one icon. The label "early" was on the map that has since been
    // replaced.
    queue_map_labels(queue, {{"a", 7}, {"b", 8}, {"c", 7}});
    queue_logic_event_remove_map_label_render_data(queue, 7);
    const std::uint32_t applied = updates_applied;
    // Waits for at least four more updates of peer 0, from 100 to 104 for instance, so that the
    // queued events have been taken before the results are read.
    ASSERT_TRUE(run_until([&] { return updates_applied > applied + 3; })) << log.text();

    EXPECT_TRUE(simulation.is_in_bed);
    ASSERT_TRUE(simulation.map_render);
    ASSERT_EQ(simulation.map_render->labels.size(), 1u);
    EXPECT_EQ(simulation.map_render->labels.items.at(0).item.text.view(), "b");
    EXPECT_EQ(simulation.map_render->icons.size(), 1u);
    const std::string text = log.text();
    // Holds because the test waited for the first map before it queued labels; a label without a
    // map to join would be reported in the log.
    EXPECT_EQ(text.find("before the map itself arrived"), std::string::npos) << text;
    EXPECT_EQ(text.find("[ERROR]"), std::string::npos) << text;
    // The player stays in the world the whole time.
    EXPECT_TRUE(first.admitted());
    EXPECT_NE(listed(first), nullptr);
}

} // namespace
