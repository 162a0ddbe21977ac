// The world tick: every world system once per simulation tick, in a fixed order. Steps marked
// running are skipped while the simulation is paused; steps marked authority run only on the
// authority. Events for the peers go into the update of every remote peer (peer 0, the server's
// own client, already holds the simulated values), lightning alone to every peer.

#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"
#include "world/objects/object_fire_node.h"
#include "world/objects/object_flare_effects.h"
#include "world/scene/c_path_graph_tracks.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_scene_script_operations.h"
#include "world/scene/scene_animals.h"
#include "world/scene/scene_character_query.h"
#include "world/scene/scene_characters.h"
#include "world/scene/scene_explosion_world.h"
#include "world/scene/scene_object_upkeep.h"
#include "world/scene/scene_vehicle_fire_requests.h"
#include "world/scene/scene_vehicle_peers.h"
#include "world/scene/scene_vehicle_projectile_sink.h"
#include "world/scene/scene_vehicle_request_queue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <utility>

namespace
{

constexpr std::uint8_t always = c_scene::tick_always;
constexpr std::uint8_t running = c_scene::tick_running;
constexpr std::uint8_t running_authority = c_scene::tick_running | c_scene::tick_authority;

vx_vec3 float_position(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// A fraction of the calling thread's generator, 0 to 1.
float random_fraction()
{
    return static_cast<float>(random_next() & 0x7fff) / 32767.0f;
}

} // namespace

std::span<const c_scene::tick_step, c_scene::tick_step_count> c_scene::tick_steps()
{
    static constexpr std::array<tick_step, tick_step_count> steps{{
        {running, &c_scene::tick_vehicle_body_tasks},              // 1
        {always, &c_scene::tick_tile_streaming},                   // 2
        {always, &c_scene::tick_map_data},                         // 3
        {always, &c_scene::tick_local_player},                     // 4
        {running, &c_scene::tick_clock},                           // 5
        {running, &c_scene::tick_mineral_regrowth},                // 6
        {running, &c_scene::tick_weather_particles_and_clouds},    // 7
        {running, &c_scene::tick_lightning_flash},                 // 8
        {running, &c_scene::tick_trees},                           // 9
        {running, &c_scene::tick_sky},                             // 10
        {running, &c_scene::tick_volcanoes},                       // 11
        {running, &c_scene::tick_volcanic_bombs},                  // 12
        {always, &c_scene::tick_oil_requests},                     // 13
        {running, &c_scene::tick_weather_and_ocean},               // 14
        {running, &c_scene::tick_phase_layers},                    // 15
        {running, &c_scene::tick_explosion_effects},               // 16
        {running, &c_scene::tick_objects},                         // 17
        {running, &c_scene::tick_wildlife},                        // 18
        {running, &c_scene::tick_storms},                          // 19
        {running, &c_scene::tick_drill_rods_and_fires},            // 20
        {running, &c_scene::tick_spray_strips},                    // 21
        {running_authority, &c_scene::tick_missions_and_research}, // 22
        {running, &c_scene::tick_research_items},                  // 23
        {always, &c_scene::tick_layer_list},                       // 24
        {running_authority, &c_scene::tick_world_fires},           // 25
        {running, &c_scene::tick_tree_dousing},                    // 26
        {running, &c_scene::tick_fire_ignition},                   // 27
        {running, &c_scene::tick_meteors},                         // 28
        {running, &c_scene::tick_projectiles},                     // 29
        {running_authority, &c_scene::tick_debris},                // 30
        {running, &c_scene::tick_explosion_queue},                 // 31
        {running, &c_scene::tick_particles},                       // 32
        {running, &c_scene::tick_vehicles},                        // 33
        {running, &c_scene::tick_ropes},                           // 34
        {running_authority, &c_scene::tick_pending_announcements}, // 35
    }};
    return steps;
}

bool c_scene::tick_step_runs(std::uint8_t marks, bool paused, bool authority)
{
    if ((marks & tick_running) != 0 && paused)
        return false;
    if ((marks & tick_authority) != 0 && !authority)
        return false;
    return true;
}

void c_scene::tick(const c_scene_tick_arguments& arguments)
{
    c_scene_tick_state state{arguments, arguments.viewer_position,
                             arguments.network_tick >= arguments.reference_tick
                                 ? arguments.network_tick - arguments.reference_tick
                                 : 0,
                             network_is_authority(), is_dedicated_server()};
    const std::span<const tick_step, tick_step_count> steps = tick_steps();
    last_tick_steps = 0;
    // Vehicles attached in this tick ask through this tick's queue (the rigs' rod racks).
    attach_requests = scene_vehicle_request_queue(arguments.requests);
    // The scripts' time budget starts anew; finished abandoned requests go.
    if (script_services)
        script_services->begin_tick();
    // The step posted by the last tick has ended: the peers' damage rays may query the world.
    (void)damage_queues.cast_damage_rays(physics, vehicles);
    if (!arguments.paused)
        tick_ocean(state);
    for (std::uint32_t i = 0; i < tick_step_count; ++i)
    {
        if (tick_step_runs(steps[i].marks, arguments.paused, state.authority))
        {
            (this->*steps[i].run)(state);
            last_tick_steps |= std::uint64_t{1} << i;
        }
    }
    // Nothing consumes the vehicle damage yet.
    damage_queues.drain_unconsumed();
}

void c_scene::run_tick_step(std::uint32_t step, c_scene_tick_state& state)
{
    if (step >= 1 && step <= tick_step_count)
        (this->*tick_steps()[step - 1].run)(state);
}

// ---- steps whose systems are stand-ins until their owners land

void c_scene::tick_tile_streaming(c_scene_tick_state& state)
{
    tile_streaming_step(state.authority, state.arguments.session);
}
void c_scene::tick_map_data(c_scene_tick_state&) {}
void c_scene::tick_explosion_effects(c_scene_tick_state& state)
{
    scene_explosion_world world(*this, state.arguments.session, state.authority);
    blast_waves_context context{&projectiles, &world, &layers};
    blast_waves_tick(blast_wave_list, context);
}
// The tornadoes tick inside the weather (step 14); this step is left empty so they tick once.
void c_scene::tick_storms(c_scene_tick_state&) {}
void c_scene::tick_debris(c_scene_tick_state&) {}
void c_scene::tick_ropes(c_scene_tick_state& state)
{
    ropes.is_authority = state.authority;
    objects.is_authority = state.authority;
    rope_bodies.destroy();
    vehicles.collect_compartment_sets(rope_bodies);
    ropes.update(state.dedicated ? nullptr : rope_resources, physics, &ocean, rope_bodies);
}

void c_scene::tick_vehicle_body_tasks(c_scene_tick_state& state)
{
    // The authority weighs each vehicle against its share first; its peers follow its bodies.
    if (state.authority)
        vehicles.account_vehicles(&physics, clock.total_ticks);
    if (!vehicles.tick_worker)
        return;
    vehicle_tick_world world = vehicle_tick_inputs(state.authority);
    // One body task each: the pool's threads are woken for a run of tasks, not for each.
    const vx_worker_pool::held_wakes wakes(*vehicles.tick_worker);
    vehicle_task_posters.clear();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        if (entry->is_ready_with_bodies() &&
            entry->vehicle->tick_account.state() != vehicle_tick_account::e_state::asleep)
        {
            vehicle_task_posters.push_back(entry->vehicle.get());
        }
    }
    // Many vehicles prepare and post their bodies' tasks side by side on the physics threads while
    // no step runs: each reads only itself and the world's inputs, and the tasks do not depend on
    // the order they were posted in. Their one log line is the same for every vehicle.
    const auto count = static_cast<std::uint32_t>(vehicle_task_posters.size());
    vx_worker_pool* helpers = count >= vehicle_posters_side_by_side_from ? physics.idle_threads() : nullptr;
    if (helpers != nullptr)
    {
        vehicle_task_log.set_target(log_or_console(world.log));
        world.log = &vehicle_task_log;
    }
    // Each range's tasks reach the pool together: one turn of its lock, not one for each.
    auto post = [&](std::uint32_t begin, std::uint32_t end)
    {
        vx_worker_pool::batch batch(*vehicles.tick_worker);
        for (std::uint32_t i = begin; i < end; ++i)
            vehicle_task_posters[i]->post_body_tick_tasks(batch, world);
    };
    vehicle_task_split.run(helpers, count, 16, post);
}

