/*
 * Puts the scene behind the interfaces the game logic works through: most methods pass a call on
 * to one scene subsystem and convert its arguments or result. Several lists are gathered by a
 * count call and then read by index: vehicle_count fills what vehicle_at reads, and
 * character_count fills what character_at reads, along with the fires that sample_environment
 * hands out, so the count has to come first whenever the world has changed. Computer-driven seats
 * go through one reusable view that copies the seat's inputs in and writes them back on commit.
 * The session, the add-ons and several links may be absent, and the calls that test for them then
 * do nothing or report no result.
 */
#include "game/logic/c_logic_scene_world.h"

#include "definitions/c_component_definition.h"
#include "definitions/component_unlock_all.h"
#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_live_objects.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/script_operations.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include "net/messages/network_roles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

namespace
{

// Group and mask for the rays of ray_cast_closest and first_ground_hit. third_person_hit_distance
// casts with physics_all_groups instead, so the two kinds of query need not hit the same objects.
constexpr std::int32_t event_ray_group = 127;
constexpr std::int32_t event_ray_mask = 255;

} // namespace

// m_held_things is given m_attachments, so the class has to declare m_attachments first: members
// are initialised in declaration order, whatever the order of this list. The session may be null,
// and tile_activity_step tests for that.
c_logic_scene_world::c_logic_scene_world(c_scene& scene, c_scene_peer_session* session)
    : m_scene(scene), m_session(session), m_script_peers(session), m_ai_world(scene),
      m_sea_animals(scene, session), m_attachments(scene), m_held_things(scene, session, m_attachments),
      m_view(scene), m_handheld(scene, session), m_creatures(scene)
{
}

c_logic_scene_world::~c_logic_scene_world()
{
    // run_scripts hands the add-ons the addresses of m_script_peers and of the log inside
    // m_script_log. Both are members and end with this object, while the add-ons belong to the
    // scene side, so they are told to drop the two here. The log pointer is null when run_scripts
    // never ran.
    if (m_scene.addons != nullptr)
        m_scene.addons->forget(&m_script_peers, m_script_log ? &*m_script_log : nullptr);
}

void c_logic_scene_world::reload_particles()
{
    // The lock from the links is preferred and the scene's tile lock is the fallback. With
    // neither, the definitions are left as they are, since the files are read only under a lock.
    vx_fair_mutex* lock = links.file_lock != nullptr ? links.file_lock : m_scene.tile_file_lock;
    if (lock != nullptr)
        m_scene.particles.load_definitions(*lock);
}

void c_logic_scene_world::run_scripts()
{
    // The console until the scene has its log.
    if (!m_script_log)
        m_script_log.emplace(log_or_console(m_scene.tile_log));
    // The log is created once and stays in place inside the optional, so this address is the same
    // on each call and is the one the destructor later passes to forget.
    rate_limited_log* const log = &*m_script_log;
    if (m_scene.addons == nullptr)
        return;
    // The script operators' clock rate wins when they exist. Without them the rate is
    // fast_forward_rate while fast forward is on and 1 otherwise.
    const std::int64_t rate = m_scene.script_operators != nullptr
                                  ? m_scene.script_operators->environment.get_clock_rate()
                              : m_scene.clock.fast_forward != 0 ? c_world_clock::fast_forward_rate
                                                                : 1;
    m_scene.addons->run_script_phase(
        m_scene, log, m_scene.script_session != nullptr ? m_scene.script_session : &m_script_peers, rate);
}

void c_logic_scene_world::update_object_records(bool is_authority)
{
    // Computer-driven characters are steered by the authority alone; elsewhere this returns before
    // touching a record.
    if (!is_authority)
        return;
    const ai_drive_context context{m_ai_world, m_session, &m_scene.physics, debug_view_flags};
    for (c_object_record* record : m_scene.objects.live_records())
    {
        // Passes only computer-driven characters that have a live object and are attached to a
        // vehicle seat. A character on foot is skipped, since there is no seat whose inputs could
        // be driven.
        if (record->type != dynamic_object_type_character || !record->is_ai || !record->live_object ||
            !record->attach_state.vehicle_seat.is_attached)
            continue;
        ai_character_drive_seat(context, *record);
    }
}

