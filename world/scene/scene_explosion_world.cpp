/*
 * Connects an explosion to the scene: it resolves the physics objects in reach into targets, and
 * carries the outcome back as impulses, peer events, particles, lights, scares and tree damage.
 * The sphere query gives bare physics objects; resolve reads the kind at the head of each owner
 * record and fills a target from the vehicle, object record or fish behind it. Later calls name
 * vehicles and bombs by id and look them up again, so one that has gone in the meantime is simply
 * passed over. Peer events need a session and are skipped without one, while impulses and effects
 * do not depend on it.
 */
#include "world/scene/scene_explosion_world.h"

#include "net/messages/server_to_client_events.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/physics_owner_tag.h"
#include "world/environment/wildlife/c_fish.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <algorithm>
#include <cmath>

namespace
{

// Reads only the leading kind, which is valid whatever the full type of the owner record; an
// object without an owner gives 0.
std::int32_t owner_kind_of(const void* owner)
{
    return owner != nullptr ? *static_cast<const std::int32_t*>(owner) : 0;
}

vx_vec3d position_of(const vx_physics_scene_object& object)
{
    return object.get_transform().translation();
}

// The point in the frame of a rigid transform (its rotation transposed).
vx_vec3 local_of(const vx_mat4d& m, const vx_vec3d& point)
{
    // The offset is taken in double before anything is narrowed, so a point near the body stays
    // exact far from the world origin. Elements 12 to 14 are the translation. Each result is the
    // offset's dot product with one axis: if the body's x axis points along world y, a point 3 m
    // up world y comes out as local x = 3. Scale in the matrix would distort the result.
    const double dx = point.x - m[12];
    const double dy = point.y - m[13];
    const double dz = point.z - m[14];
    return {static_cast<float>(m[0] * dx + m[1] * dy + m[2] * dz),
            static_cast<float>(m[4] * dx + m[5] * dy + m[6] * dz),
            static_cast<float>(m[8] * dx + m[9] * dy + m[10] * dz)};
}

// Fills the fields that come from the physics body itself; the body must not be null. Kind, id and
// flags are left to the caller.
void fill_body(explosion_target& out, vx_physics_scene_object* body, const vx_vec3d& point)
{
    out.body = body;
    out.body_position = position_of(*body);
    out.mass = body->mass;
    out.local_point = local_of(body->get_transform(), point);
}

// The main body of an object record's live object, and whether `object` is one of its bodies.
vx_physics_scene_object* main_body_of(c_object_record& record, std::int32_t kind)
{
    c_scene_object* live = record.live_object.get();
    if (live == nullptr)
        return nullptr;
    // The kind comes from the physics object's owner and the type from the live object. If the two
    // disagree, the as_ call gives null and the target is not resolved.
    switch (kind)
    {
    case explosion_target_character:
        return live->as_character() != nullptr ? live->as_character()->capsule_body : nullptr;
    case explosion_target_object:
        return live->as_movable() != nullptr ? live->as_movable()->body : nullptr;
    case explosion_target_animal:
        return live->as_animal() != nullptr ? live->as_animal()->body : nullptr;
    case explosion_target_creature:
        return live->as_creature() != nullptr ? live->as_creature()->body : nullptr;
    default:
        return nullptr;
    }
}

// Each kind has its own owner layout, so the kind passed in must be the one read from this same
// owner; another would cast to the wrong type. The result may be null when the owner names no
// record.
c_object_record* record_of(const void* owner, std::int32_t kind)
{
    switch (kind)
    {
    case explosion_target_character:
        return static_cast<const physics_character_owner*>(owner)->owner;
    case explosion_target_object:
        return static_cast<const movable_physics_user*>(owner)->owner;
    case explosion_target_animal:
        return static_cast<const animal_owner_tag*>(owner)->owner;
    case explosion_target_creature:
        return static_cast<const creature_physics_user*>(owner)->owner;
    default:
        return nullptr;
    }
}

} // namespace