void c_scene::tick_vehicles(c_scene_tick_state& state)
{
    // A client's finished loads ask for their state (request 39) through the sink its client
    // gives; without one the ids go nowhere.
    vehicles.request_vehicle_states(state.authority,
                                    [this](std::uint32_t id)
                                    {
                                        if (vehicle_state_requests)
                                            vehicle_state_requests(id);
                                    });
    c_scene_peer_session* session = state.arguments.session;
    vehicle_update_context context{&physics, state.authority,
                                   [session](std::uint32_t object_id, float amount)
                                   {
                                       if (session == nullptr)
                                           return;
                                       announce_to_every_peer<c_server_to_client_event_damage_character>(
                                           *session,
                                           [&](auto& event)
                                           {
                                               event.character_id = object_id;
                                               event.amount = amount;
                                               event.vector_b = {0.0f, 1.0f, 0.0f};
                                           });
                                   }};
    context.body_args.ocean = &ocean;
    context.body_args.oil_map = &oil;
    vehicle_services.set_clock(clock.tick, clock.day_length);
    vehicle_services.begin_tick(vehicle_settings_of(game_settings_get()),
                                static_cast<std::uint32_t>(clock.total_ticks),
                                &vehicles.pending_component_fires);
    context.body_args.component_context = vehicle_services.component_context();
    // Flare launchers ask the server for their flares through its own queue.
    scene_vehicle_request_queue vehicle_requests(state.arguments.requests, &machine_ore,
                                                 state.arguments.network_tick);
    context.body_args.component_context.requests = &vehicle_requests;
    // The weapons' rounds, cases, shots, impacts and explosions.
    scene_vehicle_projectile_sink vehicle_projectiles(projectiles, &particles);
    context.body_args.component_context.projectiles = &vehicle_projectiles;
    context.body_args.particles = &vehicle_services;
    context.islands.layers = &vehicle_services;
    // One source per engine island per tick; the layer list is emptied at step 24 of each tick.
    context.engine_sources = [this](const vx_vec3d& position, float strength) {
        layers.tick_list.push_back({position, strength});
    };
    context.islands.clock_tick = static_cast<std::uint32_t>(clock.total_ticks);
    // The rail graph as the bogies read it, its nodes converted afresh each tick.
    c_path_graph_tracks tracks(paths);
    context.trains.tracks = &tracks;
    // The sliders hold the bogies against the physics world's fixed object, the static box made
    // with the world and destroyed with it (after every constraint); null before the world.
    context.trains.world_anchor = physics.default_box();
    context.trains.vehicle_damage = game_settings_get().difficulty.vehicle_damage;
    // The bodies' fires spread and show their flames here; their ends go out as request 88. A
    // dedicated server shows no flames: no state, save or message reads them.
    scene_vehicle_fire_requests fire_requests(state.arguments.requests);
    context.fire_requests = &fire_requests;
    context.fire_effects = state.dedicated ? nullptr : &particles.fire_effects;
    context.vehicle_damage = game_settings_get().difficulty.vehicle_damage;
    context.session = session;
    context.trains.announce = [session](const vehicle_train_connector_state& change)
    {
        if (session == nullptr)
            return;
        announce_to_every_peer<c_server_to_client_event_set_train_connector_state>(
            *session,
            [&](auto& event)
            {
                event.vehicle_id = change.vehicle_id;
                event.voxel = change.voxel;
                event.position = change.point;
                event.value_pair = {vx_x32::of(change.direction.x), vx_x32::of(change.direction.y)};
                event.value = vx_x32::of(change.direction.z);
                event.state = change.state != 0;
            });
    };
    // The bodies and components reach the peers of this tick through it.
    scene_vehicle_peers peers(session, state.authority, &radar_detections);
    context.body_args.host = &peers;
    vehicles.update(context);
}

