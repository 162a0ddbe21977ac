// The vehicle and component events. Component values go to the logic's appliers; the vehicles'
// entries, physics corrections, body motion, doors, sensors, fires and projectiles are applied
// here. On the authority the vehicle container's entries belong to its streaming and its bodies
// to its own physics: the mirroring cases (41 to 49, 126) change nothing there.

#include "game/server_events/server_events_vehicles.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/rate_limited_log.h"
#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_world.h"
#include "game/server_events/c_server_event_applier.h"
#include "game/session/c_client_session.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_magall.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/projectiles/impact_request.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_seat_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{

// One coordinate that is NaN or infinite fails the whole vector, so a caller may reject a position
// before any of it is used.
bool finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks the four rotation values and the position but not the kind, which motion_target sorts out
// later.
bool finite_element(const c_body_motion_state& element)
{
    const vx_quat& q = element.rotation;
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           finite3(element.position);
}

// Reads the element as a complete placement of its own. Whether the result means a place in the
// world or a place in the main body depends on the kind, which motion_target looks at.
vx_mat4d element_transform(const c_body_motion_state& element)
{
    vx_mat4d transform;
    element.rotation.to_mat4d_rotation(transform);
    transform.set_translation(element.position);
    return transform;
}

// The target of one element by its mode; `local` is the body's or part's place in the main body,
// replaced by the element's transform in mode 2.
vx_mat4d motion_target(const c_body_motion_state& element, const vx_mat4d& main, vx_mat4d& local)
{
    // With no rotation, main at (10,0,0) and local at (0,2,0), kind 0 gives (10,2,0) and ignores
    // the element's own values. Kind 1 with an element at (3,0,0) gives (3,0,0), whatever main is.
    // Kind 2 with that same element gives (13,0,0).
    switch (element.kind)
    {
    case 0:
        return main * local;
    case 1:
        return element_transform(element);
    case 2:
        // Written through the reference, so the new place outlives this call and becomes the base
        // of later kind 0 elements. A caller that passes a temporary has to store it back itself.
        local = element_transform(element);
        return main * local;
    default:
        return vx_mat4d();
    }
}

// The ready entry's vehicle with bodies; null otherwise.
c_scene_vehicle* ready_vehicle(c_scene& scene, std::uint32_t vehicle_id)
{
    // The pointer is borrowed from the entry, which keeps ownership. It must not be held past a
    // step that can remove the vehicle.
    vehicle_local_entry* entry = scene.vehicles.get_entry(vehicle_id);
    return entry != nullptr && entry->is_ready_with_bodies() ? entry->vehicle.get() : nullptr;
}

// The entry's vehicle in any state, once no load is in flight.
c_scene_vehicle* any_vehicle(c_scene& scene, std::uint32_t vehicle_id)
{
    return scene.vehicles.get_vehicle(vehicle_id);
}

// The local player's live character, when this process has one.
c_scene_object_character* local_live_character(server_event_context& context)
{
    // Each link is tested before the next is followed, since a process may run without a scene, a
    // local player or a logic world. Callers take null as "nobody to move".
    c_scene* scene = context.state.scene;
    if (scene == nullptr || scene->local_player == nullptr || !scene->local_player->live_object ||
        context.state.logic_world == nullptr)
    {
        return nullptr;
    }
    return context.state.logic_world->find_live_character(scene->local_player->id);
}

// ---- 41 and 42
void add_vehicle(server_event_context& context, const c_server_to_client_event_add_vehicle& e)
{
    // The scene is dereferenced without a test here and in the other helpers that take the
    // context. apply_vehicle_event has already returned when there is none, so a new caller must
    // make the same check first.
    c_scene& scene = *context.state.scene;
    // Without an entry there is nothing to bind or to ask data for, so a refused add ends here and
    // sends no request.
    if (scene.vehicles.apply_add_vehicle(e) == nullptr)
    {
        return;
    }
    // Binding comes after the add because it is handed the container in which the entry now has to
    // exist.
    scene.map_vehicles.bind(e.vehicle_id, scene.vehicles);
    if (context.state.requests != nullptr)
    {
        // The event only creates the entry; the vehicle's data is asked for separately, and only
        // where this process has a request queue.
        queue_request_get_vehicle_data(*context.state.requests, e.vehicle_id);
    }
}

void remove_vehicle(server_event_context& context, const c_server_to_client_event_remove_vehicle& e)
{
    c_scene& scene = *context.state.scene;
    // The characters let go of the vehicle: seats, ladders and handles.
    if (context.state.logic != nullptr)
    {
        // Runs while the vehicle is still in the container, so the logic can still look it up to
        // find who sits in it or hangs on to it.
        context.state.logic->eject_characters_from_vehicle(e.vehicle_id);
    }
    // The order of the tests matters: the release call clears hovered and held references as a
    // side effect, so it has to run even when there is no queue for the keypad event. Putting the
    // queue test before it would leave those references behind.
    if (context.state.logic != nullptr &&
        vehicle_release_logic_references(*context.state.logic, e.vehicle_id) &&
        context.state.logic_to_game_events != nullptr)
    {
        queue_logic_event_hide_keypad_input(*context.state.logic_to_game_events);
    }
    // Only now does the entry go, after characters and logic have dropped their references to it.
    // The physics world is passed along for the removal.
    scene.vehicles.remove_vehicle(e.vehicle_id, scene.physics);
    scene.map_vehicles.unbind(e.vehicle_id);
}

