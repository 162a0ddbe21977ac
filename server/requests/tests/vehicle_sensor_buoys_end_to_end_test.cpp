// The real server program: an admin spawns the sensor buoy 100 m north of the locator buoy and
// saves 5 s and 15 s later. The buoy's sensors read where it floats (height, map position, time
// of day, level, temperature, the physics sensor's position); the locator, a station standing fixed
// on its footing, finds the floating buoy about 100 m away with its range finder and its radar.
// Meanwhile the client hears the locator pulse (event 132) 5 to 7 times a second and the buoy seen
// by radar (event 145) 45 to 60 times a second, never twice in one update. No save holds a number
// that is not finite, and after a restart on the second save the locator pulses at the same rate.

#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace
{

constexpr std::chrono::milliseconds sensor_buoys_answer_limit{20000};
const vx_vec3d sensor_buoy_at{300.0, 0.0, 100.0};
const vx_vec3d locator_buoy_at{300.0, 0.0, 0.0};

std::string sensor_buoys_rom_text(const char* file)
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The index of the first component of the definition in a vehicle file's component list (each
// "<c>" or "<c ...>" in order), which is its "c_<index>" record in a saved state; -1 when absent.
int sensor_buoys_component_index(const std::string& vehicle_text, const std::string& definition)
{
    const std::regex component("<c[ >]");
    int index = 0;
    for (auto it = std::sregex_iterator(vehicle_text.begin(), vehicle_text.end(), component);
         it != std::sregex_iterator(); ++it, ++index)
    {
        const std::string head = vehicle_text.substr(static_cast<std::size_t>(it->position()), 64);
        if (head.starts_with("<c d=\"" + definition + "\""))
            return index;
    }
    return -1;
}

// Record "c_<index>" of a saved state; empty when left out.
std::string sensor_buoys_record(const std::string& state, int index)
{
    const std::string name = "c_" + std::to_string(index);
    const std::size_t at = state.find("<" + name + " ") != std::string::npos ? state.find("<" + name + " ")
                                                                             : state.find("<" + name + ">");
    if (at == std::string::npos)
        return {};
    const std::size_t tag_end = state.find('>', at);
    if (tag_end != std::string::npos && state[tag_end - 1] == '/')
        return state.substr(at, tag_end + 1 - at);
    const std::size_t end = state.find("</" + name + ">", at);
    return state.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Attribute `key` of the first element `child` in the text; 0 when left out (a zero is not saved).
double sensor_buoys_value(const std::string& text, const std::string& child, const std::string& key = "value")
{
    const std::size_t at = text.find("<" + child);
    if (at == std::string::npos)
        return 0.0;
    const double value = server_test::attribute_after(text, at, child, key);
    return std::isnan(value) ? 0.0 : value;
}

// The number after ` key="` in the text; 0 when left out.
double sensor_buoys_key(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(" " + key + "=\"");
    return at == std::string::npos ? 0.0 : std::stod(text.substr(at + key.size() + 3));
}

class ServerSensorBuoys : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerSensorBuoys() : vehicle_end_to_end_server(sensor_buoys_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_sensor_buoys_");
        admin = std::make_unique<c_server_test_client>(m_folder + "a.key");
        write_config(admin->player_id());
        start();
        join(*admin, "Keeper");
    }
    void spawn(const char* file, const vx_vec3d& at)
    {
        admin->queue_requests(
            [file = std::string(file), at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(file.c_str());
                requests.push(std::move(request));
            });
    }
    // Events of the kind heard for the vehicle per server tick, from `from_tick` to `to_tick`.
    template <typename Event>
    std::map<std::uint32_t, std::uint32_t> heard_per_tick(std::uint32_t vehicle_id, std::uint32_t from_tick,
                                                          std::uint32_t to_tick)
    {
        std::map<std::uint32_t, std::uint32_t> per_tick;
        for (const auto& update : admin->rings().server_updates)
        {
            if (update->tick < from_tick || update->tick > to_tick)
                continue;
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == Event::kind_id &&
                    static_cast<const Event&>(*event).vehicle_id == vehicle_id)
                    ++per_tick[static_cast<std::uint32_t>(update->tick)];
            }
        }
        return per_tick;
    }
    std::string component(std::size_t vehicle, const char* file, const char* definition)
    {
        const int index = sensor_buoys_component_index(sensor_buoys_rom_text(file), definition);
        EXPECT_GE(index, 0) << definition;
        return sensor_buoys_record(state_file(spawned_id(vehicle)), index);
    }
    // The saved position of the vehicle's first body (its physics object's).
    vx_vec3d body_position(std::size_t vehicle)
    {
        const std::string state = state_file(spawned_id(vehicle));
        const std::size_t body = state.find("<b_0>");
        const std::size_t physics = state.find("<physics", body == std::string::npos ? 0 : body);
        const auto axis = [&](const char* name)
        {
            const double value = server_test::attribute_after(state, physics, "pos", name);
            return std::isnan(value) ? 0.0 : value;
        };
        return {axis("x"), axis("y"), axis("z")};
    }
    // The saved time of day, 0..1, from the saved minute and hour.
    double saved_time_of_day()
    {
        const std::string scene = file_text(m_folder + "saves/autosave_server/scene.xml");
        const auto read = [&](const char* name)
        {
            const double value = server_test::attribute_after(scene, 0, "game_data", name);
            return std::isnan(value) ? 0.0 : value;
        };
        return (read("hour") * 60.0 + read("minute")) / 1440.0;
    }

    std::unique_ptr<c_server_test_client> admin;
};

