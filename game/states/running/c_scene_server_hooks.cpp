/*
 * Owns the scene that the server ticks and gives the tick, the joining of peers and the game logic
 * their ways into it. build fills the scene from the application's settings and release takes it
 * down; between the two m_built is true, and work that needs a running world checks it, the peer
 * session or both. publish_status copies the counts and the clock under a lock, so that readers
 * need not touch the scene itself. The join methods gather what a new peer must be told, as
 * snapshots, events and lists. Characters whose player left are either removed or kept up to a
 * limit and put to rest at intervals.
 */
#include "game/states/running/c_scene_server_hooks.h"

#include "engine/platform/root/vx_platform.h"
#include "net/messages/network_messages.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "settings/c_peer_sent_state.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/events/script_event.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_scene_streaming.h"
#include "world/scene/character_detach_ops.h"
#include "world/scene/offline_characters.h"
#include "world/scene/scene_vehicle_peers.h"

#include <algorithm>

// The scene object is made at once, before build, so the accessors that return references into it
// work on a world not yet built.
c_scene_server_hooks::c_scene_server_hooks() : m_scene(vx_make_owned<c_scene>()) {}

// The application state releases the world before it goes; a world never built needs nothing.
c_scene_server_hooks::~c_scene_server_hooks() = default;

c_game_data& c_scene_server_hooks::game_data()
{
    return m_scene->game_data;
}

c_sound_bank& c_scene_server_hooks::sound_bank()
{
    return m_scene->audio_context.table.bank;
}

c_scene* c_scene_server_hooks::world()
{
    return &*m_scene;
}

c_scene& c_scene_server_hooks::scene()
{
    return *m_scene;
}

bool c_scene_server_hooks::take_definition_texts(vx_ring_array<definition_text>& out)
{
    return m_scene->definitions.take_file_texts(out);
}

// Does nothing while the world is built or without a platform. m_settings is filled completely
// before the scene's own build reads it, so a new setting belongs above that call.
void c_scene_server_hooks::build(vx_platform* platform, c_resource_manager_deferred& deferred_events,
                                 c_application_data& application)
{
    if (m_built || platform == nullptr)
    {
        return;
    }
    // Both pointers are kept past this call: release hands the resources back to the scene, and
    // the streaming pass takes the file lock from the platform. They must live until release.
    m_resources = &deferred_events;
    m_platform = platform;
    m_scene->vehicles.set_tick_threads(application.vehicle_tick_threads);
    // A setting of 0 stands for the built-in cap, so 0 cannot be used to forbid a part: 0 gives
    // the default, 12 gives 12.
    const auto cap_or = [](std::uint32_t setting, std::uint32_t built_in)
    { return setting != 0 ? setting : built_in; };
    m_scene->vehicles.load_part_caps = {
        cap_or(application.vehicle_wheel_cap, vehicle_load_default_wheel_cap),
        cap_or(application.vehicle_connector_cap, vehicle_load_default_connector_cap),
        cap_or(application.vehicle_rope_cap, vehicle_load_default_rope_cap)};
    m_scene->vehicles.tick_share = application.vehicle_tick_share;
    // Read when a player leaves, by settle_departed_character.
    m_offline_limit = application.offline_character_limit;
    m_settings.audio_volume = application.preferences.volumes[0];
    m_settings.wildlife_enabled = application.preferences.wildlife_enabled;
    m_settings.fish_spawn_rate = application.preferences.fish_spawn_rate;
    m_settings.scripts.http_port_first =
        static_cast<std::int32_t>(application.microcontroller_http_port_first);
    m_settings.scripts.http_port_last = static_cast<std::int32_t>(application.microcontroller_http_port_last);
    m_settings.scripts.budget_ms = application.microcontroller_script_budget_ms;
    // "+safe" pauses the chips' scripts with the add-ons'.
    m_settings.scripts.paused = application.addons_paused;
    m_settings.logic = {application.microcontroller_block_limit,
                        application.vehicle_microcontroller_block_limit,
                        application.vehicle_logic_tick_share};
    // Off (nothing allowed) for a first of 0 or a first above the last.
    m_settings.addon_http_ports = {static_cast<std::int32_t>(application.addon_http_port_first),
                                   static_cast<std::int32_t>(application.addon_http_port_last)};
    // The range 1 to 0 is empty because its first port lies above its last. A first of 0 with a
    // last of 8090 would otherwise allow every port up to 8090; a range such as 9000 to 8000 is
    // already empty and needs no change.
    if (application.addon_http_port_first == 0)
        m_settings.addon_http_ports = {1, 0};
    m_scene->build(*platform, deferred_events, m_settings);
    m_scene->game_data.reset_for_new_game(application);
    m_built = true;
    // Gives counts() and clock() their values as soon as build returns, without waiting for a tick
    // to publish.
    publish_status();
}

