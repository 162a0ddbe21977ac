// The object registry at world scale, as a share of one 60 Hz tick (16.7 ms) where it runs on the
// tick: the streaming seed step for 32 observers over 50,000 stored records spread across 25 km,
// through the spatial tree and through the scan of every indexed record it replaces; the binary
// snapshot of 50,000 records the save takes; and the heap bytes one character's snapshot asks for.

#include "bench_allocation_counter.h"
#include "engine/core/random.h"
#include "world/objects/c_object_registry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr double tick_budget_seconds = 1.0 / 60.0;
constexpr int record_count = 50000;
constexpr int observer_count = 32;
constexpr double world_size = 25000.0;
// The streaming pass's seed radius and load distance (squared).
constexpr double seed_radius = 1900.0;
constexpr double load_distance_sq = 1900.0 * 1900.0;

void report_tick_share(benchmark::State& state)
{
    state.counters["tick_percent"] =
        benchmark::Counter(tick_budget_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct world_fixture
{
    world_fixture()
    {
        std::uint32_t seed = 7;
        for (int i = 0; i < record_count; ++i)
        {
            vx_mat4d at;
            at[12] = random_float_lcg(seed, 0.0f, 1.0f) * world_size;
            at[14] = random_float_lcg(seed, 0.0f, 1.0f) * world_size;
            registry.create_object_record(at, i % 50 == 0 ? dynamic_object_type_character
                                                          : dynamic_object_type_crate);
        }
        for (int i = 0; i < observer_count; ++i)
            observers.push_back({random_float_lcg(seed, 0.0f, 1.0f) * world_size, 0.0,
                                 random_float_lcg(seed, 0.0f, 1.0f) * world_size});
    }

    // The steady state of the streaming: what lies within the load distance of an observer has
    // been taken out of the index (it is live), so a pass seeds nothing new.
    void take_out_near_records()
    {
        if (taken_out)
            return;
        taken_out = true;
        std::vector<c_object_record*> near_any;
        for (c_object_record* record : registry.indexed_records())
        {
            for (const vx_vec3d& observer : observers)
            {
                const double dx = record->position().x - observer.x;
                const double dz = record->position().z - observer.z;
                if (dx * dx + dz * dz < load_distance_sq)
                {
                    near_any.push_back(record);
                    break;
                }
            }
        }
        for (c_object_record* record : near_any)
            registry.unindex_record(*record);
    }
    bool taken_out = false;

    c_object_registry registry;
    std::vector<vx_vec3d> observers;
};

world_fixture& world()
{
    static world_fixture fixture;
    return fixture;
}

bool near(const vx_vec3d& observer, const vx_vec3d& p)
{
    const double dx = p.x - observer.x;
    const double dz = p.z - observer.z;
    return dx * dx + dz * dz < load_distance_sq;
}

// Argument 1: the steady state (near records live); 0: the first pass, every record indexed. The
// steady state runs after the first pass.
void BM_SeedStepThroughTheTree(benchmark::State& state)
{
    world_fixture& w = world();
    if (state.range(0) == 1)
        w.take_out_near_records();
    std::vector<c_object_record*> found;
    std::size_t seeds = 0;
    for (auto _ : state)
    {
        seeds = 0;
        for (const vx_vec3d& observer : w.observers)
        {
            found.clear();
            const vx_vec3d r{seed_radius, seed_radius, seed_radius};
            w.registry.query_index({observer - r, observer + r}, found);
            for (const c_object_record* record : found)
                seeds += near(observer, record->position()) ? 1 : 0;
        }
        benchmark::DoNotOptimize(seeds);
    }
    state.counters["seeds"] = static_cast<double>(seeds);
    report_tick_share(state);
}
BENCHMARK(BM_SeedStepThroughTheTree)->Arg(0)->Unit(benchmark::kMicrosecond);

// The step as the streaming takes it now: the tree leaves out what lies beyond the load distance.
void BM_SeedStepThroughTheNearTree(benchmark::State& state)
{
    world_fixture& w = world();
    if (state.range(0) == 1)
        w.take_out_near_records();
    std::vector<c_object_record*> found;
    std::size_t seeds = 0;
    const double reach = seed_radius + 1.0;
    for (auto _ : state)
    {
        seeds = 0;
        for (const vx_vec3d& observer : w.observers)
        {
            found.clear();
            const vx_vec3d r{seed_radius, seed_radius, seed_radius};
            w.registry.query_index_near({observer - r, observer + r}, observer, reach, found);
            for (const c_object_record* record : found)
                seeds += near(observer, record->position()) ? 1 : 0;
        }
        benchmark::DoNotOptimize(seeds);
    }
    state.counters["seeds"] = static_cast<double>(seeds);
    report_tick_share(state);
}
BENCHMARK(BM_SeedStepThroughTheNearTree)->Arg(0)->Unit(benchmark::kMicrosecond);

// The step as it was: every observer copies and scans the whole indexed list.
void BM_SeedStepThroughTheScan(benchmark::State& state)
{
    world_fixture& w = world();
    if (state.range(0) == 1)
        w.take_out_near_records();
    std::size_t seeds = 0;
    for (auto _ : state)
    {
        seeds = 0;
        for (const vx_vec3d& observer : w.observers)
        {
            const std::vector<c_object_record*> stored(w.registry.indexed_records().begin(),
                                                       w.registry.indexed_records().end());
            for (const c_object_record* record : stored)
            {
                const vx_vec3d p = record->position();
                if (p.x < observer.x - seed_radius || p.x > observer.x + seed_radius ||
                    p.z < observer.z - seed_radius || p.z > observer.z + seed_radius)
                    continue;
                seeds += near(observer, p) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(seeds);
    }
    state.counters["seeds"] = static_cast<double>(seeds);
    report_tick_share(state);
}
BENCHMARK(BM_SeedStepThroughTheScan)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeedStepThroughTheTree)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeedStepThroughTheScan)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeedStepThroughTheNearTree)->Arg(1)->Unit(benchmark::kMicrosecond);

// The registry's part of the save's snapshot, taken on the tick (records near the observers
// were taken out of the index by then; the snapshot carries every record).
void BM_SaveSnapshotOfTheRegistry(benchmark::State& state)
{
    world_fixture& w = world();
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        vx_archive archive(e_archive_mode::binary, true, e_binary_format::snapshot);
        w.registry.serialise(archive, archive.root());
        vx_array<std::uint8_t> out;
        if (!archive.copy_output(out))
            state.SkipWithError("the snapshot did not fit");
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["snapshot_mib"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    report_tick_share(state);
}
BENCHMARK(BM_SaveSnapshotOfTheRegistry)->Unit(benchmark::kMillisecond);

// Heap bytes (operator new) asked for by one character's snapshot, as the spawn event takes it.
void BM_CharacterSnapshotAllocation(benchmark::State& state)
{
    c_object_registry registry;
    c_object_record& character = registry.create_character_record(vx_mat4d{}, {}, 1, 3, 77);
    character.network_name.assign_text("Keeper");
    std::uint64_t bytes = 0;
    std::uint64_t allocations = 0;
    std::uint64_t runs = 0;
    for (auto _ : state)
    {
        const std::uint64_t bytes_before = bench_allocation_bytes();
        const std::uint64_t count_before = bench_allocation_count();
        vx_array<std::uint8_t> snapshot;
        benchmark::DoNotOptimize(character.write_binary_snapshot(snapshot));
        bytes += bench_allocation_bytes() - bytes_before;
        allocations += bench_allocation_count() - count_before;
        ++runs;
    }
    state.counters["bytes_per_snapshot"] = static_cast<double>(bytes) / static_cast<double>(runs);
    state.counters["allocations_per_snapshot"] = static_cast<double>(allocations) / static_cast<double>(runs);
}
BENCHMARK(BM_CharacterSnapshotAllocation);

} // namespace