// Serves both a hit on a vehicle's body and one on a component piece. Their owner records differ
// in layout but both give a vehicle id and a body index, and from there the two share one path.
bool scene_explosion_world::resolve_vehicle(const void* owner, std::int32_t kind,
                                            vx_physics_scene_object* object, const vx_vec3d& point,
                                            explosion_target& out)
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
    if (kind == explosion_target_vehicle_body)
    {
        const auto* tag = static_cast<const physics_owner_record*>(owner);
        vehicle_id = tag->vehicle_id;
        body_index = tag->body_index;
    }
    else
    {
        const auto* piece = static_cast<const contact_piece_owner*>(owner);
        vehicle_id = piece->vehicle_id;
        body_index = piece->body_index;
    }
    const vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    // The ids may be older than the vehicle's present state, so readiness and the index are
    // checked before the body is touched.
    if (entry == nullptr || !entry->is_ready_with_bodies() || body_index >= entry->vehicle->bodies.size())
        return false;
    vx_physics_scene_object* body = entry->vehicle->bodies.at(body_index)->physics_object;
    if (body == nullptr)
        return false;
    out.kind = kind;
    out.id = vehicle_id;
    out.body_index = body_index;
    out.invulnerable = entry->is_invulnerable != 0;
    // Even for a component hit, the body, mass and local point are those of the vehicle body that
    // carries it, not of the piece.
    fill_body(out, body, point);
    // The piece's own frame is kept as well, so a component hit has the same world point in two
    // frames.
    if (kind == explosion_target_vehicle_component)
        out.component_local_point = local_of(object->get_transform(), point);
    return true;
}

// Resolves the four kinds that stand on an object record. It needs a live object with a main body;
// a record whose object is not loaded gives false.
bool scene_explosion_world::resolve_record(const void* owner, std::int32_t kind,
                                           vx_physics_scene_object* object, const vx_vec3d& point,
                                           explosion_target& out)
{
    c_object_record* record = record_of(owner, kind);
    if (record == nullptr)
        return false;
    vx_physics_scene_object* main = main_body_of(*record, kind);
    if (main == nullptr)
        return false;
    out.kind = kind;
    out.id = record->id;
    // The player test is made for characters alone; for the other kinds the flag is false without
    // looking at the id.
    out.player = kind == explosion_target_character && is_reclaiming_player_id(record->char_steam_id);
    // One character or creature may be met through several bodies. This flag marks the hit on the
    // main one, so that the caller can tell them apart.
    out.main_body = object == main;
    out.live_bomb = record->type == dynamic_object_type_bomb && !record->is_removed;
    // The character's part capsule is its second body.
    if (kind == explosion_target_character)
        out.part_capsule = object == record->live_object->as_character()->second_body;
    // An object is filled from the very body that was hit, the other kinds from their main body. A
    // hit on a character's second body therefore sets part_capsule but reports the capsule body's
    // mass, position and local point.
    fill_body(out, kind == explosion_target_object ? object : main, point);
    return true;
}

// When this gives false, the target is untouched. When it gives true, only the fields that belong
// to the kind are written, so a reused target would keep old values in the others.
bool scene_explosion_world::resolve(vx_physics_scene_object* object, const vx_vec3d& point,
                                    explosion_target& out)
{
    if (object == nullptr)
        return false;
    // The acquire load pairs with a releasing store of the pointer, so an owner record filled in
    // before it was published is seen complete.
    const void* owner = object->user_data.load(std::memory_order_acquire);
    const std::int32_t kind = owner_kind_of(owner);
    switch (kind)
    {
    case explosion_target_vehicle_body:
    case explosion_target_vehicle_component:
        return resolve_vehicle(owner, kind, object, point, out);
    case explosion_target_character:
    case explosion_target_object:
    case explosion_target_animal:
    case explosion_target_creature:
        return resolve_record(owner, kind, object, point, out);
    case explosion_target_fish:
    {
        const c_fish* fish = static_cast<const fish_physics_tag*>(owner)->fish;
        if (fish == nullptr)
            return false;
        out.kind = kind;
        out.id = fish->uid;
        // Sets the body, position and mass from the physics object; its local point is replaced
        // just below.
        fill_body(out, object, point);
        const vx_mat4d& m = fish->transform;
        // A fish is measured in the frame of its own transform, not its physics body's. The three
        // axes copied next are the columns of that same matrix, so the local point can be turned
        // back into a world direction with them.
        out.local_point = local_of(m, point);
        out.fish_axes_x = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2])};
        out.fish_axes_y = {static_cast<float>(m[4]), static_cast<float>(m[5]), static_cast<float>(m[6])};
        out.fish_axes_z = {static_cast<float>(m[8]), static_cast<float>(m[9]), static_cast<float>(m[10])};
        return true;
    }
    default:
        return false;
    }
}

