// Cost of unloading bodies against the size of the world: a tenth of the boxes (100 of 1,000,
// 1,000 of 10,000) destroyed in one batch. A tenth of the boxes, the destroyed ones, ignore a
// neighbour, as joined vehicle parts do. The time per destroy should not grow with the world.

#include "engine/physics/vx_physics_scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace
{
void destroy_from_world(benchmark::State& state)
{
    const int world_size = static_cast<int>(state.range(0));
    const int destroyed = world_size / 10;
    double total_us = 0.0;
    for (auto _ : state)
    {
        auto scene = vx_make_owned<vx_physics_scene>();
        scene->init_world();
        std::vector<vx_physics_scene_object_box*> boxes;
        boxes.reserve(static_cast<std::size_t>(world_size));
        for (int i = 0; i < world_size; ++i)
        {
            // A static grid, 3 m apart, so no pair overlaps.
            const double x = 3.0 * (i % 100);
            const double z = 3.0 * (i / 100);
            boxes.push_back(scene->create_box({x, 10.0, z}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false));
        }
        scene->execute_events();
        for (int i = 0; i + 1 < world_size; i += 10)
        {
            scene->set_ignore_collision_check(boxes[static_cast<std::size_t>(i)],
                                              boxes[static_cast<std::size_t>(i + 1)], true);
        }
        scene->execute_events();

        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < destroyed; ++k)
        {
            scene->destroy_box(boxes[static_cast<std::size_t>(k * 10)]);
        }
        scene->execute_events();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        total_us += seconds * 1e6;
        state.SetIterationTime(seconds);
    }
    state.counters["us_per_destroy"] = total_us / (static_cast<double>(state.iterations()) * destroyed);
}

BENCHMARK(destroy_from_world)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(5);
} // namespace
