// Two appliers whose work grows with the world: the pulse over 200 ready vehicles of 500 parts
// each (every part with one electric port) and the set-inventory unlocks over a library of 650
// definitions with a 1,000-entry list. Each reports its share of the 16.7 ms tick budget and the
// heap allocations per application.

#include "bench_allocation_counter.h"

#include "definitions/c_component_definition.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

void report(benchmark::State& state, std::uint64_t allocations)
{
    // Seconds per application as a share of the 16.7 ms budget, in percent.
    state.counters["budget_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 16.7e-3 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
}

void pulse_over_200_vehicles(benchmark::State& state)
{
    fake_world world;
    constexpr std::uint32_t vehicles = 200;
    constexpr std::uint32_t parts = 500;
    std::vector<c_vehicle_electric_slot> ports(vehicles * parts);
    for (std::uint32_t v = 0; v < vehicles; ++v)
    {
        fake_vehicle& vehicle = world.vehicles.emplace_back(v + 1, 1);
        // A 20 x 10 grid 100 m apart around the pulse.
        vehicle.place(0, {(v % 20) * 100.0 - 1000.0, 0.0, (v / 20) * 100.0 - 500.0});
        for (std::uint32_t p = 0; p < parts; ++p)
        {
            auto part = vx_make_owned<c_scene_vehicle_component_handle>();
            part->slot_lists.electric.push_back(&ports[v * parts + p]);
            vehicle.body(0).components.push_back(std::move(part));
        }
    }
    c_game_logic logic(world, {true, true});
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        logic.world_events().apply_spawn_emp({0.0, 0.0, 0.0}, 1000, 300.0f, 900.0f);
        allocations += bench_allocation_count() - before;
    }
    benchmark::DoNotOptimize(ports.front().emp);
    report(state, allocations);
}
BENCHMARK(pulse_over_200_vehicles)->Unit(benchmark::kMicrosecond);

void set_inventory_over_the_library(benchmark::State& state)
{
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    constexpr std::uint32_t definitions = 650;
    for (std::uint32_t i = 0; i < definitions; ++i)
    {
        auto definition = vx_make_owned<c_component_definition>();
        definition->file_name = vx_string(("component_definition_" + std::to_string(i)).c_str());
        // Every tenth is kept out of the list, every twentieth a mirrored variant.
        definition->flags = i % 10 == 0 ? 0x800u : 0u;
        definition->mirror_flags = i % 20 == 5 ? 1 : 0;
        c_component_definition& added = *scene->definitions.all_definitions.push_back(std::move(definition));
        if (added.mirror_flags == 0)
            scene->definitions.definitions.push_back(&added);
    }
    scene->definitions.build_definition_index();
    std::vector<c_game_logic::inventory_unlock> unlocks;
    for (std::uint32_t i = 0; i < 1000; ++i)
    {
        // Most name a definition (some twice), some name none.
        const std::string name = "component_definition_" + std::to_string((i * 7) % 800);
        unlocks.push_back({vx_string(name.c_str()), i % 3 != 0});
    }
    fake_world world;
    world.scene_container = scene.get();
    c_game_logic logic(world, {true, true});
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        logic.inventory().apply_set_inventory(unlocks);
        allocations += bench_allocation_count() - before;
    }
    state.counters["unlocked"] = static_cast<double>(scene->game_data.unlocked_components.size());
    report(state, allocations);
}
BENCHMARK(set_inventory_over_the_library)->Unit(benchmark::kMicrosecond);

} // namespace