vehicle_tick_world c_scene::vehicle_tick_inputs(bool authority)
{
    vehicle_tick_world world;
    world.ocean = &ocean;
    world.wind = &vehicle_wind;
    world.oil_map = &oil;
    world.world_layers = &vehicle_services;
    world.authority = authority;
    // A headless world draws no wake.
    world.wakes = effect_resources != nullptr;
    // A vehicle whose state is not finite is logged once, where its load failures go.
    world.log = &log_or_console(vehicles.load_log);
    return world;
}

void c_scene::tick_clock(c_scene_tick_state& state)
{
    // The clock takes its own difference of the ticks, in 32 bits and signed, times its rate; its
    // listeners get the scene as the context.
    clock.advance(nullptr, this, game_data, static_cast<std::uint32_t>(state.arguments.network_tick),
                  static_cast<std::uint32_t>(state.arguments.reference_tick));
}

void c_scene::tick_particles(c_scene_tick_state& state)
{
    particles.paused = state.arguments.app_state_value == 1;
    particles.authority = state.authority;
    // The weather's wind at the viewer, in metres per tick.
    particles.tick(vehicle_wind.wind_at(state.viewer) / 60.0f);
}

// ---- steps built here

void c_scene::tick_wildlife(c_scene_tick_state& state)
{
    wildlife_services.session = state.arguments.session;
    wildlife_tick_context context;
    context.fish_spawn_rate = fish_spawn_rate;
    context.authority = state.authority;
    context.viewer = state.viewer;
    context.physics = &physics;
    context.sea = &wildlife_services;
    context.vehicles = &wildlife_services;
    context.characters = &wildlife_services.characters();
    context.peers = &wildlife_services;
    context.tiles = &wildlife_services;
    context.effects = &wildlife_services;
    wildlife.tick(context);
    tick_flare_plumes();
}