// Returns a pointer to the one m_seat_view this object holds, so the result describes the seat
// only until the next find_seat call binds another. Finish with a seat, including commit_inputs,
// before asking for the next.
c_ai_seat_view* c_logic_scene_world::scene_ai_world::find_seat(const c_vehicle_attachment& attachment)
{
    c_scene_vehicle_component_base* component = m_scene.vehicles.find_component(
        attachment.vehicle_id, attachment.body_index, attachment.voxel_position);
    c_scene_vehicle_component_seat* seat = component != nullptr ? component->as_seat() : nullptr;
    const vehicle_local_entry* entry = m_scene.vehicles.get_entry(attachment.vehicle_id);
    // The entry has to be ready and have bodies, because bind reads the vehicle and its body 0
    // without testing for them.
    if (seat == nullptr || entry == nullptr || !entry->is_ready_with_bodies())
        return nullptr;
    m_seat_view.bind(*seat, *entry);
    return &m_seat_view;
}

void c_logic_scene_world::seat_ai_view::bind(c_scene_vehicle_component_seat& seat,
                                             const vehicle_local_entry& entry)
{
    // The view keeps plain pointers to the seat and the entry and owns neither, so it must not be
    // used after the vehicle is unloaded. The inputs are copied into m_inputs; changes made there
    // reach the seat only through commit_inputs.
    m_seat = &seat;
    m_entry = &entry;
    m_inputs.ai_type = seat.ai_type;
    std::copy(seat.axis_inputs.begin(), seat.axis_inputs.end(), m_inputs.axis_input.begin());
    m_inputs.direct_input = seat.analog_input != 0;
    m_inputs.trigger_input = seat.trigger_input != 0;
    // This loop runs over the view's hotkeys and the one in commit_inputs over the seat's, so the
    // two arrays have to keep the same length. The same goes for the axis arrays, since std::copy
    // does not check the room at its destination.
    for (std::size_t k = 0; k < m_inputs.hotkey_input.size(); ++k)
        m_inputs.hotkey_input[k] = seat.hotkey_inputs[k] != 0;

    const c_scene_vehicle& vehicle = *entry.vehicle;
    // Cleared first because the view is reused: when body 0 has no physics object the velocities
    // below are not written, and those of the previously bound seat would otherwise remain.
    m_vehicle = {};
    m_vehicle.vehicle_id = entry.vehicle_id;
    m_vehicle.transform = vehicle.transform;
    m_vehicle.ticks_alive = vehicle.tick_count;
    m_vehicle.body_transform = vehicle.body_world_transform(0);
    if (const vx_physics_scene_object* object = vehicle.bodies.at(0)->physics_object)
    {
        m_vehicle.linear_velocity = object->linear_velocity;
        m_vehicle.angular_velocity = object->angular_velocity;
    }
}

bool c_logic_scene_world::seat_ai_view::has_occupant() const
{
    return m_seat != nullptr && m_seat->is_occupied();
}

std::optional<ai_aim_part> c_logic_scene_world::seat_ai_view::aim_part() const
{
    if (m_seat == nullptr)
        return std::nullopt;
    // A gunner aims with the seat's linked weapon and a designator with its linked camera. Other
    // kinds have nothing to aim, and neither does a seat without the link, so both end in nullopt.
    const c_scene_vehicle_component_base* part = m_seat->ai_type == ai_type_gunner ? m_seat->linked_weapon
                                                 : m_seat->ai_type == ai_type_designator
                                                     ? m_seat->linked_camera
                                                     : nullptr;
    if (part == nullptr || part->body == nullptr)
        return std::nullopt;
    const c_scene_vehicle_body& body = *part->body;
    vx_mat4d local;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            local.at(row, column) = static_cast<double>(part->orientation.at(row, column));
    // A voxel is 0.25 units wide, and the offset is measured from the centre of mass. A part at
    // voxel x = 8 on a body whose centre of mass has x = 0.5 gets 8 * 0.25 - 0.5 = 1.5.
    local.set_translation(vx_vec3d(part->voxel_position.x * 0.25 - body.centre_of_mass.x,
                                   part->voxel_position.y * 0.25 - body.centre_of_mass.y,
                                   part->voxel_position.z * 0.25 - body.centre_of_mass.z));
    ai_aim_part result;
    // The body's own physics transform comes first, so a part on a turning body follows that body.
    // The vehicle transform taken by bind stands in when the body has no physics object.
    result.world_transform =
        (body.physics_object != nullptr ? body.physics_object->get_transform() : m_vehicle.transform) * local;
    result.weapon_kind = part->definition != nullptr ? part->definition->weapon_type : 0;
    return result;
}

