// One tick's share of the sky presentation on the server, against the 16.7 ms tick: precipitation
// at full counts (36,000 particles, rain splashes at their most), 256 clouds with two tornadoes,
// 20 flare smoke plumes at their maximum and the birds at their cap (256, perched on one tile,
// frightened by 32 walking characters and 200 vehicles), with the heap allocations per tick in
// steady state. The birds are also timed alone.

#include "bench_allocation_counter.h"
#include "world/environment/c_clouds.h"
#include "world/environment/c_flare_smoke.h"
#include "world/environment/c_precipitation.h"
#include "world/environment/wildlife/c_wildlife_manager.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/tiles/c_simulating_tile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr std::uint32_t plume_count = 20;
constexpr std::uint32_t plume_puffs = c_flare_smoke::flare_puff_limit;
constexpr std::uint32_t bird_character_count = 32;
constexpr std::uint32_t bird_vehicle_count = 200;

struct bird_bench_sea final : wildlife_sea
{
    ocean_surface_sample surface_at(const vx_vec3d& position) const override
    {
        ocean_surface_sample s;
        s.point = {position.x, 0.0, position.z};
        return s;
    }
};

struct bird_bench_tiles final : wildlife_tiles
{
    c_simulating_tile* content = nullptr;
    bool tile_at(const vx_vec3d&, bool& open_sea, float& floor_height) const override
    {
        open_sea = false;
        floor_height = -10.0f;
        return true;
    }
    c_simulating_tile* content_at(const vx_vec3d&) const override { return content; }
};

std::uint32_t bench_first_choice()
{
    return 0;
}

// The bird cap's worth of birds on the perches of one island (a 16 x 16 grid, 40 m apart), among
// walkers that cross it and vehicles around it; birds scared off fly, land on free perches or on
// the water, and birds that leave range come back with the next build of the tile.
struct bird_world_bench
{
    bird_world_bench()
    {
        for (std::uint32_t i = 0; i < c_wildlife_manager::bird_limit; ++i)
        {
            c_scene_object_perch& perch =
                *tile.definition.perches.push_back(vx_make_owned<c_scene_object_perch>());
            perch.transform.set_translation({-300.0 + 40.0 * (i % 16), 10.0, -300.0 + 40.0 * (i / 16)});
        }
        tile.bird_noise = 0.5f;
        tiles.content = &tile;
        manager.active = true;
        manager.bird_random = bench_first_choice;
        manager.spawn_birds_on_tile(tile);
        manager.bird_random = bird_rand;
        for (vx_owned_ptr<c_scene_bird>& bird : manager.birds)
            bird->random = bird_rand;
        context.sea = &sea;
        context.tiles = &tiles;
        for (std::uint32_t v = 0; v < bird_vehicle_count; ++v)
            sources.push_back({wildlife_scare_source::kind_body,
                               {-900.0 + 9.0 * v, 0.0, 400.0 + 3.0 * (v % 7)},
                               20.0f,
                               0.0f});
        for (std::uint32_t c = 0; c < bird_character_count; ++c)
            sources.push_back({wildlife_scare_source::kind_character, {}, 5.0f, 0.04f});
    }
    void tick()
    {
        ++ticks;
        // The walkers cross the island in rows, back and forth.
        for (std::uint32_t c = 0; c < bird_character_count; ++c)
        {
            const double along = static_cast<double>((ticks + c * 97) % 3000) * 0.2 - 300.0;
            sources.at(bird_vehicle_count + c).position = {along, 10.0, -300.0 + 20.0 * c};
        }
        manager.tick_birds(sources, context);
        // The tile is built again now and then, as streaming does: empty perches get birds.
        if (ticks % 600 == 0)
            manager.spawn_birds_on_tile(tile);
    }

    c_simulating_tile tile{0, 0};
    bird_bench_sea sea;
    bird_bench_tiles tiles;
    c_wildlife_manager manager;
    vx_ring_array<wildlife_scare_source> sources;
    wildlife_tick_context context;
    std::uint64_t ticks = 0;
};

struct sky_world
{
    sky_world()
    {
        precipitation.init(12345);
        precipitation.wind = {0.8f, 0.0f, -0.4f};
        precipitation.splash_rate = 1000.0f;
        clouds.wind_x = 3.0f;
        clouds.wind_z = -1.0f;
        clouds.init(12345, 256);
        for (std::uint32_t i = 0; i < plume_count; ++i)
        {
            c_flare_smoke& plume = plumes.emplace_back();
            plume.maximum_puffs = plume_puffs;
            plume.source_position = {static_cast<double>(i) * 40.0, 2.0, 0.0};
            plume.puffs.reserve(plume_puffs + 1);
        }
        // Settle: full plumes, a steady splash count, birds in every state.
        for (int t = 0; t < 1200; ++t)
            tick();
    }
    void tick()
    {
        viewer.x += 0.3;
        precipitation.tick(viewer);
        clouds.tick(1.0f, tornadoes, viewer);
        for (c_flare_smoke& plume : plumes)
            plume.tick(1.0f, clouds, sea);
        birds.tick();
    }

    vx_vec3d viewer{0.0, 5.0, 0.0};
    std::vector<cloud_swirl_source> tornadoes{{{400.0, 1500.0, 200.0}, 0.9f},
                                              {{-900.0, 1200.0, 600.0}, 0.5f}};
    c_flare_smoke::ocean_height sea = [](const vx_vec3d&) { return 0.0f; };
    c_precipitation precipitation;
    c_clouds clouds;
    std::vector<c_flare_smoke> plumes;
    bird_world_bench birds;
};

void bird_counters(benchmark::State& state, const c_wildlife_manager& manager)
{
    std::uint32_t by_behaviour[4] = {};
    for (const vx_owned_ptr<c_scene_bird>& bird : manager.birds)
        ++by_behaviour[bird->behaviour & 3];
    state.counters["birds"] = manager.birds.size();
    state.counters["birds_resting"] = by_behaviour[c_scene_bird::resting];
    state.counters["birds_flying"] = by_behaviour[c_scene_bird::flying];
}

void BM_SkyPresentationTick(benchmark::State& state)
{
    const auto world = std::make_unique<sky_world>();
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        world->tick();
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    state.counters["clouds"] = world->clouds.clouds.size();
    state.counters["splash_groups"] = static_cast<double>(world->precipitation.splashes.size());
    std::uint64_t puffs = 0;
    for (const c_flare_smoke& plume : world->plumes)
        puffs += plume.puffs.size();
    state.counters["puffs"] = static_cast<double>(puffs);
    bird_counters(state, world->birds.manager);
}
BENCHMARK(BM_SkyPresentationTick)->Unit(benchmark::kMicrosecond);

void BM_BirdsTick(benchmark::State& state)
{
    const auto world = std::make_unique<bird_world_bench>();
    for (int t = 0; t < 1200; ++t)
        world->tick();
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        world->tick();
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    bird_counters(state, world->manager);
}
BENCHMARK(BM_BirdsTick)->Unit(benchmark::kMicrosecond);

} // namespace
