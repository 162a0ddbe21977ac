// The real server program with "ceasefire" and "infinite_ammo" off: an admin spawns the firing raft
// on open water while a second player watches from 300 m. Its machine gun empties its box at its
// rate (about 125 of 200 rounds left after 5 s, none once 200 have left), its flare launcher fires
// once (one red parachute flare record, event 143 heard once, no gunshot event 152), and its locker
// starts with a full defibrillator. Beside the raft the admin takes the defibrillator with request
// 51; the far player's take is refused. After a restart on that save no flare is launched again.
// With the default settings (ceasefire) the box keeps its 200 rounds. The soak follows the
// launcher's flare through its states until it is gone.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"
#include "server/requests/tests/chat_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{

constexpr std::chrono::milliseconds firing_answer_limit{30000};
const vx_vec3d firing_raft_at{312.0, 0.5, 40.0};
// The raft's parts by their place in its body's component list (96 deck blocks first).
constexpr int launcher_index = 100;
constexpr int locker_index = 102;
constexpr int box_index = 96;
const vx_vec3i locker_voxel{1, 1, 4};
constexpr std::uint32_t locker_slot = 2;

// The record `<c_N ...>` of a saved state's first body, up to its end; empty when absent.
std::string firing_part(const std::string& state, int index)
{
    const std::string name = "c_" + std::to_string(index);
    const std::size_t from = std::min(state.find("<" + name + " "), state.find("<" + name + ">"));
    if (from == std::string::npos)
        return {};
    const std::size_t end = state.find("</" + name + ">", from);
    const std::size_t closed = state.find("/>", from);
    return state.substr(from, std::min(end, closed == std::string::npos ? end : closed + 2) - from);
}

std::size_t firing_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::size_t events_heard(c_server_test_client& client, std::uint32_t type)
{
    std::size_t n = 0;
    for (const auto& update : client.rings().server_updates)
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            n += event->type_id == type ? 1 : 0;
    return n;
}

// The box's rounds of kinetic ammunition as saved (the key is left out at 0).
int box_rounds(const std::string& state)
{
    const std::string box = firing_part(state, box_index);
    const std::string key = "ammo_storage0=\"";
    const std::size_t at = box.find(key);
    return at == std::string::npos ? 0 : std::stoi(box.substr(at + key.size()));
}

class ServerFiringRaft : public server_test::admin_vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerFiringRaft() : admin_vehicle_end_to_end_server(firing_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_firing_raft_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\" "
            << (m_default_settings ? "" : "ceasefire=\"false\" infinite_ammo=\"false\" ")
            << "><admins><id "
               "value=\""
            << static_cast<std::int64_t>(admin().player_id()) << "\"/></admins></server_data>";
        start();
        join(admin(), "Keeper");
    }

    void spawn_raft()
    {
        admin().queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(firing_raft_at);
                request->file_path = vx_string("data/debris/firing_raft.xml");
                requests.push(std::move(request));
            });
        ASSERT_TRUE(all_added(admin(), 1)) << m_server->output();
        m_spawned_at = std::chrono::steady_clock::now();
    }
    // Pumps until `time` has passed since the raft was in the scene.
    void pump_until_since_spawn(std::chrono::milliseconds time)
    {
        const auto left = m_spawned_at + time - std::chrono::steady_clock::now();
        if (left > std::chrono::steady_clock::duration::zero())
            pump_all_for(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    }

    std::uint32_t raft() const { return spawned_id(0); }

    void take_from_locker(c_server_test_client& client)
    {
        client.queue_requests(
            [raft = raft()](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_use_vehicle_inventory>();
                request->vehicle_id = raft;
                request->voxel = locker_voxel;
                request->slot_index = locker_slot;
                requests.push(std::move(request));
            });
    }

    // The raft's body as last saved (the gun's recoil moves it): where the admin stands to take.
    std::optional<vx_vec3d> raft_origin()
    {
        if (!save_all())
            return std::nullopt;
        const vx_vec3d at = server_test::saved_first_body_position(state_file(raft()));
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
            return std::nullopt;
        return at;
    }

    // The admin stands beside the locker where the raft is and takes from it until the watcher
    // hears the take; a take the raft drifted out of reach of is tried again from its new place.
    bool take_beside_raft()
    {
        const auto heard = [&]
        { return events_heard(*m_watcher, c_server_to_client_event_use_vehicle_inventory::kind_id) >= 1; };
        const std::string refusal = "Dropped vehicle locker of peer 1: out of reach";
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const std::optional<vx_vec3d> origin = raft_origin();
            if (!origin)
                return false;
            m_stand = *origin + vx_vec3d(0.5, 1.5, 0.5);
            std::cout << "[ figures  ] the raft is at " << origin->x << ", " << origin->y << ", " << origin->z
                      << std::endl;
            server_test::queue_teleport(admin(), *m_stand);
            pump_all_for(std::chrono::seconds(1));
            const std::size_t refused = firing_count(m_server->output(), refusal);
            take_from_locker(admin());
            if (!pump_all([&] { return heard() || firing_count(m_server->output(), refusal) > refused; }))
                return false;
            if (heard())
                return true;
            std::cout << "[ retry    ] the raft drifted from " << m_stand->x << ", " << m_stand->z
                      << std::endl;
        }
        return false;
    }

    std::chrono::steady_clock::time_point m_spawned_at{};
    bool m_default_settings = false;
};

