/*
 * Decides from an object's Bullet flags and type whether it blocks, counting whatever has no
 * Bullet object as solid.
 */
#include "engine/physics/vx_physics_solid.h"

#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_scene_object.h"

bool vx_physics_is_solid(const vx_physics_scene_object* object)
{
    if (object == nullptr)
        return true;
    const btCollisionObject* bullet = object->collision_object();
    if (bullet == nullptr)
        return true;
    // Both tests must pass, so either a missing contact response or the ghost type is enough.
    return (bullet->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0 &&
           bullet->getInternalType() != btCollisionObject::CO_GHOST_OBJECT;
}
