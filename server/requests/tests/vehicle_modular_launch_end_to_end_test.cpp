// The real server program with its default settings (fuel and batteries are spent): an admin
// spawns the launch with the engine built from parts, its dry twin 50 m away and the tool bench
// on the water beside them. The launch's starter spins the crank from the battery, the cylinders
// take over on the diesel, the alternator charges the battery and the clutch drives the propeller;
// the dry twin turns on its starter alone. On the bench the powered tool holds its button pressed
// and the unpowered one leaves its button off. The saves show it, hold nothing that is not a
// number, and a restart on them brings the launch back running.

#include "server/requests/tests/boat_pair_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace
{

constexpr std::chrono::milliseconds modular_answer_limit{20000};
constexpr double modular_nan = std::numeric_limits<double>::quiet_NaN();

// The number in attribute `name` of the element named `element` (its first), NaN without one.
double element_attribute(const std::string& text, const std::string& element, const std::string& name)
{
    const std::size_t at = text.find("<" + element);
    if (at == std::string::npos)
        return modular_nan;
    const std::size_t end = text.find('>', at);
    const std::string tag = text.substr(at, end - at);
    const std::size_t value = tag.find(" " + name + "=\"");
    if (value == std::string::npos)
        return 0.0;
    return std::stod(tag.substr(value + name.size() + 3));
}

struct saved_modular_launch
{
    double x = 0.0;
    double z = 0.0;
    double diesel = 0.0;
    double charge = modular_nan;
    double rps = modular_nan;
    double temp = modular_nan;
    bool any_fire = false;
};

saved_modular_launch saved_modular_launch_of(const std::string& text)
{
    saved_modular_launch saved;
    const std::size_t state = text.find("<vehicle_state");
    saved.x = server_test::attribute_after(text, state, "transform", "30");
    saved.z = server_test::attribute_after(text, state, "transform", "32");
    for (std::size_t at = text.find("<contained_volume "); at != std::string::npos;
         at = text.find("<contained_volume ", at + 1))
    {
        const double diesel = server_test::attribute_after(text, at, "contained_volume", "vol_1");
        saved.diesel += std::isnan(diesel) ? 0.0 : diesel;
    }
    // The battery's port: the store of capacity 100.
    const std::size_t battery = text.find(" p_capacity=\"100\"");
    if (battery != std::string::npos)
    {
        const std::size_t start = text.rfind('<', battery);
        const std::string tag = text.substr(start, text.find('>', battery) - start);
        const std::size_t value = tag.find(" p_charge=\"");
        saved.charge = value == std::string::npos ? 0.0 : std::stod(tag.substr(value + 11));
    }
    saved.rps = element_attribute(text, "e_island_0", "rps");
    saved.temp = element_attribute(text, "m_island_0", "temp");
    saved.any_fire = text.find(" fire=\"true\"") != std::string::npos;
    return saved;
}

// The bench's parts in its file's order: 21 blocks, the battery, the gate, tools A and B, then
// buttons A (part 25) and B (part 26).
constexpr int bench_button_a = 25;
constexpr int bench_button_b = 26;

// Whether the bench's part `index` is a button saved as on.
bool button_on(const std::string& text, int index)
{
    const std::string element = "<c_" + std::to_string(index);
    const std::size_t at = text.find(element + " ");
    if (at == std::string::npos)
        return false;
    const std::size_t end = text.find('>', at);
    return text.substr(at, end - at).find(" button_is_on=\"true\"") != std::string::npos;
}

class ServerModularLaunch : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerModularLaunch() : boat_pair_server("mv_server_modular_", modular_answer_limit)
    {
        m_unpaced_ticks = true;
    }
};

TEST_F(ServerModularLaunch, TheEngineOfPartsRunsChargesAndOutrunsItsDryTwinWhileTheToolHoldsItsButton)
{
    spawn("data/debris/modular_launch.xml", {230.0, 0.0, 40.0});
    spawn("data/debris/modular_launch_dry.xml", {280.0, 0.0, 40.0});
    spawn("data/debris/tool_bench.xml", {255.0, 0.0, 0.0});
    ASSERT_TRUE(all_added(admin, 3)) << m_server->output();
    const std::uint32_t launch_id = spawned_id(0);
    const std::uint32_t dry_id = spawned_id(1);
    const std::uint32_t bench_id = spawned_id(2);

    ASSERT_TRUE(pump_server_ticks(admin, 5 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const saved_modular_launch first = saved_modular_launch_of(state_file(launch_id));
    const saved_modular_launch dry_first = saved_modular_launch_of(state_file(dry_id));
    ASSERT_TRUE(pump_server_ticks(admin, 25 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string launch_text = state_file(launch_id);
    const saved_modular_launch second = saved_modular_launch_of(launch_text);
    const saved_modular_launch dry_second = saved_modular_launch_of(state_file(dry_id));

    const double run = std::hypot(second.x - first.x, second.z - first.z);
    const double dry_run = std::hypot(dry_second.x - dry_first.x, dry_second.z - dry_first.z);
    std::printf("modular launch: run %.1f m, dry %.1f m; rps %.2f, dry %.2f; temp %.1f; diesel %.3f -> %.3f; "
                "charge %.3f -> %.3f\n",
                run, dry_run, second.rps, dry_second.rps, second.temp, first.diesel, second.diesel,
                first.charge, second.charge);
    EXPECT_GE(run, dry_run + 30.0) << run << " against " << dry_run;
    EXPECT_GT(second.rps, 5.0) << launch_text;
    EXPECT_LT(second.rps, 61.0);
    EXPECT_LE(dry_second.rps, 5.5) << state_file(dry_id);
    EXPECT_GT(second.temp, 20.0);
    EXPECT_LT(second.temp, 115.0);
    EXPECT_FALSE(second.any_fire);
    EXPECT_LT(second.diesel, first.diesel);
    EXPECT_GE(second.charge, first.charge);
    EXPECT_LE(second.charge, 1.0);
    const std::string bench = state_file(bench_id);
    EXPECT_TRUE(button_on(bench, bench_button_a)) << bench;
    EXPECT_FALSE(button_on(bench, bench_button_b)) << bench;
    expect_no_nan_in("saves");

    // A restart on that save brings the launch back with its crank still turning.
    c_server_test_client keeper;
    restart_for(keeper);
    ASSERT_TRUE(all_added(keeper, 3)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(keeper, 3 * 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const saved_modular_launch later = saved_modular_launch_of(state_file(launch_id));
    std::printf("after the restart: rps %.2f\n", later.rps);
    EXPECT_GT(later.rps, 5.0) << state_file(launch_id);
    expect_no_nan_in("saves");
    expect_no_nan_in("working_server");
}

} // namespace
