#pragma once
// c_scene: the world container. It owns every world system of a running game, the physics scene,
// the parameters of the physics step and the two workers "physics" and "streaming"; its vehicle
// container owns "vehicle_save" and "vehicle_tick".
//
// Members are built in declaration order and destroyed in reverse; the workers start inside
// construction ("physics" right after the step parameters, "streaming" right after the
// definition library), so destruction stops "streaming" before the definitions go and "physics"
// before the physics scene goes, cancelling a step that is still queued. A worker that cannot be
// started ends construction with the worker's std::system_error; the members built so far are
// destroyed in reverse order and no thread is left running.
//
// The application state constructs one scene, builds it once after its game states and releases
// it when the world is torn down. The save task constructs a temporary one without workers (its
// vehicle container without its two either) that is never built.
//
// Only the tick thread touches the scene, apart from the physics step on "physics", the tasks on
// "streaming" (their own data only) and script requests into the oil map (under its mutex).

#include "definitions/c_component_definition_library.h"
#include "effects_audio/effects/ambient_particle_field.h"
#include "effects_audio/effects/c_audio_context.h"
#include "effects_audio/effects/c_audio_environment_manager.h"
#include "effects_audio/effects/c_audio_positional_manager.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "effects_audio/effects/c_water_effects.h"
#include "effects_audio/effects/flare_effect_store.h"
#include "effects_audio/effects/particle_draw_data.h"
#include "effects_audio/effects/particle_strip_set.h"
#include "effects_audio/effects/underwater_sound.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_locked_log_output.h"
#include "engine/core/vx_pool_split.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "settings/c_game_data.h"
#include "vehicle/bodies/body_sound_names.h"
#include "vehicle/bodies/vehicle_body_chunk_seam.h"
#include "vehicle/components/link_endpoint.h"
#include "vehicle/geometry/ladder_segment.h"
#include "vehicle/microcontroller/library/c_microprocessor_library.h"
#include "world/characters/character_sound_names.h"
#include "world/characters/creatures/creature_apart_ticks.h"
#include "world/characters/creatures/creature_sea_samples.h"
#include "world/environment/c_clouds.h"
#include "world/environment/c_flare_smoke.h"
#include "world/environment/c_lightning_effect.h"
#include "world/environment/c_precipitation.h"
#include "world/environment/c_scene_ocean.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_sky.h"
#include "world/environment/c_tree_manager.h"
#include "world/environment/c_world_clock.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/c_world_oil_map.h"
#include "world/environment/smoke_object.h"
#include "world/environment/volcanoes/volcano_manager.h"
#include "world/environment/wildlife/c_wildlife_manager.h"
#include "world/environment/wildlife/fish_school.h"
#include "world/environment/wind_particle_record.h"
#include "world/live_objects/live_creature_syncs.h"
#include "world/objects/c_mineral_manager.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/ropes/c_scene_ropes.h"
#include "world/projectiles/c_projectile_list.h"
#include "world/projectiles/explosions/blast_waves.h"
#include "world/projectiles/explosions/explosions_tick.h"
#include "world/scene/addon_zone_record.h"
#include "world/scene/c_mission_state.h"
#include "world/scene/c_scene_build_settings.h"
#include "world/scene/c_scene_live_objects.h"
#include "world/scene/c_scene_sky.h"
#include "world/scene/c_scene_streaming.h"
#include "world/scene/c_scene_tile_completion.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/first_spawn_fill.h"
#include "world/scene/machine_ore_budget.h"
#include "world/scene/scene_addons.h"
#include "world/scene/scene_damage_queues.h"
#include "world/scene/scene_elements.h"
#include "world/scene/scene_layer_explosion_requests.h"
#include "world/scene/scene_pending_records.h"
#include "world/scene/scene_physics_contacts.h"
#include "world/scene/scene_projectile_effects.h"
#include "world/scene/scene_rope_vehicles.h"
#include "world/scene/scene_tree_services.h"
#include "world/scene/scene_vehicle_component_services.h"
#include "world/scene/scene_vehicle_request_queue.h"
#include "world/scene/scene_vehicle_wind.h"
#include "world/scene/scene_wildlife_services.h"
#include "world/scene/scene_world_climate.h"
#include "world/scene/scene_world_layer_services.h"
#include "world/scene/test_location_record.h"
#include "world/scene/vehicle_registry.h"
#include "world/scene/vehicle_results_follow.h"
#include "world/scene/vehicle_tile_fires.h"
#include "world/scene/vehicle_water_index.h"
#include "world/scene/voice_relay_record.h"
#include "world/scene/world_map_vehicles.h"
#include "world/tiles/c_path_graph.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/world_map_data.h"
#include "world/tiles/world_map_lists.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class vx_debug_drawer;
class c_microprocessor_script_services;
class vx_platform;
class c_resource_manager_deferred;
class c_scene_peer;
class c_scene_peer_session;
class c_scene_script_operations;
class script_operations;
class script_chat_sink;
class c_research_listener;

