// The real server program with an add-on of the project's own ("player_hands" beside this file) that
// keeps the seat callbacks it hears and places a small crate by the first player. Keeper sits in a
// crew barge's seat and leaves it: the add-on hears each of the four seat callbacks once. Keeper
// picks the crate up, walks 5 m with it and throws it: the save has it where it flew, and Deckhand,
// who only watches, is told of it moving.

#include "engine/core/math/vx_vec.h"
#include "engine/core/tests/file_text.h"
#include "engine/serialise/vx_archive.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace player_hands_test
{

constexpr std::chrono::milliseconds hands_answer_limit{30000};
const vx_vec3d barge_at{250.0, 0.5, 40.0};
const vx_vec3i barge_seat{0, 2, -4};
// Keeper's walk with the crate: 5 m north in steps of 0.1 m, one every 50 ms (2 m/s).
constexpr double walk_length = 5.0;
constexpr int walk_steps = 50;
constexpr std::chrono::milliseconds walk_step_time{50};
// The throw is held for a second: a charge of about 60 ticks.
constexpr std::chrono::milliseconds throw_hold{1000};

class ServerPlayerHands : public server_test::vehicle_end_to_end_server
{
protected:
    ServerPlayerHands() : vehicle_end_to_end_server(hands_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_player_hands_");
        install_addon("player_hands", "player_hands", {"playlist.xml", "script.lua"}, {keeper.player_id()});
        start();
        join(keeper, "Keeper");
        join(deckhand, "Deckhand");
        ASSERT_TRUE(pump_both([&] { return keeper.own_character() != 0 && deckhand.own_character() != 0; }))
            << m_server->output();
    }

    // Pumps both clients (one left unread falls behind) until `done` holds.
    bool pump_both(const std::function<bool()>& done, std::chrono::milliseconds limit = hands_answer_limit)
    {
        return c_server_test_client::pump_all_until({&keeper, &deckhand}, done, limit);
    }
    void pump_both_for(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_both([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
    }

    template <typename Event>
    static std::size_t received(c_server_test_client& client)
    {
        std::size_t n = 0;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
                n += event->type_id == Event::kind_id ? 1 : 0;
        }
        return n;
    }

    // "?save", until the server answers that it is done.
    void save_now()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(keeper, done);
        keeper.say("?save");
        ASSERT_TRUE(pump_both([&] { return server_test::chat_count(keeper, done) > before; }))
            << m_server->output();
    }

    // The add-on's g_savedata.heard in the last save; empty when it has none.
    [[nodiscard]] std::string saved_heard() const
    {
        const std::string data = file_text(m_folder + "saves/autosave_server/script_data/0.xml");
        const std::string key = "name=\"heard\" value=\"";
        const std::size_t at = data.find(key);
        if (at == std::string::npos)
            return {};
        const std::size_t start = at + key.size();
        return data.substr(start, data.find('"', start) - start);
    }

    void queue_claim(const vx_vec3d& at) { server_test::queue_position_claim(keeper, at); }

    // Waits for the add-on's crate, stands Keeper where it joined (the crate 1.5 m north of it) and
    // picks the crate up; from then on take_syncs() keeps what Deckhand is told of the crate.
    void pick_up_the_crate()
    {
        ASSERT_TRUE(pump_both(
            [&]
            {
                server_test::for_each_added_object(keeper,
                                                   [&](std::uint32_t id, const c_object_record& record)
                                                   {
                                                       if (record.type == dynamic_object_type_crate)
                                                       {
                                                           m_crate = id;
                                                           m_placed = record.position();
                                                       }
                                                   });
                return m_crate != 0;
            }))
            << m_server->output();
        m_start = vx_vec3d(m_placed.x, m_placed.y - 0.5, m_placed.z - 1.5);
        (void)server_test::pump_claiming_until(
            keeper, m_start, [] { return false; }, std::chrono::milliseconds(1000));
        take_syncs();
        m_seen.clear();
        keeper.queue_requests(
            [own = keeper.own_character(), crate = m_crate,
             placed = m_placed](c_client_to_server_request_queue& q)
            {
                auto request = vx_make_owned<c_client_to_server_request_pickup_movable_object>();
                request->character_id = own;
                request->object_id = crate;
                request->is_pickup = true;
                request->position = vx_vec3_from_vec3d(placed);
                q.push(std::move(request));
            });
        ASSERT_TRUE(pump_both(
            [&]
            {
                const bool told = received<c_server_to_client_event_pickup_movable_object>(deckhand) != 0;
                take_syncs();
                return told;
            }))
            << m_server->output();
    }
    // The crate's positions in the physics syncs Deckhand received since the last call.
    void take_syncs()
    {
        for (const auto& update : deckhand.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_sync_object_physics::kind_id)
                    continue;
                const auto& sync = static_cast<const c_server_to_client_event_sync_object_physics&>(*event);
                vx_archive archive(e_archive_mode::binary, false);
                if (sync.object_id != m_crate || !archive.load_input(sync.physics_state))
                    continue;
                vx_mat4d transform;
                archive.serialise_transform(archive.child_node(archive.root(), "physics"), "transform",
                                            transform);
                if (!archive.overrun())
                    m_seen.push_back(transform.translation());
            }
        }
        deckhand.rings().server_updates.destroy();
    }

    c_server_test_client keeper;
    c_server_test_client deckhand;
    std::uint32_t m_crate = 0;
    vx_vec3d m_placed;
    vx_vec3d m_start;
    std::vector<vx_vec3d> m_seen;
};

