// The real server program on a new world with the "blast_test" add-on (kept with the explosion
// tests): an admin's "?boom" in the island's grove fells and lights trees that a second player hears
// of within a second and the next save keeps; beside the target hull it only pushes the hull once
// "vehicle_damage" is on, and an explosion at a hull's middle removes it with one onVehicleDespawn.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"
#include "server/requests/tests/tree_stream_states.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds grove_boom_answer_limit{20000};
const vx_vec3d first_hull_at{230.0, 0.0, 40.0};
const vx_vec3d second_hull_at{330.0, 0.0, 40.0};
const vx_vec3d beside_first_hull{248.0, 0.0, 40.0};

template <typename Event, typename Take>
void for_each_heard(c_server_test_client& client, Take&& take)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == Event::kind_id)
                take(static_cast<const Event&>(*event), static_cast<std::uint32_t>(update->tick));
        }
    }
}

// The server ticks of the spawned explosions heard.
std::vector<std::uint32_t> booms_heard(c_server_test_client& client)
{
    std::vector<std::uint32_t> ticks;
    for_each_heard<c_server_to_client_event_spawn_explosion>(client, [&](const auto&, std::uint32_t tick)
                                                             { ticks.push_back(tick); });
    return ticks;
}

// The translation of a vehicle state file's transform; empty when none.
std::optional<vx_vec3d> saved_hull_position(const std::string& state)
{
    const double x = server_test::attribute_after(state, 0, "transform", "30");
    const double y = server_test::attribute_after(state, 0, "transform", "31");
    const double z = server_test::attribute_after(state, 0, "transform", "32");
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return std::nullopt;
    return vx_vec3d{x, y, z};
}

double flat_distance(const vx_vec3d& a, const vx_vec3d& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

class ServerBlastGrove : public server_test::admin_vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerBlastGrove() : admin_vehicle_end_to_end_server(grove_boom_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_blast_grove_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        install_addon("../../../world/projectiles/tests/addons/blast_test", "blast_test",
                      {"playlist.xml", "script.lua"}, {admin().player_id()});
        start();
        join_both();
    }

    void join_both()
    {
        join(admin(), "Keeper");
        m_watcher = std::make_unique<c_server_test_client>();
        join(*m_watcher, "Onlooker");
        ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0 && m_watcher->own_character() != 0; }))
            << m_server->output();
    }
    void restart()
    {
        m_watcher.reset();
        stop();
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        start();
        join_both();
    }

    // Request 33 for the target hull at `at`; waits until both players were told of it and returns
    // its id (0 when they were not).
    std::uint32_t spawn_hull(const vx_vec3d& at)
    {
        const std::size_t before = server_test::spawned_vehicle_ids(*m_watcher).size();
        admin().queue_requests(
            [at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string("data/debris/target_hull.xml");
                requests.push(std::move(request));
            });
        if (!pump_all([&] { return server_test::spawned_vehicle_ids(*m_watcher).size() > before; }))
            return 0;
        return server_test::spawned_vehicle_ids(*m_watcher).back();
    }

    // The admin's "?boom"; waits until the watcher heard the explosion and returns its server tick
    // (0 when none came).
    std::uint32_t boom(const char* command)
    {
        const std::size_t before = booms_heard(*m_watcher).size();
        admin().say(command);
        if (!pump_all([&] { return booms_heard(*m_watcher).size() > before; }))
            return 0;
        return booms_heard(*m_watcher).back();
    }

    // Pumps both players until the watcher heard `ticks` more server ticks.
    bool pump_all_ticks(std::uint32_t ticks)
    {
        const std::uint32_t from = heard_tick(*m_watcher);
        return pump_all([&] { return heard_tick(*m_watcher) >= from + ticks; });
    }

    // Server ticks heard a second over two wall seconds.
    double measured_tick_rate(const char* what)
    {
        const std::uint32_t first = heard_tick(*m_watcher);
        const auto from = std::chrono::steady_clock::now();
        pump_all_for(std::chrono::seconds(2));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        const double rate = (heard_tick(*m_watcher) - first) / seconds;
        std::cout << "[ measure  ] server ticks a second " << what << ": " << rate << "\n";
        RecordProperty(std::string("ticks_per_second_") + what, std::to_string(rate));
        // A tick rate of 60 runs on a 16 ms period: 62.5 ticks a second. The pace is the release
        // build's on a quiet machine: checked when MV_PACE_CHECKS is set.
        if (server_binary() == server_test::release_server_binary() &&
            std::getenv("MV_PACE_CHECKS") != nullptr)
        {
            EXPECT_GE(rate, 62.5 - 2.0);
            EXPECT_LE(rate, 62.5 + 2.0);
        }
        return rate;
    }

    std::string saved(const char* file) const
    {
        return file_text(m_folder + "saves/autosave_server/" + file);
    }
    std::string saved_addon_data() const { return saved("script_data/0.xml"); }

    // No file of the server's folder holds "nan" or "inf".
    void expect_no_nan_in_folder() const
    {
        EXPECT_EQ(server_test::xml_files_holding_nan(m_folder), std::vector<std::string>{});
    }

    struct heard_contact
    {
        std::uint32_t mode = 0;
        std::uint32_t body_index = 0;
        float strength = 0.0f;
        float radius = 0.0f;
    };
    // The bodies' contacts the watcher heard for the vehicle.
    std::vector<heard_contact> contacts(std::uint32_t vehicle_id)
    {
        std::vector<heard_contact> heard;
        for_each_heard<c_server_to_client_event_add_vehicle_physics_contact>(
            *m_watcher,
            [&](const auto& e, std::uint32_t)
            {
                if (e.vehicle_id == vehicle_id)
                    heard.push_back({e.value_a, e.body_index, e.amount, e.value_b});
            });
        return heard;
    }
    std::uint32_t removals_heard(std::uint32_t vehicle_id)
    {
        std::uint32_t n = 0;
        for_each_heard<c_server_to_client_event_remove_vehicle>(
            *m_watcher, [&](const auto& e, std::uint32_t) { n += e.vehicle_id == vehicle_id ? 1u : 0u; });
        return n;
    }
};

