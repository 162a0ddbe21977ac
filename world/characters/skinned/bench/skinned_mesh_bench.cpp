// Reading and building ".anim" files (the survivor mesh, and a generated mesh of 60,000 vertices
// and 20 clips) in MB/s of file with the heap allocations per build, and posing 1,000 characters of
// 32 bones from two clips as a share of the 16.7 ms tick.

#include "bench_allocation_counter.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Sizes the generated skeleton, the tracks of each clip and the three matrix arrays of the pose
// benchmark, so these agree.
constexpr std::uint32_t bone_count = 32;

// A chain-and-branches skeleton of 32 bones, a part of `vertices` vertices and `clips` clips with a
// track per bone and five keys of each kind.
std::vector<std::uint8_t> generated_mesh(std::uint32_t vertices, std::uint32_t clips)
{
    anim_mesh_description mesh;
    anim_mesh_description::part& part = mesh.parts.emplace_back();
    for (std::uint32_t v = 0; v < vertices; ++v)
    {
        const auto f = static_cast<float>(v);
        // The first weighting float cycles through 0 to 31 and so stays below the bone count.
        anim_put_vertex(part.vertex_bytes, {std::sin(f), f * 0.001f, std::cos(f)}, {0, 0, 255, 255},
                        {0, 1, 0}, {static_cast<float>(v % bone_count), 1, 0, 0});
    }
    // Writing t + 2 < vertices avoids the wrap that vertices - 2 would have for 0 or 1 vertices.
    // The second test keeps indices within the reader's 16-bit limit: the last t it lets through
    // is 65532, whose triangle ends at 65534.
    for (std::uint32_t t = 0; t + 2 < vertices && t < 65533; t += 3)
        part.indices.insert(part.indices.end(), {t, t + 1, t + 2});
    for (std::uint32_t b = 0; b < bone_count; ++b)
    {
        anim_mesh_description::bone& bone = mesh.bones.emplace_back();
        bone.name = "bone_" + std::to_string(b);
        bone.translation = {0, 0.1f, 0};
        // Bones 1 and 2 hang below bone 0, and bone 31 below bone 15. A parent has a lower index
        // than its child, so it is already in the list.
        if (b != 0)
            mesh.bones[(b - 1) / 2].children.push_back(b);
        mesh.shapes.push_back({});
        mesh.shapes.back().bone = static_cast<std::int32_t>(b);
    }
    for (std::uint32_t c = 0; c < clips; ++c)
    {
        anim_mesh_description::clip& clip = mesh.clips.emplace_back();
        clip.name = "clip_" + std::to_string(c);
        for (std::uint32_t b = 0; b < bone_count; ++b)
        {
            anim_mesh_description::track& track = clip.tracks.emplace_back();
            // With one track per bone, each bone index is below the clip's track count, which the
            // reader insists on.
            track.bone = b;
            for (std::uint16_t k = 0; k < 5; ++k)
            {
                // The five frames are 0, 16383, 32766, 49149 and 65532, so the last still fits in
                // 16 bits.
                const auto frame = static_cast<std::uint16_t>(k * 16383);
                // Adding the clip number gives neighbouring clips different rotations, so blending
                // two of them has different inputs.
                const float angle = 0.1f * static_cast<float>(k + c);
                track.positions.push_back({frame, {0, 0.01f * k, 0}});
                track.rotations.push_back({frame, {std::sin(angle), 0, 0, std::cos(angle)}});
            }
        }
    }
    return anim_file_write(mesh);
}

std::vector<std::uint8_t> survivor_file()
{
    // A file that cannot be opened gives an empty vector, which the build then refuses at the
    // header.
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/meshes/survivor_male.anim", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void build_file(benchmark::State& state, const std::vector<std::uint8_t>& bytes, bool with_manager)
{
    vx_resource_manager gpu;
    c_resource_manager_deferred resources;
    // One instance serves every iteration. After the first, the part count matches and build_parts
    // keeps its part list, so later iterations measure a rebuild in place.
    c_skinned_mesh_instance instance;
    std::string reason;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        if (!instance.build(with_manager ? &resources : nullptr, bytes, reason))
            state.SkipWithError(reason.c_str());
        allocations += bench_allocation_count() - before;
        // The allocation count is closed and the timer stopped before the queue is dealt with, so
        // neither figure includes that work.
        state.PauseTiming();
        resources.discard_all(gpu);
        state.ResumeTiming();
    }
    // release queues work for the remaining handles, so the last discard_all has to follow it.
    instance.release(&resources);
    resources.discard_all(gpu);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void survivor_read_and_build(benchmark::State& state)
{
    // Argument 0 builds without a manager, so no geometry is created or queued; argument 1
    // includes that queueing.
    build_file(state, survivor_file(), state.range(0) != 0);
}
BENCHMARK(survivor_read_and_build)->Arg(0)->Arg(1);

void generated_read_and_build(benchmark::State& state)
{
    build_file(state, generated_mesh(60000, 20), state.range(0) != 0);
}
BENCHMARK(generated_read_and_build)->Arg(0)->Arg(1);

void pose_thousand_characters(benchmark::State& state)
{
    c_skinned_mesh_instance instance;
    std::string reason;
    if (!instance.build(nullptr, generated_mesh(24, 2), reason))
        state.SkipWithError(reason.c_str());
    std::array<vx_mat4, bone_count> pose{};
    std::array<vx_mat4, bone_count> skin{};
    std::array<vx_mat4, bone_count> world{};
    std::uint32_t count = 0;
    for (auto _ : state)
    {
        for (std::uint32_t character = 0; character < 1000; ++character)
        {
            // The last character gets 999 * 61 = 60939, and 61939 for the second clip, so neither
            // time wraps in 16 bits.
            const auto time = static_cast<std::uint16_t>(character * 61);
            instance.blend_pose(instance.animation_at(0), instance.animation_at(1), 0.4f, time,
                                static_cast<std::uint16_t>(time + 1000), pose);
            instance.get_bone_matrices(pose, skin, world, count);
            benchmark::DoNotOptimize(skin.data());
        }
    }
    // Inverting the rate gives seconds per iteration times 60: 1.67 ms for the thousand characters
    // shows as about 0.1 of a tick.
    state.counters["tick_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(pose_thousand_characters)->Unit(benchmark::kMillisecond);

} // namespace
