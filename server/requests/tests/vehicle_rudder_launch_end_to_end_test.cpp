// The real server program with its default settings (fuel and batteries are spent): an admin
// spawns the rudder launch and its straight twin on open water 60 m apart and saves every few
// seconds. Between the first and the last save the turning launch goes round while the twin holds
// its heading; the rudders hold their commands, the gyro's yaw output opposes the turn, the deck
// wheel turns with its shaft, and nothing saved is not a number. After a restart on that save the
// launch turns on with its rudder still hard over.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/boat_pair_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <numbers>
#include <string>

namespace
{

constexpr std::chrono::milliseconds rudder_answer_limit{20000};

// Attribute `name` of the record's own tag; `absent` when the record leaves it out (its default).
double rudder_own_value(const std::string& record, const std::string& name, double absent)
{
    const std::string tag = record.substr(0, record.find('>'));
    const std::size_t at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? absent : std::stod(tag.substr(at + name.size() + 3));
}

// Attribute `name` of child element `child` in the record; `absent` when it is left out.
double rudder_child_value(const std::string& record, const std::string& child, const std::string& name,
                          double absent)
{
    const std::size_t at = record.find("<" + child);
    if (at == std::string::npos)
        return absent;
    const double value = server_test::attribute_after(record, at, child, name);
    return std::isnan(value) ? absent : value;
}

struct rudder_saved_launch
{
    double heading = std::nan("");
    double input_rotation = std::nan("");
    double rotation = std::nan("");
    double yaw_output = std::nan("");
    double wheel_speed = std::nan("");
    double wheel_angle = std::nan("");
    double shaft_flow = std::nan("");
    // Its body's turn rate about the up axis, in degrees a second.
    double yaw_rate = std::nan("");
};

// The launch as its state file holds it: the heading of its body's forward (z) axis about the
// up axis in degrees, the rudder, the gyro's yaw output and the deck wheel.
rudder_saved_launch rudder_saved_launch_of(const std::string& text)
{
    rudder_saved_launch saved;
    const std::size_t state = text.find("<vehicle_state");
    const double x = server_test::attribute_after(text, state, "transform", "20");
    const double z = server_test::attribute_after(text, state, "transform", "22");
    saved.heading = std::atan2(x, z) * 180.0 / std::numbers::pi;
    const std::string rudder = server_test::component_record(text, "<input_value ");
    saved.input_rotation = rudder_own_value(rudder, "input_rotation", 0.0);
    saved.rotation = rudder_own_value(rudder, "rotation", 0.0);
    const std::string gyro = server_test::component_record(text, "<output_z_value");
    saved.yaw_output = rudder_child_value(gyro, "output_z_value", "value", 0.0);
    const std::string wheel = server_test::component_record(text, "<input_torque");
    saved.wheel_speed = rudder_own_value(wheel, "rotation_speed", 0.0);
    saved.wheel_angle = rudder_own_value(wheel, "prev_rotation", 0.0);
    saved.shaft_flow = rudder_child_value(wheel, "input_torque", "flow", 0.0);
    saved.yaw_rate = server_test::saved_body_velocity(text, 0, "ang_vel", "y") * 180.0 / std::numbers::pi;
    return saved;
}

double rudder_heading_change(double from, double to)
{
    double change = to - from;
    while (change > 180.0)
        change -= 360.0;
    while (change < -180.0)
        change += 360.0;
    return change;
}

// The heading change between two saves `ticks` apart. The heading only tells it within a whole
// turn, and an unpaced server may run well past the ticks asked for before a save (more on a loaded
// machine): the whole turns are the ones the saved turn rates give over those ticks.
double rudder_turn_between(const rudder_saved_launch& from, const rudder_saved_launch& to, double ticks)
{
    const double wrapped = rudder_heading_change(from.heading, to.heading);
    const double by_rate = (from.yaw_rate + to.yaw_rate) / 2.0 * ticks / 60.0;
    return wrapped + 360.0 * std::round((by_rate - wrapped) / 360.0);
}

class ServerRudderLaunch : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    std::uint32_t turning_id() const { return spawned_id(0); }
    std::uint32_t straight_id() const { return spawned_id(1); }
    // Its stretches are game time, in the server's ticks.
    ServerRudderLaunch() : boat_pair_server("mv_server_rudder_", rudder_answer_limit)
    {
        m_unpaced_ticks = true;
    }

    // Calm weather: the default's random wind and swell turn even the balanced straight twin by a
    // few degrees in 30 s, past 5 for about one world seed in five, which would hide whether the
    // launch itself holds its course.
    void SetUp() override
    {
        open_folder("mv_server_rudder_");
        write_config(admin.player_id());
        set_config_switch("override_weather", true);
        start();
        join(admin, "Keeper");
    }

    void restart_calm_for(c_server_test_client& keeper)
    {
        stop();
        write_config(keeper.player_id());
        set_config_switch("override_weather", true);
        start();
        join(keeper, "Keeper");
    }

    struct rudder_run
    {
        rudder_saved_launch first_turning;
        rudder_saved_launch last_turning;
        rudder_saved_launch first_straight;
        rudder_saved_launch last_straight;
        double turned = 0.0;
        double held = 0.0;
        // The server's ticks from the first save to the last.
        double ticks = 0.0;
        std::string last_turning_text;
        std::string last_straight_text;
    };

