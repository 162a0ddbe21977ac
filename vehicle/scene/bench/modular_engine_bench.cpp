// Engines built from parts: the pieces' steps and the islands' step of a fleet.
//
// BM_ModularEngineTick/N: N vehicles, each with a crankshaft carrying four cylinders, a drive belt
// with an alternator (on a store) and a starter, a clutch, a fuel intake, an air intake, an exhaust
// and a coolant manifold, on endless fuel and batteries; run 600 ticks from a start, then timed:
// simulate_tick and post_tick of every piece in body order, then each vehicle's islands' step.
// budget_percent is the time as a share of a 16.7 ms tick (goal: at most 3 for 200 vehicles);
// allocs_per_tick the heap allocations of one tick (goal: none).

#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <bench_allocation_counter.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace
{

constexpr double modular_tick_budget_ns = 16.7e6;
constexpr int modular_warm_up_ticks = 600;

using mk = e_engine_module_type;

// Owns the parts of all vehicles in shared containers and wires them with raw pointers: pieces
// point to their islands and networks, networks to their stores. These addresses must stay fixed
// while more vehicles are added.
class modular_fleet
{
public:
    explicit modular_fleet(int count)
    {
        // Set before the first vehicle is built and before any tick asks services for a context.
        services.settings.infinite_fuel = true;
        services.settings.infinite_batteries = true;
        for (int i = 0; i < count; ++i)
            add_vehicle();
    }

    // Three full passes over the fleet: each piece of each vehicle finishes simulate_tick before
    // the first post_tick starts, and the islands step after both. One context serves both piece
    // passes.
    void tick()
    {
        c_vehicle_tick_context context = services.context();
        for (c_scene_vehicle_component_modular_engine* piece : order)
            piece->simulate_tick(context);
        for (c_scene_vehicle_component_modular_engine* piece : order)
            piece->post_tick(context);
        for (const std::unique_ptr<c_scene_vehicle>& vehicle : vehicles)
            vehicle->step_islands({});
    }

private:
    // Makes a separate definition per piece. The kind goes in as the number of the enum value, and
    // the voxels are default ones, so just their count differs between pieces.
    c_component_definition& definition(mk kind, std::uint32_t voxels, float force)
    {
        c_component_definition& made = definitions.emplace_back(component_definition_builder(52).take());
        made.engine_module_type = static_cast<std::int32_t>(kind);
        made.engine_max_force = force;
        made.engine_frictionless_force = 0.0f;
        made.electric_magnitude = 1.0f;
        made.force_emitter_max_force = 20.0f;
        for (std::uint32_t v = 0; v < voxels; ++v)
            made.voxels.push_back(c_definition_voxel{});
        return made;
    }

    // Gives the new piece its definition before its ports are bound and registered, then appends
    // it to order, which fixes its place in both passes of tick(). The returned reference stays
    // valid because the piece lives on the heap.
    c_scene_vehicle_component_modular_engine& piece(mk kind, std::uint32_t voxels, float force)
    {
        auto& owned = pieces.emplace_back(std::make_unique<c_scene_vehicle_component_modular_engine>());
        owned->set_definition(&definition(kind, voxels, force));
        owned->bind_ports();
        owned->register_ports();
        order.push_back(owned.get());
        return *owned;
    }

    // Assembles one vehicle by hand: islands first, then 13 pieces, then the links between them,
    // the inputs and the electric supply.
    void add_vehicle()
    {
        auto& vehicle = *vehicles.emplace_back(std::make_unique<c_scene_vehicle>(vx_mat4d()));
        c_vehicle_engine_island& engine =
            *vehicle.engine_islands.push_back(vx_make_owned<c_vehicle_engine_island>());
        c_vehicle_coolant_island& coolant =
            *vehicle.coolant_islands.push_back(vx_make_owned<c_vehicle_coolant_island>());
        // A plain pointer: the vehicle's coolant_islands list owns the island, the engine island
        // refers to it.
        engine.coolant_islands.push_back(&coolant);
        // order is shared by the fleet, so the index where this vehicle starts is kept: 0 for the
        // first, 13 for the second. The loop below then links just this vehicle's pieces to its
        // islands.
        const std::size_t first = order.size();
        piece(mk::crankshaft, 2, 6.0f);
        for (int c = 0; c < 4; ++c)
            piece(mk::cylinder, 2, 5.0f);
        piece(mk::drive_belt, 1, 2.0f);
        auto& alternator = piece(mk::alternator, 1, 1.0f);
        auto& starter = piece(mk::starter, 1, 2.0f);
        auto& clutch = piece(mk::clutch, 1, 0.0f);
        auto& fuel = piece(mk::fuel_intake, 1, 0.0f);
        auto& air = piece(mk::air_intake, 1, 0.0f);
        auto& exhaust = piece(mk::exhaust_straight, 1, 0.0f);
        auto& jacket = piece(mk::coolant_manifold, 1, 0.0f);
        coolant.parts_9.push_back(&fuel);
        coolant.parts_28.push_back(&air);
        coolant.parts_10_to_12.push_back(&exhaust);
        coolant.parts_8.push_back(&jacket);
        coolant.heat_capacity = 1.0f + 40.0f * 8.0f;
        // Called after the part lists and the heat capacity (1 + 40 * 8 = 321) have been filled
        // in.
        coolant.finish_coolant();
        // Comes to 29. The 6 and the four 5s equal the forces passed for crankshaft and cylinders
        // above; they are written out again, so a change there does not carry over.
        engine.inertia = 1.0f + 6.0f + 4 * 5.0f + 2.0f;
        engine.cooled_part_count = 4;
        for (std::size_t i = first; i < order.size(); ++i)
        {
            order[i]->engine_island = &engine;
            order[i]->coolant_island = &coolant;
        }
        fuel.input_f32.value = 0.5f;
        air.input_f32.value = 1.0f;
        clutch.input_f32.value = 1.0f;
        alternator.input_f32.value = 1.0f;
        // The inputs are set once here; tick() does not write them again, so the starter input is
        // not released after the warm-up.
        starter.input_bool.value = true;
        auto& store = stores.emplace_back();
        store.capacity = 100.0f;
        store.charge = 50.0f;
        auto& network = networks.emplace_back();
        network.store = &store;
        // Alternator and starter share one network and through it one store, which starts half
        // full at 50 of 100.
        alternator.electric.network = &network;
        starter.electric.network = &network;
    }

    // Deques keep references to their elements valid when more are appended; a vector could move
    // them. The references returned by definition() rely on this.
    std::deque<c_component_definition> definitions;
    std::deque<std::unique_ptr<c_scene_vehicle_component_modular_engine>> pieces;
    std::vector<c_scene_vehicle_component_modular_engine*> order;
    std::vector<std::unique_ptr<c_scene_vehicle>> vehicles;
    // network.store and electric.network hold addresses of elements in these two deques, so
    // neither may become a container that moves its elements on growth.
    std::deque<c_vehicle_charge_store> stores;
    std::deque<c_vehicle_link_network> networks;

public:
    // Declared last, yet already constructed when the constructor's body runs, so the settings can
    // be written there.
    recording_vehicle_services services;
};

void BM_ModularEngineTick(benchmark::State& state)
{
    // The library may call this function several times with different iteration counts; each call
    // builds and warms up a new fleet, outside the timed loop.
    modular_fleet fleet(static_cast<int>(state.range(0)));
    for (int t = 0; t < modular_warm_up_ticks; ++t)
        fleet.tick();
    double total_ns = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        // The allocation counter is read before the first clock reading and again after the
        // second, so reading it does not add to total_ns.
        const std::uint64_t before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        fleet.tick();
        const auto end = std::chrono::steady_clock::now();
        allocations += bench_allocation_count() - before;
        total_ns += std::chrono::duration<double, std::nano>(end - start).count();
        ++ticks;
    }
    const double per_tick = ticks > 0 ? total_ns / static_cast<double>(ticks) : 0.0;
    // A tick of 501,000 ns gives 501,000 / 16.7e6 * 100 = 3 percent, the goal's limit.
    state.counters["budget_percent"] = benchmark::Counter(per_tick / modular_tick_budget_ns * 100.0);
    // An average, so rare allocations show as a fraction: 5 in 1,000 ticks give 0.005. With no
    // ticks the value is 0 instead of a division by zero.
    state.counters["allocs_per_tick"] =
        benchmark::Counter(ticks > 0 ? static_cast<double>(allocations) / static_cast<double>(ticks) : 0.0);
}

BENCHMARK(BM_ModularEngineTick)->Arg(200);

} // namespace