// The index of the vehicle's body whose ladder the character climbs; false when it climbs none of
// that vehicle's.
bool ladder_body_of(const c_scene& scene, const c_scene_object_character& character, std::uint32_t vehicle_id,
                    std::uint32_t& body_index)
{
    // The container is searched only when the character is on a ladder at all; otherwise the null
    // vehicle leads straight to the false return.
    const c_scene_vehicle* vehicle =
        character.ladder != nullptr ? scene.vehicles.get_vehicle(vehicle_id) : nullptr;
    if (vehicle == nullptr)
        return false;
    for (std::uint32_t i = 0; i < vehicle->bodies.size(); ++i)
    {
        // The ladder is matched by the identity of its source body, not by an id, so the vehicle
        // must be the same live instance the character climbed on to.
        if (vehicle->bodies.at(i).get() == character.ladder->source)
        {
            // The out parameter is written on success only; after a false return the caller's
            // value is unchanged.
            body_index = i;
            return true;
        }
    }
    return false;
}

// ---- 45: the local player tied to the vehicle moves with the corrected body.
void sync_vehicle_physics(server_event_context& context,
                          const c_server_to_client_event_sync_vehicle_physics& e)
{
    // The correction moves bodies under the player, so the work goes in three steps: find what the
    // player is tied to and note the place relative to that body, apply the correction, then put
    // the player back at the same relative place.
    c_scene& scene = *context.state.scene;
    c_scene_object_character* character = local_live_character(context);
    // The two ties differ in what they carry over: an attached player takes position and rotation
    // from the body, a standing one the position only.
    enum class tie : std::uint8_t
    {
        none,
        attached,
        standing,
    };
    tie tied = tie::none;
    std::uint32_t body_index = 0;
    if (character != nullptr)
    {
        // The ladder is tried first, then the seat, then the ground. The first match wins, so a
        // climbing character whose ground vehicle is still set is treated as attached.
        if (ladder_body_of(scene, *character, e.vehicle_id, body_index))
        {
            tied = tie::attached;
        }
        else if (const c_vehicle_attachment seat =
                     character->seat != nullptr ? vehicle_place_of(*character->seat) : c_vehicle_attachment{};
                 seat.is_attached && seat.vehicle_id == e.vehicle_id)
        {
            tied = tie::attached;
            body_index = seat.body_index;
        }
        else if (character->logic_state.ground_vehicle_id == e.vehicle_id && e.vehicle_id != 0)
        {
            // The id 0 is excluded in the test above, so a character with ground vehicle 0 does
            // not get tied by an event that carries 0.
            tied = tie::standing;
            body_index = character->logic_state.ground_body_id;
        }
    }
    vx_mat4d before;
    // A body whose transform can't be read gives no reference to measure from. The tie is dropped,
    // but the correction itself still goes ahead.
    if (tied != tie::none && !scene.vehicles.get_body_transform(e.vehicle_id, body_index, before))
    {
        tied = tie::none;
    }
    // Has to be computed before the correction, while body and character still fit together. With
    // no rotation, a body at x = 100 and a character at x = 102 give an offset of 2; if the body
    // is corrected to 105, the character ends at 107.
    const vx_mat4d relative = tied != tie::none ? before.inverse() * character->transform : vx_mat4d();
    const std::int32_t tick = static_cast<std::int32_t>(context.network.network_tick);
    // A refused correction returns before the character is touched, so the player can't be moved
    // without the body.
    if (!scene.vehicles.apply_sync_vehicle_physics(e.vehicle_id,
                                                   {e.physics_state.data(), e.physics_state.size()}, tick))
    {
        return;
    }
    vx_mat4d after;
    // The body is looked up again by id and index, not kept as a pointer, so a body that can no
    // longer be found after the correction just leaves the character where it was.
    if (tied == tie::none || !scene.vehicles.get_body_transform(e.vehicle_id, body_index, after))
    {
        return;
    }
    const vx_mat4d moved = after * relative;
    // The inverse and the two products can carry a bad value from either body transform into the
    // result. This check keeps it out of the character's transform.
    if (!transform_is_finite(moved))
    {
        return;
    }
    if (tied == tie::attached)
    {
        // The whole matrix is taken, so someone in a seat or on a ladder turns and tilts with the
        // body.
        character->transform = moved;
    }
    else
    {
        // Someone standing on the deck is carried along but keeps the current orientation, so a
        // correction that rolls the vehicle doesn't tip the character over.
        character->set_position(moved.translation());
    }
}

// ---- 130, 131, 132, 145 to 148
void update_door_seal_state(server_event_context& context,
                            const c_server_to_client_event_update_door_seal_state& e)
{
    // The vehicle must be ready with bodies. An event for one still loading is dropped here, not
    // kept for later.
    c_scene_vehicle* vehicle = ready_vehicle(*context.state.scene, e.vehicle_id);
    c_scene_vehicle_body* body =
        vehicle != nullptr ? vehicle->find_body_by_id(static_cast<std::int32_t>(e.body_id)) : nullptr;
    if (body == nullptr || e.door_index >= body->sealing_doors.size())
    {
        return;
    }
    // The lock request is the lock piece's own input on every process; the event tells whether
    // the frame lines up (open) and whether it is locked.
    vehicle_door_seal& door = body->sealing_doors.at(e.door_index);
    door.misaligned = e.flag_b;
    door.sealed = e.flag_a;
}

// Accepts a null vehicle, so callers can pass the result of a lookup straight in. An unknown
// vehicle, an unknown body and an empty voxel all come back as the same null.
c_scene_vehicle_component_base* component_of(c_scene_vehicle* vehicle, std::uint32_t body_id,
                                             const vx_vec3i& voxel)
{
    c_scene_vehicle_body* body =
        vehicle != nullptr ? vehicle->find_body_by_id(static_cast<std::int32_t>(body_id)) : nullptr;
    return body != nullptr ? body->get_component_at_voxel(voxel) : nullptr;
}

