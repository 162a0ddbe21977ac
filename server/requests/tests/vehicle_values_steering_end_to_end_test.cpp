// The real server program with its default settings. Hostile values: our own vehicle files with
// hostile values written into their components (an engine, a gearbox, a solid rocket, a sprung
// wheel, a hinge, a winch), spawned by an admin, each give their line naming the key, the value read and
// the value used; the save holds no "nan" or "inf". The copies live in a "rom/" of the test's own
// (the checkout's, linked, beside them). A restart on that save with hostile values written into
// the saved states (the rocket's fuel counts, the launch's shaft speed and engine temperature)
// gives their lines, the fuel is not wrapped into a charge, and the next save holds no "nan" or
// "inf" either. The steered car: our own car with its front
// wheels' steering at 1, spawned on the flat top of the base island, turns through a quarter turn
// within 30 s of the server's ticks.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <regex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds hostile_answer_limit{20000};

// Values written into the first `<c d="definition">` of a vehicle file: attributes of its `<o>`.
struct hostile_component
{
    const char* definition;
    std::vector<std::pair<std::string, std::string>> values;
};

struct hostile_file
{
    // The file of ours it starts from (rom/data/debris/) and the copy's name.
    const char* source;
    const char* name;
    std::vector<hostile_component> components;
};

// `text` with the values set on the `<o>` of the first component of `definition`, any earlier
// value of the same key dropped; unchanged when there is no such component.
std::string with_values(const std::string& text, const hostile_component& component)
{
    const std::size_t c = text.find(std::string("<c d=\"") + component.definition + "\">");
    const std::size_t o = c == std::string::npos ? std::string::npos : text.find("<o ", c);
    if (o == std::string::npos)
        return text;
    const std::size_t end = text.find('>', o);
    std::string tag = text.substr(o, end - o);
    for (const auto& [key, value] : component.values)
    {
        tag = std::regex_replace(tag, std::regex(" " + key + "=\"[^\"]*\""), "");
        tag.insert(2, " " + key + "=\"" + value + "\"");
    }
    return text.substr(0, o) + tag + text.substr(end);
}

// `text` with the values set on the element whose tag holds `marker` (a saved state's island or
// component), earlier values of the same keys dropped; unchanged when no tag holds it.
std::string with_tag_values(const std::string& text, const std::string& marker,
                            const std::vector<std::pair<std::string, std::string>>& values)
{
    const std::size_t hit = text.find(marker);
    const std::size_t at = hit == std::string::npos ? std::string::npos : text.rfind('<', hit);
    if (at == std::string::npos)
        return text;
    const std::size_t end = text.find('>', at);
    std::string tag = text.substr(at, end - at);
    const std::size_t name_end = tag.find(' ');
    for (const auto& [key, value] : values)
    {
        tag = std::regex_replace(tag, std::regex(" " + key + "=\"[^\"]*\""), "");
        tag.insert(name_end, " " + key + "=\"" + value + "\"");
    }
    return text.substr(0, at) + tag + text.substr(end);
}

const std::vector<hostile_file>& hostile_files()
{
    static const std::vector<hostile_file> files{
        {"motor_launch.xml",
         "hostile_launch.xml",
         {{"engine", {{"rps", "1e30"}, {"temp", "nan"}, {"throttle", "-3"}, {"rps_limit", "1e9"}}},
          {"torque_gearbox", {{"gear_ratio_1", "inf"}}}}},
        {"sounding_rocket.xml",
         "hostile_rocket.xml",
         {{"solid_rocket_small", {{"burn_rate", "1e30"}, {"fuel_factor", "-5"}}}}},
        {"steered_car.xml",
         "hostile_car.xml",
         {{"wheel_advanced_5_sus",
           {{"wheel_size", "1e30"},
            {"tyre_pressure", "-5"},
            {"grip_factor", "inf"},
            {"tire_type", "99"},
            {"rotation_speed", "-1e30"}}}}},
        {"crane_raft.xml",
         "hostile_crane.xml",
         {{"hinge_turntable", {{"input_velocity", "1e30"}, {"gear_ratio", "nan"}}}}},
        // The winch's speed apart: a vehicle's read gives one line per key.
        {"crane_raft.xml", "hostile_winch.xml", {{"winch", {{"input_velocity", "-1e30"}}}}},
    };
    return files;
}