void c_logic_scene_world::seat_ai_view::commit_inputs()
{
    if (m_seat == nullptr)
        return;
    c_scene_vehicle_component_seat& seat = *m_seat;
    // A NaN or infinite axis is written as 0 so that it does not get into the seat's state. Finite
    // values pass through unchanged and are not clamped here.
    for (std::size_t i = 0; i < seat.axis_inputs.size(); ++i)
        seat.axis_inputs[i] = std::isfinite(m_inputs.axis_input[i]) ? m_inputs.axis_input[i] : 0.0f;
    seat.analog_input = m_inputs.direct_input ? 1 : 0;
    seat.trigger_input = m_inputs.trigger_input ? 1 : 0;
    for (std::size_t k = 0; k < seat.hotkey_inputs.size(); ++k)
        seat.hotkey_inputs[k] = m_inputs.hotkey_input[k] ? 1 : 0;
}

c_scene_vehicle_component_base* c_logic_scene_world::find_vehicle_component(std::uint32_t vehicle_id,
                                                                            std::uint32_t body_index,
                                                                            const vx_vec3i& voxel)
{
    return m_scene.vehicles.find_component(vehicle_id, body_index, voxel);
}

bool c_logic_scene_world::scene_ai_world::find_character(std::int32_t object_id, vx_vec3d& position,
                                                         vx_vec3& velocity)
{
    // Negative ids are refused before the cast, since -1 would turn into 4294967295 and be looked
    // up as a real id. On a false return neither output has been written.
    if (object_id < 0)
        return false;
    const c_object_record* record = m_scene.objects.find_record(static_cast<std::uint32_t>(object_id));
    if (record == nullptr || !record->live_object || record->type != dynamic_object_type_character)
        return false;
    position = record->transform.translation();
    c_scene_object& live = *record->live_object;
    const c_scene_object_character* character = live.as_character();
    // A character moves by its capsule body, so its speed is read from there; a live object that
    // does not present itself as a character uses its general physics object. With no body at all
    // the velocity is zero and the call still succeeds.
    const vx_physics_scene_object* body =
        character != nullptr ? character->capsule_body : live.physics_object;
    velocity = body != nullptr ? body->linear_velocity : vx_vec3{};
    return true;
}

bool c_logic_scene_world::scene_ai_world::find_vehicle_position(std::int32_t vehicle_id, vx_vec3d& position)
{
    if (vehicle_id < 0)
        return false;
    // The position comes from the registry record and not from the container entry that find_seat
    // uses, so this lookup does not ask whether the entry is ready.
    const vehicle_registry_record* record =
        m_scene.vehicle_registry.find(static_cast<std::uint32_t>(vehicle_id));
    if (record == nullptr)
        return false;
    position = record->transform.translation();
    return true;
}

bool c_logic_scene_world::physics_step_pending()
{
    return m_scene.physics_pending != 0 || m_scene.physics_step_unread();
}

std::optional<std::uint64_t> c_logic_scene_world::wait_physics_step()
{
    return m_scene.wait_physics_step();
}

void c_logic_scene_world::execute_physics_commands()
{
    // Never while a step runs, and only once the world exists.
    if (m_scene.physics_pending == 0 && m_scene.physics.simulation().has_world())
    {
        m_scene.physics.execute_events();
    }
}

void c_logic_scene_world::read_back_physics()
{
    m_scene.read_back_physics_step();
}

void c_logic_scene_world::add_debug_damage_rays()
{
    // The queries may not run while a step runs.
    (void)m_scene.wait_physics_step();
    (void)m_scene.damage_queues.cast_debug_damage_rays(m_scene.objects.live_records(), m_scene.physics,
                                                       m_scene.vehicles);
}

logic_currency c_logic_scene_world::currency()
{
    return {m_scene.game_data.currency, m_scene.game_data.research_points};
}

