// Four erupting volcanoes against the 16.7 ms tick, among 2,000 physics objects and 200 vehicles of
// three bodies, many of them in the lava: every volcano's tick with its forces (the overlap query
// of the physics scene, the queued impulses, the lava contacts and burns, the emitters and the heat
// source). Heap allocations per tick in steady state are counted. The physics commands the ticks
// queue are executed outside the timing, as the scene's physics step does.

#include "bench_allocation_counter.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/physics_owner_record.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/volcanoes/volcano_manager.h"
#include "world/environment/volcanoes/volcano_world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr int bench_volcanoes = 4;
constexpr int bench_volcano_objects = 2000;
constexpr int bench_volcano_vehicles = 200;
constexpr int bench_volcano_bodies = 3;
constexpr double bench_volcano_tick_us = 1000000.0 / 60.0;

// The physics scene's query and impulses; contacts and burns counted in place of the events.
class bench_volcano_world final : public volcano_world
{
public:
    explicit bench_volcano_world(vx_physics_scene& physics) : m_physics(physics) {}

    void overlap_sphere(const vx_vec3d& centre, float radius,
                        vx_ring_array<vx_physics_scene_object*>& out) override
    {
        out.clear_keeping_storage();
        (void)m_physics.overlap_sphere(centre, radius, out);
    }
    void apply_impulse(vx_physics_scene_object* object, const vx_vec3& impulse) override
    {
        m_physics.apply_impulse(object, impulse, {0.0f, 0.0f, 0.0f}, true);
    }
    void strike_vehicle_body(std::uint32_t, std::uint32_t) override { ++strikes; }
    void burn(vx_physics_scene_object*) override { ++burns; }

    std::uint64_t strikes = 0;
    std::uint64_t burns = 0;

private:
    vx_physics_scene& m_physics;
};

struct volcano_rig
{
    volcano_rig()
    {
        physics.init_world();
        // Four volcanoes 3 km apart, each with R = 300 and a quarter of the way into its eruption.
        for (int v = 0; v < bench_volcanoes; ++v)
        {
            volcano_marker_settings marker;
            marker.position_in_tile = {0.0f, 0.0f, 0.0f};
            marker.radius = 40.0f;
            marker.eruption_radius = 300.0f;
            volcano_record& volcano = *volcanoes.add_volcano({}, make_key(v), marker);
            volcano.is_erupting = true;
            volcano.eruption_anim_next = 0.25f;
        }
        // Objects and vehicle bodies spread over the four lava fields, a third within the front.
        std::int32_t character_kind = 2;
        for (int i = 0; i < bench_volcano_objects; ++i)
        {
            const vx_vec3d at = around(i % bench_volcanoes, i, 5.0);
            vx_physics_scene_object* sphere = physics.create_sphere(at, 0.5f, 20.0f, 1, 255, false);
            if (i % 10 == 0)
                sphere->user_data = &character_kind;
        }
        tags.resize(bench_volcano_vehicles * bench_volcano_bodies);
        for (int i = 0; i < bench_volcano_vehicles * bench_volcano_bodies; ++i)
        {
            physics_owner_record& tag = tags[static_cast<std::size_t>(i)];
            tag.kind = physics_owner_record::kind_vehicle_body;
            tag.vehicle_id = static_cast<std::uint32_t>(i / bench_volcano_bodies + 1);
            tag.body_index = static_cast<std::uint32_t>(i % bench_volcano_bodies);
            vx_physics_scene_object* box = physics.create_box(
                around(i % bench_volcanoes, i + 7, 15.0), {2.0f, 1.0f, 4.0f}, 5000.0f, 1, 255, false, true);
            box->user_data = &tag;
        }
        physics.execute_events();
    }

    static std::uint64_t make_key(int v)
    {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(3 * v));
    }

    // A point about volcano v's crater, on its lava base (15 m), spread out to 450 m.
    static vx_vec3d around(int v, int i, double height)
    {
        const double angle = i * 2.399963;
        const double distance = 10.0 + (i * 37 % 440);
        return {3000.0 * v + distance * std::cos(angle), height, distance * std::sin(angle)};
    }

    void tick(std::uint64_t total_ticks)
    {
        volcano_tick_context context;
        context.particles = &particles;
        context.layers = &layers;
        context.world = &world;
        context.total_ticks = total_ticks;
        context.authority = true;
        context.vehicle_damage = true;
        for (vx_owned_ptr<volcano_record>& volcano : volcanoes.records)
        {
            volcano->tick(context);
            // Held a quarter of the way out: the eruption never ends in the bench.
            volcano->eruption_anim_next = 0.25f;
        }
    }

    vx_physics_scene physics;
    c_particle_manager particles;
    c_world_layers layers;
    volcano_manager volcanoes;
    bench_volcano_world world{physics};
    std::vector<physics_owner_record> tags;
};

void BM_VolcanoEruptionTick(benchmark::State& state)
{
    const auto rig = std::make_unique<volcano_rig>();
    std::uint64_t total = 0;
    for (int i = 0; i < 120; ++i)
    {
        rig->tick(total++);
        rig->physics.execute_events();
        rig->particles.tick({0.0f, 0.0f, 0.0f});
    }
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    const std::uint64_t strikes_before = rig->world.strikes;
    double spent_us = 0.0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        rig->tick(total++);
        spent_us +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        allocations += bench_allocation_count() - before;
        ++ticks;
        state.PauseTiming();
        rig->physics.execute_events();
        rig->particles.tick({0.0f, 0.0f, 0.0f});
        state.ResumeTiming();
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    state.counters["contacts_per_tick"] =
        static_cast<double>(rig->world.strikes - strikes_before) / static_cast<double>(ticks);
    state.counters["tick_share_%"] = spent_us / static_cast<double>(ticks) / bench_volcano_tick_us * 100.0;
}
BENCHMARK(BM_VolcanoEruptionTick)->Unit(benchmark::kMicrosecond);

} // namespace
