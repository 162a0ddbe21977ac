// The game's own vehicles entering and leaving the scene on the tick thread, each freshly loaded
// whole: with the hulls its load prepared, and without them (the pieces collected again at
// attach). attach_percent and detach_percent are each call's time as a share of a 16.7 ms tick.
// Arguments: the vehicle (0 skiff, 1 raft, 2 open hull) and whether the prepared hulls are used.

#include "engine/physics/vx_physics_scene.h"
#include "vehicle/scene/bench/rom_bench_definitions.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

constexpr double rom_attach_tick_ns = 16.7e6;

std::string rom_attach_vehicle_text(std::int64_t which)
{
    const char* names[] = {"skiff.xml", "raft.xml", "open_hull.xml"};
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / names[which],
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_AttachLoadedRomVehicle(benchmark::State& state)
{
    const std::string text = rom_attach_vehicle_text(state.range(0));
    const bool prepared = state.range(1) != 0;
    vx_physics_scene physics;
    physics.init_world();
    physics.execute_events();
    rom_bench_quiet_log log;
    double attach_ns = 0.0;
    double detach_ns = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        c_scene_vehicle vehicle{vx_mat4d()};
        vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
        vehicle_load_inputs inputs;
        inputs.definitions = &rom_bench_definitions();
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        inputs.body_builds = &builds;
        inputs.log = &log;
        vehicle.load_from_data(inputs);
        vehicle_scene_links links;
        links.physics = &physics;
        links.body_builds = prepared ? &builds : nullptr;
        links.log = &log;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        vehicle.attach_to_scene(links);
        const auto middle = std::chrono::steady_clock::now();
        vehicle.detach_from_scene(links);
        const auto end = std::chrono::steady_clock::now();
        attach_ns += std::chrono::duration<double, std::nano>(middle - start).count();
        detach_ns += std::chrono::duration<double, std::nano>(end - middle).count();

        state.PauseTiming();
        physics.execute_events();
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["attach_percent"] = attach_ns / iterations / rom_attach_tick_ns * 100.0;
    state.counters["detach_percent"] = detach_ns / iterations / rom_attach_tick_ns * 100.0;
}
BENCHMARK(BM_AttachLoadedRomVehicle)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->ArgNames({"vehicle", "prepared"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