std::uint32_t c_logic_scene_world::character_count()
{
    // Both lists are rebuilt from nothing on each call. The character pointers are not owned and
    // hold only as long as the live objects do, so call this again after characters have come or
    // gone and before using character_at.
    m_characters.clear();
    for (c_object_record* record : m_scene.objects.live_records())
    {
        if (record->type != dynamic_object_type_character || !record->live_object)
            continue;
        if (c_scene_object_character* character = record->live_object->as_character())
        {
            // A live object made outside the scene's spawn is bound on first sight.
            if (character->logic_state.object_id == 0)
                bind_character_logic(*character, *record, m_scene.particles.fire_effects);
            m_characters.push_back(character);
        }
    }
    m_fires.clear();
    // The fires are flattened into plain values once here, skipping empty slots, so that
    // sample_environment can give the same list to each character without walking the scene's
    // nodes again.
    for (const vx_shared_ptr<world_fire_node>& fire : m_scene.layers.fires)
    {
        if (fire)
            m_fires.push_back({fire->position, fire->radius, fire->intensity, fire->armed});
    }
    return static_cast<std::uint32_t>(m_characters.size());
}

c_scene_object_character& c_logic_scene_world::character_at(std::uint32_t index)
{
    // A caller that asks past the listing gets a detached character.
    return index < m_characters.size() ? *m_characters[index] : m_no_character;
}

c_object_record* c_logic_scene_world::find_object_record(std::uint32_t object_id)
{
    // Id 0 means no object and is answered without a search, matching character_count, where a
    // logic id of 0 marks a character that is not bound yet.
    return object_id != 0 ? m_scene.objects.find_record(object_id) : nullptr;
}

c_scene_object_character* c_logic_scene_world::find_live_character(std::uint32_t object_id)
{
    return m_scene.objects.find_live_character(object_id);
}

void c_logic_scene_world::ignite_nearest_tree(const vx_vec3d& position, float radius)
{
    // tree_services belongs to the scene, so the session is put into it right before the trees are
    // handed it. extinguish_all_trees does the same.
    m_scene.tree_services.session = m_session;
    (void)m_scene.trees.ignite_nearest_tree(position, radius, &m_scene.tree_services, &m_scene.particles);
}

void c_logic_scene_world::extinguish_all_trees()
{
    m_scene.tree_services.session = m_session;
    m_scene.trees.extinguish_all(&m_scene.tree_services);
}

void c_logic_scene_world::sample_environment(const c_scene_object_character& character,
                                             character_environment_sample& sample)
{
    const vx_vec3d position = character.position();
    const vx_vec3d eyes = character.eye_position(false, true);
    // The sea level is taken at the eyes and not at the character's position, since the two can
    // lie over different points of the waves. The other samples use the position.
    sample.sea_surface = m_scene.ocean.surface_height_at(eyes);
    weather_sample weather;
    m_scene.weather.sample(weather, position, true);
    sample.rain = weather.rain;
    sample.air_temperature = m_scene.weather.get_temperature(position, false);
    sample.felt_temperature = m_scene.vehicle_services.temperature_at(position);
    sample.radiation = m_scene.layers.radiation_at(position);
    sample.forest_fire_exposure = m_scene.trees.fire_exposure_in_radius(position, forest_fire_reach);
    sample.volcanic_heat = m_scene.volcanoes.volcanic_heat_at(position);
    // Overlapping zones do not add up; the warmest one counts. Standing in zones of 2 and 5 gives
    // 5, and standing in none gives 0.
    float warmth = 0.0f;
    for (const heat_zone& zone : m_scene.layers.heat_zones)
    {
        if (zone.contains(position))
            warmth = std::max(warmth, zone.warmth);
    }
    sample.heat_zone_warmth = warmth;
    sample.fires = m_fires;
}

vx_ring_array<presence_zone>* c_logic_scene_world::presence_zones()
{
    return &m_scene.layers.presence_zones;
}

float c_logic_scene_world::clock_rate()
{
    // A rate below 1 is raised to 1, so a clock standing at 0 still yields 1.0 and callers can
    // multiply or divide by the result.
    return static_cast<float>(std::max(m_scene.clock.rate, 1));
}

