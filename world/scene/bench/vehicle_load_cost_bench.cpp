// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// What loading an uploaded vehicle costs, by its counts: the worker's load (parse and build), the
// tick thread's attach (bodies into the physics world, then the first physics step) and the heap
// the loaded vehicle holds. The shapes separate the weights of the upload cost model
// (game/logic/vehicle_upload_cost): many one-block bodies, one body of many blocks, and many
// blocks spread over a few bodies. Each iteration loads one vehicle into a fresh container.

#include "engine/physics/vx_physics_scene.h"
#include "vehicle/scene/testing/fixture_definitions.h"
#include "world/scene/c_vehicle_local_container.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// `bodies` bodies of `blocks` blocks each, each body's blocks in rows of 64; bodies side by side,
// or all on the same voxels (`stacked`), where every pair of bodies touches.
std::string load_cost_vehicle(int bodies, int blocks, bool stacked)
{
    std::string text = "<vehicle data_version=\"3\"><bodies>";
    for (int b = 0; b < bodies; ++b)
    {
        text += "<body unique_id=\"" + std::to_string(b + 1) + "\"><components>";
        for (int i = 0; i < blocks; ++i)
            text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(i % 64 + (stacked ? 0 : (b % 32) * 80)) +
                    "\" y=\"" + std::to_string(stacked ? 0 : b / 32 * 4) + "\" z=\"" +
                    std::to_string(i / 64) + "\"/></o></c>";
        text += "</components></body>";
    }
    return text + "</bodies></vehicle>";
}

// The physics steps after the attach: bodies that touch settle their contacts in the first ones.
constexpr int load_cost_steps = 5;

std::size_t load_cost_heap_bytes()
{
    return mallinfo2().uordblks;
}

void BM_UploadedVehicleLoad(benchmark::State& state)
{
    const auto bodies = static_cast<int>(state.range(0));
    const auto blocks = static_cast<int>(state.range(1));
    const bool stacked = state.range(2) != 0;
    const std::string text = load_cost_vehicle(bodies, blocks, stacked);
    double worker_ms = 0.0;
    double attach_ms = 0.0;
    double step_ms = 0.0;
    double heap_mb = 0.0;
    for (auto _ : state)
    {
        vx_physics_scene physics;
        physics.init_world();
        auto vehicles = std::make_unique<c_vehicle_local_container>();
        vehicle_add_arguments arguments;
        arguments.vehicle_id = 1;
        vehicles->add_vehicle(arguments);
        vx_array<std::uint8_t> plain;
        plain.set_count(static_cast<std::uint32_t>(text.size()));
        std::memcpy(plain.data(), text.data(), text.size());
        const std::size_t heap_before = load_cost_heap_bytes();
        const auto posted = std::chrono::steady_clock::now();
        (void)vehicles->post_load_text_task(1, std::move(plain), &physics, nullptr,
                                            &fixture_vehicles::definitions(), 1, 1);
        vehicle_local_entry& entry = *vehicles->get_entry(1);
        entry.load_task->wait_while_in_flight();
        const auto loaded = std::chrono::steady_clock::now();
        (void)vehicles->attach_loaded(entry, physics);
        const auto attached = std::chrono::steady_clock::now();
        physics.execute_events();
        for (int step = 0; step < load_cost_steps; ++step)
        {
            (void)physics.step(vx_physics_scene::ticks_per_second, 1, true);
            physics.read_back();
        }
        const auto stepped = std::chrono::steady_clock::now();
        heap_mb += static_cast<double>(load_cost_heap_bytes() - heap_before) / (1024.0 * 1024.0);
        worker_ms += std::chrono::duration<double, std::milli>(loaded - posted).count();
        attach_ms += std::chrono::duration<double, std::milli>(attached - loaded).count();
        step_ms += std::chrono::duration<double, std::milli>(stepped - attached).count();
        state.PauseTiming();
        vehicles->remove_all(physics);
        vehicles.reset();
        state.ResumeTiming();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["worker_ms"] = worker_ms / runs;
    state.counters["attach_ms"] = attach_ms / runs;
    state.counters["steps_ms"] = step_ms / runs;
    state.counters["heap_mb"] = heap_mb / runs;
}
BENCHMARK(BM_UploadedVehicleLoad)
    ->Args({1, 1, 0})
    ->Args({256, 1, 0})
    ->Args({1024, 1, 0})
    ->Args({1, 65536, 0})
    ->Args({16, 4096, 0})
    ->Args({16, 1, 1})
    ->Args({64, 1, 1})
    ->Args({128, 1, 1})
    ->Args({256, 1, 1})
    ->Args({16, 64, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
