// BM_WheelAdvancedSteps: carts of our own advanced wheels rolling on a static box in the real
// physics scene: 100 carts of four sprung wheels (400), 200 carts (800), and 100 tracked vehicles
// of sixteen track wheels (1,600). After the carts settle and are pushed off, measured: every
// wheel's simulate_tick (both probes, spring, bump stop, friction, sphere placement), post_tick
// and step_physics_effects per tick. budget_percent is their time as a share of a 16.7 ms tick
// (cpu_budget_percent the same from the thread's processor time);
// allocations_per_tick counts heap allocations inside the measured steps, physics_blocks_per_tick
// the blocks Bullet took meanwhile (the rays' own storage).

#include "bench_allocation_counter.h"
#include "definitions/c_component_definition_library.h"
#include "definitions/definition_folder.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/root/physics_memory_hooks.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The calling thread's processor time: steadier than the wall clock on a shared machine.
std::chrono::nanoseconds advanced_thread_time()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

constexpr double advanced_tick_budget_ns = 16.7e6;
constexpr float advanced_cart_mass = 200.0f;
// Bullet's blocks come through the counted hooks from before the first scene, as in the server.
const bool advanced_hooks_installed = (install_physics_memory_hooks(), true);

// The axle (local y) along the body's x, outward on either side.
vx_mat3i advanced_axle(bool right)
{
    vx_mat3i turn;
    const std::int32_t s = right ? 1 : -1;
    const std::int32_t m[9] = {0, -s, 0, s, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        turn.m[i] = m[i];
    return turn;
}

void BM_WheelAdvancedSteps(benchmark::State& state)
{
    const int carts = static_cast<int>(state.range(0));
    const int wheels_per_cart = static_cast<int>(state.range(1));
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    c_component_definition_library library;
    const std::string folder = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
    c_component_definition* definition = library.load_definition(
        file_lock, nullptr, vx_string(folder.c_str()),
        vx_string(wheels_per_cart > 4 ? "wheel_tank_5" : "wheel_advanced_5_sus"), bank, nullptr);
    if (definition == nullptr)
    {
        state.SkipWithError("the wheel definition did not load");
        return;
    }

    vx_physics_scene scene;
    scene.init_world();
    (void)scene.create_box({500.0, -0.5, 500.0}, {600.0f, 0.5f, 600.0f}, 0.0f, 0, 0, false, false);
    std::vector<physics_owner_record> owners(static_cast<std::size_t>(carts));
    std::vector<vx_physics_scene_object_box*> bodies;
    std::vector<std::vector<std::unique_ptr<c_scene_vehicle_component_wheel_advanced>>> wheels(
        static_cast<std::size_t>(carts));
    const int pairs = wheels_per_cart / 2;
    for (int c = 0; c < carts; ++c)
    {
        owners[c] = {1, static_cast<std::uint32_t>(c + 1), 0, nullptr};
        const double x = 100.0 + (c % 20) * 8.0;
        const double z = 100.0 + (c / 20) * 12.0;
        vx_physics_scene_object_box* body = scene.create_box(
            {x, 0.7, z}, {0.75f, 0.25f, 0.25f * pairs + 0.5f}, advanced_cart_mass, 0, 0, false, false);
        body->user_data.store(&owners[c]);
        bodies.push_back(body);
        for (int w = 0; w < wheels_per_cart; ++w)
        {
            const bool right = (w % 2) != 0;
            auto& wheel =
                wheels[c].emplace_back(std::make_unique<c_scene_vehicle_component_wheel_advanced>());
            wheel->voxel_position = {right ? 4 : -4, 0, (w / 2) * 2 - pairs + 1};
            wheel->orientation = advanced_axle(right);
            wheel->set_definition(definition);
            wheel->bind_ports();
            wheel->register_ports();
            wheel->create_physics(scene, body, {});
        }
    }
    recording_vehicle_services services;
    const auto step_wheels = [&]
    {
        for (int c = 0; c < carts; ++c)
        {
            c_vehicle_tick_context context = services.context(&scene, bodies[c]);
            context.vehicle_id = owners[c].vehicle_id;
            context.impulse_scale = advanced_cart_mass;
            for (auto& wheel : wheels[c])
                wheel->simulate_tick(context);
            for (auto& wheel : wheels[c])
                wheel->post_tick(context);
        }
    };
    const auto physics_effects = [&]
    {
        for (int c = 0; c < carts; ++c)
            for (auto& wheel : wheels[c])
                wheel->step_physics_effects(scene, bodies[c]->get_transform(), {});
    };
    // Settle on the springs, then roll off along z.
    for (int t = 0; t < 240; ++t)
    {
        scene.tick_synchronous(nullptr, 60, true);
        physics_effects();
        step_wheels();
    }
    for (vx_physics_scene_object_box* body : bodies)
        scene.set_linear_velocity(body, {0.0f, 0.0f, 4.0f});

    std::chrono::nanoseconds total{0};
    std::chrono::nanoseconds total_cpu{0};
    std::uint64_t allocations = 0;
    std::uint64_t physics_blocks = 0;
    for (auto _ : state)
    {
        scene.tick_synchronous(nullptr, 60, true);
        const std::uint64_t before = bench_allocation_count();
        const std::uint64_t blocks_before = physics_blocks_allocated();
        const auto start = std::chrono::steady_clock::now();
        const auto start_cpu = advanced_thread_time();
        physics_effects();
        step_wheels();
        total_cpu += advanced_thread_time() - start_cpu;
        total += std::chrono::steady_clock::now() - start;
        allocations += bench_allocation_count() - before;
        physics_blocks += physics_blocks_allocated() - blocks_before;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["wheels"] = static_cast<double>(carts * wheels_per_cart);
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / iterations / advanced_tick_budget_ns;
    state.counters["cpu_budget_percent"] =
        100.0 * static_cast<double>(total_cpu.count()) / iterations / advanced_tick_budget_ns;
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / iterations;
    state.counters["physics_blocks_per_tick"] =
        advanced_hooks_installed ? static_cast<double>(physics_blocks) / iterations : -1.0;
    double speed = 0.0;
    for (vx_physics_scene_object_box* body : bodies)
        speed += body->linear_velocity.z;
    state.counters["mean_speed"] = speed / carts;

    for (auto& list : wheels)
        for (auto& wheel : list)
            wheel->release_physics(scene);
    scene.execute_events();
}
BENCHMARK(BM_WheelAdvancedSteps)
    ->Args({100, 4})
    ->Args({200, 4})
    ->Args({100, 16})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

} // namespace