void update_magall_state(server_event_context& context, const c_server_to_client_event_update_magall_state& e)
{
    c_scene_vehicle_component_base* component =
        component_of(any_vehicle(*context.state.scene, e.vehicle_id), e.body_id, e.voxel);
    // The voxel may hold some other kind of component by the time the event is applied; the cast
    // then gives null and the event has no effect.
    c_scene_vehicle_component_magall* magnet = component != nullptr ? component->as_magall() : nullptr;
    if (magnet == nullptr)
    {
        return;
    }
    magnet->apply_held_state(e.flag, e.value.as<std::int32_t>());
}

// The named transponder locator pulses on its next tick; any other block is left alone.
void update_transponder_locator(server_event_context& context,
                                const c_server_to_client_event_update_transponder_locator& e)
{
    c_scene_vehicle_component_base* component =
        component_of(any_vehicle(*context.state.scene, e.vehicle_id), e.body_id, e.voxel);
    c_scene_vehicle_component_logic_gate* block = component != nullptr ? component->as_logic_gate() : nullptr;
    // Only the output is raised here; nothing in this function lowers it again.
    if (block != nullptr && block->sub_type() == 55)
        block->output_bool_val = true;
}

// Every radar detector of the named vehicle pulses for one tick.
void activate_radar_detector(server_event_context& context,
                             const c_server_to_client_event_activate_radar_detector& e)
{
    // The event names a vehicle but no voxel, so the components of every body are searched.
    c_scene_vehicle* vehicle = any_vehicle(*context.state.scene, e.vehicle_id);
    if (vehicle == nullptr)
        return;
    for (std::uint32_t b = 0; b < vehicle->bodies.size(); ++b)
    {
        c_scene_vehicle_body& body = *vehicle->bodies.at(b);
        for (std::uint32_t i = 0; i < body.components.size(); ++i)
        {
            // The slot is dereferenced without a test, so the component lists must hold no null
            // entries. The cast result is tested because most kinds of component may turn up in
            // the list.
            c_scene_vehicle_component_logic_gate* block = body.components.at(i)->as_logic_gate();
            if (block != nullptr && block->sub_type() == 56)
                block->radar_detector_pulse = true;
        }
    }
}

void set_vehicle_tooltip(server_event_context& context, const c_server_to_client_event_set_vehicle_tooltip& e)
{
    c_scene& scene = *context.state.scene;
    // The registry record and the container entry keep separate copies of the tooltip, and either
    // may be absent. Each is looked up and written on its own, so one being absent doesn't stop
    // the other.
    if (vehicle_registry_record* record = scene.vehicle_registry.find(e.vehicle_id))
    {
        record->custom_tooltip = e.tooltip;
    }
    if (vehicle_local_entry* entry = scene.vehicles.get_entry(e.vehicle_id))
    {
        entry->custom_tooltip = e.tooltip;
    }
}

void set_vehicle_data(server_event_context& context, const c_server_to_client_event_set_vehicle_data& e)
{
    c_scene& scene = *context.state.scene;
    // The fields take a number, so the flag is reduced to 1 or 0 once for both copies.
    const std::uint8_t flag = e.flag ? 1 : 0;
    vehicle_registry_record* record = scene.vehicle_registry.find(e.vehicle_id);
    vehicle_local_entry* entry = scene.vehicles.get_entry(e.vehicle_id);
    // The value picks the property and the flag is its new state. Value 1 with the flag set, for
    // example, writes 1 to the record's on_map and to the entry's map_kind. A value outside 0 to 2
    // changes nothing.
    switch (e.value)
    {
    case 0:
        if (record != nullptr)
            record->is_editable = flag;
        if (entry != nullptr)
            entry->is_editable = flag;
        break;
    case 1:
        // The same property has two names: on_map in the record and map_kind in the entry. Both
        // must be written together to stay in step.
        if (record != nullptr)
            record->on_map = flag;
        if (entry != nullptr)
            entry->map_kind = flag;
        break;
    case 2:
        if (record != nullptr)
            record->is_invulnerable = flag;
        if (entry != nullptr)
            entry->is_invulnerable = flag;
        break;
    default:
        break;
    }
}

void extinguish_body_fire(server_event_context& context,
                          const c_server_to_client_event_extinguish_vehicle_body_fire& e)
{
    c_scene& scene = *context.state.scene;
    // Shared by both lookups below; it tolerates a null vehicle and an unknown body id, so neither
    // caller needs its own test.
    const auto extinguish = [&e](const c_scene_vehicle* vehicle)
    {
        if (vehicle == nullptr)
            return;
        if (c_scene_vehicle_body* body = vehicle->find_body_by_id(static_cast<std::int32_t>(e.body_id)))
            body->extinguish_all_fires();
    };
    // The vehicle can be reached through the registry as well as through the container, and the
    // two ways need not lead to the same instance. Both are followed so that neither keeps
    // burning.
    const vehicle_registry_record* record = scene.vehicle_registry.find(e.vehicle_id);
    const c_scene_vehicle* registered =
        record != nullptr && record->entry != nullptr && !record->entry->is_loading()
            ? record->entry->vehicle.get()
            : nullptr;
    extinguish(registered);
    const c_scene_vehicle* local = any_vehicle(scene, e.vehicle_id);
    // When both ways lead to one vehicle, the pointers are equal and its fires are put out once.
    // Two nulls are equal too, and then nothing happens.
    if (local != registered)
    {
        extinguish(local);
    }
}

