// The real server program with its default settings (fuel and batteries are spent): an admin
// spawns the motor launch and its dry twin on the water beside the island, 50 m apart. The
// launch's battery starts its engine, which burns its diesel, charges the battery through its
// generator and drives the boat; the dry twin turns only on its starter. The saves show it, hold
// nothing that is not a number, and a restart on them brings the launch back running.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/boat_pair_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace
{

// Past the starter's 5 rps: the diesel runs (about 5.3 rps in the waves beside the island).
constexpr double engine_running_rps = 5.1;
constexpr std::chrono::milliseconds launch_answer_limit{20000};

// The number in attribute `name` of the first tag at or after `from` that holds `marker`; NaN
// when there is none.
double attribute_of_tag_with(const std::string& text, const std::string& marker, const std::string& name,
                             std::size_t from = 0)
{
    const std::size_t found = text.find(marker, from);
    if (found == std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    const std::size_t start = text.rfind('<', found);
    const std::size_t end = text.find('>', found);
    const std::string tag = text.substr(start, end - start);
    const std::size_t value = tag.find(" " + name + "=\"");
    if (value == std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    return std::stod(tag.substr(value + name.size() + 3));
}

// What a saved state file tells of a launch.
struct saved_launch
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double diesel = 0.0;
    double charge = std::numeric_limits<double>::quiet_NaN();
    double rps = std::numeric_limits<double>::quiet_NaN();
};

saved_launch saved_launch_of(const std::string& text)
{
    saved_launch saved;
    const std::size_t state = text.find("<vehicle_state");
    saved.x = server_test::attribute_after(text, state, "transform", "30");
    saved.y = server_test::attribute_after(text, state, "transform", "31");
    saved.z = server_test::attribute_after(text, state, "transform", "32");
    // The parts' own contents: the tank's diesel ("vol_1"); the networks' come as "volume".
    for (std::size_t at = text.find("<contained_volume "); at != std::string::npos;
         at = text.find("<contained_volume ", at + 1))
    {
        const double diesel = server_test::attribute_after(text, at, "contained_volume", "vol_1");
        saved.diesel += std::isnan(diesel) ? 0.0 : diesel;
    }
    // The battery is the store of capacity 100; the engine the part with a throttle value.
    saved.charge = attribute_of_tag_with(text, " p_capacity=\"100\"", "p_charge");
    if (std::isnan(saved.charge) && text.find(" p_capacity=\"100\"") != std::string::npos)
        saved.charge = 0.0;
    saved.rps = attribute_of_tag_with(text, " is_starting=\"", "rps");
    return saved;
}

class ServerMotorLaunch : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    std::uint32_t launch_id() const { return spawned_id(0); }
    std::uint32_t dry_id() const { return spawned_id(1); }
    // The launch's run is game time, waited for in the server's ticks.
    ServerMotorLaunch() : boat_pair_server("mv_server_launch_", launch_answer_limit)
    {
        m_unpaced_ticks = true;
    }
};

TEST_F(ServerMotorLaunch, TheLaunchBurnsItsDieselChargesItsBatteryAndOutrunsItsDryTwin)
{
    constexpr double full_tank = 12.5;
    spawn("data/debris/motor_launch.xml", {230.0, 0.0, 40.0});
    spawn("data/debris/motor_launch_dry.xml", {280.0, 0.0, 40.0});
    ASSERT_TRUE(both_added(admin)) << m_server->output();

    ASSERT_TRUE(pump_server_ticks(admin, 5 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const saved_launch first = saved_launch_of(state_file(launch_id()));
    const saved_launch dry_first = saved_launch_of(state_file(dry_id()));
    // The launch runs until a save shows it has burnt diesel, charged its battery, passed the
    // starter's speed and outrun its dry twin by 10 m; 25 s at most.
    saved_launch second;
    saved_launch dry_second;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    for (;;)
    {
        ASSERT_TRUE(pump_server_ticks(admin, 2 * 60)) << m_server->output();
        ASSERT_TRUE(save(admin)) << m_server->output();
        second = saved_launch_of(state_file(launch_id()));
        dry_second = saved_launch_of(state_file(dry_id()));
        const bool ran = second.diesel < first.diesel && second.charge > 0.5 &&
                         second.charge > first.charge && second.rps > 5.5 &&
                         std::hypot(second.x - first.x, second.z - first.z) >
                             std::hypot(dry_second.x - dry_first.x, dry_second.z - dry_first.z) + 10.0;
        if (ran || std::chrono::steady_clock::now() >= give_up)
            break;
    }

    EXPECT_LT(second.diesel, first.diesel) << state_file(launch_id());
    EXPECT_LT(second.diesel, full_tank);
    EXPECT_GT(second.charge, 0.5) << state_file(launch_id());
    EXPECT_GT(second.charge, first.charge);
    EXPECT_GT(second.rps, engine_running_rps) << "past the starter's 5 rps";

    EXPECT_EQ(dry_second.diesel, 0.0) << state_file(dry_id());
    EXPECT_LE(dry_second.rps, 5.0) << state_file(dry_id());
    const double run = std::hypot(second.x - first.x, second.z - first.z);
    const double dry_run = std::hypot(dry_second.x - dry_first.x, dry_second.z - dry_first.z);
    EXPECT_GT(run, dry_run + 10.0) << run << " against " << dry_run;
    EXPECT_LT(std::fabs(second.y), 1.0) << "afloat";
    expect_no_nan_in("saves");
    expect_no_nan_in("working_server");

    // A restarted server brings the launch back with its fuel, its charge and its engine running.
    c_server_test_client keeper;
    restart_for(keeper);
    ASSERT_TRUE(both_added(keeper)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const saved_launch restored = saved_launch_of(state_file(launch_id()));
    EXPECT_NEAR(restored.diesel, second.diesel, 0.5);
    EXPECT_GT(restored.diesel, 0.0);
    EXPECT_GT(restored.charge, 0.5);
    EXPECT_GT(restored.rps, engine_running_rps) << state_file(launch_id());
    ASSERT_TRUE(pump_server_ticks(keeper, 3 * 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const saved_launch later = saved_launch_of(state_file(launch_id()));
    EXPECT_GT(later.rps, engine_running_rps) << "still running";
    EXPECT_LT(later.diesel, restored.diesel);
    expect_no_nan_in("saves");
}

} // namespace
