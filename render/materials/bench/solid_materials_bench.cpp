// One frame's solid draws through the materials on the no-op GL table: 10,000 opaque draws and 1,000
// skinned draws of 40 bones, each material bound once. The table is the no-op one with only its
// answers changed (shaders compile, programs link, names and locations are handed out), so that the
// programs count as built and every upload and draw goes through the table. Reports the share of the
// 16.7 ms frame (goal: at most 4 % together) and the heap allocations per frame (goal: none).
//
// Measured (bench preset): 2.0 ms per frame, 12 % of the frame, on an earlier shared machine at a
// load average of 10; on the present 8-core machine at a load average of 12 to 13, 0.46 to 0.57 ms,
// 2.7 to 3.2 % of the frame; 0 allocations per frame. The draws make exactly the calls the
// framework prescribes, some twenty table calls each.

#include "bench_allocation_counter.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "render/materials/c_material_opaque.h"
#include "render/materials/c_material_opaque_anim.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace
{

constexpr std::uint32_t opaque_draws = 10000;
constexpr std::uint32_t skinned_draws = 1000;
constexpr std::uint32_t bones = 40;

gl_uint next_name = 1;
gl_int next_location = 0;

vx_gl_table answering_table()
{
    vx_gl_table table = gl_no_op_table();
    table.gen_buffers = [](gl_sizei n, gl_uint* names)
    {
        for (gl_sizei i = 0; i < n; ++i)
            names[i] = next_name++;
    };
    table.create_shader = [](gl_enum) -> gl_uint { return next_name++; };
    table.create_program = []() -> gl_uint { return next_name++; };
    table.get_shaderiv = [](gl_uint, gl_enum, gl_int* value) { *value = 1; };
    table.get_programiv = [](gl_uint, gl_enum, gl_int* value) { *value = 1; };
    table.get_uniform_location = [](gl_uint, const gl_char*) -> gl_int { return next_location++; };
    table.get_attrib_location = [](gl_uint, const gl_char*) -> gl_int { return next_location++ % 16; };
    return table;
}

template <std::uint32_t V>
vx_resource_geometry* bench_geometry(vx_resource_manager& manager, vx_fair_mutex& lock)
{
    vx_geometry_data<V> data(24, 36);
    for (std::uint32_t i = 0; i < 36; ++i)
        data.indices()[i] = static_cast<std::uint16_t>(i % 24);
    vx_resource_geometry* geometry = manager.create_geometry();
    geometry->set_data(data);
    manager.load_pending(lock);
    manager.mark_dirty(e_resource_store::geometries, geometry);
    manager.release_all(lock);
    return geometry;
}

void solid_frame(benchmark::State& state)
{
    std::filesystem::current_path(MV_SOURCE_DIR);
    static const vx_gl_table table = answering_table();
    gl_table_scope scope(table);
    vx_fair_mutex lock;
    vx_resource_manager manager;
    c_persistent_data_graphics::data settings;
    settings.antialiasing_mode = 2;
    c_material_opaque opaque;
    c_material_opaque_anim anim;
    opaque.init(manager, settings);
    anim.init(manager, settings);
    manager.load_pending(lock);
    vx_resource_geometry* mesh = bench_geometry<28>(manager, lock);
    vx_resource_geometry* skinned = bench_geometry<52>(manager, lock);
    const std::vector<vx_mat4> palette(bones);
    std::vector<vx_mat4> worlds(opaque_draws);
    for (std::uint32_t i = 0; i < opaque_draws; ++i)
        worlds[i].m[12] = static_cast<float>(i);
    vx_camera_perspective camera;
    camera.update(1.0f);
    if (!opaque.program->usable() || !anim.program->usable())
    {
        state.SkipWithError("the programs did not build on the answering table");
        return;
    }

    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        opaque.bind(camera, camera.view_projection, camera.view_projection);
        for (std::uint32_t i = 0; i < opaque_draws; ++i)
            opaque.draw(*mesh, 0, 0, worlds[i], worlds[i], worlds[i], 1.0f, 0xFF0000FFu, 0xFF00FF00u,
                        0xFFFF0000u, false, false, false, false);
        opaque.end();
        anim.bind(camera, camera.view_projection, camera.view_projection);
        for (std::uint32_t i = 0; i < skinned_draws; ++i)
            anim.draw(*skinned, 0, 0, worlds[i], worlds[i], worlds[i], 1.0f, false, 0, false, palette.data(),
                      palette.data(), bones, 1.0f, -1, 0.0f);
        anim.end();
        allocations += bench_allocation_count() - before;
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(solid_frame)->Unit(benchmark::kMicrosecond);

} // namespace