void scene_explosion_world::overlap_sphere(const vx_vec3d& centre, float radius,
                                           vx_ring_array<vx_physics_scene_object*>& out)
{
    // The caller's list is emptied but keeps its storage for the next query. The query's own
    // result is dropped, so the caller judges by the list alone.
    out.clear_keeping_storage();
    (void)m_scene.physics.overlap_sphere(centre, radius, out);
}

void scene_explosion_world::apply_impulse(vx_physics_scene_object* object, const vx_vec3& impulse,
                                          const vx_vec3& point)
{
    m_scene.physics.apply_impulse(object, impulse, point, true);
}

// True only if each placed body of the vehicle lies wholly within reach; a single body sticking
// out is enough for false, as is a vehicle that is missing or not ready.
bool scene_explosion_world::vehicle_engulfed(std::uint32_t vehicle_id, const vx_vec3d& point, float reach)
{
    const vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    if (entry == nullptr || !entry->is_ready_with_bodies())
        return false;
    for (const auto& body : entry->vehicle->bodies)
    {
        if (body->physics_object == nullptr)
            continue;
        // The midpoint of the bounds is the box's centre in the body's frame, which need not be
        // its origin: bounds from -1 to 3 have their centre at 1. The transform then takes it into
        // the world.
        const vx_vec3d centre = body->physics_object->get_transform().transform_point(
            (body->bounds_about_centre_of_mass.min + body->bounds_about_centre_of_mass.max) * 0.5);
        // A body 3 m away with a half extent of 2 m needs a reach of at least 5 m.
        if (centre.distance(point) + body->largest_half_extent() > reach)
            return false;
    }
    return true;
}

void scene_explosion_world::remove_vehicle(std::uint32_t vehicle_id)
{
    // Only the registry record is marked; the vehicle is not taken down inside this call. An
    // unknown id does nothing.
    if (vehicle_registry_record* record = m_scene.vehicle_registry.find(vehicle_id))
        record->mark_despawn();
}

bool scene_explosion_world::bomb_may_detonate(std::uint32_t object_id)
{
    // Asked by id, so a bomb whose record has gone, been removed or become transient answers false
    // instead of being reached through an old pointer.
    const c_object_record* record = m_scene.objects.find_record(object_id);
    return record != nullptr && !record->is_removed && record->type != dynamic_object_type_transient;
}

