// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The propellers' and rotors' per-tick steps in a real physics scene.
//
// BM_ForceEmitterTick: one tick of 50 water propellers below a still sea (one per boat body) and
// 50 rotors with 4 blade probes each (one per body, spinning): simulate_tick and post_tick of
// every emitter, then the rotors' step_physics_effects (probe contacts and probe moves). The
// physics step between ticks is not timed. budget_percent is the time as a share of a 16.7 ms
// tick; allocs_per_tick the heap allocations of one tick (the goal is none); contacts_per_tick
// the blade contacts read. Bubbles and particles go nowhere here (the world's sinks cap them).
// The physics read-back after the step (probe contacts and the rotor bodies' contact points) is
// timed apart: readback_us and readback_allocs_per_tick, rotor_points_per_tick the rotor
// bodies' points read.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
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

constexpr double emitter_tick_budget_ns = 16.7e6;
constexpr int bench_boat_count = 50;
constexpr int bench_rotor_count = 50;

c_component_definition bench_emitter_definition(std::uint32_t flags, bool rotor)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(2, flags);
    builder.logic_node({}, m::input, t::number, 0, "Tilt X")
        .logic_node({}, m::input, t::number, 0, "Tilt Z")
        .logic_node({}, m::input, t::number, 0, "Collective")
        .logic_node({}, m::input, t::power, 0, "Shaft");
    c_component_definition definition = builder.take();
    definition.force_emitter_max_force = rotor ? 800.0f : 400.0f;
    definition.force_dir = rotor ? vx_vec3{0.0f, 1.0f, 0.0f} : vx_vec3{0.0f, 0.0f, 1.0f};
    definition.force_emitter_default_pitch = 1;
    if (rotor)
    {
        definition.mesh_1_name = vx_string("blade");
        definition.force_emitter_blade_physics_length = 3.0f;
    }
    return definition;
}

struct bench_emitter
{
    std::unique_ptr<c_scene_vehicle_component_force_emitter> part;
    vx_physics_scene_object_box* body = nullptr;
};

void BM_ForceEmitterTick(benchmark::State& state)
{
    vx_physics_scene scene;
    scene.init_world();
    recording_vehicle_services services;
    c_component_definition water =
        bench_emitter_definition(c_scene_vehicle_component_force_emitter::water_propeller_flag |
                                     c_scene_vehicle_component_force_emitter::single_input_flag,
                                 false);
    c_component_definition rotor =
        bench_emitter_definition(1u | c_scene_vehicle_component_force_emitter::reaction_torque_flag, true);
    std::vector<bench_emitter> boats;
    std::vector<bench_emitter> rotors;
    for (int i = 0; i < bench_boat_count; ++i)
    {
        bench_emitter& e = boats.emplace_back();
        e.part = std::make_unique<c_scene_vehicle_component_force_emitter>();
        e.part->set_definition(&water);
        e.part->bind_ports();
        e.part->register_ports();
        e.part->prop_vel = 20.0f;
        e.body = scene.create_box({20.0 * i, -1.0, 0.0}, {1.0f, 0.5f, 2.0f}, 100.0f, 1, -1, true, false);
    }
    for (int i = 0; i < bench_rotor_count; ++i)
    {
        bench_emitter& e = rotors.emplace_back();
        e.part = std::make_unique<c_scene_vehicle_component_force_emitter>();
        e.part->set_definition(&rotor);
        e.part->bind_ports();
        e.part->register_ports();
        e.part->prop_vel = 10.0f;
        e.part->render_rotation_vel = 10.0f;
        // Two rotors side by side: each one's blades sweep through the other's hub box.
        e.body = scene.create_box({20.0 * (i / 2) + 3.0 * (i % 2), 50.0, 100.0}, {0.5f, 0.5f, 0.5f}, 100.0f,
                                  256, -1, true, false);
        e.part->create_physics(scene, e.body, {});
    }
    scene.tick_synchronous(nullptr, 60, true);

    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    std::uint64_t contacts = 0;
    std::chrono::nanoseconds total{0};
    std::chrono::nanoseconds read_back{0};
    std::uint64_t read_back_allocations = 0;
    std::uint64_t rotor_points = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        for (std::vector<bench_emitter>* list : {&boats, &rotors})
        {
            for (bench_emitter& e : *list)
            {
                c_vehicle_tick_context context = services.context(&scene, e.body);
                context.bubbles = nullptr;
                context.particles = nullptr;
                e.part->simulate_tick(context);
                e.part->post_tick(context);
            }
        }
        for (bench_emitter& e : rotors)
        {
            e.part->step_physics_effects(scene, e.body->get_transform(), {});
            contacts += e.part->blade_contacts.size();
        }
        allocations += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
        state.PauseTiming();
        scene.execute_events();
        scene.step(60, 1, true);
        const auto read_start = std::chrono::steady_clock::now();
        const std::uint64_t read_before = bench_allocation_count();
        scene.read_back();
        read_back_allocations += bench_allocation_count() - read_before;
        read_back += std::chrono::steady_clock::now() - read_start;
        for (bench_emitter& e : rotors)
        {
            if (e.part->rotor_body != nullptr)
                rotor_points += e.part->rotor_body->body_contacts.size();
        }
        state.ResumeTiming();
    }
    for (bench_emitter& e : rotors)
        e.part->release_physics(scene);
    scene.execute_events();

    const double per_tick = static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / per_tick;
    state.counters["contacts_per_tick"] = static_cast<double>(contacts) / per_tick;
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / per_tick / emitter_tick_budget_ns;
    state.counters["readback_us"] = static_cast<double>(read_back.count()) / per_tick / 1000.0;
    state.counters["readback_allocs_per_tick"] = static_cast<double>(read_back_allocations) / per_tick;
    state.counters["rotor_points_per_tick"] = static_cast<double>(rotor_points) / per_tick;
}

} // namespace

BENCHMARK(BM_ForceEmitterTick)->Unit(benchmark::kMicrosecond);
