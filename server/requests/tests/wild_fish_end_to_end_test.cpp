// The real server program on a new world with its default wildlife settings (on, two fish steps):
// an admin standing out at sea brings 64 fish around it, which a second player on the island is
// told of and the save holds; the admin hears the state of the fish near it and the other player
// none; after a restart on that save with nobody at sea the fish go, and the next one spawned takes
// the saved next uid.

#include "engine/core/tests/file_text.h"
#include "engine/serialise/vx_archive.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/environment/wildlife/c_wildlife_manager.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds fish_answer_limit{30000};
constexpr std::chrono::milliseconds despawn_limit{3000};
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

// The uids of the saved fish, in order.
std::vector<std::uint32_t> saved_fish_uids(const std::string& scene)
{
    std::vector<std::uint32_t> uids;
    const std::regex fish(R"re(<fish( [^>]*)?/?>)re");
    const std::regex uid(R"re( uid="([0-9]+)")re");
    for (auto it = std::sregex_iterator(scene.begin(), scene.end(), fish); it != std::sregex_iterator(); ++it)
    {
        const std::string tag = (*it)[0];
        std::smatch m;
        uids.push_back(std::regex_search(tag, m, uid) ? static_cast<std::uint32_t>(std::stoul(m[1])) : 0u);
    }
    return uids;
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
};

TEST_F(ServerWildFish, FishComeAroundAPlayerAtSeaAndTheirUidsGoOnAfterARestart)
{
    c_server_test_client admin;
    c_server_test_client visitor;
    open_folder("mv_server_wild_fish_");
    write_config(admin.player_id());
    start();
    join(admin, "Keeper");
    join(visitor, "Visitor");
    ASSERT_TRUE(admin.pump_until([&] { return admin.own_character() != 0; }, fish_answer_limit));

    // Out at sea: 64 spawns reach the other player, and no more.
    const auto spawns = [&] { return count_events<c_server_to_client_event_spawn_fish>(visitor); };
    ASSERT_TRUE(server_test::stand_until(
        admin, sea_spot,
        [&]
        {
            visitor.pump();
            return spawns() >= 64;
        },
        fish_answer_limit))
        << spawns() << "\n"
        << m_server->output();
    ASSERT_TRUE(server_test::pump_claiming_until(
        admin, sea_spot,
        [&]
        {
            visitor.pump();
            return count_events<c_server_to_client_event_sync_fish>(admin) >= 20;
        },
        fish_answer_limit));
    EXPECT_EQ(spawns(), 64u);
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
    ASSERT_TRUE(server_test::pump_claiming_until(
        admin, sea_spot,
        [&]
        {
            visitor.pump();
            return count_events<c_server_to_client_event_set_wildlife_motion_state>(admin) > 0;
        },
        fish_answer_limit));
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

    // The save holds the 64 fish with uids 0 to 63 and the next uid.
    ASSERT_TRUE(save(admin));
    std::string scene = saved_scene();
    EXPECT_NE(scene.find("fish_uid=\"64\""), std::string::npos);
    std::vector<std::uint32_t> uids = saved_fish_uids(scene);
    EXPECT_EQ(std::set<std::uint32_t>(uids.begin(), uids.end()).size(), 64u);
    EXPECT_EQ(uids.size(), 64u);
    if (!uids.empty())
        EXPECT_EQ(*std::max_element(uids.begin(), uids.end()), 63u);
    EXPECT_FALSE(server_test::holds_nan(scene));

    const std::string sea_save = scene;

    // Back on the island nobody anchors the fish: the other player is told of every fish going,
    // one a tick, and the next save holds none while the uid counter stays. (A character moved by
    // request 22 is drawn back toward its last claimed place at sea for a few ticks, an anchor
    // there; the fish spawned in those ticks go with the rest and move the counter on.)
    const auto despawned = [&]
    {
        std::vector<std::uint32_t> gone;
        for_each_event<c_server_to_client_event_despawn_fish>(
            visitor, [&](const c_server_to_client_event_despawn_fish& e) { gone.push_back(e.fish_id); });
        return gone;
    };
    ASSERT_EQ(despawned().size(), 0u);
    ASSERT_TRUE(server_test::stand_until(
        admin, island_spot,
        [&]
        {
            visitor.pump();
            return despawned().size() >= 64 && despawned().size() >= spawns();
        },
        despawn_limit))
        << despawned().size() << " of " << spawns();
    const std::vector<std::uint32_t> gone = despawned();
    const std::set<std::uint32_t> gone_set(gone.begin(), gone.end());
    EXPECT_EQ(gone.size(), spawns());
    EXPECT_EQ(gone_set.size(), gone.size());
    if (!gone_set.empty())
    {
        EXPECT_EQ(*gone_set.begin(), 0u);
        EXPECT_EQ(*gone_set.rbegin(), spawns() - 1);
    }
    EXPECT_EQ(gone.back(), 0u);
    ASSERT_TRUE(save(admin));
    EXPECT_TRUE(saved_fish_uids(saved_scene()).empty());
    EXPECT_NE(saved_scene().find("fish_uid=\"" + std::to_string(spawns()) + "\""), std::string::npos);
    EXPECT_FALSE(server_test::holds_nan(saved_scene()));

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
    uids = saved_fish_uids(saved_scene());
    ASSERT_FALSE(uids.empty());
    EXPECT_EQ(*std::min_element(uids.begin(), uids.end()), 64u);
    EXPECT_FALSE(server_test::holds_nan(saved_scene()));
}

} // namespace
