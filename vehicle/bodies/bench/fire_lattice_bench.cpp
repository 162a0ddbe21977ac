// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The fire water check of a burning lattice: 27,440 one-voxel compartments, each with one burning
// cell (so 27,440 cells in the outer map too), a body 100 m above a wavy sea so that no fire goes
// out and every outer cell samples the sea.
//
// BM_FireLatticeBudgetedTick: one tick as the vehicle runs it, within vehicle_fire_tick_budget;
// share_of_2ms is the tick's time over the 2 ms a vehicle may take; ticks_over_2ms counts the
// ticks that took longer.
// BM_FireLatticeWholeCheck: the whole check at once, as every tick ran it before the budget.
// BM_FireLatticeSinkingTick: the budgeted tick with the lattice's lower half under the sea, so
// cells go out as the pass reaches them (relit while the clock is stopped once half are out):
// tick_us, and cells_out_per_tick.
// BM_FireLatticeHeat: the heat of a point inside the lattice and whether a cell burns at a voxel
// (the creature and contact checks): query_us.

#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{

constexpr double vehicle_share_ns = 2.0e6;

// A sea with some cost per sample, as the ocean has.
class wavy_sea final : public vehicle_fire_sea_sampler
{
public:
    wavy_sea()
    {
        lowest = -1000.0f;
        highest = 1000.0f;
    }
    [[nodiscard]] float height_at(const vx_vec3d& point) const override
    {
        return static_cast<float>(std::sin(point.x * 0.1) * std::cos(point.z * 0.07) * 2.0);
    }
};

struct fire_lattice
{
    c_vehicle_compartment_set compartments;
    c_vehicle_body_fires fires;
    vx_mat4d above_sea;

    fire_lattice()
    {
        above_sea.set_translation({0.0, 100.0, 0.0});
        std::int32_t index = 0;
        for (std::int32_t x = 0; x < 28; ++x)
            for (std::int32_t y = 0; y < 28; ++y)
                for (std::int32_t z = 0; z < 35; ++z)
                {
                    const vx_vec3i cell{x * 2 - 28, y * 2 - 28, z * 2 - 35};
                    c_vehicle_compartment& compartment = compartments.add_compartment();
                    compartment.centroid = vx_vec3(cell.x * 0.25f, cell.y * 0.25f, cell.z * 0.25f);
                    compartment.bottom_height = -0.125f;
                    compartment.top_height = 0.125f;
                    compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(index++), cell);
                }
        fires.resize_compartments(compartments.compartments.size());
        relight();
    }

    // A fire in every compartment's cell that has none.
    void relight()
    {
        for (const auto& compartment : compartments.compartments)
        {
            const vx_vec3 c = compartment->centroid * 4.0f;
            (void)fires.ignite_surface(compartments,
                                       {static_cast<std::int32_t>(std::lround(c.x)),
                                        static_cast<std::int32_t>(std::lround(c.y)),
                                        static_cast<std::int32_t>(std::lround(c.z))},
                                       2);
        }
    }
};

void BM_FireLatticeBudgetedTick(benchmark::State& state)
{
    static fire_lattice lattice;
    const wavy_sea sea;
    double total_ns = 0.0;
    double worst_ns = 0.0;
    std::uint64_t over_share = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        vehicle_tick_budget budget(vehicle_fire_tick_budget);
        benchmark::DoNotOptimize(
            lattice.fires.water_check_step(lattice.compartments, lattice.above_sea, sea, budget));
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        total_ns += ns;
        worst_ns = ns > worst_ns ? ns : worst_ns;
        over_share += ns > vehicle_share_ns ? 1 : 0;
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(lattice.fires.count_cells());
    state.counters["tick_us"] = total_ns / ticks / 1000.0;
    state.counters["worst_tick_us"] = worst_ns / 1000.0;
    state.counters["share_of_2ms"] = total_ns / ticks / vehicle_share_ns;
    state.counters["ticks_over_2ms"] = static_cast<double>(over_share);
    state.counters["ticks_per_pass"] = lattice.fires.water_pass.passes() > 0
                                           ? ticks / static_cast<double>(lattice.fires.water_pass.passes())
                                           : 0.0;
}
BENCHMARK(BM_FireLatticeBudgetedTick)->Unit(benchmark::kMicrosecond);

