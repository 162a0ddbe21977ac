// The real server program with its default settings: an admin spawns the crane raft on open water
// and saves 3 s and 13 s after it is in the scene. The turntable counts on, the arm holds a quarter
// of its range, the winch pays its hook block out to the cable's full length below the raft and
// the battery keeps more than half its charge; nothing saved is not a number. After a restart on
// that save, two saves 10 s apart show the same mechanisms going on from where they were.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace
{

constexpr std::chrono::milliseconds crane_answer_limit{20000};

// The number of attribute `name` anywhere in the record; NaN when absent.
double crane_value(const std::string& record, const std::string& name)
{
    const std::size_t at = record.find(" " + name + "=\"");
    return at == std::string::npos ? std::nan("") : std::stod(record.substr(at + name.size() + 3));
}

// The saved height of body `index`.
double crane_body_height(const std::string& state, int index)
{
    const std::size_t body = state.find("<b_" + std::to_string(index) + ">");
    return body == std::string::npos ? std::nan("") : server_test::attribute_after(state, body, "pos", "y");
}

struct crane_reading
{
    double turns = 0.0;
    double arm_output = 0.0;
    double arm_angle = 0.0;
    double cable = 0.0;
    double hook_drop = 0.0;
    double charge = 0.0;
};

crane_reading crane_read(const std::string& state)
{
    crane_reading reading;
    const std::string turntable = server_test::component_record(state, "<input_1_axis value=\"0.2\"");
    const std::string arm = server_test::component_record(state, "<input_1_axis value=\"0.5\"");
    const std::string winch = server_test::component_record(state, "cable_position=");
    const std::string battery = server_test::component_record(state, "p_capacity=\"1000\"");
    reading.turns = server_test::attribute_after(turntable, 0, "output_float_0", "value");
    reading.arm_output = server_test::attribute_after(arm, 0, "output_float_0", "value");
    reading.arm_angle = std::abs(crane_value(arm, "prev_rotation"));
    reading.cable = crane_value(winch, "cable_position");
    reading.charge = crane_value(battery, "p_charge");
    // Bodies: 0 the raft, 1 the turntable's top, 2 the arm's top, 3 the hook block.
    reading.hook_drop = crane_body_height(state, 0) - crane_body_height(state, 3);
    return reading;
}

class ServerCraneRaft : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The crane's turns and its cable's run take game time, waited for in the server's ticks.
    ServerCraneRaft() : vehicle_end_to_end_server(crane_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_crane_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    std::string state() { return state_file(spawned_id(0)); }

    c_server_test_client admin;
};

TEST_F(ServerCraneRaft, TheCraneTurnsHoldsAndPaysOutAndGoesOnAfterARestart)
{
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({250.0, -0.195, 40.0});
            request->file_path = vx_string("data/debris/crane_raft.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    // The arm comes to its angle and the winch pays out; then the turntable turns on and the
    // cable runs out to its end.
    ASSERT_TRUE(save_until(
        admin,
        [&]
        {
            const crane_reading reading = crane_read(state());
            return std::abs(reading.arm_angle - 0.785) <= 0.03 && reading.cable >= 1.5;
        },
        30, crane_answer_limit))
        << state() << m_server->output();
    const std::string first_text = state();
    const double first_turns = crane_read(first_text).turns;
    ASSERT_TRUE(save_until(
        admin,
        [&]
        {
            const crane_reading reading = crane_read(state());
            return reading.turns - first_turns >= 1.5 && reading.cable == 8.0 && reading.hook_drop >= 4.0;
        },
        60, crane_answer_limit))
        << state() << m_server->output();
    const std::string second_text = state();
    EXPECT_FALSE(server_test::holds_nan(first_text)) << first_text;
    EXPECT_FALSE(server_test::holds_nan(second_text)) << second_text;

    const crane_reading first = crane_read(first_text);
    const crane_reading second = crane_read(second_text);
    EXPECT_GE(second.turns - first.turns, 1.5) << first_text << second_text;
    for (const crane_reading& reading : {first, second})
    {
        EXPECT_NEAR(reading.arm_output, 0.125, 0.01);
        EXPECT_NEAR(reading.arm_angle, 0.785, 0.03);
        EXPECT_GT(reading.charge, 0.5);
    }
    EXPECT_GE(first.cable, 1.5);
    EXPECT_EQ(second.cable, 8.0);
    EXPECT_GE(second.hook_drop, 4.0) << second_text;

    stop();
    c_server_test_client keeper;
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(all_added(keeper, 1)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(keeper, 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string third_text = state();
    const double third_turns = crane_read(third_text).turns;
    ASSERT_TRUE(save_until(
        keeper,
        [&]
        {
            const crane_reading reading = crane_read(state());
            return reading.turns > third_turns + 1.0 && reading.hook_drop >= 4.0;
        },
        60, crane_answer_limit))
        << state() << m_server->output();
    const std::string fourth_text = state();
    EXPECT_FALSE(server_test::holds_nan(third_text)) << third_text;
    EXPECT_FALSE(server_test::holds_nan(fourth_text)) << fourth_text;

    const crane_reading third = crane_read(third_text);
    const crane_reading fourth = crane_read(fourth_text);
    EXPECT_GE(third.turns, second.turns) << third_text;
    EXPECT_GT(fourth.turns, third.turns + 1.0) << fourth_text;
    for (const crane_reading& reading : {third, fourth})
    {
        EXPECT_NEAR(reading.arm_output, 0.125, 0.01);
        EXPECT_NEAR(reading.arm_angle, 0.785, 0.03);
        EXPECT_EQ(reading.cable, 8.0);
    }
    EXPECT_GE(fourth.hook_drop, 4.0) << fourth_text;
}

} // namespace
