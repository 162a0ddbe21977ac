#include "world/scene/c_scene.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/data_file.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/root/vx_platform.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/microcontroller/graph/c_microprocessor_script_services.h"

namespace
{

// A started worker, or none.
std::optional<vx_worker_thread> start_worker(bool start, const char* name)
{
    if (!start)
        return std::nullopt;
    return std::optional<vx_worker_thread>(std::in_place, name);
}

} // namespace

c_scene::c_scene() : c_scene(true) {}

c_scene::c_scene(without_workers_t) : c_scene(false) {}

c_scene::c_scene(bool with_workers)
    : vehicles(with_workers), physics_worker(start_worker(with_workers, "physics")),
      streaming_worker(start_worker(with_workers, "streaming"))
{
    vehicles.scene_links.ladders = &ladders;
    vehicles.scene_links.radio_links = &radios;
    vehicles.scene_links.layers = &layers;
    vehicles.scene_links.ropes = &ropes;
    vehicles.scene_links.requests = &attach_requests;
    vehicles.scene_links.drill_rods = vehicle_services.drill_rod_strings();
    // New fire nodes bind their effect holders to the manager's lists.
    layers.particles = &particles;
    objects.live_objects = &live_objects;
    // The vehicles' temperature reads the sea, the weather, the flares and the forest fires.
    vehicle_services.climate = &climate;
    vehicle_services.particles = &particles;
    vehicle_services.trees = &trees;
}

c_scene::~c_scene()
{
    // Ghosts are destroyed while the physics scene still lives.
    projectiles.clear(&physics);
    // The item table must not keep pointers into a library that is about to go.
    if (m_item_table_resolved)
    {
        const c_component_definition_library empty;
        inventory_item_table_resolve_definitions(empty);
    }
}

void c_scene::build(vx_platform& platform, c_resource_manager_deferred& resources,
                    const c_scene_build_settings& settings)
{
    vx_fair_mutex& file_lock = platform.file_lock();
    tile_file_lock = &file_lock;

    // 1-2: the local player, the sound table, the environment sounds and the positional manager.
    // The sound state of the platform is only pointed at: nothing here locks or reads it.
    local_player = nullptr;
    audio_context.table.bank.log = tile_log;
    audio_context_initialise(audio_context, &platform.audio_state(), settings.audio_volume);
    audio_environment_initialise(environment_audio, &audio_context);
    audio.platform_store = &platform.audio_state();
    audio.master_fader.platform_store = &platform.audio_state();
    audio.sounds_volume = 1.0f;
    underwater_audio.bind_names(&audio, audio_context);
    body_sound_names_intern(audio_context.table, vehicle_body_sounds);
    copy_sound_names(audio_context.table, character_sounds);

    // A vehicle over its share of the tick is named by where it came from.
    vehicles.describe_vehicle = [this](const vehicle_local_entry& entry)
    { return vehicle_origin_text(entry); };

    // 3-4: the clock of a new world, the physics world.
    clock.start_new_world(settings.headless);
    physics.init_world(this, &c_scene::on_physics_substep);

    // Spare splashes made now, so the splashes of a running world take nothing from the heap.
    water_effects.keep_spares(c_water_effects::spare_limit);

    // 5-6: ocean and weather.
    // The wave field itself comes from the world seed when the game starts (c_scene_ocean::start).
    ocean.set_up(resources);
    // The weather's images on every process, the server too; their GPU textures only where drawn.
    std::string weather_error;
    if (!weather.load_noise_images(file_lock, weather_error))
    {
        vx_log_output& log = log_or_console(tile_log);
        // A process started without the data folder finds neither image: one plain line, as for
        // the other data files; a damaged image is an error.
        bool none_found = true;
        for (const char* name : c_scene_weather::noise_texture_names)
            none_found = none_found && data_file_missing(file_lock, data_location_rom, vx_string(name));
        if (none_found)
            log.write(
                "Weather images: no file found below \"rom/graphics/noise/\"; the weather stays calm\n");
        else
            log.write(
                ("[ERROR] weather images refused, the weather stays calm: " + weather_error + "\n").c_str());
    }
    if (!settings.headless)
        weather.load_noise_textures(file_lock, resources);

    // 7-9: sky, sun and moon, weather particles, lightning and clouds.
    settings_flag = settings.headless ? 1u : 0u;
    sky_weather.audio = &audio;
    sky_weather.sounds = &audio_context;
    // Queued through the deferred manager everywhere; the server's manager discards the work.
    sky.load(resources, {0.34509805f, 0.19607843f, 0.10980392f}, {0.20784314f, 0.5411765f, 0.8f},
             clock.world_seed);
    lightning.construct();
    // The sky sphere, bolt and cloud meshes only where meshes are wanted (a client).
    lightning.load_assets(settings.meshes ? &resources : nullptr, file_lock);
    if (settings.meshes)
    {
        sky.load_sphere(file_lock, resources);
        clouds.load_meshes(file_lock, resources);
    }
    precipitation.create_geometries(resources);
    // Only a process that draws moves the rain and snow particles (36,000 of them a tick).
    precipitation.drawn = settings.meshes;
    particles.drawn = settings.meshes;
    clouds.drawn = settings.meshes;
    seed_sky_presentation(clock.world_seed);

    // 10-12: definitions and designs, the systems that refer to each other, particles.
    definitions.load_all(file_lock, &resources, game_data.unlocked_components, audio_context.table.bank);
    // The server draws no design: no symbol meshes or icons are made.
    microprocessors.load_all(file_lock, nullptr);
    trees.sounds = &audio_context;
    trees.audio = &audio;
    missions.definitions = &definitions;
    missions.game_data = &game_data;
    layers.trees = &trees;
    trees.set_authority(network_is_authority());
    particles.authority = network_is_authority();
    particles.load_definitions(file_lock);

    // 13-16: map mask, oil map, ropes, particle quads and geometries, bird meshes.
    map_data.create_mask(resources);
    oil.build(resources);
    ropes.vehicles = &rope_vehicles;
    // The effect sets' geometries only where something draws; the field's points everywhere.
    effect_resources = settings.headless ? nullptr : &resources;
    projectile_effect_sink.resources = effect_resources;
    bind_vehicle_drawing(effect_resources);
    vehicles.scene_links.monitor_quality = settings.monitor_quality;
    particle_quads_create_geometry_1024(spray_strips, effect_resources);
    particle_quads_create_geometry_4096(particle_quads, effect_resources);
    wind_particle_buffers_create(effect_resources, wind_particles);
    ambient_particle_field_create(phase_layers, effect_resources);
    phase_layers.drawn = settings.meshes;
    // Active with or without meshes: the server makes fish too.
    fish_spawn_rate = settings.fish_spawn_rate;
    if (settings.wildlife_enabled)
        wildlife.load_meshes(settings.meshes ? &resources : nullptr, &file_lock);

    // 17: the item table's definitions.
    inventory_item_table_resolve_definitions(definitions);
    m_item_table_resolved = true;

    // The microcontroller scripts' services, on the platform's "http" worker.
    script_services = vx_make_owned<c_microprocessor_script_services>(
        settings.scripts, platform.has_http_worker() ? &platform.http_worker() : nullptr);
    vehicle_services.script_services = script_services.get();
    vehicle_services.paths = &paths;
    vehicles.logic_limits = settings.logic;
    // The add-on scripts' HTTP requests run on the same worker.
    if (addons != nullptr)
        addons->bind_http(platform.has_http_worker() ? &platform.http_worker() : nullptr,
                          settings.addon_http_ports, tile_log);
}

