// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// A fleet of motor launches (rom/data/debris/motor_launch.xml) floating on the flat sea with their
// engines running on their own diesel and batteries, loaded through the real vehicle container
// and its loading worker, ticked with the scene's own steps: the body tasks on the container's
// "vehicle_tick" worker, the vehicle update on this thread and the physics step. 600 ticks to
// start and settle, then the measured ticks. Counters, each as a share of a 16.7 ms tick:
//   update_percent     the whole vehicle update (container step) on the logic thread
//   worker_percent     the body tasks alone on "vehicle_tick" (posted, then waited for)
//   worker_one_thread_percent  the same pass with one "vehicle_tick" thread: the tasks' whole time
//   wake_share_of_worker_percent  the wake steps of those tasks, run alone on one thread, against
//                      the one-thread pass (wake_against_pool_wall_percent: against the pool's
//                      wall time, which shrinks with its threads); wake_allocs_per_tick their heap
//                      allocations in steady state
//   components_percent the component steps of every launch: pre-tick points, network steps,
//                      simulate, post-tick, wire propagation, end of the network step (a
//                      separate pass after the measured ticks), and each step on its own
//                      (emit_, networks_, simulate_, post_tick_, propagate_, end_ _percent)
// allocs_per_tick is the heap allocations of one component pass in steady state (after a first
// pass, with the queued physics commands run between passes as between ticks); engine_rps the
// first launch's engine speed after the measured ticks.

#include "definitions/c_component_definition_library.h"
#include "definitions/definition_folder.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "world/scene/c_scene.h"
#include "world/scene/first_spawn_fill.h"
#include "world/scene/scene_vehicle_component_services.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double launch_tick_budget_ns = 16.7e6;

class launch_quiet_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "bench"; }
};

c_component_definition_library& launch_definitions()
{
    static vx_fair_mutex lock;
    static c_sound_bank bank;
    static launch_quiet_log log;
    static std::unique_ptr<c_component_definition_library> library = []
    {
        auto made = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        text_table_fill(lock, vx_string(rom.c_str()));
        made->load_all(lock, nullptr, {}, bank, &log, vx_string(rom.c_str()));
        return made;
    }();
    return *library;
}

vx_array<std::uint8_t> launch_file_block()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/motor_launch.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    vx_array<std::uint8_t> plain;
    plain.set_count(static_cast<std::uint32_t>(file.size()));
    std::memcpy(plain.data(), file.data(), file.size());
    vx_array<std::uint8_t> block;
    (void)byte_array_compress(plain, block);
    return block;
}

using launch_clock = std::chrono::steady_clock;

double launch_since(launch_clock::time_point start)
{
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(launch_clock::now() - start).count());
}

// Runs `work` on every vehicle of the container that is ready.
template <typename Work>
void launch_for_each(c_scene& scene, Work&& work)
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : scene.vehicles.entries)
    {
        if (entry->is_ready())
            work(*entry->vehicle);
    }
}

