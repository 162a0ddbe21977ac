// The real server program with its default settings while every working part keeps its sound's
// state (label "soak": tools/dev.sh soak; MV_RELEASE_SERVER_BINARY names the build measured). Each
// run prints its figures.
//
// ServerSoundLaunchSoak: the motor launch and its dry twin, 50 m apart, saved 5 s and 30 s of game
// time after both are in the scene: the launch outruns its twin as it always did.
// ServerSoundLaunchCalmSoak: the same in calm weather, where both boats run further.
// ServerSoundFleetSoak: 200 motor launches, a parachute crate dropped from 200 m and the island's
// gate bell beside the player for ten minutes of the wall's time: the tick rate holds, the memory
// levels off after the first minute, the threads and open files stay as they were, the console
// names no error and no save holds a value that is not a number.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/boat_pair_server.h"
#include "server/session/testing/launch_field_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace
{

constexpr std::chrono::milliseconds sound_soak_answer_limit{120000};

// The saved place of a vehicle's first body (the state file's transform translation).
struct saved_place
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

saved_place saved_place_of(const std::string& text)
{
    const std::size_t state = text.find("<vehicle_state");
    return {server_test::attribute_after(text, state, "transform", "30"),
            server_test::attribute_after(text, state, "transform", "31"),
            server_test::attribute_after(text, state, "transform", "32")};
}

// The saved speed of the engine (the part that keeps "is_starting"); 0 when none is saved.
double saved_engine_rps(const std::string& text)
{
    const std::size_t flag = text.find(" is_starting=\"");
    if (flag == std::string::npos)
        return 0.0;
    const std::size_t tag = text.rfind('<', flag);
    const std::size_t value = text.find(" rps=\"", tag);
    if (value == std::string::npos || value > text.find('>', tag))
        return 0.0;
    return std::stod(text.substr(value + 6));
}

double ground_distance(const saved_place& a, const saved_place& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// One number of a process's /proc status ("Threads", "VmRSS"); 0 when absent.
std::uint64_t sound_soak_status_value(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.starts_with(key + ":"))
            return std::stoull(line.substr(key.size() + 1));
    }
    return 0;
}

std::size_t sound_soak_open_files(pid_t pid)
{
    std::error_code ec;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

// Lines of the console that name an error or a fault, in any case.
std::string sound_soak_error_lines(const std::string& output)
{
    std::string found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("error") != std::string::npos || lower.find("fault") != std::string::npos)
            found += line + "\n";
    }
    return found;
}

void sound_soak_figures(const std::string& text)
{
    std::cout << "[ figures  ] " << text << std::endl;
}

class ServerSoundLaunchSoak : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerSoundLaunchSoak() : boat_pair_server("mv_server_sound_launch_", sound_soak_answer_limit)
    {
        m_unpaced_ticks = true;
    }

    // How far each boat went: from its spawn to the save 30 s after both are in, and between the
    // saves at 5 s and 30 s.
    struct launch_pair_run
    {
        double launch_from_spawn = 0.0;
        double launch_between_saves = 0.0;
        double dry_from_spawn = 0.0;
        double dry_between_saves = 0.0;
    };

    // Spawns the launch at (230, 0, 40) and its dry twin 50 m on, saves 5 s and 30 s of game time
    // after both are in and prints the figures under `weather`.
    std::optional<launch_pair_run> run_launch_pair(const char* weather)
    {
        const saved_place launch_spawn{230.0, 0.0, 40.0};
        const saved_place dry_spawn{280.0, 0.0, 40.0};
        spawn("data/debris/motor_launch.xml", {launch_spawn.x, launch_spawn.y, launch_spawn.z});
        spawn("data/debris/motor_launch_dry.xml", {dry_spawn.x, dry_spawn.y, dry_spawn.z});
        if (!both_added(admin) || !pump_server_ticks(admin, 5 * 60) || !save(admin))
            return std::nullopt;
        const saved_place first = saved_place_of(state_file(spawned_id(0)));
        const saved_place dry_first = saved_place_of(state_file(spawned_id(1)));
        if (!pump_server_ticks(admin, 25 * 60) || !save(admin))
            return std::nullopt;
        const std::string launch_text = state_file(spawned_id(0));
        const std::string dry_text = state_file(spawned_id(1));
        const saved_place second = saved_place_of(launch_text);
        const saved_place dry_second = saved_place_of(dry_text);
        EXPECT_LT(std::fabs(second.y), 1.0) << "afloat";

        const launch_pair_run run{ground_distance(second, launch_spawn), ground_distance(second, first),
                                  ground_distance(dry_second, dry_spawn),
                                  ground_distance(dry_second, dry_first)};
        std::ostringstream out;
        out.precision(4);
        out << weather << ": launch " << run.launch_from_spawn << " m from its spawn at 30 s ("
            << run.launch_between_saves << " m between the saves at 5 s and 30 s); dry twin "
            << run.dry_from_spawn << " m (" << run.dry_between_saves << " m); moved by ("
            << second.x - launch_spawn.x << ", " << second.z - launch_spawn.z << ") and ("
            << dry_second.x - dry_spawn.x << ", " << dry_second.z - dry_spawn.z << "); engines at "
            << saved_engine_rps(launch_text) << " and " << saved_engine_rps(dry_text) << " rps";
        sound_soak_figures(out.str());
        return run;
    }
};

TEST_F(ServerSoundLaunchSoak, TheLaunchOutrunsItsDryTwinOverThirtySeconds)
{
    const std::optional<launch_pair_run> run = run_launch_pair("default weather");
    ASSERT_TRUE(run.has_value()) << m_server->output();
    EXPECT_GT(run->launch_between_saves, run->dry_between_saves + 10.0);
    expect_no_nan_in("saves");
    expect_no_nan_in("working_server");
}

