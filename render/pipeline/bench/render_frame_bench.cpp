// render_frame up to the spot-light shadows on the no-op GL table with its answers changed (shaders
// compile, programs link, names and locations are handed out), so every program counts as built and
// every target, buffer and geometry exists. The queue holds 2,000 shadow casters, 200 instanced
// casters, 100 skinned casters of 40 bones, 50 stencil and 10 height volumes and 20 shadowed spot
// lights. Reports the share of the 16.7 ms frame (goal: at most 3 %) and the heap allocations per
// frame (goal: none).
//
// Measured (bench preset): on an earlier shared machine at a load average of 9 to 12, spread 0.53 to
// 0.80 ms, 3.2 to 4.8 % of the frame (1.35 to 1.65 ms before the casters' grid), packed 1.4 to 2.3
// ms; on the present 8-core machine at a load average of 12 to 13, spread 0.33 to 0.37 ms, 1.9 to
// 2.2 %, packed 1.0 to 1.4 ms; 0 allocations per frame after the first. With the grid most of what
// is left is the casters' draws themselves (matrix interpolation and the draw calls on the no-op
// table).

#include "bench_allocation_counter.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "game/states/c_game_render_assets.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/render_frame.h"
#include "render/queue/c_render_queue.h"
#include "settings/c_application_data.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{

// Starts at 1 because GL reserves the name 0 for "no object". Buffers, textures, framebuffers,
// shaders and programs draw from this one counter, and it is not reset between runs, so a name is
// not handed out twice.
gl_uint next_name = 1;
// Starts at 0, a valid location; GL reports a name it can't find as -1, which this counter doesn't
// produce in practice. Uniform and attribute queries advance it together.
gl_int next_location = 0;

vx_gl_table answering_table()
{
    // A copy of the no-op table: the entries not replaced below keep doing nothing.
    vx_gl_table table = gl_no_op_table();
    table.gen_buffers = [](gl_sizei n, gl_uint* names)
    {
        // Writes as many names as the caller asked for; with n = 3 and the counter at 7 the caller
        // gets 7, 8 and 9. With n = 0 nothing is written.
        for (gl_sizei i = 0; i < n; ++i)
            names[i] = next_name++;
    };
    // The lambda captures nothing, so the table stores it as a plain function pointer, and the
    // texture and framebuffer entries can reuse it.
    table.gen_textures = table.gen_buffers;
    table.gen_framebuffers = table.gen_buffers;
    table.create_shader = [](gl_enum) -> gl_uint { return next_name++; };
    table.create_program = []() -> gl_uint { return next_name++; };
    // Answers 1 to whatever is queried, not just the compile status, where 1 means success. A
    // query for a log length would get 1 too.
    table.get_shaderiv = [](gl_uint, gl_enum, gl_int* value) { *value = 1; };
    table.get_programiv = [](gl_uint, gl_enum, gl_int* value) { *value = 1; };
    table.get_uniform_location = [](gl_uint, const gl_char*) -> gl_int { return next_location++; };
    // The remainder keeps the index within 0 to 15, since 16 vertex attributes is the least GL
    // guarantees. A counter at 35 gives 3.
    table.get_attrib_location = [](gl_uint, const gl_char*) -> gl_int { return next_location++ % 16; };
    return table;
}

// Owns what one shadow run draws. The queue entries hold addresses of the handles in this struct,
// and the handles hold addresses of its resource objects, so the scene has to stay in place once
// build() has run.
struct bench_scene
{
    vx_fair_mutex lock;
    vx_resource_manager manager;
    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
    std::unique_ptr<c_game_render_assets> assets = std::make_unique<c_game_render_assets>();
    // One geometry stands behind the casters, the volumes and the foliage meshes, so the run
    // measures the number of entries rather than the variety of meshes.
    c_resource_object_geometry mesh_object;
    c_resource_object_instance_buffer instances_object{64};
    // Held through unique_ptr so that an object keeps its address while the vector grows; the
    // handles in spot_targets point at them.
    std::vector<std::unique_ptr<c_resource_object_target>> spot_objects;
    c_resource_handle mesh;
    c_resource_handle instances;
    // Sized up front and not resized later, because the spot light entries keep pointers to its
    // elements.
    std::vector<c_resource_handle> spot_targets = std::vector<c_resource_handle>(20);
    std::vector<vx_mat4> palette = std::vector<vx_mat4>(40);
    vx_camera_perspective camera;

