// The weapons' tick into the world's own projectile list.
//
// BM_WeaponFireVehicles: 200 vehicles, each with four belt-fed machine guns (a box and a link
// each) holding their triggers, stepped tick after tick at their rate (a shot every 4 ticks per
// gun) through the scene's projectile sink into a real c_projectile_list. Between ticks, outside
// the timing, the world's own steps empty what the tick left (rounds, gunshots, spent cases) and the
// boxes are topped up. budget_percent is the weapons' share of a 16.7 ms tick (goal: at most 3 %);
// allocations_per_tick counts heap allocations in the timed steps once the lists have grown
// (goal: 0); shots_per_tick is the rounds handed over per tick (a gun held firing overheats now and
// then and rests: below the 200 of four guns on 200 vehicles each firing every fourth tick).

#include "bench_allocation_counter.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/testing/weapon_rig.h"
#include "world/projectiles/c_projectile_list.h"
#include "world/scene/scene_vehicle_projectile_sink.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace
{

constexpr double fire_tick_budget_ns = 16.7e6;
constexpr int fire_vehicle_count = 200;
constexpr int guns_per_vehicle = 4;

using weapon = c_scene_vehicle_component_weapon;

struct firing_vehicle
{
    std::array<std::uint32_t, 8> shot_counters{};
    std::uint32_t events = 0;
    // Each gun's box, link and gun, in tick order.
    std::vector<weapon*> pieces;
    std::vector<weapon*> boxes;
};

struct firing_fleet
{
    weapon_rig rig;
    recording_vehicle_services services;
    c_projectile_list projectiles;
    scene_vehicle_projectile_sink sink{projectiles, nullptr};
    std::vector<firing_vehicle> vehicles;

    firing_fleet()
    {
        services.settings.infinite_batteries = true;
        // As the scene's own services: nothing is drawn.
        services.reduced = true;
        c_component_definition& box = rig.define(e_weapon_type::ammo_store, 0, 200);
        c_component_definition& link = rig.define(e_weapon_type::ammo_feed, 0);
        c_component_definition& gun = rig.define(e_weapon_type::gun, 0);
        gun.weapon_ammo_feed = true;
        vehicles.resize(fire_vehicle_count);
        for (firing_vehicle& vehicle : vehicles)
        {
            for (int g = 0; g < guns_per_vehicle; ++g)
            {
                weapon& b = rig.place(box, {g, 0, 0});
                weapon& l = rig.place(link, {g, 1, 0});
                weapon& s = rig.place(gun, {g, 2, 0});
                weapon_rig::chain(b, l);
                weapon_rig::chain(l, s);
                s.shot_counters = &vehicle.shot_counters;
                s.input_bool_0.value = true;
                vehicle.boxes.push_back(&b);
                for (weapon* piece : {&b, &l, &s})
                    vehicle.pieces.push_back(piece);
            }
        }
        top_up();
    }
    void top_up()
    {
        for (firing_vehicle& vehicle : vehicles)
            for (weapon* box : vehicle.boxes)
                box->ammo_storage[0] = 200;
    }
    // The weapons' steps of one tick.
    void tick()
    {
        c_vehicle_tick_context context = services.context();
        context.projectiles = &sink;
        for (firing_vehicle& vehicle : vehicles)
        {
            vehicle.shot_counters.fill(0);
            vehicle.events = 0;
            context.weapon_events = &vehicle.events;
            for (weapon* piece : vehicle.pieces)
                piece->simulate_tick(context);
            for (weapon* piece : vehicle.pieces)
                piece->post_tick(context);
        }
    }
    // What the world's projectile step leaves of the tick's lists.
    std::uint32_t drain()
    {
        const std::uint32_t shots = projectiles.projectiles.size();
        projectiles.projectiles.clear_keeping_storage();
        projectiles.gunshots.clear_keeping_storage();
        projectiles.spent_cases.clear_keeping_storage();
        services.timed_lights.clear();
        top_up();
        return shots;
    }
};

void BM_WeaponFireVehicles(benchmark::State& state)
{
    firing_fleet fleet;
    // The lists grow to their working size first, and every gun has overheated once (its smoke
    // emitter is made then and kept).
    for (int t = 0; t < 1000; ++t)
    {
        fleet.tick();
        fleet.drain();
    }
    std::chrono::nanoseconds total{0};
    std::uint64_t allocations = 0;
    std::uint64_t shots = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        fleet.tick();
        total += std::chrono::steady_clock::now() - start;
        allocations += bench_allocation_count() - before;
        state.PauseTiming();
        shots += fleet.drain();
        state.ResumeTiming();
    }
    const auto ticks = static_cast<double>(state.iterations());
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / ticks / fire_tick_budget_ns;
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / ticks;
    state.counters["shots_per_tick"] = static_cast<double>(shots) / ticks;
    state.counters["refused_spawns"] = static_cast<double>(fleet.projectiles.refused_spawns);
}
BENCHMARK(BM_WeaponFireVehicles)->Unit(benchmark::kMicrosecond);

} // namespace