// ---- 150 to 153
// Bombs and grenades detonate as this kind, in their own modes and strengths.
constexpr std::uint32_t detonation_impact_kind = 12;
constexpr std::uint32_t bomb_impact_mode = 1;
constexpr std::uint32_t grenade_impact_mode = 2;
constexpr float bomb_impact_magnitude = 1.0f;
constexpr float grenade_impact_magnitude = 0.75f;
// The variants (ammunition types) the projectile table holds.
constexpr std::uint32_t projectile_variant_count = 5;

// The impact for the world's explosion step; a full queue drops it with a line.
void push_impact(server_event_context& context, std::uint32_t kind, std::uint32_t mode,
                 const vx_vec3d& position, const vx_vec3& direction, const vx_vec3& normal, float magnitude)
{
    // The caller isn't told about a full queue, so whatever it does after the push goes on in
    // either case.
    if (impact_queue_add(context.state.scene->projectiles, kind, mode, 0, position, direction, normal,
                         magnitude))
        return;
    // The log is optional. Without a logic or its applier log, the impact is dropped with no line
    // written.
    if (context.state.logic != nullptr && context.state.logic->applier_log() != nullptr)
        context.state.logic->applier_log()->write("impact_queue", "impact dropped: the impact queue is full");
}

vx_vec3 vector_of(const vx_x32_3& carried)
{
    return {carried[0].as<float>(), carried[1].as<float>(), carried[2].as<float>()};
}

// A bomb detonates along its up axis, a grenade straight down.
void detonate_object(server_event_context& context, std::uint32_t object_id, bool is_bomb)
{
    // The removed test makes a repeated event harmless: the first one marks the record, and a
    // second finds it marked and adds no further explosion.
    c_object_record* record = context.state.scene->objects.find_record(object_id);
    if (record == nullptr || record->is_removed)
    {
        return;
    }
    const vx_vec3d position = record->transform.translation();
    if (is_bomb)
    {
        // The local y axis is turned by the object's rotation. An upright bomb gives (0,1,0), and
        // one lying on its side gives a horizontal direction. The same vector serves as direction
        // and normal.
        const vx_vec3 up = vx_vec3_from_vec3d(record->transform.transform_direction(vx_vec3d{0.0, 1.0, 0.0}));
        push_impact(context, detonation_impact_kind, bomb_impact_mode, position, up, up,
                    bomb_impact_magnitude);
    }
    else
    {
        push_impact(context, detonation_impact_kind, grenade_impact_mode, position, {0.0f, -1.0f, 0.0f},
                    {0.0f, 0.0f, 0.0f}, grenade_impact_magnitude);
    }
    // Comes after the position and axis have been read, and applies even when the queue was full,
    // so the object goes away with or without its explosion.
    record->mark_removed();
}

void spawn_projectile(server_event_context& context, const c_server_to_client_event_spawn_projectile& e)
{
    c_scene& scene = *context.state.scene;
    // The authority spawned the projectile itself; a second copy would hit twice.
    if (context.state.is_authority)
    {
        return;
    }
    const vx_vec3d velocity(e.velocity.x, e.velocity.y, e.velocity.z);
    // The unsigned wire values are capped before the cast, since anything above 0x7FFFFFFF would
    // not fit the signed type. 0xFFFFFFFF becomes 2147483647 and not -1.
    const std::int32_t kind = static_cast<std::int32_t>(std::min<std::uint32_t>(e.value_a, 0x7FFFFFFF));
    const std::int32_t variant = static_cast<std::int32_t>(std::min<std::uint32_t>(e.value_b, 0x7FFFFFFF));
    // Without an owner, the position in the event is used as a world position as it stands; with
    // one, it is an offset from the owner's character.
    if (e.value_c == projectile_no_owner)
    {
        projectile_list_spawn(scene.projectiles, kind, variant, e.position, velocity, e.vector);
        return;
    }
    // A shot owned by this process's own peer is not spawned from the event.
    if (e.value_c == context.network.local_peer_id())
    {
        return;
    }
    // The offset means nothing without the owner's character to add it to, so an unknown peer or
    // one with no live character here drops the shot.
    c_network_player* player = context.network.find_player(e.value_c);
    if (player == nullptr || player->character == nullptr || !player->character->live_object)
    {
        return;
    }
    // The offset is added along the world axes and is not turned with the character. A character
    // at (50,10,0) and an offset of (0,1,0.5) start the projectile at (50,11,0.5).
    const vx_vec3d position = player->character->transform.translation() + e.position;
    projectile_list_spawn(scene.projectiles, kind, variant, position, velocity, e.vector, e.value_c);
}

// The type named must be the one that belongs to the event's type id, which is why the uses below
// stand inside the matching case.
template <typename T>
const T& vehicle_as(const c_server_to_client_event& event)
{
    return server_event_as<T>(event);
}

// A hopper level travels as a float: a count within the i32 range (the caller drops a level that
// is not finite).
std::int32_t hopper_count(float level)
{
    // Clamped as a double because 2147483647 has no exact float form: it would round up to
    // 2147483648, which no longer fits an i32. A level of 3e9 becomes 2147483647. NaN would pass
    // through the clamp, hence the finite test in the caller.
    const double clamped = std::clamp<double>(level, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max());
    // The cast cuts toward zero, so 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<std::int32_t>(clamped);
}

