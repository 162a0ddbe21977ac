// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Contacts, couplings and radio matching at scale, on an authority.
//
// Times are the stepping thread's CPU time.
//
// contact_processing: 200 one-block fixture boats in 100 pairs, each pair stacked on a static
// ground, every upper boat sent down onto its partner at 25 m/s before each step (2,000 kg each),
// so every substep merges the pairs' points and most give two impact records. The contact
// callback is timed around the real one on each substep of a 180 Hz step, on the thread that
// steps. Counters: contact_ms_per_step (the callback's time summed over a step's substeps),
// contact_allocs_per_step (heap allocations inside it), records_per_step.
//
// coupling_radio: 500 ball connectors on 250 vehicles in pairs (half coupled, half pulling 2 m
// apart) and 300 radio records on 10 channels within 2 km. One tick is the coupling search, the
// matching and the emptying of the pull lists. Counters: ms_per_tick, allocs_per_tick.

#include "definitions/c_component_definition_library.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/link_endpoint.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/radio_links_update.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// CPU time of the calling thread: the figures hold on a loaded machine, where wall time does not.
std::int64_t contact_thread_cpu_ns()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr std::uint32_t boat_pairs = 100;
constexpr std::uint32_t connector_vehicles = 250;
constexpr std::uint32_t radio_records = 300;

// What the timed callback adds up.
struct contact_timing
{
    double nanoseconds = 0.0;
    std::uint64_t allocations = 0;
};
contact_timing g_contact_timing;

void timed_substep(btDynamicsWorld* world, double time_step)
{
    const std::uint64_t allocations = bench_allocation_count();
    const std::int64_t start = contact_thread_cpu_ns();
    c_scene::on_physics_substep(world, time_step);
    g_contact_timing.nanoseconds += static_cast<double>(contact_thread_cpu_ns() - start);
    g_contact_timing.allocations += bench_allocation_count() - allocations;
}