    // Spread: the casters and volumes lie on a 400 m square around the camera, so culling keeps
    // few in each shadow pass; packed: all of them 6 m ahead, in every pass's view.
    void build(bool spread)
    {
        c_application_data application;
        c_persistent_data_graphics::data graphics;
        renderer->setup(application, manager, graphics, 1280, 720);
        vx_geometry_data<52> data(24, 36);
        // Wraps the 36 indices around the 24 vertices: index 23 is followed by 0, and the last one
        // is 35 % 24 = 11. No index reaches past the vertices.
        for (std::uint32_t i = 0; i < 36; ++i)
            data.indices()[i] = static_cast<std::uint16_t>(i % 24);
        mesh_object.resource = manager.create_geometry();
        mesh_object.resource->set_data(data);
        instances_object.resource = manager.create_instance_buffer(64, 64);
        for (c_resource_handle& handle : spot_targets)
        {
            auto& object = spot_objects.emplace_back(std::make_unique<c_resource_object_target>());
            // Depth alone, without a colour format, which is what a shadow map needs.
            object->resource = manager.create_target(512, 512, render_target_format_none,
                                                     render_target_format_depth_compare, vx_string("spot"));
            handle.object = object.get();
        }
        // Comes after setup() and the create calls, so that the programs, targets and buffers they
        // left pending are taken in together, before the first frame asks for them.
        manager.load_pending(lock);
        manager.mark_dirty(e_resource_store::geometries, mesh_object.resource);
        manager.release_all(lock);
        mesh.object = &mesh_object;
        instances.object = &instances_object;
        for (auto& slot : assets->meshes_foliage)
        {
            slot = vx_make_shared<c_resource_mesh>(vx_string("bench"));
            slot->parts.set_count(1);
            slot->parts.at(0).geometry.object = &mesh_object;
        }
        fill_queue(spread);
        camera.update(16.0f / 9.0f);
    }

    void fill_queue(bool spread)
    {
        // A fixed start value gives the same layout in each run, so timings can be compared.
        std::uint32_t seed = 1;
        const auto place = [&]()
        {
            if (!spread)
                return vx_aabbd({-1.0, -1.0, 5.0}, {1.0, 1.0, 7.0});
            // A linear congruential step; unsigned arithmetic wraps at 32 bits by definition. The
            // shift drops the low bits, which repeat soonest in such a generator, and leaves 24
            // bits, so the quotient lies in [0, 1) and x in [-200, 200). From seed 1 the step
            // gives 1015568748, shifted 3967065, quotient about 0.236, x about -105.4.
            seed = seed * 1664525u + 1013904223u;
            const double x = static_cast<double>(seed >> 8) / 16777216.0 * 400.0 - 200.0;
            seed = seed * 1664525u + 1013904223u;
            const double z = static_cast<double>(seed >> 8) / 16777216.0 * 400.0 - 200.0;
            return vx_aabbd({x - 1.0, -1.0, z - 1.0}, {x + 1.0, 1.0, z + 1.0});
        };
        for (int i = 0; i < 2000; ++i)
        {
            // The reference is used just until the next emplace_back, which may move the entries.
            c_render_queue::depth_entry& e = queue->shadow_casters.emplace_back();
            e.geometry = &mesh;
            e.bounds = place();
        }
        for (int i = 0; i < 200; ++i)
        {
            c_render_queue::instanced_depth_entry& e = queue->shadow_casters_instanced.emplace_back();
            e.geometry = &mesh;
            e.instances = &instances;
            // Matches the 64 instances the buffer was created for in build().
            e.instance_count = 64;
            // Cycles through 0, 1 and 2, so the 200 entries split into 67, 67 and 66.
            e.kind = i % 3;
            e.bounds = place();
        }
        for (int i = 0; i < 100; ++i)
        {
            c_render_queue::skinned_depth_entry& e = queue->shadow_casters_skinned.emplace_back();
            e.geometry = &mesh;
            // The count must not exceed the size of palette, which also holds 40 matrices.
            e.bone_palette.assign(palette.data(), 40);
            e.bone_count = 40;
            e.bounds = place();
        }
        for (int i = 0; i < 60; ++i)
        {
            // Both branches name lists of the same type, so the conditional yields a reference to
            // the list itself and the entry lands there, not in a copy. Entries 0 to 49 go to the
            // stencil volumes, 50 to 59 to the height volumes.
            c_render_queue::depth_entry& e =
                (i < 50 ? queue->stencil_volumes : queue->height_volumes).emplace_back();
            e.geometry = &mesh;
            e.bounds = place();
        }
        for (c_resource_handle& target : spot_targets)
        {
            c_render_queue::spot_light_entry& e = queue->spot_lights.emplace_back();
            e.camera.field_of_view = 1.0f;
            e.camera.far_plane = 50.0f;
            e.shadow_target = &target;
            const vx_aabbd at = place();
            // The light takes the low x and z corner of a placed box and a height of 5. Packed,
            // that is (-1, 5, 5) for all twenty lights.
            e.transform.set_translation({static_cast<float>(at.min.x), 5.0f, static_cast<float>(at.min.z)});
            // Equal transforms make the light stand still, so interpolating between the two frames
            // gives the same place.
            e.transform_prev = e.transform;
        }
    }