// The slot events (32 to 34) reach the logic with the logic's peers and presentation queue.
template <typename T, typename Apply>
void apply_slot_event(c_server_event_state& state, const c_server_to_client_event& event, Apply apply)
{
    const auto& e = vehicle_as<T>(event);
    // Both must be present, since they are passed on as references. Otherwise the event is
    // dropped, and the caller still reports it as handled.
    if (state.logic_peers != nullptr && state.logic_to_game_events != nullptr)
    {
        apply(*state.logic_peers, *state.logic_to_game_events, e);
    }
}

// A contact the authority announced goes on the body's list, which the body works through after
// its next physics step (values that are not finite are skipped there).
void apply_physics_contact(c_scene_vehicle_body& body,
                           const c_server_to_client_event_add_vehicle_physics_contact& e)
{
    body.add_physics_contact(static_cast<std::int32_t>(e.value_a), e.amount, e.vector_a, e.vector_b, e.flag,
                             e.value_b);
}

// Event 171: the rod's live body takes the new transform, then the rigs linked to the rod make
// their joints anew for its length.
void apply_drill_rod_rebuild(c_scene& scene, c_object_record& record, const vx_mat4d& transform,
                             bool authority)
{
    // Uses the live object and its movable form without testing them; the caller must have checked
    // both, along with the transform being finite.
    c_scene_object_movable* movable = record.live_object->as_movable();
    // A movable may have no physics body at the moment. The record below still takes the
    // transform, so the rod's stored place is right either way.
    if (movable->body != nullptr)
        scene.physics.set_transform(movable->body, transform);
    record.transform = transform;
    // A rod without string state has no joints to rebuild, and moving it is all there is to do.
    if (!record.drill_rod_state)
        return;
    vehicle_drill_rod_string& string = *record.drill_rod_state;
    for (c_scene_vehicle_component_oil_rig* holder : string.holders)
    {
        if (holder != nullptr)
            holder->rebuild_drill_rod_constraints(&scene.physics, authority);
    }
    // The holders were rebuilt just above. They are left out here so that a rig which is both a
    // holder and in the constraint list doesn't go through the holder pass and then this one too.
    for (const drill_rod_vehicle_constraint& entry : string.vehicle_constraints)
    {
        if (entry.component != nullptr && entry.component != string.holders[0] &&
            entry.component != string.holders[1])
            entry.component->rebuild_drill_rod_constraints(&scene.physics, authority);
    }
}

