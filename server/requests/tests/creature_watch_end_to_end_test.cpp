// The real server program with "sharks" on and an add-on of the project's own ("creature_watch"
// beside this file) that spawns two creatures for every joining player: a kind that flees
// characters within 100 m, 40 m east of the player, and a predator 20 m north facing the player.
// A joining admin's client reads the creatures' decisions from event 166: the first flees (state
// 6) towards a point about 4,000 m east, the predator takes the admin's character as its owner
// with the character's position as its target. A repair the client asks for a buoy it spawned
// 500 m away is never relayed. After a restart with "sharks" off the new predator keeps no owner.

#include "engine/core/tests/file_text.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Generous: a sanitizer build on a busy machine answers slowly.
constexpr std::chrono::milliseconds watch_answer_limit{30000};
constexpr const char* watch_scene = "saves/autosave_server/scene.xml";
constexpr std::int32_t flee_kind = 12;
constexpr std::int32_t predator_kind = 1;
constexpr std::uint32_t state_fleeing = 6;
constexpr std::uint32_t no_owner = 0xffffffffu;
// Scans a predator must send with "sharks" off, each without an owner. With "sharks" on the
// first scan (about a second after the spawn) names the owner.
constexpr std::size_t calm_scans = 10;

struct creature_sync
{
    std::uint32_t object_id = 0;
    std::uint32_t state = 0;
    vx_vec3d target;
    std::uint32_t owner = 0;
};

std::vector<creature_sync> creature_syncs(c_server_test_client& client, std::uint32_t object_id)
{
    std::vector<creature_sync> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_sync_creature_state::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_sync_creature_state&>(*event);
            if (e.object_id == object_id)
                found.push_back({e.object_id, e.value_a, e.position, e.value_e});
        }
    }
    return found;
}

template <typename Event>
std::size_t count_received(c_server_test_client& client)
{
    std::size_t n = 0;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            n += event->type_id == Event::kind_id ? 1 : 0;
    }
    return n;
}

// What the client was told of the player's character and the two creatures.
struct watched
{
    std::uint32_t character = 0;
    vx_vec3d character_at;
    std::uint32_t fleeing = 0;
    vx_vec3d fleeing_at;
    std::uint32_t predator = 0;
    vx_vec3d predator_at;

    [[nodiscard]] bool complete() const { return character != 0 && fleeing != 0 && predator != 0; }
};

watched read_watched(c_server_test_client& client)
{
    watched w;
    const std::uint32_t own = client.own_character();
    server_test::for_each_added_object(client,
                                       [&](std::uint32_t id, const c_object_record& record)
                                       {
                                           if (id == own && own != 0)
                                           {
                                               w.character = id;
                                               w.character_at = record.position();
                                           }
                                           if (record.type != dynamic_object_type_creature)
                                               return;
                                           if (record.creature_type == flee_kind)
                                           {
                                               w.fleeing = id;
                                               w.fleeing_at = record.position();
                                           }
                                           if (record.creature_type == predator_kind)
                                           {
                                               w.predator = id;
                                               w.predator_at = record.position();
                                           }
                                       });
    return w;
}

class ServerCreatureWatch : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCreatureWatch() : vehicle_end_to_end_server(watch_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_creature_watch_");
        install_addon("creature_watch", "creature_watch", {"playlist.xml", "script.lua"},
                      {admin.player_id(), again.player_id()});
        set_config_switch("sharks", true);
        start();
    }

    std::string scene_text() const { return file_text(m_folder + watch_scene); }

    // Spawns a buoy and gives its vehicle id once the client is told of it.
    std::optional<std::uint32_t> spawn_buoy(c_server_test_client& client, const vx_vec3d& at)
    {
        const std::vector<std::uint32_t> before = server_test::spawned_vehicle_ids(client);
        client.queue_requests(
            [at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string("data/debris/buoy.xml");
                requests.push(std::move(request));
            });
        std::optional<std::uint32_t> id;
        (void)client.pump_until(
            [&]
            {
                const std::vector<std::uint32_t> now = server_test::spawned_vehicle_ids(client);
                if (now.size() > before.size())
                    id = now.back();
                return id.has_value();
            },
            m_answer_limit);
        return id;
    }

    c_server_test_client admin;
    c_server_test_client again;
};

TEST_F(ServerCreatureWatch, CreaturesFleeAndHuntByTheServersRulesAndAFarRepairIsNeverRelayed)
{
    join(admin, "Watcher");
    const auto joined = std::chrono::steady_clock::now();

    // The flee-at-100-m kind runs from the character: state 6, its target 100 times its offset
    // from the character beyond it.
    watched w;
    std::optional<creature_sync> flight;
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            w = read_watched(admin);
            if (!w.complete())
                return false;
            for (const creature_sync& s : creature_syncs(admin, w.fleeing))
            {
                if (s.state == state_fleeing)
                {
                    flight = s;
                    return true;
                }
            }
            return false;
        },
        m_answer_limit))
        << m_server->output();
    const auto flight_seen =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - joined);
    RecordProperty("flight_seen_ms", static_cast<int>(flight_seen.count()));
    const double east = flight->target.x - w.character_at.x;
    const double across = flight->target.z - w.character_at.z;
    EXPECT_NEAR(std::hypot(east, across), 4040.0, 200.0)
        << "target (" << flight->target.x << ", " << flight->target.z << ") from the character ("
        << w.character_at.x << ", " << w.character_at.z << ")";
    EXPECT_LT(std::abs(std::atan2(across, east)) * 180.0 / std::numbers::pi, 3.0) << "due east";
    // The same point from where the client was told the creature stands.
    const vx_vec3d expected = w.fleeing_at + (w.fleeing_at - w.character_at) * 100.0;
    EXPECT_NEAR(std::hypot(flight->target.x - expected.x, flight->target.z - expected.z), 0.0, 200.0);

    // The predator takes the character as its owner, aiming at where it stands.
    std::optional<creature_sync> hunt;
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            for (const creature_sync& s : creature_syncs(admin, w.predator))
            {
                if (s.owner == w.character)
                {
                    hunt = s;
                    return true;
                }
            }
            return false;
        },
        m_answer_limit))
        << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string text = scene_text();
    const std::optional<vx_vec3d> saved = saved_character_position(text);
    ASSERT_TRUE(saved.has_value()) << text;
    EXPECT_LT((hunt->target - *saved).length(), 1.0)
        << "target (" << hunt->target.x << ", " << hunt->target.y << ", " << hunt->target.z << "), saved ("
        << saved->x << ", " << saved->y << ", " << saved->z << ")";
    EXPECT_FALSE(server_test::holds_nan(text));

    // A repair for a buoy 500 m away goes nowhere. A relayed request sent after it fences the wait:
    // requests are handled in order, so once its event is back the repairs were decided.
    const std::optional<std::uint32_t> buoy = spawn_buoy(admin, w.character_at + vx_vec3d(500.0, 2.0, 0.0));
    ASSERT_TRUE(buoy.has_value()) << m_server->output();
    const std::size_t fences = count_received<c_server_to_client_event_set_throwing>(admin);
    admin.queue_requests(
        [id = *buoy](c_client_to_server_request_queue& requests)
        {
            for (int i = 0; i < 3; ++i)
            {
                auto repair = vx_make_owned<c_client_to_server_request_repair_vehicle>();
                repair->vehicle_id = id;
                repair->value = 2;
                requests.push(std::move(repair));
            }
            // The end of a throw, relayed whatever is carried.
            auto fence = vx_make_owned<c_client_to_server_request_set_throwing>();
            fence->is_throwing = false;
            requests.push(std::move(fence));
        });
    ASSERT_TRUE(admin.pump_until(
        [&] { return count_received<c_server_to_client_event_set_throwing>(admin) > fences; },
        m_answer_limit))
        << m_server->output();
    EXPECT_EQ(count_received<c_server_to_client_event_repair_vehicle>(admin), 0u);

    // With "sharks" off the new predator never takes an owner. A saved world keeps the settings it
    // was saved with, so the restart makes a new one.
    stop();
    set_config_switch("sharks", false);
    std::error_code ec;
    std::filesystem::remove_all(m_folder + "saves", ec);
    std::filesystem::remove_all(m_folder + "working_server", ec);
    start();
    join(again, "Watcher");
    watched calm;
    ASSERT_TRUE(again.pump_until(
        [&]
        {
            calm = read_watched(again);
            return calm.complete() && creature_syncs(again, calm.predator).size() >= calm_scans;
        },
        std::chrono::milliseconds(60000)))
        << m_server->output();
    for (const creature_sync& s : creature_syncs(again, calm.predator))
        EXPECT_EQ(s.owner, no_owner);
    // The fleeing kind still flees: the scans ran.
    bool fled = false;
    for (const creature_sync& s : creature_syncs(again, calm.fleeing))
        fled = fled || s.state == state_fleeing;
    EXPECT_TRUE(fled);
}

} // namespace
