/*
 * Turns a skinned mesh's posed skeleton into capsule bodies linked by cone-twist joints in the
 * physics scene. build checks its input, removes the previous ragdoll, poses the bones and places
 * the root; build_children then walks the skeleton depth first, with add_entry making each body.
 * Entries point at their parent entries inside `bones`, so that array must not reallocate while
 * they live. destroy_physics takes everything out of the scene again and has to be given the scene
 * the bodies were built in.
 */
#include "world/characters/c_ragdoll.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace
{

constexpr std::int32_t capsule_axis_y = 2;

vx_vec3 ragdoll_velocity(const vx_vec3& v)
{
    // One non-finite component discards the whole velocity, not just that component.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : vx_vec3();
}

vx_mat4d with_scaled_translation(vx_mat4d m, float scale)
{
    // Only the offset is scaled and the rotation part stays as it is, so the result can still
    // serve as a rigid body transform. Capsule sizes are scaled separately in add_entry.
    m.set_translation(m.translation() * static_cast<double>(scale));
    return m;
}

vx_mat4d rotation_only(const vx_mat3& r)
{
    vx_mat4d out;
    out.set_rotation(r);
    return out;
}

} // namespace

double c_ragdoll::shape_measure(float radius, float height)
{
    const double r = positive_or_zero(radius);
    const double h = positive_or_zero(height);
    return 2.0 * std::numbers::pi * r * (4.0 / 3.0 * r + h);
}

void c_ragdoll::build(vx_physics_scene& physics, const vx_mat4d& world, const vx_vec3& velocity,
                      float new_scale, float new_density, std::int32_t collision_group,
                      std::int32_t collision_mask, physics_owner_tag* tag,
                      const c_skinned_mesh_instance& instance, std::span<const vx_mat4> pose,
                      vx_log_output* log)
{
    const std::uint32_t count = instance.bones().size();
    if (count > max_bones)
    {
        const std::string line = "ragdoll: mesh \"" + std::string(instance.path().view()) + "\" has " +
                                 std::to_string(count) + " bones, more than " + std::to_string(max_bones) +
                                 "; no ragdoll built\n";
        if (log != nullptr)
            log->write(line.c_str());
        else
            console_log_output().write(line.c_str());
        return;
    }
    // The checks from here down to destroy_physics return without touching an existing ragdoll.
    if (!transform_is_finite(world))
        return;
    const double cube = static_cast<double>(new_scale) * new_scale * new_scale;
    double sum = 0.0;
    // The sum is only a gate: it must be finite and above zero for a ragdoll to be built. Each
    // body's mass is worked out on its own in add_entry. Because of the cube, a zero or negative
    // scale is turned away here as well.
    for (const c_skinned_mesh_instance::bone& bone : instance.bones())
    {
        if (bone.has_shape)
            sum += shape_measure(bone.shape_radius, bone.shape_height);
    }
    sum *= cube;
    if (!std::isfinite(sum) || !(sum > 0.0) || !std::isfinite(new_density) || new_density < 0.0f)
        return;

    // Must come before the assignments, as it sets `is_active` back to 0. add_entry reads group,
    // mask, owner_tag, scale and density from the members, so they have to be set before the first
    // body is made.
    destroy_physics(physics);
    group = collision_group;
    mask = collision_mask;
    owner_tag = tag;
    scale = new_scale;
    density = new_density;
    is_active = 1;

    std::array<vx_mat4, max_bones> posed;
    posed.fill(vx_mat4());
    if (count == 0 || pose.size() < count ||
        !instance.compute_world_pose(0, pose.first(count), std::span(posed).first(count), vx_mat4()))
        return;
    // Bone 0 becomes the root body that all others hang from, directly or through other bodies, so
    // without a shape there is nothing to joint them to.
    if (!instance.bones().at(0).has_shape)
        return;
    // Room for every bone: entries keep their addresses while children point at them.
    bones.set_capacity(max_bones);
    // Bit n stands for bone n; bit 0 is set because the root is added right below.
    std::uint32_t visited = 1;
    bone_entry& root = add_entry(physics, world, velocity, instance, 0, posed, nullptr);
    build_children(physics, world, velocity, instance, 0, posed, root, visited);
}

