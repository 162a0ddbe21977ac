// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The two-part mechanisms' per-tick steps in a real physics scene.
//
// BM_MultibodyTick: one tick of 100 powered hinges (half driven by speed, half by angle, each
// between two boxes of its own) and 20 winches whose ten-node ropes hang half in a flat sea (ten
// surface samples per winch): simulate_tick and post_tick of every part. The physics step between
// ticks is not timed. budget_percent is the time as a share of a 16.7 ms tick; allocs_per_tick the
// heap allocations of one tick (the goal is none).

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/components/c_scene_vehicle_component_winch.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

// Each mechanism is a pair of parts on two physics bodies joined through the scene, with the first
// hundred being hinges and the rest winches. Setup creates the bodies, runs the scene's events,
// makes the joint and takes one physics step. Each tick then runs simulate_tick and post_tick on
// the primary parts alone; the secondary parts are there as the other end of the link. The physics
// step follows with the timer paused. At the end the joints are released while the scene still
// exists.
constexpr double mechanism_tick_budget_ns = 16.7e6;
constexpr int bench_hinge_count = 100;
constexpr int bench_winch_count = 20;

// Used for hinges, winches and secondary parts alike, so a hinge also carries a cable length. Only
// the type and the flags vary between the callers.
c_component_definition bench_mechanism_definition(std::int32_t type, std::uint32_t flags)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(type, flags);
    builder.logic_node({}, m::input, t::number)
        .logic_node({}, m::input, t::on_off)
        .logic_node({1, 0, 0}, m::input, t::on_off)
        .logic_node({}, m::output, t::number)
        .logic_node({}, m::input, t::electric);
    c_component_definition definition = builder.take();
    definition.constraint_type = 0;
    definition.constraint_axis = 1;
    definition.constraint_range_of_motion = 0.5f;
    definition.max_motor_force = 100.0f;
    definition.max_motor_speed = 2.0f;
    definition.cable_length = 8.0f;
    definition.voxel_location_child = {0, 1, 0};
    return definition;
}

// Owns the two parts, which point at each other, while the bodies are made by the scene and merely
// referred to. Holding the parts by unique_ptr keeps those links valid when the vector of
// mechanisms grows.
struct bench_mechanism
{
    std::unique_ptr<c_scene_vehicle_component_multibody> part;
    std::unique_ptr<c_scene_vehicle_component_multibody> secondary;
    vx_physics_scene_object* body = nullptr;
    vx_physics_scene_object* partner = nullptr;
};

void BM_MultibodyTick(benchmark::State& state)
{
    // The roles are state shared by the whole process, so they are reset here and again at the end
    // to keep other benchmarks in the same run unaffected.
    network_roles_reset_for_tests();
    (void)set_network_roles(true, true);
    vx_physics_scene scene;
    scene.init_world();
    recording_vehicle_services services;
    services.settings.infinite_batteries = true;
    services.sea_level = 6.0;
    // The flags of the two hinge definitions differ in the bit 0x200 alone; everything else about
    // them is equal.
    c_component_definition velocity = bench_mechanism_definition(7, 0x340u);
    c_component_definition position = bench_mechanism_definition(7, 0x140u);
    c_component_definition winch = bench_mechanism_definition(20, 0x40u);
    c_component_definition part_definition = bench_mechanism_definition(7, 0u);
    std::vector<bench_mechanism> mechanisms;
    for (int i = 0; i < bench_hinge_count + bench_winch_count; ++i)
    {
        const bool is_winch = i >= bench_hinge_count;
        // This reference is good until the next emplace_back, so it must not be kept beyond this
        // pass.
        bench_mechanism& m = mechanisms.emplace_back();
        if (is_winch)
            m.part = std::make_unique<c_scene_vehicle_component_winch>();
        else
            m.part = std::make_unique<c_scene_vehicle_component_multibody>();
        // Indexes 0 to 99 are hinges, even ones on the velocity definition and odd ones on the
        // position definition; 100 to 119 are winches.
        m.part->set_definition(is_winch ? &winch : (i % 2 == 0 ? &velocity : &position));
        m.part->bind_ports();
        m.part->register_ports();
        m.secondary = std::make_unique<c_scene_vehicle_component_multibody>();
        m.secondary->set_definition(&part_definition);
        m.secondary->voxel_position = is_winch ? vx_vec3i{0, -16, 0} : vx_vec3i{0, 1, 0};
        m.part->secondary_part = m.secondary.get();
        m.secondary->primary_part = m.part.get();
        m.part->input_1_axis.value = 0.5f;
        m.part->input_velocity = 5.0f;
        // Mechanisms stand 10 apart along x, up to 1190 for the last, so their boxes do not touch.
        const double x = 10.0 * i;
        m.body = scene.create_box({x, 10.0, 0.0}, {0.5f, 0.5f, 0.5f}, 100.0f, 1, -1, is_winch, false);
        m.partner =
            scene.create_box({x, is_winch ? 6.0 : 10.5, 0.0}, {0.2f, 0.2f, 0.2f}, 20.0f, 1, -1, false, false);
        // Keep this between creating the two bodies and create_joint, which uses both.
        scene.execute_events();
        m.part->create_joint(scene, m.body, m.partner, {}, {});
        if (auto* w = m.part->as_winch())
            w->input_bool_up.value = true;
    }
    // One step before the loop, so the first measured tick meets a scene that has already been
    // stepped, as the later ones do.
    scene.tick_synchronous(nullptr, 60, true);

    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        for (bench_mechanism& m : mechanisms)
        {
            // The context depends on the body, so it is made anew for each mechanism, and its cost
            // counts towards the tick.
            c_vehicle_tick_context context = services.context(&scene, m.body);
            context.settings = services.settings;
            m.part->simulate_tick(context);
            m.part->post_tick(context);
        }
        allocations += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
        // The totals are already taken, and the pause also keeps the physics step out of the time
        // the library reports.
        state.PauseTiming();
        scene.tick_synchronous(nullptr, 60, true);
        state.ResumeTiming();
    }
    // The release needs both the parts and the scene, and the call to execute_events after it lets
    // the scene act on it before either is destroyed.
    for (bench_mechanism& m : mechanisms)
        m.part->release_joint(scene);
    scene.execute_events();
    network_roles_reset_for_tests();

    // Taking at least 1 avoids a division by zero; with no ticks both counters read 0.
    const double per_tick = static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / per_tick;
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / per_tick / mechanism_tick_budget_ns;
}

} // namespace

BENCHMARK(BM_MultibodyTick)->Unit(benchmark::kMicrosecond);
