// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The steam heat steps.
//
// BM_SteamHeatTick/N: N plants, each a boiler, a condenser, a coal firebox, an oil burner and an
// electric heater: the three burners' jackets in a loop through the boiler's hot side, the
// condenser taking the boiler's steam, every burner with its air and exhaust, the oil burner with
// its diesel, the heater on a charged network. Between ticks, untimed, each port is granted what it
// asked (a stand-in for the vehicle's network step) and the supplies are topped up. After 600 warm
// ticks one tick of simulate_tick and post_tick of every part is timed. budget_percent is the time
// as a share of a 16.7 ms tick; allocs_per_tick the heap allocations of one tick (the goal is none).

#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr double steam_tick_budget_ns = 16.7e6;
constexpr int steam_warm_up_ticks = 600;
using sk = e_steam_component_type;

c_component_definition bench_steam_definition(sk kind, std::uint32_t voxels)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(53);
    for (int i = 0; i < 5; ++i)
        builder.logic_node({i, 0, 0}, m::input, t::fluid);
    for (int i = 0; i < 3; ++i)
        builder.logic_node({i, 1, 0}, m::output, t::number);
    builder.logic_node({0, 2, 0}, m::input, t::on_off).logic_node({1, 2, 0}, m::input, t::electric);
    c_component_definition definition = builder.take();
    definition.steam_component_type = static_cast<std::int32_t>(kind);
    for (std::uint32_t i = 0; i < voxels; ++i)
    {
        c_definition_voxel& voxel = definition.voxels.push_back(c_definition_voxel{});
        voxel.position = {static_cast<std::int32_t>(i % 3), static_cast<std::int32_t>(i / 3 % 3),
                          static_cast<std::int32_t>(i / 9)};
    }
    return definition;
}

// The networks of one plant: the hot loop (out of the burners, back into them), feed water, steam,
// the condenser's cooling loop and its water out, air, exhaust and diesel.
struct bench_steam_plant
{
    enum part_index
    {
        boiler,
        condenser,
        firebox,
        oil_burner,
        heater,
        part_count
    };
    std::array<std::unique_ptr<c_scene_vehicle_component_steam>, part_count> parts;
    c_vehicle_fluid_network hot;
    c_vehicle_fluid_network back;
    c_vehicle_fluid_network feed;
    c_vehicle_fluid_network steam;
    c_vehicle_fluid_network cool_in;
    c_vehicle_fluid_network cool_out;
    c_vehicle_fluid_network water;
    c_vehicle_fluid_network air;
    c_vehicle_fluid_network exhaust;
    c_vehicle_fluid_network diesel;
    c_vehicle_ore_island store;
    c_vehicle_charge_store charge{1000.0f, 1000.0f};
    c_vehicle_link_network electric;

    void fill(c_vehicle_fluid_network& network, e_fluid_type type, float volume)
    {
        network.contents.vol(type) = volume;
        network.contents.recompute_total();
    }

    // Supplies topped up and every port granted what it asked.
    void between_ticks()
    {
        fill(feed, e_fluid_type::fresh_water, 0.5f);
        fill(cool_in, e_fluid_type::fresh_water, 0.5f);
        fill(air, e_fluid_type::air, 0.5f);
        fill(diesel, e_fluid_type::diesel, 0.5f);
        exhaust.contents.clear_volumes();
        water.contents.clear_volumes();
        store.amounts[0] = 50;
        charge.charge = 1000.0f;
        for (auto& part : parts)
            for (c_vehicle_fluid_slot& port : part->fluid_inputs)
                port.flow = port.is_linked() ? port.demand : 0.0f;
    }
};

