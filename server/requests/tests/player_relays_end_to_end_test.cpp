// The real server program with two clients, A (an admin) and B: inputs and voice relayed with the
// right sender, a flood held to its budget without slowing the server, and both players asleep
// making the world clock run fast.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/c_fanout_budget.h"
#include "server/requests/c_request_budget.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds relay_answer_limit{20000};

// One server for the suite: every test joins two players of its own (A with an admin key no
// earlier test used, B with a fresh key) and reads the console from where its own players joined.
// The tests change nothing the next one reads: what they count is their own players' (by peer and
// from their own part of the console), the saves they compare are their own.
class ServerPlayerRelays : public server_test::shared_server_suite<ServerPlayerRelays>
{
protected:
    ServerPlayerRelays() : shared_server_suite(relay_answer_limit) {}

    void SetUp() override
    {
        shared_server_suite::SetUp();
        if (HasFatalFailure())
            return;
        a = std::make_unique<c_server_test_client>(s_suite->take_admin_key());
        join(*a, "Keeper");
        join(b, "Diver");
        ASSERT_TRUE(pump_both([&] { return a->own_character() != 0 && b.own_character() != 0; }))
            << m_server->output();
    }
    void TearDown() override
    {
        // The players leave (the server hears of it at once); the server and its folder stay.
        a.reset();
        shared_server_suite::TearDown();
    }

    static std::uint16_t peer_of(c_server_test_client& client) { return client.session().local_peer_id(); }

    bool pump_both(const std::function<bool()>& done, std::chrono::milliseconds limit = relay_answer_limit)
    {
        return c_server_test_client::pump_all_until({a.get(), &b}, done, limit);
    }

    // Visits every event of the type the client received so far.
    template <typename Event>
    static void each(c_server_test_client& client, const std::function<void(const Event&)>& visit)
    {
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == Event::kind_id)
                    visit(static_cast<const Event&>(*event));
            }
        }
    }
    template <typename Event>
    static std::size_t count_from(c_server_test_client& client, std::uint16_t peer)
    {
        std::size_t n = 0;
        each<Event>(client, [&](const Event& e) { n += e.peer_id == peer ? 1 : 0; });
        return n;
    }

    static void report_position(c_server_test_client& client, const vx_vec3d& at)
    {
        server_test::queue_position_claim(client, at);
    }

    // The world clock's running tick count in the saved scene (60 a second at the normal rate).
    double saved_world_ticks()
    {
        return server_test::attribute_after(file_text(m_folder + "saves/autosave_server/scene.xml"), 0,
                                            "game_data", "weather");
    }

    std::unique_ptr<c_server_test_client> a;
    c_server_test_client b;
};

TEST_F(ServerPlayerRelays, InputsAndVoiceReachThePlayersWithTheirSenderAndAFloodKeepsToItsBudget)
{
    const std::uint16_t from_a = peer_of(*a);
    c_character_input_state input;
    input.axes[2] = 0.25f;
    a->set_input(input);
    a->set_input_buttons({3, 0});
    a->set_input_axis(1, -0.5f);
    a->set_input_move({0.5f, 0.0f, 10.0f, 5.0f});
    ASSERT_TRUE(pump_both(
        [&]
        {
            return count_from<c_server_to_client_event_set_input>(*a, from_a) == 1 &&
                   count_from<c_server_to_client_event_set_input>(b, from_a) == 1 &&
                   count_from<c_server_to_client_event_set_input_move>(b, from_a) == 1 &&
                   count_from<c_server_to_client_event_set_input_axis>(b, from_a) == 1 &&
                   count_from<c_server_to_client_event_set_input_buttons>(b, from_a) == 1;
        }))
        << m_server->output();
    each<c_server_to_client_event_set_input>(b, [](const auto& e) { EXPECT_EQ(e.input.axes[2], 0.25f); });

    // Voice between two reported places.
    report_position(*a, {10.0, 2.0, 10.0});
    report_position(b, {13.0, 2.0, 6.0});
    pump_both([] { return false; }, std::chrono::milliseconds(500));
    a->send_voice({1, 2, 3}, 9);
    ASSERT_TRUE(pump_both(
        [&]
        {
            std::size_t n = 0;
            each<c_server_to_client_event_voice_message>(b, [&](const auto& e)
                                                         { n += e.speaker_peer_id == from_a; });
            return n == 1;
        }));
    each<c_server_to_client_event_voice_message>(b,
                                                 [&](const auto& e)
                                                 {
                                                     EXPECT_EQ(e.range, 15.0f);
                                                     EXPECT_FALSE(e.is_radio);
                                                     EXPECT_EQ(e.offset.x, -3.0f);
                                                     EXPECT_EQ(e.offset.z, 4.0f);
                                                     EXPECT_EQ(e.voice_value, 9u);
                                                 });

    // One message of 10,000 inputs: never more than the budget in one update, and the server
    // keeps its rate.
    b.rings().server_updates.destroy();
    a->queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            for (int i = 0; i < 10000; ++i)
                requests.push(vx_make_owned<c_client_to_server_request_set_input>());
        });
    const auto start = std::chrono::steady_clock::now();
    std::size_t updates = 0;
    std::size_t relayed = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    {
        a->pump();
        b.pump();
        for (const auto& update : b.rings().server_updates)
        {
            ++updates;
            std::size_t in_update = 0;
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == c_server_to_client_event_set_input::kind_id &&
                    static_cast<const c_server_to_client_event_set_input&>(*event).peer_id == from_a)
                    ++in_update;
            }
            EXPECT_LE(in_update, relayed_requests_per_tick);
            relayed += in_update;
        }
        b.rings().server_updates.destroy();
        std::this_thread::sleep_for(
            std::chrono::milliseconds(c_server_test_client::pump_pause_ms({a.get(), &b})));
    }
    EXPECT_GE(relayed, 1u);
    // About 300 at full rate; a loaded machine still gives far more than a stalled tick would.
    EXPECT_GE(updates, 150u);
}

