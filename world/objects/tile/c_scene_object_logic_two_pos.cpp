/*
 * Places the movable object between its two end poses: a pos_factor of 0 gives end a and 1 gives
 * end b.
 */
#include "world/objects/tile/c_scene_object_logic_two_pos.h"

#include "engine/core/math/vx_mat.h"

void c_scene_object_logic_two_pos::apply_pose(vx_physics_scene& physics)
{
    if (movable_object == nullptr || !has_ends)
    {
        return;
    }
    vx_mat4d pose;
    pose.set_rotation(vx_quat_slerp(rotation_a, rotation_b, pos_factor).to_mat3());
    // With ends at x 10 and 14, a factor of 0.25 gives 11.
    const auto f = static_cast<double>(pos_factor);
    pose.set_translation({position_a.x + (position_b.x - position_a.x) * f,
                          position_a.y + (position_b.y - position_a.y) * f,
                          position_a.z + (position_b.z - position_a.z) * f});
    movable_object->set_transform(physics, pose);
}