// m_built is cleared before the scene is released, so a second call returns at once and the
// methods that check it stop. m_resources is set here, because only build sets m_built.
void c_scene_server_hooks::release()
{
    if (!m_built)
    {
        return;
    }
    m_built = false;
    m_scene->release(*m_resources, m_settings);
}

// Returns a copy of what publish_status last stored, so it can lag behind the scene.
c_scene_counts c_scene_server_hooks::counts() const
{
    const std::lock_guard guard(m_status_lock);
    return m_counts;
}

c_scene_clock c_scene_server_hooks::clock() const
{
    const std::lock_guard guard(m_status_lock);
    return m_clock;
}

// Reads the scene's clock directly and without a lock, unlike clock(), so it belongs on the thread
// that ticks the scene.
c_scene_clock c_scene_server_hooks::current_clock() const
{
    const c_world_clock_time time = m_scene->clock.get_time();
    return {time.minute, time.hour, time.day, time.month, time.year};
}

// Everything is gathered into locals first and the lock is taken only for the two copies, so a
// reader never waits for the loops. counts() and clock() lock separately, so a pair read one after
// the other may come from two different calls of this.
void c_scene_server_hooks::publish_status()
{
    c_scene_counts counts;
    // Active: loaded into the scene and ticking; inactive: every other record of the registry.
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene->vehicles.entries)
    {
        if (entry->is_ready())
            ++counts.active_vehicles;
    }
    for (const vx_owned_ptr<vehicle_registry_record>& record : m_scene->vehicle_registry.records)
    {
        // Counts registry records with no loaded entry as well as those whose entry is still
        // loading, so a vehicle on its way in is inactive until it is ready.
        if (record->entry == nullptr || !record->entry->is_ready())
            ++counts.inactive_vehicles;
    }
    // Objects: live (simulating near a player) and not on their way out, against every other
    // record, stored or going.
    for (const c_object_record* record : m_scene->objects.live_records())
    {
        if (!record->is_removed)
            ++counts.active_objects;
    }
    // With 10 records, 4 of them live and one of those removed, 3 are active and 7 inactive. The
    // subtraction is unsigned and relies on each live record also being in records().
    counts.inactive_objects = m_scene->objects.records().size() - counts.active_objects;
    counts.tiles = m_scene->tiles.tiles.size();
    const c_scene_clock now = current_clock();
    const std::lock_guard guard(m_status_lock);
    m_counts = counts;
    m_clock = now;
}

std::optional<vx_vec3d> c_scene_server_hooks::start_island_spawn(const vx_vec3d& position)
{
    return m_scene->tiles.purchase_start_island(position, game_settings_get().base_island.view(),
                                                m_scene->tiles.purchased_tiles);
}

// The seed is kept unsigned and travels signed; apply_handshake casts it back to the same bits, so
// 4294967295 goes out as -1 and returns unchanged.
std::int32_t c_scene_server_hooks::seed() const
{
    return static_cast<std::int32_t>(m_scene->tiles.seed);
}

