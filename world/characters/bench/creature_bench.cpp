// The creatures' share of a logic tick on a real physics scene: 500 creatures (400 on land idling
// and wandering, 100 swimming, 20 of the land ones attacking) among 200 vehicle bodies, and then
// 1,000, and 1,000 with the land ones crowded 1.6 m apart (a heap, as around players); the last two again
// with the free creatures ticked side by side ahead on a pool of up to 7 threads and handed on in order
// (creature_apart_ticks), as the scene's upkeep does. The time counted is
// every creature's tick plus its sync_from_body after the step (the step itself is not counted), as a share
// of the 16.7 ms tick, with the heap allocations per tick once running. The peers' event list only counts the
// events (making them is the session's cost). step_ms is the mean wall time of the physics step between, not
// part of the share.

#include "bench_allocation_counter.h"
#include "engine/core/vx_worker_pool.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_apart_ticks.h"
#include "world/characters/creatures/creature_events.h"
#include "world/characters/creatures/creature_tick_context.h"
#include "world/objects/c_object_record.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr std::uint32_t vehicle_body_count = 200;
constexpr double ground_top = 2.0;

std::int32_t kind_where(std::uint32_t with, std::uint32_t without)
{
    for (std::int32_t k = 0; k < 105; ++k)
    {
        const c_creature_definition* d = creature_definition_find(k);
        if (d != nullptr && (d->flags & with) == with && (d->flags & without) == 0 && d->body_size.x > 0.0f &&
            d->mass > 0.0f)
            return k;
    }
    return 0;
}

class counting_peers final : public creature_peer_events
{
public:
    void to_every_peer(maker, const void*, std::size_t) override { ++sent; }
    std::uint64_t sent = 0;
};

// The vehicle bodies: boxes whose bounds, grown by 1 m, are tested in order; none holds water.
class box_bodies final : public creature_vehicle_water
{
public:
    bool water_at(const vx_vec3d& point, creature_vehicle_water_hit&) const override
    {
        // Each body near the point would be asked for its compartment there; these hold none.
        std::uint32_t near = 0;
        for (const vx_physics_scene_object* box : boxes)
        {
            const vx_vec3d c = box->transform.translation();
            if (std::abs(point.x - c.x) < 5.0 && std::abs(point.y - c.y) < 3.0 &&
                std::abs(point.z - c.z) < 6.0)
                ++near;
        }
        benchmark::DoNotOptimize(near);
        return false;
    }
    std::vector<vx_physics_scene_object*> boxes;
};

// The time of the ticks made ahead and of the pass over every creature's turn.
struct tick_times
{
    std::chrono::nanoseconds ahead{0};
    std::chrono::nanoseconds turns{0};
};

// Every creature's tick, in order; with a pool the free ones are ticked ahead side by side first.
void tick_all(creature_apart_ticks& apart, vx_worker_pool* pool, const creature_tick_context& context,
              const std::vector<std::unique_ptr<c_scene_object_creature>>& creatures, tick_times& times)
{
    thread_local std::vector<c_scene_object_creature*> list;
    list.clear();
    for (const auto& c : creatures)
        list.push_back(c.get());
    creature_tick_context turn = context;
    const auto start = std::chrono::steady_clock::now();
    if (pool != nullptr)
    {
        apart.run(list, context, pool);
        turn.apart = &apart;
    }
    const auto ahead = std::chrono::steady_clock::now();
    for (c_scene_object_creature* c : list)
        c->tick(turn);
    apart.finish();
    times.ahead += ahead - start;
    times.turns += std::chrono::steady_clock::now() - ahead;
}

