// The scene collector's frame set-up with the environment rows at far distance 8000: the frame
// parameters, the sun, moon and stars, the sky sphere and the ocean quadtree (a few hundred
// patches), into a queue kept from frame to frame. Goal: a small share of the 16.7 ms frame and
// no allocation once the queue's lists have grown. Reports the frame share and the heap
// allocations per frame.

#include "bench_allocation_counter.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/render_collect_scene.h"
#include "settings/c_game_settings.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{

// A scene never built, with stand-in GPU objects where the environment rows look for them.
struct collect_world
{
    collect_world()
    {
        c_scene& s = *scene;
        s.sky.billboard.object = &geometry;
        s.sky.stars.object = &geometry;
        for (c_resource_handle& texture : s.sky.sun_textures)
            texture.object = &texture_object;
        for (c_resource_handle& texture : s.sky.moon_textures)
            texture.object = &texture_object;
        for (c_resource_handle& level : s.ocean.render_geometries)
            level.object = &geometry;
        (void)s.sky_weather.update_colours(0.5f, {0.0, 0.0, 0.0}, s.weather, game_settings_get(), 8000.0f);
        auto* sphere = new c_resource_mesh(vx_string("sphere"));
        sphere->parts.set_count(1);
        sphere->parts.at(0).geometry.object = new c_resource_object_geometry;
        assets.mesh_sky_sphere.reset_new(sphere);
        inputs.assets = &assets;
        inputs.camera_position = {2400.0, 20.0, -600.0};
        inputs.camera.transform.set_translation(inputs.camera_position);
    }
    ~collect_world()
    {
        c_scene& s = *scene;
        s.sky.billboard.clear();
        s.sky.stars.clear();
        for (c_resource_handle& texture : s.sky.sun_textures)
            texture.clear();
        for (c_resource_handle& texture : s.sky.moon_textures)
            texture.clear();
        for (c_resource_handle& level : s.ocean.render_geometries)
            level.clear();
        assets.mesh_sky_sphere.reset();
    }

    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_resource_object_geometry geometry;
    c_resource_object_texture texture_object;
    c_game_render_assets assets;
    render_collect_inputs inputs;
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
};

void collect_environment(benchmark::State& state)
{
    collect_world world;
    std::uint64_t allocations = 0;
    std::uint64_t patches = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        world.queue->reset();
        world.queue->view_flags = view_flag_world | view_flag_vehicles;
        render_collect_scene(*world.scene, world.inputs, *world.queue);
        allocations += bench_allocation_count() - before;
        patches += world.queue->water_surfaces.size();
        benchmark::DoNotOptimize(world.queue->water_surfaces.size());
    }
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["patches"] = static_cast<double>(patches) / iterations;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
    // Seconds per call as a share of the 16.7 ms frame, in percent.
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(collect_environment)->Unit(benchmark::kMicrosecond);

// The object and effect rows of a busy view: 100 live movable objects (a fifth of them fading, a
// tenth drill rods of 4 segments), 200 projectiles, 20 meteors, the particle manager's 1,024
// timed lights and 4 flare plumes of 150 puffs, on top of the environment rows.
struct busy_world : collect_world
{
    busy_world()
    {
        c_scene& s = *scene;
        auto* crate = new c_resource_mesh(vx_string("crate"));
        crate->parts.set_count(1);
        crate->parts.at(0).geometry.object = &geometry;
        models[movable_object_type_crate].reset_new(crate);
        models[movable_object_type_drill_rod] = models[movable_object_type_crate];
        inputs.movable_models = models;
        auto* smoke = new c_resource_mesh(vx_string("puff"));
        smoke->parts.set_count(1);
        smoke->parts.at(0).geometry.object = &geometry;
        assets.mesh_smoke_particle.reset_new(smoke);
        assets.mesh_fx_tracer = assets.mesh_smoke_particle;
        assets.mesh_meteor_additive = assets.mesh_smoke_particle;
        for (std::uint32_t i = 0; i < 100; ++i)
        {
            auto& record = records.emplace_back(std::make_unique<c_object_record>());
            auto* movable = new c_scene_object_movable();
            movable->type = i % 10 == 0 ? movable_object_type_drill_rod : movable_object_type_crate;
            movable->segment_count = 4;
            movable->transform.set_translation({2400.0 + i, 0.0, -580.0});
            record->live_object.reset(movable);
            record->state = 4;
            record->lifespan = i % 5 == 0 ? 100 : 0;
            record->time_alive = 70;
            s.objects.add_live(*record);
        }
        for (std::uint32_t i = 0; i < 200; ++i)
        {
            c_projectile_list::projectile& p = s.projectiles.projectiles.emplace_back();
            p.kind = static_cast<std::int32_t>(i % projectile_kind_count);
            p.position = {2400.0, 10.0 + i, -500.0};
            p.velocity = {0.0, 0.0, 600.0};
        }
        for (std::uint32_t i = 0; i < 20; ++i)
            s.layers.meteors.push_back({{2000.0 + 10.0 * i, 3000.0, 0.0}, {0.0, -60.0, 0.0}, 3.0f});
        for (std::uint32_t i = 0; i < c_particle_manager::timed_light_limit; ++i)
        {
            vx_shared_ptr<timed_light>& light = s.particles.timed_lights.emplace_back();
            light.reset_new(new timed_light);
            light->ticks_left = 30;
            light->ticks_total = 60;
        }
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            auto& plume = s.flare_smoke.emplace_back(std::make_unique<c_flare_smoke>());
            plume->puffs.resize(c_flare_smoke::flare_puff_limit);
        }
    }
    ~busy_world()
    {
        c_scene& s = *scene;
        for (auto& record : records)
            s.objects.remove_live(*record);
        models[movable_object_type_crate]->parts.at(0).geometry.object = nullptr;
        assets.mesh_smoke_particle->parts.at(0).geometry.object = nullptr;
    }

    std::array<vx_shared_ptr<c_resource_mesh>, movable_object_type_count> models;
    std::vector<std::unique_ptr<c_object_record>> records;
};

void collect_busy_objects_and_effects(benchmark::State& state)
{
    busy_world world;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        world.queue->reset();
        world.queue->view_flags = view_flag_world | view_flag_vehicles;
        render_collect_scene(*world.scene, world.inputs, *world.queue);
        allocations += bench_allocation_count() - before;
        benchmark::DoNotOptimize(world.queue->omni_lights.size());
    }
    const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["lights"] = static_cast<double>(world.queue->omni_lights.size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(collect_busy_objects_and_effects)->Unit(benchmark::kMicrosecond);

} // namespace
