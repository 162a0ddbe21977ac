// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Cost of the vehicle container's per-tick update and of its carrier search, as a share of one
// 60 Hz tick (16.7 ms), the tick thread's time to remove an entry whose load is queued, and the
// component pass of the vehicle update (pre-tick points, network steps, simulate, post-tick,
// wire propagation) for vehicles with a running engine, a gearbox and a torque meter, with the
// heap allocations of one pass in steady state (allocs_per_tick).

#include "definitions/definition_folder.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/tests/gate_task.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/byte_array_compression.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/scene/testing/fixture_definitions.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_world_layers.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/scene_vehicle_component_services.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr double container_tick_budget_seconds = 1.0 / 60.0;

// The value is the seconds that make up one percent of a tick. The invariant rate multiplies it by
// the iterations and divides by the time, and kInvert turns that over, leaving time per iteration
// divided by one percent. An iteration of 0.5 ms gives 0.0005 / 0.0001667, shown as 3.
benchmark::Counter container_budget_percent()
{
    return benchmark::Counter(container_tick_budget_seconds / 100.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Three bodies of 1, 8 and 27 voxels.
std::string three_body_vehicle()
{
    std::string text = "<vehicle data_version=\"3\"><bodies>";
    // The side doubles as the edge of a solid cube, and each voxel is written as a component of
    // its own, so one vehicle carries 1 + 8 + 27 = 36 components.
    for (const int side : {1, 2, 3})
    {
        text += "<body><components>";
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                for (int z = 0; z < side; ++z)
                    text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(x) + "\" y=\"" +
                            std::to_string(y) + "\" z=\"" + std::to_string(z) + "\"/></o></c>";
        text += "</components></body>";
    }
    return text + "</bodies></vehicle>";
}

// Places `count` ready vehicles in rows of twenty, 10 m apart. Ids start at 1 while the grid uses
// the index: i = 45 becomes vehicle 46 at x = 50, z = 20.
void fill(c_vehicle_local_container& vehicles, vx_physics_scene& physics, int count)
{
    const std::string text = three_body_vehicle();
    for (int i = 0; i < count; ++i)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = static_cast<std::uint32_t>(i + 1);
        arguments.transform.set_translation({(i % 20) * 10.0, 0.0, (i / 20) * 10.0});
        auto vehicle = vx_make_owned<c_scene_vehicle>(arguments.transform);
        fixture_vehicles::load_text(*vehicle, text);
        // Text and scene come first, while the local pointer still owns the vehicle; the move into
        // the container below leaves it empty.
        vehicle->attach_to_scene(physics);
        // The vehicle is already loaded, so the entry is set to ready by hand instead of going
        // through a load task.
        vehicles.add_vehicle(arguments, std::move(vehicle))->state = vehicle_state_ready;
    }
    // Run once here, before a caller's timed loop, so that events queued during the setup are not
    // charged to the first iteration.
    physics.execute_events();
}

void BM_VehicleUpdate(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    // Declared after the physics scene, so it is destroyed before it; the vehicles inside are
    // attached to that scene.
    c_vehicle_local_container vehicles(false);
    fill(vehicles, physics, static_cast<int>(state.range(0)));
    for (auto _ : state)
        vehicles.update({&physics, true, {}});
    state.counters["budget_%"] = container_budget_percent();
}
BENCHMARK(BM_VehicleUpdate)->Arg(200);

void BM_VehicleCarrierSearch(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    // The argument counts bodies, not vehicles: 600 bodies are 200 vehicles of three. The division
    // rounds down, so use multiples of three.
    fill(vehicles, physics, static_cast<int>(state.range(0)) / 3);
    for (auto _ : state)
        vehicles.find_carriers();
    state.counters["budget_%"] = container_budget_percent();
}
BENCHMARK(BM_VehicleCarrierSearch)->Arg(600);

// A one-block vehicle whose body carries others within 5 m of it, as a hull's compartments would.
class carrier_vehicle final : public c_scene_vehicle
{
public:
    using c_scene_vehicle::c_scene_vehicle;
    // With `carries` off it returns before writing centre or reach, so a caller may read those two
    // only after true.
    bool carrier_reach(std::uint32_t body, vx_vec3d& centre, double& reach) const override
    {
        if (!carries)
            return false;
        centre = body_world_transform(body).translation();
        // Half the 10 m spacing of the benchmark below, so the origin of a neighbouring vehicle
        // lies outside the reach.
        reach = 5.0;
        return true;
    }
    // Answers true for any point and whatever `carries` says; the point itself is ignored and the
    // level is fixed at 0.
    bool query_water_level(std::uint32_t body, const vx_vec3d&, const void*& compartment,
                           float& level) const override
    {
        // The body's address serves as the compartment's identity: it differs from body to body
        // and passes no ownership.
        compartment = bodies.at(body).get();
        level = 0.0f;
        return true;
    }
    bool carries = false;
};

// BM_VehicleCarrierSearchOneBody/<vehicles>/<carriers>: one-block vehicles 10 m apart on a square;
// with carriers set, every body is a carrier.
void BM_VehicleCarrierSearchOneBody(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    const int count = static_cast<int>(state.range(0));
    // Rounded up so that side * side holds every vehicle. For 1000 the root is 31.6 and the side
    // 32: 31 full rows take 992 vehicles and the last row the other 8.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const std::string text =
        R"(<vehicle data_version="3"><bodies><body><components><c d="01_block"><o><vp/></o></c></components></body></bodies></vehicle>)";
    for (int i = 0; i < count; ++i)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = static_cast<std::uint32_t>(i + 1);
        arguments.transform.set_translation({(i % side) * 10.0, 0.0, (i / side) * 10.0});
        auto vehicle = vx_make_owned<carrier_vehicle>(arguments.transform);
        fixture_vehicles::load_text(*vehicle, text);
        // Set through the derived type before the move, since the container's entry is handled as
        // a plain c_scene_vehicle afterwards.
        vehicle->carries = state.range(1) != 0;
        vehicle->attach_to_scene(physics);
        vehicles.add_vehicle(arguments, std::move(vehicle))->state = vehicle_state_ready;
    }
    physics.execute_events();
    for (auto _ : state)
        vehicles.find_carriers();
    state.counters["budget_%"] = container_budget_percent();
}
BENCHMARK(BM_VehicleCarrierSearchOneBody)
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Unit(benchmark::kMicrosecond);

