// The real server program with its default settings (fuel and batteries are spent, vehicle damage
// off): an admin spawns the jet boat and its dry twin on the water beside the island, 50 m apart.
// The boat's battery turns its compressor, its chamber burns the jet fuel of its tank, its turbine
// keeps the shaft turning and the battery full, and its exhaust drives it; the dry twin turns only
// on its starter. The saves show it, hold nothing that is not a number, and a restart on them
// brings the boat back running.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/boat_pair_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace
{

constexpr double jet_running_rps = 5.0;
constexpr std::chrono::milliseconds jet_boat_answer_limit{20000};

// What a saved state file tells of a jet boat.
struct saved_jet_boat
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double jet_fuel = 0.0;
    double charge = std::numeric_limits<double>::quiet_NaN();
    // The turbine's, and the fastest of any part.
    double turbine_rps = 0.0;
    double fastest_rps = 0.0;
};

double number_after(const std::string& text, std::size_t at)
{
    return std::stod(text.substr(at));
}

saved_jet_boat saved_jet_boat_of(const std::string& text)
{
    saved_jet_boat saved;
    const std::size_t state = text.find("<vehicle_state");
    saved.x = server_test::attribute_after(text, state, "transform", "30");
    saved.y = server_test::attribute_after(text, state, "transform", "31");
    saved.z = server_test::attribute_after(text, state, "transform", "32");
    for (std::size_t at = text.find("<contained_volume "); at != std::string::npos;
         at = text.find("<contained_volume ", at + 1))
    {
        const double fuel = server_test::attribute_after(text, at, "contained_volume", "vol_2");
        saved.jet_fuel += std::isnan(fuel) ? 0.0 : fuel;
    }
    // The battery is the store of capacity 100, the turbine the part whose store holds 0.025.
    const std::size_t battery = text.find(" p_capacity=\"100\"");
    if (battery != std::string::npos)
    {
        const std::size_t tag = text.rfind('<', battery);
        const std::size_t charge = text.find(" p_charge=\"", tag);
        saved.charge =
            charge != std::string::npos && charge < battery ? number_after(text, charge + 11) : 0.0;
    }
    const std::size_t turbine = text.find(" p_capacity=\"0.025\"");
    if (turbine != std::string::npos)
    {
        const std::size_t rps = text.rfind(" rps=\"", turbine);
        if (rps != std::string::npos)
            saved.turbine_rps = number_after(text, rps + 6);
    }
    for (std::size_t at = text.find(" rps=\""); at != std::string::npos; at = text.find(" rps=\"", at + 1))
        saved.fastest_rps = std::max(saved.fastest_rps, std::fabs(number_after(text, at + 6)));
    return saved;
}

class ServerJetBoat : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    std::uint32_t jet_boat_id() const { return spawned_id(0); }
    std::uint32_t jet_dry_id() const { return spawned_id(1); }
    // The checks need most of a minute of game time.
    ServerJetBoat() : boat_pair_server("mv_server_jet_boat_", jet_boat_answer_limit)
    {
        m_unpaced_ticks = true;
    }
};

TEST_F(ServerJetBoat, TheBoatBurnsItsJetFuelKeepsItsBatteryAndOutrunsItsDryTwin)
{
    constexpr double full_tank = 12.5;
    spawn("data/debris/jet_boat.xml", {230.0, 0.0, 40.0});
    spawn("data/debris/jet_boat_dry.xml", {280.0, 0.0, 40.0});
    ASSERT_TRUE(both_added(admin)) << m_server->output();

    ASSERT_TRUE(pump_server_ticks(admin, 5 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const saved_jet_boat first = saved_jet_boat_of(state_file(jet_boat_id()));
    const saved_jet_boat dry_first = saved_jet_boat_of(state_file(jet_dry_id()));
    // The starter needs some 9 s to light the chamber and the shaft some 15 s more to spool up
    // past the exhaust's threshold: the boat is well under way 40 s of ticks after the first save.
    ASSERT_TRUE(pump_server_ticks(admin, 40 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const saved_jet_boat second = saved_jet_boat_of(state_file(jet_boat_id()));
    const saved_jet_boat dry_second = saved_jet_boat_of(state_file(jet_dry_id()));

    EXPECT_LT(second.jet_fuel, first.jet_fuel) << state_file(jet_boat_id());
    EXPECT_LT(second.jet_fuel, full_tank);
    EXPECT_GT(second.turbine_rps, jet_running_rps) << state_file(jet_boat_id());
    EXPECT_LE(dry_second.fastest_rps, 1.5) << state_file(jet_dry_id());
    EXPECT_EQ(dry_second.jet_fuel, 0.0);
    EXPECT_GE(second.charge, first.charge);
    EXPECT_LE(second.charge, 1.0);
    const double run = std::hypot(second.x - first.x, second.z - first.z);
    const double dry_run = std::hypot(dry_second.x - dry_first.x, dry_second.z - dry_first.z);
    EXPECT_GT(run, dry_run + 30.0) << run << " against " << dry_run;
    EXPECT_LT(std::fabs(second.y), 2.0) << "afloat";
    expect_no_nan_in("saves");
    expect_no_nan_in("working_server");

    // A restarted server brings the boat back with its fuel and its shaft running. The unpaced
    // server burns on until it stops, and its stop saves what it holds then.
    c_server_test_client keeper;
    stop();
    const saved_jet_boat stopped = saved_jet_boat_of(state_file(jet_boat_id()));
    EXPECT_LE(stopped.jet_fuel, second.jet_fuel + 1e-6);
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(both_added(keeper)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const double restored_tick = saved_tick();
    const saved_jet_boat restored = saved_jet_boat_of(state_file(jet_boat_id()));
    EXPECT_GT(restored.turbine_rps, jet_running_rps) << state_file(jet_boat_id());
    ASSERT_TRUE(pump_server_ticks(keeper, 3 * 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const double later_tick = saved_tick();
    const saved_jet_boat later = saved_jet_boat_of(state_file(jet_boat_id()));
    EXPECT_GT(later.turbine_rps, jet_running_rps) << "still running";
    EXPECT_LT(later.jet_fuel, restored.jet_fuel);
    // Brought back as it stopped, less what the running engine burnt over the ticks since.
    ASSERT_TRUE(std::isfinite(restored_tick) && std::isfinite(later_tick));
    ASSERT_GT(later_tick, restored_tick);
    const double burn_per_tick = (restored.jet_fuel - later.jet_fuel) / (later_tick - restored_tick);
    EXPECT_LE(restored.jet_fuel, stopped.jet_fuel + 1e-6);
    EXPECT_GE(restored.jet_fuel, stopped.jet_fuel - burn_per_tick * restored_tick * 1.5 - 0.05)
        << "stopped with " << stopped.jet_fuel << ", restored at tick " << restored_tick;
    expect_no_nan_in("saves");
}

} // namespace