// Events handed to the logic; false for the types it does not take.
bool apply_logic_vehicle_event(server_event_context& context, c_game_logic& logic,
                               c_server_to_client_event& event)
{
    // A true result means the type belongs to the logic, not that anything changed. Cases that
    // drop their event for a bad value or an absent queue return true as well, so that the event
    // isn't offered to the later handlers.
    c_server_event_state& state = context.state;
    switch (event.type_id)
    {
    case c_server_to_client_event_repair_vehicle::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_repair_vehicle>(event);
        logic.components().apply_repair_vehicle(e.peer_id, e.vehicle_id, e.body_index, e.voxel, e.position,
                                                e.value);
        return true;
    }
    case c_server_to_client_event_use_vehicle_button::kind_id:
        logic.components().apply_use_vehicle_button(
            vehicle_as<c_server_to_client_event_use_vehicle_button>(event));
        return true;
    case c_server_to_client_event_set_vehicle_button_float_input::kind_id:
        logic.components().apply_set_vehicle_keypad_input(
            vehicle_as<c_server_to_client_event_set_vehicle_button_float_input>(event));
        return true;
    case c_server_to_client_event_set_vehicle_tank_level::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_set_vehicle_tank_level>(event);
        logic.components().apply_set_vehicle_tank_level(e.vehicle_id, e.body_index, e.voxel, e.level,
                                                        e.index);
        return true;
    }
    case c_server_to_client_event_set_vehicle_hopper_level::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_set_vehicle_hopper_level>(event);
        // Infinity and NaN are turned away before the conversion to a count, which has no
        // meaningful result for NaN.
        if (std::isfinite(e.level))
        {
            logic.components().apply_set_vehicle_hopper_level(e.vehicle_id, e.body_index, e.voxel,
                                                              hopper_count(e.level), e.index);
        }
        return true;
    }
    case c_server_to_client_event_set_vehicle_battery_level::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_set_vehicle_battery_level>(event);
        logic.components().apply_set_vehicle_battery_level(e.vehicle_id, e.body_index, e.voxel, e.level);
        return true;
    }
    case c_server_to_client_event_set_vehicle_gun::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_set_vehicle_gun>(event);
        logic.components().apply_set_vehicle_gun(
            e.vehicle_id, e.body_index, e.voxel,
            static_cast<std::int32_t>(std::min<std::uint32_t>(e.value, 0x7FFFFFFF)));
        return true;
    }
    case c_server_to_client_event_use_vehicle_inventory::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_use_vehicle_inventory>(event);
        // The same two conditions as in apply_slot_event, written out here because this event
        // passes a different set of fields.
        if (state.logic_peers != nullptr && state.logic_to_game_events != nullptr)
        {
            logic.components().apply_use_vehicle_inventory(*state.logic_peers, *state.logic_to_game_events,
                                                           e.peer_id, e.vehicle_id, e.body_index, e.voxel,
                                                           e.slot_index, e.slot);
        }
        return true;
    }
    case c_server_to_client_event_use_rope_hook::kind_id:
        apply_slot_event<c_server_to_client_event_use_rope_hook>(
            state, event,
            [&logic](c_logic_peer_session& peers, logic_to_game_queue& events, const auto& e)
            {
                logic.components().apply_use_rope_hook(peers, events, e.peer_id, e.vehicle_id, e.body_index,
                                                       e.voxel, e.value, e.slot, e.flag);
            });
        return true;
    case c_server_to_client_event_reload_ammo_belt::kind_id:
        apply_slot_event<c_server_to_client_event_reload_ammo_belt>(
            state, event,
            [&logic](c_logic_peer_session& peers, logic_to_game_queue& events, const auto& e)
            {
                logic.components().apply_reload_ammo_belt(peers, events, e.peer_id, e.vehicle_id,
                                                          e.body_index, e.voxel, e.value, e.slot, e.flag);
            });
        return true;
    case c_server_to_client_event_load_coal::kind_id:
        apply_slot_event<c_server_to_client_event_load_coal>(
            state, event,
            [&logic](c_logic_peer_session& peers, logic_to_game_queue& events, const auto& e)
            {
                logic.components().apply_load_coal(peers, events, e.peer_id, e.vehicle_id, e.body_index,
                                                   e.voxel, e.value, e.slot, e.flag);
            });
        return true;
    case c_server_to_client_event_transponder_locator_pulse::kind_id:
        logic.components().apply_transponder_locator_pulse(
            vehicle_as<c_server_to_client_event_transponder_locator_pulse>(event).peer_id);
        return true;
    case c_server_to_client_event_purchase_fuel_from_vehicle::kind_id:
    {
        // The display is queued before the purchase is applied and doesn't depend on its outcome.
        // Without a presentation queue the purchase still goes through.
        if (state.logic_to_game_events != nullptr)
        {
            queue_logic_event_show_currency_display(*state.logic_to_game_events);
        }
        // Vehicle, body, compartment, amount, cost (the i32 the sender wrote) and fluid slot.
        const auto& e = vehicle_as<c_server_to_client_event_purchase_fuel_from_vehicle>(event);
        logic.components().apply_purchase_fuel_from_vehicle(e.value_a, e.value_b, e.value_c, e.amount,
                                                            static_cast<std::int32_t>(e.value_d), e.value_e);
        return true;
    }
    case c_server_to_client_event_set_manual_door::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_set_manual_door>(event);
        logic.components().apply_set_manual_door(e.vehicle_id, e.body_index, e.voxel, e.flag_a, e.flag_b);
        return true;
    }
    case c_server_to_client_event_reload_handheld_equipment::kind_id:
    {
        // The character's object id and the loaded amount.
        const auto& e = vehicle_as<c_server_to_client_event_reload_handheld_equipment>(event);
        // The one case here that goes to the handheld part of the logic and not to the component
        // appliers.
        logic.handheld().apply_reload_handheld_equipment(e.value_a, e.value_b);
        return true;
    }
    case c_server_to_client_event_component_drill_rod_constraint::kind_id:
    {
        // Kind, rod, vehicle and body, then the voxel and the flag.
        const auto& e = vehicle_as<c_server_to_client_event_component_drill_rod_constraint>(event);
        logic.components().apply_component_drill_rod_constraint(e.id_a, e.id_b, e.id_c, e.id_d, e.voxel,
                                                                e.state);
        return true;
    }
    case c_server_to_client_event_remove_drill_rod_data::kind_id:
        logic.components().apply_remove_drill_rod_data(
            vehicle_as<c_server_to_client_event_remove_drill_rod_data>(event).object_id);
        return true;
    default:
        return false;
    }
}