void c_scene_server_hooks::apply_handshake(std::int32_t seed)
{
    // The server's seed, into every part that keeps a copy: the weather's phase and the sea's
    // field then match the server's bit for bit. A world started before the handshake came has
    // its sea made again from the new seed.
    const auto world_seed = static_cast<std::uint32_t>(seed);
    c_scene& scene = *m_scene;
    // A repeated handshake with the same seed stops here, so a running sea is not started over.
    // Only the clock's and the tiles' copies are compared, so the copies must be changed together,
    // as below.
    if (scene.clock.world_seed == world_seed && scene.tiles.seed == world_seed)
        return;
    scene.seed_a = world_seed;
    scene.seed_b = world_seed;
    scene.tiles.seed = world_seed;
    scene.clock.world_seed = world_seed;
    scene.seed_sky_presentation(world_seed);
    // A sea that has not started is left alone. It comes after the tiles' seed is set and takes
    // their island mask by pointer.
    if (scene.ocean.started())
        scene.ocean.start(world_seed, &scene.tiles.island_mask);
}

// The one counter goes to both the clock and the weather, so the two start from the same tick.
void c_scene_server_hooks::set_clock_counter(std::uint32_t counter)
{
    m_scene->clock.total_ticks = static_cast<std::int32_t>(counter);
    m_scene->clock.counter_from_join = true;
    m_scene->game_data.weather = counter;
}

void c_scene_server_hooks::update_vehicle_records()
{
    m_scene->vehicle_registry.update_from_vehicles(m_scene->vehicles);
}

namespace
{

// Ticks between two looks at which offline characters sleep or wake.
constexpr std::uint32_t offline_rest_period_ticks = 60;

// What the streaming reaches of the server's world beyond the scene's records.
class server_streaming_world final : public streaming_world
{
public:
    // Holds references only. vehicle_streaming_update makes one on its stack for a single pass, so
    // nothing may keep a pointer to it afterwards.
    server_streaming_world(c_scene& scene, c_addon_notifications& addons, c_scene_peer_session& session)
        : m_scene(scene), m_addons(addons), m_session(session)
    {
    }

    // One active tile that is not simulating yet makes the whole answer false; with no active
    // tiles the answer is true.
    [[nodiscard]] bool tiles_ready() const override
    {
        for (const c_pseudo_data_tile* tile : m_scene.tiles.active_tiles)
        {
            if (!tile->is_simulating())
                return false;
        }
        return true;
    }
    // The id's meaning depends on the kind: the two object kinds fill object_id, any other kind
    // fills vehicle_id. A new object kind must be added to this test, or its id would be reported
    // as a vehicle's.
    void notify(std::int32_t kind, std::uint32_t id) override
    {
        script_event event;
        event.kind = kind;
        if (kind == script_event_object_load || kind == script_event_object_unload)
            event.object_id = id;
        else
            event.vehicle_id = id;
        m_addons.queue_script_event(event);
    }
    void on_vehicle_despawn(std::uint32_t vehicle_id, std::int32_t peer_id) override
    {
        m_addons.playlists_on_vehicle_despawn(vehicle_id, peer_id);
    }
    // The terms come from two places: the map kind and editability from the loaded entry, the edit
    // grid from the registry record. The entry may have no vehicle, in which case the fill runs
    // over an empty list with the same terms. Shortages are reported to the session.
    void fill_first_spawn(vehicle_local_entry& entry, const vehicle_registry_record& record) override
    {
        first_spawn_fill_terms terms;
        terms.infinite_money = game_settings_get().infinite_money;
        terms.has_edit_grid_id = !record.edit_grid_id.is_empty();
        terms.map_kind = entry.map_kind;
        terms.is_editable = entry.is_editable != 0;
        terms.edit_grid_position = record.edit_grid_position;
        const first_spawn_shortages shortages =
            entry.vehicle != nullptr ? first_spawn_fill_vehicle(*entry.vehicle, terms, m_scene.tile_stock)
                                     : first_spawn_fill({}, terms, m_scene.tile_stock);
        warn_first_spawn_shortages(m_session, shortages);
    }
    // Clamped before the cast: a balance of -50 would otherwise turn into 4294967246 and pay for
    // anything. It reads as 0 instead.
    [[nodiscard]] std::uint32_t currency() const override
    {
        return static_cast<std::uint32_t>(std::max(0, m_scene.game_data.currency.load()));
    }
    [[nodiscard]] std::uint32_t research_points() const override
    {
        return static_cast<std::uint32_t>(std::max(0, m_scene.game_data.research_points));
    }

private:
    c_scene& m_scene;
    c_addon_notifications& m_addons;
    c_scene_peer_session& m_session;
};

} // namespace

