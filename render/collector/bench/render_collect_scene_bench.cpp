// The scene collector's frame set-up with the environment rows at far distance 8000: the frame
// parameters, the sun, moon and stars, the sky sphere and the ocean quadtree (a few hundred
// patches), into a queue kept from frame to frame. Goal: a small share of the 16.7 ms frame and
// no allocation once the queue's lists have grown. Reports the frame share and the heap
// allocations per frame.

#include "bench_allocation_counter.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/render_collect_scene.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace
