// The real server program on a new world with its default wildlife settings (on, two fish steps):
// an admin standing out at sea brings 64 fish around it, which a second player on the island is
// told of and the save holds; the admin hears the state of the fish near it and the other player
// none; sent home, the admin anchors nothing and every fish goes; after a restart on the save made
// at sea with nobody there the fish go, and the next one spawned takes the saved next uid. Times
// are counted in the server's ticks (60 a second).

#include "engine/core/tests/file_text.h"
#include "engine/serialise/vx_archive.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/environment/wildlife/c_wildlife_manager.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds fish_answer_limit{30000};
const vx_vec3d sea_spot{1500.0, 0.0, 1500.0};
const vx_vec3d island_spot{300.0, 1.0, 34.0};

template <typename Event, typename Take>
void for_each_event(c_server_test_client& client, Take&& take)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == Event::kind_id)
                take(static_cast<const Event&>(*event));
        }
    }
}

template <typename Event>
std::size_t count_events(c_server_test_client& client)
{
    std::size_t n = 0;
    for_each_event<Event>(client, [&](const Event&) { ++n; });
    return n;
}

// The fish of a saved scene's "wildlife" element, read as the server reads them, and the next uid.
struct saved_wildlife
{
    std::vector<std::uint32_t> uids;
    std::vector<vx_vec3d> positions;
    std::uint32_t fish_uid = 0;
};

saved_wildlife saved_fish(const std::string& scene)
{
    saved_wildlife out;
    const std::size_t from = scene.find("<wildlife");
    if (from == std::string::npos)
        return out;
    const std::size_t tag_end = scene.find('>', from);
    const std::size_t closing = scene.find("</wildlife>", from);
    const std::size_t to =
        scene[tag_end - 1] == '/' || closing == std::string::npos ? tag_end + 1 : closing + 11;
    const std::string element = scene.substr(from, to - from);
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(element.data()), element.size())))
        return out;
    c_wildlife_manager wildlife;
    archive.serialise_child(archive.root(), "wildlife",
                            [&](vx_xml_node* node) { wildlife.serialise(archive, node); });
    for (std::uint32_t i = 0; i < wildlife.fish.size(); ++i)
    {
        out.uids.push_back(wildlife.fish.at(i)->uid);
        out.positions.push_back(wildlife.fish.at(i)->transform.translation());
    }
    out.fish_uid = wildlife.fish_uid;
    wildlife.release(nullptr, nullptr);
    return out;
}

std::vector<std::uint32_t> saved_fish_uids(const std::string& scene)
{
    return saved_fish(scene).uids;
}

// The server tick of the update that holds the n-th event of the kind (0 the first) that `take`
// accepts; 0 when there are not that many.
template <typename Event, typename Take>
std::uint32_t tick_of_event(c_server_test_client& client, std::size_t n, Take&& take)
{
    std::size_t seen = 0;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == Event::kind_id && take(static_cast<const Event&>(*event)) && seen++ == n)
                return static_cast<std::uint32_t>(update->tick);
        }
    }
    return 0;
}

// The tick of the update that tells the client of a teleport of the peer to `to`; 0 when none.
std::uint32_t teleport_tick(c_server_test_client& client, std::uint16_t peer, const vx_vec3d& to)
{
    return tick_of_event<c_server_to_client_event_teleport_player>(
        client, 0,
        [&](const c_server_to_client_event_teleport_player& e)
        { return e.peer_id == peer && e.position == to; });
}

template <typename Event>
std::uint32_t tick_of_nth(c_server_test_client& client, std::size_t n)
{
    return tick_of_event<Event>(client, n, [](const Event&) { return true; });
}

