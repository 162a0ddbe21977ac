// Cost of the blast waves and the explosion step as a share of one 60 Hz tick (16.7 ms), with the
// heap allocations per tick: 8 waves over 2,000 registered objects, and 32 explosions a tick
// among 200 vehicles of 3 bodies.

#include "bench_allocation_counter.h"
#include "world/environment/c_world_layers.h"
#include "world/projectiles/c_projectile_list.h"
#include "world/projectiles/explosions/blast_waves.h"
#include "world/projectiles/explosions/explosions_tick.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

constexpr double explosion_bench_tick_seconds = 1.0 / 60.0;

// Yields the percentage of the tick budget used. The flags make the library compute time /
// (iterations x value), and the value is a hundredth of a tick: at 1 ms per iteration that is
// 0.001 / 0.00016667, or 6 %.
benchmark::Counter explosion_bench_budget()
{
    return benchmark::Counter(explosion_bench_tick_seconds / 100.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Objects by index: the first `bodies` are vehicle bodies (3 per vehicle), the rest registered
// dynamic objects. The overlap walks every object, as a broad phase would at worst.
struct bench_world final : explosion_world
{
    struct object
    {
        vx_vec3d position;
        float mass = 50.0f;
    };
    std::vector<object> objects;
    std::uint32_t bodies = 0;
    std::uint64_t impulses = 0;
    std::uint64_t events = 0;

    // The handle is the address of the element in disguise, to be turned back by index() and not
    // used as a real physics object. Growing the vector can move the elements and break earlier
    // handles, so the benchmarks fill it before they ask for one.
    vx_physics_scene_object* handle(std::size_t i)
    {
        return reinterpret_cast<vx_physics_scene_object*>(&objects[i]);
    }
    std::size_t index(vx_physics_scene_object* o) const
    {
        return static_cast<std::size_t>(reinterpret_cast<const object*>(o) - objects.data());
    }

    // Bodies of a vehicle lie next to each other, so index 7 is body 1 of vehicle 2. An object
    // past the bodies uses its own index as its id. The local point carries just the x offset,
    // without any rotation.
    bool resolve(vx_physics_scene_object* o, const vx_vec3d& point, explosion_target& out) override
    {
        const std::size_t i = index(o);
        out.kind = i < bodies ? explosion_target_vehicle_body : explosion_target_object;
        out.body = o;
        out.id = static_cast<std::uint32_t>(i < bodies ? i / 3 : i);
        out.body_index = static_cast<std::uint32_t>(i % 3);
        out.body_position = objects[i].position;
        out.mass = objects[i].mass;
        out.local_point = {static_cast<float>(point.x - objects[i].position.x), 0.0f, 0.0f};
        return true;
    }
    // Tests centres only, with no extent for the objects, and a centre exactly at the radius
    // counts as inside. The output is emptied first, so a reused array holds just this query's
    // hits.
    void overlap_sphere(const vx_vec3d& centre, float radius,
                        vx_ring_array<vx_physics_scene_object*>& out) override
    {
        out.clear_keeping_storage();
        for (std::size_t i = 0; i < objects.size(); ++i)
        {
            if (objects[i].position.distance(centre) <= radius)
                out.push_back(handle(i));
        }
    }
    // Impulses are counted and not applied. Objects therefore keep their positions, and every tick
    // works on the same layout.
    void apply_impulse(vx_physics_scene_object*, const vx_vec3&, const vx_vec3&) override { ++impulses; }
    bool vehicle_engulfed(std::uint32_t, const vx_vec3d&, float) override { return false; }
    void remove_vehicle(std::uint32_t) override {}
    bool bomb_may_detonate(std::uint32_t) override { return false; }
    void send_vehicle_contact(const explosion_vehicle_contact&) override { ++events; }
    void send_damage_character(std::uint32_t, float, bool, bool, const vx_vec3&) override { ++events; }
    void send_damage_fish(std::uint32_t, float, bool, const vx_vec3&, const vx_vec3&) override { ++events; }
    void send_detonate_bomb(std::uint32_t, std::uint16_t) override { ++events; }
    double surface_height(const vx_vec3d&) override { return 0.0; }
    void emit(std::uint32_t, const vx_vec3d&, const vx_vec3&, float) override { ++events; }
    void add_light(const vx_vec3d&, const vx_vec3&, float, std::uint32_t) override { ++events; }
    void add_scare(const vx_vec3d&, float) override { ++events; }
    // Appends without emptying the output, unlike overlap_sphere. With bodies at 0 it lists all
    // the objects; with every object a body it lists none.
    void registered_objects(vx_ring_array<vx_physics_scene_object*>& out) override
    {
        for (std::size_t i = bodies; i < objects.size(); ++i)
            out.push_back(handle(i));
    }
    bool object_state(vx_physics_scene_object* o, vx_vec3d& position, float& mass) override
    {
        position = objects[index(o)].position;
        mass = objects[index(o)].mass;
        return true;
    }
    void trees_explosion(const vx_vec3d&, float, float) override { ++events; }
};

void blast_waves_bench(benchmark::State& state)
{
    bench_world world;
    // A grid of 50 columns and 40 rows, 20 apart: object 51 stands at (20, 1, 20). The waves start
    // at (500, 0, 400), near its middle.
    for (int i = 0; i < 2000; ++i)
        world.objects.push_back({{(i % 50) * 20.0, 1.0, (i / 50) * 20.0}, 50.0f});
    c_projectile_list store;
    c_world_layers layers;
    blast_waves list;
    blast_waves_context context{&store, &world, &layers};
    // Eight waves in flight at staggered ages; a spent one is replaced by a new one.
    for (int i = 0; i < 8; ++i)
    {
        (void)blast_wave_add(list, {500.0, 0.0, 400.0}, 5.0f, 1.0f, nullptr);
        // Thirty ticks after each add put the waves 30 ticks apart: by the end the first has had
        // 240 and the last 30, unless one is spent earlier.
        for (int age = 0; age < 30; ++age)
            blast_waves_tick(list, context);
    }
    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Topped up while the clock is stopped, so the measured tick starts with at least eight
        // waves and adding them costs no measured time.
        while (list.waves.size() < 8)
            (void)blast_wave_add(list, {500.0, 0.0, 400.0}, 5.0f, 1.0f, nullptr);
        // Emptied so that impacts do not pile up over the iterations; the kept storage avoids
        // counting fresh growth in each tick.
        store.impact_queue.clear_keeping_storage();
        state.ResumeTiming();
        // PauseTiming stops the clock but not the allocation counter. Reading the count right
        // before and after the tick keeps the refill's allocations out of the sum.
        const std::uint64_t before = bench_allocation_count();
        blast_waves_tick(list, context);
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    state.counters["budget_%"] = explosion_bench_budget();
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}
BENCHMARK(blast_waves_bench);

void explosions_tick_bench(benchmark::State& state)
{
    bench_world world;
    // 200 vehicles of 3 bodies, 4 m apart within a vehicle and 30 m between vehicles.
    for (int v = 0; v < 200; ++v)
        for (int b = 0; b < 3; ++b)
            world.objects.push_back({{(v % 20) * 30.0 + b * 4.0, 0.0, (v / 20) * 30.0}, 2000.0f});
    // Set once all 600 objects are in, which makes every one of them a vehicle body for resolve().
    world.bodies = static_cast<std::uint32_t>(world.objects.size());
    c_projectile_list store;
    c_world_layers layers;
    vx_ring_array<bomb_fuse> fuses;
    explosions_scratch scratch;
    explosions_context context;
    // The context keeps plain pointers to these locals, so they have to outlive the loop.
    context.store = &store;
    context.fuses = &fuses;
    context.world = &world;
    context.layers = &layers;
    context.scratch = &scratch;
    context.switches = {true, true, true};
    context.authority = true;
    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    std::uint32_t n = 0;
    for (auto _ : state)
    {
        // 32 kind-10 shells with area effects at the vehicles; the scene empties the spheres.
        state.PauseTiming();
        layers.oil_rig_spheres.clear_keeping_storage();
        layers.explosion_spheres.clear_keeping_storage();
        // n runs on across ticks, so the next tick goes on with other bodies. As 7 and 600 share
        // no factor, the steps of 7 reach all 600 bodies before one repeats: shell 0 takes body 0,
        // shell 1 body 7, shell 86 body 2 (602 mod 600).
        for (int i = 0; i < 32; ++i, ++n)
        {
            // The reference stays valid because the vector no longer grows. The shell is placed 1
            // along x and 1 up, about 1.41 from the body's centre and above the surface height of
            // 0.
            const vx_vec3d& at = world.objects[(n * 7) % world.objects.size()].position;
            (void)explosion_record_push(store, 10, 1, world.handle((n * 7) % world.objects.size()),
                                        {at.x + 1.0, at.y + 1.0, at.z}, {0, -1, 0}, {1, 0, 0}, 1.5f);
        }
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        explosions_tick(context);
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    state.counters["budget_%"] = explosion_bench_budget();
    // An average over all ticks, so one-time growth in the first ones weighs less the longer the
    // run.
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}
BENCHMARK(explosions_tick_bench);

} // namespace