class ServerVehicleValuesSteering : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerVehicleValuesSteering() : vehicle_end_to_end_server(hostile_answer_limit)
    {
        m_unpaced_ticks = true;
    }

    void SetUp() override
    {
        open_folder("mv_server_vehicle_values_");
        write_config(admin.player_id());
    }

    // A working folder for the program whose "rom/" is the checkout's with a folder of hostile
    // copies of our vehicle files ("data/hostile/").
    std::string hostile_working_folder()
    {
        const std::filesystem::path source(MV_SOURCE_DIR);
        const std::filesystem::path working = m_folder + "working";
        std::filesystem::create_directories(working / "rom/data/hostile");
        for (const auto& entry : std::filesystem::directory_iterator(source))
        {
            if (entry.path().filename() != "rom" && entry.path().filename() != "build")
                std::filesystem::create_directory_symlink(entry.path(), working / entry.path().filename());
        }
        for (const auto& entry : std::filesystem::directory_iterator(source / "rom"))
        {
            if (entry.path().filename() != "data")
                std::filesystem::create_directory_symlink(entry.path(),
                                                          working / "rom" / entry.path().filename());
        }
        for (const auto& entry : std::filesystem::directory_iterator(source / "rom/data"))
            std::filesystem::create_directory_symlink(entry.path(),
                                                      working / "rom/data" / entry.path().filename());
        for (const hostile_file& file : hostile_files())
        {
            std::string text = file_text((source / "rom/data/debris" / file.source).string());
            for (const hostile_component& component : file.components)
            {
                const std::string changed = with_values(text, component);
                EXPECT_NE(changed, text) << file.source << " holds no " << component.definition;
                text = changed;
            }
            std::ofstream(working / "rom/data/hostile" / file.name, std::ios::binary) << text;
        }
        return working.string();
    }

    void spawn(const std::string& file, const vx_vec3d& at)
    {
        admin.queue_requests(
            [file, at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(file.c_str());
                requests.push(std::move(request));
            });
    }

    // The path of the n-th spawned vehicle's state file in the save.
    [[nodiscard]] std::string state_path(std::size_t n) const
    {
        return m_folder + "saves/autosave_server/vehicles/" + std::to_string(spawned_id(n)) + "_state.xml";
    }

    // Every text file of the save and the inflated vehicle files hold no "nan" or "inf".
    void expect_no_nan_in_the_save()
    {
        const std::filesystem::path save = std::filesystem::path(m_folder) / "saves/autosave_server";
        std::uint32_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(save))
        {
            const std::string name = entry.path().filename().string();
            std::string text;
            if (!entry.is_regular_file())
                continue;
            if (entry.path().extension() == ".xml")
                text = file_text(entry.path().string());
            else if (name.ends_with(".xml.bin"))
            {
                user_data_folder_override() = vx_string(m_folder.c_str());
                vx_fair_mutex lock;
                vx_string inflated;
                const std::string relative =
                    std::filesystem::relative(entry.path(), m_folder).replace_extension("").string();
                ASSERT_TRUE(read_user_file_compressed(lock, vx_string(relative.c_str()), inflated))
                    << relative;
                text = std::string(inflated.view());
            }
            else
                continue;
            ++files;
            EXPECT_FALSE(server_test::holds_nan(text)) << entry.path();
        }
        // The scene and the four vehicles' files and states at least.
        EXPECT_GE(files, 9u);
    }

    c_server_test_client admin;
};

// A line the console is to show once: vehicle `n` spawned (n-th), the key, the value as read and the
// value used.
struct expected_line
{
    std::size_t vehicle;
    const char* key;
    const char* read;
    const char* used;
};

