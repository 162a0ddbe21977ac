/*
 * Enters a joint's handle in both objects' constraint lists and takes it out again; the two ends
 * are unlinked independently.
 */
#include "engine/physics/vx_physics_constraint.h"

#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_list.h"
#include "engine/physics/vx_physics_scene_object.h"

vx_physics_constraint::vx_physics_constraint() = default;

// Defined here, where Bullet's types are complete, because the header only forward-declares what
// the owned pointers delete.
vx_physics_constraint::~vx_physics_constraint() = default;

void vx_physics_constraint::link_objects()
{
    if (object_a == nullptr || object_b == nullptr)
    {
        return;
    }
    object_a->constraints.push_back(this);
    object_b->constraints.push_back(this);
}

void vx_physics_constraint::destroy()
{
    if (object_a != nullptr)
    {
        physics_list_erase_first(object_a->constraints, this);
    }
    if (object_b != nullptr)
    {
        physics_list_erase_first(object_b->constraints, this);
    }
}