namespace
{

// Research ticks for the elapsed ticks at the clock's rate.
std::uint32_t research_ticks(const c_scene_tick_state& state, std::int32_t clock_rate)
{
    const double ticks = static_cast<double>(state.elapsed_ticks) * static_cast<double>(clock_rate);
    return ticks > 0.0 ? static_cast<std::uint32_t>(std::min(ticks, 4294967295.0)) : 0u;
}

} // namespace

void c_scene::tick_missions_and_research(c_scene_tick_state& state)
{
    // The add-on list: pending add-on paths, then the forest fires the scripts follow.
    if (addons != nullptr)
        addons->tick(*this);
    // The missions and add-on scripts tick once the mission state runs them.
    if (state.arguments.research_listener != nullptr)
        definitions.tick_research(*state.arguments.research_listener, research_ticks(state, clock.rate));
}

void c_scene::tick_research_items(c_scene_tick_state& state)
{
    definitions.advance_local_research(research_ticks(state, clock.rate));
}

void c_scene::tick_local_player(c_scene_tick_state& state)
{
    if (local_player == nullptr || !local_player->live_object)
        return;
    const vx_vec3d position = local_player->position();
    game_data.player_pos = position;
    state.viewer = position;
}

void c_scene::tick_mineral_regrowth(c_scene_tick_state& state)
{
    if (mineral_regrow_ticks-- != 1)
        return;
    mineral_regrow_ticks = 18000;
    for (std::uint32_t i = 0; i < minerals.rocks.size(); ++i)
    {
        c_mineral_rock& rock = minerals.rocks.at(i);
        if (rock.count >= 100)
            continue;
        ++rock.count;
        if (state.arguments.session == nullptr)
            continue;
        announce_to_remote_peers<c_server_to_client_event_sync_mineral_deposit>(
            *state.arguments.session,
            [&](auto& event)
            {
                event.deposit_index = static_cast<std::uint16_t>(i);
                event.value = static_cast<std::uint32_t>(rock.count);
            });
    }
}