class ServerFiringRaftDefaults : public ServerFiringRaft
{
protected:
    ServerFiringRaftDefaults() { m_default_settings = true; }
};

class ServerFiringRaftFlareSoak : public ServerFiringRaft
{
};

TEST_F(ServerFiringRaft, TheLauncherFiresOnceAndTheLockerGivesItsItemOnlyWithinReach)
{
    m_watcher = std::make_unique<c_server_test_client>();
    join(*m_watcher, "Pilot");
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0 && m_watcher->own_character() != 0; }))
        << m_server->output();
    spawn_raft();
    pump_until_since_spawn(std::chrono::seconds(5));

    ASSERT_TRUE(save_all()) << m_server->output();
    const std::string state = state_file(raft());
    // Fifteen rounds a second for about five seconds.
    EXPECT_GE(box_rounds(state), 115) << firing_part(state, box_index);
    EXPECT_LE(box_rounds(state), 135) << firing_part(state, box_index);
    const std::string scene = saved_scene();
    EXPECT_NE(firing_part(state, launcher_index).find("is_launched=\"true\""), std::string::npos) << state;
    // One red parachute flare.
    EXPECT_EQ(firing_count(scene, "<flare_color g=\"64\" b=\"32\"/>"), 1u) << scene;
    EXPECT_EQ(firing_count(scene, "flare_parachute=\"true\""), 1u) << scene;
    const std::string locker = firing_part(state, locker_index);
    EXPECT_NE(locker.find("item=\"9\""), std::string::npos) << locker;
    EXPECT_NE(locker.find("uses=\"4\""), std::string::npos) << locker;
    EXPECT_NE(locker.find("oxygen=\"100\""), std::string::npos) << locker;
    EXPECT_EQ(events_heard(*m_watcher, c_server_to_client_event_launch_flare::kind_id), 1u);
    EXPECT_EQ(events_heard(*m_watcher, c_server_to_client_event_spawn_projectile::kind_id), 0u);
    for (const char* bad : {"nan", "inf"})
        EXPECT_EQ(state.find(bad), std::string::npos) << bad;

    // The far player's take is refused; the admin's beside the raft moves the defibrillator.
    const std::size_t refused = firing_count(m_server->output(), "Dropped vehicle locker of peer");
    take_from_locker(*m_watcher);
    ASSERT_TRUE(pump_all(
        [&] { return firing_count(m_server->output(), "Dropped vehicle locker of peer") > refused; }))
        << m_server->output();
    ASSERT_TRUE(take_beside_raft()) << m_server->output();
    EXPECT_EQ(events_heard(*m_watcher, c_server_to_client_event_use_vehicle_inventory::kind_id), 1u);
    pump_all_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(save_all());
    const std::string taken = firing_part(state_file(raft()), locker_index);
    EXPECT_EQ(taken.find("item=\"9\""), std::string::npos) << taken;
    const std::string after = saved_scene();
    const std::size_t slot_at = after.find("<character_item_" + std::to_string(locker_slot) + " ");
    ASSERT_NE(slot_at, std::string::npos) << after.substr(0, 3000);
    const std::string slot = after.substr(slot_at, after.find("/>", slot_at) - slot_at);
    EXPECT_NE(slot.find("item=\"9\""), std::string::npos) << slot;

    // 200 rounds leave in under 14 s: the box and every piece are empty (at the latest 25 s after
    // the spawn, on a slow machine).
    pump_until_since_spawn(std::chrono::seconds(15));
    ASSERT_TRUE(save_all());
    std::string emptied = state_file(raft());
    if (box_rounds(emptied) != 0)
    {
        pump_until_since_spawn(std::chrono::seconds(25));
        ASSERT_TRUE(save_all());
        emptied = state_file(raft());
    }
    EXPECT_EQ(box_rounds(emptied), 0) << firing_part(emptied, box_index);
    EXPECT_EQ(firing_count(emptied, "ammo_loaded=\""), 0u) << emptied;
    EXPECT_EQ(events_heard(*m_watcher, c_server_to_client_event_spawn_projectile::kind_id), 0u);
    for (const char* bad : {"nan", "inf"})
        EXPECT_EQ(emptied.find(bad), std::string::npos) << bad;

    // After a restart on that save no flare is launched again.
    m_watcher.reset();
    m_stand.reset();
    stop();
    m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
    start();
    join(admin(), "Keeper");
    ASSERT_TRUE(pump_all([&] { return server_test::vehicle_added(admin(), raft()); })) << m_server->output();
    pump_all_for(std::chrono::seconds(10));
    EXPECT_EQ(events_heard(admin(), c_server_to_client_event_launch_flare::kind_id), 0u);
}