TEST_F(ServerPlayerHands, AnAddonHearsASeatTakenAndLeftOnce)
{
    keeper.queue_requests(
        [](c_client_to_server_request_queue& q)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(barge_at);
            request->file_path = vx_string("data/debris/crew_barge.xml");
            q.push(std::move(request));
        });
    ASSERT_TRUE(all_added(keeper, 1)) << m_server->output();
    const std::uint32_t barge = spawned_id(0);
    ASSERT_TRUE(pump_both([&] { return server_test::vehicle_added(deckhand, barge); })) << m_server->output();
    const std::uint32_t character = keeper.own_character();

    keeper.queue_requests(
        [character, barge](c_client_to_server_request_queue& q)
        {
            // The one to seat, then the vehicle, its body and the seat's voxel.
            auto request = vx_make_owned<c_client_to_server_request_attach_character_to_seat>();
            request->vehicle_id = character;
            request->body_index = barge;
            request->voxel = barge_seat;
            q.push(std::move(request));
        });
    ASSERT_TRUE(
        pump_both([&] { return received<c_server_to_client_event_attach_character_to_seat>(deckhand) == 1; }))
        << m_server->output();
    keeper.queue_requests(
        [character](c_client_to_server_request_queue& q)
        {
            auto request = vx_make_owned<c_client_to_server_request_detach_character_from_seat>();
            request->vehicle_id = character;
            q.push(std::move(request));
        });
    ASSERT_TRUE(pump_both(
        [&] { return received<c_server_to_client_event_detach_character_from_seat>(deckhand) == 1; }))
        << m_server->output();

    const std::string ids = std::to_string(barge) + ")|";
    const std::string expected = "onPlayerSit(1," + ids + "onCharacterSit(" + std::to_string(character) +
                                 "," + ids + "onPlayerUnsit(1," + ids + "onCharacterUnsit(" +
                                 std::to_string(character) + "," + ids;
    // Both changes are applied on the server's ticks after their events left: saved until the last
    // one is in, and five seconds more show that none comes twice.
    for (int i = 0; i < 10 && saved_heard() != expected; ++i)
    {
        save_now();
        pump_both_for(std::chrono::milliseconds(500));
    }
    pump_both_for(std::chrono::milliseconds(5000));
    save_now();
    EXPECT_EQ(saved_heard(), expected) << m_server->output();
}

TEST_F(ServerPlayerHands, ACrateCarriedAndThrownMovesForEveryone)
{
    pick_up_the_crate();
    const vx_vec3d start = m_start;
    const auto watch_crate = [&]
    {
        deckhand.pump();
        take_syncs();
        return false;
    };

    // Walk 5 m north with it, then wind up a throw for a second and let go.
    vx_vec3d at = start;
    for (int i = 1; i <= walk_steps; ++i)
    {
        at = start + vx_vec3d(0.0, 0.0, walk_length * i / walk_steps);
        queue_claim(at);
        pump_both_for(walk_step_time);
        take_syncs();
    }
    keeper.queue_requests(
        [](c_client_to_server_request_queue& q)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_throwing>();
            request->is_throwing = true;
            q.push(std::move(request));
        });
    (void)server_test::pump_claiming_until(keeper, at, watch_crate, throw_hold);
    keeper.queue_requests(
        [](c_client_to_server_request_queue& q)
        {
            auto request = vx_make_owned<c_client_to_server_request_set_throwing>();
            request->is_throwing = false;
            q.push(std::move(request));
        });
    (void)server_test::pump_claiming_until(keeper, at, watch_crate, std::chrono::milliseconds(3000));

    save_now();
    const std::string scene = file_text(m_folder + "saves/autosave_server/scene.xml");
    const std::optional<vx_vec3d> saved = saved_object_position(scene, m_crate);
    ASSERT_TRUE(saved.has_value()) << scene;
    // Carried 5 m north and thrown on from 2 m ahead of Keeper: well past where it was carried.
    EXPECT_GT(saved->z - m_placed.z, walk_length + 1.0) << saved->x << " " << saved->y << " " << saved->z;
    EXPECT_LT(std::abs(saved->x - m_placed.x), 2.0) << saved->x;
    ASSERT_FALSE(m_seen.empty()) << "Deckhand was told nothing of the crate";
    double farthest = 0.0;
    for (const vx_vec3d& p : m_seen)
        farthest = std::max(farthest, p.z - m_placed.z);
    EXPECT_GT(farthest, walk_length) << m_seen.size() << " syncs";
    // The record is no longer carried: the crate lies free in the save.
    EXPECT_EQ(count_of(scene, "attachment_carrying_object"), 0u);
}

// The world goes while Keeper still carries the crate: the crate's release finds no carrier gone
// before it (the stop is clean, its status 0).
TEST_F(ServerPlayerHands, AServerStopsCleanlyWhileACrateIsCarried)
{
    pick_up_the_crate();
    pump_both_for(std::chrono::milliseconds(1000));
    stop();
}

} // namespace player_hands_test