void c_scene::tick_trees(c_scene_tick_state& state)
{
    tree_services.session = state.arguments.session;
    trees.update_visible_groups(effect_resources, state.viewer, state.arguments.view_distance);
    trees.tick({&physics, &particles, &tree_services, state.authority, &climate, &layers, state.viewer});
    trees.tick_visible_groups(effect_resources);
}

void c_scene::tick_lightning_flash(c_scene_tick_state&)
{
    lightning.tick(random_fraction, [] { return random_next(); });
}

void c_scene::tick_sky(c_scene_tick_state& state)
{
    const float day = clock.time_of_day();
    const sky_update_context context{weather,
                                     clouds,
                                     vehicles,
                                     game_settings_get(),
                                     state.arguments.session,
                                     state.authority,
                                     lightning.is_active(),
                                     state.arguments.view_distance};
    const float heat = volcanoes.volcanic_heat_at(state.viewer);
    const float heat_2 = heat * heat;
    const float heat_8 = heat_2 * heat_2 * heat_2 * heat_2;
    sky_weather.volcanic_heat = heat_8 * heat_2;
    sky_weather.update(day, static_cast<std::int32_t>(state.elapsed_ticks), state.viewer, context);
}

void c_scene::tick_oil_requests(c_scene_tick_state& state)
{
    // Scripts append under this mutex from their calls.
    const std::lock_guard<std::mutex> guard(oil.lock);
    if (state.arguments.script_operations != nullptr)
    {
        for (const oil_spill_request& request : oil.pending_requests)
            state.arguments.script_operations->handle_oil_request(request, request.x, request.z, *this);
    }
    oil.pending_requests.destroy();
    // The spread pass, then every change of the tick to the add-ons (at most the report limit;
    // the rest are counted in the log).
    if (state.arguments.paused)
        return;
    oil.tick(effect_resources);
    oil.take_changes(m_oil_changes);
    if (state.arguments.script_operations != nullptr)
    {
        for (const oil_spill_change& change : m_oil_changes)
            state.arguments.script_operations->report_oil_spill(change);
    }
    m_oil_changes.clear_keeping_storage();
}

void c_scene::tick_weather_and_ocean(c_scene_tick_state& state)
{
    // The weather writes the ocean's targets here; the ocean itself ticks before step 1
    // (tick_ocean), so they act from the next tick.
    weather_tick_context context;
    context.clock = &clock;
    context.requests = state.arguments.requests;
    // The physics queries may not run while a step runs: then nothing is hit.
    context.physics = physics.simulation().has_world() && physics_pending == 0 ? &physics : nullptr;
    context.ocean = &ocean;
    context.network_tick = state.arguments.network_tick;
    context.authority = state.authority;
    weather.tick(context);
    const weather_ocean_targets targets = weather.ocean_targets();
    ocean.target_wind_x = targets.wind_x;
    ocean.target_wind_z = targets.wind_z;
    ocean.target_amplitude = targets.amplitude;
    // The environment sounds follow the weather at the viewer.
    weather_sample sample;
    weather.sample(sample, state.viewer, true);
    audio_environment_update_intensities(
        environment_audio, sample.wind_strength, sample.rain, weather.get_temperature(state.viewer, false),
        (game_settings_seasonal_event_flags() & seasonal_flag_christmas) != 0);
    // The viewer's plunge into the sea and the loop heard below it. A dedicated server has no
    // camera: its viewer is tested against the sea without waves, so no wave field is computed
    // for it (reading the surface would compute one every tick).
    const ocean_surface_view sea = state.dedicated ? ocean.map_view() : ocean.surface_view();
    underwater_audio.update(state.viewer, state.viewer.y < ocean_surface_at(sea, state.viewer).wave_height);
    water_effects.tick();
}

