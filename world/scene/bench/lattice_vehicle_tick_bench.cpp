// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The lattice vehicle (vehicle/scene/testing/lattice_vehicle_text.h), loaded through the real
// vehicle container and its loading worker and ticked with the scene's own steps on the flat sea.
// BM_LatticeVehicleTick/<n>/<fires>: with fires 1, every cell holds a burning fire (so the outer map holds
// them all too).
//
// Counters, per tick in microseconds (the vehicle may take about 2,000 of the 16,700):
//   update_us        the whole vehicle update (container step) on the logic thread, mean
//   worst_update_us  its slowest tick
//   worker_us        the body task alone on "vehicle_tick" (posted, then waited for)
//   climate_us, fire_tick_us, fire_water_us  the per-compartment and per-cell steps alone
//                    (separate passes after the measured ticks, each within the vehicle's
//                    budget as the tick runs it); budgeted_steps_worst_us the slowest tick of
//                    the three together, worst_<step>_us the slowest of each
//   whole_climate_us, whole_fire_tick_us  the climate and fire steps whole, as every tick ran
//                    them before the budgets
//   compartments, fire_cells, file_mb, budget_ticks (ticks in a row that used up a budget).

#include "definitions/c_component_definition_library.h"
#include "definitions/definition_folder.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/vehicle_body_fire_map_steps.h"
#include "vehicle/scene/testing/lattice_vehicle_text.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace
{

// Loads one generated vehicle text into a fresh scene, lets it settle, then times its work at
// three depths: the container update inside full ticks, the body task with its wait, and the
// climate, fire and water steps called directly. The depths run one after another on the same
// vehicle, so each pass starts from the temperatures and fires the previous one left. Loading is
// asynchronous: the loader posts a task and keeps updating the container until the vehicle's first
// state can be applied. Network roles and game settings are process-wide and must be set before
// the scene exists.
class lattice_quiet_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "bench"; }
};

c_component_definition_library& lattice_definitions()
{
    // Declaration order matters: the lock, bank and log exist before the library's initialiser
    // uses them, and as statics die in reverse order they also outlast the library at exit.
    static vx_fair_mutex lock;
    static c_sound_bank bank;
    static lattice_quiet_log log;
    // Built once, on the first call, and shared by later runs in the process. That first call
    // happens while lattice_load evaluates its arguments, so the first run's load_s includes
    // loading all definitions and later runs' does not.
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

std::string lattice_text(std::int32_t n)
{
    return lattice_vehicle::text(n);
}

using lattice_clock = std::chrono::steady_clock;

// Elapsed wall time in fractional microseconds, so 1.5 ms reads 1500.0. Time spent blocked on
// another thread counts too, which the worker measurement relies on.
double lattice_since(lattice_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(lattice_clock::now() - start).count();
}

// Returns null when the entry cannot be added, the task cannot be posted or the vehicle never
// becomes ready. The pointer is borrowed from the container's entry, so it must not be used after
// the vehicle is removed.
c_scene_vehicle* lattice_load(c_scene& scene, const std::string& text)
{
    vx_array<std::uint8_t> plain;
    plain.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(plain.data(), text.data(), text.size());
    vx_array<std::uint8_t> block;
    (void)byte_array_compress(plain, block);
    vehicle_add_arguments arguments;
    arguments.vehicle_id = 1;
    arguments.is_first_spawn = 1;
    arguments.transform.set_translation({100.0, 0.0, 100.0});
    // The short circuit keeps the order: the load task is posted for id 1 only once an entry with
    // that id was added.
    if (scene.vehicles.add_vehicle(arguments) == nullptr ||
        !scene.vehicles.post_load_task(1, block, {}, &scene.physics, nullptr, &lattice_definitions(), 0, 0))
        return nullptr;
    bool ready = false;
    // Each failed round sleeps at least 1 ms, so 600,000 rounds give up after no less than ten
    // minutes.
    for (int i = 0; i < 600000 && !ready; ++i)
    {
        scene.vehicles.request_vehicle_states(
            false, [&](std::uint32_t id)
            { ready = scene.vehicles.apply_initial_vehicle_state(id, {}, scene.physics); });
        // Also runs in the round that sets ready, so the container gets one more update after the
        // initial state was applied.
        scene.vehicles.update({&scene.physics, false, {}});
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    scene.physics.execute_events();
    // Looked up again by id after the updates; the ready flag alone is not enough, the entry must
    // still exist and report itself ready.
    vehicle_local_entry* entry = scene.vehicles.get_entry(1);
    return ready && entry != nullptr && entry->is_ready() ? entry->vehicle.get() : nullptr;
}

void lattice_ignite(c_scene_vehicle_body& body, std::int32_t n)
{
    // The result of each ignition is dropped, so a cell that does not take fire does not stop the
    // rest.
    lattice_vehicle::for_each_cell(n, [&](const vx_vec3i& voxel)
                                   { (void)body.fires.ignite_surface(body.compartments, voxel, 2); });
}

void BM_LatticeVehicleTick(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const bool fires = state.range(1) != 0;
    const c_game_settings saved_settings = game_settings_get();
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    const std::string text = lattice_text(n);
    {
        // The inner block destroys the scene before the roles and settings below it are put back.
        c_scene scene;
        scene.physics.init_world();
        scene.physics.execute_events();
        const lattice_clock::time_point load_start = lattice_clock::now();
        c_scene_vehicle* vehicle = lattice_load(scene, text);
        const double load_us = lattice_since(load_start);
        if (vehicle == nullptr || vehicle->bodies.empty())
        {
            state.SkipWithError("the lattice did not load");
            return;
        }
        // Only the first body is ignited, waited on and used for the whole-step passes.
        c_scene_vehicle_body& body = *vehicle->bodies.at(0);
        if (fires)
            lattice_ignite(body, n);
        c_scene_tick_arguments arguments;
        std::uint64_t network_tick = 0;
        double update_us = 0.0;
        double worst_us = 0.0;
        std::uint64_t ticks = 0;
        const auto tick = [&](bool measure)
        {
            arguments.network_tick = ++network_tick;
            c_scene_tick_state tick_state{arguments, {}, 1, true, true};
            scene.run_tick_step(1, tick_state);
            scene.run_tick_step(24, tick_state);
            // The clock starts after steps 1 and 24, so posting the body task is not part of
            // update_us.
            const lattice_clock::time_point start = lattice_clock::now();
            scene.run_tick_step(33, tick_state);
            if (measure)
            {
                const double us = lattice_since(start);
                update_us += us;
                worst_us = us > worst_us ? us : worst_us;
                ++ticks;
            }
            scene.physics.tick_synchronous(nullptr, 60, true);
            scene.apply_physics_results();
            // Advanced last, so the steps, physics and result pass of one tick all see the same
            // count.
            ++scene.clock.total_ticks;
        };
        for (int settle = 0; settle < 60; ++settle)
            tick(false);
        // The benchmark's own time covers the whole lambda, physics included, and is therefore
        // larger than update_us.
        for (auto _ : state)
            tick(true);

        // The worker alone.
        double worker_us = 0.0;
        constexpr int passes = 60;
        // Every worker pass reuses this state; after 60 settling and 300 measured ticks its
        // network tick stays at 360.
        c_scene_tick_state tick_state{arguments, {}, 1, true, true};
        for (int pass = 0; pass < passes; ++pass)
        {
            const lattice_clock::time_point start = lattice_clock::now();
            scene.run_tick_step(1, tick_state);
            body.wait_tick_task();
            worker_us += lattice_since(start);
            // Applied outside the timed span, so each pass's results are taken over before the
            // next task is posted.
            vehicle->apply_body_tick_results(scene.physics, true);
        }

        // The steps alone, as the tick runs them.
        double climate_us = 0.0;
        double fire_tick_us = 0.0;
        double water_us = 0.0;
        double worst_step_us = 0.0;
        double worst_climate_us = 0.0;
        double worst_fire_tick_us = 0.0;
        double worst_water_us = 0.0;
        double whole_climate_us = 0.0;
        double whole_fire_tick_us = 0.0;
        vehicle_body_fire_map_steps fire_steps(1, true, nullptr);
        vehicle_body_tick_args args;
        args.physics_scene = &scene.physics;
        args.fires = &fire_steps;
        vx_ring_array<c_scene_vehicle_component_base*> burnt;
        for (int pass = 0; pass < passes; ++pass)
        {
            lattice_clock::time_point start = lattice_clock::now();
            (void)vehicle->step_compartment_climate(nullptr);
            const double climate = lattice_since(start);
            start = lattice_clock::now();
            (void)vehicle->step_body_fires(args);
            const double fire_tick = lattice_since(start);
            start = lattice_clock::now();
            (void)vehicle->check_fires_against_water(nullptr);
            const double water = lattice_since(start);
            climate_us += climate;
            fire_tick_us += fire_tick;
            water_us += water;
            // The largest sum within one pass, not the sum of the three maxima: passes of 5+1+1
            // and 1+5+1 give 7, while the maxima would add up to 11.
            worst_step_us = std::max(worst_step_us, climate + fire_tick + water);
            worst_climate_us = std::max(worst_climate_us, climate);
            worst_fire_tick_us = std::max(worst_fire_tick_us, fire_tick);
            worst_water_us = std::max(worst_water_us, water);
        }
        // The whole steps, as every tick ran them before the budgets.
        for (int pass = 0; pass < passes; ++pass)
        {
            lattice_clock::time_point start = lattice_clock::now();
            body.update_compartment_climate(nullptr, static_cast<std::uint32_t>(pass));
            whole_climate_us += lattice_since(start);
            start = lattice_clock::now();
            fire_steps.tick(body, burnt);
            whole_fire_tick_us += lattice_since(start);
            // Emptied after the clock was read; the kept storage spares later passes from growing
            // the list again.
            burnt.clear_keeping_storage();
        }
        state.counters["budgeted_steps_worst_us"] = worst_step_us;
        state.counters["worst_climate_us"] = worst_climate_us;
        state.counters["worst_fire_tick_us"] = worst_fire_tick_us;
        state.counters["worst_water_us"] = worst_water_us;
        state.counters["whole_climate_us"] = whole_climate_us / passes;
        state.counters["whole_fire_tick_us"] = whole_fire_tick_us / passes;
        // With no measured tick the divisor is 1, and the counter reads 0.
        state.counters["update_us"] = update_us / static_cast<double>(ticks == 0 ? 1 : ticks);
        state.counters["worst_update_us"] = worst_us;
        state.counters["worker_us"] = worker_us / passes;
        state.counters["climate_us"] = climate_us / passes;
        state.counters["fire_tick_us"] = fire_tick_us / passes;
        state.counters["fire_water_us"] = water_us / passes;
        state.counters["compartments"] = static_cast<double>(body.compartments.compartments.size());
        // Counted after all passes, so this is what still exists then, not the number ignited.
        state.counters["fire_cells"] = static_cast<double>(body.fires.count_cells());
        state.counters["file_mb"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
        state.counters["load_s"] = load_us / 1.0e6;
        state.counters["budget_ticks"] = static_cast<double>(vehicle->budget_ticks());
        // Ends the life of vehicle and body; every counter that reads them has to come before
        // this.
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
    }
    network_roles_reset_for_tests();
    game_settings_get() = saved_settings;
}
// A fixed count gives both variants the same number of ticks and avoids trial runs to find one,
// each of which would load the vehicle again.
BENCHMARK(BM_LatticeVehicleTick)
    ->Args({20, 0})
    ->Args({20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace
