// The authority's interaction segments and drilling together: 2,000 rocks and 20 drill heads (ten
// of them in rocks), 50 segments changing their wanted state every tick against 200 ready
// one-block vehicles, each segment touching its block's face (a repair request each). The drills
// stand in one row (argument 0) or spread over the whole rock field (1), where no rock is passed
// over without a look at every drill. Reports the microseconds of both passes per tick, each
// pass's share, and the heap allocations per tick once steady (the goal: 300 us and none).

#include "definitions/geometry/c_definition_surface.h"
#include "engine/physics/vx_physics_scene.h"
#include "game/logic/interaction_segments.h"
#include "game/logic/mineral_drilling.h"
#include "net/messages/c_client_to_server_request.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "world/environment/c_world_layers.h"
#include "world/objects/c_mineral_manager.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <bench_allocation_counter.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{

void segments_and_drilling(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    // A block with its six faces and their meshes, so that each segment's contact runs the
    // precise test against them.
    component_definition_builder cube_builder(0);
    for (std::int32_t face = 0; face < 6; ++face)
        cube_builder.surface({0, 0, 0}, face);
    c_component_definition cube = cube_builder.take();
    for (vx_owned_ptr<c_definition_surface>& surface : cube.surfaces)
        surface->build_meshes(false);
    c_vehicle_local_container vehicles;
    for (std::uint32_t i = 0; i < 200; ++i)
    {
        const vx_vec3d at{static_cast<double>(i % 20) * 20.0, 0.0, static_cast<double>(i / 20) * 20.0};
        vehicle_local_entry* entry = add_ready_vehicle(vehicles, i + 1, at);
        if (entry == nullptr)
            continue;
        c_scene_vehicle_body& body = *entry->vehicle->bodies.at(0);
        body.physics_object = physics.create_box(at, vx_vec3(0.5f, 0.5f, 0.5f), 0.0f, 0, 0, false, false);
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
            component->set_definition(&cube);
    }
    physics.execute_events();

    c_world_layers layers;
    std::vector<vx_shared_ptr<interaction_segment>> segments;
    for (std::uint32_t i = 0; i < 50; ++i)
    {
        vx_shared_ptr<interaction_segment> segment = layers.add_interaction_segment();
        const vx_vec3d at{static_cast<double>(i % 20) * 20.0, 0.0, static_cast<double>(i / 20) * 20.0};
        segment->start = at + vx_vec3d(0.0, 0.0, 0.6);
        segment->end = at;
        segment->own_vehicle_id = 1000;
        segment->action = 0;
        segments.push_back(segment);
    }

    c_mineral_manager minerals;
    for (std::uint32_t i = 0; i < 2000; ++i)
    {
        vx_mat4d transform;
        transform.set_translation(
            {static_cast<double>(i % 50) * 10.0, -50.0, static_cast<double>(i / 50) * 10.0});
        minerals.add_rock(transform, static_cast<std::int32_t>(i % 12));
    }
    std::vector<vx_shared_ptr<drill_registration>> drills;
    for (std::uint32_t i = 0; i < 20; ++i)
    {
        vx_shared_ptr<drill_registration> drill = layers.add_drill_registration();
        const bool spread = state.range(0) != 0;
        const double x = spread ? static_cast<double>(i % 5) * 120.0 : static_cast<double>(i) * 10.0;
        const double z = spread ? static_cast<double>(i / 5) * 130.0 : 0.0;
        drill->tip = {x, i % 2 == 0 ? -50.0 : 0.0, z};
        drill->base = drill->tip + vx_vec3d(0.0, 2.0, 0.0);
        drill->drill_speed = 10.0f;
        drill->hopper_capacity = 1 << 30;
        drills.push_back(drill);
    }

    interaction_segment_pass pass;
    mineral_drilling drilling;
    drilling.seed(1);
    std::uint64_t requests = 0;
    interaction_segment_context segment_context{
        layers, vehicles, [&](vx_owned_ptr<c_client_to_server_request>) { ++requests; }};
    mineral_drilling_context drill_context{minerals, layers, nullptr,
                                           [&](vx_owned_ptr<c_client_to_server_request>) { ++requests; }};
    // Each pass's own share of the tick (wall time).
    using clock = std::chrono::steady_clock;
    clock::duration segment_time{};
    clock::duration drilling_time{};
    const auto tick = [&]
    {
        for (vx_shared_ptr<interaction_segment>& segment : segments)
            segment->wanted = !segment->wanted;
        const clock::time_point start = clock::now();
        update_interaction_segments(pass, segment_context);
        const clock::time_point between = clock::now();
        update_mineral_drilling(drilling, drill_context);
        segment_time += between - start;
        drilling_time += clock::now() - between;
    };
    // Warm-up: the kept lists reach their size, the per-hopper list through a tick that mines
    // (every 13 ticks at this speed).
    for (int i = 0; i < 30; ++i)
        tick();

    segment_time = {};
    drilling_time = {};
    std::uint64_t ticks = 0;
    const std::uint64_t allocations_before = bench_allocation_count();
    const std::uint64_t requests_before = requests;
    for (auto _ : state)
    {
        tick();
        ++ticks;
    }
    const std::uint64_t allocations = bench_allocation_count() - allocations_before;
    // Repair requests are the passes' output, one allocation each; what else was allocated is the
    // passes' own.
    const std::uint64_t made = requests - requests_before;
    state.counters["allocations_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations > made ? allocations - made : 0) /
                           static_cast<double>(ticks == 0 ? 1 : ticks));
    state.counters["requests_per_tick"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(ticks == 0 ? 1 : ticks));
    const auto per_tick_us = [&](clock::duration spent)
    {
        return benchmark::Counter(std::chrono::duration<double, std::micro>(spent).count() /
                                  static_cast<double>(ticks == 0 ? 1 : ticks));
    };
    state.counters["segments_us"] = per_tick_us(segment_time);
    state.counters["drilling_us"] = per_tick_us(drilling_time);
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
        entry->vehicle->bodies.at(0)->physics_object = nullptr;
}

BENCHMARK(segments_and_drilling)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