c_scene_object* c_logic_scene_world::find_tile_object(const vx_vec3d& position, std::uint32_t index)
{
    const c_pseudo_data_tile* tile = m_scene.tiles.find_tile_at_position(position);
    // The lookup takes a signed id. An index above 2147483647 would become negative in the cast,
    // so it is refused along with 0 and with tiles whose data is not present.
    if (tile == nullptr || !tile->data || index == 0 ||
        index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    return tile->data->definition.find_object_by_id(static_cast<std::int32_t>(index));
}

std::optional<logic_tile_info> c_logic_scene_world::tile_info(const vx_vec3d& position)
{
    const c_pseudo_data_tile* tile = m_scene.tiles.find_tile_at_position(position);
    if (tile == nullptr)
        return std::nullopt;
    // The cell packed as a tile key: x in the low 32 bits, z in the high.
    const std::uint64_t key = static_cast<std::uint32_t>(tile->x) |
                              (static_cast<std::uint64_t>(static_cast<std::uint32_t>(tile->z)) << 32);
    // Both coordinates went through 32 unsigned bits before being joined, so a negative x does not
    // spread its sign into the z half: x = -1 and z = 2 give the key 0x2FFFFFFFF.
    return logic_tile_info{tile->is_purchasable, tile->purchased, tile->purchase_cost, key};
}

bool c_logic_scene_world::has_edit_grid(const vx_vec3d& position, std::uint32_t id)
{
    c_scene_object* object = find_tile_object(position, id);
    return object != nullptr && object->as_edit_grid() != nullptr;
}

float c_logic_scene_world::third_person_hit_distance(const vx_vec3d& origin, const vx_vec3& direction,
                                                     float length, bool)
{
    vx_vec3d point;
    vx_physics_scene_object* object = nullptr;
    // The direction is scaled as it comes, so it has to be of unit length for `length` to be the
    // true reach: a direction of length 2 would cast twice as far. When nothing is hit the full
    // `length` is returned, which looks the same as a hit at the very end.
    const vx_vec3d end =
        origin + vx_vec3d(direction.x, direction.y, direction.z) * static_cast<double>(length);
    if (m_scene.physics.ray_cast_closest({origin, end}, point, object, physics_all_groups,
                                         physics_all_groups))
    {
        return static_cast<float>(point.distance(origin));
    }
    return length;
}

vx_vec3d c_logic_scene_world::seat_body_position(const c_scene_object_character&)
{
    return {};
}

std::uint32_t c_logic_scene_world::animal_count()
{
    return m_scene.wildlife.fish.size();
}

logic_motion_source c_logic_scene_world::animal_at(std::uint32_t index)
{
    // The index has to be below animal_count, and the returned record points into the fish itself,
    // so it lasts no longer than the fish does.
    c_fish& fish = *m_scene.wildlife.fish.at(index);
    // The motion record keeps a pose of its own, so it is brought up to date from the fish's
    // transform on each read. Without this a broadcast would send the pose stored by the last
    // read. The fish's scale serves as the radius its distance is reduced by.
    fish.motion.state.position = fish.transform.translation();
    fish.motion.state.rotation = fish.transform.to_mat3();
    return {fish.uid, &fish.motion, fish.scale};
}

void c_logic_scene_world::post_physics_step(std::uint32_t rate)
{
    m_scene.post_physics_step(rate);
}

void c_logic_scene_world::world_tick(const logic_world_tick_args& args)
{
    c_scene_tick_arguments arguments;
    arguments.session = m_session;
    arguments.viewer_position = args.view_position;
    arguments.view_distance = args.view_distance;
    arguments.paused = args.is_simulation_paused;
    arguments.reference_tick = args.last_tick;
    arguments.network_tick = args.network_tick;
    arguments.requests = links.requests;
    // Gives the tick the handler through which oil requests, oil spills and vehicle despawns come
    // back; the last two go on to the add-ons when there are any.
    arguments.script_operations = &m_oil_reports;
    m_scene.tick(arguments);
}

void c_logic_scene_world::oil_reports::handle_oil_request(const oil_spill_request& request, float x, float z,
                                                          c_scene& scene)
{
    scene.oil.add_at({static_cast<double>(x), 0.0, static_cast<double>(z)}, request.amount, -1);
}

void c_logic_scene_world::oil_reports::report_oil_spill(const oil_spill_change& change)
{
    if (m_links.addons != nullptr)
        m_links.addons->playlists_on_oil_spill(change.cell_x, change.cell_z, change.change, change.amount,
                                               change.source_id);
}

void c_logic_scene_world::oil_reports::vehicle_despawned(std::uint32_t vehicle_id)
{
    if (m_links.addons != nullptr)
        m_links.addons->playlists_on_vehicle_despawn(vehicle_id, -1);
}

void c_logic_scene_world::tile_activity_step()
{
    if (m_session != nullptr)
        m_scene.tile_activity_step(*m_session);
}

void c_logic_scene_world::tree_update()
{
    m_scene.trees.activate_physics_near_vehicles(m_scene.physics, m_scene.tree_services);
}

void c_logic_scene_world::trees_near(const vx_vec3d& position)
{
    m_scene.trees.activate_physics_near_point(position, m_scene.physics);
}

void c_logic_scene_world::prepare_physics_step(std::uint64_t network_tick)
{
    m_scene.prepare_physics_step(network_tick);
}

void c_logic_scene_world::apply_physics_results()
{
    m_scene.apply_physics_results();
}

bool c_logic_scene_world::local_player_transform(vx_mat4d& transform)
{
    // Without a local player the output is left untouched, so callers have to look at the result
    // before using the transform.
    if (m_scene.local_player == nullptr)
    {
        return false;
    }
    transform = m_scene.local_player->transform;
    return true;
}

void c_logic_scene_world::fill_time_and_date(c_event_logic_to_game_set_time_and_date& event)
{
    const c_world_clock_time time = m_scene.clock.get_time();
    event.minute = time.minute;
    event.hour = time.hour;
    event.day = time.day;
    event.month = time.month;
    event.year = time.year;
    event.time_of_day = m_scene.clock.time_of_day();
}

std::uint32_t c_logic_scene_world::vehicle_count()
{
    // Gathered afresh every broadcast; the storage stays for the next.
    m_vehicles.clear_keeping_storage();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene.vehicles.entries)
    {
        // Only ready entries are listed, so an index here is not an index into the container: with
        // entries ready, loading, ready, index 1 is the third entry. References from vehicle_at go
        // stale at the next vehicle_count, which refills the list.
        if (entry->is_ready())
            m_vehicles.push_back(entry_vehicle(*entry));
    }
    return m_vehicles.size();
}