TEST_F(ServerSensorBuoys, TheBuoysSenseTheWorldAndEachOther)
{
    spawn("data/debris/sensor_buoy.xml", sensor_buoy_at);
    spawn("data/debris/locator_buoy.xml", locator_buoy_at);
    ASSERT_TRUE(all_added(*admin, 2)) << m_server->output();
    const std::uint32_t buoy = spawned_id(0);
    const std::uint32_t locator_vehicle = spawned_id(1);
    const std::uint32_t first_tick = heard_tick(*admin);

    ASSERT_TRUE(pump_server_ticks(*admin, ticks_in(std::chrono::seconds(5))));
    ASSERT_TRUE(save(*admin)) << m_server->output();
    const double first_temperature =
        sensor_buoys_value(component(0, "sensor_buoy.xml", "sensor_temperature"), "output_float_1");
    ASSERT_TRUE(pump_server_ticks(*admin, ticks_in(std::chrono::seconds(10))));
    ASSERT_TRUE(save(*admin)) << m_server->output();
    const std::uint32_t last_tick = heard_tick(*admin);

    const vx_vec3d at = body_position(0);
    const std::string altimeter = component(0, "sensor_buoy.xml", "sensor_altimeter");
    EXPECT_NEAR(sensor_buoys_value(altimeter, "output_float_1"), 0.0, 1.5) << altimeter;
    const std::string gps = component(0, "sensor_buoy.xml", "sensor_gps");
    EXPECT_NEAR(sensor_buoys_value(gps, "output_float_1"), at.x, 2.0) << gps;
    EXPECT_NEAR(sensor_buoys_value(gps, "output_float_2"), at.z, 2.0) << gps;
    const std::string clock = component(0, "sensor_buoy.xml", "sensor_clock");
    EXPECT_NEAR(sensor_buoys_value(clock, "output_float_1"), saved_time_of_day(), 1.0 / 600.0) << clock;
    const std::string tilt = component(0, "sensor_buoy.xml", "sensor_tilt");
    EXPECT_NEAR(sensor_buoys_value(tilt, "output_float_1"), 0.0, 0.05) << tilt;
    const double temperature =
        sensor_buoys_value(component(0, "sensor_buoy.xml", "sensor_temperature"), "output_float_1");
    EXPECT_TRUE(std::isfinite(temperature) && temperature > -40.0 && temperature < 60.0) << temperature;
    EXPECT_NEAR(temperature, first_temperature, 2.0);
    const std::string physics = component(0, "sensor_buoy.xml", "sensor_physics");
    const std::string channels = physics.substr(std::min(physics.find("<output_composite"), physics.size()));
    EXPECT_NEAR(sensor_buoys_key(channels, "01"), at.x, 3.0) << physics;
    EXPECT_NEAR(sensor_buoys_key(channels, "02"), at.y, 3.0) << physics;
    EXPECT_NEAR(sensor_buoys_key(channels, "03"), at.z, 3.0) << physics;

    const vx_vec3d from = body_position(1);
    const double apart = (at - from).length();
    const std::string radar = component(1, "locator_buoy.xml", "sensor_radar");
    EXPECT_NEAR(sensor_buoys_value(radar, "output_float_1"), apart, 3.0) << radar;
    // The locator stands fixed on its footing; its range finder meets the floating buoy's mast.
    const std::string laser = component(1, "locator_buoy.xml", "sensor_laser_distance");
    RecordProperty("laser_range_m", std::to_string(sensor_buoys_value(laser, "output_float_1")));
    RecordProperty("buoys_apart_m", std::to_string(apart));
    EXPECT_NEAR(sensor_buoys_value(laser, "output_float_1"), apart, 1.0) << laser;

    // Per second of game time: the locator's pulses and the radar's sightings of the buoy.
    const double seconds = static_cast<double>(last_tick - first_tick + 1) / 60.0;
    const auto pulses = heard_per_tick<c_server_to_client_event_update_transponder_locator>(
        locator_vehicle, first_tick, last_tick);
    const auto seen =
        heard_per_tick<c_server_to_client_event_activate_radar_detector>(buoy, first_tick, last_tick);
    std::uint32_t pulse_count = 0;
    for (const auto& [tick, count] : pulses)
        pulse_count += count;
    std::uint32_t most_in_a_tick = 0;
    for (const auto& [tick, count] : seen)
        most_in_a_tick = std::max(most_in_a_tick, count);
    RecordProperty("pulses_per_second", std::to_string(pulse_count / seconds));
    RecordProperty("sightings_per_second", std::to_string(static_cast<double>(seen.size()) / seconds));
    EXPECT_GE(pulse_count / seconds, 5.0);
    EXPECT_LE(pulse_count / seconds, 7.0);
    // In whole ticks: 45 to 60 sightings a second is 3 to 4 in every 4 ticks.
    const std::uint64_t ticks = last_tick - first_tick + 1;
    EXPECT_GE(seen.size() * 4, ticks * 3);
    EXPECT_LE(seen.size(), ticks);
    EXPECT_EQ(most_in_a_tick, 1u);
    for (std::size_t v = 0; v < 2; ++v)
    {
        EXPECT_FALSE(server_test::holds_nan(state_file(spawned_id(v)))) << state_file(spawned_id(v));
        EXPECT_EQ(state_file(spawned_id(v)).find("inf\""), std::string::npos);
    }

    // After a restart on the second save the locator pulses at the same rate.
    admin.reset();
    stop();
    admin = std::make_unique<c_server_test_client>(m_folder + "a.key");
    start();
    join(*admin, "Keeper");
    ASSERT_TRUE(all_added(*admin, 2)) << m_server->output();
    const std::uint32_t restarted = heard_tick(*admin);
    ASSERT_TRUE(pump_server_ticks(*admin, ticks_in(std::chrono::seconds(5))));
    const double again_seconds = static_cast<double>(heard_tick(*admin) - restarted) / 60.0;
    std::uint32_t again = 0;
    for (const auto& [tick, count] : heard_per_tick<c_server_to_client_event_update_transponder_locator>(
             spawned_id(1), restarted, heard_tick(*admin)))
        again += count;
    RecordProperty("pulses_per_second_after_restart", std::to_string(again / again_seconds));
    EXPECT_GE(again / again_seconds, 5.0);
    EXPECT_LE(again / again_seconds, 7.0);
}

} // namespace