// The arguments of one world tick, filled by the game logic.
struct c_scene_tick_arguments
{
    // Null: no peer gets anything.
    c_scene_peer_session* session = nullptr;
    // Null: the oil map's requests are dropped.
    c_scene_script_operations* script_operations = nullptr;
    // Told of research begun and completed on the authority; null: research does not advance.
    c_research_listener* research_listener = nullptr;
    vx_vec3d viewer_position;
    // The game logic's view distance, passed through.
    float view_distance = 0.0f;
    bool paused = false;
    // The logic's tick at the end of its previous tick; elapsed ticks = network tick - this.
    std::uint64_t reference_tick = 0;
    std::uint64_t network_tick = 0;
    // The server's own client's outgoing requests (the tornadoes' damage rays); null: none.
    c_client_to_server_request_queue* requests = nullptr;
    bool wildlife_enabled = true;
    // The application's state value; 1 pauses the particles.
    std::uint32_t app_state_value = 0;
};

// The state one world tick carries from step to step.
struct c_scene_tick_state
{
    const c_scene_tick_arguments& arguments;
    // The viewer, replaced by the local player's position when there is one.
    vx_vec3d viewer;
    std::uint64_t elapsed_ticks = 0;
    bool authority = false;
    bool dedicated = false;
};

// The interface the tiles reach the world through.
class c_scene_base : public c_tile_world_hooks
{
protected:
    c_scene_base() = default;
    ~c_scene_base() = default;
    c_scene_base(const c_scene_base&) = default;
    c_scene_base& operator=(const c_scene_base&) = default;
};

class alignas(32) c_scene final : public c_scene_base
{
public:
    // The parameters of the physics step posted each tick; the step task itself is the physics
    // scene's.
    struct update_thread_task
    {
        float rate = 180.0f;
        std::uint32_t step_count = 1;
    };

    // Marks of a world tick step: skipped while paused (running), run only on the authority.
    enum e_tick_mark : std::uint8_t
    {
        tick_always = 0,
        tick_running = 1,
        tick_authority = 2,
    };
    struct tick_step
    {
        std::uint8_t marks;
        void (c_scene::*run)(c_scene_tick_state& state);
    };
    static constexpr std::uint32_t tick_step_count = 35;
    // The steps of the world tick in their order; step n is entry n - 1.
    [[nodiscard]] static std::span<const tick_step, tick_step_count> tick_steps();
    // Whether a step with the marks runs.
    [[nodiscard]] static bool tick_step_runs(std::uint8_t marks, bool paused, bool authority);

    // Selects the construction without workers.
    struct without_workers_t
    {
    };
    static constexpr without_workers_t without_workers{};

    // Builds every member; starts "physics", "streaming" and the vehicle workers. Loads nothing.
    c_scene();
    // The same without any worker: for a scene that is only loaded and written.
    explicit c_scene(without_workers_t);
    ~c_scene();
    c_scene(const c_scene&) = delete;
    c_scene& operator=(const c_scene&) = delete;

    // Once, after the game states exist. Headless on the server: GPU work is queued on the
    // deferred manager (whose GL table does nothing there), audio is state only, meshes are not
    // loaded, and absent client assets leave their members empty.
    void build(vx_platform& platform, c_resource_manager_deferred& resources,
               const c_scene_build_settings& settings);
    // Once, when the world is torn down: scripts closed, objects, tiles and vehicles gone, every
    // body out of the physics world, GPU objects queued for destruction.
    void release(c_resource_manager_deferred& resources, const c_scene_build_settings& settings);
    // The stars, clouds and precipitation from the world seed (set-up, then again when the seed
    // arrives).
    void seed_sky_presentation(std::uint32_t seed);
    // A drawing process, after its tick, into the frame's own resources: the wave-amplitude map
    // as the scene's ocean texture (256 x 256, one channel; made the first time and again when
    // the map changed) and the ocean patch meshes' vertices of the tick's sea. Never on a server.
    void update_ocean_render_resources(c_resource_manager_deferred& resources);
    // The island mask's revision the ocean texture was made from.
    std::uint32_t wave_texture_revision = 0;