// Needs both a built world and a peer session. m_platform is not checked because build sets it
// before m_built.
void c_scene_server_hooks::vehicle_streaming_update(std::uint64_t network_tick, c_addon_notifications& addons)
{
    if (!m_built || !m_peers)
        return;
    const std::vector<streaming_peer> peers = streaming_peers_of(*m_peers);
    server_streaming_world world(*m_scene, addons, *m_peers);
    c_scene_ropes& ropes = m_scene->ropes;
    // The context refers to the local peer list, the local world object and the ropes captured by
    // reference, so it is good for this one update call only.
    streaming_context context{peers,
                              m_scene->vehicle_registry,
                              m_scene->vehicles,
                              m_platform->file_lock(),
                              &m_scene->physics,
                              &m_scene->game_data,
                              &m_scene->definitions,
                              [&ropes](std::uint32_t id, vx_aabbd& box)
                              { return ropes.get_vehicle_link_bounds(box, id); }};
    context.objects = &m_scene->objects;
    context.session = m_peers.get();
    context.map = &m_scene->map_vehicles;
    context.rope_store = &ropes;
    context.zones = &m_scene->addon_zones;
    context.world = &world;
    context.log = m_log ? &*m_log : nullptr;
    context.network_tick = network_tick;
    context.dedicated = is_dedicated_server();
    context.seasonal_flags = game_settings_seasonal_event_flags();
    m_scene->streaming.update(context);
}

// Unlike the streaming pass this does not require a peer session; the wrapper is then made with a
// null one.
void c_scene_server_hooks::hopper_intake()
{
    if (!m_built)
        return;
    // The dedicated server is the authority.
    scene_vehicle_peers peers(m_peers.get(), true);
    m_intake.run(m_scene->layers, &peers, m_log ? &*m_log : nullptr);
}

void c_scene_server_hooks::maintain_registries()
{
    m_scene->maintain_voice_relays();
}

void c_scene_server_hooks::wait_physics_step()
{
    // The sample is stored only when the step gave one, so an empty result does not wipe a sample
    // not yet taken. A newer sample replaces an older one; the logic's tick picks it up through
    // take_wait_sample.
    if (std::optional<std::uint64_t> sample = m_scene->wait_physics_step())
    {
        m_wait_sample = sample;
    }
}

std::optional<vx_mat4d> c_scene_server_hooks::vehicle_body_transform(std::uint32_t vehicle_id,
                                                                     std::uint32_t body) const
{
    vx_mat4d transform;
    if (!m_scene->vehicles.get_body_transform(vehicle_id, body, transform))
        return std::nullopt;
    return transform;
}

void c_scene_server_hooks::load_received_vehicle(c_network_message_server_to_client_set_vehicle_data& message)
{
    (void)m_scene->vehicles.apply_set_vehicle_data(message, &m_scene->physics, &m_scene->game_data,
                                                   &m_scene->definitions);
}

// Gives back the position of the character's record, which need not be the spawn position passed
// in. Empty without a session or when no character could be attached.
std::optional<vx_vec3d> c_scene_server_hooks::attach_peer_character(std::uint16_t peer_id,
                                                                    const vx_vec3d& spawn_position)
{
    if (!m_peers)
    {
        return std::nullopt;
    }
    const c_object_record* record = m_scene->attach_peer_character(*m_peers, peer_id, spawn_position);
    if (record == nullptr)
    {
        return std::nullopt;
    }
    return record->position();
}

std::optional<c_join_object> c_scene_server_hooks::peer_character(std::uint16_t peer_id)
{
    if (!m_peers)
    {
        return std::nullopt;
    }
    c_object_record* record = find_peer_character(*m_peers, peer_id);
    if (record == nullptr)
    {
        return std::nullopt;
    }
    c_join_object character;
    character.object_id = record->id;
    (void)record->write_binary_snapshot(character.snapshot);
    return character;
}