TEST_F(ServerFiringRaftDefaults, UnderCeasefireTheBoxKeepsItsRounds)
{
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0; })) << m_server->output();
    spawn_raft();
    // Without the ceasefire all 200 rounds would have left in under 14 s.
    pump_until_since_spawn(std::chrono::seconds(25));
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::string state = state_file(raft());
    EXPECT_EQ(box_rounds(state), 200) << firing_part(state, box_index);
}

// The saved state of the one flare record of a scene: 0 when there is none, else its
// "flare_state" (2, igniting, is left out).
int saved_flare_state(const std::string& scene)
{
    const std::size_t at = scene.find("flare_parachute=\"true\"");
    if (at == std::string::npos)
        return 0;
    const std::size_t from = scene.rfind('<', at);
    const std::size_t end = scene.find('>', at);
    const std::string record = scene.substr(from, end - from);
    const std::string key = "flare_state=\"";
    const std::size_t state = record.find(key);
    return state == std::string::npos ? 2 : std::stoi(record.substr(state + key.size()));
}

TEST_F(ServerFiringRaftFlareSoak, TheLaunchersFlareBurnsOutAndIsGoneOnTime)
{
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0; })) << m_server->output();
    spawn_raft();
    using seconds = std::chrono::duration<double>;
    std::optional<double> burning;
    std::optional<double> burnt_out;
    std::optional<double> gone;
    std::size_t records_seen = 0;
    while (!gone && std::chrono::steady_clock::now() - m_spawned_at < std::chrono::seconds(110))
    {
        pump_all_for(std::chrono::seconds(2));
        ASSERT_TRUE(save_all()) << m_server->output();
        const double at = seconds(std::chrono::steady_clock::now() - m_spawned_at).count();
        const std::string scene = saved_scene();
        const int state = saved_flare_state(scene);
        records_seen = std::max(records_seen, firing_count(scene, "flare_parachute=\"true\""));
        if (state == 3 && !burning)
            burning = at;
        if (state == 4 && !burnt_out)
            burnt_out = at;
        if (state == 0 && burning)
            gone = at;
    }
    std::cout << "[ figures  ] the flare burning by " << burning.value_or(-1.0) << " s, burnt out by "
              << burnt_out.value_or(-1.0) << " s, gone by " << gone.value_or(-1.0) << " s after the spawn"
              << std::endl;
    EXPECT_EQ(records_seen, 1u);
    // Ignition 2-2.4 s, a launcher's flare burns a fifth of 180-216 s, then 30 s of afterglow; the
    // saves come every two seconds or so.
    ASSERT_TRUE(burning && burnt_out && gone);
    EXPECT_LE(*burning, 8.0);
    EXPECT_GE(*burnt_out, 36.0);
    EXPECT_LE(*burnt_out, 52.0);
    EXPECT_GE(*gone, 66.0);
    EXPECT_LE(*gone, 86.0);
}

} // namespace