// The uids of the fish a join snapshot shows.
std::vector<std::uint32_t> joined_fish_uids(const c_server_to_client_event_load_env_state& e)
{
    std::vector<std::uint32_t> uids;
    vx_archive archive(e_archive_mode::binary, false);
    if (e.birds_state.size() == 0 || !archive.load_input(e.birds_state))
        return uids;
    c_wildlife_manager wildlife;
    wildlife.serialise(archive, archive.root());
    for (std::uint32_t i = 0; i < wildlife.fish.size(); ++i)
        uids.push_back(wildlife.fish.at(i)->uid);
    wildlife.release(nullptr, nullptr);
    return uids;
}

class ServerWildFish : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerWildFish() : vehicle_end_to_end_server(fish_answer_limit) {}

    std::string saved_scene() const { return file_text(m_folder + "saves/autosave_server/scene.xml"); }

    // Pumps the visitor with the admin until `done` holds; the admin claims `claim` four times a
    // second when one is given.
    template <typename Done>
    bool pump_both_until(const vx_vec3d* claim, Done&& done)
    {
        const auto both = [&]
        {
            m_visitor.pump();
            return done();
        };
        if (claim != nullptr)
            return server_test::pump_claiming_until(m_admin, *claim, both, fish_answer_limit);
        return m_admin.pump_until(both, fish_answer_limit);
    }
    // The tick rates the server reported to the visitor (event 5), lowest and highest.
    std::pair<std::uint32_t, std::uint32_t> reported_tick_rates()
    {
        std::uint32_t low = ~0u;
        std::uint32_t high = 0;
        for_each_event<c_server_to_client_event_set_net_stats>(
            m_visitor,
            [&](const c_server_to_client_event_set_net_stats& e)
            {
                low = std::min(low, e.tick_rate);
                high = std::max(high, e.tick_rate);
            });
        return {low, high};
    }
    void report(const char* name, double value)
    {
        std::cout << "[ measure  ] " << name << ": " << value << "\n";
        RecordProperty(name, std::to_string(value));
    }

    c_server_test_client m_admin;
    c_server_test_client m_visitor;
};