    // A tile entered the world: birds settle on its perches.
    void on_tile_activated(c_simulating_tile& tile) override;
    // A tile leaves the world: its birds lose their perches first.
    void on_tile_deactivating(c_simulating_tile& tile) override;
    void on_perch_removing(c_scene_object_perch& perch) override;
    void add_tile_weather_zone(std::uint64_t key, const c_scene_object_tile_zone& zone) override;
    void remove_tile_weather_zones(std::uint64_t key) override;
    [[nodiscard]] vx_shared_ptr<world_fire_node> add_fire_node(world_fire_node& node) override;
    void remove_fire_node(world_fire_node& node) override;
    [[nodiscard]] vx_shared_ptr<world_heat_source> add_heat_source() override
    {
        return layers.add_heat_source();
    }
    // What adding a tile changes in this world: object records, the rail graph, the volcanoes and
    // the mineral rocks.
    [[nodiscard]] tile_add_context tile_add_parts(bool authority);

    // ---- players and their characters
    // Authority: binds the peer to a character record and returns it; null (and nothing changed)
    // when the session has no such peer. On a dedicated server a record kept for the peer's
    // verified player id is given back; elsewhere the first record that nobody connected plays
    // and that is not kept for an absent player. Otherwise a new record is made at the spawn
    // position, kept for the verified id (0 without one).
    c_object_record* attach_peer_character(c_scene_peer_session& session, std::uint16_t peer_id,
                                           const vx_vec3d& spawn_position);
    // Client: binds the peer of the server's event to the record with the object id, made when
    // absent, and spawns its live object. Null, with nothing changed, for an unknown peer or an
    // object id that belongs to something other than a character.
    c_object_record* apply_peer_character(c_scene_peer_session& session, std::uint16_t peer_id,
                                          std::uint32_t object_id, std::span<const std::uint8_t> spawn_data);

    // ---- the world tick (c_scene_tick.cpp)
    // Every world system once, in the fixed order of tick_steps(). On the tick thread, after the
    // finished step was read back and applied and before prepare_physics_step.
    void tick(const c_scene_tick_arguments& arguments);
    // Runs one step of the table (1 to 35) with the tick's state.
    void run_tick_step(std::uint32_t step, c_scene_tick_state& state);

    // ---- the physics step around the tick (c_scene_physics_step.cpp)
    // The explicit wait: the server tick calls it first (before transport events and requests),
    // the client tick first (before the server's events). Ends the step posted by the last logic
    // tick, so that requests may query and change the physics world. Gives the nanoseconds
    // waited, the wait sample, or none when no step was posted. The step then stays marked as
    // finished and not yet read back.
    std::optional<std::uint64_t> wait_physics_step();
    // True from the wait of a posted step until its read-back.
    [[nodiscard]] bool physics_step_unread() const { return physics_unread != 0; }
    // Logic tick: when a finished step is not yet read back, waits for it if still needed, runs
    // the commands queued since its post (those queued by requests after the early wait
    // included), copies the simulated state into the handles and clears the mark. True when it
    // read back; once per posted step.
    bool read_back_physics_step();
    // Copies the read-back state into the vehicles, objects and fish.
    void apply_physics_results();
    // Moves the kinematic bodies of a client toward their received targets (tick number n).
    void prepare_physics_step(std::uint64_t tick_number);
    // Clients, after the world tick: every ready vehicle's bodies move toward their received
    // targets by the ticks since those arrived. Nothing on the authority.
    void interpolate_vehicles(std::uint64_t network_tick);
    // What the vehicles' body tasks and body ticks read of this world: the ocean, the weather's
    // wind, the oil map, and the log (the vehicles' load log, else the console).
    [[nodiscard]] vehicle_tick_world vehicle_tick_inputs(bool authority);
    // Runs the queued commands and posts the next step with the rate. False, with nothing posted,
    // without a "physics" worker or world, while a step is still pending or while a
    // finished one is not yet read back. A world at rest (only static bodies, no pair) is stepped
    // here on the tick thread instead: the same call, without waking "physics".
    bool post_physics_step(std::uint32_t rate);
    // False posts every step to "physics", a world at rest too (a test aid).
    bool step_rest_inline = true;