// The container's mirror of the server's vehicles (client only); false for the other types.
bool apply_mirrored_vehicle_event(server_event_context& context, c_server_to_client_event& event)
{
    // As with the logic events, true means the type was recognised. A vehicle that isn't there, or
    // a state the container refuses, still counts as handled.
    c_scene& scene = *context.state.scene;
    switch (event.type_id)
    {
    case c_server_to_client_event_add_vehicle::kind_id:
        add_vehicle(context, vehicle_as<c_server_to_client_event_add_vehicle>(event));
        return true;
    case c_server_to_client_event_remove_vehicle::kind_id:
        remove_vehicle(context, vehicle_as<c_server_to_client_event_remove_vehicle>(event));
        return true;
    case c_server_to_client_event_set_initial_vehicle_state::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_set_initial_vehicle_state>(event);
        scene.vehicles.apply_initial_vehicle_state(e.vehicle_id, {e.state.data(), e.state.size()},
                                                   scene.physics);
        return true;
    }
    case c_server_to_client_event_delta_update_vehicle_state::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_delta_update_vehicle_state>(event);
        scene.vehicles.apply_delta_vehicle_state(e.vehicle_id, {e.delta.data(), e.delta.size()});
        return true;
    }
    case c_server_to_client_event_sync_vehicle_physics::kind_id:
        sync_vehicle_physics(context, vehicle_as<c_server_to_client_event_sync_vehicle_physics>(event));
        return true;
    case c_server_to_client_event_create_connection::kind_id:
        scene.vehicles.apply_create_connection(vehicle_as<c_server_to_client_event_create_connection>(event),
                                               &scene.physics);
        return true;
    case c_server_to_client_event_destroy_connection::kind_id:
        scene.vehicles.apply_destroy_connection(
            vehicle_as<c_server_to_client_event_destroy_connection>(event), &scene.physics);
        return true;
    case c_server_to_client_event_set_train_connector_state::kind_id:
        scene.vehicles.apply_train_connector_state(
            vehicle_as<c_server_to_client_event_set_train_connector_state>(event));
        return true;
    case c_server_to_client_event_handle_force::kind_id:
        scene.vehicles.apply_body_impulse(vehicle_as<c_server_to_client_event_handle_force>(event),
                                          scene.physics);
        return true;
    case c_server_to_client_event_set_vehicle_body_motion_state::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_set_vehicle_body_motion_state>(event);
        // Motion for a vehicle that isn't ready with bodies is dropped, not stored.
        if (c_scene_vehicle* vehicle = ready_vehicle(scene, e.vehicle_id))
        {
            vehicle_apply_body_motion(
                *vehicle, e, context.state.logic != nullptr ? context.state.logic->applier_log() : nullptr);
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Fixes the order in which moving parts are numbered: body by body, then in the order of each
// body's own list, with null parts skipped. Bodies with 2, 0 and 1 parts give three entries. Parts
// are appended, so the caller should pass an empty array if it wants this vehicle's alone.
void vehicle_collect_sub_bodies(const c_scene_vehicle& vehicle, vx_ring_array<body_sync_state*>& parts)
{
    for (std::uint32_t j = 0; j < vehicle.body_count(); ++j)
    {
        for (body_sync_state* part : vehicle.bodies.at(j)->moving_parts)
        {
            if (part != nullptr)
            {
                parts.push_back(part);
            }
        }
    }
}

// The event lists one element per body, followed by one per moving part. The whole list is checked
// before anything is written, so a false return leaves the vehicle exactly as it was.
bool vehicle_apply_body_motion(c_scene_vehicle& vehicle,
                               const c_server_to_client_event_set_vehicle_body_motion_state& event,
                               rate_limited_log* log)
{
    vx_ring_array<body_sync_state*> parts;
    vehicle_collect_sub_bodies(vehicle, parts);
    const std::uint32_t body_count = vehicle.body_count();
    // Summed in 64 bits so that the count can't wrap to a small number and let a short list pass.
    const std::uint64_t wanted = static_cast<std::uint64_t>(body_count) + parts.size();
    // The main body's element is read by its index below, so the vehicle must have more bodies
    // than that index. A list longer than wanted is accepted, and the surplus elements are neither
    // checked nor used.
    bool usable = body_count > vehicle_motion_main_body && event.bodies.size() >= wanted;
    for (std::uint32_t i = 0; usable && i < wanted; ++i)
    {
        usable = finite_element(event.bodies.at(i));
    }
    if (!usable)
    {
        // The key carries the vehicle id, so lines about one vehicle are kept apart from those
        // about another.
        if (log != nullptr)
        {
            log->write(
                "body_motion:" + std::to_string(event.vehicle_id),
                "body motion of vehicle " + std::to_string(event.vehicle_id) +
                    " ignored: the list does not match its bodies or holds a value that is not finite");
        }
        return false;
    }
    const std::int32_t tick = static_cast<std::int32_t>(event.sequence);
    // Taken from the event and not from the body's current place, so that bodies and parts set
    // relative to it all belong to the same moment. Its element is read as a full transform here,
    // whatever its kind.
    const vx_mat4d main = element_transform(event.bodies.at(vehicle_motion_main_body));
    for (std::uint32_t j = 0; j < body_count; ++j)
    {
        c_scene_vehicle_body& body = *vehicle.bodies.at(j);
        // The body keeps its local transform in single precision, so a double copy is made for the
        // calculation.
        vx_mat4d local = vx_mat4d_from_mat4(body.local_transform);
        const vx_mat4d target = motion_target(event.bodies.at(j), main, local);
        // Only kind 2 changes the local transform. Leaving the others alone keeps a kind 0 body
        // from being rewritten with each event.
        if (event.bodies.at(j).kind == 2)
        {
            body.local_transform = vx_mat4_from_mat4d(local);
        }
        // Sets a target for the tick and doesn't place the body here.
        body.set_target_transform(tick, target);
    }
    for (std::uint32_t j = 0; j < parts.size(); ++j)
    {
        body_sync_state& part = *parts.at(j);
        // Parts follow the bodies in the list: with 3 bodies, part 1 uses element 4. The part's
        // own local transform is passed by reference, so a kind 2 element is stored in it directly
        // and needs no copy back as the bodies do.
        part.target_transform = motion_target(event.bodies.at(body_count + j), main, part.local_transform);
        // The same tick as the bodies received, so parts and bodies aim at the same moment.
        part.target_tick = tick;
    }
    return true;
}

void queue_request_get_vehicle_state(c_client_to_server_request_queue& queue, std::uint32_t vehicle_id)
{
    auto request = vx_make_owned<c_client_to_server_request_get_vehicle_state>();
    request->vehicle_id = vehicle_id;
    // Ownership passes to the queue; the local pointer is empty afterwards and must not be used
    // again.
    queue.push(std::move(request));
}

// Clears what the logic remembers about the vehicle, so that no later step acts on it. The result
// says whether the open keypad belongs to it; the keypad button is only reported, and
// remove_vehicle uses that to have the input hidden.
bool vehicle_release_logic_references(c_game_logic& logic, std::uint32_t vehicle_id)
{
    if (logic.interaction().hovered_component().vehicle_id == vehicle_id)
    {
        logic.interaction().hovered_component() = {};
    }
    for (logic_held_button* button :
         {&logic.interaction().held_button_right(), &logic.interaction().held_button_left()})
    {
        // Both hands are looked at separately, since each may hold a button on a different
        // vehicle. The held flag is tested too, so an id left in a released button isn't taken for
        // a match.
        if (button->is_held && button->vehicle_id == vehicle_id)
        {
            *button = {};
        }
    }
    // The presence test must stay first, as the keypad button is only read once it is known to
    // exist.
    return logic.interaction().has_keypad_button() && logic.interaction().keypad_button().is_held &&
           logic.interaction().keypad_button().vehicle_id == vehicle_id;
}

// Offers the event to three handlers in turn: the logic, then the client's mirror of the
// container, then the cases below. The first to recognise the type ends the search.
void apply_vehicle_event(server_event_context& context, c_server_to_client_event& event)
{
    c_server_event_state& state = context.state;
    // Comes before the scene test because the logic's events are passed on without using the scene
    // pointer. When there is no logic, these types match no later case and are ignored.
    if (state.logic != nullptr && apply_logic_vehicle_event(context, *state.logic, event))
    {
        return;
    }
    if (state.scene == nullptr)
    {
        return;
    }
    c_scene& scene = *state.scene;
    // On the authority the mirrored cases belong to its own streaming and physics.
    if (!state.is_authority && apply_mirrored_vehicle_event(context, event))
    {
        return;
    }
    switch (event.type_id)
    {
    case c_server_to_client_event_add_vehicle_physics_contact::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_add_vehicle_physics_contact>(event);
        if (!state.is_authority)
        {
            // The body can be absent, for example when the contact arrives after its vehicle was
            // removed; the contact is then dropped.
            if (c_scene_vehicle_body* body = scene.vehicles.get_body(e.vehicle_id, e.body_index))
            {
                apply_physics_contact(*body, e);
            }
        }
        break;
    }
    case c_server_to_client_event_update_door_seal_state::kind_id:
        // The authority's seals are its constraints; only a client mirrors their state.
        if (!state.is_authority)
        {
            update_door_seal_state(context,
                                   vehicle_as<c_server_to_client_event_update_door_seal_state>(event));
        }
        break;
    case c_server_to_client_event_update_magall_state::kind_id:
        update_magall_state(context, vehicle_as<c_server_to_client_event_update_magall_state>(event));
        break;
    case c_server_to_client_event_update_transponder_locator::kind_id:
        update_transponder_locator(context,
                                   vehicle_as<c_server_to_client_event_update_transponder_locator>(event));
        break;
    case c_server_to_client_event_activate_radar_detector::kind_id:
        activate_radar_detector(context, vehicle_as<c_server_to_client_event_activate_radar_detector>(event));
        break;
    case c_server_to_client_event_set_vehicle_tooltip::kind_id:
        set_vehicle_tooltip(context, vehicle_as<c_server_to_client_event_set_vehicle_tooltip>(event));
        break;
    case c_server_to_client_event_set_vehicle_data::kind_id:
        set_vehicle_data(context, vehicle_as<c_server_to_client_event_set_vehicle_data>(event));
        break;
    case c_server_to_client_event_extinguish_vehicle_body_fire::kind_id:
        extinguish_body_fire(context,
                             vehicle_as<c_server_to_client_event_extinguish_vehicle_body_fire>(event));
        break;
    case c_server_to_client_event_detonate_bomb::kind_id:
        detonate_object(context, vehicle_as<c_server_to_client_event_detonate_bomb>(event).object_id, true);
        break;
    case c_server_to_client_event_detonate_grenade::kind_id:
        detonate_object(context, vehicle_as<c_server_to_client_event_detonate_grenade>(event).object_id,
                        false);
        break;
    case c_server_to_client_event_spawn_projectile::kind_id:
        spawn_projectile(context, vehicle_as<c_server_to_client_event_spawn_projectile>(event));
        break;
    case c_server_to_client_event_spawn_impact::kind_id:
    {
        // An effect only; the authority made its own.
        const auto& e = vehicle_as<c_server_to_client_event_spawn_impact>(event);
        // Kind and variant come from the wire and are held to their tables' sizes before the
        // impact is queued. Variant 4 passes and 5 is dropped. Both are unsigned, so no lower
        // bound is needed.
        if (!state.is_authority && e.value_a < static_cast<std::uint32_t>(projectile_kind_count) &&
            e.value_b < projectile_variant_count && finite3(e.position))
        {
            push_impact(context, e.value_a, e.value_b, e.position, vector_of(e.vector_a),
                        vector_of(e.vector_b), e.size);
        }
        break;
    }
    case c_server_to_client_event_vehicle_weapon_detonate::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_vehicle_weapon_detonate>(event);
        // The component is looked up afresh by body and voxel; one that isn't there, or isn't a
        // weapon, leaves the event without effect.
        c_scene_vehicle_component_base* component =
            scene.vehicles.find_component(e.vehicle_id, e.body_index, e.voxel);
        // On every process, the authority's own loop-back included: a cook-off already started
        // keeps its count.
        if (c_scene_vehicle_component_weapon* weapon =
                component != nullptr ? component->as_weapon() : nullptr)
            weapon->start_cook_off();
        break;
    }
    case c_server_to_client_event_update_drill_rod_constraints::kind_id:
    {
        const auto& e = vehicle_as<c_server_to_client_event_update_drill_rod_constraints>(event);
        c_object_record* record = scene.objects.find_record(e.object_id);
        // These tests are what apply_drill_rod_rebuild relies on: it follows the live object and
        // its movable form without checking. The transform is tested as well, because it goes
        // straight into the physics body and the record.
        if (record != nullptr && !record->is_removed && record->type != dynamic_object_type_transient &&
            record->type == dynamic_object_type_drill_rod && record->live_object &&
            record->live_object->as_movable() != nullptr && transform_is_finite(e.transform))
        {
            apply_drill_rod_rebuild(scene, *record, e.transform, state.is_authority);
        }
        break;
    }
    default:
        break;
    }
}
