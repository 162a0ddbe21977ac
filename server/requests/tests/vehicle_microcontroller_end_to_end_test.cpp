// The real server program: an admin spawns the signal buoy and the runaway chip on the water. The
// runaway script is stopped once and the server keeps its update rate; the buoy's count rises in
// the saves by the world ticks between them, its lamp follows the script's rule, and after a
// restart the count goes on from the saved value.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <string>

namespace
{

constexpr std::chrono::milliseconds chip_answer_limit{20000};
const std::string chip_runaway_line = "max execution time exceeded (5ms). stopped at line 1";
// Any stop, of either chip, as the chip's own error line: only the runaway may be stopped, once.
// (The server's "[ERROR] Microcontroller script of vehicle ..." line repeats the error text.)
const std::string chip_any_stop = "[microcontroller] max execution time exceeded";

std::size_t chip_occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The value of a saved port element ("of0", "ob0"); an element left out holds the empty value.
std::string chip_port_value(const std::string& text, const std::string& element)
{
    const std::size_t at = text.find("<" + element + " ");
    if (at == std::string::npos)
        return "";
    const std::size_t end = text.find('>', at);
    const std::string tag = text.substr(at, end - at);
    const std::size_t value = tag.find(" value=\"");
    if (value == std::string::npos)
        return "";
    const std::size_t start = value + 8;
    return tag.substr(start, tag.find('"', start) - start);
}

double chip_ticks(const std::string& state)
{
    const std::string value = chip_port_value(state, "of0");
    return value.empty() ? 0.0 : std::stod(value);
}

bool chip_lamp(const std::string& state)
{
    const std::string value = chip_port_value(state, "ob0");
    return value == "true" || value == "1";
}

bool chip_lamp_rule(double ticks)
{
    return static_cast<long long>(std::floor(ticks / 60.0)) % 2 == 0;
}

class ServerVehicleMicrocontroller : public server_test::vehicle_end_to_end_server
{
protected:
    ServerVehicleMicrocontroller() : vehicle_end_to_end_server(chip_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_chip_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    void spawn(c_server_test_client& client, const char* path, double x)
    {
        client.queue_requests(
            [path, x](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation({x, 0.5, 40.0});
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    std::string saved(const std::string& name)
    {
        return file_text(m_folder + "saves/autosave_server/" + name);
    }

    // The world clock's running tick count in the saved scene.
    double saved_world_ticks()
    {
        return server_test::attribute_after(saved("scene.xml"), 0, "game_data", "weather");
    }

    c_server_test_client admin;
};

TEST_F(ServerVehicleMicrocontroller, TheBuoyCountsThroughSavesAndARestartAndTheRunawayStopsOnce)
{
    spawn(admin, "data/debris/signal_buoy.xml", 250.0);
    spawn(admin, "data/debris/runaway_chip.xml", 258.0);
    ASSERT_TRUE(all_added(admin, 2)) << m_server->output();
    ASSERT_TRUE(m_server->wait_for_output(chip_runaway_line, chip_answer_limit)) << m_server->output();

    // The server keeps running with the runaway stopped: a script left looping would hold the tick
    // and no update would come. Half the rate leaves room for a loaded machine; the rate itself is
    // measured by the benchmarks.
    const std::size_t updates_before = admin.rings().server_updates.size();
    pump_for(admin, std::chrono::seconds(5));
    EXPECT_GE(admin.rings().server_updates.size() - updates_before, 150u);
    EXPECT_EQ(chip_occurrences(m_server->output(), chip_any_stop), 1u) << m_server->output();

    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string first = state_file(spawned_id(0));
    const double first_world = saved_world_ticks();
    const double first_server_tick = saved_tick();
    ASSERT_NE(first.find("<vehicle_state"), std::string::npos) << first;
    // A few lamp periods (one a second of counts) between the saves.
    ASSERT_TRUE(pump_server_ticks(admin, 3 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string second = state_file(spawned_id(0));
    const double second_world = saved_world_ticks();

    for (const std::string& text : {first, second, state_file(spawned_id(1)), saved("scene.xml")})
        EXPECT_FALSE(server_test::holds_nan(text)) << text;
    const double first_count = chip_ticks(first);
    const double second_count = chip_ticks(second);
    const double first_tick = first_server_tick;
    const double second_tick = saved_tick();
    ASSERT_GT(second_world, first_world);
    ASSERT_GT(second_tick, first_tick);
    // The chip counts once a server tick, which the ocean's clock counts too (the weather's clock
    // counts the network's ticks, which follow the wall's time and outrun a loaded server's).
    const double server_ticks = second_tick - first_tick;
    std::cout << "[ figures  ] the chip counted " << second_count - first_count << " in " << server_ticks
              << " server ticks (" << second_world - first_world << " of the weather's clock)\n";
    EXPECT_NEAR(second_count - first_count, server_ticks, 1.0)
        << "counts " << first_count << " -> " << second_count << "\n"
        << second;
    EXPECT_EQ(chip_lamp(first), chip_lamp_rule(first_count)) << first;
    EXPECT_EQ(chip_lamp(second), chip_lamp_rule(second_count)) << second;

    stop();
    c_server_test_client keeper;
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(all_added(keeper, 2)) << m_server->output();
    ASSERT_TRUE(m_server->wait_for_output(chip_runaway_line, chip_answer_limit)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(keeper, 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string third = state_file(spawned_id(0));
    EXPECT_FALSE(server_test::holds_nan(third)) << third;
    EXPECT_GT(chip_ticks(third), second_count) << third;
    EXPECT_EQ(chip_lamp(third), chip_lamp_rule(chip_ticks(third))) << third;
    EXPECT_EQ(chip_occurrences(m_server->output(), chip_any_stop), 1u) << m_server->output();
}

} // namespace