    // Detaches the handles from the scene's own objects before the members are destroyed. This
    // body runs while the manager is still alive, which renderer->release() needs.
    ~bench_scene()
    {
        for (auto& slot : assets->meshes_foliage)
        {
            // A slot is still empty when build() has not filled it.
            if (slot.get() != nullptr)
                slot->parts.at(0).geometry.object = nullptr;
        }
        mesh.object = nullptr;
        instances.object = nullptr;
        for (c_resource_handle& handle : spot_targets)
            handle.object = nullptr;
        renderer->release(manager);
    }
};

void render_frame_shadows(benchmark::State& state)
{
    const bool spread = state.range(0) != 0;
    // Makes relative paths resolve from the source tree, wherever the benchmark was started.
    std::filesystem::current_path(MV_SOURCE_DIR);
    // Static because the benchmark library calls this function several times; the table is made
    // once and outlives each scope that refers to it.
    static const vx_gl_table table = answering_table();
    // Declared before the scene and so destroyed after it: GL calls made while the scene is torn
    // down still reach this table.
    gl_table_scope scope(table);
    auto scene = std::make_unique<bench_scene>();
    scene->build(spread);
    // A frame without its programs would be timed with work left out, so the run reports an error
    // instead of a misleading figure.
    if (scene->renderer->failed_program_count() != 0)
    {
        state.SkipWithError("the programs did not build on the answering table");
        return;
    }
    // The first frame makes the pass labels.
    render_frame(*scene->renderer, {1280, 720, 16.0f / 9.0f}, *scene->queue, scene->assets.get(),
                 scene->renderer->main_targets, scene->camera, scene->camera, scene->camera);
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        // Taken as a difference around the call, so allocations made by the setup or by the
        // benchmark loop itself are not counted.
        const std::uint64_t before = bench_allocation_count();
        render_frame(*scene->renderer, {1280, 720, 16.0f / 9.0f}, *scene->queue, scene->assets.get(),
                     scene->renderer->main_targets, scene->camera, scene->camera, scene->camera);
        allocations += bench_allocation_count() - before;
        // Makes the compiler treat memory as read here, so it can't drop the frame's writes as
        // unused.
        benchmark::ClobberMemory();
    }
    // The average over the iterations, so a single allocation in a long run shows as a small
    // fraction, not as zero. The test guards the division when no iteration ran.
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    // The value is one percent of a 60 Hz frame in seconds, about 0.000167. The flags scale it by
    // the iterations, divide by the time and invert, which leaves time per frame over that value:
    // 0.35 ms gives 2.1.
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Runs twice, first packed (0), then spread (1).
BENCHMARK(render_frame_shadows)->ArgName("spread")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The whole frame: 3,000 opaque, 500 late opaque, 200 skinned, 500 additive and 100 glass entries;
// 300 omni, 50 spot and 20 tube lights; 20 particle batches; 150 water patches; 100 shadow casters,
// spread over a 200 m square around the camera.
struct whole_scene
{
    vx_fair_mutex lock;
    vx_resource_manager manager;
    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
    std::unique_ptr<c_game_render_assets> assets = std::make_unique<c_game_render_assets>();
    c_resource_object_geometry mesh_object;
    // The fifty spot lights share this one target, unlike bench_scene, where each light has its
    // own.
    c_resource_object_target spot_object;
    c_resource_handle mesh;
    c_resource_handle spot_target;
    std::vector<vx_mat4> palette = std::vector<vx_mat4>(40);
    vx_camera_perspective camera;
    // A member, not a local, so the sequence runs on from one list to the next and the lists don't
    // repeat each other's positions.
    std::uint32_t seed = 1;