c_ragdoll::bone_entry& c_ragdoll::add_entry(vx_physics_scene& physics, const vx_mat4d& world,
                                            const vx_vec3& velocity, const c_skinned_mesh_instance& instance,
                                            std::uint32_t bone_index, std::span<const vx_mat4> posed,
                                            bone_entry* parent)
{
    const c_skinned_mesh_instance::bone& bone = instance.bones().at(bone_index);
    const float radius = positive_or_zero(bone.shape_radius);
    const float height = positive_or_zero(bone.shape_height);
    const double cube = static_cast<double>(scale) * scale * scale;
    // Mass comes from the unclamped radius, while the capsule below is never thinner than
    // min_radius. Raising that minimum therefore thickens thin bones without making them heavier.
    const auto mass = static_cast<float>(shape_measure(radius, height) * cube / measure_unit * density);

    bone_entry& entry = bones.push_back(bone_entry{});
    entry.bone_index = bone_index;
    entry.parent = parent;
    entry.body = physics.create_capsule(world.translation(), std::max(min_radius, scale * radius),
                                        scale * height, mass, group, mask, false, false, capsule_axis_y);
    entry.body->user_data.store(owner_tag);
    // The offset is scaled after bone pose and shape transform are combined, so the distance from
    // the character's origin and the shape's own offset grow together. The world transform is
    // applied last and its position is not scaled.
    const vx_mat4d placed = with_scaled_translation(
        vx_mat4d::product(vx_mat4d_from_mat4(posed[bone_index]), bone.shape_transform), scale);
    physics.set_transform(entry.body, vx_mat4d::product(world, placed));
    physics.set_damping(entry.body, linear_damping, angular_damping);
    physics.set_deactivation_time(entry.body, deactivation_seconds);
    physics.set_sleeping_thresholds(entry.body, sleep_linear, sleep_angular);
    // Every body starts with the same velocity, so the ragdoll carries on as a whole.
    physics.set_linear_velocity(entry.body, ragdoll_velocity(velocity));
    physics.set_activate(entry.body);
    // Undoes the shape's offset within its bone: a body's transform times this gives the bone's
    // transform. It needs the same scale as the placement above, or the two would not cancel.
    entry.shape_inverse = with_scaled_translation(bone.shape_transform, scale).inverse();
    return entry;
}

void c_ragdoll::build_children(vx_physics_scene& physics, const vx_mat4d& world, const vx_vec3& velocity,
                               const c_skinned_mesh_instance& instance, std::uint32_t parent_bone,
                               std::span<const vx_mat4> posed, bone_entry& parent, std::uint32_t& visited)
{
    const std::uint32_t count = std::min<std::uint32_t>(instance.bones().size(), max_bones);
    for (const std::uint32_t child : instance.bones().at(parent_bone).children)
    {
        // The range test has to come first, as it guards both the shift and the bone lookup. The
        // mask lets each bone in once, so a child listed twice gets no second body and a loop in
        // the child lists cannot recurse forever.
        if (child >= count || (visited & (1u << child)) != 0)
            continue;
        visited |= 1u << child;
        const c_skinned_mesh_instance::bone& bone = instance.bones().at(child);
        if (!bone.has_shape)
        {
            // Its children join the nearest ancestor with a capsule.
            build_children(physics, world, velocity, instance, child, posed, parent, visited);
            continue;
        }
        bone_entry& entry = add_entry(physics, world, velocity, instance, child, posed, &parent);
        // Jointed capsules meet or overlap at the joint, and contacts between them would work
        // against it.
        physics.set_ignore_collision_check(entry.body, parent.body, true);

        const vx_mat4d p = vx_mat4d_from_mat4(posed[child]);
        const vx_mat4d a = rotation_only(bone.joint_frame_1);
        const vx_mat4d b = rotation_only(bone.joint_frame_2);
        // Both frames sit at the child bone's posed origin, since a and b only rotate. They differ
        // by joint_frame_2 alone, which sets the angle between the two sides at the start.
        const vx_mat4d parent_side = vx_mat4d::product(
            world, with_scaled_translation(vx_mat4d::product(vx_mat4d::product(p, a), b), scale));
        const vx_mat4d child_side =
            vx_mat4d::product(world, with_scaled_translation(vx_mat4d::product(p, a), scale));
        // The joint wants each frame in its own body's space, hence the inverse body transforms.
        // This relies on add_entry having already placed both bodies.
        entry.joint = physics.create_constraint_cone_twist(
            parent.body, entry.body, vx_mat4d::product(parent.body->get_transform().inverse(), parent_side),
            vx_mat4d::product(entry.body->get_transform().inverse(), child_side));
        physics.set_constraint_cone_twist_limits(entry.joint, bone.swing_limit, bone.swing_limit,
                                                 2.0f * bone.twist_limit, joint_softness, joint_bias);
        physics.set_constraint_cone_twist_damping(entry.joint, joint_damping);

        // Gives the parent bone's transform as seen from the child bone, in scaled units. The
        // parent here is the nearest ancestor with a capsule, which may lie several bones up: if
        // bone 2 has no shape, bone 3 is stored relative to bone 1.
        const vx_mat4d q = with_scaled_translation(vx_mat4d_from_mat4(posed[parent.bone_index]), scale);
        const vx_mat4d child_posed = with_scaled_translation(p, scale);
        entry.parent_relative = vx_mat4d::product(q.inverse(), child_posed).inverse();

        build_children(physics, world, velocity, instance, child, posed, entry, visited);
    }
}

void c_ragdoll::destroy_physics(vx_physics_scene& physics)
{
    // All joints go before any body, because each joint refers to two bodies and must not outlive
    // either. The root has no joint, hence the null test.
    for (bone_entry& entry : bones)
    {
        if (entry.joint != nullptr)
        {
            physics.destroy_constraint_cone_twist(entry.joint);
            entry.joint = nullptr;
        }
    }
    for (bone_entry& entry : bones)
    {
        if (entry.body != nullptr)
        {
            physics.destroy_capsule(entry.body);
            entry.body = nullptr;
        }
    }
    // Drops the entries along with their parent pointers, so a repeated call finds nothing left to
    // destroy.
    bones.destroy();
    is_active = 0;
}
