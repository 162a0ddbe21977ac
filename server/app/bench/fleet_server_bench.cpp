// The real program under a fleet, as joined players see it: an add-on of the bench's own
// ("fleet/" beside this file) spawns motor launches on the sea (ServerFleet/boats) or creatures on
// the land (ServerFleet/creatures) beside the first player, a few a tick; once the fleet is placed
// and has settled, the players' updates and the process are measured over a window. The extra
// players join beside the first and keep their movement inputs changing every pump.
//
// MV_FLEET_SIZE sets the fleet (default 1000), MV_FLEET_PLAYERS the joined players (default 1),
// MV_FLEET_SECONDS the window (default 10), MV_FLEET_SETTLE_SECONDS the time between the fleet's
// placing and the window (default 5; the physics rate adapts after a minute). MV_FLEET_KEEP keeps the
// server's folder, with what the server printed in "server_output.txt". MV_FLEET_PHYSICS_RATE (60,
// 120 or 180) fixes the server's physics substep rate; by default it adapts to the load and may
// change level between windows. MV_FLEET_VEHICLE_THREADS sets the server's vehicle threads (by
// default the server's own count). MV_FLEET_SERVER_CPUS ("0-7", "0,2,4-6") starts the server on
// those cores alone, as a machine of that many cores with its players' clients elsewhere (run the
// bench itself on the other cores, e.g. under taskset); by default it shares the bench's.
//
// Figures:
//   updates_a_second, fewest_updates_a_second  what the first player receives over the window
//   cores              the process's CPU seconds over the window's wall seconds
//   main_thread_cores  the same for the program's main (tick) thread alone
//   main_us_per_boat_tick  the main thread's CPU time per update received, per boat loaded
//   main_ms_a_tick, physics_ms_a_tick  the CPU time of the main thread, and of the thread that
//                      steps the physics, per update received
//   rss_mb             the program's resident memory at the end of the window
//   loaded             the vehicles (boats) announced to the first player before the window
//
// Run alone: server_app_bench --benchmark_filter=ServerFleet

#include "game/session/testing/c_server_test_client.h"
#include "server/app/bench/bench_server_run.h"
#include "server/app/bench/process_cpu_seconds.h"

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds fleet_answer_limit{60000};
constexpr const char* fleet_addon = "data/missions/fleet/";

int environment_count(const char* name, int fallback, int least)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::max(least, std::atoi(text)) : fallback;
}

// CPU seconds of one thread of the process, from its task's stat file (the same fields).
double thread_cpu_seconds(pid_t pid, pid_t tid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size())
        return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14 || i == 15)
            ticks += std::stoull(field);
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The first thread of the process with this name, or 0.
pid_t thread_named(pid_t pid, const std::string& name)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name)
            return static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
    }
    return 0;
}

double resident_mb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0.0;
}

// The configuration's fixed physics rate from MV_FLEET_PHYSICS_RATE, or nothing (the rate adapts).
std::string physics_rate_attribute()
{
    const int rate = environment_count("MV_FLEET_PHYSICS_RATE", 0, 0);
    if (rate != 60 && rate != 120 && rate != 180)
        return {};
    return " physics_timestep=\"" + std::to_string(rate) + "\"";
}

// The configuration's vehicle thread count from MV_FLEET_VEHICLE_THREADS, or nothing.
std::string vehicle_threads_attribute()
{
    const int threads = environment_count("MV_FLEET_VEHICLE_THREADS", 0, 0);
    if (threads <= 0)
        return {};
    return " vehicle_tick_threads=\"" + std::to_string(std::min(threads, 64)) + "\"";
}