void creature_tick(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const double spacing = state.range(1) != 0 ? 1.6 : 4.5;
    std::unique_ptr<vx_worker_pool> pool;
    if (state.range(2) != 0)
        pool = std::make_unique<vx_worker_pool>("creature_bench",
                                                std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1u);
    creature_apart_ticks apart;
    tick_times times;
    const std::uint32_t swimmers = count / 5;
    const std::uint32_t attackers = count / 25;
    const std::int32_t land_kind = kind_where(0, creature_flag_swimmer);
    const std::int32_t swim_kind = kind_where(creature_flag_swimmer, 0);

    vx_physics_scene physics;
    physics.init_world();
    // Land: a plate 400 m across; the sea beyond x = 250.
    vx_physics_scene_object_box* ground = physics.create_box(
        {0.0, ground_top - 5.0, 0.0}, {200.0f, 5.0f, 200.0f}, 0.0f, 1, 0xffff, false, false);
    box_bodies bodies;
    for (std::uint32_t i = 0; i < vehicle_body_count; ++i)
    {
        const vx_vec3d at{-180.0 + 18.0 * (i % 20), ground_top + 2.0, -180.0 + 36.0 * (i / 20)};
        bodies.boxes.push_back(physics.create_box(at, {2.0f, 1.0f, 4.0f}, 0.0f, 1, 0xffff, false, false));
    }
    counting_peers peers;
    creature_tick_context context;
    context.physics = &physics;
    context.events = &peers;
    context.vehicles = &bodies;

    std::vector<std::unique_ptr<c_object_record>> records;
    std::vector<std::unique_ptr<c_scene_object_creature>> creatures;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const bool swims = i < swimmers;
        const vx_vec3d at =
            swims ? vx_vec3d{300.0 + 4.0 * (i % 20), -5.0, -40.0 + 4.0 * (i / 20)}
                  : vx_vec3d{-190.0 + spacing * (i % 80), ground_top + 1.0, -190.0 + spacing * (i / 80)};
        vx_mat4d transform;
        transform.set_translation(at);
        records.push_back(std::make_unique<c_object_record>());
        records.back()->id = 1000 + i;
        creatures.push_back(std::make_unique<c_scene_object_creature>(
            records.back().get(), transform,
            static_cast<c_scene_object_creature::e_creature_type>(swims ? swim_kind : land_kind), 1.0f,
            1000 + i));
        c_scene_object_creature& c = *creatures.back();
        c.create_body(physics, true);
        c.state = i % 2 == 0 ? creature_state_wander : creature_state_idle;
        if (!swims && i < swimmers + attackers)
        {
            c.state = creature_state_attack;
            c.agitation = 10;
            c.target_id = static_cast<std::int32_t>(1000 + i + 1);
            c.move_target = at + vx_vec3d{0.0, 0.0, -3.0};
        }
        c.previous_state = c.state;
    }
    physics.execute_events();
    // Settle, so that the counted ticks are the steady state.
    for (std::uint32_t t = 0; t < 120; ++t)
    {
        tick_all(apart, pool.get(), context, creatures, times);
        physics.tick_synchronous(nullptr, 60, true);
        for (auto& c : creatures)
        {
            c->sync_from_body(physics, true);
            c->previous_state = c->state;
        }
    }
    peers.sent = 0;

    times = {};
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    std::chrono::nanoseconds stepping{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        for (auto& c : creatures)
        {
            if (c->state == creature_state_attack)
                c->agitation = 10;
        }
        tick_all(apart, pool.get(), context, creatures, times);
        allocations += bench_allocation_count() - before;
        const auto ticked = std::chrono::steady_clock::now();
        physics.tick_synchronous(nullptr, 60, true);
        const auto synced_from = std::chrono::steady_clock::now();
        stepping += synced_from - ticked;
        const std::uint64_t before_sync = bench_allocation_count();
        for (auto& c : creatures)
            c->sync_from_body(physics, true);
        allocations += bench_allocation_count() - before_sync;
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>((ticked - start) + (end - synced_from)).count());
        ++ticks;
        // The authority's own peer applies this tick's state events before the next tick.
        for (auto& c : creatures)
            c->previous_state = c->state;
    }
    state.counters["tick_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["step_ms"] =
        std::chrono::duration<double, std::milli>(stepping).count() / static_cast<double>(ticks ? ticks : 1);
    state.counters["allocations_per_tick"] =
        static_cast<double>(allocations) / static_cast<double>(ticks ? ticks : 1);
    const auto per_tick_us = [&](std::chrono::nanoseconds t)
    { return std::chrono::duration<double, std::micro>(t).count() / static_cast<double>(ticks ? ticks : 1); };
    state.counters["ahead_us"] = per_tick_us(times.ahead);
    state.counters["turns_us"] = per_tick_us(times.turns);
    state.counters["ticked_ahead_per_tick"] =
        static_cast<double>(apart.ticked_apart) / static_cast<double>(ticks + 120);
    state.counters["events_per_tick"] =
        static_cast<double>(peers.sent) / static_cast<double>(ticks ? ticks : 1);
    for (auto& c : creatures)
        c->destroy_body(physics);
    for (vx_physics_scene_object* box : bodies.boxes)
        physics.destroy_box(static_cast<vx_physics_scene_object_box*>(box));
    physics.destroy_box(ground);
    physics.execute_events();
}
BENCHMARK(creature_tick)
    ->Args({500, 0, 0})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

} // namespace