// Settles the character of a player who left. offline_since is a running number, not a time: of
// two characters with 4 and 7, the one with 4 left first. A record without a live object is still
// numbered and marked, so it counts as offline too.
void c_scene_server_hooks::settle_departed_character(c_object_record& character, bool despawn)
{
    if (despawn)
    {
        // Only a character that exists goes; the record is removed with it.
        if (character.live_object)
        {
            // Detached while the live object still exists and before the record is marked, since a
            // removed record is later deleted by the streaming pass.
            character_detach_all(m_scene->physics, *character.live_object);
            character.mark_removed();
        }
        return;
    }
    // Left behind, at rest, kept for its player's return; the oldest over the limit go.
    character.offline_since = ++m_departures;
    if (character.live_object)
    {
        // Attachments go first, then the character is marked as without a player, and only then is
        // its physics bound again for a body that moves by itself.
        character_detach_all(m_scene->physics, *character.live_object);
        character.live_object->without_player = 1;
        // No player moves it any more: it walks (and falls) by itself.
        character_physics_rebind(m_scene->physics, character, false);
        // The rest check runs in this tick, not up to a second later: with nobody left near, the
        // tiles under it unload, and awake it would fall through their ground meanwhile.
        m_rest_countdown = 0;
    }
    // Set on the record as well as on the live object, so the mark is there even when no live
    // object exists.
    character.without_player = 1;
    // Runs after this character is marked, so it counts towards the limit itself. With a limit of
    // 3, a fourth departure sends away the one that left first.
    for (const offline_character_despawn& gone : bound_offline_characters(*m_scene, m_offline_limit))
    {
        if (m_log)
            (void)m_log->write("offline characters", offline_despawn_line(gone, m_offline_limit));
    }
}

void c_scene_server_hooks::rest_offline_characters()
{
    // After a look the countdown is 60, so the next 60 calls only count down and the one after
    // them looks again. settle_departed_character sets it to 0 to have the look on the next call.
    if (m_rest_countdown > 0)
    {
        --m_rest_countdown;
        return;
    }
    // Returns before the countdown is set again, so it stays at 0 and the first call with a built
    // world and a session looks at once.
    if (!m_built || !m_peers)
        return;
    m_rest_countdown = offline_rest_period_ticks;
    (void)::rest_offline_characters(*m_scene, streaming_peers_of(*m_peers));
}

// The wave goes through the same message form as the spawn event, whose value slots have no
// telling names. The mapping below must match the slots that ocean_event_to_message fills; change
// both together.
void c_scene_server_hooks::join_ocean_event(c_join_world& join)
{
    c_server_to_client_event_spawn_rogue_wave wave;
    ocean_event_to_message(m_scene->ocean.event, wave);
    join.rogue_wave_origin = wave.origin;
    join.rogue_wave_timer = wave.value_a;
    join.rogue_wave_state = wave.value_b;
    join.rogue_wave_magnitude = wave.value_c;
    join.rogue_wave_target_magnitude = wave.value_d;
    join.rogue_wave_start = wave.value_e;
    join.rogue_wave_kind = wave.value_f;
}

// Gives the targets the weather moves towards, not its present values. The order is rain, fog,
// wind and wind direction, and a reader has to index it the same way.
std::array<float, 4> c_scene_server_hooks::join_weather_parameters() const
{
    const c_scene_weather& weather = m_scene->weather;
    return {weather.rain_target, weather.fog_target, weather.wind_target, weather.wind_direction};
}

