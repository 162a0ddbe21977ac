// The view culling of a busy frame's queue against the 16.7 ms frame: 20,000 entries spread over
// the culled lists (opaque, late and skinned meshes, glass, additive, lava, foliage, volumes,
// omni, tube and spot lights, heat sources) within 400 m of a camera 2.4 km out. Goal: at most 2 %
// of the frame, no allocation. Reports the frame share and the heap allocations per call.

#include "bench_allocation_counter.h"
#include "render/pipeline/view_culling.h"
#include "render/queue/c_render_queue.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr std::uint32_t entry_count = 20000;

struct culling_world
{
    culling_world()
    {
        camera.transform.set_rotation_y(0.4);
        camera.transform.set_translation(eye);
        camera.field_of_view = 1.0f;
        camera.update(16.0f / 9.0f);
        render_origin_from_position(queue->origin, eye);
        std::uint32_t seed = 99;
        const auto next = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
        };
        for (std::uint32_t i = 0; i < entry_count; ++i)
        {
            const vx_vec3d world = eye + vx_vec3d(next() * 800 - 400, next() * 100 - 50, next() * 800 - 400);
            const vx_aabbd box = queue->relative_box({world - vx_vec3d(1, 1, 1), world + vx_vec3d(1, 1, 1)});
            const vx_vec3 point = queue->relative_point(world);
            switch (i % 10)
            {
            case 0:
                queue->opaque_meshes_late.emplace_back().bounds = box;
                break;
            case 1:
                queue->opaque_meshes.emplace_back().bounds = box;
                break;
            case 2:
                queue->glass_meshes.emplace_back().bounds = box;
                break;
            case 3:
                queue->additive_meshes.emplace_back().bounds = box;
                break;
            case 4:
                queue->foliage_instances.emplace_back().bounds = box;
                break;
            case 5:
                queue->stencil_volumes.emplace_back().bounds = box;
                break;
            case 6:
                queue->omni_lights.emplace_back().position = point;
                queue->omni_lights.back().radius = 3;
                break;
            case 7:
                queue->lava_meshes.emplace_back().bounds = box;
                break;
            case 8:
                queue->heat_sources.emplace_back().position = point;
                queue->heat_sources.back().radius = 2;
                break;
            default:
                queue->spot_lights.emplace_back().bounds = box;
                break;
            }
        }
    }

    const vx_vec3d eye{2400.0, 20.0, -600.0};
    vx_camera_perspective camera;
    std::unique_ptr<c_render_queue> queue = std::make_unique<c_render_queue>();
};

void cull_queue(benchmark::State& state)
{
    culling_world world;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        render_cull_queue(*world.queue, world.camera, 16.0f / 9.0f);
        allocations += bench_allocation_count() - before;
        benchmark::DoNotOptimize(world.queue->cull_visible);
    }
    state.counters["visible"] = static_cast<double>(world.queue->cull_visible) /
                                static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    // Seconds per call as a share of the 16.7 ms frame, in percent.
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(cull_queue)->Unit(benchmark::kMicrosecond);

} // namespace