std::unique_ptr<bench_steam_plant> make_plant(std::array<c_component_definition, 5>& definitions)
{
    auto plant = std::make_unique<bench_steam_plant>();
    plant->electric.store = &plant->charge;
    plant->store.capacity = 100;
    for (int p = 0; p < bench_steam_plant::part_count; ++p)
    {
        auto& part = plant->parts[static_cast<std::size_t>(p)];
        part = std::make_unique<c_scene_vehicle_component_steam>();
        part->set_definition(&definitions[static_cast<std::size_t>(p)]);
        part->voxel_position = {4 * p, 0, 0};
        part->bind_ports();
        part->register_ports();
        part->on_off_input.value = true;
    }
    auto& b = *plant->parts[bench_steam_plant::boiler];
    plant->hot.add_slot(&b.fluid_inputs[0]);
    plant->back.add_slot(&b.fluid_inputs[1]);
    plant->feed.add_slot(&b.fluid_inputs[2]);
    plant->steam.add_slot(&b.fluid_inputs[3]);
    b.contained_volume.vol(e_fluid_type::fresh_water) = 0.8f;
    b.contained_volume_secondary.vol(e_fluid_type::fresh_water) = 8.0f;
    b.contained_volume.recompute_total();
    b.contained_volume_secondary.recompute_total();
    auto& c = *plant->parts[bench_steam_plant::condenser];
    plant->cool_in.add_slot(&c.fluid_inputs[0]);
    plant->cool_out.add_slot(&c.fluid_inputs[1]);
    plant->steam.add_slot(&c.fluid_inputs[2]);
    plant->water.add_slot(&c.fluid_inputs[3]);
    for (int p : {bench_steam_plant::firebox, bench_steam_plant::oil_burner, bench_steam_plant::heater})
    {
        auto& burner = *plant->parts[static_cast<std::size_t>(p)];
        plant->back.add_slot(&burner.fluid_inputs[0]);
        plant->hot.add_slot(&burner.fluid_inputs[1]);
        if (p != bench_steam_plant::heater)
        {
            plant->air.add_slot(&burner.fluid_inputs[2]);
            plant->exhaust.add_slot(&burner.fluid_inputs[3]);
        }
    }
    plant->parts[bench_steam_plant::firebox]->ore_island = &plant->store;
    plant->diesel.add_slot(&plant->parts[bench_steam_plant::oil_burner]->fluid_inputs[4]);
    auto& heater = *plant->parts[bench_steam_plant::heater];
    plant->electric.add_slot(&heater.input_electric);
    heater.input_electric.charge_fraction = 1.0f;
    plant->between_ticks();
    return plant;
}

void bench_steam_tick(recording_vehicle_services& services, std::uint32_t tick,
                      std::vector<std::unique_ptr<bench_steam_plant>>& plants)
{
    c_vehicle_tick_context context = services.context();
    context.settings = services.settings;
    context.game_tick = tick;
    for (auto& plant : plants)
    {
        for (auto& part : plant->parts)
            part->simulate_tick(context);
        for (auto& part : plant->parts)
            part->post_tick(context);
    }
}

void BM_SteamHeatTick(benchmark::State& state)
{
    recording_vehicle_services services;
    services.accepting_noise = false;
    std::array<c_component_definition, 5> definitions = {
        bench_steam_definition(sk::boiler, 8), bench_steam_definition(sk::condenser, 8),
        bench_steam_definition(sk::firebox, 27), bench_steam_definition(sk::oil_burner, 8),
        bench_steam_definition(sk::electric_heater, 8)};
    std::vector<std::unique_ptr<bench_steam_plant>> plants;
    for (int i = 0; i < state.range(0); ++i)
        plants.push_back(make_plant(definitions));
    std::uint32_t tick = 1;
    for (int t = 0; t < steam_warm_up_ticks; ++t)
    {
        bench_steam_tick(services, tick++, plants);
        for (auto& plant : plants)
            plant->between_ticks();
    }

    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        bench_steam_tick(services, tick++, plants);
        allocations += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
        state.PauseTiming();
        for (auto& plant : plants)
            plant->between_ticks();
        state.ResumeTiming();
    }
    float hottest = 0.0f;
    for (auto& plant : plants)
        hottest = std::max(hottest, plant->parts[bench_steam_plant::oil_burner]->temperature);

    const double per_tick = static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / per_tick;
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / per_tick / steam_tick_budget_ns;
    state.counters["oil_burner_degrees"] = hottest;
}

} // namespace

BENCHMARK(BM_SteamHeatTick)->Arg(100)->Unit(benchmark::kMicrosecond);