// Removal of the last of 21 queued loads; with withdrawal it returns at once, without it waits
// for the 20 loads before it and its own.
void BM_VehicleRemoveQueued(benchmark::State& state)
{
    const bool withdraw = state.range(0) != 0;
    const std::string text = three_body_vehicle();
    vx_array<std::uint8_t> plain;
    plain.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(plain.data(), text.data(), text.size());
    vx_array<std::uint8_t> block;
    (void)byte_array_compress(plain, block);
    // A view, not a copy. The block is made once and stays alive and unchanged outside the loop,
    // because the queued loads of every iteration are given this same memory.
    const std::span<const std::uint8_t> file(block.data(), block.size());
    vx_physics_scene physics;
    physics.init_world();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh container each iteration, so each one measures a full queue with nothing left
        // from the last. The default constructor is used here, as the benchmark needs the
        // container's worker.
        auto vehicles = std::make_unique<c_vehicle_local_container>();
        auto gate = std::make_unique<gate_task>();
        // Posted ahead of the loads to hold the worker, so all 21 pile up behind it; otherwise
        // early loads could finish during the setup and the queue length would vary.
        vehicles->save_worker->post(gate.get());
        for (std::uint32_t id = 1; id <= 21; ++id)
        {
            vehicle_add_arguments arguments;
            arguments.vehicle_id = id;
            vehicles->add_vehicle(arguments);
            (void)vehicles->post_load_task(id, file, {}, &physics, nullptr, &fixture_vehicles::definitions(),
                                           0, 0);
        }
        // Taken while the entry exists; it must not be used once remove_vehicle has run for id 21.
        vehicle_local_entry& last = *vehicles->get_entry(21);
        // Opened as the last step before the clock starts, so that the worker's run through the
        // queue falls almost wholly into the measured time.
        gate->open();
        state.ResumeTiming();
        // The comparison case: id 21 was posted last, so waiting for its task sits out the twenty
        // before it, and only then is the entry removed.
        if (!withdraw)
            last.load_task->wait_while_in_flight();
        vehicles->remove_vehicle(21, physics);
        state.PauseTiming();
        vehicles->remove_all(physics);
        // The container goes before the gate, because its worker was given a bare pointer to the
        // gate task.
        vehicles.reset();
        gate.reset();
        // The clock has to be running when an iteration ends, since the next one starts with
        // PauseTiming.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VehicleRemoveQueued)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

class container_quiet_log final : public vx_log_output
{
public:
    void write(const char*) override {}
    [[nodiscard]] const char* name() const override { return "bench"; }
};

// The project's own definitions (engine, gearbox and meter among them).
c_component_definition_library& container_rom_definitions()
{
    // Function statics: the definitions are loaded on the first call and shared by later runs. The
    // lock, bank and log are constructed before the library and so outlive it at exit.
    static vx_fair_mutex lock;
    static c_sound_bank bank;
    static container_quiet_log log;
    static std::unique_ptr<c_component_definition_library> library = []
    {
        auto made = std::make_unique<c_component_definition_library>();
        const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
        made->load_all(lock, nullptr, {}, bank, &log, vx_string(rom.c_str()));
        return made;
    }();
    return *library;
}

// BM_VehicleComponentPass/<vehicles>: an engine turning a gearbox and a torque meter on each
// vehicle, with infinite fuel and batteries, 300 ticks to start and settle; then each iteration is
// the component pass of every vehicle. budget_% is the pass as a share of a 16.7 ms tick.
void BM_VehicleComponentPass(benchmark::State& state)
{
    const std::string text =
        R"(<vehicle data_version="3"><bodies><body><components>)"
        R"(<c d="engine"><o r="1,0,0,0,1,0,0,0,1"><vp/></o></c>)"
        R"(<c d="torque_gearbox"><o r="1,0,0,0,1,0,0,0,1" gear_ratio_1="5"><vp z="1"/></o></c>)"
        R"(<c d="torque_meter"><o r="1,0,0,0,1,0,0,0,1"><vp z="2"/></o></c>)"
        R"(</components></body></bodies></vehicle>)";
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    // Plain pointers to vehicles the container owns. They stay good until remove_all at the end,
    // and the list must not be empty, as the first vehicle is read for the counter.
    std::vector<c_scene_vehicle*> fleet;
    for (int i = 0; i < state.range(0); ++i)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = static_cast<std::uint32_t>(i + 1);
        arguments.transform.set_translation({(i % 20) * 10.0, 0.0, (i / 20) * 10.0});
        auto vehicle = vx_make_owned<c_scene_vehicle>(arguments.transform);
        vehicle_load_inputs inputs;
        inputs.definitions = &container_rom_definitions();
        // Views the characters of `text`, which therefore has to outlive the load.
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        vehicle->load_from_data(inputs);
        vehicle->attach_to_scene(physics);
        fleet.push_back(vehicle.get());
        for (const auto& component : vehicle->bodies.at(0)->components)
        {
            if (auto* engine = component->as_engine())
            {
                // Stands for a held start input; the warm-up lets go of it at tick 60, while the
                // axis stays at 1 for the whole run.
                engine->input_on_off.value = true;
                engine->input_1_axis.value = 1.0f;
            }
        }
        vehicles.add_vehicle(arguments, std::move(vehicle))->state = vehicle_state_ready;
    }
    physics.execute_events();

    c_world_layers layers;
    c_scene_weather weather;
    scene_vehicle_component_services services(layers, weather);
    vehicle_game_settings flags;
    flags.infinite_fuel = true;
    flags.infinite_batteries = true;
    vehicle_body_tick_args args;
    args.physics_scene = &physics;
    std::uint32_t clock = 0;
    // One component pass, driven directly on the vehicles instead of through the container's
    // update, so that nothing else is timed. Warm-up and measurement share it, and the clock runs
    // on: the first measured pass has tick 300.
    const auto pass = [&]
    {
        services.begin_tick(flags, clock++, &vehicles.pending_component_fires);
        // Fetched again after begin_tick in every pass, so the components see this tick's context;
        // the rest of `args` stays the same.
        args.component_context = services.component_context();
        for (c_scene_vehicle* vehicle : fleet)
        {
            vehicle->emit_component_points(args);
            vehicle->step_networks();
            vehicle->finish_network_step();
            // Every body is simulated before the next loop runs any post-tick, so a post-tick sees
            // all bodies of its vehicle at the same stage.
            for (std::uint32_t b = 0; b < vehicle->body_count(); ++b)
                vehicle->simulate_components(b, args);
            for (std::uint32_t b = 0; b < vehicle->body_count(); ++b)
            {
                c_scene_vehicle_body& body = *vehicle->bodies.at(b);
                c_vehicle_tick_context context = body.tick_context(vehicle->body_tick_args(b, args));
                // Only components listed for it get a post-tick, whereas the port counters below
                // go down for all dynamic components.
                for (c_scene_vehicle_component_dynamic_base* component : body.tick_lists.post_tick)
                    component->post_tick(context);
                for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
                    component->decrement_port_counters();
            }
            // Left until all bodies are through, since links are propagated for the vehicle as a
            // whole.
            vehicle->propagate_logic_links();
            vehicle->end_network_step();
        }
    };
    for (int t = 0; t < 300; ++t)
    {
        // The start input is released after 60 ticks, leaving 240 for the engines to settle on
        // their own before measuring.
        if (t == 60)
        {
            for (c_scene_vehicle* vehicle : fleet)
                for (const auto& component : vehicle->bodies.at(0)->components)
                    if (auto* engine = component->as_engine())
                        engine->input_on_off.value = false;
        }
        pass();
        // Emptied after each pass, as in the measured loop, so that entries do not pile up and
        // each pass starts from empty lists.
        layers.tick_list.destroy();
        layers.noise_points.destroy();
    }
    std::uint64_t allocations = 0;
    std::uint64_t passes = 0;
    for (auto _ : state)
    {
        // Read right around the pass, so allocations made while pausing or emptying the lists are
        // left out.
        const std::uint64_t before = bench_allocation_count();
        pass();
        allocations += bench_allocation_count() - before;
        ++passes;
        state.PauseTiming();
        layers.tick_list.destroy();
        layers.noise_points.destroy();
        state.ResumeTiming();
    }
    state.counters["budget_%"] = container_budget_percent();
    // The mean over the measured passes: 6 allocations in 4 passes give 1.5. Without a pass it
    // reports 0 instead of dividing by zero.
    state.counters["allocs_per_tick"] =
        passes > 0 ? static_cast<double>(allocations) / static_cast<double>(passes) : 0.0;
    // A check on the result rather than a cost: 0 here would mean the first vehicle's engine stood
    // still and the pass measured idle machinery.
    float rps = 0.0f;
    for (const auto& component : fleet.front()->bodies.at(0)->components)
        if (auto* engine = component->as_engine())
            rps = engine->rps;
    state.counters["engine_rps"] = rps;
    vehicles.remove_all(physics);
}
BENCHMARK(BM_VehicleComponentPass)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
