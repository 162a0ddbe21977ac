#pragma once
// c_ragdoll: the current pose of a skinned mesh instance turned into physics capsules joined by
// cone-twist joints, and taken down again. Creatures own one; they build it when they go limp and
// read its entries to pose their mesh from the bodies.
//
// Everything goes through the physics scene's queued commands. A ragdoll serves meshes of at most
// 32 bones; each walk visits a bone at most once, so a skeleton with a loop cannot recurse forever.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "world/characters/object/physics_owner_tag.h"

#include <cstdint>
#include <span>

class c_skinned_mesh_instance;
class vx_log_output;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object_capsule;

class c_ragdoll
{
public:
    // Most bones a ragdoll serves.
    static constexpr std::uint32_t max_bones = 32;
    // Smallest capsule radius.
    static constexpr float min_radius = 0.125f;
    static constexpr float linear_damping = 0.1f;
    static constexpr float angular_damping = 0.95f;
    static constexpr float deactivation_seconds = 0.8f;
    static constexpr float sleep_linear = 1.6f;
    static constexpr float sleep_angular = 2.5f;
    static constexpr float joint_softness = 0.6f;
    static constexpr float joint_bias = 0.2f;
    static constexpr float joint_damping = 1.0f;

    struct bone_entry
    {
        std::uint32_t bone_index = 0;
        vx_physics_scene_object_capsule* body = nullptr;
        vx_physics_constraint* joint = nullptr;
        // The parent bone's pose in this bone's frame at build time, translations scaled.
        vx_mat4d parent_relative;
        // Inverse of the bone's shape transform with its translation scaled.
        vx_mat4d shape_inverse;
        // Stays valid: the list holds room for every bone before the first entry is added.
        bone_entry* parent = nullptr;
    };

    c_ragdoll() = default;
    c_ragdoll(const c_ragdoll&) = delete;
    c_ragdoll& operator=(const c_ragdoll&) = delete;

    // Builds from the instance's local pose (one matrix per bone). Nothing changes when the bones'
    // shape measures sum to nothing, or when the mesh has more than max_bones bones (one line to
    // `log`, null: the console). A root without a shape leaves an active, empty ragdoll.
    void build(vx_physics_scene& physics, const vx_mat4d& world, const vx_vec3& velocity, float scale,
               float density, std::int32_t collision_group, std::int32_t collision_mask,
               physics_owner_tag* tag, const c_skinned_mesh_instance& instance, std::span<const vx_mat4> pose,
               vx_log_output* log = nullptr);
    // The shaped children of `parent_bone` join `parent` (unshaped ones pass their children on).
    // `posed` holds the model-space matrix of every bone; `visited` marks bones already walked.
    void build_children(vx_physics_scene& physics, const vx_mat4d& world, const vx_vec3& velocity,
                        const c_skinned_mesh_instance& instance, std::uint32_t parent_bone,
                        std::span<const vx_mat4> posed, bone_entry& parent, std::uint32_t& visited);
    // Joints first, then capsules; empty and inactive afterwards. Harmless when empty.
    void destroy_physics(vx_physics_scene& physics);

    // 2 pi r (4/3 r + h), with a radius or height that is not a finite non-negative number taken
    // as 0.
    [[nodiscard]] static double shape_measure(float radius, float height);

    vx_ring_array<bone_entry> bones;
    physics_owner_tag* owner_tag = nullptr;
    std::int32_t group = 0;
    std::int32_t mask = 0;
    std::uint8_t is_active = 0;
    float scale = 1.0f;
    float density = 1.0f;
    float measure_unit = 1.0f;

private:
    // Creates the capsule of one shaped bone at world x posed x shape (translation scaled).
    bone_entry& add_entry(vx_physics_scene& physics, const vx_mat4d& world, const vx_vec3& velocity,
                          const c_skinned_mesh_instance& instance, std::uint32_t bone,
                          std::span<const vx_mat4> posed, bone_entry* parent);
};