void BM_FireLatticeWholeCheck(benchmark::State& state)
{
    static fire_lattice lattice;
    const wavy_sea sea;
    for (auto _ : state)
        lattice.fires.water_check(lattice.compartments, lattice.above_sea, sea);
    state.counters["cells"] = static_cast<double>(lattice.fires.count_cells());
}
BENCHMARK(BM_FireLatticeWholeCheck)->Unit(benchmark::kMicrosecond);

void BM_FireLatticeSinkingTick(benchmark::State& state)
{
    fire_lattice lattice;
    // The sea at body y = 0 cuts the lattice through its middle.
    lattice.above_sea.set_translation({0.0, 0.0, 0.0});
    const vehicle_fire_flat_sea sea(0.0f);
    const auto lit = static_cast<std::uint32_t>(lattice.fires.count_cells());
    double total_ns = 0.0;
    std::uint64_t put_out = 0;
    for (auto _ : state)
    {
        const std::uint32_t before = static_cast<std::uint32_t>(lattice.fires.count_cells());
        const auto start = std::chrono::steady_clock::now();
        vehicle_tick_budget budget(vehicle_fire_tick_budget);
        benchmark::DoNotOptimize(
            lattice.fires.water_check_step(lattice.compartments, lattice.above_sea, sea, budget));
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        const auto after = static_cast<std::uint32_t>(lattice.fires.count_cells());
        put_out += before - after;
        if (after < lit * 3 / 4)
        {
            state.PauseTiming();
            lattice.relight();
            state.ResumeTiming();
        }
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["tick_us"] = total_ns / ticks / 1000.0;
    state.counters["cells_out_per_tick"] = static_cast<double>(put_out) / ticks;
    state.counters["active_nodes"] = static_cast<double>(lattice.fires.active_nodes.size());
}
BENCHMARK(BM_FireLatticeSinkingTick)->Unit(benchmark::kMicrosecond);

void BM_FireLatticeHeat(benchmark::State& state)
{
    static fire_lattice lattice;
    const vx_mat4d at_origin;
    double total_ns = 0.0;
    std::uint32_t step = 0;
    for (auto _ : state)
    {
        // Points wandering through the lattice.
        const vx_vec3i voxel{static_cast<std::int32_t>(step % 50) - 25,
                             static_cast<std::int32_t>(step % 37) - 18,
                             static_cast<std::int32_t>(step % 61) - 30};
        ++step;
        const auto start = std::chrono::steady_clock::now();
        float heat = 0.0f;
        bool near = false;
        vehicle_body_fire_exposure(lattice.fires, lattice.fires.compartment_maps.size(), at_origin, vx_vec3(),
                                   vx_vec3d(voxel.x * 0.25, voxel.y * 0.25, voxel.z * 0.25), heat, near);
        benchmark::DoNotOptimize(heat);
        benchmark::DoNotOptimize(lattice.fires.fire_near(voxel));
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["query_us"] = total_ns / static_cast<double>(state.iterations()) / 1000.0;
}
BENCHMARK(BM_FireLatticeHeat)->Unit(benchmark::kMicrosecond);

} // namespace

namespace
{

// What beginning the outer map costs: its occupied box, and one x slab of its cells.
void BM_FireLatticeOuterMapBegin(benchmark::State& state)
{
    static fire_lattice lattice;
    vx_ring_array<c_vehicle_fire_cell*> slab;
    for (auto _ : state)
    {
        vx_vec3i low;
        vx_vec3i high;
        benchmark::DoNotOptimize(lattice.fires.outer_map.cells.occupied_bounds(low, high));
        slab.clear_keeping_storage();
        lattice.fires.outer_map.cells.query_box(slab, {low.x + 28, low.y, low.z},
                                                {low.x + 28, high.y, high.z});
    }
    state.counters["slab_cells"] = static_cast<double>(slab.size());
}
BENCHMARK(BM_FireLatticeOuterMapBegin)->Unit(benchmark::kMicrosecond);

} // namespace
