// A vehicle of many sprung wheels beside a fleet of motor launches, on the real program, as a
// joined admin sees it. A fresh server spawns the launches and a raft beside the admin and saves;
// the raft's saved file is replaced by a deck of our own carrying the wheels, and the server starts
// again on that save, then a third time on what the second start saved.
//
// ServerHeavyWheels/<wheels>/<launches>: 5,000 wheels are over the load's wheel cap (refused with
// one line); 1,024 are the most a vehicle may hold, over its share of the tick; 0 keeps the raft
// (the fleet alone, through the same restarts).
//
// Figures:
//   reference_updates_a_second  what the admin receives over 5 s with the launches and the raft
//   mean_updates_a_second, fewest_updates_a_second, longest_gap_ms  over MV_WHEELS_SECONDS
//                          (default 20) after the heavy vehicle was announced (or refused)
//   restart_gap_ms         the longest time between two updates from the second start's join
//                          until the heavy vehicle was announced (or refused)
//   third_mean_updates_a_second, third_fewest_updates_a_second, third_longest_gap_ms  the same
//                          run after a save and a third start (the vehicle restored from its save)
//   saved_vehicles         the vehicle files of the first save (the launches and the raft)
//   server_peak_mb         the server's peak resident memory in the second start
//   refused_lines, share_lines  console lines of the wheel cap and of the vehicle's share
//
// Run alone: server_app_bench --benchmark_filter=ServerHeavyWheels
// MV_RELEASE_SERVER_BINARY=build/release/server/program/marlinvale_server runs the release build.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "net/messages/client_to_server_requests.h"
#include "server/app/bench/bench_server_run.h"
#include "server/session/testing/c_server_test_client.h"
#include "tests/server_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

using server_bench::rate;
using server_test::clock_type;

constexpr std::chrono::milliseconds wheels_answer_limit{60000};
constexpr vx_vec3d heavy_position{260.0, 0.0, 40.0};

// A deck of hull block columns with a column of sprung wheels between each two.
std::string wheel_deck_text(std::uint32_t wheels)
{
    constexpr std::uint32_t rows = 64;
    const std::uint32_t columns = (wheels + rows - 1) / rows;
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vehicle data_version=\"3\" bodies_id=\"1\">"
        "<bodies><body unique_id=\"1\"><components>";
    std::uint32_t placed = 0;
    for (std::uint32_t c = 0; c <= columns; ++c)
    {
        for (std::uint32_t z = 0; z < rows; ++z)
        {
            const std::string at =
                "<vp x=\"" + std::to_string(2 * c) + "\" z=\"" + std::to_string(z) + "\"/>";
            text += "<c><o r=\"1,0,0,0,1,0,0,0,1\" bc=\"8C6A3F\" sc=\"6\">" + at + "</o></c>";
            if (c == columns || placed == wheels)
                continue;
            ++placed;
            text += "<c d=\"wheel_advanced_5_sus\"><o r=\"0,-1,0,1,0,0,0,0,1\" bc=\"303030\" sc=\"1\" "
                    "tire_type=\"2\"><vp x=\"" +
                    std::to_string(2 * c + 1) + "\" z=\"" + std::to_string(z) + "\"/></o></c>";
        }
    }
    return text + "</components></body></bodies></vehicle>";
}

