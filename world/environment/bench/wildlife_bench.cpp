// The wildlife tick against the 16.7 ms tick: 96 fish (rate 3) around 32 anchors among 200
// vehicles of 3 bodies, with 300 scare sources a tick (200 vehicles, 32 characters, 68 blasts),
// on the real physics scene; population, bodies, behaviour and the probe are timed, the physics
// step is not. Also the heap allocations per tick in steady state.

#include "bench_allocation_counter.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/environment/wildlife/c_wildlife_manager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// Times the wildlife manager's tick in a motionless world: the vehicles, characters and peers sit
// at fixed places around the points of anchor_at, over a flat sea with a constant floor. The
// benchmark joins these stubs in one tick context by raw pointer, so they must outlive every tick.
// The peers stub points back at the manager, which closes the loop for spawned fish. Between timed
// ticks the physics scene steps and the blasts are added anew.
constexpr std::uint32_t anchor_count = 32;
constexpr std::uint32_t wildlife_vehicle_count = 200;
constexpr std::uint32_t bodies_per_vehicle = 3;
constexpr std::uint32_t blast_count = 68;

// A grid of 8 columns 2 km apart; the integer division picks the row. Anchor 13 gives column 5,
// row 1, so (10000, 0, 2000).
vx_vec3d anchor_at(std::uint32_t i)
{
    return {2000.0 * (i % 8), 0.0, 2000.0 * (i / 8)};
}

struct bench_sea final : wildlife_sea
{
    ocean_surface_sample surface_at(const vx_vec3d& position) const override
    {
        ocean_surface_sample s;
        s.point = {position.x, 0.0, position.z};
        return s;
    }
};

// Bodies as spheres of 10 m reach; none holds water, so every fish asks all of them.
struct bench_vehicles final : wildlife_vehicles
{
    // Flat list in vehicle order: body b of vehicle v is at v * bodies_per_vehicle + b.
    std::vector<vx_vec3d> bodies;
    bench_vehicles()
    {
        for (std::uint32_t v = 0; v < wildlife_vehicle_count; ++v)
        {
            // Vehicles are dealt round the anchors and pushed further out along x as v grows.
            // Vehicle 33 goes to anchor 1 at (2000, 0, 0), so its base is (2063, 0, -20).
            const vx_vec3d base = anchor_at(v % anchor_count) + vx_vec3d(30.0 + v, 0.0, -20.0);
            for (std::uint32_t b = 0; b < bodies_per_vehicle; ++b)
                bodies.push_back(base + vx_vec3d(0.0, 0.0, 5.0 * b));
        }
    }
    void add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const override
    {
        // One source per vehicle, at its first body. Sources are appended, so what out already
        // holds stays.
        for (std::uint32_t v = 0; v < wildlife_vehicle_count; ++v)
            out.push_back({wildlife_scare_source::kind_body, bodies[v * bodies_per_vehicle], 20.0f, 0.0f});
    }
    bool water_at(const vx_vec3d& point, double reach, double&, vx_vec3&) const override
    {
        for (const vx_vec3d& centre : bodies)
        {
            // Squared lengths are compared, which spares a root per body: with a reach of 2 m the
            // limit is 144. Both exits answer false and leave the output references unwritten; a
            // near body only ends the scan sooner.
            const vx_vec3d d = point - centre;
            if (d.dot(d) <= (10.0 + reach) * (10.0 + reach))
                return false;
        }
        return false;
    }
};

struct bench_characters final : wildlife_characters
{
    void add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const override
    {
        for (std::uint32_t i = 0; i < anchor_count; ++i)
            out.push_back({wildlife_scare_source::kind_character, anchor_at(i), 5.0f, 0.01f});
    }
};

struct bench_peers final : wildlife_peers
{
    // Not owned. Must be set before a spawn is requested, since spawn_fish dereferences it.
    c_wildlife_manager* manager = nullptr;
    std::uint32_t syncs = 0;
    std::uint32_t peer_count() const override { return anchor_count; }
    wildlife_peer peer_at(std::uint32_t index) const override
    {
        wildlife_peer p;
        // Peer 0 alone is local; the others count as remote.
        p.local = index == 0;
        p.has_character = true;
        p.character_position = anchor_at(index);
        p.reported_position = anchor_at(index);
        return p;
    }
    void spawn_fish(std::int32_t species, const vx_vec3d& position, const vx_vec3& heading,
                    float scale) override
    {
        (void)manager->spawn_fish(species, position, heading, scale);
    }
    void despawn_fish(std::uint32_t) override {}
    void sync_fish(std::uint32_t, const c_fish&) override { ++syncs; }
};

struct bench_tiles final : wildlife_tiles
{
    bool tile_at(const vx_vec3d&, bool& open_sea, float& floor_height) const override
    {
        open_sea = true;
        floor_height = -500.0f;
        return true;
    }
};

void BM_WildlifeTick(benchmark::State& state)
{
    const auto physics = std::make_unique<vx_physics_scene>();
    (void)physics->init_world();
    vx_physics_scene::reserve_tick_commands(1024);
    const auto manager = std::make_unique<c_wildlife_manager>();
    manager->active = true;
    bench_sea sea;
    bench_vehicles vehicles;
    bench_characters characters;
    bench_peers peers;
    peers.manager = manager.get();
    bench_tiles tiles;
    wildlife_tick_context context;
    context.fish_spawn_rate = 3;
    context.authority = true;
    context.physics = physics.get();
    context.sea = &sea;
    context.vehicles = &vehicles;
    context.characters = &characters;
    context.peers = &peers;
    context.tiles = &tiles;
    const auto add_blasts = [&]
    {
        // 68 blasts over 32 anchors: anchors 0 to 3 get three each, the others two.
        for (std::uint32_t i = 0; i < blast_count; ++i)
            manager->add_scare_source(
                {wildlife_scare_source::kind_body, anchor_at(i % anchor_count), 5.0f, 0.0f});
    };
    // Fill the population and settle the lists' storage.
    for (std::uint32_t i = 0; i < 240; ++i)
    {
        add_blasts();
        manager->tick(context);
        physics->tick_synchronous(nullptr, 60, true);
    }
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        // The physics step and the blasts stay out of the time, and out of the allocation count
        // too, because the counter is first read after them.
        state.PauseTiming();
        physics->tick_synchronous(nullptr, 60, true);
        add_blasts();
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        manager->tick(context);
        allocations += bench_allocation_count() - before;
    }
    state.counters["fish"] = static_cast<double>(manager->fish.size());
    // kAvgIterations divides the sum by the iterations: 1,200 allocations over 600 ticks would
    // show as 2.
    state.counters["allocations_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // A running total that includes the 240 settling ticks, not a rate per tick.
    state.counters["syncs"] = static_cast<double>(peers.syncs);
}
// The fixed iteration count keeps the simulated span, and so the totals, comparable between runs.
BENCHMARK(BM_WildlifeTick)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace
