// Loose props and idle people at island scale, as a share of one 60 Hz tick (16.7 ms): the water
// step of 2,000 live props (half in the sea, half in flooded holds or in the air) among 200
// vehicle bodies, and the idle behaviour of 300 NPCs with a player near half of them. The
// physics step itself is left out of the timing. Also the heap allocations per tick once warm.

#include "bench_allocation_counter.h"
#include "engine/core/random.h"
#include "engine/core/spatial/sphere_cell_grid.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_idle.h"
#include "world/objects/c_scene_object_movable.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

// Named, so that it shares a unity batch with the other benchmarks of the folder.
namespace movable_bench
{

constexpr double tick_budget_seconds = 1.0 / 60.0;
constexpr int prop_count = 2000;
constexpr int body_count = 200;
constexpr int npc_count = 300;

void report_tick_share(benchmark::State& state)
{
    state.counters["tick_percent"] =
        benchmark::Counter(tick_budget_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Vehicle bodies as boxes with a flooded hold up to half their height; a point is asked of the
// bodies whose bounds, grown by 1 m, hold it, found through a cell grid of their spheres as the
// scene's vehicle water index finds them.
class box_bodies final : public movable_vehicle_water
{
public:
    explicit box_bodies(std::uint32_t& seed)
    {
        for (int i = 0; i < body_count; ++i)
        {
            const double x = random_float_lcg(seed, 0.0f, 2000.0f);
            const double z = random_float_lcg(seed, 0.0f, 2000.0f);
            boxes.push_back({{x - 10.0, -3.0, z - 5.0}, {x + 10.0, 3.0, z + 5.0}});
            grid.add({x, 0.0, z}, (boxes.back().max - boxes.back().min).length() * 0.5 + 1.0);
        }
        grid.build();
    }

    bool flooded_at(const vx_vec3d& p, double& level, vx_vec3& velocity) const override
    {
        return grid.visit_near(p,
                               [&](std::uint32_t i)
                               {
                                   const vx_aabbd& b = boxes[i];
                                   if (p.x < b.min.x - 1.0 || p.x > b.max.x + 1.0 || p.y < b.min.y - 1.0 ||
                                       p.y > b.max.y + 1.0 || p.z < b.min.z - 1.0 || p.z > b.max.z + 1.0)
                                       return false;
                                   level = 0.5 * (b.min.y + b.max.y);
                                   velocity = {1.0f, 0.0f, 0.0f};
                                   return true;
                               });
    }

    std::vector<vx_aabbd> boxes;
    sphere_cell_grid grid{64.0};
};

struct island_fixture
{
    island_fixture() : bodies(seed)
    {
        physics.init_world();
        for (int i = 0; i < prop_count; ++i)
        {
            const double x = random_float_lcg(seed, 0.0f, 2000.0f);
            const double z = random_float_lcg(seed, 0.0f, 2000.0f);
            const double y = i % 2 == 0 ? 0.0 : 30.0;
            const std::int32_t type =
                static_cast<std::int32_t>(random_lcg_next(seed) % movable_object_type_count);
            props.emplace_back();
            props.back().construct(nullptr, static_cast<std::uint32_t>(i + 1), physics, {x, y, z}, type, 1.0f,
                                   2);
        }
        for (int i = 0; i < npc_count; ++i)
        {
            const double x = 30.0 * (i % 20);
            const double z = 30.0 * (i / 20);
            npcs.push_back(std::make_unique<c_scene_object_character>(nullptr, vx_vec3d{x, 0.0, z}, 1));
            players.push_back(
                std::make_unique<c_scene_object_character>(nullptr, vx_vec3d{x + 6.0, 0.0, z}, 0));
        }
        water.vehicles = &bodies;
        physics.execute_events();
    }
    ~island_fixture()
    {
        for (c_scene_object_movable& m : props)
            m.destroy_physics(physics);
    }

    void tick()
    {
        for (c_scene_object_movable& m : props)
            m.tick(physics, water);
        for (std::size_t i = 0; i < npcs.size(); ++i)
            character_idle_tick(i % 2 == 0 ? players[i].get() : nullptr, *npcs[i]);
    }

    std::uint32_t seed = 11;
    vx_physics_scene physics;
    box_bodies bodies;
    std::deque<c_scene_object_movable> props;
    std::vector<std::unique_ptr<c_scene_object_character>> npcs;
    std::vector<std::unique_ptr<c_scene_object_character>> players;
    movable_water_context water;
};

// Argument 1: with the 200 vehicle bodies walked as a plain list; 0: the sea only.
void BM_MovableAndIdleTick(benchmark::State& state)
{
    island_fixture f;
    if (state.range(0) == 0)
        f.water.vehicles = nullptr;
    for (int warm = 0; warm < 120; ++warm)
    {
        f.tick();
        f.physics.tick_synchronous(nullptr, 60, true);
    }
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        f.tick();
        allocations += bench_allocation_count() - before;
        ++ticks;
        state.PauseTiming();
        f.physics.tick_synchronous(nullptr, 60, true);
        state.ResumeTiming();
    }
    report_tick_share(state);
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}
BENCHMARK(BM_MovableAndIdleTick)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The idle behaviour alone: no physics involved, so it shows its own allocations.
void BM_IdleTickOnly(benchmark::State& state)
{
    island_fixture f;
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        for (std::size_t i = 0; i < f.npcs.size(); ++i)
            character_idle_tick(i % 2 == 0 ? f.players[i].get() : nullptr, *f.npcs[i]);
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    report_tick_share(state);
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}
BENCHMARK(BM_IdleTickOnly)->Unit(benchmark::kMicrosecond);

} // namespace movable_bench