// The add-on with its count and kind, the launch as "data/vehicles/launch.xml" and the
// configuration naming both, its add-on caps raised to the fleet.
void prepare_folder(const server_bench::server_folder& folder, const std::string& mode, int size, int players)
{
    const std::filesystem::path source = std::filesystem::path(MV_SOURCE_DIR) / "server/app/bench/fleet";
    std::filesystem::create_directories(folder.path + fleet_addon);
    std::filesystem::create_directories(folder.path + "data/vehicles");
    std::filesystem::copy_file(source / "playlist.xml", folder.path + fleet_addon + "playlist.xml");
    std::string script = server_bench::file_text(source / "script.lua");
    script = std::regex_replace(script, std::regex("local fleet_size = [0-9]+"),
                                "local fleet_size = " + std::to_string(size));
    script =
        std::regex_replace(script, std::regex("local mode = \"[a-z]+\""), "local mode = \"" + mode + "\"");
    std::ofstream(folder.path + fleet_addon + "script.lua", std::ios::binary) << script;
    std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/motor_launch.xml",
                               folder.path + "data/vehicles/launch.xml");
    std::ofstream(folder.path + "server_config.xml", std::ios::binary)
        << "<server_data port=\"" << folder.ports.port() << "\" password=\"Harbour\" max_players=\""
        << std::clamp(players + 1, 4, 32) << "\" addon_vehicles_max=\"" << size
        << "\" all_addons_vehicles_max=\"" << size << "\" addon_creatures_max=\"" << size
        << "\" all_addons_creatures_max=\"" << size << "\" addon_loaded_objects_max=\"" << size << "\""
        << physics_rate_attribute() << vehicle_threads_attribute()
        << "><playlists><path path=\"data/missions/fleet\"/></playlists></server_data>";
}

// What the first player received while pumping.
struct pumped
{
    std::size_t updates = 0;
    std::size_t added_vehicles = 0;
};

// Pumps every client (the extra players' movement alternating) and counts the first one's updates
// and vehicle announcements, until `done` or the limit.
template <typename done_type>
pumped pump_fleet(std::vector<std::unique_ptr<c_server_test_client>>& clients,
                  server_bench::server_run& server, std::chrono::milliseconds limit, done_type done)
{
    pumped got;
    const auto end = server_test::clock_type::now() + limit;
    std::uint32_t turn = 0;
    while (server_test::clock_type::now() < end && !done(got))
    {
        ++turn;
        for (std::size_t i = 0; i < clients.size(); ++i)
        {
            if (i != 0)
                clients[i]->set_input_move({(turn / 30) % 2 == 0 ? 1.0f : -1.0f, 0.0f, 0.0f, 0.0f});
            clients[i]->pump();
        }
        auto& updates = clients.front()->rings().server_updates;
        while (!updates.empty())
        {
            ++got.updates;
            got.added_vehicles += server_bench::added_vehicles(updates.pop_front()->events).size();
        }
        for (std::size_t i = 1; i < clients.size(); ++i)
            clients[i]->rings().server_updates.destroy();
        server.drain();
    }
    return got;
}

// The cores of a list such as "0-7" or "0,2,4-6", or nothing when the text is not one.
std::optional<cpu_set_t> core_list(const std::string& text)
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    std::istringstream parts(text);
    std::string part;
    bool any = false;
    while (std::getline(parts, part, ','))
    {
        std::istringstream range(part);
        int first = 0;
        int last = 0;
        char dash = 0;
        if (!(range >> first))
            return std::nullopt;
        last = first;
        if (range >> dash && (dash != '-' || !(range >> last)))
            return std::nullopt;
        if (first < 0 || last < first || last >= CPU_SETSIZE)
            return std::nullopt;
        for (int core = first; core <= last; ++core)
            CPU_SET(core, &cores);
        any = true;
    }
    return any ? std::optional<cpu_set_t>(cores) : std::nullopt;
}

// Starts the server, on the cores MV_FLEET_SERVER_CPUS lists when set: this thread takes them for
// the start, so that the server's process inherits them, and then goes back to its own.
bool start_server(server_bench::server_run& server)
{
    const char* text = std::getenv("MV_FLEET_SERVER_CPUS");
    if (text == nullptr)
        return server.start();
    const std::optional<cpu_set_t> cores = core_list(text);
    cpu_set_t own;
    if (!cores || sched_getaffinity(0, sizeof own, &own) != 0 ||
        sched_setaffinity(0, sizeof *cores, &*cores) != 0)
    {
        std::fprintf(stderr, "MV_FLEET_SERVER_CPUS=\"%s\" is not a list of this machine's cores\n", text);
        return false;
    }
    const bool started = server.start();
    (void)sched_setaffinity(0, sizeof own, &own);
    return started;
}

void ServerFleet(benchmark::State& state, const std::string& mode)
{
    const int size = environment_count("MV_FLEET_SIZE", 1000, 1);
    const int players = environment_count("MV_FLEET_PLAYERS", 1, 1);
    const int seconds = environment_count("MV_FLEET_SECONDS", 10, 3);
    const int settle = environment_count("MV_FLEET_SETTLE_SECONDS", 5, 1);
    for (auto _ : state)
    {
        server_bench::server_folder folder("mv_fleet_", "MV_FLEET_KEEP");
        prepare_folder(folder, mode, size, players);
        server_bench::server_run server(folder, fleet_answer_limit);
        std::vector<std::unique_ptr<c_server_test_client>> clients;
        clients.push_back(std::make_unique<c_server_test_client>(folder.path + "keeper.key"));
        if (!start_server(server) || !server.join(*clients.front()))
        {
            state.SkipWithError("the server did not start or the player could not join");
            break;
        }
        for (int i = 1; i < players; ++i)
        {
            clients.push_back(
                std::make_unique<c_server_test_client>(folder.path + "player" + std::to_string(i) + ".key"));
            if (!server.join(*clients.back()))
            {
                state.SkipWithError("an extra player could not join");
                break;
            }
        }
        const auto spawned = [&](const pumped&)
        { return server.output().find("fleet spawned") != std::string::npos; };
        std::size_t loaded = pump_fleet(clients, server, std::chrono::seconds(180), spawned).added_vehicles;
        // The fleet loads and settles: boats until every one is announced (at most three minutes).
        const auto all_loaded = [&](const pumped& got)
        { return mode != "boats" || loaded + got.added_vehicles >= static_cast<std::size_t>(size); };
        loaded += pump_fleet(clients, server, std::chrono::seconds(180), all_loaded).added_vehicles;
        const auto never = [](const pumped&) { return false; };
        (void)pump_fleet(clients, server, std::chrono::seconds(settle), never);

        const pid_t pid = server.pid();
        const double cpu_before = process_cpu_seconds(pid);
        const double main_before = thread_cpu_seconds(pid, pid);
        const pid_t physics = thread_named(pid, "physics");
        const double physics_before = physics != 0 ? thread_cpu_seconds(pid, physics) : 0.0;
        const auto start = server_test::clock_type::now();
        std::size_t fewest = SIZE_MAX;
        std::size_t total = 0;
        for (int second = 0; second < seconds; ++second)
        {
            const std::size_t received = pump_fleet(clients, server, std::chrono::seconds(1), never).updates;
            fewest = std::min(fewest, received);
            total += received;
        }
        const double wall = std::chrono::duration<double>(server_test::clock_type::now() - start).count();
        state.counters["updates_a_second"] = static_cast<double>(total) / wall;
        state.counters["fewest_updates_a_second"] = static_cast<double>(fewest);
        state.counters["cores"] = (process_cpu_seconds(pid) - cpu_before) / wall;
        const double main_seconds = thread_cpu_seconds(pid, pid) - main_before;
        state.counters["main_thread_cores"] = main_seconds / wall;
        if (total > 0)
        {
            state.counters["main_ms_a_tick"] = main_seconds * 1e3 / static_cast<double>(total);
            if (physics != 0)
                state.counters["physics_ms_a_tick"] =
                    (thread_cpu_seconds(pid, physics) - physics_before) * 1e3 / static_cast<double>(total);
        }
        // One update a tick: the main thread's time per tick, per vehicle of the fleet.
        if (mode == "boats" && total > 0 && loaded > 0)
            state.counters["main_us_per_boat_tick"] =
                main_seconds * 1e6 / static_cast<double>(total) / static_cast<double>(loaded);
        state.counters["rss_mb"] = resident_mb(pid);
        state.counters["loaded"] = static_cast<double>(loaded);
        // What the server printed, beside its kept folder.
        server.drain();
        std::ofstream(folder.path + "server_output.txt", std::ios::binary) << server.output();
        clients.clear();
        server.stop();
    }
}

BENCHMARK_CAPTURE(ServerFleet, boats, std::string("boats"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ServerFleet, creatures, std::string("creatures"))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