    // Steps run by the last world tick: bit n - 1 for step n.
    std::uint64_t last_tick_steps = 0;

    // ---- save and load (c_scene_serialise.cpp)
    // The content of "scene": "version", the world's parts in their fixed order, then
    // "script_ui_id_counter". Reading a version other than 4 stops at once.
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);
    // The zone list as "cargo", then relink of every zone; reading cuts the list at its limit.
    void serialise_addon_zones(vx_archive& archive, vx_xml_node* node);
    // Reads "working_server/scene.xml" into the built scene and rebuilds what depends on it.
    // False, with the reason in `error` when given, for a file that is missing, empty,
    // unreadable, unparsable or of another version; the scene is then as the read left it.
    bool load_working_scene(vx_fair_mutex& file_lock, bool dedicated, vx_string* error = nullptr);
    // Reads "working_server/tree_state.bin" into the trees; false when there was no data.
    bool load_tree_state(vx_fair_mutex& file_lock);
    // Reads "working_server/oil_spill_state.bin" into the oil map; false when there was no data.
    bool load_oil_spill_state(vx_fair_mutex& file_lock);
    // Finds or adds each of the record's transponders in the world layers.
    void relink_vehicle_transponders(const vehicle_registry_record& record);
    // The trees' state stream: u32 group count, then per group u64 tile key, u32 tree count and
    // the u16 states. A tile's key is its index in the tree manager.
    void write_tree_states(vx_array<std::uint8_t>& out) const;
    // Reads that stream; a group whose count differs from its tile's is skipped. False for a
    // stream cut short (the groups before the cut are kept).
    bool read_tree_states(std::span<const std::uint8_t> bytes);
    // The volcano list ("volcanos"/"volcano", volcano_manager::serialise), both archive modes;
    // the save's "volcano_manager" and event 62's volcano block. `source` names the input in
    // log lines.
    void sync_volcano_list(vx_archive& archive, vx_xml_node* node, std::string_view source = "a save");
    // Every volcano's height map and noise ring read again (after a save or the join state).
    void reload_volcano_maps();
    // Where the volcanoes read their maps: the tile file lock and the effect resources.
    [[nodiscard]] volcano_map_source volcano_maps() const;
    // The oil map's two cell arrays, first then second, 4 bytes per cell.
    void write_oil_spill_state(vx_array<std::uint8_t>& out);
    // Copies the first array when the bytes hold it, then the second when the rest holds it.
    void read_oil_spill_state(std::span<const std::uint8_t> bytes);

    // The live object of the local player's record, or null.
    [[nodiscard]] c_scene_object* get_local_player_character() const;
    // The developer view's layers over the frame, in their order, each switched by its bit of the
    // view flags (some always drawn). Never called on the dedicated server.
    void draw_debug(vx_debug_drawer& drawer, const vx_vec3d& camera_position, std::uint32_t view_flags,
                    std::uint32_t component_flags);
    [[nodiscard]] bool has_workers() const { return physics_worker.has_value(); }

    // Members, in construction order.
    std::uint32_t version = 4;
    ::vehicle_registry vehicle_registry;
    c_scene_streaming streaming;
    vx_ring_array<vehicle_contact_record> pending_vehicle_contacts;
    vx_ring_array<character_damage_record> pending_character_damage;
    vx_ring_array<pending_effect_record> pending_effects;
    // The running add-ons (scripts, add-on list, tracked fires); the save keeps their records.
    // Plugged in by the server before the build and outliving the world; null: none run.
    scene_addons* addons = nullptr;
    // The game logic's script operations, handed to every script the world starts; null until
    // the session starts.
    script_operations* script_operators = nullptr;
    // The scripts' view of the session, handed to every script the world starts and taking their
    // error reports; null without one. It outlives the world.
    script_chat_sink* script_session = nullptr;
    std::uint32_t script_ui_id_counter = 0;
    test_location_record test_location;
    c_sky sky;
    c_precipitation precipitation;
    c_clouds clouds;
    c_lightning_effect lightning;
    // The flare smoke plumes (the smoke sources drawn by the client): one for each burning flare
    // with smoke, made when it lights, at most flare_plume_limit; a plume goes once it has stopped
    // emitting and holds no puff.
    std::vector<std::unique_ptr<c_flare_smoke>> flare_smoke;
    // The smoke objects the client draws, each as one of the smoke models (nothing adds either yet).
    vx_ring_array<smoke_object> smoke_objects;
    std::vector<vx_shared_ptr<c_resource_mesh>> smoke_models;
    static constexpr std::size_t flare_plume_limit = 64;
    wind_particle_record wind_particles;
    c_water_effects water_effects;
    // The ambient particle field: 512 points drifting around the viewer.
    ambient_particle_field phase_layers;
    c_wildlife_manager wildlife;
    // The fish schools the client draws (the animated herring).
    vx_ring_array<fish_school> fish_schools;
    // The configuration's "fish_spawn_rate", from the build settings.
    std::uint32_t fish_spawn_rate = 2;
    // The sound table with the bank of every sound name, and the shared audio state.
    c_audio_context audio_context;
    c_audio_positional_manager audio;
    c_audio_environment_manager environment_audio;
    // The viewer's passage into and out of the sea, kept by the weather update.
    underwater_sound underwater_audio;
    // The bank's copies of the bodies' collision and door sounds and of the characters' sounds.
    body_sound_names vehicle_body_sounds;
    character_sound_names character_sounds;
    c_scene_sky sky_weather;
    std::uint32_t settings_flag = 0;
    // What the microcontroller scripts of the world share; built with the world, before the
    // vehicles (which it outlives) and released after them.
    vx_owned_ptr<c_microprocessor_script_services> script_services;
    // Where a drawing world's vehicle bodies mesh and upload their chunks (null on a headless
    // server, whose bodies mesh nothing); declared before the vehicles, whose bodies keep it.
    vx_owned_ptr<vehicle_body_chunk_seam> body_chunk_seam;
    // Sets (a drawing world's resources) or clears (null) the vehicles' drawing links: the
    // resources their ropes and effects use and the seam their bodies mesh through. Clear only
    // once no body holds the seam.
    void bind_vehicle_drawing(c_resource_manager_deferred* resources);
    // The log the vehicles keep from their body tasks' posting when it runs side by side: it
    // outlives the vehicles, which write to it until they post again.
    vx_locked_log_output vehicle_task_log;
    c_vehicle_local_container vehicles;
    // The vehicles near a point for the objects' water steps; rebuilt by the object upkeep.
    vehicle_water_index vehicle_water;
    // The sea under the creatures, read side by side ahead of the passes over them.
    creature_sea_samples creature_sea;
    // The creatures ticked side by side ahead of the upkeep loop, handed on at their turns.
    creature_apart_ticks creature_apart;
    // The creatures that follow their bodies side by side after the read-back, handed on at their
    // turns of the live records' loop.
    live_creature_syncs creature_syncs;
    // The vehicles that follow their bodies side by side at the start of the physics results.
    vehicle_results_follow results_follow;
    // The vehicles whose body tasks go out this tick, and their posting side by side from this many.
    static constexpr std::uint32_t vehicle_posters_side_by_side_from = 32;
    std::vector<c_scene_vehicle*> vehicle_task_posters;
    vx_pool_split vehicle_task_split;
    // The tiles' fires reach these vehicles through it.
    c_vehicle_tile_fires tile_fire_vehicles{vehicles};
    c_particle_manager particles;
    // The quads every frame builds from the particles (client only).
    particle_draw_data particle_quads;
    world_map_data map_data;
    // The map's vehicle entries, bound while their vehicles are loaded.
    world_map_vehicles map_vehicles;
    // The map's vehicles, objects, lines, zones, islands and revealed cells (the map events').
    world_map_lists map_lists;
    // A client's vehicle loads that finished ask the server for their state here (request 39).
    std::function<void(std::uint32_t vehicle_id)> vehicle_state_requests;
    // A client's tile loads that finished ask the server for the tile's states here (request 38).
    std::function<void(std::int32_t tile_x, std::int32_t tile_z)> tile_state_requests;
    // The world's zone list: the records of spawned add-on zones and cargo zones, saved as "cargo"
    // (at most addon_zone_list_limit).
    vx_ring_array<vx_owned_ptr<addon_zone_record>> addon_zones;
    // The tiles' stock that first spawns draw from (not saved yet).
    first_spawn_stock_list tile_stock;
    // Cleared (its ghosts destroyed) before the physics scene goes, by release and the destructor.
    c_projectile_list projectiles;
    // The projectiles' splashes and bubble trails, as water effects; smoke trails counted.
    scene_projectile_effects projectile_effect_sink{water_effects};
    // Until spent cases become objects and the hit processing applies damage, both lists are
    // drained each tick and counted here.
    std::uint64_t spent_cases_dropped = 0;
    std::uint64_t projectile_hits_drained = 0;
    // The hits the last projectile tick drained, as the hit processing will take them. Their
    // objects are for comparing only: they may be gone once that tick is over.
    vx_ring_array<c_projectile_list::hit> last_projectile_hits;
    // The world layers' explosion requests (explosive fires), into the particles' queue.
    scene_layer_explosion_requests layer_explosions{particles};
    // Spawned explosions' waves (step 16), bombs waiting to go off and the explosion step's
    // working lists (step 31).
    blast_waves blast_wave_list;
    vx_ring_array<bomb_fuse> bomb_fuses;
    explosions_scratch explosion_scratch;
    // Bombs waiting to go off, damage for the vehicles and the peers' damage rays; the rays are
    // cast at the start of the world tick, the rest emptied at its end until consumers exist.
    scene_damage_queues damage_queues;
    // The hand-held hoses' jets; their hits on vehicle bodies put out fires there.
    particle_strip_set spray_strips;
    // Scratch of the spray step and the world fires step, kept from tick to tick.
    vx_ring_array<particle_strip_hit> spray_hits;
    vx_ring_array<vx_vec3d> doused_fires;
    // The endpoints of the wireless link simulation (antennas, characters' hand-held radios); not owned.
    vx_ring_array<link_endpoint*> radios;
    // The radios that relay players' voices; empty handles are allowed.
    vx_ring_array<vx_shared_ptr<voice_relay_record>> voice_relays;
    // Marks each relay occupied when it carries any voice, then drops the relays only the list
    // still holds (empty handles are stepped over).
    void maintain_voice_relays();
    c_scene_ropes ropes;
    // The ropes' lookup of loaded vehicles, the bodies their nodes may float in (refilled each
    // tick), and the client's render resources for their meshes (null on the server).
    scene_rope_vehicles rope_vehicles{vehicles};
    vx_ring_array<const c_scene_vehicle_body*> rope_bodies;
    c_resource_manager_deferred* rope_resources = nullptr;
    // Where the effect sets' geometries are made (a client's render resources); null on the
    // dedicated server, whose effects then make and post none.
    c_resource_manager_deferred* effect_resources = nullptr;
    // The client's render resources for characters (null on the server): no render target or
    // geometry is made without them.
    c_resource_manager_deferred* character_resources = nullptr;
    // Makes the records' live objects; declared before the registry, which uses it to its end.
    c_scene_live_objects live_objects{*this};
    c_object_registry objects;
    c_world_tiles tiles;
    // Two further copies of the world seed, taken by the game start.
    std::uint32_t seed_a = 0;
    std::uint32_t seed_b = 0;
    vx_physics_scene physics;
    update_thread_task update_task;
    std::optional<vx_worker_thread> physics_worker;
    // A step is posted and not yet waited for.
    std::uint8_t physics_pending = 0;
    // A step was waited for and is not yet read back.
    std::uint8_t physics_unread = 0;
    c_scene_ocean ocean;
    c_tree_manager trees;
    c_scene_weather weather;
    c_world_clock clock;
    // Not owned.
    vx_ring_array<ladder_segment*> ladders;
    c_world_layers layers;
    // What vehicle components call each tick, filled by the vehicle step.
    scene_vehicle_component_services vehicle_services{layers, weather};
    // The queue vehicles attached in a tick push their requests to (this tick's).
    scene_vehicle_request_queue attach_requests{nullptr};
    // The vehicles radars saw in the current tick (event 145 goes out once for each).
    vx_ring_array<std::uint32_t> radar_detections;
    // The ore pieces the machines and the drilling pass may queue per tick.
    machine_ore_budget machine_ore;
    // The live flares' and glow sticks' records; swept at step 20.
    flare_effect_store flare_effects;
    // The rail graph: tiles add their track nodes and edges.
    c_path_graph paths;
    volcano_manager volcanoes;
    c_mineral_manager minerals;
    std::int32_t mineral_regrow_ticks = 18000;
    c_world_oil_map oil;
    // The weather's wind as the vehicles' body tasks read it.
    scene_vehicle_wind vehicle_wind{weather};
    // What the world layers' and the projectile ticks reach of this world.
    scene_world_layer_services world_services{vehicles, ocean, vehicle_wind};
    // What the trees reach of this world: the vehicles' bodies and the peers.
    scene_tree_services tree_services{vehicles};
    scene_wildlife_services wildlife_services{ocean, vehicles, objects, tiles, water_effects};
    // The sea and weather as the fires and the temperature read them.
    scene_world_climate climate{ocean, weather};
    c_mission_state missions;
    c_microprocessor_library microprocessors;
    c_component_definition_library definitions;
    std::optional<vx_worker_thread> streaming_worker;
    c_object_record* local_player = nullptr;
    c_game_data game_data;
    bool reload_scripts_after_save = false;
    bool copy_save_after_save = false;
    vx_string save_name;

    // The tile activity step (authority): which tiles the session's players keep, what they are
    // told, the ready-to-spawn replies and the answers to tile state requests.
    void tile_activity_step(c_scene_peer_session& session);
    // The tile streaming step; nothing before build gave the file lock. On the authority it
    // completes loaded tiles and trades at their fuel points, telling the session's peers.
    void tile_streaming_step(bool authority, c_scene_peer_session* session = nullptr);
    // Debris, trade links and wildlife of loaded tiles; fuel trade of simulating ones.
    c_scene_tile_completion tile_completion;
    // What the fuel trade reaches of this world; the peers of the session, when given, hear it.
    [[nodiscard]] tile_trade_context tile_trade_context_for(c_scene_peer_session* session);
    // Set by build: the lock the tile tasks take for their files; the log of failed state writes.
    vx_fair_mutex* tile_file_lock = nullptr;
    vx_log_output* tile_log = nullptr;
    // The activity step drops unwanted tiles only while this is 0 (0 when built; a teleport of
    // a dynamic object sets it to 0 again).
    std::uint32_t tile_drop_hold = 0;

