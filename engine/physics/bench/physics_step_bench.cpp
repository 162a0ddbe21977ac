// Step cost of a busy world: 200 compound bodies of 10 boxes each resting on a triangle-mesh
// floor, stepped 600 times (ten seconds of game time at 60 ticks).

#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace
{
constexpr int body_count = 200;
constexpr int boxes_per_body = 10;
constexpr int steps = 600;

// A floor of 2 m cells (two triangles each) over [-half, half] in x and z, at y = 0.
vx_owned_ptr<vx_physics_mesh_group> make_floor(float half)
{
    constexpr float cell = 2.0f;
    const int cells = static_cast<int>(2.0f * half / cell);
    auto group = vx_make_owned<vx_physics_mesh_group>();
    group->parts.set_count(1);
    vx_physics_mesh_part& part = group->parts.at(0);
    part.vertices.set_count(static_cast<std::uint32_t>(cells * cells * 6));
    std::uint32_t v = 0;
    for (int i = 0; i < cells; ++i)
    {
        for (int k = 0; k < cells; ++k)
        {
            const float x0 = -half + static_cast<float>(i) * cell;
            const float z0 = -half + static_cast<float>(k) * cell;
            const vx_vec3 a(x0, 0, z0);
            const vx_vec3 b(x0 + cell, 0, z0);
            const vx_vec3 c(x0, 0, z0 + cell);
            const vx_vec3 d(x0 + cell, 0, z0 + cell);
            // Stored reversed, so the face points up.
            for (const vx_vec3& p : {a, b, c, b, d, c})
            {
                part.vertices.at(v++) = p;
            }
        }
    }
    auto object = vx_make_owned<vx_physics_scene_object_triangle_mesh>(vx_vec3d(), 0.0f, 0, 0, &part);
    object->build();
    group->add_object(std::move(object));
    return group;
}

// 200 bodies in a 20 x 10 grid, each a 5 x 2 slab of 0.5 m boxes, settled on the floor first.
void build_world(vx_physics_scene& scene, bool keep_awake)
{
    scene.init_world();
    scene.create_triangle_meshes_prebuilt(make_floor(40.0f));
    for (int n = 0; n < body_count; ++n)
    {
        const double x = -30.0 + 3.0 * (n % 20);
        const double z = -30.0 + 6.0 * (n / 20);
        auto* body = scene.create_compound_shape({x, 0.3, z}, 10.0f, 0, 0, false, keep_awake);
        for (int b = 0; b < boxes_per_body; ++b)
        {
            vx_mat4d local;
            local.set_translation({0.5 * (b % 2) - 0.25, 0.0, 0.5 * (b / 2) - 1.0});
            body->add_box(local, {0.25f, 0.25f, 0.25f});
        }
    }
    scene.execute_events();
}

void step_world(benchmark::State& state, bool keep_awake)
{
    double total_ms = 0.0;
    for (auto _ : state)
    {
        auto scene = vx_make_owned<vx_physics_scene>();
        build_world(*scene, keep_awake);

        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i)
        {
            scene->step(60, 1, true);
            scene->read_back();
        }
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        total_ms += ms;
        state.SetIterationTime(ms / 1000.0);
        benchmark::DoNotOptimize(scene->registry().list<e_physics_list::compound_shapes>().at(0)->transform);
    }
    state.counters["ms_per_step"] = total_ms / (static_cast<double>(state.iterations()) * steps);
}

// Bodies may fall asleep once at rest, as they do in the game.
void BM_physics_step_200_compounds(benchmark::State& state)
{
    step_world(state, false);
}
// Bodies kept awake: every contact is solved on every step.
void BM_physics_step_200_compounds_awake(benchmark::State& state)
{
    step_world(state, true);
}

BENCHMARK(BM_physics_step_200_compounds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_physics_step_200_compounds_awake)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace
