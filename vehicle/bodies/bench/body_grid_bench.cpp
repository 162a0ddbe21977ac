// Body grid and tick task costs.
//
// BM_BuildBody: claim the voxels of 50,000 single-voxel blocks (a 50 x 40 x 25 hull), then the
// voxel bounds and the centre of mass: what the load worker pays for a large body.
// BM_Lookups: component-at-voxel lookups in that body, half of them at free cells;
// items_per_second is lookups per second.
// BM_TickTasks: replace, post and wait for the tick tasks of 200 bodies on one worker, as one
// tick does; budget_percent is the time as a share of a 16.7 ms tick.

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/component_factory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr double tick_budget_ns = 16.7e6;
constexpr int size_x = 50;
constexpr int size_y = 40;
constexpr int size_z = 25;
constexpr int body_count = 200;

c_component_definition block_definition()
{
    c_component_definition definition;
    definition.type = 0;
    c_definition_voxel voxel;
    voxel.flags = 1;
    definition.voxels.push_back(voxel);
    return definition;
}

void fill(c_scene_vehicle_body& body, c_component_definition& definition)
{
    for (int z = 0; z < size_z; ++z)
        for (int y = 0; y < size_y; ++y)
            for (int x = 0; x < size_x; ++x)
            {
                std::unique_ptr<c_scene_vehicle_component_base> block = create_component(
                    definition, {{x - size_x / 2, y - size_y / 2, z - size_z / 2}, &body}, 0);
                body.add_component(block);
            }
}

void BM_BuildBody(benchmark::State& state)
{
    c_component_definition definition = block_definition();
    for (auto _ : state)
    {
        c_scene_vehicle_body body;
        fill(body, definition);
        vx_aabbd bounds;
        body.compute_voxel_bounds(bounds);
        vx_vec3 centre;
        float mass = 0.0f;
        body.compute_centre_of_mass(centre, mass);
        benchmark::DoNotOptimize(bounds);
        benchmark::DoNotOptimize(centre);
    }
    state.counters["voxels"] = size_x * size_y * size_z;
}
BENCHMARK(BM_BuildBody)->Unit(benchmark::kMillisecond);

void BM_Lookups(benchmark::State& state)
{
    c_component_definition definition = block_definition();
    c_scene_vehicle_body body;
    fill(body, definition);
    std::int64_t found = 0;
    for (auto _ : state)
    {
        for (int x = -size_x; x < size_x; ++x)
            for (int y = -size_y / 2; y < size_y / 2; ++y)
                found += body.get_component_at_voxel({x, y, 0}) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 2 * size_x * size_y);
}
BENCHMARK(BM_Lookups);

void BM_TickTasks(benchmark::State& state)
{
    vx_worker_thread worker("vehicle_tick");
    std::vector<std::unique_ptr<c_scene_vehicle_body>> bodies;
    for (int i = 0; i < body_count; ++i)
        bodies.push_back(std::make_unique<c_scene_vehicle_body>(i));
    const vehicle_compartment_step_contexts contexts;
    double total_ns = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& body : bodies)
            worker.post(&body->replace_tick_task(contexts));
        for (const auto& body : bodies)
            body->wait_tick_task();
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["budget_percent"] =
        100.0 * total_ns / static_cast<double>(state.iterations()) / tick_budget_ns;
}
BENCHMARK(BM_TickTasks)->Unit(benchmark::kMicrosecond);

} // namespace