private:
    explicit c_scene(bool with_workers);

    // The world tick's own steps.
    void tick_vehicle_body_tasks(c_scene_tick_state& state);
    void tick_tile_streaming(c_scene_tick_state& state);

    void tick_map_data(c_scene_tick_state& state);
    void tick_local_player(c_scene_tick_state& state);
    void tick_clock(c_scene_tick_state& state);
    void tick_mineral_regrowth(c_scene_tick_state& state);
    void tick_weather_particles_and_clouds(c_scene_tick_state& state);
    void tick_lightning_flash(c_scene_tick_state& state);
    void tick_trees(c_scene_tick_state& state);
    void tick_sky(c_scene_tick_state& state);
    void tick_volcanoes(c_scene_tick_state& state);
    void tick_volcanic_bombs(c_scene_tick_state& state);
    // A rock object thrown from the crater; `strength` 0..1 scales its size and throw.
    void throw_volcanic_rock(const volcano_record& volcano, float strength, c_scene_peer_session* session);
    void tick_oil_requests(c_scene_tick_state& state);
    void tick_weather_and_ocean(c_scene_tick_state& state);
    // The ocean's part of the tick, before step 1 while running: the body tasks of the tick all
    // read one field and one event record. The floor under the event, then the ocean tick with
    // the network tick (a process with a session) or the ocean time + 1.
    void tick_ocean(c_scene_tick_state& state);
    [[nodiscard]] float ocean_floor_height() const;
    void tick_phase_layers(c_scene_tick_state& state);
    void tick_explosion_effects(c_scene_tick_state& state);
    void tick_objects(c_scene_tick_state& state);
    void tick_wildlife(c_scene_tick_state& state);
    // After the wildlife: plumes made for flares that lit, then every plume stepped.
    void tick_flare_plumes();
    void tick_storms(c_scene_tick_state& state);
    void tick_drill_rods_and_fires(c_scene_tick_state& state);
    void tick_spray_strips(c_scene_tick_state& state);
    void tick_missions_and_research(c_scene_tick_state& state);
    void tick_research_items(c_scene_tick_state& state);
    void tick_layer_list(c_scene_tick_state& state);
    void tick_world_fires(c_scene_tick_state& state);
    void gather_spraying_bodies();
    void tick_tree_dousing(c_scene_tick_state& state);
    void tick_fire_ignition(c_scene_tick_state& state);
    void tick_meteors(c_scene_tick_state& state);
    void tick_projectiles(c_scene_tick_state& state);
    void tick_debris(c_scene_tick_state& state);
    void tick_explosion_queue(c_scene_tick_state& state);
    void tick_particles(c_scene_tick_state& state);
    void tick_vehicles(c_scene_tick_state& state);
    void tick_ropes(c_scene_tick_state& state);
    void tick_pending_announcements(c_scene_tick_state& state);

