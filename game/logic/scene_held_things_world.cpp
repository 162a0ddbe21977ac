/*
 * Turns what a character's hands and arms hold into plain snapshots for the force rules, and turns
 * the computed forces back into clamped physics impulses. held_object and held_handle_of copy
 * transforms, velocities and masses, and return none when a link on the way to the physics body is
 * missing. The impulse methods then act on the body that a snapshot or an id leads to. Letting go
 * runs through the attachment operations, which work on the character's owner record. list_peers
 * fills the peer list behind the base class's indexed peer calls, so it has to run before them.
 */
#include "game/logic/scene_held_things_world.h"

#include "engine/physics/vx_physics_constraint.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/character_attachment_ops.h"
#include "world/scene/character_seat_ops.h"

#include <algorithm>
#include <cmath>

namespace
{

// The mass that clamps an impulse: finite and above 0, else none.
std::optional<float> held_clamp_mass(float mass)
{
    // NaN, infinite, zero and negative masses end here, so the callers skip the impulse altogether
    // instead of clamping by a meaningless mass.
    if (!std::isfinite(mass) || !(mass > 0.0f))
        return std::nullopt;
    return mass;
}

} // namespace

// Only direct neighbours count; the walk does not go on through their own joints. A body of 100
// joined to bodies of 40 and 60 gives 100 + 20 + 30 = 150.
float held_effective_mass(const vx_physics_scene_object& body)
{
    float mass = body.mass;
    const vx_ring_array<vx_physics_constraint*>& joints = body.constraints;
    for (std::uint32_t i = 0; i < joints.size(); ++i)
    {
        const vx_physics_constraint* joint = joints.at(i);
        if (joint == nullptr)
            continue;
        // The body can be either end of a joint, so the neighbour is whichever end it is not.
        const vx_physics_scene_object* other = joint->object_a == &body ? joint->object_b : joint->object_a;
        if (other != nullptr && other != &body && std::isfinite(other->mass))
            mass += 0.5f * other->mass;
    }
    return mass;
}

void scene_held_things_world::list_peers()
{
    m_peers.list(m_session);
}

std::optional<held_movable> scene_held_things_world::held_object(c_scene_object_character& character)
{
    if (character.attach_mode != e_character_attach_mode::attach_carrying_object ||
        character.carried_object == nullptr)
        return std::nullopt;
    const c_scene_object_movable* movable = character.carried_object->as_movable();
    // The object must name this character as its holder too. When the two sides of the link
    // disagree, nothing counts as held.
    if (movable == nullptr || movable->body == nullptr || movable->holder_character != &character)
        return std::nullopt;
    const vx_physics_scene_object& body = *movable->body;
    held_movable held;
    // The snapshot borrows the body's pointer, and impulse_object and set_object_spin cast it back
    // to this type. It must not be kept longer than the body lives.
    held.object = movable->body;
    held.transform = body.get_transform();
    held.local_grab_point = movable->grab_point;
    held.kind = movable->type;
    held.mass_value = movable->mass;
    held.linear_velocity = body.linear_velocity;
    held.angular_velocity = body.angular_velocity;
    // A throw being wound up draws the object closer.
    held.carry_count = static_cast<std::int32_t>(std::min<std::uint32_t>(character.throw_charge, 125));
    return held;
}

void scene_held_things_world::drop_held_object(c_scene_object_character& character)
{
    if (character.owner_record != nullptr)
        m_attachments.drop_held_object(*character.owner_record, character, false);
}

std::optional<held_handle> scene_held_things_world::held_handle_of(c_scene_object_character& character,
                                                                   std::uint32_t hand)
{
    // Hands are numbered 0 and 1.
    if (hand > 1)
        return std::nullopt;
    const c_scene_vehicle_component_handle* held = character.held_handle(hand);
    if (held == nullptr)
        return std::nullopt;
    const c_vehicle_attachment place = vehicle_place_of(*held);
    const c_scene_vehicle_body* body = held->body;
    if (body == nullptr || body->physics_object == nullptr)
        return std::nullopt;
    const vx_physics_scene_object& object = *body->physics_object;
    held_handle handle;
    handle.vehicle_id = place.vehicle_id;
    handle.body_index = place.body_index;
    handle.body_transform = object.get_transform();
    // A voxel is 0.25 wide, and the offset is taken from the centre of mass, where the body's
    // transform has its origin. Voxel 8 with the centre of mass at 0.5 gives 8 * 0.25 - 0.5 = 1.5
    // on that axis.
    const vx_vec3i& voxel = held->voxel_position;
    const vx_vec3d local(voxel.x * 0.25 - body->centre_of_mass.x, voxel.y * 0.25 - body->centre_of_mass.y,
                         voxel.z * 0.25 - body->centre_of_mass.z);
    handle.point = handle.body_transform.transform_point(local);
    handle.linear_velocity = object.linear_velocity;
    handle.angular_velocity = object.angular_velocity;
    handle.effective_mass = held_effective_mass(object);
    return handle;
}

void scene_held_things_world::release_hand(c_scene_object_character& character, std::uint32_t hand)
{
    if (character.owner_record != nullptr)
        m_attachments.release_handle(*character.owner_record, character, hand);
    // The grip is cleared even without an owner record, so the character stops asking to hold on.
    // The mask keeps the index at 0 or 1.
    character.logic_state.hold_grips[hand & 1] = false;
}

void scene_held_things_world::impulse_character(c_scene_object_character& character, const vx_vec3& impulse,
                                                const vx_vec3& point, float limit)
{
    vx_physics_scene_object* object = character.capsule_body;
    if (object == nullptr)
        return;
    if (const std::optional<float> mass = held_clamp_mass(object->mass))
        m_scene.physics.apply_impulse_clamped(object, impulse, point, true, limit, *mass);
}

void scene_held_things_world::impulse_object(const held_movable& object, const vx_vec3& impulse,
                                             const vx_vec3& point, float limit, std::optional<float> divisor)
{
    auto* body = static_cast<vx_physics_scene_object*>(object.object);
    if (body == nullptr)
        return;
    // A given divisor takes the place of the body's mass in the clamp. A divisor of 0 drops the
    // impulse; it does not fall back to the mass.
    if (const std::optional<float> mass = held_clamp_mass(divisor.value_or(body->mass)))
        m_scene.physics.apply_impulse_clamped(body, impulse, point, true, limit, *mass);
}

void scene_held_things_world::set_object_spin(const held_movable& object, const vx_vec3& angular_velocity)
{
    auto* body = static_cast<vx_physics_scene_object*>(object.object);
    if (body == nullptr)
        return;
    m_scene.physics.set_angular_velocity(body, angular_velocity);
    m_scene.physics.set_activate(body);
}

void scene_held_things_world::impulse_vehicle_body(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                   const vx_vec3& impulse, const vx_vec3& point, float limit)
{
    // A held handle carries ids rather than a pointer, so the body is looked up again here, and a
    // vehicle that has gone since then is passed over.
    c_scene_vehicle_body* body = m_scene.vehicles.get_body(vehicle_id, body_index);
    if (body == nullptr || body->physics_object == nullptr)
        return;
    if (const std::optional<float> mass = held_clamp_mass(body->physics_object->mass))
        m_scene.physics.apply_impulse_clamped(body->physics_object, impulse, point, true, limit, *mass);
}
