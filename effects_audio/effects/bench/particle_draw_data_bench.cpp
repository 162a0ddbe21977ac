// The frame's particle build against the 16.7 ms frame: 4,000 billboard particles over 40
// emitters, 20 strips of 100 points and 256 sparks, built into the draw data's geometries and
// handed to a deferred manager (whose events are dropped after each frame, as the render side
// would take them). Every hand-over passes the whole staging array of 16,384 vertices. Goal: at
// most 2 % of the frame. Reports the frame share and the heap allocations per frame, with the
// allocator's defaults and with freed blocks kept in the process.

#include "bench_allocation_counter.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/particle_draw_data.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

namespace
{

struct particle_frame
{
    particle_frame()
    {
        manager->definitions[1].is_strip = true;
        for (std::uint32_t e = 0; e < 40; ++e)
        {
            vx_shared_ptr<c_particle_emitter> handle;
            manager->create_emitter(handle, 0);
            for (std::uint32_t i = 0; i < 100; ++i)
                add(*handle, {double(e), double(i) * 0.1, 3.0});
        }
        for (std::uint32_t s = 0; s < 20; ++s)
        {
            vx_shared_ptr<c_particle_emitter> handle;
            manager->create_emitter(handle, 1);
            for (std::uint32_t i = 0; i < 100; ++i)
                add(*handle, {double(s), 1.0 + 0.02 * double(i * i % 7), double(i) * 0.5});
        }
        vx_shared_ptr<particle_batch>* batch = manager->add_particle_batch();
        for (std::uint32_t i = 0; i < 256; ++i)
            particle_batch_add(*batch, {0, 0, double(i)}, {0.3f, 1.0f, 0.1f}, 5.0f, 0.5f, 1.0f);
        particle_quads_create_geometry_4096(data, &resources);
        resources.discard_all(gpu);
    }
    ~particle_frame()
    {
        particle_draw_data_release(data);
        resources.discard_all(gpu);
    }

    static void add(c_particle_emitter& emitter, const vx_vec3d& position)
    {
        emitter_particle& p = emitter.particles.emplace_back();
        p.position = position;
        p.life = 0.7f;
        p.size_factor = 1.0f;
        p.start_colour = {255, 200, 100, 255};
        p.end_colour = {50, 50, 50, 0};
    }

    vx_resource_manager gpu;
    c_resource_manager_deferred resources;
    std::unique_ptr<c_particle_manager> manager = std::make_unique<c_particle_manager>();
    particle_draw_data data;
};

void build_draw_data(benchmark::State& state)
{
    if (state.range(0) != 0)
    {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    particle_frame frame;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        frame.manager->build_draw_data(&frame.resources, {0, 1, 0}, {1, 0, 0}, frame.data);
        allocations += bench_allocation_count() - before;
        benchmark::DoNotOptimize(frame.data.particle_quads);
        state.PauseTiming();
        frame.resources.discard_all(frame.gpu);
        state.ResumeTiming();
    }
    state.counters["particle_quads"] = frame.data.particle_quads;
    state.counters["spark_quads"] = frame.data.spark_quads;
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Modes: 0 the allocator's defaults (each staging array is a fresh mapping, faulted in and zeroed),
// 1 freed blocks kept in the process. Mode 1 changes the process's settings for good.
BENCHMARK(build_draw_data)->Arg(0)->Arg(1)->ArgName("mode")->Unit(benchmark::kMicrosecond);

} // namespace
