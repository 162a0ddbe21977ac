// Step cost of one large compound over a terrain mesh: a slab of 32 x 4 x 32 boxes of 0.5 m
// (4,096 children), floating 5 m over the ground or resting on it. The ground is a triangle mesh
// of 2 m cells with a tall hill beside the slab, so the mesh's bounds take the slab in either way.

#include "engine/physics/bench/physics_bench_ground.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace
{
constexpr int slab_side = 32;
constexpr int slab_layers = 4;
constexpr int slab_steps = 120;

// Ground of 2 m cells, and the hill: one steep triangle 30 m high at the ground's edge.
vx_owned_ptr<vx_physics_mesh_group> make_ground()
{
    return make_bench_ground(40.0f, 2.0f, {vx_vec3(36, 0, 36), vx_vec3(40, 0, 36), vx_vec3(38, 30, 38)});
}

void step_slab(benchmark::State& state, double height)
{
    double total_ms = 0.0;
    for (auto _ : state)
    {
        auto scene = vx_make_owned<vx_physics_scene>();
        scene->init_world();
        scene->create_triangle_meshes_prebuilt(make_ground());
        // Floating: no forces, so it stays where it is put.
        auto* slab = scene->create_compound_shape({0.0, height, 0.0}, 1000.0f, 0, 0, height > 1.0, true);
        for (int x = 0; x < slab_side; ++x)
        {
            for (int y = 0; y < slab_layers; ++y)
            {
                for (int z = 0; z < slab_side; ++z)
                {
                    vx_mat4d local;
                    local.set_translation({0.5 * x - 8.0, 0.5 * y, 0.5 * z - 8.0});
                    slab->add_box(local, {0.25f, 0.25f, 0.25f});
                }
            }
        }
        scene->execute_events();

        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < slab_steps; ++i)
        {
            scene->step(60, 1, true);
            scene->read_back();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total_ms += ms;
        state.SetIterationTime(ms / 1000.0);
        benchmark::DoNotOptimize(slab->transform);
    }
    state.counters["ms_per_step"] = total_ms / (static_cast<double>(state.iterations()) * slab_steps);
}

void BM_physics_step_large_compound_floating(benchmark::State& state)
{
    step_slab(state, 5.0);
}
// Its lowest layer on the ground: the contacts themselves are the cost.
void BM_physics_step_large_compound_resting(benchmark::State& state)
{
    step_slab(state, 0.25);
}

BENCHMARK(BM_physics_step_large_compound_floating)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_physics_step_large_compound_resting)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
} // namespace
