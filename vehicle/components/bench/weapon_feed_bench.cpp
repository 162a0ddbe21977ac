// The ammunition feed walks.
//
// BM_WeaponFeedLongBelt: one pull walk along a belt of `range` links from a box to a gun: the gun
// takes the last link's round and every link refills from the one before, the box's round
// reaching the first link. Linear in the links.
// BM_WeaponFeedVehicles: 200 vehicles, each a box, a 20-link belt and a gun, every gun pulling
// once in one tick. budget_percent is that tick's share of a 16.7 ms tick (goal: at most 1 %);
// allocations_per_walk counts heap allocations per walk once the walk's stack has grown (goal: 0).

#include "bench_allocation_counter.h"
#include "vehicle/components/testing/weapon_rig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace
{

constexpr double feed_tick_budget_ns = 16.7e6;
constexpr int feed_vehicle_count = 200;
constexpr int vehicle_belt_links = 20;

using weapon = c_scene_vehicle_component_weapon;

// The three definitions every belt shares, as every vehicle's parts share the library's.
struct belt_definitions
{
    explicit belt_definitions(weapon_rig& rig)
        : store(rig.define(e_weapon_type::ammo_store, 0, 200)), link(rig.define(e_weapon_type::ammo_feed, 0)),
          gun(rig.define(e_weapon_type::gun, 0))
    {
    }
    c_component_definition& store;
    c_component_definition& link;
    c_component_definition& gun;
};

// A box, `links` full links and a gun, joined in a line; the pieces in line order.
std::vector<weapon*> build_belt(weapon_rig& rig, const belt_definitions& definitions, int links)
{
    std::vector<weapon*> line;
    weapon& store = rig.place(definitions.store);
    line.push_back(&store);
    for (int i = 0; i < links; ++i)
    {
        weapon& link = rig.place(definitions.link);
        link.ammo_loaded = 1;
        link.ammo_type = 6;
        weapon_rig::chain(*line.back(), link);
        line.push_back(&link);
    }
    weapon& gun = rig.place(definitions.gun);
    weapon_rig::chain(*line.back(), gun);
    line.push_back(&gun);
    return line;
}

// Empties the gun and refills the box, and ends the tick's guards: each walk moves a round
// through every piece.
void reset_for_walk(const std::vector<weapon*>& line)
{
    line.back()->ammo_loaded = 0;
    line.front()->ammo_storage[0] = 200;
    for (weapon* piece : line)
        piece->pull_guard = false;
}

void BM_WeaponFeedLongBelt(benchmark::State& state)
{
    weapon_rig rig;
    const belt_definitions definitions(rig);
    const std::vector<weapon*> line = build_belt(rig, definitions, static_cast<int>(state.range(0)));
    const vehicle_game_settings settings;
    for (auto _ : state)
    {
        state.PauseTiming();
        reset_for_walk(line);
        state.ResumeTiming();
        benchmark::DoNotOptimize(line.back()->pull_round(nullptr, settings));
    }
    state.SetComplexityN(state.range(0));
    state.counters["links"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WeaponFeedLongBelt)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_WeaponFeedVehicles(benchmark::State& state)
{
    weapon_rig rig;
    const belt_definitions definitions(rig);
    std::vector<std::vector<weapon*>> lines;
    for (int v = 0; v < feed_vehicle_count; ++v)
        lines.push_back(build_belt(rig, definitions, vehicle_belt_links));
    const vehicle_game_settings settings;
    std::chrono::nanoseconds total{0};
    std::uint64_t allocations = 0;
    std::uint64_t walks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const std::vector<weapon*>& line : lines)
            reset_for_walk(line);
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        for (const std::vector<weapon*>& line : lines)
            benchmark::DoNotOptimize(line.back()->pull_round(nullptr, settings));
        total += std::chrono::steady_clock::now() - start;
        allocations += bench_allocation_count() - before;
        walks += lines.size();
    }
    state.counters["budget_percent"] = 100.0 * static_cast<double>(total.count()) /
                                       static_cast<double>(state.iterations()) / feed_tick_budget_ns;
    state.counters["allocations_per_walk"] = walks != 0 ? static_cast<double>(allocations) / walks : 0.0;
}
BENCHMARK(BM_WeaponFeedVehicles)->Unit(benchmark::kMicrosecond);

} // namespace