void c_scene::tick_phase_layers(c_scene_tick_state&)
{
    ambient_particle_field_tick(phase_layers);
}

void c_scene::tick_spray_strips(c_scene_tick_state&)
{
    // No ray is cast while a physics step runs.
    vx_physics_scene* query = physics.simulation().has_world() && physics_pending == 0 ? &physics : nullptr;
    spray_hits.clear_keeping_storage();
    particle_strip_set_update(spray_strips, query, spray_hits);
    // Hits on vehicle bodies join the vehicles' extinguish points, which the vehicle step turns
    // into the body's voxels and puts out there.
    for (const particle_strip_hit& hit : spray_hits)
    {
        if (hit.vehicle_id >= 0 && hit.body_index >= 0)
            vehicles.extinguish_points.push_back({static_cast<std::uint32_t>(hit.vehicle_id),
                                                  static_cast<std::uint32_t>(hit.body_index), hit.point});
    }
}

void c_scene::tick_world_fires(c_scene_tick_state& state)
{
    doused_fires.clear_keeping_storage();
    bool sprayers_gathered = false;
    for (const vx_shared_ptr<world_fire_node>& handle : layers.fires)
    {
        world_fire_node& node = *handle;
        if (node.ignited && node.intensity > 0.0f)
        {
            // Dousing changes no body's list of strips: the bodies with strips, gathered at the
            // first fire, are those of every fire.
            if (!std::exchange(sprayers_gathered, true))
                gather_spraying_bodies();
            // The fire's heat has no home in the node yet.
            float heat = 0.0f;
            for (c_scene_vehicle_body* body : m_spraying_bodies)
                particle_strip_set_douse_fire(body->particle_strips, node.position, node.intensity, heat,
                                              node.radius, doused_fires);
            particle_strip_set_douse_fire(spray_strips, node.position, node.intensity, heat, node.radius,
                                          doused_fires);
            if (!(node.intensity > 0.0f))
                node.ignited = false;
        }
        const bool burning = node.ignited && node.intensity > 0.0f;
        if (node.fire_id == 0 ||
            (burning == node.sent_burning && std::fabs(node.intensity - node.sent_magnitude) <= 0.01f))
            continue;
        node.sent_burning = burning;
        node.sent_magnitude = node.intensity;
        if (state.arguments.session != nullptr)
            announce_to_remote_peers<c_server_to_client_event_sync_fire_magnitude>(*state.arguments.session,
                                                                                   [&](auto& event)
                                                                                   {
                                                                                       event.object_id =
                                                                                           node.fire_id;
                                                                                       event.magnitude =
                                                                                           node.intensity;
                                                                                       event.is_lit = burning;
                                                                                   });
    }
    // Nothing keeps the bodies' pointers past the step.
    m_spraying_bodies.clear();
    if (addons != nullptr)
    {
        for (const vx_vec3d& position : doused_fires)
            addons->on_fire_extinguished(position);
    }
}

void c_scene::gather_spraying_bodies()
{
    m_spraying_bodies.clear();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        {
            if (!body->particle_strips.strips.empty())
                m_spraying_bodies.push_back(body.get());
        }
    }
}

void c_scene::tick_tree_dousing(c_scene_tick_state&)
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        {
            if (particle_strip_set_point_count(body->particle_strips) != 0)
                trees.apply_water_particles(body->particle_strips, &tree_services);
        }
    }
    if (particle_strip_set_point_count(spray_strips) != 0)
        trees.apply_water_particles(spray_strips, &tree_services);
}

void c_scene::tick_layer_list(c_scene_tick_state&)
{
    // The sonar noise and laser lists live for one tick (their storage stays for the next fill);
    // sensors read the copies of the tick that ended. The world layers' own lists age at step 20.
    layers.start_tick_lists();
}