// With the default settings (every damage switch off): the boom in the grove fells and lights
// trees heard within a second, the save keeps the fallen ones, the pace holds; beside the hull it
// sends no contact and the hull stays where it drifted.
TEST_F(ServerBlastGrove, DefaultSettingsFellAndLightTheGroveAndLeaveTheHullAlone)
{
    const std::uint32_t hull = spawn_hull(first_hull_at);
    ASSERT_NE(hull, 0u) << m_server->output();

    const std::uint32_t boomed = boom("?boom 87 2 87 10");
    ASSERT_NE(boomed, 0u) << m_server->output();
    ASSERT_TRUE(pump_all_ticks(90)) << m_server->output();
    EXPECT_EQ(booms_heard(*m_watcher).size(), 1u);
    std::set<std::uint32_t> felled;
    std::set<std::uint32_t> lit;
    std::uint32_t last_heard = 0;
    for_each_heard<c_server_to_client_event_update_tree>(
        *m_watcher,
        [&](const c_server_to_client_event_update_tree& e, std::uint32_t tick)
        {
            EXPECT_EQ(e.tile_group, 0u);
            if (tick > boomed + 60)
                return;
            if (e.action == 0)
                felled.insert(e.tree_index);
            if (e.action == 1)
                lit.insert(e.tree_index);
            last_heard = std::max(last_heard, tick - boomed);
        });
    std::set<std::uint32_t> lit_standing;
    for (const std::uint32_t tree : lit)
    {
        if (!felled.contains(tree))
            lit_standing.insert(tree);
    }
    std::cout << "[ measure  ] within 60 server ticks of the explosion: " << felled.size() << " felled, "
              << lit_standing.size() << " others lit, the last heard " << last_heard << " ticks after it\n";
    EXPECT_GE(felled.size(), 10u);
    EXPECT_GE(lit_standing.size(), 10u);
    measured_tick_rate("after_the_grove_boom");

    ASSERT_TRUE(save_all()) << m_server->output();
    const std::vector<std::uint16_t> states = server_test::island_tree_states(saved("tree_state.bin"));
    ASSERT_EQ(states.size(), server_test::island_tree_count);
    std::set<std::uint32_t> saved_fallen;
    for (std::uint32_t i = 0; i < server_test::island_tree_count; ++i)
    {
        // The fallen bit; a burning tree may also carry the no-spread bit (0x0400).
        if ((states[i] & 0x0200) != 0)
            saved_fallen.insert(i);
        EXPECT_EQ(states[i] & ~0x07FF, 0) << "only the defined bits";
    }
    std::set<std::uint32_t> felled_by_now;
    for_each_heard<c_server_to_client_event_update_tree>(*m_watcher,
                                                         [&](const auto& e, std::uint32_t)
                                                         {
                                                             if (e.action == 0)
                                                                 felled_by_now.insert(e.tree_index);
                                                         });
    std::string differ;
    for (std::uint32_t i = 0; i < server_test::island_tree_count; ++i)
    {
        if (saved_fallen.contains(i) != felled_by_now.contains(i))
            differ += " " + std::to_string(i) + ":" + std::to_string(states[i]);
    }
    EXPECT_EQ(saved_fallen, felled_by_now) << "as many 0x02xx states as trees felled;" << differ;

    // Beside the hull: no contact with every damage switch off, and the hull only drifts.
    const std::optional<vx_vec3d> before = saved_hull_position(state_file(hull));
    ASSERT_TRUE(before) << state_file(hull);
    ASSERT_NE(boom("?boom 248 0 40 1"), 0u) << m_server->output();
    ASSERT_TRUE(pump_all_ticks(180)) << m_server->output();
    EXPECT_TRUE(contacts(hull).empty());
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::optional<vx_vec3d> after = saved_hull_position(state_file(hull));
    ASSERT_TRUE(after) << state_file(hull);
    const double moved_away =
        flat_distance(*after, beside_first_hull) - flat_distance(*before, beside_first_hull);
    std::cout << "[ measure  ] the hull moved " << flat_distance(*after, *before) << " m, " << moved_away
              << " m away from the explosion\n";
    EXPECT_LT(moved_away, 0.5) << "drift only";
    expect_no_nan_in_folder();
}