    // Saves `steps` + 1 times, `step` of the server's ticks apart at least; headings are summed save
    // by save so that whole turns count.
    rudder_run save_along(c_server_test_client& client, int steps, std::chrono::milliseconds step)
    {
        rudder_run result;
        rudder_saved_launch turning;
        rudder_saved_launch straight;
        double tick = 0.0;
        for (int i = 0; i <= steps; ++i)
        {
            if (i > 0)
            {
                EXPECT_TRUE(pump_server_ticks(client, ticks_in(step))) << m_server->output();
            }
            EXPECT_TRUE(save(client)) << m_server->output();
            const std::string turning_text = state_file(turning_id());
            const std::string straight_text = state_file(straight_id());
            EXPECT_FALSE(server_test::holds_nan(turning_text)) << turning_text;
            EXPECT_FALSE(server_test::holds_nan(straight_text)) << straight_text;
            const rudder_saved_launch now_turning = rudder_saved_launch_of(turning_text);
            const rudder_saved_launch now_straight = rudder_saved_launch_of(straight_text);
            // The clock of the ocean counts the server's ticks, saved with the vehicles.
            const double now_tick = saved_tick();
            EXPECT_TRUE(std::isfinite(now_tick));
            if (i == 0)
            {
                result.first_turning = now_turning;
                result.first_straight = now_straight;
            }
            else
            {
                EXPECT_GT(now_tick, tick);
                result.turned += rudder_turn_between(turning, now_turning, now_tick - tick);
                result.held += rudder_heading_change(straight.heading, now_straight.heading);
                result.ticks += now_tick - tick;
            }
            turning = now_turning;
            straight = now_straight;
            tick = now_tick;
            result.last_turning_text = turning_text;
            result.last_straight_text = straight_text;
        }
        result.last_turning = turning;
        result.last_straight = straight;
        return result;
    }

    // Spawns both launches, waits `settle`, saves along `steps` × `step`, restarts on that save
    // and saves along the same time again.
    void run(std::chrono::milliseconds settle, int steps, std::chrono::milliseconds step)
    {
        spawn("data/debris/rudder_launch.xml", {250.0, 0.0, 40.0});
        spawn("data/debris/rudder_launch_straight.xml", {310.0, 0.0, 40.0});
        ASSERT_TRUE(both_added(admin)) << m_server->output();
        ASSERT_TRUE(pump_server_ticks(admin, ticks_in(settle))) << m_server->output();
        const rudder_run before = save_along(admin, steps, step);
        const rudder_saved_launch& turning = before.last_turning;
        const rudder_saved_launch& straight = before.last_straight;

        std::cout << "[ figures  ] before the restart: turned " << before.turned << " deg, the twin "
                  << before.held << " deg in " << before.ticks << " ticks\n";
        EXPECT_GE(std::fabs(before.turned), 30.0) << before.last_turning_text;
        // The twin holds its course: under 5 degrees in 30 s (in proportion over the ticks an
        // unpaced server runs past the ones asked for).
        const double asked_ticks = static_cast<double>(steps) * ticks_in(step);
        const auto held_limit = [&](const rudder_run& stretch)
        { return 5.0 * std::max(asked_ticks, stretch.ticks) / ticks_in(std::chrono::seconds(30)); };
        EXPECT_LT(std::fabs(before.held), held_limit(before)) << before.ticks << " ticks\n"
                                                              << before.last_straight_text;
        for (const rudder_saved_launch* saved : {&before.first_turning, &turning})
        {
            EXPECT_DOUBLE_EQ(saved->input_rotation, 1.0);
            EXPECT_NEAR(saved->rotation, 0.7, 1e-6);
        }
        EXPECT_DOUBLE_EQ(straight.input_rotation, 0.0);
        EXPECT_DOUBLE_EQ(straight.rotation, 0.0);
        // Yaw output against the turn about the up axis (a positive heading change turns about +y).
        EXPECT_LT(turning.yaw_output * before.turned, 0.0) << before.last_turning_text;
        EXPECT_GT(std::fabs(turning.yaw_output), std::fabs(straight.yaw_output));
        EXPECT_GT(std::fabs(turning.wheel_speed), 1.0) << before.last_turning_text;
        EXPECT_NEAR(turning.wheel_speed, turning.shaft_flow, std::fabs(turning.wheel_speed) * 0.01);
        EXPECT_NE(turning.wheel_angle, before.first_turning.wheel_angle);

        c_server_test_client keeper;
        restart_calm_for(keeper);
        ASSERT_TRUE(keeper.pump_until([&] { return server_test::vehicle_added(keeper, turning_id()); },
                                      rudder_answer_limit))
            << m_server->output();
        const rudder_run after = save_along(keeper, steps, step);
        std::cout << "[ figures  ] after the restart: turned " << after.turned << " deg, the twin "
                  << after.held << " deg in " << after.ticks << " ticks\n";
        EXPECT_GE(std::fabs(after.turned), 30.0) << after.last_turning_text;
        // It turns on the same way, and the twin still holds its course.
        EXPECT_GT(after.turned * before.turned, 0.0);
        EXPECT_LT(std::fabs(after.held), held_limit(after)) << after.ticks << " ticks\n"
                                                            << after.last_straight_text;
        for (const rudder_saved_launch* saved : {&after.first_turning, &after.last_turning})
        {
            EXPECT_DOUBLE_EQ(saved->input_rotation, 1.0);
            EXPECT_NEAR(saved->rotation, 0.7, 1e-6);
        }
    }
};

// Saves every 5 s from 5 s to 35 s after the spawn, then 30 s more after the restart (a little
// over a minute of game time, about 12 s on the release server).
TEST_F(ServerRudderLaunch, ThirtySecondsEachSideOfARestart)
{
    run(std::chrono::seconds(5), 6, std::chrono::seconds(5));
}

} // namespace