// The same pair with the weather held by its override: no wind, no rain.
class ServerSoundLaunchCalmSoak : public ServerSoundLaunchSoak
{
protected:
    void SetUp() override
    {
        open_folder("mv_server_sound_launch_calm_");
        write_config(admin.player_id());
        set_config_switch("override_weather", true);
        start();
        join(admin, "Keeper");
    }
};

// With no swell against it the launch outruns its twin just as well. How far it gets in its first
// 30 s follows the world's sea (79 m on the suites' world, 84-110 m on others), so no
// distance is asked of it. Its dry twin is not still: its starter stays on and turns the propeller
// (about 4.3 rps), so it follows at 1-2 m/s.
TEST_F(ServerSoundLaunchCalmSoak, InCalmWeatherTheLaunchOutrunsItsDryTwinToo)
{
    const std::optional<launch_pair_run> run = run_launch_pair("calm weather");
    ASSERT_TRUE(run.has_value()) << m_server->output();
    EXPECT_GT(run->launch_between_saves, run->dry_between_saves + 10.0);
    expect_no_nan_in("saves");
    expect_no_nan_in("working_server");
}

class ServerSoundFleetSoak : public server_test::boat_pair_server
{
protected:
    static constexpr int fleet_size = 200;
    static constexpr std::chrono::seconds window{30};

    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerSoundFleetSoak() : boat_pair_server("mv_server_sound_fleet_", sound_soak_answer_limit) {}

    // The server's ticks heard a second over `time` of the wall's, and the updates received.
    std::pair<double, double> rates_over(std::chrono::milliseconds time)
    {
        // Read before the updates go: an empty ring reads tick 0.
        const std::uint32_t first_tick = heard_tick(admin);
        admin.rings().server_updates.clear_keeping_storage();
        const auto from = std::chrono::steady_clock::now();
        pump_for(admin, time);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        const double updates = static_cast<double>(admin.rings().server_updates.size());
        return {(heard_tick(admin) - first_tick) / seconds, updates / seconds};
    }
};

TEST_F(ServerSoundFleetSoak, TwoHundredLaunchesACrateAndTheGateBellKeepRateMemoryThreadsAndFiles)
{
    // The player waits on the start island, whose tile (and its gate and bell) it keeps loaded.
    admin.notify_waiting_to_spawn();
    for (int i = 0; i < fleet_size; ++i)
    {
        server_test::queue_motor_launch(admin, {230.0 + 25.0 * (i % 20), 0.0, 40.0 + 25.0 * (i / 20)});
        if (i % 10 == 9)
            pump_for(admin, std::chrono::milliseconds(50));
    }
    spawn("data/debris/parachute_crate.xml", {470.0, 200.0, 320.0});
    ASSERT_TRUE(all_added(admin, fleet_size + 1)) << m_server->output();

    const pid_t pid = m_server->pid();
    const bool pace_checked =
        server_binary() == server_test::release_server_binary() && std::getenv("MV_PACE_CHECKS") != nullptr;
    std::uint64_t rss_at_minute = 0;
    std::uint64_t threads_at_minute = 0;
    std::size_t files_at_minute = 0;
    double lowest_rate = 1e9;
    double highest_rate = 0.0;
    double worst_rss_change = 0.0;
    std::size_t last_files = 0;
    for (int stretch = 1; stretch <= 20; ++stretch)
    {
        const auto [ticks, updates] = rates_over(window);
        const std::uint64_t rss = sound_soak_status_value(pid, "VmRSS");
        const std::uint64_t threads = sound_soak_status_value(pid, "Threads");
        const std::size_t files = sound_soak_open_files(pid);
        std::ostringstream out;
        out.precision(4);
        out << "to " << stretch * window.count() << " s: " << ticks << " ticks/s, " << updates
            << " updates/s, " << rss << " KiB resident, " << threads << " threads, " << files
            << " open files";
        sound_soak_figures(out.str());
        if (pace_checked)
        {
            // A rate of 60 runs on a 16 ms period: 62.5 ticks a second.
            EXPECT_NEAR(ticks, 62.5, 1.0) << out.str();
        }
        // The first minute's two stretches set the levels; five minutes hold the memory within 2 %.
        if (stretch == 2)
        {
            rss_at_minute = rss;
            threads_at_minute = threads;
            files_at_minute = files;
        }
        if (stretch > 2)
        {
            lowest_rate = std::min(lowest_rate, ticks);
            highest_rate = std::max(highest_rate, ticks);
            EXPECT_LE(threads, threads_at_minute) << out.str();
            // The periodic save (every 36,000 loop passes, about 9.6 minutes in) holds its file
            // open for a moment: one over the minute's count at most, and none once it is done.
            EXPECT_LE(files, files_at_minute + 1) << out.str();
            last_files = files;
            const double change = (static_cast<double>(rss) - static_cast<double>(rss_at_minute)) /
                                  static_cast<double>(rss_at_minute);
            worst_rss_change = std::max(worst_rss_change, std::fabs(change));
            if (stretch <= 10)
                EXPECT_LE(std::fabs(change), 0.02) << out.str();
        }
    }
    EXPECT_LE(last_files, files_at_minute) << "open files after ten minutes";
    std::ostringstream out;
    out.precision(4);
    out << "after the first minute: " << lowest_rate << "-" << highest_rate
        << " ticks/s; resident memory at most " << 100.0 * worst_rss_change << " % from " << rss_at_minute
        << " KiB";
    sound_soak_figures(out.str());

    ASSERT_TRUE(save(admin)) << m_server->output();
    EXPECT_EQ(sound_soak_error_lines(m_server->output()), "");
    expect_no_nan_in("saves");
    expect_no_nan_in("working_server");
}

} // namespace