// One player floods voice at its per-tick budget (two 4 KiB packets a tick, 480 KiB a second):
// the other hears at most its share of one sender a second, with a line naming the sender.
TEST_F(ServerPlayerRelays, AVoiceFloodReachesEachListenerWithinItsShareOfASender)
{
    const std::uint16_t from_a = peer_of(*a);
    const std::vector<std::uint8_t> packet(voice_packet_bytes_limit, 7);
    b.rings().server_updates.destroy();
    std::uint64_t heard = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end)
    {
        a->send_voice(packet);
        a->send_voice(packet);
        a->pump();
        b.pump();
        each<c_server_to_client_event_voice_message>(
            b, [&](const auto& e) { heard += e.speaker_peer_id == from_a ? e.audio.size() : 0; });
        b.rings().server_updates.destroy();
        std::this_thread::sleep_for(
            std::chrono::milliseconds(c_server_test_client::pump_pause_ms({a.get(), &b})));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Whole seconds of the server's windows that the stretch touches, one more for the edges.
    const auto windows = static_cast<std::uint64_t>(std::ceil(seconds)) + 1;
    EXPECT_LE(heard, windows * fanout_sender_bytes_per_second) << heard / seconds << " bytes/s";
    EXPECT_GE(heard, fanout_sender_bytes_per_second) << heard / seconds << " bytes/s";
    std::printf("[ measured ] voice of one flooding sender at one listener: %.1f KiB/s over %.1f s\n",
                static_cast<double>(heard) / 1024.0 / seconds, seconds);
    const std::string line = "[WARNING] Voice and equipment sounds of peer " + std::to_string(from_a) +
                             " (Keeper) to peer " + std::to_string(peer_of(b)) +
                             " dropped: over 16 KiB/s from one player";
    EXPECT_NE(test_output().find(line), std::string::npos) << test_output();
}

TEST_F(ServerPlayerRelays, AnAnimationStateIsCheckedAndTheLastGoodOneRelayed)
{
    const std::uint16_t from_a = peer_of(*a);
    const auto send_state = [&](std::int16_t speed_level, std::int16_t mode)
    {
        a->queue_requests(
            [=](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_animation_state>();
                request->value_a = speed_level;
                request->value_b = mode;
                request->flag_c = true;
                requests.push(std::move(request));
            });
    };
    // {peer, mode 4, speed level 2, not crouching, not underwater, grounded, not carrying}.
    const auto good = [&](const c_server_to_client_event_set_animation_state& e)
    {
        return e.peer_id == from_a && e.state_b == 4 && e.state_a == 2 && !e.flag_a && !e.flag_b &&
               e.flag_c && !e.overlay;
    };
    const auto states_from_a = [&]
    {
        std::vector<const c_server_to_client_event_set_animation_state*> states;
        each<c_server_to_client_event_set_animation_state>(b,
                                                           [&](const auto& e)
                                                           {
                                                               if (e.peer_id == from_a)
                                                                   states.push_back(&e);
                                                           });
        return states;
    };
    report_position(*a, {10.0, 2.0, 10.0});
    send_state(2, 4);
    ASSERT_TRUE(pump_both(
        [&]
        {
            const auto states = states_from_a();
            return !states.empty() && good(*states.back());
        }))
        << m_server->output();

    // Mode 14, speed level 4 and 0xFFFF as value_a: one line each, naming A.
    const std::string refused = "Dropped an animation state of peer " + std::to_string(from_a) + ": ";
    const auto lines = [&]
    {
        const std::string output = test_output();
        std::size_t n = 0;
        for (std::size_t at = output.find(refused); at != std::string::npos;
             at = output.find(refused, at + 1))
            ++n;
        return n;
    };
    send_state(2, 14);
    send_state(4, 4);
    send_state(-1, 4);
    ASSERT_TRUE(pump_both(
        [&]
        {
            // Reads what the server wrote so far (the text never comes).
            (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(5));
            return lines() >= 3;
        }))
        << m_server->output();
    b.rings().server_updates.destroy();
    ASSERT_TRUE(pump_both([&] { return states_from_a().size() >= 3; })) << m_server->output();
    (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(5));
    for (const auto* state : states_from_a())
        EXPECT_TRUE(good(*state)) << state->state_a << " " << state->state_b;
    EXPECT_EQ(lines(), 3u) << m_server->output();
    const std::string output = test_output();
    EXPECT_NE(output.find(refused + "a locomotion mode outside 0-13"), std::string::npos);
    EXPECT_NE(output.find(refused + "a speed level outside 0-3"), std::string::npos);
}