void c_scene::tick_drill_rods_and_fires(c_scene_tick_state& state)
{
    world_services.session = state.arguments.session;
    world_layers_tick_context context{&world_services,   &world_services, &world_services,
                                      &layer_explosions, &world_services, state.authority};
    scene_character_query characters(physics);
    context.characters = &characters;
    layers.tick(context);
    // The flare and glow records whose objects let go.
    flare_effects.sweep();
}

void c_scene::tick_objects(c_scene_tick_state& state)
{
    // The record upkeep of every live record in live-list order, then one bomb pass.
    scene_object_upkeep(*this, state.arguments.session, state.authority,
                        static_cast<std::uint32_t>(state.arguments.network_tick));
}

void c_scene::tick_fire_ignition(c_scene_tick_state&)
{
    // Burning flares without smoke set the nearest tree within 1 m alight.
    for (const vx_shared_ptr<flare_record>& handle : flare_effects.flare_records)
    {
        const flare_record* flare = handle.get();
        if (flare != nullptr && flare->state == flare_state_burning && !flare->smoke)
            (void)trees.ignite_nearest_tree(flare->position, 1.0f, &tree_services, &particles);
    }
}

void c_scene::tick_projectiles(c_scene_tick_state& state)
{
    world_services.session = state.arguments.session;
    projectile_tick_context context{&physics,        &layers,         &world_services,        &world_services,
                                    &world_services, &world_services, &projectile_effect_sink};
    projectile_list_tick(projectiles, context);
    // Spent cases are not made physical yet, and nothing applies the hits yet: both are counted
    // and dropped so that neither list grows.
    // The lists keep their storage from tick to tick.
    spent_cases_dropped += projectiles.spent_cases.size();
    projectiles.spent_cases.clear_keeping_storage();
    projectile_hits_drained += projectiles.hits.size();
    last_projectile_hits.clear_keeping_storage();
    last_projectile_hits.swap(projectiles.hits);
}

void c_scene::tick_explosion_queue(c_scene_tick_state& state)
{
    layers.explosion_spheres.clear_keeping_storage();
    scene_explosion_world world(*this, state.arguments.session, state.authority);
    const c_difficulty_settings& settings = game_settings_get().difficulty;
    explosions_context context;
    context.store = &projectiles;
    context.fuses = &bomb_fuses;
    context.world = &world;
    context.layers = &layers;
    context.scratch = &explosion_scratch;
    context.switches = {settings.vehicle_damage, settings.player_damage, settings.npc_damage};
    context.authority = state.authority;
    context.log = &console_rate_limited_log();
    explosions_tick(context);
    // The add-ons hear of each vehicle the explosions removed, once.
    if (state.arguments.script_operations != nullptr)
    {
        for (const std::uint32_t vehicle_id : explosion_scratch.removed_vehicles)
            state.arguments.script_operations->vehicle_despawned(vehicle_id);
    }
}

void c_scene::tick_meteors(c_scene_tick_state& state)
{
    const bool can_cast = physics.simulation().has_world();
    for (std::uint32_t i = 0; i < layers.meteors.size();)
    {
        meteor_record& meteor = layers.meteors.at(i);
        meteor.handle = -1;
        const vx_vec3d end = meteor.position + meteor.velocity;
        bool hit = false;
        if (can_cast)
        {
            vx_vec3d point;
            vx_physics_scene_object* object = nullptr;
            hit = physics.ray_cast_closest({meteor.position, end}, point, object, 127, 255);
        }
        if (!hit && !(meteor.position.y < ocean.surface_height_at(end)))
        {
            // Still flying; its trail emitters are made by the particles once they emit.
            meteor.position = end;
            ++i;
            continue;
        }
        if (state.authority && state.arguments.session != nullptr)
        {
            announce_to_remote_peers<c_server_to_client_event_meteor_impact>(*state.arguments.session,
                                                                             [&](auto& event)
                                                                             {
                                                                                 event.position =
                                                                                     meteor.position;
                                                                                 event.size = meteor.scale;
                                                                                 event.flag =
                                                                                     meteor.tsunami_impact;
                                                                             });
        }
        layers.meteors.erase_at(i);
    }
}