public:
    // Called on "physics" after every substep, with the scene as the world's user info.
    static void on_physics_substep(btDynamicsWorld* world, double time_step);

    // ---- physics contacts (authority only; on "physics" inside the step)
    // The manifolds of one substep into the pending lists and the felling queue.
    void process_contact_manifolds(std::span<const vx_physics_contact_manifold_view> manifolds);
    // Adds each awake manifold's points to the vehicles whose objects it touches (on "physics",
    // during the step); the read-back hands them to the vehicles' accounts.
    // Where a vehicle came from, for its lines: its file, the add-on that spawned it and the
    // workbench it was spawned at (those it has).
    [[nodiscard]] std::string vehicle_origin_text(const vehicle_local_entry& entry) const;
    void count_vehicle_contacts(std::span<const vx_physics_contact_manifold_view> manifolds);
    std::unordered_map<std::uint32_t, std::uint32_t> vehicle_contacts_counting;
    void record_contact_pair(contact_pair_merge& merge, float impulse, vx_physics_scene_object* a,
                             vx_physics_scene_object* b, const vx_vec3& local_a, const vx_vec3& local_b,
                             const vx_vec3d& world, const vx_vec3& normal, float severity);
    // Burns from a fire owner to what it touches; side 0 when the fire is the manifold's first body.
    void apply_fire_contact(const void* fire_owner, const void* touched_owner,
                            const vx_physics_contact_manifold_view& manifold, std::int32_t side);
    void apply_contact_pair(const merged_contact& pair);
    // One side's record; false when the vehicle is not eligible or the energy factor is not above 0.
    bool vehicle_piece_impact(const contact_piece_owner& owner, float factor, float mass,
                              const vx_vec3& local_point, vehicle_contact_record& record) const;
    bool vehicle_body_impact(const vehicle_body_tag& owner, float factor, float mass, const vx_vec3d& world,
                             const vx_vec3& normal, vehicle_contact_record& record, bool& burning) const;
    bool vehicle_body_touch(const vehicle_body_tag& owner, float mass, const vx_vec3d& world,
                            const vx_vec3& normal, vehicle_contact_record& record, bool& burning) const;
    // The body of a vehicle that contacts may harm: ready with bodies, not invulnerable, past
    // contact_ready_ticks ready ticks, the body with a physics object; else null.
    [[nodiscard]] const c_scene_vehicle_body* contact_vehicle_body(std::uint32_t vehicle_id,
                                                                   std::uint32_t body_index) const;

    // Onto the pending vehicle records; over contact_vehicle_record_limit it is counted as dropped.
    void push_vehicle_contact(const vehicle_contact_record& record);
    // Vehicle records over contact_vehicle_record_limit since the last announcement.
    std::uint64_t dropped_vehicle_contacts = 0;
    // Characters burnt since the last announcement: each burns once until then.
    vx_ring_array<const c_object_record*> fire_touched_characters;

private:
    bool vehicle_body_touch_with(const vehicle_body_tag& owner, float factor, float mass,
                                 const vx_vec3d& world, const vx_vec3& normal, vehicle_contact_record& record,
                                 bool& burning) const;

    vx_physics_contact_manifolds contact_manifolds;
    contact_pair_merge contact_pairs;
    // The oil map's changes of one tick, kept between ticks for their storage.
    vx_ring_array<oil_spill_change> m_oil_changes;
    // The vehicle bodies that carry particle strips, in vehicle order: filled by the world fires'
    // step at its first burning fire and emptied at its end.
    std::vector<c_scene_vehicle_body*> m_spraying_bodies;

    // A record that the peer may take over, or null.
    [[nodiscard]] c_object_record* find_reusable_character(const c_scene_peer_session& session,
                                                           const c_scene_peer& peer, bool dedicated,
                                                           std::uint64_t player_id) const;
    // Makes the record the local player's: the scene's, the session's and its own flag.
    void bind_local_player(c_scene_peer_session& session, c_object_record& record);

    // The build step pointed the item table at `definitions`; forgotten again on destruction.
    bool m_item_table_resolved = false;
};