void c_logic_scene_world::entry_vehicle::prefetch(std::uint32_t distance) const
{
    // Each distance reads only what the one before fetched: the vehicle, its body list, the
    // bodies, then their physics objects and peer entries.
    const c_scene_vehicle* vehicle = m_entry->vehicle.get();
    // At 4 the vehicle itself may not be in the cache yet, so the function leaves before reading
    // its body list; reading it would wait for the very memory being fetched. A null vehicle may
    // take this path too, because a prefetch of an invalid address does not fault.
    if (distance >= 4 || vehicle == nullptr)
    {
        __builtin_prefetch(vehicle);
        return;
    }
    for (std::uint32_t b = 0; b < vehicle->bodies.size(); ++b)
    {
        if (distance == 3)
        {
            // At 3 only the slot holding the body's pointer is fetched. The pointer is read one
            // step later, at 2, when its slot should have arrived.
            __builtin_prefetch(&vehicle->bodies.at(b));
            continue;
        }
        const c_scene_vehicle_body* body = vehicle->bodies.at(b).get();
        if (body == nullptr)
            continue;
        if (distance == 2)
        {
            // These take the addresses of the body's fields, which brings in the body's memory
            // without reading it. The pointer stored in physics_object is read only at distance 1.
            __builtin_prefetch(&body->physics_object);
            __builtin_prefetch(&body->motion.peer_entries);
            __builtin_prefetch(&body->moving_parts);
            continue;
        }
        __builtin_prefetch(body->physics_object);
        // The peer entries are fetched with 1 as the second argument, which asks for the memory in
        // a state ready for writing and not just for reading.
        const vx_ring_array<body_peer_entry>& entries = body->motion.peer_entries;
        for (std::uint32_t i = 0; i < entries.size(); ++i)
            __builtin_prefetch(&entries.at(i).peer_id, 1);
    }
}

c_logic_vehicle& c_logic_scene_world::vehicle_at(std::uint32_t index)
{
    return m_vehicles.at(index);
}

vx_worker_pool* c_logic_scene_world::idle_pool()
{
    return m_scene.physics.idle_threads();
}

bool c_logic_scene_world::find_body_transform(std::uint32_t vehicle_id, std::uint32_t body_index,
                                              vx_mat4d& transform)
{
    return m_scene.vehicles.get_body_transform(vehicle_id, body_index, transform);
}