// The longest time between two updates until the vehicle is announced (true) or `limit` passes.
bool announced_with_gap(c_server_test_client& client, server_bench::server_run& server, std::uint32_t id,
                        std::chrono::seconds limit, double& gap_ms)
{
    const auto end = clock_type::now() + limit;
    auto last = clock_type::now();
    gap_ms = 0.0;
    while (clock_type::now() < end)
    {
        client.pump();
        auto& updates = client.rings().server_updates;
        if (!updates.empty())
        {
            const auto now = clock_type::now();
            gap_ms = std::max(gap_ms, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        while (!updates.empty())
        {
            if (server_bench::added_vehicle(updates.pop_front()->events) == id)
                return true;
        }
        server.drain();
    }
    return false;
}

double peak_resident_mb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1.0;
}

// Spawns the launches in rows north of the heavy vehicle and a raft at its place; the raft's id.
std::uint32_t spawn_fleet(c_server_test_client& client, std::uint32_t launches)
{
    client.queue_requests(
        [&](c_client_to_server_request_queue& requests)
        {
            auto raft = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            raft->transform.set_translation(heavy_position);
            raft->file_path = vx_string("data/debris/raft.xml");
            requests.push(std::move(raft));
        });
    std::uint32_t id = 0;
    (void)client.pump_until(
        [&]
        {
            for (const auto& update : client.rings().server_updates)
                id = id != 0 ? id : server_bench::added_vehicle(update->events);
            return id != 0;
        },
        wheels_answer_limit);
    client.queue_requests(
        [launches](c_client_to_server_request_queue& requests)
        {
            for (std::uint32_t i = 0; i < launches; ++i)
            {
                auto launch = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                launch->transform.set_translation({150.0 + 15.0 * static_cast<double>(i % 20), 0.0,
                                                   80.0 + 15.0 * static_cast<double>(i / 20)});
                launch->file_path = vx_string("data/debris/motor_launch.xml");
                requests.push(std::move(launch));
            }
        });
    std::size_t added = 0;
    (void)client.pump_until(
        [&]
        {
            auto& updates = client.rings().server_updates;
            while (!updates.empty())
                added += server_bench::added_vehicles(updates.pop_front()->events).size();
            return added >= launches;
        },
        wheels_answer_limit);
    return id;
}

// The vehicle files (not their states) a save holds.
std::uint32_t saved_vehicle_files(const std::string& folder)
{
    std::uint32_t count = 0;
    std::error_code ec;
    for (const auto& file : std::filesystem::directory_iterator(
             std::filesystem::path(folder) / "saves/autosave_server/vehicles", ec))
    {
        if (file.path().filename().string().find("_state") == std::string::npos)
            ++count;
    }
    return count;
}

bool replace_vehicle_file(const std::string& folder, std::uint32_t id, const std::string& text)
{
    const std::string vehicles = "saves/autosave_server/vehicles/";
    user_data_folder_override() = vx_string(folder.c_str());
    vx_fair_mutex lock;
    const bool written =
        write_user_file_compressed(lock, vx_string((vehicles + std::to_string(id) + ".xml").c_str()),
                                   vx_string(std::string_view(text.data(), text.size())));
    user_data_folder_override().clear();
    std::filesystem::remove(std::filesystem::path(folder) / vehicles / (std::to_string(id) + "_state.xml"));
    return written;
}

void ServerHeavyWheels(benchmark::State& state)
{
    const auto wheels = static_cast<std::uint32_t>(state.range(0));
    const auto launches = static_cast<std::uint32_t>(state.range(1));
    const bool over_cap = wheels > 1024;
    const char* seconds_text = std::getenv("MV_WHEELS_SECONDS");
    const int run_seconds = seconds_text != nullptr ? std::max(3, std::atoi(seconds_text)) : 20;
    const auto wait_limit = std::chrono::seconds(over_cap ? 15 : 60);
    for (auto _ : state)
    {
        server_bench::server_folder folder("mv_wheels_", "MV_WHEELS_KEEP");
        const std::string key_file = folder.path + "keeper.key";
        auto client = std::make_unique<c_server_test_client>(key_file);
        std::ofstream(folder.path + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << folder.ports.port()
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(client->player_id()) << "\"/></admins></server_data>";
        server_bench::server_run server(folder, wheels_answer_limit);
        if (!server.start() || !server.join(*client))
        {
            state.SkipWithError("the server did not start or the admin could not join");
            break;
        }
        const std::uint32_t id = spawn_fleet(*client, launches);
        const std::filesystem::path state_path = std::filesystem::path(folder.path) /
                                                 "saves/autosave_server/vehicles" /
                                                 (std::to_string(id) + "_state.xml");
        bool saved = id != 0;
        for (int tries = 0; saved && tries < 20 && !std::filesystem::exists(state_path); ++tries)
            saved = server.save(*client);
        const rate reference = server_bench::measure(*client, server, 5);
        saved = saved && server.save(*client);
        server.drain();
        if (std::getenv("MV_WHEELS_VERBOSE") != nullptr)
            std::fprintf(stderr, "first start, console:\n%s\n", server.output().c_str());
        client.reset();
        server.stop();
        const std::uint32_t fleet_files = saved_vehicle_files(folder.path);
        // No wheels: the raft stays, the fleet's own figures.
        if (!saved || (wheels != 0 && !replace_vehicle_file(folder.path, id, wheel_deck_text(wheels))))
        {
            state.SkipWithError("the raft was not spawned, saved or replaced");
            break;
        }

        client = std::make_unique<c_server_test_client>(key_file);
        if (!server.start() || !server.join(*client))
        {
            state.SkipWithError("the server did not start again");
            break;
        }
        double restart_gap = 0.0;
        const bool loaded = announced_with_gap(*client, server, id, wait_limit, restart_gap);
        const rate heavy = server_bench::measure(*client, server, run_seconds);
        const double peak_mb = peak_resident_mb(server.pid());
        const bool saved_again = server.save(*client);
        server.drain();
        const std::string second_output = server.output();
        client.reset();
        server.stop();

        client = std::make_unique<c_server_test_client>(key_file);
        rate third;
        double third_gap = 0.0;
        if (server.start() && server.join(*client))
        {
            (void)announced_with_gap(*client, server, id, wait_limit, third_gap);
            third = server_bench::measure(*client, server, run_seconds / 2);
        }
        server.drain();
        const std::string third_output = server.output();
        client.reset();
        server.stop();
        std::fprintf(
            stderr, "second start, console (last part):\n%s\n",
            second_output.substr(second_output.size() > 3000 ? second_output.size() - 3000 : 0).c_str());

        state.counters["saved_vehicles"] = fleet_files;
        state.counters["loaded"] = loaded ? 1 : 0;
        state.counters["saved_again"] = saved_again ? 1 : 0;
        state.counters["reference_updates_a_second"] = reference.mean;
        state.counters["mean_updates_a_second"] = heavy.mean;
        state.counters["fewest_updates_a_second"] = heavy.fewest;
        state.counters["longest_gap_ms"] = heavy.longest_gap_ms;
        state.counters["restart_gap_ms"] = restart_gap;
        state.counters["third_mean_updates_a_second"] = third.mean;
        state.counters["third_fewest_updates_a_second"] = third.fewest;
        state.counters["third_longest_gap_ms"] = std::max(third.longest_gap_ms, third_gap);
        state.counters["server_peak_mb"] = peak_mb;
        state.counters["refused_lines"] =
            static_cast<double>(server_bench::count_of(second_output, "wheels, more than the cap"));
        state.counters["share_lines"] =
            static_cast<double>(server_bench::count_of(second_output, "over its share of the tick") +
                                server_bench::count_of(third_output, "over its share of the tick"));
    }
}
BENCHMARK(ServerHeavyWheels)
    ->Args({0, 20})
    ->Args({5000, 20})
    ->Args({1024, 20})
    ->Args({0, 200})
    ->Args({5000, 200})
    ->Args({1024, 200})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