// The spawn's lines: the vehicle files' values (configuration and run-time parts alike).
const expected_line spawn_lines[] = {
    {0, "rps", "1e+30", "200"},
    {0, "temp", "nan", "0"},
    {0, "throttle", "-3", "0"},
    {0, "rps_limit", "1e+09", "100"},
    {0, "gear_ratio_1", "inf", "1"},
    {1, "burn_rate", "1e+30", "1"},
    {1, "fuel_factor", "-5", "0.01"},
    {2, "wheel_size", "1e+30", "8"},
    {2, "tyre_pressure", "-5", "0"},
    {2, "grip_factor", "inf", "1"},
    {2, "tire_type", "99", "1"},
    {2, "rotation_speed", "-1e+30", "-200"},
    {3, "input_velocity", "1e+30", "5"},
    {3, "gear_ratio", "nan", "3"},
    {4, "input_velocity", "-1e+30", "0.1"},
};

// The restart's lines: the values written into the saved states.
const expected_line restart_lines[] = {
    {0, "rps", "1e+30", "200"},
    {0, "temp", "nan", "0"},
    {1, "fuel_burned", "-5", "0"},
    {1, "fuel_capacity", "-1000000", "0"},
};

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST_F(ServerVehicleValuesSteering, HostileValuesGiveTheirLinesAndNoSaveHoldsNan)
{
    const std::string working = hostile_working_folder();
    start(working);
    join(admin, "Keeper");
    // On open water off the island, apart.
    double x = 200.0;
    for (const hostile_file& file : hostile_files())
    {
        spawn(std::string("data/hostile/") + file.name, {x, 0.5, 400.0});
        x += 60.0;
    }
    ASSERT_TRUE(all_added(admin, hostile_files().size())) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(admin, 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const auto expect_lines = [&](std::span<const expected_line> lines)
    {
        const std::string output = test_output();
        for (const expected_line& line : lines)
        {
            const std::string text = "vehicle " + std::to_string(spawned_id(line.vehicle)) + ": \"" +
                                     line.key + "\" read as " + line.read + "; " + line.used + " used\n";
            EXPECT_EQ(count_of(output, text), 1u) << text << output;
        }
        EXPECT_EQ(count_of(output, "\" read as "), lines.size()) << output;
    };
    expect_lines(spawn_lines);
    expect_no_nan_in_the_save();

    // The launch's shaft speed and engine temperature, the rocket's fuel counts.
    const std::string launch = state_path(0);
    const std::string rocket = state_path(1);
    std::string launch_state = file_text(launch);
    std::string rocket_state = file_text(rocket);
    ASSERT_NE(launch_state.find("<t_island_0 "), std::string::npos) << launch_state;
    ASSERT_NE(launch_state.find(" throttle_value="), std::string::npos) << launch_state;
    ASSERT_NE(rocket_state.find("<r_island_0 "), std::string::npos) << rocket_state;
    stop();
    launch_state = with_tag_values(launch_state, "<t_island_0 ", {{"rps", "1e30"}});
    launch_state = with_tag_values(launch_state, " throttle_value=", {{"temp", "nan"}});
    rocket_state =
        with_tag_values(rocket_state, "<r_island_0 ", {{"fuel_burned", "-5"}, {"fuel_capacity", "-1000000"}});
    std::ofstream(launch, std::ios::binary | std::ios::trunc) << launch_state;
    std::ofstream(rocket, std::ios::binary | std::ios::trunc) << rocket_state;

    c_server_test_client keeper;
    write_config(keeper.player_id());
    start(working);
    join(keeper, "Keeper");
    ASSERT_TRUE(keeper.pump_until([&] { return server_test::vehicle_added(keeper, spawned_id(1)); },
                                  hostile_answer_limit))
        << m_server->output();
    ASSERT_TRUE(pump_server_ticks(keeper, 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    expect_lines(restart_lines);
    expect_no_nan_in_the_save();
    // The fuel is not wrapped into a full charge: nothing of it is left to burn (a capacity of 0 is
    // left out of the save).
    const std::string refuelled = file_text(rocket);
    const double capacity = server_test::attribute_after(refuelled, 0, "r_island_0", "fuel_capacity");
    EXPECT_TRUE(std::isnan(capacity) || capacity == 0.0) << refuelled;
}

// A place on the base island's flat top (a 300 m square at 1.5 m about the origin) 30 m from its
// edges. The car backs along -z and bends towards +x on a circle of about 85 m: its quarter turn
// ends near (-35, 35), clear of the hangar, the gate, the crate and the fuel dock.
constexpr vx_vec3d flat_place{-120.0, 2.5, 120.0};
constexpr double flat_top = 1.5;
constexpr double flat_half = 150.0;

struct car_reading
{
    bool found = false;
    vx_vec3d position;
    // The heading about up, in radians, from the car's forward (+z) axis, and its up axis' height.
    double heading = 0.0;
    double up = 0.0;
};

// The first body's transform of a saved state: its "pos" and "rot" stand before its components;
// a component left out of the save reads 0 (the rotation's w 1).
car_reading car_read(const std::string& state)
{
    car_reading reading;
    const std::size_t body = state.find("<b_0>");
    if (body == std::string::npos)
        return reading;
    const std::size_t components = state.find("<c_", body);
    const std::string head =
        state.substr(body, components == std::string::npos ? std::string::npos : components - body);
    const auto value = [&](const char* element, const char* name, double absent)
    {
        const double read = server_test::attribute_after(head, 0, element, name);
        return std::isnan(read) ? absent : read;
    };
    reading.found = head.find("<pos ") != std::string::npos;
    reading.position = {value("pos", "x", 0.0), value("pos", "y", 0.0), value("pos", "z", 0.0)};
    const double x = value("rot", "x", 0.0);
    const double y = value("rot", "y", 0.0);
    const double z = value("rot", "z", 0.0);
    const double w = value("rot", "w", head.find("<rot ") == std::string::npos ? 1.0 : 0.0);
    // The rotated +z and +y axes.
    const double forward_x = 2.0 * (x * z + w * y);
    const double forward_z = 1.0 - 2.0 * (x * x + y * y);
    reading.heading = std::atan2(forward_x, forward_z);
    reading.up = 1.0 - 2.0 * (x * x + z * z);
    return reading;
}

TEST_F(ServerVehicleValuesSteering, TheSteeredCarTurnsAQuarterOnTheFlat)
{
    start();
    join(admin, "Keeper");
    spawn("data/debris/steered_car.xml", flat_place);
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    car_reading last = car_read(state_file(spawned_id(0)));
    ASSERT_TRUE(last.found) << state_file(spawned_id(0));
    // The wire sets the front wheels' steering, not their brake.
    EXPECT_EQ(count_of(state_file(spawned_id(0)), "<input_float_2 value=\"1\"/>"), 2u)
        << state_file(spawned_id(0));
    const std::uint32_t start_tick = heard_tick(admin);
    // A save every second of the server's ticks, the heading unwrapped from one to the next, for
    // up to 30 s of them (the wall's limit only guards against a stalled server).
    double turned = 0.0;
    std::uint32_t ticks = 0;
    std::string state;
    (void)save_until(
        admin,
        [&]
        {
            state = state_file(spawned_id(0));
            const car_reading now = car_read(state);
            double step = now.heading - last.heading;
            step -= std::round(step / (2.0 * std::numbers::pi)) * 2.0 * std::numbers::pi;
            turned += step;
            last = now;
            ticks = heard_tick(admin) - start_tick;
            return std::fabs(turned) >= std::numbers::pi / 2.0 || ticks >= ticks_in(std::chrono::seconds(30));
        },
        60, std::chrono::seconds(90));
    std::cout << "[ measured ] turned " << turned * 180.0 / std::numbers::pi << " degrees in " << ticks
              << " ticks; at " << last.position.x << " " << last.position.y << " " << last.position.z << "\n";
    EXPECT_GE(std::fabs(turned), std::numbers::pi / 2.0)
        << "turned " << turned * 180.0 / std::numbers::pi << " degrees in " << ticks << " ticks\n"
        << state;
    EXPECT_LE(ticks, ticks_in(std::chrono::seconds(30)) + 60);
    // Still on the flat, upright, having driven: the turn is the steering's, not a fall's.
    EXPECT_GT(last.position.y, flat_top);
    EXPECT_LT(std::fabs(last.position.x), flat_half);
    EXPECT_LT(std::fabs(last.position.z), flat_half);
    EXPECT_GT(last.up, 0.9);
    EXPECT_GT(std::hypot(last.position.x - flat_place.x, last.position.z - flat_place.z), 2.0);
    EXPECT_FALSE(server_test::holds_nan(state)) << state;
}

} // namespace