void c_scene::release(c_resource_manager_deferred& resources, const c_scene_build_settings& settings)
{
    // The world is not touched while a step may run.
    physics.wait_for_step();
    physics_pending = 0;
    physics_unread = 0;
    // The wave thread stops before anything it links to goes.
    ocean.destroy();

    // onDestroy and close before any object of the world goes; the HTTP requests go unanswered
    // (one the worker runs is aborted and waited for).
    if (addons != nullptr)
        addons->release();
    projectiles.clear(&physics);
    last_projectile_hits.destroy();
    // The zones point into the registries that go next.
    addon_zones.destroy();
    objects.clear(physics);
    local_player = nullptr;
    wildlife.release(settings.meshes ? &resources : nullptr, &physics);
    tiles.release(tile_activation_context{physics, ladders, *this, &tiles.tile_inventories,
                                          game_settings_get().unlock_all_islands, &audio_context.table.bank,
                                          &audio_context},
                  resources, streaming_worker ? &*streaming_worker : nullptr);
    vehicle_registry.records.destroy();
    // Every vehicle body leaves the physics world; then every rope goes with its physics rope.
    vehicles.remove_all(physics);
    ropes.clear(&resources, &physics);
    // Script requests abandoned by the vehicles are aborted and end while the "http" worker still
    // runs.
    if (script_services)
        script_services->release();

    // Every GPU object the build step made, the ones named by the world's own parts included.
    for (c_resource_handle* handle :
         {&wind_particles.texture, &wind_particles.geometry, &map_data.mask_texture})
        resources.queue_destroy_object(*handle);
    phase_layers.geometry.release();
    spray_strips.geometry.release();
    particle_draw_data_release(particle_quads);
    water_effects.destroy();
    effect_resources = nullptr;
    projectile_effect_sink.resources = nullptr;
    bind_vehicle_drawing(nullptr);
    for (c_resource_handle& geometry : ocean.render_geometries)
        resources.queue_destroy_object(geometry);
    for (vx_owned_ptr<volcano_record>& volcano : volcanoes.records)
    {
        resources.queue_destroy_object(volcano->heightmap_texture);
        volcano->release_runtime();
    }
    sky.release(resources);
    lightning.release(resources);
    clouds.release_meshes(resources);
    precipitation.release(resources);
    flare_smoke.clear();
    for (c_resource_handle& texture : weather.noise_textures)
        resources.queue_destroy_object(texture);
    oil.release(resources);
    trees.release_render_lists(&resources);
    trees.release_meshes();
    trees.release_physics(physics);
    radios.destroy();

    // The bodies given up above leave the physics world now.
    if (physics.simulation().has_world())
        physics.execute_events();
}