    // Advances the seed twice per call, so adding or reordering calls shifts the positions that
    // follow. The 24-bit value fits a float exactly, which keeps the quotient below 1 and the
    // coordinates in [-100, 100). The first x is about -52.7.
    vx_vec3 place()
    {
        seed = seed * 1664525u + 1013904223u;
        const float x = static_cast<float>(seed >> 8) / 16777216.0f * 200.0f - 100.0f;
        seed = seed * 1664525u + 1013904223u;
        const float z = static_cast<float>(seed >> 8) / 16777216.0f * 200.0f - 100.0f;
        return {x, 0.0f, z};
    }

    // Works for entry types with geometry, transform and transform_prev; the list keeps its
    // earlier entries.
    template <typename Entry>
    void add_meshes(vx_ring_array<Entry>& list, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Entry& e = list.emplace_back();
            e.geometry = &mesh;
            e.transform.set_translation(place());
            e.transform_prev = e.transform;
        }
    }

    void build()
    {
        c_application_data application;
        c_persistent_data_graphics::data graphics;
        // Switches on the optional effects before setup(), because the render targets for bloom
        // and ocean foam are made just when their flags are set.
        graphics.graphics_flags = c_persistent_data_graphics::data::flag_bloom |
                                  c_persistent_data_graphics::data::flag_motion_blur |
                                  c_persistent_data_graphics::data::flag_ocean_foam;
        renderer->setup(application, manager, graphics, 1280, 720);
        vx_geometry_data<52> data(24, 36);
        for (std::uint32_t i = 0; i < 36; ++i)
            data.indices()[i] = static_cast<std::uint16_t>(i % 24);
        mesh_object.resource = manager.create_geometry();
        mesh_object.resource->set_data(data);
        spot_object.resource = manager.create_target(512, 512, render_target_format_none,
                                                     render_target_format_depth_compare, vx_string("spot"));
        manager.load_pending(lock);
        manager.mark_dirty(e_resource_store::geometries, mesh_object.resource);
        manager.release_all(lock);
        mesh.object = &mesh_object;
        spot_target.object = &spot_object;
        // The sky sphere and the spot cone come from the assets, not from the queue, so they need
        // a geometry of their own; both borrow the shared one.
        assets->mesh_sky_sphere = vx_make_shared<c_resource_mesh>(vx_string("bench"));
        assets->mesh_sky_sphere->parts.set_count(1);
        assets->mesh_sky_sphere->parts.at(0).geometry.object = &mesh_object;
        assets->geometry_spot_cone.object = &mesh_object;
        fill_queue();
        camera.update(16.0f / 9.0f);
    }

    void fill_queue()
    {
        add_meshes(queue->opaque_meshes, 3000);
        add_meshes(queue->opaque_meshes_late, 500);
        add_meshes(queue->additive_meshes, 500);
        add_meshes(queue->glass_meshes, 100);
        add_meshes(queue->shadow_casters, 100);
        for (int i = 0; i < 150; ++i)
        {
            c_render_queue::water_surface_entry& e = queue->water_surfaces.emplace_back();
            e.geometry = &mesh;
            e.transform.set_translation(place());
        }
        // These entries are not placed: they keep their default transform and leave the seed
        // untouched.
        for (int i = 0; i < 200; ++i)
        {
            c_render_queue::skinned_mesh_entry& e = queue->opaque_anim_meshes.emplace_back();
            e.geometry = &mesh;
            e.bone_palette.assign(palette.data(), 40);
            e.bone_count = 40;
        }
        for (int i = 0; i < 20; ++i)
            queue->fire_particle_batches.emplace_back().geometry = &mesh;
        for (int i = 0; i < 300; ++i)
        {
            c_render_queue::omni_light_entry& e = queue->omni_lights.emplace_back();
            e.position = place();
            e.position_prev = e.position;
            e.radius = 5.0f;
            e.color = {1.0f, 0.8f, 0.6f};
            e.flare = 1;
        }
        for (int i = 0; i < 50; ++i)
        {
            c_render_queue::spot_light_entry& e = queue->spot_lights.emplace_back();
            e.camera.field_of_view = 1.0f;
            e.camera.far_plane = 50.0f;
            e.shadow_target = &spot_target;
            e.transform.set_translation(place());
            e.transform_prev = e.transform;
            e.range = 20.0f;
            e.angle = 0.6f;
            e.direction = {0.0f, -1.0f, 0.0f};
            e.color = {1.0f, 1.0f, 1.0f};
            e.volumetric = 1;
        }
        for (int i = 0; i < 20; ++i)
        {
            c_render_queue::tube_light_entry& e = queue->tube_lights.emplace_back();
            e.transform.set_translation(place());
            e.length = 2.0f;
            e.radius = 1.0f;
            e.color = {1.0f, 1.0f, 1.0f};
        }
    }

    // Expects build() to have run, since it reaches through mesh_sky_sphere. The handles are
    // detached first, then the renderer gives its resources back while the manager still exists.
    ~whole_scene()
    {
        assets->mesh_sky_sphere->parts.at(0).geometry.object = nullptr;
        assets->geometry_spot_cone.object = nullptr;
        mesh.object = nullptr;
        spot_target.object = nullptr;
        renderer->release(manager);
    }
};