void contact_processing(benchmark::State& state)
{
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    const c_game_settings saved = game_settings_get();
    game_settings_get().difficulty.vehicle_damage = true;
    {
        c_scene scene{c_scene::without_workers};
        scene.physics.init_world(&scene, &timed_substep);
        scene.physics.create_box({0, -1, 0}, {100, 1, 100}, 0.0f, 0, 0, false, false);
        std::vector<vx_physics_scene_object*> uppers;
        for (std::uint32_t pair = 0; pair < boat_pairs; ++pair)
        {
            const double x = static_cast<double>(pair % 10) * 3.0 - 15.0;
            const double z = static_cast<double>(pair / 10) * 3.0 - 15.0;
            for (std::uint32_t level = 0; level < 2; ++level)
            {
                const std::uint32_t id = pair * 2 + level + 1;
                vehicle_local_entry* entry =
                    add_ready_vehicle(scene.vehicles, id, {x, 0.125 + 0.25 * level, z});
                entry->vehicle->attach_to_scene(scene.physics);
                entry->vehicle->tick_count = 301;
                vx_physics_scene_object* object = entry->vehicle->bodies.at(0)->physics_object;
                scene.physics.set_mass(object, 2000.0f);
                if (level == 1)
                    uppers.push_back(object);
            }
        }
        scene.physics.execute_events();
        const auto tick = [&]
        {
            for (vx_physics_scene_object* upper : uppers)
                scene.physics.set_linear_velocity(upper, {0.0f, -25.0f, 0.0f});
            scene.physics.tick_synchronous(nullptr, 180, true);
            const std::uint32_t records = scene.pending_vehicle_contacts.size();
            // Step 35 empties the lists once announced.
            scene.pending_vehicle_contacts.clear_keeping_storage();
            scene.pending_character_damage.clear_keeping_storage();
            scene.pending_effects.clear_keeping_storage();
            return records;
        };
        // Settle: Bullet's pools and our lists reach their sizes.
        for (int i = 0; i < 120; ++i)
            (void)tick();
        g_contact_timing = {};
        std::uint64_t records = 0;
        for (auto _ : state)
            records += tick();
        const auto steps = static_cast<double>(state.iterations());
        state.counters["contact_ms_per_step"] = g_contact_timing.nanoseconds / 1.0e6 / steps;
        state.counters["contact_allocs_per_step"] = static_cast<double>(g_contact_timing.allocations) / steps;
        state.counters["records_per_step"] = static_cast<double>(records) / steps;
        scene.vehicles.remove_all(scene.physics);
        scene.physics.execute_events();
    }
    game_settings_get() = saved;
    network_roles_reset_for_tests();
}
BENCHMARK(contact_processing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

c_component_definition_library& ball_library()
{
    static const std::unique_ptr<c_component_definition_library> library = []
    {
        auto made = std::make_unique<c_component_definition_library>();
        component_definition_builder builder(17, 0);
        builder.file_name("ball").logic_node({}, e_logic_node_mode::input, e_logic_node_type::on_off, 0,
                                             "on");
        builder.mass(100.0f);
        builder.get().connector_type = 1;
        c_definition_voxel voxel;
        voxel.flags = 1;
        builder.get().voxels.push_back(voxel);
        c_component_definition* definition =
            made->all_definitions.emplace_back(vx_make_owned<c_component_definition>(builder.take())).get();
        made->definitions.push_back(definition);
        made->build_definition_index();
        return made;
    }();
    return *library;
}

// A vehicle of two bodies, a ball connector on each, 4 m apart on x.
const std::string two_balls =
    "<vehicle data_version=\"3\"><bodies>"
    "<body unique_id=\"1\"><components><c d=\"ball\"><o><vp/></o></c></components></body>"
    "<body unique_id=\"2\"><components><c d=\"ball\"><o><vp x=\"16\"/></o></c></components>"
    "</body></bodies></vehicle>";

void coupling_radio(benchmark::State& state)
{
    network_roles_reset_for_tests();
    set_network_roles(true, true);
    {
        vx_physics_scene physics;
        physics.init_world();
        c_vehicle_local_container vehicles{false};
        for (std::uint32_t id = 1; id <= connector_vehicles; ++id)
        {
            // Vehicles in pairs facing each other along z: even pairs 0.3 m apart (they couple),
            // odd pairs 2 m apart (they pull).
            const std::uint32_t pair = (id - 1) / 2;
            const double gap = (pair % 2) == 0 ? 0.3 : 2.0;
            vehicle_add_arguments arguments;
            arguments.vehicle_id = id;
            arguments.transform.set_translation({static_cast<double>(pair % 12) * 30.0,
                                                 5.0 + ((id - 1) % 2 == 0 ? 0.0 : gap),
                                                 static_cast<double>(pair / 12) * 30.0});
            auto vehicle = vx_make_owned<c_scene_vehicle>(arguments.transform);
            vehicle_load_inputs inputs;
            inputs.definitions = &ball_library();
            inputs.data = std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(two_balls.data()), two_balls.size());
            vehicle->load_from_data(inputs);
            vehicle_local_entry* entry = vehicles.add_vehicle(arguments, std::move(vehicle));
            entry->state = vehicle_state_ready;
            vehicle_scene_links links;
            links.physics = &physics;
            links.container_lists = {&vehicles.connectors, &vehicles.belt_links, &vehicles.docking_doors,
                                     &vehicles.nuclear_links};
            entry->vehicle->attach_to_scene(links);
        }
        physics.execute_events();
        for (c_scene_vehicle_component_base* component : vehicles.connectors)
            component->as_connector()->get_logic_slot(0)->as_input_bool()->value = true;

        std::mt19937 random(143);
        std::uniform_real_distribution<double> place(-1000.0, 1000.0);
        std::vector<link_endpoint> records(radio_records);
        std::vector<c_vehicle_logic_slot_input_composite> composite_in(radio_records);
        std::vector<c_vehicle_logic_slot_output_composite> composite_out(radio_records);
        std::vector<c_vehicle_logic_slot_output_f32> strength(radio_records);
        vx_ring_array<link_endpoint*> endpoints;
        for (std::uint32_t i = 0; i < radio_records; ++i)
        {
            link_endpoint& r = records[i];
            r.position = {place(random), 2.0, place(random)};
            r.channel = static_cast<std::int32_t>(i % 10);
            r.range = 1000.0f;
            r.power = 1.0f;
            const bool transmitter = i % 3 == 0;
            r.flags = 1u | (transmitter ? 4u : 2u);
            r.transmitting = transmitter ? 1 : 0;
            r.composite_input = &composite_in[i];
            r.composite_output = &composite_out[i];
            r.strength_output = &strength[i];
            endpoints.push_back(&r);
        }
        std::uint32_t coupled = 0;
        const auto tick = [&]
        {
            radio_links_update(endpoints);
            vehicles.update_couplings(&physics, true, nullptr);
            vehicles.clear_coupling_pulls();
        };
        for (int i = 0; i < 10; ++i)
        {
            tick();
            physics.execute_events();
        }
        for (c_scene_vehicle_component_base* component : vehicles.connectors)
            coupled += component->as_connector()->partner != nullptr ? 1u : 0u;
        const std::uint64_t allocations = bench_allocation_count();
        const std::int64_t start = contact_thread_cpu_ns();
        for (auto _ : state)
            tick();
        const auto ticks = static_cast<double>(state.iterations());
        state.counters["ms_per_tick"] = static_cast<double>(contact_thread_cpu_ns() - start) / 1.0e6 / ticks;
        state.counters["allocs_per_tick"] =
            static_cast<double>(bench_allocation_count() - allocations) / ticks;
        state.counters["connectors"] = static_cast<double>(vehicles.connectors.size());
        state.counters["coupled"] = static_cast<double>(coupled);
        vehicles.remove_all(physics);
        physics.execute_events();
    }
    network_roles_reset_for_tests();
}
BENCHMARK(coupling_radio)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
