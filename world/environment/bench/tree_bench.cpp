// The trees against the 16.7 ms tick: the project island's grove tiled over 40 cells (16,000 trees),
// 200 vehicles of 3 bodies moving through them and 50 fallen trees. One tick is the activation near
// the vehicles and the tree tick; the physics scene's queue is run outside the timing, as the
// physics step does. Heap allocations per tick in steady state are counted. Apart: the whole
// world's state stream written.

#include "bench_allocation_counter.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/environment/c_tree_manager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr int cells_x = 8;
constexpr int cells_z = 5;
constexpr int vehicle_count = 200;

// The grove of each cell: 20 x 20 trees 5 m apart from (40, 1.5, 40) of the cell's origin.
void plant_groves(c_tree_manager& trees)
{
    for (int cx = 0; cx < cells_x; ++cx)
    {
        for (int cz = 0; cz < cells_z; ++cz)
        {
            for (int row = 0; row < 20; ++row)
            {
                for (int column = 0; column < 20; ++column)
                {
                    const float scale = 0.8f + 0.05f * static_cast<float>((column * 7 + row * 3) % 10);
                    trees.add_tree({500.0 * cx + 40.0 + 5.0 * column, 1.5, 500.0 * cz + 40.0 + 5.0 * row},
                                   scale);
                }
            }
        }
    }
    trees.fit_tree_states();
}

// Vehicles of three 4 m bodies in a row, each circling inside a grove.
class circling_fleet final : public tree_vehicle_bodies
{
public:
    void visit_simulating_bodies(tree_body_visitor& visitor) const override
    {
        for (int v = 0; v < vehicle_count; ++v)
        {
            const int cell = v % (cells_x * cells_z);
            const double angle = 0.01 * tick + v;
            const double x = 500.0 * (cell % cells_x) + 87.5 + 30.0 * std::cos(angle);
            const double z = 500.0 * (cell / cells_x) + 87.5 + 30.0 * std::sin(angle);
            for (int b = 0; b < 3; ++b)
                visitor.body_box({{x + 4.0 * b - 2.0, 1.0, z - 2.0}, {x + 4.0 * b + 2.0, 4.0, z + 2.0}});
        }
    }
    std::uint64_t tick = 0;
};

struct tree_world_rig
{
    tree_world_rig()
    {
        physics.init_world();
        plant_groves(trees);
        const tree_world world{&physics, &particles, nullptr, true};
        tree_group* group = trees.find_group(tree_cell_key(0, 0));
        for (std::uint32_t i = 0; i < c_tree_manager::fallen_tree_limit; ++i)
            trees.fell_tree(group, i, static_cast<std::int32_t>(i), world);
        physics.execute_events();
    }

    vx_physics_scene physics;
    c_particle_manager particles;
    c_tree_manager trees;
    circling_fleet fleet;
};

void BM_TreeTickWithFleet(benchmark::State& state)
{
    const auto rig = std::make_unique<tree_world_rig>();
    const tree_world world{&rig->physics, &rig->particles, nullptr, true};
    const auto one_tick = [&]
    {
        rig->trees.tick(world);
        rig->trees.activate_physics_near_vehicles(rig->physics, rig->fleet);
        ++rig->fleet.tick;
    };
    // Settle: the capsules are made and the scratch lists reach their size.
    for (int i = 0; i < 30; ++i)
    {
        one_tick();
        rig->physics.execute_events();
    }
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        one_tick();
        allocations += bench_allocation_count() - before;
        ++ticks;
        state.PauseTiming();
        rig->physics.execute_events();
        state.ResumeTiming();
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}
BENCHMARK(BM_TreeTickWithFleet)->Unit(benchmark::kMicrosecond);

void BM_TreeStateStreamWrite(benchmark::State& state)
{
    const auto rig = std::make_unique<tree_world_rig>();
    std::vector<std::uint8_t> bytes;
    for (auto _ : state)
    {
        bytes.clear();
        vx_binary_stream stream(vx_binary_output{bytes});
        rig->trees.write_tree_states(stream);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_TreeStateStreamWrite)->Unit(benchmark::kMicrosecond);

} // namespace
