// The creature's drawn pose: the blended animation slots, the head turned toward what it looks at,
// the jaw closed on its prey, and the head and jaw frames read back from the posed skeleton.

#include "world/characters/creatures/c_scene_object_creature.h"

#include "engine/core/math/vx_mat.h"
#include "world/characters/creature_definitions.h"

#include <span>

namespace
{

const c_skinned_mesh_instance& kind_mesh(const c_creature_definition* definition)
{
    return creature_definitions_get(definition->animation_kind).mesh;
}

// The bone's local rotation times r, its translation kept.
void turn_bone(std::span<vx_mat4> pose, std::uint32_t bone, std::uint32_t bones, const vx_mat3& r)
{
    if (bone == 0 || bone >= bones)
        return;
    vx_mat4& local = pose[bone];
    local.set_rotation(local.to_mat3() * r);
}

} // namespace

void c_scene_object_creature::compute_pose()
{
    compute_pose(kind_mesh(definition));
}

void c_scene_object_creature::compute_pose(const c_skinned_mesh_instance& mesh)
{
    const creature_animation_pose clips = creature_animation_set_pose(animations, mesh);
    if (!mesh.blend_pose(clips.previous_clip, clips.current_clip, clips.blend, clips.previous_time,
                         clips.current_time, bone_matrices))
        return;
    const std::uint32_t bones = mesh.bones().size();
    if (looking)
    {
        const vx_mat3 turn = vx_mat3_rotation_x(head_pitch / 2.0f) * vx_mat3_rotation_y(head_yaw / 2.0f);
        turn_bone(bone_matrices, neck_bone, bones, turn);
        turn_bone(bone_matrices, head_bone, bones, turn);
    }
    if (dragged_object != nullptr && jaw_bone != 0 && jaw_bone < bones)
        bone_matrices[jaw_bone].set_rotation(vx_mat3());
}

void c_scene_object_creature::compute_rest_pose()
{
    compute_rest_pose(kind_mesh(definition));
}

void c_scene_object_creature::compute_rest_pose(const c_skinned_mesh_instance& mesh)
{
    const c_skinned_mesh_instance::animation* clip = nullptr;
    if (!animations.slots.empty() && animations.slots.at(0) != nullptr && animations.slots.at(0)->clip >= 0)
        clip = mesh.animation_at(static_cast<std::uint32_t>(animations.slots.at(0)->clip));
    (void)mesh.blend_pose(clip, clip, animations.blend, 0, 0, bone_matrices);
}

void c_scene_object_creature::capture_head_jaw()
{
    capture_head_jaw(kind_mesh(definition));
}

void c_scene_object_creature::capture_head_jaw(const c_skinned_mesh_instance& mesh)
{
    std::array<vx_mat4, bone_matrix_count> skin{};
    std::array<vx_mat4, bone_matrix_count> world{};
    std::uint32_t count = 0;
    if (!mesh.get_bone_matrices(bone_matrices, skin, world, count))
        return;
    const auto capture = [&](std::uint32_t bone, vx_mat4& out)
    {
        if (bone == 0 || bone >= count)
            return;
        vx_mat4 m = world[bone];
        m.set_translation(m.translation() * size);
        if (::transform_is_finite(m))
            out = m;
    };
    capture(head_bone, head_matrix);
    capture(jaw_bone, jaw_matrix);
}
