// BM_WheelSteps: 200 wheels of rom/data/definitions/wheel_small.xml on four box bodies resting on a
// static box, stepped by the real physics scene; measured: the wheels' simulate_tick and post_tick
// (contact merging, anchors, impulses, sound and hinge motor) per tick. budget_percent is their time
// as a share of a 16.7 ms tick; allocations_per_tick counts heap allocations inside the measured
// steps once the wheels rest (goal: none).

#include "bench_allocation_counter.h"
#include "definitions/c_component_definition_library.h"
#include "definitions/definition_folder.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{

// In nanoseconds, matching the steady clock total: a mean of 167,000 ns per tick for all wheels
// gives a budget_percent of 1.
constexpr double wheel_tick_budget_ns = 16.7e6;
constexpr int wheel_bodies = 4;
// Must be even, as wheels are placed in left and right pairs, and the z formula below centres
// exactly 25 pairs.
constexpr int wheels_per_body = 50;

// Each body's user_data points at one of these, and its vehicle_id is also copied into the tick
// context of that body's wheels.
struct wheel_bench_owner
{
    std::int32_t kind = 1;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
};

void BM_WheelSteps(benchmark::State& state)
{
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    c_component_definition_library library;
    const std::string folder = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
    c_component_definition* definition = library.load_definition(
        file_lock, nullptr, vx_string(folder.c_str()), vx_string("wheel_small"), bank, nullptr);
    // A definition can load and still have no radius, so both are checked before any scene is
    // built.
    if (definition == nullptr || definition->wheel_radius <= 0.0f)
    {
        state.SkipWithError("wheel_small.xml did not load");
        return;
    }

    vx_physics_scene scene;
    scene.init_world();
    (void)scene.create_box({200.0, -0.5, 0.0}, {100.0f, 0.5f, 100.0f}, 0.0f, 0, 0, false, false);
    // Sized once and never grown: the bodies keep raw pointers to these elements, which a
    // reallocation would leave dangling.
    std::vector<wheel_bench_owner> owners(wheel_bodies);
    std::vector<vx_physics_scene_object_box*> bodies;
    // Held by unique_ptr so that a wheel stays put while its vector grows; its port lists point at
    // its own members.
    std::vector<std::vector<std::unique_ptr<c_scene_vehicle_component_wheel>>> wheels(wheel_bodies);
    // Bodies stand at x = 200, 210, 220 and 230, all over the static box, which spans 100 to 300
    // with its top at y = 0.
    for (int b = 0; b < wheel_bodies; ++b)
    {
        owners[b].vehicle_id = static_cast<std::uint32_t>(b + 1);
        // 25 pairs of wheels along a 13 m body.
        vx_physics_scene_object_box* body =
            scene.create_box({200.0 + b * 10.0, 0.6, 0.0}, {1.0f, 0.25f, 6.5f}, 2000.0f, 0, 0, false, false);
        body->user_data.store(&owners[b]);
        bodies.push_back(body);
        for (int w = 0; w < wheels_per_body; ++w)
        {
            auto& wheel = wheels[b].emplace_back(std::make_unique<c_scene_vehicle_component_wheel>());
            // Odd w goes to x = 5, even w to -5. The integer division gives both wheels of a pair
            // one z: w = 0 and 1 get -24, w = 48 and 49 get 24.
            wheel->voxel_position = {(w % 2) != 0 ? 5 : -5, -1, (w / 2) * 2 - 24};
            wheel->set_definition(definition);
            wheel->bind_ports();
            wheel->register_ports();
            (void)wheel->get_sub_body_mass();
            wheel->body_gravity = 10.0f;
            wheel->create_physics(scene, body, {});
        }
    }
    recording_vehicle_services services;
    // Runs simulate_tick on all of a body's wheels before the first post_tick, with one context
    // shared by both passes.
    const auto step_wheels = [&]
    {
        for (int b = 0; b < wheel_bodies; ++b)
        {
            c_vehicle_tick_context context = services.context(&scene, bodies[b]);
            context.vehicle_id = owners[b].vehicle_id;
            for (auto& wheel : wheels[b])
                wheel->simulate_tick(context);
            for (auto& wheel : wheels[b])
                wheel->post_tick(context);
        }
    };
    // Settle: the wheels come to rest on the box and their lists reach their size.
    for (int t = 0; t < 240; ++t)
    {
        scene.tick_synchronous(nullptr, 60, true);
        step_wheels();
    }

    std::chrono::nanoseconds total{0};
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        // The scene's tick lies outside the counters below but inside the benchmark loop, so the
        // time the library reports includes it while budget_percent does not.
        scene.tick_synchronous(nullptr, 60, true);
        const std::uint64_t before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        step_wheels();
        total += std::chrono::steady_clock::now() - start;
        allocations += bench_allocation_count() - before;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / iterations / wheel_tick_budget_ns;
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / iterations;
    // Contacts held after the last tick. Zero would mean that the wheels touched nothing and the
    // timings are of idle wheels.
    std::uint32_t touching = 0;
    for (auto& list : wheels)
        for (auto& wheel : list)
            touching += wheel->contacts.size();
    state.counters["contact_records"] = touching;

    // Done by hand while the scene still exists; the scene's events run only after every wheel has
    // let go.
    for (auto& list : wheels)
        for (auto& wheel : list)
            wheel->release_physics(scene);
    scene.execute_events();
}
// The fixed count keeps the library from rerunning the setup and its 240 settling ticks in search
// of one.
BENCHMARK(BM_WheelSteps)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace
