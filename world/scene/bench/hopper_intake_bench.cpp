// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The hopper intake of the server tick.
//
// BM_HopperIntake/N: 100 hopper zones (3 x 3 cells, each a hopper with a store of 27, on bodies
// turned a different way each and 20 m apart) against N loose ore lumps: two in each zone's box,
// the rest lying beside the boxes or far from them. One timed run of the intake takes the 200
// lumps inside; between runs, untimed, the lumps are put back and the stores emptied, so every run
// does the same work. budget_percent is the time as a share of a 16.7 ms tick; allocs_per_tick the
// heap allocations of one run (the goal is none). Goal with the steam ore steps of
// BM_SteamOreTick: at most 2 % of the tick together.

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/vehicle_peers.h"
#include "world/environment/c_world_layers.h"
#include "world/objects/c_object_record.h"
#include "world/scene/hopper_ore_intake.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr double intake_tick_budget_ns = 16.7e6;
constexpr int intake_zones = 100;

class counting_peers final : public vehicle_peers
{
public:
    [[nodiscard]] bool is_authority() const override { return true; }
    [[nodiscard]] std::uint32_t peer_count() const override { return 1; }
    void push_hopper_level(std::uint32_t, std::uint32_t, const vx_vec3i&, std::int32_t,
                           std::uint32_t) override
    {
        ++heard;
    }
    std::uint64_t heard = 0;
};

struct intake_bench_world
{
    explicit intake_bench_world(int lumps)
    {
        definition.steam_component_type = static_cast<std::int32_t>(e_steam_component_type::hopper);
        for (int z = 0; z < intake_zones; ++z)
        {
            auto& hopper = hoppers.emplace_back(std::make_unique<c_scene_vehicle_component_steam>());
            auto& store = stores.emplace_back(std::make_unique<c_vehicle_ore_island>());
            store->capacity = 27;
            hopper->set_definition(&definition);
            hopper->ore_island = store.get();
            vx_shared_ptr<hopper_zone> zone = layers.add_hopper_zone();
            zone->component = hopper.get();
            zone->vehicle_id = static_cast<std::uint32_t>(z + 1);
            zone->box_min = {-0.375, 0.375, -0.375};
            zone->box_max = {0.375, 0.625, 0.375};
            zone->body_transform.set_rotation_y(0.1 * z);
            zone->body_transform.set_translation({20.0 * (z % 10), 2.0, 20.0 * (z / 10)});
            zones.push_back(zone);
        }
        for (int i = 0; i < lumps; ++i)
        {
            const hopper_zone& zone = *zones[static_cast<std::size_t>(i % intake_zones)];
            // Two in each box, then beside it (above the box) and far away in turn.
            const int round = i / intake_zones;
            const vx_vec3d local = round < 2   ? vx_vec3d{0.1 * round, 0.5, 0.0}
                                   : round % 2 ? vx_vec3d{0.0, 1.5, 0.0}
                                               : vx_vec3d{7.0, 0.0, 7.0};
            auto& record = records.emplace_back(std::make_unique<c_object_record>());
            const vx_vec3d at = zone.body_transform.transform_point(local);
            record->transform.set_translation(at);
            trackers.push_back(layers.add_item_tracker(at, i % 3));
            put_back(static_cast<std::size_t>(i));
        }
    }

    void put_back(std::size_t i)
    {
        records[i]->is_removed = false;
        records[i]->item_tracker = trackers[i];
        trackers[i]->record = records[i].get();
    }

    void between_runs()
    {
        for (std::size_t i = 0; i < records.size(); ++i)
            put_back(i);
        for (auto& store : stores)
            store->amounts = {};
    }

    c_component_definition definition;
    c_world_layers layers;
    std::vector<std::unique_ptr<c_scene_vehicle_component_steam>> hoppers;
    std::vector<std::unique_ptr<c_vehicle_ore_island>> stores;
    std::vector<vx_shared_ptr<hopper_zone>> zones;
    std::vector<std::unique_ptr<c_object_record>> records;
    std::vector<vx_shared_ptr<c_world_item_tracker>> trackers;
};

void BM_HopperIntake(benchmark::State& state)
{
    intake_bench_world world(static_cast<int>(state.range(0)));
    counting_peers peers;
    hopper_ore_intake intake;
    std::uint64_t runs = 0;
    std::uint64_t allocations = 0;
    std::uint64_t caught = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        intake.run(world.layers, &peers, nullptr);
        allocations += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        caught += intake.caught();
        ++runs;
        state.PauseTiming();
        world.between_runs();
        state.ResumeTiming();
    }
    const double per_run = static_cast<double>(std::max<std::uint64_t>(runs, 1));
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / per_run;
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / per_run / intake_tick_budget_ns;
    state.counters["caught_per_tick"] = static_cast<double>(caught) / per_run;
}

} // namespace

BENCHMARK(BM_HopperIntake)->Arg(500)->Unit(benchmark::kMicrosecond);
