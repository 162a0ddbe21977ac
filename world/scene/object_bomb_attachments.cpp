// c_object_registry::reattach_bombs: the bombs waiting to be stuck, once per tick after every
// live record's update; and the links of a live object that is about to go.

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/character_carry_ops.h"
#include "world/scene/character_detach_ops.h"
#include "world/scene/scene_object_upkeep.h"

#include <cmath>

namespace
{

vx_vec3d apply(const vx_mat4d& m, const vx_vec3& p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// A body's own gravity as bodies are made.
constexpr float body_gravity = 10.0f;

// A bomb waiting for its vehicle or record stays where it is: it has no contact response, so
// under gravity it would fall through the world while it waits. Its gravity and motion stop once.
void hold_still(vx_physics_scene& physics, c_scene_object_movable& bomb)
{
    if (bomb.body == nullptr || bomb.body->gravity == 0.0f)
        return;
    physics.set_gravity(bomb.body, 0.0f);
    physics.set_linear_velocity(bomb.body, {});
    physics.set_angular_velocity(bomb.body, {});
}

// Placed on `target` at `position`: its gravity back, moving with the target's point there so the
// joint takes no jolt.
void place_on(vx_physics_scene& physics, c_scene_object_movable& bomb, const vx_physics_scene_object& target,
              const vx_vec3d& position)
{
    bomb.set_position(physics, position);
    if (bomb.body == nullptr)
        return;
    if (bomb.body->gravity == 0.0f)
        physics.set_gravity(bomb.body, body_gravity);
    const vx_vec3d arm = position - target.transform.translation();
    const vx_vec3 velocity =
        target.linear_velocity + vx_vec3_cross(target.angular_velocity, vx_vec3_from_vec3d(arm));
    if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))
        physics.set_linear_velocity(bomb.body, velocity);
    physics.set_angular_velocity(bomb.body, target.angular_velocity);
}

// Whether the bomb is still waiting after this try.
bool try_stick(vx_physics_scene& physics, c_object_registry& registry, c_vehicle_local_container& vehicles,
               c_object_record& record, c_scene_object_movable& bomb)
{
    if (record.bomb_vehicle_id != -1 && record.bomb_body_id != -1)
    {
        vehicle_local_entry* entry = vehicles.get_entry(static_cast<std::uint32_t>(record.bomb_vehicle_id));
        if (entry == nullptr || !entry->is_ready_with_bodies())
            return true;
        vehicle_body_list* bodies = &entry->vehicle->bodies;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : *bodies)
        {
            if (body == nullptr || body->unique_id != record.bomb_body_id || body->physics_object == nullptr)
                continue;
            const vx_mat4d& frame = body->physics_object->transform;
            if (!transform_is_finite(frame))
                return true;
            place_on(physics, bomb, *body->physics_object, apply(frame, record.bomb_body_offset));
            movable_attach_to_vehicle_body(physics, bomb, bodies, record.bomb_body_id, record.bomb_component,
                                           record.bomb_component_voxel);
            return bomb.attach_constraint == nullptr;
        }
        return true;
    }
    if (record.bomb_unique_id != -1)
    {
        c_object_record* target = registry.find_record(static_cast<std::uint32_t>(record.bomb_unique_id));
        if (target == nullptr || !target->live_object)
            return target != nullptr;
        if (bomb.body != nullptr && bomb.body->gravity == 0.0f)
            physics.set_gravity(bomb.body, body_gravity);
        movable_attach_to_object(physics, bomb, *target);
        return bomb.attach_constraint == nullptr;
    }
    // Names nothing to stick to.
    return false;
}

} // namespace

void c_object_registry::reattach_bombs(vx_physics_scene& physics, c_vehicle_local_container& vehicles)
{
    for (std::uint32_t i = 0; i < m_waiting_bombs.size();)
    {
        c_object_record* record = find_record(m_waiting_bombs.at(i));
        c_scene_object_movable* bomb = record != nullptr && record->state == 4 && record->live_object
                                           ? record->live_object->as_movable()
                                           : nullptr;
        bool waiting = bomb != nullptr && bomb->type == movable_object_type_c4 && !record->is_removed &&
                       bomb->attach_constraint == nullptr;
        if (waiting)
            waiting = try_stick(physics, *this, vehicles, *record, *bomb);
        if (waiting)
        {
            hold_still(physics, *bomb);
            ++i;
        }
        else
            (void)m_waiting_bombs.erase_at(i);
    }
}

void live_object_release_links(vx_physics_scene& physics, c_object_record& record)
{
    if (!record.live_object)
        return;
    if (c_scene_object_movable* movable = record.live_object->as_movable())
        movable_release_links(physics, *movable);
    // A character or creature going with the world: its partners forget it (what it carries, its
    // seat, its carrier); the record keeps its attachments.
    else if (c_scene_object_character* character = record.live_object->as_character())
        character_forget_links(physics, *character);
    else if (c_scene_object_creature* creature = record.live_object->as_creature())
        creature_forget_links(physics, *creature);
    release_stuck_movables(physics, record);
}
