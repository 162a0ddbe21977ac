// Body chunk meshing costs against the 16.7 ms frame.
//
// BM_MeshSlab: both chunk sets of a 32 x 8 x 64 slab of painted one-voxel blocks meshed whole, as
// the loading worker does at body build (goal: at most one frame).
// BM_DamageRebuild: one hit's damage rebuild over the 4 chunks around a slab corner, each upload
// queued on a deferred manager, as the tick thread does (goal: at most 1 % of a frame). The queue is
// emptied outside the timing.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/bodies/body_render_chunks.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_chunk_fixture.h"

#include <benchmark/benchmark.h>

namespace
{

void fill_slab(body_chunk_fixture::block_fixture& fixture, c_scene_vehicle_body& body)
{
    for (std::int32_t x = 0; x < 32; ++x)
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t z = 0; z < 64; ++z)
            {
                c_scene_vehicle_component_base* block = fixture.place(body, {x, y, z});
                for (std::uint32_t i = 0; i < block->surface_colors.size(); ++i)
                    block->surface_colors.data()[i] = 0xFF8C5D2Fu;
            }
}

void BM_MeshSlab(benchmark::State& state)
{
    body_chunk_fixture::block_fixture fixture;
    c_scene_vehicle_body body;
    fill_slab(fixture, body);
    for (auto _ : state)
    {
        body_chunk_prepared_list blocks;
        body_chunk_prepared_list damage;
        rebuild_render_chunks(body, blocks, damage, false);
        benchmark::DoNotOptimize(blocks.size());
    }
}
BENCHMARK(BM_MeshSlab)->Unit(benchmark::kMillisecond);

void BM_DamageRebuild(benchmark::State& state)
{
    body_chunk_fixture::block_fixture fixture;
    c_scene_vehicle_body body;
    fill_slab(fixture, body);
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
    {
        const vx_vec3i& p = component->voxel_position;
        if (p.y == 7 && p.x >= 14 && p.x < 18 && p.z >= 14 && p.z < 18)
            component->damage = 3;
    }
    c_resource_manager_deferred resources;
    for (auto _ : state)
    {
        for (const vx_vec3i& key :
             {vx_vec3i(0, 0, 0), vx_vec3i(16, 0, 0), vx_vec3i(0, 0, 16), vx_vec3i(16, 0, 16)})
            rebuild_damage_chunk(body, resources, key);
        state.PauseTiming();
        body.damage_chunks.clear(&resources);
        resources.destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DamageRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