void render_frame_whole(benchmark::State& state)
{
    std::filesystem::current_path(MV_SOURCE_DIR);
    static const vx_gl_table table = answering_table();
    gl_table_scope scope(table);
    auto scene = std::make_unique<whole_scene>();
    scene->build();
    if (scene->renderer->failed_program_count() != 0)
    {
        state.SkipWithError("the programs did not build on the answering table");
        return;
    }
    // A reference to the renderer's own set, so the two switches below affect the frames drawn
    // from it. They are set after build(), because setup() fills the set from the graphics
    // settings and would overwrite them.
    c_render_target_set& targets = scene->renderer->main_targets;
    targets.ssao_enabled = 1;
    targets.light_volumes = 1;
    const render_frame_window window{1280, 720, 16.0f / 9.0f};
    // An untimed frame with the same arguments as the timed ones, so work done once, such as
    // making the pass labels, stays out of the time and the allocation count.
    render_frame(*scene->renderer, window, *scene->queue, scene->assets.get(), targets, scene->camera,
                 scene->camera, scene->camera);
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        render_frame(*scene->renderer, window, *scene->queue, scene->assets.get(), targets, scene->camera,
                     scene->camera, scene->camera);
        allocations += bench_allocation_count() - before;
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    // Here a frame of 5 ms would show as 30, because 100 stands for one sixtieth of a second.
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(render_frame_whole)->Unit(benchmark::kMicrosecond);

} // namespace
