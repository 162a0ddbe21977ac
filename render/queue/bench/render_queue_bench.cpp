// One frame of a busy view through a fresh render queue: 10,000 opaque meshes with their shadow
// casters, 2,000 glass and 1,000 additive entries, and 200 skinned meshes of 40 bones with their
// skinned casters are added, the transparent lists sorted, and the queue destroyed. Reports the
// frame's share of the 16.7 ms frame and its heap allocations, next to the count that list growth
// and the palettes alone make.
//
// A fresh queue takes some 7 MB of list blocks a frame. With the C library's default settings the
// freed blocks go back to the system at the frame's end and fault in again in the next one; the
// second run keeps them in the process (the thresholds a program may set at its start), so that it
// shows the queue's own cost. The third also sizes the six lists in advance, which a fresh queue
// does not: it shows what the entries cost without the lists' growth. The kept-queue run fills one
// queue frame after frame, reset between frames, with the allocator's defaults: its list blocks
// stay, and only the skinned palettes are allocated per frame.
#include "bench_allocation_counter.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "render/queue/c_render_queue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>
#include <random>
#include <vector>

namespace
{
constexpr std::uint32_t opaque_count = 10000;
constexpr std::uint32_t glass_count = 2000;
constexpr std::uint32_t additive_count = 1000;
constexpr std::uint32_t skinned_count = 200;
constexpr std::uint32_t bone_count = 40;

struct frame_input
{
    vx_vec3d camera{2400.0, 30.0, -800.0};
    std::vector<vx_mat4d> transforms;
    std::vector<vx_aabbd> boxes;
    std::vector<vx_mat4> palette = std::vector<vx_mat4>(bone_count);
    c_resource_handle geometry;

    frame_input()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> spread(-600.0, 600.0);
        std::uniform_real_distribution<double> angle(0.0, 6.28);
        const std::uint32_t n = opaque_count + glass_count + additive_count + skinned_count;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            vx_mat4d t;
            t.set_rotation_y(angle(random));
            const vx_vec3d at{camera.x + spread(random), spread(random) / 20.0, camera.z + spread(random)};
            t.set_translation(at);
            transforms.push_back(t);
            boxes.emplace_back(at - vx_vec3d{1, 1, 1}, at + vx_vec3d{1, 1, 1});
        }
    }
};

void fill_frame(c_render_queue& queue, const frame_input& in)
{
    queue.origin = {1000.0 * std::floor(0.5 - in.camera.x / 1000.0),
                    1000.0 * std::floor(0.5 - in.camera.y / 1000.0),
                    1000.0 * std::floor(0.5 - in.camera.z / 1000.0)};
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < opaque_count; ++i, ++k)
    {
        const vx_mat4d& t = in.transforms[k];
        queue.add_opaque_mesh_late(&in.geometry, 0, 36, t, t, in.boxes[k], 1.0f, render_no_colors, false,
                                   false);
        queue.add_shadow_caster(&in.geometry, 0, 36, t, t, in.boxes[k], false, false);
    }
    for (std::uint32_t i = 0; i < glass_count; ++i, ++k)
    {
        const vx_mat4d& t = in.transforms[k];
        queue.add_glass_mesh(in.camera, &in.geometry, 0, 36, t, t, in.boxes[k], 1.0f, 0x7F000000u, false);
    }
    for (std::uint32_t i = 0; i < additive_count; ++i, ++k)
    {
        const vx_mat4d& t = in.transforms[k];
        queue.add_additive_mesh(in.camera, &in.geometry, 0, 36, t, t, in.boxes[k], 1.0f, render_no_color,
                                5.0f, false, true);
    }
    for (std::uint32_t i = 0; i < skinned_count; ++i, ++k)
    {
        const vx_mat4d& t = in.transforms[k];
        queue.add_opaque_anim_mesh(&in.geometry, t, t, in.boxes[k], 1.0f, render_no_color, false, in.palette,
                                   bone_count, -1, 0.0f);
        queue.add_shadow_caster_skinned(&in.geometry, t, t, in.boxes[k], bone_count, false);
    }
    queue.sort_transparent();
}

// Blocks a list of n entries takes while growing from empty (32, 64, ...).
std::uint32_t growth_blocks(std::uint32_t n)
{
    std::uint32_t blocks = 0;
    for (std::uint32_t capacity = 0; capacity < n; capacity = capacity == 0 ? 32 : 2 * capacity)
    {
        ++blocks;
    }
    return blocks;
}

void kept_queue_frame(benchmark::State& state)
{
    const frame_input in;
    c_render_queue queue;
    fill_frame(queue, in);
    queue.reset();
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        fill_frame(queue, in);
        benchmark::DoNotOptimize(queue.glass_meshes.at(0).sort_distance);
        queue.reset();
        allocations += bench_allocation_count() - before;
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    state.counters["palettes"] = 3 * skinned_count;
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Registered first, so that it runs with the allocator's defaults.
BENCHMARK(kept_queue_frame)->Unit(benchmark::kMillisecond);

void queue_frame(benchmark::State& state)
{
    if (state.range(0) != 0)
    {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    const bool presized = state.range(0) == 2;
    const frame_input in;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        {
            c_render_queue queue;
            if (presized)
            {
                queue.opaque_meshes_late.set_capacity(opaque_count);
                queue.shadow_casters.set_capacity(opaque_count);
                queue.glass_meshes.set_capacity(glass_count);
                queue.additive_meshes.set_capacity(additive_count);
                queue.opaque_anim_meshes.set_capacity(skinned_count);
                queue.shadow_casters_skinned.set_capacity(skinned_count);
            }
            fill_frame(queue, in);
            benchmark::DoNotOptimize(queue.glass_meshes.at(0).sort_distance);
            queue.destroy();
        }
        allocations += bench_allocation_count() - before;
        benchmark::ClobberMemory();
    }
    const std::uint32_t expected = presized ? 6 + 3 * skinned_count
                                            : 2 * growth_blocks(opaque_count) + growth_blocks(glass_count) +
                                                  growth_blocks(additive_count) +
                                                  2 * growth_blocks(skinned_count) + 3 * skinned_count;
    state.counters["allocs_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    state.counters["growth_and_palettes"] = expected;
    // Seconds per frame as a share of the 16.7 ms frame, in percent.
    state.counters["frame_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Modes: 0 the allocator's defaults, 1 freed blocks kept in the process, 2 kept and the lists sized
// in advance. Runs in this order: mode 1 changes the process's settings for good.
BENCHMARK(queue_frame)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

} // namespace