void c_logic_scene_world::push_request(vx_owned_ptr<c_client_to_server_request> request)
{
    // Without a queue the request is dropped: this function owns it and destroys it on return, and
    // the caller is not told.
    if (links.requests != nullptr)
        links.requests->push(std::move(request));
}

void c_logic_scene_world::start_save(const vx_string& name, bool wait)
{
    if (links.start_save)
        links.start_save(name, wait);
}

std::optional<vx_vec3d> c_logic_scene_world::ray_cast_closest(const vx_vec3d& from, const vx_vec3d& to)
{
    if (!m_scene.physics.simulation().has_world())
        return std::nullopt;
    vx_vec3d point;
    vx_physics_scene_object* object = nullptr;
    if (!m_scene.physics.ray_cast_closest({from, to}, point, object, event_ray_group, event_ray_mask))
        return std::nullopt;
    return point;
}

std::optional<double> c_logic_scene_world::first_ground_hit(const vx_vec3d& from, const vx_vec3d& to)
{
    // Stricter than ray_cast_closest: a pending step also gives no result. The caller cannot tell
    // that from a ray that met no ground, so nullopt must not be read as proof that nothing is
    // there.
    if (!m_scene.physics.simulation().has_world() || m_scene.physics_pending != 0)
        return std::nullopt;
    vx_ring_array<vx_physics_ray_hit> hits;
    m_scene.physics.ray_cast_all({from, to}, hits, event_ray_group, event_ray_mask);
    // The first hit that is not a vehicle body decides, in the order ray_cast_all lists them. With
    // a vehicle listed at height 12 and then terrain at 3, the vehicle is passed over and 3 is
    // returned.
    for (const vx_physics_ray_hit& hit : hits)
    {
        // Tile terrain keeps no owner record; a vehicle body's record starts with kind 1.
        const void* owner = hit.object != nullptr ? hit.object->user_data.load() : nullptr;
        // The kind is read before the record's real type is known, so whatever is stored in
        // user_data has to begin with its kind field.
        if (owner != nullptr && static_cast<const vehicle_body_tag*>(owner)->kind == 1)
            continue;
        return hit.point.y;
    }
    return std::nullopt;
}

vx_vec3 c_logic_scene_world::sample_wind(const vx_vec3d& position)
{
    // As the sky turns the field into its wind.
    weather_sample field;
    m_scene.weather.sample(field, position, false);
    // Maps strength 0..1 onto 0.0001..0.4: 0.5 gives 0.0001 + 0.3999 * 0.5 = 0.20005. The small
    // lower end keeps the vector from becoming zero in calm air, so it still carries a direction.
    const float speed = 0.0001f + (0.4f - 0.0001f) * field.wind_strength;
    // Direction 0 blows along +z, and a quarter turn (pi / 2) along -x. The wind has no vertical
    // part.
    return {-std::sin(field.wind_direction) * speed, 0.0f, std::cos(field.wind_direction) * speed};
}

float c_logic_scene_world::ocean_wave_scale(const vx_vec3d& position)
{
    return m_scene.ocean.wave_scale_at(position);
}

std::optional<float> c_logic_scene_world::tile_terrain_height(const vx_vec3d& position)
{
    const c_pseudo_data_tile* tile = m_scene.tiles.find_tile_at_position(position);
    if (tile == nullptr || !tile->data)
        return std::nullopt;
    return tile_terrain_height_at(*tile->data, position.x, position.z);
}

std::optional<vx_vec2i> c_logic_scene_world::pick_random_ocean_tile(const vx_vec3d& position, float, float)
{
    const std::optional<vx_vec2i> cell = tile_cell_at(position);
    // The cell is the one under the position itself and counts as ocean when no tile is found
    // there. A position that has a tile, or for which tile_cell_at gives no cell, yields nullopt.
    if (!cell || m_scene.tiles.find_tile_at_position(position) != nullptr)
        return std::nullopt;
    return cell;
}

void c_logic_scene_world::set_audio_volumes(float sounds, float environment, float music)
{
    m_scene.audio.sounds_volume = sounds;
    audio_environment_set_volume(m_scene.environment_audio, environment);
    // The music volume comes already as music x master; the clamp keeps it to 0..1 whatever the caller.
    audio_music_state_set_volume(*m_scene.audio_context.music, music, 1.0f);
}

void c_logic_scene_world::unlock_all_islands()
{
    game_settings_get().unlock_all_islands = true;
}

