// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Step cost of a lattice-shaped compound resting on flat ground: the children a lattice vehicle of
// (2n + 1)^3 voxels of 0.25 m makes, one box per wall voxel (exactly one even coordinate), none of
// them touching another. With n = 30 that is 83,700 children, 900 of them on the ground.
//
// The lattice is kept awake: this is the cost of a resting vehicle that may not sleep.
//
// BM_physics_lattice_rest/<n>: ms_per_step the mean step (three substeps of 1/180 s, as the
// server runs) after settle steps, cpu_ms_per_step its CPU time; children and manifolds as
// counted at the end.

#include "engine/physics/bench/physics_bench_ground.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

namespace
{
constexpr int lattice_settle_steps = 30;
constexpr int lattice_steps = 90;

void BM_physics_lattice_rest(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    const int side = 2 * n + 1;
    double total_ms = 0.0;
    double cpu_ms = 0.0;
    int children = 0;
    int manifolds = 0;
    for (auto _ : state)
    {
        auto scene = vx_make_owned<vx_physics_scene>();
        scene->init_world();
        scene->create_triangle_meshes_prebuilt(make_bench_ground(40.0f, 4.0f));
        // The lowest boxes' faces 1 cm above the ground, away from the scene's default box.
        const double lift = 0.25 * n + 0.125 + 0.01;
        auto* lattice = scene->create_compound_shape(
            {20.0, lift, 20.0}, 1.0f * static_cast<float>(side * side * side), 0, 0, false, true);
        for (int x = 0; x < side; ++x)
        {
            for (int y = 0; y < side; ++y)
            {
                for (int z = 0; z < side; ++z)
                {
                    if ((x & 1) + (y & 1) + (z & 1) != 2)
                    {
                        continue;
                    }
                    vx_mat4d local;
                    local.set_translation({0.25 * (x - n), 0.25 * (y - n), 0.25 * (z - n)});
                    lattice->add_box(local, {0.123f, 0.123f, 0.123f});
                }
            }
        }
        scene->execute_events();
        for (int i = 0; i < lattice_settle_steps; ++i)
        {
            scene->step(180, 1, true);
            scene->read_back();
        }

        // This thread's CPU time as well: on a loaded machine the wall time says more of the load.
        timespec cpu_start{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_start);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < lattice_steps; ++i)
        {
            scene->step(180, 1, true);
            scene->read_back();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total_ms += ms;
        timespec cpu_end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_end);
        cpu_ms += static_cast<double>(cpu_end.tv_sec - cpu_start.tv_sec) * 1e3 +
                  static_cast<double>(cpu_end.tv_nsec - cpu_start.tv_nsec) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        children = lattice->shape->getNumChildShapes();
        manifolds = scene->simulation().dispatcher().getNumManifolds();
        benchmark::DoNotOptimize(lattice->transform);
    }
    state.counters["ms_per_step"] = total_ms / (static_cast<double>(state.iterations()) * lattice_steps);
    state.counters["cpu_ms_per_step"] = cpu_ms / (static_cast<double>(state.iterations()) * lattice_steps);
    state.counters["children"] = children;
    state.counters["manifolds"] = manifolds;
}

BENCHMARK(BM_physics_lattice_rest)
    ->Arg(8)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
} // namespace
