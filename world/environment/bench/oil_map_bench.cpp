// The oil map, the oil deposits and the sea floor query against the 16.7 ms tick: one tick of the
// oil map's pass with a leaking fleet's 1,000 adds and 1,000 reads (and the tick's change report
// taken), 200 deposit lookups among 4,096 deposits, 10,000 sea floor height queries among the
// islands of a world, and apart one tile's four sea floor cells as the streaming worker builds
// them. Heap allocations per tick in steady state are counted.

#include "bench_allocation_counter.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/c_world_oil_map.h"
#include "world/tiles/c_sea_floor_cell.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// A reproducible spread of positions, metres.
struct bench_positions
{
    std::uint32_t s = 12345;
    double next(double range)
    {
        s = s * 214013u + 2531011u;
        return (static_cast<double>((s >> 16) & 0x7fff) / 32767.0 - 0.5) * range;
    }
};

void BM_OilMapFleetTick(benchmark::State& state)
{
    const auto map = std::make_unique<c_world_oil_map>();
    for (oil_map_buffer& buffer : map->buffers)
        buffer.construct();
    bench_positions spread;
    std::vector<vx_vec3d> fleet;
    for (int i = 0; i < 1000; ++i)
        fleet.push_back({spread.next(40000.0), 0.0, spread.next(40000.0)});
    vx_ring_array<oil_spill_change> changes;
    float sink = 0.0f;
    const auto one_tick = [&]
    {
        for (const vx_vec3d& at : fleet)
            map->add_at(at, 0.01f, 3);
        for (const vx_vec3d& at : fleet)
            sink += map->get_at(at);
        map->tick(nullptr);
        (void)map->take_changes(changes);
    };
    // Settle: the change lists reach their size.
    for (int i = 0; i < 8; ++i)
        one_tick();
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        one_tick();
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}
BENCHMARK(BM_OilMapFleetTick)->Unit(benchmark::kMicrosecond);

void BM_FindOilDeposit(benchmark::State& state)
{
    const auto layers = std::make_unique<c_world_layers>();
    bench_positions spread;
    while (layers->oil_deposit_count() < c_world_layers::oil_deposit_limit)
        layers->add_oil_deposit({spread.next(200000.0), -200.0, spread.next(200000.0)}, 40000.0f, 200.0f);
    std::vector<vx_vec3d> rigs;
    for (std::uint32_t i = 0; i < 200; ++i)
    {
        // Half of them over a deposit.
        const vx_vec3d at = layers->oil_deposit_at(i * 7).position;
        rigs.push_back(i % 2 == 0 ? at : vx_vec3d{spread.next(200000.0), -200.0, spread.next(200000.0)});
    }
    std::uint64_t allocations = 0;
    std::uint64_t runs = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        for (const vx_vec3d& at : rigs)
            benchmark::DoNotOptimize(layers->find_oil_deposit(at));
        allocations += bench_allocation_count() - before;
        ++runs;
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(runs);
}
BENCHMARK(BM_FindOilDeposit)->Unit(benchmark::kMicrosecond);

// Islands every 5 to 10 km over the world, like a generated layout.
vx_ring_array<island_floor_entry> world_islands()
{
    vx_ring_array<island_floor_entry> islands;
    bench_positions spread;
    for (std::uint32_t i = 0; i < 120; ++i)
    {
        const auto tx = static_cast<float>(static_cast<int>(spread.next(100.0)));
        const auto tz = static_cast<float>(static_cast<int>(spread.next(100.0)));
        islands.push_back({i, tx * 4.0f, tz * 4.0f, -6.0f - static_cast<float>(i % 5)});
    }
    islands.push_back({999, 0.0f, 0.0f, -8.5f});
    return islands;
}

void BM_SeaFloorHeightAt(benchmark::State& state)
{
    const vx_ring_array<island_floor_entry> islands = world_islands();
    bench_positions spread;
    std::vector<vx_vec3d> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back({spread.next(20000.0), 0.0, spread.next(20000.0)});
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (const vx_vec3d& at : points)
            sink += sea_floor_height_at(at.x, at.z, islands);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SeaFloorHeightAt)->Unit(benchmark::kMillisecond);

// Apart: the streaming worker's share of a tile load.
void BM_TileSeaFloorCells(benchmark::State& state)
{
    const vx_ring_array<island_floor_entry> islands = world_islands();
    for (auto _ : state)
    {
        std::array<c_sea_floor_cell, 4> cells;
        for (int i = 0; i < 2; ++i)
        {
            for (int j = 0; j < 2; ++j)
                cells[static_cast<std::size_t>(i + 2 * j)].build(4 * 3 - 2 + 2 * i, 4 * -1 - 2 + 2 * j,
                                                                 islands);
        }
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(BM_TileSeaFloorCells)->Unit(benchmark::kMicrosecond);

} // namespace