TEST_F(ServerPlayerRelays, WhenBothPlayersSleepTheWorldClockRunsFast)
{
    // The server tick of the newest update a client holds.
    const auto heard_tick = [](c_server_test_client& client) -> std::uint64_t
    {
        const auto& updates = client.rings().server_updates;
        return updates.empty() ? 0 : updates.at(updates.size() - 1)->tick;
    };
    ASSERT_TRUE(save(*a)) << m_server->output();
    const double before = saved_world_ticks();
    const std::uint64_t slept_at = heard_tick(*a);
    ASSERT_GT(slept_at, 0u);
    a->set_sleep(true);
    b.set_sleep(true);
    const auto told = [](c_server_test_client& client)
    {
        bool asleep = false;
        each<c_server_to_client_event_set_sleep>(client, [&](const auto& e) { asleep = e.all_asleep; });
        return asleep;
    };
    ASSERT_TRUE(pump_both([&] { return told(*a) && told(b); })) << m_server->output();
    const std::uint64_t told_at = heard_tick(*a);
    ASSERT_TRUE(pump_both([&] { return heard_tick(*a) >= told_at + 60; })) << m_server->output();
    ASSERT_TRUE(save(*a)) << m_server->output();
    // Counted in the server's own ticks, so a loaded machine neither fails nor hides it: the world
    // clock ran more than ten of its ticks for each server tick since the first save.
    const double server_ticks = static_cast<double>(heard_tick(*a) - slept_at);
    EXPECT_GT(saved_world_ticks() - before, 10.0 * server_ticks);
}

} // namespace

namespace
{

TEST_F(ServerPlayerRelays, AClaimBeyondItsBoundReachesTheOtherPlayerClampedWithOneLine)
{
    const std::uint16_t from_a = peer_of(*a);
    // The newest position of A that B received.
    const auto last_seen = [&]
    {
        std::optional<vx_vec3d> seen;
        each<c_server_to_client_event_set_peer_transform>(b,
                                                          [&](const auto& e)
                                                          {
                                                              if (e.peer_id == from_a)
                                                                  seen = e.position;
                                                          });
        return seen;
    };
    const auto seen_at = [&](const vx_vec3d& at)
    {
        const std::optional<vx_vec3d> seen = last_seen();
        return seen && (*seen - at).length() < 1e-9;
    };
    // The first claim is measured from where the server placed A; the walk starts where B saw it.
    report_position(*a, {10.0, 2.0, 10.0});
    ASSERT_TRUE(pump_both([&] { return last_seen().has_value(); })) << m_server->output();
    (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(100));
    report_position(*a, *last_seen());
    ASSERT_TRUE(pump_both([&] { return seen_at(*last_seen()); })) << m_server->output();
    const vx_vec3d start = *last_seen();
    // Walking claims pass unchanged.
    for (int i = 1; i <= 10; ++i)
    {
        const vx_vec3d at = start + vx_vec3d{0.0, 0.0, 0.1 * i};
        report_position(*a, at);
        ASSERT_TRUE(pump_both([&] { return seen_at(at); })) << m_server->output();
    }
    // 500 m away, then far outside the world: held to the walking allowance of the ticks between
    // the claims (a wide margin: a loaded machine may run many ticks between them).
    const std::string held = "Held the movement claims of peer " + std::to_string(from_a) + " (Keeper)";
    for (const double far : {500.0, 1e12})
    {
        b.rings().server_updates.destroy();
        report_position(*a, start + vx_vec3d{far, 0.0, 1.0});
        ASSERT_TRUE(pump_both([&] { return last_seen().has_value() && last_seen()->x > start.x + 0.5; }))
            << m_server->output();
        EXPECT_LT(last_seen()->x, start.x + 200.0);
    }
    const vx_vec3d settled = *last_seen();
    // Not a number: dropped, the last stored position stays.
    report_position(*a, {std::nan(""), 2.0, 11.0});
    for (int i = 0; i < 5; ++i)
        report_position(*a, start + vx_vec3d{-90000.0, 0.0, 1.0});
    ASSERT_TRUE(pump_both([&] { return last_seen().has_value() && last_seen()->x < settled.x; }))
        << m_server->output();
    (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(200));
    const std::string output = test_output();
    const std::size_t first = output.find(held);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(held, first + 1), std::string::npos) << output;
    EXPECT_GT(last_seen()->x, start.x - 1000.0);
}