void c_scene::on_tile_activated(c_simulating_tile& tile)
{
    wildlife.spawn_birds_on_tile(tile);
}

void c_scene::on_tile_deactivating(c_simulating_tile& tile)
{
    wildlife.forget_tile_perches(tile);
}

void c_scene::on_perch_removing(c_scene_object_perch& perch)
{
    wildlife.forget_perch(&perch);
}

void c_scene::add_tile_weather_zone(std::uint64_t key, const c_scene_object_tile_zone& zone)
{
    // The inner box is half the size about the origin, the outer box the inner half extents times
    // "outer_scale", moved by "outer_offset".
    const vx_vec3d half(zone.size.x * 0.5, zone.size.y * 0.5, zone.size.z * 0.5);
    const vx_vec3d outer_half(half.x * zone.outer_scale.x, half.y * zone.outer_scale.y,
                              half.z * zone.outer_scale.z);
    const vx_vec3d offset(zone.outer_offset.x, zone.outer_offset.y, zone.outer_offset.z);
    weather.add_shelter_zone(key, {-half.x, -half.y, -half.z}, half,
                             {offset.x - outer_half.x, offset.y - outer_half.y, offset.z - outer_half.z},
                             {offset.x + outer_half.x, offset.y + outer_half.y, offset.z + outer_half.z},
                             zone.inverse_transform);
}

tile_add_context c_scene::tile_add_parts(bool authority)
{
    tile_add_context context;
    context.objects = &objects;
    context.rails = &paths;
    context.has_volcano = [this](std::uint64_t key) { return volcanoes.find(key) != nullptr; };
    context.add_volcano =
        [this](std::uint64_t key, const c_scene_object_volcano_marker& marker, const vx_mat4d&)
    {
        const vx_vec3d at = marker.transform.translation();
        const volcano_marker_settings settings{
            {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)},
            marker.radius,
            marker.heightmap_filename,
            marker.heightmap_size,
            marker.eruption_radius,
            marker.particle_effect,
            marker.particle_offset,
            marker.particle_radius};
        (void)volcanoes.add_volcano(volcano_maps(), key, settings);
    };
    context.add_mineral_rock = [this](const vx_mat4d& at, std::int32_t ore_type)
    { minerals.add_rock(at, ore_type); };
    context.is_authority = authority;
    context.unlock_all_islands = game_settings_get().unlock_all_islands;
    context.seasonal_flags = game_settings_seasonal_event_flags();
    return context;
}

vx_shared_ptr<world_fire_node> c_scene::add_fire_node(world_fire_node& node)
{
    vx_shared_ptr<world_fire_node> added = layers.add_fire();
    added->position = node.position;
    added->intensity = node.intensity;
    added->radius = node.radius;
    added->armed = node.armed;
    return added;
}

// The fire lets go of its handle; the world layers drop the node at their next tick.
void c_scene::remove_fire_node(world_fire_node&) {}

void c_scene::remove_tile_weather_zones(std::uint64_t key)
{
    weather.remove_shelter_zones(key);
}

c_scene_object* c_scene::get_local_player_character() const
{
    return local_player != nullptr ? local_player->live_object.get() : nullptr;
}

void c_scene::maintain_voice_relays()
{
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < voice_relays.size(); ++i)
    {
        vx_shared_ptr<voice_relay_record>& relay = voice_relays.at(i);
        if (relay)
        {
            relay->occupied = !relay->peer_ids.empty();
            if (relay.count() == 1)
            {
                relay.release();
                continue;
            }
        }
        if (kept != i)
        {
            voice_relays.at(kept) = std::move(relay);
        }
        ++kept;
    }
    while (voice_relays.size() > kept)
    {
        voice_relays.pop_back();
    }
}

std::string c_scene::vehicle_origin_text(const vehicle_local_entry& entry) const
{
    const vehicle_registry_record* record = vehicle_registry.find(entry.vehicle_id);
    if (record == nullptr)
        return {};
    std::string text;
    const auto add = [&text](const char* what, const vx_string& value)
    {
        if (!text.empty())
            text += ", ";
        text += what + std::string(value.view()) + "\"";
    };
    // "Error" is a record's source before a spawn names one.
    if (!record->source_path.is_empty() && record->source_path.view() != "Error")
        add("from \"", record->source_path);
    if (!record->parent_mission_path.is_empty())
        add("spawned by the add-on \"", record->parent_mission_path);
    if (!record->edit_grid_id.is_empty())
        add("spawned at \"", record->edit_grid_id);
    // Control characters of a saved or sent name are not written to the console.
    for (char& c : text)
    {
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    }
    return text;
}

void c_scene::bind_vehicle_drawing(c_resource_manager_deferred* resources)
{
    vehicles.scene_links.resources = resources;
    if (resources == nullptr)
    {
        vehicles.scene_links.render_seam = nullptr;
        body_chunk_seam.destroy();
        return;
    }
    body_chunk_seam = vx_make_owned<vehicle_body_chunk_seam>(*resources);
    vehicles.scene_links.render_seam = body_chunk_seam.get();
}