void scene_explosion_world::send_vehicle_contact(const explosion_vehicle_contact& contact)
{
    if (m_session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_add_vehicle_physics_contact>(
        *m_session,
        [&](auto& event)
        {
            // The event's field names are neutral: value_a carries the mode, value_b the radius,
            // and flag whether the contact is a fire. Swapping the two values would still compile
            // where their types convert.
            event.value_a = contact.mode;
            event.vehicle_id = contact.vehicle_id;
            event.body_index = contact.body_index;
            event.vector_a = contact.point;
            event.vector_b = contact.second_point;
            event.amount = contact.strength;
            event.flag = contact.fire;
            event.value_b = contact.radius;
        });
}

void scene_explosion_world::send_damage_character(std::uint32_t object_id, float amount, bool part, bool area,
                                                  const vx_vec3& local_point)
{
    if (m_session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_damage_character>(*m_session,
                                                                      [&](auto& event)
                                                                      {
                                                                          event.character_id = object_id;
                                                                          event.amount = amount;
                                                                          event.flag_a = part;
                                                                          event.flag_b = area;
                                                                          event.vector_a = local_point;
                                                                          // The direction is fixed to straight up, as this
                                                                          // call is given none; the fish event below sends the
                                                                          // caller's direction instead.
                                                                          event.vector_b = {0.0f, 1.0f, 0.0f};
                                                                      });
}

void scene_explosion_world::send_damage_fish(std::uint32_t uid, float amount, bool destroy,
                                             const vx_vec3& local_point, const vx_vec3& direction)
{
    if (m_session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_damage_fish>(*m_session,
                                                                 [&](auto& event)
                                                                 {
                                                                     event.fish_id = uid;
                                                                     event.amount = amount;
                                                                     event.flag = destroy;
                                                                     event.vector_a = local_point;
                                                                     event.vector_b = direction;
                                                                 });
}

void scene_explosion_world::send_detonate_bomb(std::uint32_t object_id, std::uint16_t value)
{
    if (m_session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_detonate_bomb>(*m_session,
                                                                   [&](auto& event)
                                                                   {
                                                                       event.object_id = object_id;
                                                                       event.value = value;
                                                                   });
}

double scene_explosion_world::surface_height(const vx_vec3d& point)
{
    return m_scene.ocean.surface_height_at(point);
}

void scene_explosion_world::emit(std::uint32_t definition, const vx_vec3d& position, const vx_vec3& scale,
                                 float amount)
{
    // The unit vectors are the world's y, x and z axes in that order, so the effect takes no
    // orientation from the explosion.
    m_scene.particles.emit_once(definition, position, {}, scale, amount, 1.0f, {0.0f, 1.0f, 0.0f},
                                {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f);
}

void scene_explosion_world::add_light(const vx_vec3d& position, const vx_vec3& colour, float range,
                                      std::uint32_t ticks)
{
    // The handle ends with this call, so the light cannot be changed or put out through it
    // afterwards; its length is set by the tick count alone.
    vx_shared_ptr<timed_light> handle;
    m_scene.particles.add_timed_light(handle, position, colour, range, ticks);
}

void scene_explosion_world::add_scare(const vx_vec3d& position, float radius)
{
    wildlife_scare_source source;
    source.kind = wildlife_scare_source::kind_body;
    source.position = position;
    source.radius = radius;
    m_scene.wildlife.add_scare_source(source);
}

// Appends without clearing, unlike overlap_sphere. The pointers are not checked, so an entry may
// be null when a live object has no body; object_state takes such an entry and gives false.
void scene_explosion_world::registered_objects(vx_ring_array<vx_physics_scene_object*>& out)
{
    for (c_object_record* record : m_scene.objects.live_records())
    {
        c_scene_object* live = record != nullptr ? record->live_object.get() : nullptr;
        if (live == nullptr)
            continue;
        if (c_scene_object_movable* movable = live->as_movable())
            out.push_back(movable->body);
        else if (c_scene_object_animal* animal = live->as_animal())
            out.push_back(animal->body);
        else if (c_scene_object_creature* creature = live->as_creature())
        {
            // A creature gives two entries, its body and its front leg, whereas a character gives
            // its capsule body but not its second one.
            out.push_back(creature->body);
            out.push_back(creature->front_leg);
        }
        else if (c_scene_object_character* character = live->as_character())
            out.push_back(character->capsule_body);
    }
}

// For a null object the position and mass are left as they were, so they may be read only after a
// true result.
bool scene_explosion_world::object_state(vx_physics_scene_object* object, vx_vec3d& position, float& mass)
{
    if (object == nullptr)
        return false;
    position = position_of(*object);
    mass = object->mass;
    return true;
}

void scene_explosion_world::trees_explosion(const vx_vec3d& position, float radius, float magnitude)
{
    // The session must be set before the call below, which hands the tree services on by address.
    // It may be null, as elsewhere in this class.
    m_scene.tree_services.session = m_session;
    m_scene.trees.apply_explosion(
        position, radius, magnitude,
        {&m_scene.physics, &m_scene.particles, &m_scene.tree_services, m_authority});
}