TEST_F(ServerWildFish, FishComeAroundAPlayerAtSeaAndTheirUidsGoOnAfterARestart)
{
    c_server_test_client& admin = m_admin;
    c_server_test_client& visitor = m_visitor;
    open_folder("mv_server_wild_fish_");
    write_config(admin.player_id());
    start();
    join(admin, "Keeper");
    join(visitor, "Visitor");
    ASSERT_TRUE(admin.pump_until([&] { return admin.own_character() != 0; }, fish_answer_limit));
    const std::uint16_t keeper = admin.session().local_peer_id();

    // Out at sea: within 5 s 64 spawns reach the other player, and no more.
    const auto spawns = [&] { return count_events<c_server_to_client_event_spawn_fish>(visitor); };
    server_test::queue_teleport(admin, sea_spot);
    ASSERT_TRUE(pump_both_until(&sea_spot, [&] { return spawns() >= 64; })) << spawns() << "\n"
                                                                            << m_server->output();
    const std::uint32_t out_tick = teleport_tick(visitor, keeper, sea_spot);
    const std::uint32_t full_tick = tick_of_nth<c_server_to_client_event_spawn_fish>(visitor, 63);
    ASSERT_NE(out_tick, 0u);
    report("ticks_from_sea_to_64_spawns", full_tick - out_tick);
    EXPECT_LE(full_tick - out_tick, 5u * 60u);
    ASSERT_TRUE(pump_both_until(&sea_spot, [&]
                                { return count_events<c_server_to_client_event_sync_fish>(admin) >= 20; }));
    for_each_event<c_server_to_client_event_spawn_fish>(
        visitor,
        [&](const c_server_to_client_event_spawn_fish& e)
        {
            EXPECT_LT(e.value_a, 43u);
            EXPECT_LE(std::hypot(e.position.x - sea_spot.x, e.position.z - sea_spot.z), 140.0 + 1e-6);
            EXPECT_LE(e.position.y, -8.0);
        });
    // The state of fish near the admin reaches the admin alone, finite.
    for_each_event<c_server_to_client_event_sync_fish>(admin,
                                                       [&](const c_server_to_client_event_sync_fish& e)
                                                       {
                                                           EXPECT_LT(e.fish_id, 64u);
                                                           EXPECT_TRUE(std::isfinite(e.value_b));
                                                           EXPECT_TRUE(std::isfinite(e.value_c.as<float>()));
                                                           for (const vx_x32& v : e.vector)
                                                               EXPECT_TRUE(std::isfinite(v.as<float>()));
                                                       });
    EXPECT_EQ(count_events<c_server_to_client_event_sync_fish>(visitor), 0u);
    // Their motion reaches the players by uid (a fish m metres away every 10 m ticks).
    ASSERT_TRUE(pump_both_until(
        &sea_spot,
        [&] { return count_events<c_server_to_client_event_set_wildlife_motion_state>(admin) > 0; }));
    std::set<std::uint32_t> moved;
    for_each_event<c_server_to_client_event_set_wildlife_motion_state>(
        admin,
        [&](const c_server_to_client_event_set_wildlife_motion_state& e)
        {
            moved.insert(e.object_id);
            EXPECT_TRUE(std::isfinite(e.position.x) && std::isfinite(e.position.y) &&
                        std::isfinite(e.position.z));
            EXPECT_LE(e.position.y, 1.0);
        });
    EXPECT_FALSE(moved.empty());
    if (!moved.empty())
        EXPECT_LT(*moved.rbegin(), 64u);

    // 10 s after the 64th spawn, the save holds the 64 fish with uids 0 to 63, each within 200 m of
    // the admin, and the next uid.
    ASSERT_TRUE(pump_both_until(&sea_spot, [&] { return heard_tick(visitor) >= full_tick + 600; }));
    report("ticks_from_64_spawns_to_save", heard_tick(visitor) - full_tick);
    EXPECT_LE(heard_tick(visitor), full_tick + 660);
    ASSERT_TRUE(save(admin));
    std::string scene = saved_scene();
    EXPECT_NE(scene.find("fish_uid=\"64\""), std::string::npos);
    const saved_wildlife at_sea = saved_fish(scene);
    EXPECT_EQ(at_sea.fish_uid, 64u);
    EXPECT_EQ(std::set<std::uint32_t>(at_sea.uids.begin(), at_sea.uids.end()).size(), 64u);
    EXPECT_EQ(at_sea.uids.size(), 64u);
    if (!at_sea.uids.empty())
        EXPECT_EQ(*std::max_element(at_sea.uids.begin(), at_sea.uids.end()), 63u);
    double farthest = 0.0;
    for (const vx_vec3d& at : at_sea.positions)
        farthest = std::max(farthest, (at - sea_spot).length());
    report("farthest_saved_fish_m", farthest);
    EXPECT_LE(farthest, 200.0);
    EXPECT_FALSE(server_test::holds_nan(scene));
    EXPECT_EQ(spawns(), 64u);
    const std::string sea_save = scene;

    // Sent home by request 22, with no claim after it: the server keeps its copy of the admin's
    // character where it put it, so nothing anchors a fish. Within 3 s the other player is told of
    // all 64 going, one a tick, and of no new one; the next save holds none and the uid counter.
    const auto despawned = [&]
    {
        std::vector<std::uint32_t> gone;
        for_each_event<c_server_to_client_event_despawn_fish>(
            visitor, [&](const c_server_to_client_event_despawn_fish& e) { gone.push_back(e.fish_id); });
        return gone;
    };
    ASSERT_EQ(despawned().size(), 0u);
    server_test::queue_teleport(admin, island_spot);
    ASSERT_TRUE(pump_both_until(nullptr, [&] { return despawned().size() >= 64; }))
        << despawned().size() << " of " << spawns();
    const std::uint32_t home_tick = teleport_tick(visitor, keeper, island_spot);
    const std::uint32_t empty_tick = tick_of_nth<c_server_to_client_event_despawn_fish>(visitor, 63);
    ASSERT_NE(home_tick, 0u);
    report("ticks_from_home_to_64_despawns", empty_tick - home_tick);
    EXPECT_LE(empty_tick - home_tick, 3u * 60u);
    ASSERT_TRUE(pump_both_until(nullptr, [&] { return heard_tick(visitor) >= empty_tick + 120; }));
    const std::vector<std::uint32_t> gone = despawned();
    const std::set<std::uint32_t> gone_set(gone.begin(), gone.end());
    EXPECT_EQ(spawns(), 64u);
    EXPECT_EQ(gone.size(), 64u);
    EXPECT_EQ(gone_set.size(), gone.size());
    if (!gone_set.empty())
    {
        EXPECT_EQ(*gone_set.begin(), 0u);
        EXPECT_EQ(*gone_set.rbegin(), 63u);
    }
    EXPECT_EQ(gone.back(), 0u);
    ASSERT_TRUE(save(admin));
    EXPECT_TRUE(saved_fish_uids(saved_scene()).empty());
    EXPECT_NE(saved_scene().find("fish_uid=\"64\""), std::string::npos);
    EXPECT_FALSE(server_test::holds_nan(saved_scene()));

    // The tick rate the server reported all along (event 5): a rate of 60 on its 16 ms period
    // reads 62. The pace is the release build's on a quiet machine: checked when MV_PACE_CHECKS is
    // set.
    const auto [low_rate, high_rate] = reported_tick_rates();
    report("lowest_reported_tick_rate", low_rate);
    report("highest_reported_tick_rate", high_rate);
    if (server_binary() == server_test::release_server_binary() && std::getenv("MV_PACE_CHECKS") != nullptr)
    {
        EXPECT_GE(low_rate, 60u - 1u);
        EXPECT_LE(high_rate, 62u + 1u);
    }

    // A restart on the save made at sea brings the 64 fish back with their uids: a player joining
    // is shown them. Standing on the island, it anchors none and they go; the uid counter goes on.
    admin.vanish();
    visitor.vanish();
    stop();
    std::ofstream(m_folder + "saves/autosave_server/scene.xml", std::ios::binary | std::ios::trunc)
        << sea_save;
    c_server_test_client back;
    write_config(back.player_id());
    start();
    join(back, "Keeper");
    ASSERT_TRUE(back.pump_until(
        [&] { return count_events<c_server_to_client_event_load_env_state>(back) > 0; }, fish_answer_limit));
    std::vector<std::uint32_t> shown;
    for_each_event<c_server_to_client_event_load_env_state>(
        back, [&](const c_server_to_client_event_load_env_state& e) { shown = joined_fish_uids(e); });
    EXPECT_EQ(std::set<std::uint32_t>(shown.begin(), shown.end()).size(), 64u);
    if (!shown.empty())
        EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), 63u);
    ASSERT_TRUE(save_until(
        back, [&] { return saved_fish_uids(saved_scene()).empty(); }, 30, fish_answer_limit));
    EXPECT_NE(saved_scene().find("fish_uid=\"64\""), std::string::npos);
    // Back at sea, the next fish spawned gets uid 64.
    ASSERT_TRUE(server_test::stand_until(
        back, sea_spot, [&] { return count_events<c_server_to_client_event_sync_fish>(back) > 0; },
        fish_answer_limit));
    ASSERT_TRUE(save(back));
    const std::vector<std::uint32_t> uids = saved_fish_uids(saved_scene());
    ASSERT_FALSE(uids.empty());
    EXPECT_EQ(*std::min_element(uids.begin(), uids.end()), 64u);
    EXPECT_EQ(server_test::xml_files_holding_nan(m_folder), std::vector<std::string>{});
}

} // namespace