void c_scene::tick_pending_announcements(c_scene_tick_state& state)
{
    c_scene_peer_session* session = state.arguments.session;
    if (session != nullptr)
    {
        for (const vehicle_contact_record& contact : pending_vehicle_contacts)
        {
            announce_to_remote_peers<c_server_to_client_event_add_vehicle_physics_contact>(
                *session,
                [&](auto& event)
                {
                    event.value_a = static_cast<std::uint32_t>(contact.kind);
                    event.vehicle_id = contact.vehicle_id;
                    event.body_index = static_cast<std::uint32_t>(contact.body_index);
                    event.vector_a = float_position(contact.position);
                    event.vector_b = contact.second;
                    event.amount = contact.energy;
                    event.flag = contact.burning;
                    event.value_b = contact.damage_scale;
                });
        }
        for (const character_damage_record& damage : pending_character_damage)
        {
            announce_to_remote_peers<c_server_to_client_event_damage_character>(
                *session,
                [&](auto& event)
                {
                    event.character_id = static_cast<std::uint32_t>(damage.object_id);
                    event.amount = damage.amount;
                    event.flag_a = damage.kind != 0;
                    event.vector_a = {0.0f, 0.0f, 0.0f};
                    event.vector_b = {0.0f, 1.0f, 0.0f};
                });
        }
        for (const pending_effect_record& effect : pending_effects)
        {
            announce_to_remote_peers<c_server_to_client_event_pfx_play_once>(
                *session,
                [&](auto& event)
                {
                    event.effect_id = static_cast<std::uint32_t>(effect.effect_kind);
                    event.position = effect.position;
                    event.value_a = effect.parameter_a;
                    event.value_b = vx_x32::of(effect.parameter_b);
                });
        }
        // The authority's explosions and pulses reach every peer: its own client applies them
        // through peer 0 like any other.
        for (const explosion_request& explosion : particles.explosion_queue)
        {
            if (explosion.emp_strength > 0)
            {
                announce_to_every_peer<c_server_to_client_event_spawn_emp>(
                    *session,
                    [&](auto& event)
                    {
                        event.position = explosion.position;
                        event.value_a = explosion.emp_strength;
                        event.value_b = explosion.emp_radius * 0.5f;
                        event.value_c = explosion.emp_radius;
                    });
            }
            if (explosion.explosion_magnitude > 0.0f)
            {
                announce_to_every_peer<c_server_to_client_event_spawn_explosion>(
                    *session,
                    [&](auto& event)
                    {
                        event.position = explosion.position;
                        event.value_a = explosion.explosion_magnitude;
                        event.value_b = 1.0f;
                    });
            }
        }
    }
    // The authority's own bodies take the records as a client's do, after the next step.
    if (state.authority)
    {
        for (const vehicle_contact_record& contact : pending_vehicle_contacts)
        {
            if (contact.queued_here || contact.body_index < 0)
                continue;
            c_scene_vehicle_body* body =
                vehicles.get_body(contact.vehicle_id, static_cast<std::uint32_t>(contact.body_index));
            if (body != nullptr)
                body->add_physics_contact(contact.kind, contact.energy, float_position(contact.position),
                                          contact.second, contact.burning, contact.damage_scale);
        }
    }
    if (dropped_vehicle_contacts != 0)
    {
        const std::string line = std::to_string(dropped_vehicle_contacts) +
                                 " vehicle contact records over the step's limit of " +
                                 std::to_string(contact_vehicle_record_limit) + " were dropped";
        console_rate_limited_log().write("vehicle contacts", line);
        dropped_vehicle_contacts = 0;
    }
    pending_vehicle_contacts.clear_keeping_storage();
    pending_character_damage.clear_keeping_storage();
    pending_effects.clear_keeping_storage();
    fire_touched_characters.clear_keeping_storage();
    particles.explosion_queue.clear_keeping_storage();
    particles.report_dropped_explosions(&console_rate_limited_log());
}