void c_logic_scene_world::unlock_all_components()
{
    game_settings_get().unlock_all_components = true;
    // refresh_unlocks ends with the category lists rebuilt.
    m_scene.definitions.refresh_unlocks(m_scene.game_data.unlocked_components,
                                        m_scene.game_data.unlocked_research);
}

// The leading :: in the body picks the free function of the same name; without it the name would
// resolve to this method, which takes no arguments.
void c_logic_scene_world::unlock_all_component_definitions()
{
    (void)::unlock_all_component_definitions(m_scene.definitions, m_scene.game_data.unlocked_components,
                                             m_scene.game_data.unlocked_research);
}

bool c_logic_scene_world::create_object_record(std::int32_t type, const vx_mat4d& transform)
{
    // Dynamic objects only: no characters, nothing transient, nothing past the last kind.
    if (type < dynamic_object_type_crate || type > dynamic_object_type_drill_rod ||
        type == dynamic_object_type_transient)
        return false;
    (void)m_scene.objects.create_object_record(transform, static_cast<e_dynamic_object_type>(type));
    return true;
}

void c_logic_scene_world::spawn_addon_location(const c_event_game_to_logic_spawn_addon_location& event)
{
    if (links.spawn_addon_location)
        links.spawn_addon_location(m_scene, event);
}

void c_logic_scene_world::clear_radiation()
{
    m_scene.layers.clear_radiation();
}

void c_logic_scene_world::add_oil(const vx_vec3d& position, float amount)
{
    // The request is only queued, under the oil's own lock, and the spill is not changed in this
    // call. The height is dropped, and x and z are narrowed to float.
    const std::lock_guard guard(m_scene.oil.lock);
    m_scene.oil.pending_requests.push_back(
        {static_cast<float>(position.x), static_cast<float>(position.z), amount});
}

bool c_logic_scene_world::read_user_file(const vx_string& path, vx_string& text)
{
    // False covers both a missing file lock and a failed read. The lock is tested first because it
    // is dereferenced for the read.
    return links.file_lock != nullptr && read_user_text(*links.file_lock, path, text);
}

void c_logic_scene_world::delete_save(const vx_string& name)
{
    if (links.file_lock != nullptr)
        delete_user_directory(*links.file_lock, vx_string_concat(vx_string("saves/"), name));
}

std::uint64_t c_logic_scene_world::time_now_ms()
{
    // A steady clock does not jump when the system time is set, so differences between two calls
    // are reliable. The value itself is not a date and means nothing outside this run of the
    // machine.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

float c_logic_scene_world::time_of_day()
{
    return m_scene.clock.time_of_day();
}

bool c_logic_scene_world::is_rogue_mode()
{
    return game_settings_difficulty().rogue_mode;
}

vx_string c_logic_scene_world::rogue_save_name()
{
    return m_scene.game_data.rogue_mode_save;
}

void c_logic_scene_world::set_drill_speed(float speed)
{
    // NaN fails both comparisons below and would end up with the highest factor, so it is turned
    // away here together with the infinities.
    if (!std::isfinite(speed))
        return;
    // The speed picks one of three steps: 2.9 gives 1, 3 and 7.4 give 5, and 7.5 or more gives 10.
    // The factor is written only to well heads that are loaded now, so one loaded later is not
    // affected until the next call.
    const float factor = speed < 3.0f ? 1.0f : (speed < 7.5f ? 5.0f : 10.0f);
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene.vehicles.entries)
    {
        if (!entry || !entry->vehicle)
            continue;
        for (const auto& body : entry->vehicle->bodies)
        {
            for (c_scene_vehicle_component_dynamic_base* component : body->dynamic_components)
            {
                c_scene_vehicle_component_oil_rig* rig = component->as_oil_rig();
                if (rig != nullptr && rig->kind() == e_oil_component_type::well_head)
                    rig->drill_rate_factor = factor;
            }
        }
    }
}

c_scene_object_character* c_logic_scene_world::local_character()
{
    // A dedicated server has no character of its own, even if a local player record is set.
    // Elsewhere the result can still be null, when the player's id has no live character.
    if (is_dedicated_server() || m_scene.local_player == nullptr)
    {
        return nullptr;
    }
    return m_scene.objects.find_live_character(m_scene.local_player->id);
}
