// Voxel casts through a vehicle of three bodies of 8 x 8 x 8 blocks, the way a caller that casts
// every tick makes them: 0.75 m casts from just outside a face (the machines' reach) and 6 m casts
// through a whole body. The working lists are kept between casts; the counter allocations_per_cast
// counts the heap allocations of the measured casts (the goal: none), hits_per_cast the voxels
// each cast lists.

#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <bench_allocation_counter.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{

void fill_body(c_scene_vehicle& vehicle, std::int32_t id, float x)
{
    c_scene_vehicle_body& body = vehicle.add_body(id);
    body.vehicle = &vehicle;
    body.local_transform.set_translation({x, 0.0f, 0.0f});
    c_component_definition* definition = fixture_vehicles::definitions().find_variant("01_block", 0);
    for (std::int32_t i = 0; i < 512; ++i)
    {
        std::unique_ptr<c_scene_vehicle_component_base> component = create_component(
            *definition, {{i % 8, i / 8 % 8, i / 64}, &body}, static_cast<std::uint32_t>(id));
        (void)body.add_component(component);
    }
}

void cast(benchmark::State& state, double length)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    for (std::int32_t b = 0; b < 3; ++b)
        fill_body(vehicle, b + 1, static_cast<float>(b) * 3.0f);
    vx_ring_array<vehicle_voxel_hit> hits;
    vehicle_voxel_cast_scratch scratch;
    // Rows across the first body's -z face, each cast along +z.
    const auto cast_row = [&](std::uint32_t n)
    {
        const vx_vec3d start{static_cast<double>(n % 8) * 0.25, static_cast<double>(n / 8 % 8) * 0.25, -0.3};
        hits.clear_keeping_storage();
        (void)vehicle.raycast_voxels(start, start + vx_vec3d(0.0, 0.0, length), hits, false, scratch);
        return hits.size();
    };
    for (std::uint32_t n = 0; n < 64; ++n)
        (void)cast_row(n);

    std::uint64_t casts = 0;
    std::uint64_t listed = 0;
    const std::uint64_t before = bench_allocation_count();
    for (auto _ : state)
    {
        listed += cast_row(static_cast<std::uint32_t>(casts % 64));
        ++casts;
    }
    const double per = static_cast<double>(casts == 0 ? 1 : casts);
    state.counters["allocations_per_cast"] =
        benchmark::Counter(static_cast<double>(bench_allocation_count() - before) / per);
    state.counters["hits_per_cast"] = benchmark::Counter(static_cast<double>(listed) / per);
}

void reach_cast(benchmark::State& state)
{
    cast(state, 0.75);
}
void long_cast(benchmark::State& state)
{
    cast(state, 6.0);
}

BENCHMARK(reach_cast)->Unit(benchmark::kNanosecond);
BENCHMARK(long_cast)->Unit(benchmark::kNanosecond);

} // namespace
