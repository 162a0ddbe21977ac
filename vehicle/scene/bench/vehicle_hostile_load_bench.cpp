// Load and attach of large vehicle files against their size, each in a child process of its own
// so that its peak memory can be read: BM_HostileLoad/<kind>/<size>.
//
// kind 0: <size> bodies of one block each. kind 1: 1,000 one-block bodies with <size> wires
// between them. kind 2: a hollow box hull of the game's blocks, <size> m wide and long and 15 m
// high, one block thick, in one body.
//
// Counters: file_kb; load_ms (load_from_data, as the "vehicle_save" worker runs it, with the attach
// plan it ends with); attach_ms (attach_to_scene, on the tick thread); peak_mb (the child's peak resident
// memory above what it held with its physics world made); and per KB of file: load_us_per_kb, peak_kb_per_kb.
// refused is 1 when the load refused the vehicle.

#include "engine/physics/vx_physics_scene.h"
#include "vehicle/scene/bench/rom_bench_definitions.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

std::string hostile_block(int x, int y, int z)
{
    return "<c d=\"01_block\"><o><vp x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" z=\"" +
           std::to_string(z) + "\"/></o></c>";
}

std::string hostile_text(std::int64_t kind, std::int64_t size)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><vehicle data_version="3"><bodies>)";
    if (kind == 2)
    {
        const int side = static_cast<int>(size) * 4;
        const int high = 60;
        text += "<body><components>";
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < high; ++y)
                for (int z = 0; z < side; ++z)
                {
                    const bool shell =
                        x == 0 || x == side - 1 || y == 0 || y == high - 1 || z == 0 || z == side - 1;
                    if (shell)
                        text += hostile_block(x - side / 2, y - high / 2, z - side / 2);
                }
        return text + "</components></body></bodies></vehicle>";
    }
    const std::int64_t bodies = kind == 0 ? size : 1000;
    for (std::int64_t b = 0; b < bodies; ++b)
        text += "<body><components>" +
                hostile_block(static_cast<int>(b % 200) - 100, static_cast<int>(b / 200), 0) +
                "</components></body>";
    text += "</bodies><logic_node_links>";
    const std::int64_t wires = kind == 1 ? size : 0;
    for (std::int64_t w = 0; w < wires; ++w)
    {
        const std::int64_t a = w % bodies;
        const std::int64_t b = (w * 7 + 1) % bodies;
        text += "<logic_node_link type=\"1\"><voxel_pos_0 x=\"" + std::to_string(a % 200 - 100) + "\" y=\"" +
                std::to_string(a / 200) + "\"/><voxel_pos_1 x=\"" + std::to_string(b % 200 - 100) +
                "\" y=\"" + std::to_string(b / 200) + "\"/></logic_node_link>";
    }
    return text + "</logic_node_links></vehicle>";
}

long hostile_resident_kb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct hostile_result
{
    double load_ms = 0.0;
    double attach_ms = 0.0;
    long start_kb = 0;
    int refused = 0;
};

// Loads and attaches the text in a child process; false when the child failed.
bool hostile_measure(const std::string& text, c_component_definition_library& definitions,
                     hostile_result& result, long& peak_kb)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        close(channel[0]);
        hostile_result measured;
        rom_bench_quiet_log log;
        vx_physics_scene physics;
        physics.init_world();
        physics.execute_events();
        measured.start_kb = hostile_resident_kb();
        c_scene_vehicle vehicle{vx_mat4d()};
        vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
        vehicle_load_inputs inputs;
        inputs.definitions = &definitions;
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        inputs.body_builds = &builds;
        inputs.log = &log;
        inputs.memory_budget = 0;
        const auto start = std::chrono::steady_clock::now();
        vehicle.load_from_data(inputs);
        const auto loaded = std::chrono::steady_clock::now();
        measured.refused = vehicle.load_failed ? 1 : 0;
        if (!vehicle.load_failed)
        {
            vehicle_scene_links links;
            links.physics = &physics;
            links.body_builds = &builds;
            links.log = &log;
            vehicle.attach_to_scene(links);
        }
        const auto attached = std::chrono::steady_clock::now();
        measured.load_ms = std::chrono::duration<double, std::milli>(loaded - start).count();
        measured.attach_ms = std::chrono::duration<double, std::milli>(attached - loaded).count();
        const bool sent = write(channel[1], &measured, sizeof measured) == sizeof measured;
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    const bool read_whole = read(channel[0], &result, sizeof result) == sizeof result;
    close(channel[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !read_whole || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    peak_kb = usage.ru_maxrss - result.start_kb;
    return true;
}

void BM_HostileLoad(benchmark::State& state)
{
    const std::int64_t kind = state.range(0);
    const std::string text = hostile_text(kind, state.range(1));
    c_component_definition_library& definitions =
        kind == 2 ? rom_bench_definitions() : fixture_vehicles::definitions();
    hostile_result result;
    long peak_kb = 0;
    for (auto _ : state)
    {
        if (!hostile_measure(text, definitions, result, peak_kb))
        {
            state.SkipWithError("the child failed");
            return;
        }
        state.SetIterationTime((result.load_ms + result.attach_ms) / 1000.0);
    }
    const double file_kb = static_cast<double>(text.size()) / 1024.0;
    state.counters["file_kb"] = file_kb;
    state.counters["load_ms"] = result.load_ms;
    state.counters["attach_ms"] = result.attach_ms;
    state.counters["peak_mb"] = static_cast<double>(peak_kb) / 1024.0;
    state.counters["load_us_per_kb"] = result.load_ms * 1000.0 / file_kb;
    state.counters["peak_kb_per_kb"] = static_cast<double>(peak_kb) / file_kb;
    state.counters["refused"] = result.refused;
}
BENCHMARK(BM_HostileLoad)
    ->Args({0, 1000})
    ->Args({0, 1024})
    ->Args({0, 32000})
    ->Args({1, 1000})
    ->Args({1, 32000})
    ->Args({2, 15})
    ->Args({2, 30})
    ->Args({2, 60})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