// A stands on a skiff it spawned (request 33) and claims positions relative to its body: walking
// claims reach B unchanged, in the body's frame, and a claim 100 m off the skiff reaches B held at
// the skiff's bounds grown by 5 m.
TEST_F(ServerPlayerRelays, ClaimsOnASkiffPassInItsFrameAndStayNearIt)
{
    const std::uint16_t from_a = peer_of(*a);
    std::optional<vx_vec3d> placed;
    server_test::for_each_added_object(*a,
                                       [&](std::uint32_t id, const c_object_record& record)
                                       {
                                           if (id == a->own_character())
                                               placed = record.transform.translation();
                                       });
    ASSERT_TRUE(placed.has_value());
    a->queue_requests(
        [at = *placed + vx_vec3d{3.0, 1.0, 0.0}](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(at);
            request->file_path = vx_string("data/debris/skiff.xml");
            requests.push(std::move(request));
        });
    const std::vector<std::uint32_t> spawned =
        server_test::wait_for_spawned_vehicles(*a, 1, relay_answer_limit);
    ASSERT_EQ(spawned.size(), 1u) << m_server->output();
    const std::uint32_t skiff = spawned[0];

    // The newest pose of A that B received: its position, vehicle and body.
    struct seen_pose
    {
        vx_vec3d position;
        std::uint32_t vehicle_id = 0;
        std::uint32_t body_index = 0;
    };
    const auto last_seen = [&]
    {
        std::optional<seen_pose> seen;
        each<c_server_to_client_event_set_peer_transform>(
            b,
            [&](const auto& e)
            {
                if (e.peer_id == from_a)
                    seen = seen_pose{e.position, e.vehicle_id, e.body_index};
            });
        return seen;
    };
    const auto claim_on_skiff = [&](const vx_vec3d& local)
    {
        a->queue_requests(
            [local, skiff](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_authoritative_transform>();
                request->local_position = local;
                request->world_position = local;
                request->vehicle_id = skiff;
                request->body_index = 0;
                requests.push(std::move(request));
            });
    };
    const auto seen_on_skiff = [&](const vx_vec3d& local)
    {
        const std::optional<seen_pose> seen = last_seen();
        return seen && seen->vehicle_id == skiff && seen->body_index == 0 &&
               (seen->position - local).length() < 1e-9;
    };
    // Walking on the deck: each claim passes unchanged (the first is repeated until the server
    // has the skiff's body).
    for (int i = 0; i <= 10; ++i)
    {
        const vx_vec3d at{0.0, 1.0, 0.05 * i};
        auto next_claim = std::chrono::steady_clock::now();
        ASSERT_TRUE(pump_both(
            [&]
            {
                if (std::chrono::steady_clock::now() >= next_claim)
                {
                    claim_on_skiff(at);
                    next_claim = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                }
                return seen_on_skiff(at);
            }))
            << m_server->output();
    }

    // 100 m off the skiff, claimed again and again: held at the skiff's bounds grown by 5 m (the
    // skiff is under 3 m long).
    const vx_vec3d off{100.0, 1.0, 0.5};
    std::vector<double> held;
    for (int i = 0; i < 6; ++i)
    {
        b.rings().server_updates.destroy();
        claim_on_skiff(off);
        ASSERT_TRUE(pump_both(
            [&]
            {
                const std::optional<seen_pose> seen = last_seen();
                return seen && seen->vehicle_id == skiff && seen->position.x > 0.1;
            }))
            << m_server->output();
        held.push_back(last_seen()->position.x);
        (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(300));
    }
    for (const double x : held)
        EXPECT_LT(x, 5.0 + 3.0);
    // Once the walking allowance covers the way, it stays at the grown bounds.
    EXPECT_GT(held.back(), 5.0);
    EXPECT_NEAR(held.back(), held.at(held.size() - 2), 1e-9);
}

} // namespace
