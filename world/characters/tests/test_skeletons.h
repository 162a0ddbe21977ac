#pragma once
// Small skeletons written in memory for the ragdoll and character body tests: each bone names its
// parent (bone 0 none), its offset from it and, when shaped, its capsule.

#include "world/characters/skinned/c_skinned_mesh_data.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <cstdint>
#include <string>
#include <vector>

struct test_bone
{
    std::int32_t parent = -1;
    vx_vec3 offset;
    bool shaped = true;
    float radius = 0.1f;
    float height = 0.3f;
    // The capsule's place along the bone.
    vx_vec3 shape_offset;
};

inline void build_test_skeleton(c_skinned_mesh_instance& instance, const std::vector<test_bone>& bones)
{
    c_skinned_mesh_data data;
    const auto count = static_cast<std::uint32_t>(bones.size());
    data.bones.set_count(count);
    std::uint32_t shapes = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        data.bones.at(i).name = vx_string(std::string_view("bone_" + std::to_string(i)));
        data.bones.at(i).translation = bones[i].offset;
        std::uint32_t children = 0;
        for (const test_bone& other : bones)
            children += other.parent == static_cast<std::int32_t>(i) ? 1 : 0;
        data.bones.at(i).values.set_count(children);
        std::uint32_t k = 0;
        for (std::uint32_t c = 0; c < count; ++c)
        {
            if (bones[c].parent == static_cast<std::int32_t>(i))
                data.bones.at(i).values.at(k++) = c;
        }
        shapes += bones[i].shaped ? 1 : 0;
    }
    data.bone_shapes.set_count(shapes);
    std::uint32_t s = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!bones[i].shaped)
            continue;
        skinned_mesh_joint& shape = data.bone_shapes.at(s++);
        shape.bone = static_cast<std::int32_t>(i);
        shape.translation = bones[i].shape_offset;
        shape.radius = bones[i].radius;
        shape.height = bones[i].height;
        shape.swing_limit = 0.6f;
        shape.twist_limit = 0.3f;
    }
    instance.build(nullptr, data);
}

// A chain of `count` bones, each 0.1 above the one before.
inline std::vector<test_bone> test_chain(std::uint32_t count)
{
    std::vector<test_bone> bones(count);
    for (std::uint32_t i = 1; i < count; ++i)
    {
        bones[i].parent = static_cast<std::int32_t>(i) - 1;
        bones[i].offset = vx_vec3(0.0f, 0.1f, 0.0f);
    }
    return bones;
}

// The local pose of the bind: every bone's bind relative to its parent.
inline std::vector<vx_mat4> bind_pose(const c_skinned_mesh_instance& instance)
{
    std::vector<vx_mat4> pose(instance.bones().size());
    (void)instance.blend_pose(nullptr, nullptr, 0.0f, 0, 0, pose);
    return pose;
}