// Each part is written into a binary archive of its own, so one that fails does not spoil the
// others. A world not yet built yields the rope lists alone.
c_join_environment c_scene_server_hooks::join_environment()
{
    c_join_environment environment;
    if (m_built)
    {
        m_scene->write_tree_states(environment.tree_states);
        m_scene->write_oil_spill_state(environment.oil_spill_states);
        vx_archive layers(e_archive_mode::binary, true);
        m_scene->layers.sync(layers, layers.root());
        // When the copy fails the field is destroyed, so the peer gets an empty part instead of a
        // partly filled one. The same holds for each archive below.
        if (!layers.copy_output(environment.layers_state))
            environment.layers_state.destroy();
        vx_archive oil(e_archive_mode::binary, true);
        m_scene->oil.sync_chunk_state(oil, oil.root());
        if (!oil.copy_output(environment.oil_map_state))
            environment.oil_map_state.destroy();
        // The whole wildlife state goes into the field named birds_state.
        vx_archive wildlife(e_archive_mode::binary, true);
        m_scene->wildlife.serialise(wildlife, wildlife.root());
        if (!wildlife.copy_output(environment.birds_state))
            environment.birds_state.destroy();
        vx_archive volcanoes(e_archive_mode::binary, true);
        m_scene->sync_volcano_list(volcanoes, volcanoes.root());
        if (!volcanoes.copy_output(environment.volcanoes_state))
            environment.volcanoes_state.destroy();
        // The minerals travel in the field named scene_state.
        vx_archive minerals(e_archive_mode::binary, true);
        m_scene->minerals.serialise(minerals, minerals.root());
        if (!minerals.copy_output(environment.scene_state))
            environment.scene_state.destroy();
    }
    // The rope lists need no built world.
    vx_archive ropes(e_archive_mode::binary, true);
    m_scene->ropes.sync_rope_lists(ropes, ropes.root());
    if (!ropes.copy_output(environment.rope_states))
        environment.rope_states.destroy();
    return environment;
}

// Walks the live records only, so a stored object is not in the list.
vx_ring_array<c_join_object> c_scene_server_hooks::join_objects()
{
    vx_ring_array<c_join_object> objects;
    // Removed records are gone for the world: the streaming pass deletes them.
    for (c_object_record* record : m_scene->objects.live_records())
    {
        if (record->is_removed)
        {
            continue;
        }
        c_join_object object;
        object.object_id = record->id;
        (void)record->write_binary_snapshot(object.snapshot);
        objects.push_back(std::move(object));
    }
    return objects;
}

void c_scene_server_hooks::join_vehicles(c_server_to_client_event_list& events, c_peer_sent_state& sent)
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene->vehicles.entries)
    {
        const vehicle_registry_record* record = m_scene->vehicle_registry.find(entry->vehicle_id);
        // Skips vehicles still loading and those without a registry record, as the event is built
        // from the record and the entry together.
        if (!entry->is_ready() || record == nullptr)
        {
            continue;
        }
        events.push_back(make_add_vehicle_event(*record, *entry));
        // Opened in the same step as the event, so that the peer has a sent state for each vehicle
        // it is told of.
        sent.open_sent_vehicle_state(static_cast<std::int32_t>(record->id));
    }
}

vx_ring_array<c_join_research> c_scene_server_hooks::join_research()
{
    vx_ring_array<c_join_research> research;
    for (const vx_owned_ptr<research_entry>& entry : m_scene->definitions.local_research)
    {
        research.push_back(c_join_research{static_cast<std::uint32_t>(entry->type), entry->tech_id,
                                           entry->component_name, entry->ticks});
    }
    return research;
}

vx_ring_array<c_named_flag_entry> c_scene_server_hooks::join_inventory()
{
    // Multi-part children, items without research and hidden components are not listed.
    constexpr std::uint32_t unlisted = 0x80 | 0x800 | 0x20000000;
    vx_ring_array<c_named_flag_entry> inventory;
    for (const c_component_definition* definition : m_scene->definitions.definitions)
    {
        // Any one of the three bits is enough to leave a component out: flags of 0x880 give 0x880
        // under the mask and are skipped, flags of 0x100 give 0 and are listed. Locked components
        // are listed too, with their flag false.
        if ((definition->flags & unlisted) == 0)
        {
            inventory.push_back(c_named_flag_entry{definition->file_name, definition->is_unlocked != 0});
        }
    }
    return inventory;
}

// Of the scene's parts only the particles are told that another thread takes over the ticks.
void c_scene_server_hooks::ticks_change_thread()
{
    if (m_scene)
        m_scene->particles.hand_over_tick_thread();
}
