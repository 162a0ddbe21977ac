// The real server program with its default settings: an admin spawns the water jet boat, its idle
// twin and the reactor barge beside them while a second player watches. The boat's motor spins its
// jet, which throws the sea water of its port astern and runs the boat away from its twin; on the
// barge the fuel rod seats in the assembly (every player hears of the join), reacts, heats above the
// water of its flooded room and irradiates it, and the control rod drives fully in. After a
// restart on the saves the rod seats again and reacts on, and the control rod still reads 1. No
// saved file holds "nan" or "inf".

#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/boat_pair_server.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>

namespace
{

constexpr std::chrono::milliseconds reactor_answer_limit{30000};
const vx_vec3d reactor_jet_boat_at{230.0, 0.0, 40.0};
const vx_vec3d reactor_idle_boat_at{280.0, 0.0, 40.0};
const vx_vec3d reactor_barge_at{255.0, 0.0, 10.0};
// Voxels of the barge's parts (the rod on the piston's top body).
const vx_vec3i reactor_assembly_voxel{0, 0, 0};
const vx_vec3i reactor_rod_voxel{0, 4, 0};

// Attribute `name` of the state's element that starts before `marker` (NaN when the marker or
// the attribute is missing; 0 when `absent_zero` and the element leaves it out).
double reactor_value(const std::string& state, const std::string& marker, const std::string& name,
                     bool absent_zero = false)
{
    const std::size_t found = state.find(marker);
    if (found == std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    const std::size_t tag = state.rfind('<', found);
    const std::size_t end = state.find('>', tag);
    const std::size_t at = state.find(" " + name + "=\"", tag);
    if (at == std::string::npos || at > end)
        return absent_zero ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    return std::stod(state.substr(at + name.size() + 3));
}

// The first child element `child` after the element that holds `marker`.
double reactor_child_value(const std::string& state, const std::string& marker, const std::string& child,
                           const std::string& name)
{
    const std::size_t found = state.find(marker);
    if (found == std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    return server_test::attribute_after(state, found, child, name);
}

// What the second save tells of the barge.
struct saved_reactor
{
    double rod_temp = 0.0;
    double rod_react = 0.0;
    double rod_fuel = 0.0;
    double water_temp = 0.0;
    double water_rad = 0.0;
    double insert = 0.0;
    double insert_output = 0.0;
    // The assembly's first output: the seated rod's temperature, 0 without a rod.
    double assembly_output = 0.0;
};

saved_reactor saved_reactor_of(const std::string& state)
{
    saved_reactor saved;
    saved.rod_temp = reactor_value(state, " fuel_factor=\"", "temp");
    saved.rod_react = reactor_value(state, " fuel_factor=\"", "react");
    saved.rod_fuel = reactor_value(state, " fuel_factor=\"", "fuel_factor");
    saved.water_temp = reactor_value(state, "<volume_0 ", "temp");
    saved.water_rad = reactor_value(state, "<volume_0 ", "rad", true);
    saved.insert = reactor_value(state, " insert=\"", "insert");
    saved.insert_output = reactor_child_value(state, " insert=\"", "output_measure", "value");
    // The assembly is the body's part just before the control rod.
    const std::size_t control = state.rfind('<', state.find(" insert=\""));
    const std::size_t assembly = control == std::string::npos ? control : state.rfind("<c_", control - 1);
    saved.assembly_output = assembly == std::string::npos
                                ? std::numeric_limits<double>::quiet_NaN()
                                : server_test::attribute_after(state, assembly, "output_measure", "value");
    return saved;
}

// Where a boat's first body is.
vx_vec3d reactor_boat_position(const std::string& state)
{
    const std::size_t at = state.find("<vehicle_state");
    return {server_test::attribute_after(state, at, "transform", "30"),
            server_test::attribute_after(state, at, "transform", "31"),
            server_test::attribute_after(state, at, "transform", "32")};
}

class ServerWaterJetReactor : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerWaterJetReactor() : boat_pair_server("mv_server_water_jet_reactor_", reactor_answer_limit)
    {
        m_unpaced_ticks = true;
    }

    // Pumps both clients until the admin heard `ticks` more of the server's ticks.
    bool pump_both_ticks(std::uint32_t ticks)
    {
        const std::uint32_t from = heard_tick(admin);
        return pump_all([&] { return heard_tick(admin) >= from + ticks; },
                        std::chrono::milliseconds(ticks * 1000u / 60u * 6u) + m_answer_limit);
    }
    bool pump_all(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            const std::uint32_t pause =
                c_server_test_client::pump_each(std::array<c_server_test_client*, 2>{&admin, &watcher});
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
        return done();
    }
    bool save_both()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(admin, done);
        admin.say("?save");
        return pump_all([&] { return server_test::chat_count(admin, done) > before; }, m_answer_limit);
    }

    c_server_test_client watcher;
};

// Whether the client was told of the join (event 46) of the barge's assembly and rod.
bool told_rod_joined(c_server_test_client& client, std::uint32_t barge)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_create_connection::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_create_connection&>(*event);
            if (e.vehicle_id_a == barge && e.vehicle_id_b == barge &&
                ((e.voxel_a == reactor_assembly_voxel && e.voxel_b == reactor_rod_voxel) ||
                 (e.voxel_a == reactor_rod_voxel && e.voxel_b == reactor_assembly_voxel)))
                return true;
        }
    }
    return false;
}

TEST_F(ServerWaterJetReactor, JetBoatRunsAndTheBargeReactorSeatsReactsAndIsDamped)
{
    join(watcher, "Watcher");
    spawn("data/debris/water_jet_boat.xml", reactor_jet_boat_at);
    spawn("data/debris/water_jet_boat_idle.xml", reactor_idle_boat_at);
    spawn("data/debris/reactor_barge.xml", reactor_barge_at);
    ASSERT_TRUE(all_added(admin, 3)) << m_server->output();
    const std::uint32_t boat = spawned_id(0);
    const std::uint32_t idle = spawned_id(1);
    const std::uint32_t barge = spawned_id(2);

    ASSERT_TRUE(pump_both_ticks(5 * 60)) << m_server->output();
    ASSERT_TRUE(save_both()) << m_server->output();
    ASSERT_TRUE(pump_both_ticks(30 * 60)) << m_server->output();
    ASSERT_TRUE(save_both()) << m_server->output();

    // The jet boat runs away from its idle twin on its spinning jet.
    const std::string boat_state = state_file(boat);
    const vx_vec3d run = reactor_boat_position(boat_state) - reactor_jet_boat_at;
    const vx_vec3d idle_run = reactor_boat_position(state_file(idle)) - reactor_idle_boat_at;
    const double boat_distance = std::hypot(run.x, run.z);
    const double idle_distance = std::hypot(idle_run.x, idle_run.z);
    EXPECT_GE(boat_distance, idle_distance + 20.0)
        << boat_distance << " against " << idle_distance << " at " << run.x << " " << run.z;
    EXPECT_GT(reactor_value(boat_state, "<torque_value mass=\"50\"", "flow"), 1.0) << boat_state;

    // The rod seated (the watcher heard it), reacts, heats above its room's water and irradiates
    // it; the control rod is fully in.
    EXPECT_TRUE(pump_all([&] { return told_rod_joined(watcher, barge); }, m_answer_limit))
        << "the watcher hears of the join";
    const std::string barge_state = state_file(barge);
    const saved_reactor second = saved_reactor_of(barge_state);
    EXPECT_LE(second.rod_fuel, 1.0) << barge_state;
    EXPECT_GT(second.rod_fuel, 0.99);
    EXPECT_GT(second.rod_react, 0.01);
    EXPECT_LT(second.rod_react, 0.1);
    EXPECT_GT(second.rod_temp, second.water_temp);
    EXPECT_GT(second.water_rad, 0.0);
    EXPECT_EQ(second.insert, 1.0);
    EXPECT_EQ(second.insert_output, 1.0);
    EXPECT_GT(second.assembly_output, second.water_temp) << "the assembly reads its seated rod";
    expect_no_nan_in("saves");

    // Back from the saves: 5 s later the rod sits in the assembly again and reacts on.
    c_server_test_client keeper;
    restart_for(keeper);
    ASSERT_TRUE(all_added(keeper, 3)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(keeper, 5 * 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string restored_state = state_file(barge);
    const saved_reactor restored = saved_reactor_of(restored_state);
    EXPECT_GT(restored.assembly_output, 0.0) << restored_state;
    EXPECT_NEAR(restored.assembly_output, restored.rod_temp, 0.5);
    EXPECT_GT(restored.rod_react, 0.01);
    EXPECT_EQ(restored.insert, 1.0);
    EXPECT_EQ(restored.insert_output, 1.0);
    expect_no_nan_in("saves");
    expect_no_nan_in("working_server");
}

} // namespace
