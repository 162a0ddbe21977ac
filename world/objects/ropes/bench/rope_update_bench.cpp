// The world's ropes.
//
// BM_RopeUpdate/N: c_scene_ropes::update for N active ropes on the server (no resource manager):
// every node's submersion (floats half in the flat sea), a third of the ropes spooling, a third
// winches paying in and out, the bounds; every node asks the floats' 2N bodies for a water level
// first. BM_RopeUpdateSeaOnly/N: the same with no bodies to ask. BM_RopeUpdateWithMesh/N: the same with the
// tube mesh rebuilt for each rope, as a client does it. Between two updates the physics scene steps (not
// timed). budget_percent is the update's share of a 16.7 ms tick, allocs_per_tick the heap allocations of one
// update. BM_RopeBuildPhysicsAndMesh: one rope's build_physics_and_mesh with a resource manager.

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/objects/ropes/c_scene_ropes.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr double rope_tick_budget_ns = 16.7e6;

// Floats in pairs along x, each a static box half under the flat sea with one hook; the pairs'
// ropes are made active.
class rope_bench_world
{
public:
    explicit rope_bench_world(std::int64_t ropes_wanted, c_resource_manager_deferred* resources)
        : m_resources(resources)
    {
        (void)physics.init_world();
        for (std::uint32_t kind : {0u, 3u})
        {
            c_component_definition& definition =
                *m_definitions.emplace_back(std::make_unique<c_component_definition>(
                    component_definition_builder(
                        static_cast<std::int32_t>(e_vehicle_component_type::rope_hook))
                        .take()));
            definition.voxels.emplace_back().flags = 1;
            definition.logic_gate_subtype = kind;
            definition.cable_length = 20.0f;
        }
        for (std::int64_t i = 0; i < ropes_wanted; ++i)
        {
            const double x = static_cast<double>(i % 10) * 40.0;
            const double z = static_cast<double>(i / 10) * 40.0;
            const bool winch = i % 3 == 2;
            c_scene_vehicle& a = vehicle({x, 0.0, z});
            c_scene_vehicle& b = vehicle({x + 12.0, 0.0, z});
            c_scene_vehicle_component_rope_hook& hook_a = hook(a, winch ? 1 : 0);
            c_scene_vehicle_component_rope_hook& hook_b = hook(b, winch ? 1 : 0);
            rope_record* rope =
                ropes.create_rope(m_resources, &physics, &a, &hook_a, &b, &hook_b, 0, 20.0f, true);
            if (rope == nullptr)
                continue;
            rope->auto_spool = i % 3 == 1;
            if (winch)
            {
                hook_a.previous_winch_up = i % 2 == 0;
                hook_b.previous_winch_down = i % 2 != 0;
            }
        }
        physics.execute_events();
    }
    ~rope_bench_world()
    {
        ropes.clear(m_resources, &physics);
        physics.execute_events();
        for (const std::unique_ptr<c_scene_vehicle>& made : m_vehicles)
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : made->bodies)
                body->physics_object = nullptr;
    }
    rope_bench_world(const rope_bench_world&) = delete;
    rope_bench_world& operator=(const rope_bench_world&) = delete;

    vx_physics_scene physics;
    c_scene_ropes ropes;
    rope_body_list bodies;

private:
    c_scene_vehicle& vehicle(const vx_vec3d& at)
    {
        auto& made = *m_vehicles.emplace_back(std::make_unique<c_scene_vehicle>(vx_mat4d()));
        made.vehicle_id = static_cast<std::uint32_t>(m_vehicles.size());
        auto body = vx_make_owned<c_scene_vehicle_body>(1);
        body->physics_object = physics.create_box(at, vx_vec3(0.5f, 0.5f, 0.5f), 0.0f, 1, -1, false, true);
        bodies.push_back(body.get());
        made.bodies.push_back(std::move(body));
        return made;
    }

    c_scene_vehicle_component_rope_hook& hook(c_scene_vehicle& on, std::size_t definition)
    {
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component_by_type(static_cast<std::uint32_t>(e_vehicle_component_type::rope_hook));
        component->set_definition(m_definitions.at(definition).get());
        auto* placed = component->as_rope_hook();
        (void)on.bodies.at(0)->add_component(component);
        return *placed;
    }

    c_resource_manager_deferred* m_resources;
    std::vector<std::unique_ptr<c_component_definition>> m_definitions;
    std::vector<std::unique_ptr<c_scene_vehicle>> m_vehicles;
};

void rope_bench_update(benchmark::State& state, bool with_mesh, bool with_bodies = true)
{
    c_resource_manager_deferred resources;
    c_resource_manager_deferred* manager = with_mesh ? &resources : nullptr;
    {
        rope_bench_world world(state.range(0), manager);
        const rope_body_list no_bodies;
        std::uint64_t ticks = 0;
        std::uint64_t allocated = 0;
        std::chrono::nanoseconds total{0};
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            const std::uint64_t before = bench_allocation_count();
            world.ropes.update(manager, world.physics, nullptr, with_bodies ? world.bodies : no_bodies);
            allocated += bench_allocation_count() - before;
            total += std::chrono::steady_clock::now() - start;
            ++ticks;
            state.PauseTiming();
            world.physics.tick_synchronous(nullptr, 60, true);
            // The queued mesh updates are dropped as a client's frame would take them.
            if (manager != nullptr)
                manager->destroy();
            state.ResumeTiming();
        }
        state.counters["ropes"] = static_cast<double>(world.ropes.active.size());
        state.counters["allocs_per_tick"] =
            benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
        state.counters["budget_percent"] =
            100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / rope_tick_budget_ns;
    }
    resources.destroy();
}

void BM_RopeUpdate(benchmark::State& state)
{
    rope_bench_update(state, false);
}
BENCHMARK(BM_RopeUpdate)->Arg(100);

// The same with no vehicle bodies to ask: every node reads the sea only.
void BM_RopeUpdateSeaOnly(benchmark::State& state)
{
    rope_bench_update(state, false, false);
}
BENCHMARK(BM_RopeUpdateSeaOnly)->Arg(100);

void BM_RopeUpdateWithMesh(benchmark::State& state)
{
    rope_bench_update(state, true);
}
BENCHMARK(BM_RopeUpdateWithMesh)->Arg(100);

void BM_RopeBuildPhysicsAndMesh(benchmark::State& state)
{
    c_resource_manager_deferred resources;
    {
        rope_bench_world world(1, &resources);
        rope_record& rope = *world.ropes.active.at(0);
        const vx_vec3d a{0.0, 0.0, 0.0};
        const vx_vec3d b{12.0, 0.0, 0.0};
        for (auto _ : state)
        {
            rope.build_physics_and_mesh(&resources, world.physics, nullptr, a, a, nullptr, b, b, 12.0f);
            state.PauseTiming();
            world.physics.destroy_rope(rope.physics_rope);
            rope.physics_rope = nullptr;
            resources.queue_destroy_object(rope.geometry);
            world.physics.execute_events();
            resources.destroy();
            state.ResumeTiming();
        }
    }
    resources.destroy();
}
BENCHMARK(BM_RopeBuildPhysicsAndMesh);

} // namespace