// Loads `count` launches through the container, 25 m apart on a square.
bool launch_fleet(c_scene& scene, std::uint32_t count)
{
    const vx_array<std::uint8_t> block = launch_file_block();
    for (std::uint32_t id = 1; id <= count; ++id)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = id;
        arguments.is_first_spawn = 1;
        arguments.transform.set_translation({static_cast<double>((id - 1) % 20) * 25.0 + 100.0, 0.0,
                                             static_cast<double>((id - 1) / 20) * 25.0});
        if (scene.vehicles.add_vehicle(arguments) == nullptr ||
            !scene.vehicles.post_load_task(id, block, {}, &scene.physics, nullptr, &launch_definitions(), 0,
                                           0))
            return false;
    }
    first_spawn_stock_list stock;
    std::uint32_t ready = 0;
    for (int i = 0; i < 20000 && ready < count; ++i)
    {
        scene.vehicles.request_vehicle_states(
            false,
            [&](std::uint32_t id)
            {
                if (scene.vehicles.apply_initial_vehicle_state(id, {}, scene.physics))
                    ++ready;
            });
        scene.vehicles.update({&scene.physics, false, {}});
        if (ready < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    scene.physics.execute_events();
    // The spawn's fill: each tank to its set level.
    launch_for_each(scene,
                    [&](c_scene_vehicle& vehicle) { (void)first_spawn_fill_vehicle(vehicle, {}, stock); });
    return ready == count;
}

void BM_MotorLaunchFleet(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const c_game_settings saved_settings = game_settings_get();
    game_settings_get().infinite_batteries = false;
    game_settings_get().infinite_fuel = false;
    game_settings_get().engine_overheating = false;
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    {
        c_scene scene;
        scene.physics.init_world();
        scene.physics.execute_events();
        if (!launch_fleet(scene, count))
        {
            state.SkipWithError("the launches did not load");
            return;
        }
        c_scene_tick_arguments arguments;
        std::uint64_t network_tick = 0;
        double update_ns = 0.0;
        std::uint64_t ticks = 0;
        const auto tick = [&](bool measure)
        {
            arguments.network_tick = ++network_tick;
            c_scene_tick_state tick_state{arguments, {}, 1, true, true};
            scene.run_tick_step(1, tick_state);
            scene.run_tick_step(24, tick_state);
            const launch_clock::time_point start = launch_clock::now();
            scene.run_tick_step(33, tick_state);
            if (measure)
            {
                update_ns += launch_since(start);
                ++ticks;
            }
            scene.physics.tick_synchronous(nullptr, 60, true);
            scene.apply_physics_results();
            ++scene.clock.total_ticks;
        };
        for (int settle = 0; settle < 600; ++settle)
            tick(false);
        for (auto _ : state)
            tick(true);
        float rps = 0.0f;
        if (vehicle_local_entry* first = scene.vehicles.get_entry(1))
        {
            for (const auto& component : first->vehicle->bodies.at(0)->components)
                if (auto* engine = component->as_engine())
                    rps = engine->rps;
        }
        state.counters["engine_rps"] = rps;

        // The worker alone: every body task posted, then waited for at once.
        double worker_ns = 0.0;
        constexpr int worker_passes = 60;
        c_scene_tick_state tick_state{arguments, {}, 1, true, true};
        for (int pass = 0; pass < worker_passes; ++pass)
        {
            const launch_clock::time_point start = launch_clock::now();
            scene.run_tick_step(1, tick_state);
            launch_for_each(scene,
                            [](c_scene_vehicle& vehicle)
                            {
                                for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
                                    body->wait_tick_task();
                            });
            worker_ns += launch_since(start);
            launch_for_each(scene, [&](c_scene_vehicle& vehicle)
                            { vehicle.apply_body_tick_results(scene.physics, true); });
        }

        // The same pass on one "vehicle_tick" thread: the tasks' whole time, which the wake steps
        // (run on one thread below) are a share of.
        scene.vehicles.set_tick_threads(1);
        double serial_ns = 0.0;
        for (int pass = 0; pass < worker_passes; ++pass)
        {
            const launch_clock::time_point start = launch_clock::now();
            scene.run_tick_step(1, tick_state);
            launch_for_each(scene,
                            [](c_scene_vehicle& vehicle)
                            {
                                for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
                                    body->wait_tick_task();
                            });
            serial_ns += launch_since(start);
            launch_for_each(scene, [&](c_scene_vehicle& vehicle)
                            { vehicle.apply_body_tick_results(scene.physics, true); });
        }
        scene.vehicles.set_tick_threads(0);

        // The wake steps alone, on this thread, from the lists the last water steps left: their
        // share of the worker's pass and their allocations in steady state.
        double wake_ns = 0.0;
        std::uint64_t wake_allocations = 0;
        constexpr int wake_passes = 120;
        for (int pass = 0; pass < wake_passes; ++pass)
        {
            const std::uint64_t before = bench_allocation_count();
            const launch_clock::time_point start = launch_clock::now();
            launch_for_each(
                scene,
                [](c_scene_vehicle& vehicle)
                {
                    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
                    {
                        const c_vehicle_compartment_set& set = body->compartments;
                        wake_trail_tick_vehicle(body->trail, set.splash_points, set.linear_velocity);
                        wake_particles_tick_vehicle(body->wake_particles, set.splash_points, set.wake_points,
                                                    set.spray_points, set.linear_velocity);
                    }
                });
            wake_ns += launch_since(start);
            if (pass > 0)
                wake_allocations += bench_allocation_count() - before;
        }

        // The component steps alone, each timed, as the container runs them.
        std::array<double, 6> step_ns{};
        std::uint64_t allocations = 0;
        constexpr int component_passes = 120;
        vehicle_body_tick_args args;
        args.physics_scene = &scene.physics;
        for (int pass = 0; pass < component_passes; ++pass)
        {
            scene.vehicle_services.begin_tick(vehicle_settings_of(game_settings_get()),
                                              static_cast<std::uint32_t>(scene.clock.total_ticks++),
                                              &scene.vehicles.pending_component_fires);
            args.component_context = scene.vehicle_services.component_context();
            const std::uint64_t before = bench_allocation_count();
            const auto timed = [&](std::size_t step, auto&& work)
            {
                const launch_clock::time_point start = launch_clock::now();
                launch_for_each(scene, work);
                step_ns[step] += launch_since(start);
            };
            timed(0, [&](c_scene_vehicle& vehicle) { vehicle.emit_component_points(args); });
            timed(1,
                  [](c_scene_vehicle& vehicle)
                  {
                      vehicle.step_networks();
                      vehicle.finish_network_step();
                  });
            timed(2,
                  [&](c_scene_vehicle& vehicle)
                  {
                      for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
                          vehicle.simulate_components(b, args);
                  });
            timed(3,
                  [&](c_scene_vehicle& vehicle)
                  {
                      for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
                      {
                          c_scene_vehicle_body& body = *vehicle.bodies.at(b);
                          c_vehicle_tick_context context = body.tick_context(vehicle.body_tick_args(b, args));
                          for (c_scene_vehicle_component_dynamic_base* component : body.tick_lists.post_tick)
                              component->post_tick(context);
                          for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
                              component->decrement_port_counters();
                      }
                  });
            timed(4, [](c_scene_vehicle& vehicle) { vehicle.propagate_logic_links(); });
            timed(5, [](c_scene_vehicle& vehicle) { vehicle.end_network_step(); });
            // The first pass fills the kept storage; steady state is the passes after it.
            if (pass > 0)
                allocations += bench_allocation_count() - before;
            // The commands the steps queued run and are deleted, as between two real ticks.
            scene.physics.execute_events();
            // Both lists keep their storage in the scene (the sonar list is emptied every tick,
            // noise points age out).
            scene.layers.tick_list.clear_keeping_storage();
            scene.layers.noise_points.clear_keeping_storage();
        }

        const double per_tick = 100.0 / launch_tick_budget_ns;
        state.counters["update_percent"] = update_ns * per_tick / static_cast<double>(ticks == 0 ? 1 : ticks);
        state.counters["worker_percent"] = worker_ns * per_tick / worker_passes;
        state.counters["worker_one_thread_percent"] = serial_ns * per_tick / worker_passes;
        state.counters["wake_share_of_worker_percent"] =
            serial_ns > 0.0 ? 100.0 * (wake_ns / wake_passes) / (serial_ns / worker_passes) : 0.0;
        state.counters["wake_against_pool_wall_percent"] =
            worker_ns > 0.0 ? 100.0 * (wake_ns / wake_passes) / (worker_ns / worker_passes) : 0.0;
        state.counters["wake_allocs_per_tick"] = static_cast<double>(wake_allocations) / (wake_passes - 1);
        double components = 0.0;
        constexpr std::array<const char*, 6> names{"emit_percent",      "networks_percent",
                                                   "simulate_percent",  "post_tick_percent",
                                                   "propagate_percent", "end_percent"};
        for (std::size_t step = 0; step < step_ns.size(); ++step)
        {
            state.counters[names[step]] = step_ns[step] * per_tick / component_passes;
            components += step_ns[step];
        }
        state.counters["components_percent"] = components * per_tick / component_passes;
        state.counters["allocs_per_tick"] = static_cast<double>(allocations) / (component_passes - 1);
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
    }
    network_roles_reset_for_tests();
    game_settings_get() = saved_settings;
}
BENCHMARK(BM_MotorLaunchFleet)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace
