// The server program as an administrator sees it: start-up time on an empty folder, and the CPU
// an idle server takes, with no player and with one joined client that only keeps its 60 Hz
// request messages going. Each figure is also reported as a share of its goal (start-up 1 s, idle
// 1% of one core). The idle window is MV_IDLE_SECONDS seconds (default 60).

#include "engine/platform/files.h"
#include "server/app/bench/bench_server_run.h"
#include "server/app/bench/process_cpu_seconds.h"
#include "tests/server_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

using server_test::clock_type;
using server_test::server_process;

// The goals only scale the percent_of_goal counters: 100 means exactly at the goal, less is
// better. A run above its goal is reported but not failed.
constexpr double start_goal_ms = 1000.0;
constexpr double idle_goal_percent = 1.0;

// Owns what one server run needs on disk and its port. Each benchmark declares it before the
// server, so it is destroyed after the server object.
struct server_folder
{
    // The trailing slash lets callers append a bare file name to path.
    server_folder() : path(platform::make_temp_folder("mv_server_bench_") + "/") {}
    ~server_folder()
    {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
    server_test::port_lease ports;
};

// An empty folder but for a configuration that names a free port.
std::vector<std::string> start_in(const server_folder& folder)
{
    // The stream is a temporary, closed at the end of this statement, so the configuration is on
    // disk before a caller can launch the server.
    std::ofstream(folder.path + "server_config.xml")
        << "<server_data port=\"" << folder.ports.port() << "\"/>";
    return {"+server_dir", folder.path, "+bind_ip", "127.0.0.1"};
}

// Times a fresh process in a fresh folder on each iteration, from launch until the ready line is
// seen in its output.
void ServerStartUpToCreated(benchmark::State& state)
{
    double total_ms = 0.0;
    for (auto _ : state)
    {
        // Making the folder and its configuration is not start-up work, so it stays out of the
        // library's timing.
        state.PauseTiming();
        server_folder folder;
        const std::vector<std::string> arguments = start_in(folder);
        state.ResumeTiming();
        // start_ms comes from this clock rather than the library's timer, so shutdown and folder
        // removal never enter it.
        const auto start = clock_type::now();
        server_process server(MV_SERVER_BINARY, arguments);
        // The limit is ten times the goal, so a slow start is still measured.
        if (!server.wait_for_output("Server created.\n", std::chrono::milliseconds(10000)))
        {
            state.SkipWithError("the server did not start");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        total_ms += std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        state.PauseTiming();
        server.signal(SIGTERM);
        (void)server.wait_exit(std::chrono::milliseconds(3000));
        state.ResumeTiming();
    }
    // For example, 2500 ms over 5 iterations gives a mean of 500 ms, which is 50 percent of the
    // goal.
    const double mean_ms = total_ms / static_cast<double>(state.iterations());
    state.counters["start_ms"] = mean_ms;
    state.counters["percent_of_goal"] = 100.0 * mean_ms / start_goal_ms;
}
BENCHMARK(ServerStartUpToCreated)->Iterations(5)->Unit(benchmark::kMillisecond);

void ServerIdleCpu(benchmark::State& state)
{
    const char* text = std::getenv("MV_IDLE_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 60;
    for (auto _ : state)
    {
        server_folder folder;
        server_process server(MV_SERVER_BINARY, start_in(folder));
        if (!server.wait_for_output("Server created.\n", std::chrono::milliseconds(10000)))
        {
            state.SkipWithError("the server did not start");
            break;
        }
        // Let start-up work settle before measuring.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The reading is cumulative since the process began, start-up included, so only the
        // difference of two readings describes the window.
        const double before = process_cpu_seconds(server.pid());
        const auto start = clock_type::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double used = process_cpu_seconds(server.pid()) - before;
        // Dividing by measured time, not by the requested seconds, allows for a sleep that
        // overruns.
        const double wall = std::chrono::duration<double>(clock_type::now() - start).count();
        // For example, 0.3 s of CPU in 60 s is 0.5 percent of one core, or 50 percent of the goal.
        // Threads add up, so several busy ones can exceed 100.
        const double percent = 100.0 * used / wall;
        state.counters["idle_cpu_percent"] = percent;
        state.counters["percent_of_goal"] = 100.0 * percent / idle_goal_percent;
        server.signal(SIGTERM);
        (void)server.wait_exit(std::chrono::milliseconds(3000));
    }
}
// The counters are assigned, not summed, so a single long iteration is what they report.
BENCHMARK(ServerIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

void ServerIdleCpuOneClient(benchmark::State& state)
{
    const char* text = std::getenv("MV_IDLE_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 60;
    for (auto _ : state)
    {
        server_bench::server_folder folder("mv_server_bench_");
        std::ofstream(folder.path + "server_config.xml")
            << "<server_data port=\"" << folder.ports.port() << "\" password=\"Harbour\"/>";
        server_bench::server_run server(folder, std::chrono::milliseconds(20000));
        c_server_test_client client;
        if (!server.start() || !server.join(client))
        {
            state.SkipWithError("the server did not start or the client could not join");
            break;
        }
        // The condition never holds, so each call pumps until its 100 ms limit, and the window may
        // end slightly late. A plain sleep here would leave the client unpumped.
        const auto pump_for = [&](std::chrono::seconds window)
        {
            const auto end = clock_type::now() + window;
            while (clock_type::now() < end)
            {
                (void)client.pump_until([] { return false; }, std::chrono::milliseconds(100));
                // Counted by nobody: dropped so that the client's memory stays flat.
                auto& updates = client.rings().server_updates;
                while (!updates.empty())
                    (void)updates.pop_front();
                server.drain();
            }
        };
        // Settling also goes through the pump, which keeps the client active while the work of
        // joining falls outside the window.
        pump_for(std::chrono::seconds(1));
        // The client runs in the benchmark's own process, so its CPU time is not part of this
        // figure.
        const double before = process_cpu_seconds(server.pid());
        const auto start = clock_type::now();
        pump_for(std::chrono::seconds(seconds));
        const double used = process_cpu_seconds(server.pid()) - before;
        const double wall = std::chrono::duration<double>(clock_type::now() - start).count();
        const double percent = 100.0 * used / wall;
        state.counters["idle_cpu_percent"] = percent;
        state.counters["percent_of_goal"] = 100.0 * percent / idle_goal_percent;
        server.stop();
    }
}
BENCHMARK(ServerIdleCpuOneClient)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