// After a restart with "vehicle_damage" on: the explosion beside the hull reaches every player as
// contacts of the hull's bodies and pushes it away; one at a second hull's middle removes it once.
TEST_F(ServerBlastGrove, VehicleDamagePushesOneHullAndRemovesAnotherOnce)
{
    const std::uint32_t hull = spawn_hull(first_hull_at);
    ASSERT_NE(hull, 0u) << m_server->output();
    ASSERT_TRUE(save_all()) << m_server->output();
    set_config_switch("vehicle_damage", true);
    restart();
    ASSERT_FALSE(state_file(hull).empty());
    // The restarted world holds the hull again.
    ASSERT_TRUE(pump_all([&] { return server_test::vehicle_added(*m_watcher, hull); })) << m_server->output();
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::optional<vx_vec3d> before = saved_hull_position(state_file(hull));
    ASSERT_TRUE(before) << state_file(hull);

    // A non-admin's boom does nothing.
    m_watcher->say("?boom 248 0 40 1");
    pump_all_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(booms_heard(*m_watcher).empty());

    ASSERT_NE(boom("?boom 248 0 40 1"), 0u) << m_server->output();
    ASSERT_TRUE(pump_all_ticks(180)) << m_server->output();
    const auto heard = contacts(hull);
    ASSERT_FALSE(heard.empty()) << m_server->output();
    std::set<std::uint32_t> bodies;
    for (const auto& e : heard)
    {
        EXPECT_EQ(e.mode, 0u);
        EXPECT_EQ(e.strength, 15000.0f);
        EXPECT_EQ(e.radius, 4.0f);
        bodies.insert(e.body_index);
    }
    EXPECT_EQ(bodies, (std::set<std::uint32_t>{0})) << "the hull's one body";
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::optional<vx_vec3d> after = saved_hull_position(state_file(hull));
    ASSERT_TRUE(after) << state_file(hull);
    const double moved_away =
        flat_distance(*after, beside_first_hull) - flat_distance(*before, beside_first_hull);
    std::cout << "[ measure  ] pushed: the hull moved " << moved_away << " m further from the explosion\n";
    EXPECT_GE(moved_away, 2.0);

    const std::uint32_t second = spawn_hull(second_hull_at);
    ASSERT_NE(second, 0u) << m_server->output();
    ASSERT_TRUE(save_all()) << m_server->output();
    ASSERT_FALSE(state_file(second).empty());
    ASSERT_NE(boom("?boom 330 0 40 2"), 0u) << m_server->output();
    ASSERT_TRUE(pump_all([&] { return removals_heard(second) > 0; })) << m_server->output();
    ASSERT_TRUE(pump_all_ticks(30));
    EXPECT_EQ(removals_heard(second), 1u);
    EXPECT_EQ(removals_heard(hull), 0u);
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::string data = saved_addon_data();
    EXPECT_NE(data.find(" name=\"despawns\" value=\"1\""), std::string::npos) << data;
    EXPECT_TRUE(state_file(second).empty()) << "the save no longer lists it";
    EXPECT_EQ(saved("scene.xml").find("<vehicle id=\"" + std::to_string(second) + "\""), std::string::npos);
    EXPECT_FALSE(state_file(hull).empty());
    expect_no_nan_in_folder();
}

} // namespace
