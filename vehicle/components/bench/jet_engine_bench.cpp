// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The jet parts' per-tick steps in a real physics scene.
//
// BM_JetEngineTick/N: N jet boats' assemblies (intake, compressor, chamber, turbine, duct and
// exhaust on one box body each, free fuel, the starter on a charged network), lit and run for 600
// ticks before timing; then one tick of emit_point, simulate_tick and post_tick of every part and
// step_physics_effects of every exhaust (its wash ghost and hits). The physics step between ticks
// is not timed. budget_percent is the time as a share of a 16.7 ms tick; allocs_per_tick the heap
// allocations of one tick (the goal is none), physics_blocks_per_tick the blocks Bullet took in it;
// impulses_per_tick the thrust impulses queued.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/root/physics_memory_hooks.h"
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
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

constexpr double jet_tick_budget_ns = 16.7e6;
constexpr int jet_warm_up_ticks = 600;
// Bullet's blocks come through the counted hooks from before the first scene, as in the server.
const bool jet_hooks_installed = (install_physics_memory_hooks(), true);

c_component_definition bench_jet_definition(e_jet_stage stage)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(34);
    builder.logic_node({}, m::input, t::electric, 0, "Electric")
        .logic_node({}, m::input, t::on_off, 0, "Bool")
        .logic_node({}, m::input, t::number, 0, "Number")
        .logic_node({}, m::output, t::number, 0, "Air")
        .logic_node({}, m::output, t::number, 0, "Temp")
        .logic_node({}, m::output, t::number, 0, "RPS")
        .logic_node({}, m::input, t::fluid, 0, "Fuel");
    c_component_definition definition = builder.take();
    definition.jet_engine_component_type = static_cast<std::int32_t>(stage);
    definition.electric_magnitude = 40000.0f;
    definition.door_up_dist = 2;
    definition.force_emitter_blade_physics_length = 0.5f;
    return definition;
}

struct bench_jet_boat
{
    std::array<std::unique_ptr<c_scene_vehicle_component_jet_engine>, 6> parts;
    vx_physics_scene_object_box* body = nullptr;
    c_vehicle_charge_store store{10.0f, 10.0f};
    c_vehicle_link_network network;
};

void bench_jet_tick(recording_vehicle_services& services, vx_physics_scene& scene,
                    std::vector<std::unique_ptr<bench_jet_boat>>& boats)
{
    for (auto& boat : boats)
    {
        c_vehicle_tick_context context = services.context(&scene, boat->body);
        context.settings = services.settings;
        context.particles = nullptr;
        const float level = boat->store.charge / boat->store.capacity;
        for (auto& part : boat->parts)
            part->electric.charge_fraction = level;
        for (auto& part : boat->parts)
            part->emit_point(context);
        for (auto& part : boat->parts)
            part->simulate_tick(context);
        for (auto& part : boat->parts)
            part->post_tick(context);
    }
    for (auto& boat : boats)
        boat->parts[5]->step_physics_effects(scene, boat->body->get_transform(), {});
}

void BM_JetEngineTick(benchmark::State& state)
{
    vx_physics_scene scene;
    scene.init_world();
    recording_vehicle_services services;
    services.settings.infinite_fuel = true;
    services.accepting_noise = false;
    const e_jet_stage order[6] = {
        e_jet_stage::intake,  e_jet_stage::compressor, e_jet_stage::combustion_chamber,
        e_jet_stage::turbine, e_jet_stage::duct,       e_jet_stage::exhaust};
    std::array<c_component_definition, 6> definitions;
    for (int s = 0; s < 6; ++s)
        definitions[s] = bench_jet_definition(order[s]);
    std::vector<std::unique_ptr<bench_jet_boat>> boats;
    for (int i = 0; i < state.range(0); ++i)
    {
        auto boat = std::make_unique<bench_jet_boat>();
        boat->body = scene.create_box({20.0 * i, 5.0, 0.0}, {1.0f, 0.5f, 3.0f}, 100.0f, 1, -1, true, false);
        boat->network.store = &boat->store;
        for (int s = 0; s < 6; ++s)
        {
            auto& part = boat->parts[s];
            part = std::make_unique<c_scene_vehicle_component_jet_engine>();
            part->set_definition(&definitions[s]);
            part->voxel_position = {0, 0, 3 - s};
            part->bind_ports();
            part->register_ports();
        }
        // The duct joins the turbine to the exhaust, so it is listed by neither.
        for (int s : {0, 1, 2})
        {
            boat->parts[s]->downstream_parts.push_back(boat->parts[s + 1].get());
            boat->parts[s + 1]->upstream_parts.push_back(boat->parts[s].get());
        }
        boat->parts[3]->downstream_parts.push_back(boat->parts[5].get());
        boat->parts[5]->upstream_parts.push_back(boat->parts[3].get());
        boat->network.add_slot(&boat->parts[1]->electric);
        boat->network.add_slot(&boat->parts[3]->electric);
        boat->parts[1]->input_bool.value = true;
        boat->parts[2]->input_f32.value = 0.5f;
        boat->parts[5]->input_f32.value = 0.997f;
        boat->parts[5]->create_physics(scene, boat->body, {});
        boats.push_back(std::move(boat));
    }
    scene.execute_events();
    for (int t = 0; t < jet_warm_up_ticks; ++t)
    {
        bench_jet_tick(services, scene, boats);
        scene.execute_events();
    }

    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    std::uint64_t physics_blocks = 0;
    std::uint64_t impulses = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        std::uint64_t impulses_before = 0;
        for (auto& boat : boats)
            impulses_before += boat->parts[5]->impulses_applied;
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        const std::uint64_t blocks_before = physics_blocks_allocated();
        bench_jet_tick(services, scene, boats);
        allocations += bench_allocation_count() - before;
        physics_blocks += physics_blocks_allocated() - blocks_before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
        state.PauseTiming();
        for (auto& boat : boats)
            impulses += boat->parts[5]->impulses_applied;
        impulses -= impulses_before;
        scene.execute_events();
        scene.step(60, 1, true);
        scene.read_back();
        state.ResumeTiming();
    }
    for (auto& boat : boats)
        boat->parts[5]->release_physics(scene);
    scene.execute_events();

    const double per_tick = static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / per_tick;
    state.counters["physics_blocks_per_tick"] =
        jet_hooks_installed ? static_cast<double>(physics_blocks) / per_tick : -1.0;
    state.counters["impulses_per_tick"] = static_cast<double>(impulses) / per_tick;
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / per_tick / jet_tick_budget_ns;
}

} // namespace

BENCHMARK(BM_JetEngineTick)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
