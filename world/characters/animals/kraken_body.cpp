/*
 * Turns the bones of a skinned model into capsules linked by cone-twist joints, then pushes them
 * with impulses. build must run first: it poses the mesh, creates a capsule, a table entry and a
 * joint per usable bone, and finishes by looking up the two steering capsules. arm_step and
 * water_step then read the capsules' current transforms and velocities and add impulses, and both
 * return early while either steering capsule is missing. The arm patterns follow the first_child
 * links from arm_root_entries, whereas the water goes through the whole entry table.
 * destroy_bodies resets the table, the links and the steering pointers together, so lookups by
 * bone then give -1.
 */
#include "world/characters/animals/kraken_body.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "effects_audio/effects/wake_particles.h"
#include "effects_audio/effects/wake_trail.h"
#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/vehicle_ocean.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr float kraken_pi = 3.14159265358979f;
// Position a in this list is the same arm as arm_bones[a] and arm_root_entries[a], so the three
// must keep one order. build compares these names exactly with the model's bone names.
constexpr std::array<const char*, kraken_body::arm_count> arm_names{"leg_a", "leg_b", "leg_c", "leg_d",
                                                                    "leg_e", "leg_f", "leg_g", "leg_h"};

float kraken_clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

vx_mat4d rotation_of(const vx_mat3& r)
{
    vx_mat4d m;
    m.set_rotation(r);
    return m;
}

// A shape that can become a capsule: finite radius and height above 0.
bool shape_is_usable(const c_skinned_mesh_instance::bone& bone)
{
    // An infinite size would pass the > 0 test on its own, hence the isfinite checks.
    return bone.has_shape && std::isfinite(bone.shape_radius) && bone.shape_radius > 0.0f &&
           std::isfinite(bone.shape_height) && bone.shape_height > 0.0f;
}

vx_vec3 normalised(vx_vec3 v)
{
    v.normalise();
    return v;
}

} // namespace

float kraken_swim_phase(std::uint32_t tick)
{
    // The modulo comes before the conversion to float, so a large tick loses no precision and the
    // result starts at 0 and stays below a full turn. Tick 150 gives a quarter turn, about 1.571,
    // and tick 600 is back at 0.
    return 2.0f * kraken_pi * static_cast<float>(tick % kraken_body::cycle_ticks) /
           static_cast<float>(kraken_body::cycle_ticks);
}

vx_vec3 kraken_grab_impulse(const vx_vec3d& segment_position, const vx_vec3& segment_axis,
                            std::uint32_t segment, const vx_vec3d& body_centre, const vx_vec3& body_axis,
                            const vx_vec3d& far_point, const vx_vec3d& target)
{
    // The dividing plane stands 5 units ahead of the body centre along body_axis, so segments
    // level with the centre still take the push-away branch.
    const vx_vec3d e = body_centre + vx_vec3d_from_vec3(body_axis) * 5.0;
    const auto i = static_cast<float>(segment);
    if (vx_vec3_from_vec3d(segment_position - e).dot(body_axis) < 0.0f)
    {
        // In arm_step far_point lies 200 units behind the body, so "away from it" is nearly
        // straight ahead for a segment near the body. The strength falls linearly along the arm:
        // segment 3 gets 15000 * (1 - 3/12) = 11250, and segment 12 and beyond get nothing.
        const vx_vec3 direction = normalised(vx_vec3_from_vec3d(segment_position - far_point));
        return direction * (kraken_body::arm_impulse * (1.0f - std::min(i / 12.0f, 1.0f)));
    }
    const vx_vec3 delta = vx_vec3_from_vec3d(target - segment_position);
    // Removes the part of delta that runs along the segment, which leaves the sideways pull that
    // swings it towards the target. This relies on segment_axis having unit length.
    const vx_vec3 across = delta - segment_axis * delta.dot(segment_axis);
    // Blend between the sideways pull and the direct line to the target: 0 up to 10 units away, 1
    // from 50 units on. At 30 units z is 0.5, so half of the lengthwise part is put back.
    const float z = std::clamp((delta.length() - 10.0f) / 40.0f, 0.0f, 1.0f);
    const vx_vec3 direction = normalised(across + (delta - across) * z);
    // This falloff is steeper than in the push-away branch: segment 2 gets 15000 * 0.75 = 11250,
    // and from segment 8 on the impulse is zero.
    return direction * (kraken_body::arm_impulse * (1.0f - std::min(i * 0.125f, 1.0f)));
}

std::int32_t kraken_body::bone_entry_index(std::uint32_t bone) const
{
    // The table is empty before the first build, so the range check also covers that case.
    return bone < m_entry_of_bone.size() ? m_entry_of_bone[bone] : -1;
}

float kraken_body::submersion_of_bone(std::uint32_t bone) const
{
    const std::int32_t entry = bone_entry_index(bone);
    return entry >= 0 ? bone_entries.at(static_cast<std::uint32_t>(entry)).submersion : 0.0f;
}

vx_physics_scene_object_capsule* kraken_body::build(const build_context& context,
                                                    c_skinned_mesh_instance& mesh, const vx_mat4d& base)
{
    vx_physics_scene& physics = *context.physics;
    // 1. The arm references.
    for (std::uint32_t a = 0; a < arm_count; ++a)
        arm_bones[a] = mesh.add_bone_reference(vx_string(arm_names[a]));

    // 3. The pose of the first clip at time 0, in the model's space.
    destroy_bodies(physics);
    // The old bodies are destroyed first because the entry table is about to be resized and
    // refilled for this mesh.
    const auto& bones = mesh.bones();
    const std::uint32_t count = bones.size();
    m_entry_of_bone.assign(count, -1);
    m_pose.assign(count, vx_mat4{});
    m_world.assign(count, vx_mat4{});
    if (count != 0)
    {
        // The same clip stands on both sides of the blend, so the result is that clip's own pose.
        const c_skinned_mesh_instance::animation* first = mesh.animation_at(0);
        (void)mesh.blend_pose(first, first, 0.0f, 0, 0, m_pose);
        (void)mesh.compute_world_pose(0, m_pose, m_world, vx_mat4{});
    }

    // m_world is in model space; base carries it into the scene, and the bone's shape transform
    // then moves from the bone to its capsule.
    const auto capsule_transform = [&](std::uint32_t b)
    { return base * vx_mat4d_from_mat4(m_world[b]) * bones.at(b).shape_transform; };
    const auto make_capsule = [&](std::uint32_t b, bool replicated)
    {
        const c_skinned_mesh_instance::bone& bone = bones.at(b);
        const float r = bone.shape_radius;
        const float h = bone.shape_height;
        // Computed from the bone's own radius, not the one raised to 0.125 below. A radius of 0.5
        // and a height of 2 give about 8.38.
        const float mass = (1.3333f * r + h) * 2.0f * kraken_pi * r;
        const vx_mat4d at = capsule_transform(b);
        // The radius floor of 0.125 also matters to water_step, which divides by the capsule
        // radius.
        vx_physics_scene_object_capsule* capsule =
            replicated ? physics.create_capsule(at.translation(), std::max(0.125f, r), h, mass, 128, 32, true,
                                                true, 1)
                       : physics.create_capsule(at.translation(), std::max(0.125f, r), h, mass, 0, 0, false,
                                                true, 1);
        capsule->user_data.store(context.owner_tag);
        // Creation takes only a position, so the orientation arrives here. The joint frames in
        // build are worked out from the capsule transforms, so a capsule has to be placed before
        // its joint is made.
        physics.set_transform(capsule, at);
        if (replicated)
            physics.set_transform_kinematic(capsule, at);
        physics.set_damping(capsule, 0.1f, 0.95f);
        physics.set_deactivation_time(capsule, 0.8f);
        physics.set_sleeping_thresholds(capsule, 1.6f, 2.5f);
        return capsule;
    };
    const auto add_entry = [&](std::uint32_t b, vx_physics_scene_object_capsule* parent,
                               vx_physics_scene_object_capsule* capsule)
    {
        bone_entry entry;
        entry.bone_index = static_cast<std::int32_t>(b);
        entry.parent_capsule = parent;
        entry.capsule = capsule;
        const vx_mat3 world_rotation = m_world[b].to_mat3();
        // The inverse of the capsule's orientation in the build pose, in model space: base is left
        // out, so the value does not depend on where the animal was built.
        entry.rest = vx_mat3_multiply(world_rotation, bones.at(b).shape_transform.to_mat3()).inverse();
        bone_entries.push_back(entry);
        const auto index = static_cast<std::int32_t>(bone_entries.size() - 1);
        m_entry_of_bone[b] = index;
        return index;
    };

    // 4. The root.
    std::int32_t last_entry = -1;
    // Only the root can be a replicated capsule, and only without authority. Without a usable root
    // shape no child finds a parent capsule, so the whole model ends up with no bodies.
    if (count != 0 && shape_is_usable(bones.at(0)))
        last_entry = add_entry(0, nullptr, make_capsule(0, !context.authority));

    // 5. The children, depth first through an explicit stack: (bone, nearest capsule, first child).
    struct pending
    {
        std::uint32_t bone;
        vx_physics_scene_object_capsule* parent;
        // True for child 0 of its parent, the one that carries on the first_child chain.
        bool first;
    };
    std::vector<pending> stack;
    const auto push_children = [&](std::uint32_t b, vx_physics_scene_object_capsule* parent)
    {
        const auto& children = bones.at(b).children;
        // Pushed in reverse so that child 0 is popped first, directly after its parent. The
        // first_child link below depends on this order.
        for (std::uint32_t i = children.size(); i-- > 0;)
        {
            // Indices outside the skeleton are dropped here, so visited and bones can be indexed
            // without a check in the loop.
            if (children.at(i) < count)
                stack.push_back({children.at(i), parent, i == 0});
        }
    };
    if (count != 0)
        push_children(0, last_entry >= 0 ? bone_entries.at(0).capsule : nullptr);
    // A child list naming a bone twice (or a cycle) is cut at one visit per bone.
    std::vector<std::uint8_t> visited(count, 0);
    if (count != 0)
        visited[0] = 1;
    while (!stack.empty())
    {
        const pending item = stack.back();
        stack.pop_back();
        if (visited[item.bone] != 0)
            continue;
        visited[item.bone] = 1;
        vx_physics_scene_object_capsule* nearest = item.parent;
        if (shape_is_usable(bones.at(item.bone)) && item.parent != nullptr)
        {
            const c_skinned_mesh_instance::bone& bone = bones.at(item.bone);
            vx_physics_scene_object_capsule* capsule = make_capsule(item.bone, false);
            // Joined neighbours meet at the joint; contacts between them would work against it.
            physics.set_ignore_collision_check(capsule, item.parent, true);
            const std::int32_t index = add_entry(item.bone, item.parent, capsule);
            // Child 0 is handled straight after its parent, so when the parent has a shape,
            // last_entry is still the parent's entry. Siblings after the first get a joint but no
            // link, so an arm walk does not enter them.
            if (item.first && last_entry >= 0)
                bone_entries.at(static_cast<std::uint32_t>(last_entry)).first_child = index;
            last_entry = index;
            for (std::uint32_t a = 0; a < arm_count; ++a)
            {
                // The bone index alone is not taken as a match; the bone's name must agree as
                // well. An arm that is not found keeps -1 and is skipped by the walks.
                if (arm_bones[a] != nullptr && arm_bones[a]->bone_index == item.bone &&
                    bones.at(item.bone).name.view() == arm_names[a])
                    arm_root_entries[a] = index;
            }
            // The joint sits at the bone's origin in the build pose. Both frames describe that one
            // place, each relative to its own capsule; the parent's is turned further by
            // joint_frame_2, which shifts the rest direction the limits are measured from.
            const vx_mat4d joint_world =
                base * vx_mat4d_from_mat4(m_world[item.bone]) * rotation_of(bone.joint_frame_1);
            const vx_mat4d frame_a =
                item.parent->transform.inverse() * joint_world * rotation_of(bone.joint_frame_2);
            const vx_mat4d frame_b = capsule->transform.inverse() * joint_world;
            vx_physics_constraint* joint =
                physics.create_constraint_cone_twist(item.parent, capsule, frame_a, frame_b);
            // One swing limit serves both swing directions, while the twist limit is doubled: 0.5
            // on the bone becomes 1.0 here.
            physics.set_constraint_cone_twist_limits(joint, bone.swing_limit, bone.swing_limit,
                                                     2.0f * bone.twist_limit, 0.6f, 0.2f);
            physics.set_constraint_cone_twist_damping(joint, 1.0f);
            bone_entries.back().joint = joint;
            nearest = capsule;
        }
        // A bone without a capsule hands on its parent's, so its descendants are joined across the
        // gap.
        push_children(item.bone, nearest);
    }

    // 2. The steering capsules of "head" and "body".
    return find_steering_capsules(context, mesh);
}

vx_physics_scene_object_capsule* kraken_body::find_steering_capsules(const build_context& context,
                                                                     c_skinned_mesh_instance& mesh)
{
    const auto& bones = mesh.bones();
    const std::uint32_t count = bones.size();
    head_bone = mesh.add_bone_reference(vx_string("head"));
    body_bone = mesh.add_bone_reference(vx_string("body"));
    const auto capsule_of = [&](const c_skinned_mesh_instance::bone_reference* reference,
                                const char* name) -> vx_physics_scene_object_capsule*
    {
        // The reference counts only if its index is in range and the bone there really has this
        // name.
        if (reference->bone_index >= count || bones.at(reference->bone_index).name.view() != name)
            return nullptr;
        const std::int32_t entry = bone_entry_index(reference->bone_index);
        return entry >= 0 ? bone_entries.at(static_cast<std::uint32_t>(entry)).capsule : nullptr;
    };
    head_capsule = capsule_of(head_bone, "head");
    body_capsule = capsule_of(body_bone, "body");
    if (head_capsule == nullptr || body_capsule == nullptr)
    {
        // All or nothing: a partly built skeleton is removed, so has_bodies is false and the entry
        // lookups return -1.
        destroy_bodies(*context.physics);
        log_or_console(context.log)
            .write(
                "[WARNING] the kraken model has no \"head\" or \"body\" capsule; the kraken gets no body\n");
        return nullptr;
    }
    head_transform = head_capsule->transform;
    body_transform = body_capsule->transform;
    return body_capsule;
}

void kraken_body::destroy_bodies(vx_physics_scene& physics)
{
    // Joints go before capsules, since each joint refers to two of them.
    for (bone_entry& entry : bone_entries)
    {
        if (entry.joint != nullptr)
            physics.destroy_constraint_cone_twist(entry.joint);
        entry.joint = nullptr;
    }
    for (bone_entry& entry : bone_entries)
    {
        if (entry.capsule != nullptr)
            physics.destroy_capsule(entry.capsule);
        entry.capsule = nullptr;
    }
    bone_entries = {};
    // The table keeps its size and only its values are reset, so bone indices stay valid to look
    // up and give -1.
    std::fill(m_entry_of_bone.begin(), m_entry_of_bone.end(), -1);
    arm_root_entries.fill(-1);
    body_capsule = nullptr;
    head_capsule = nullptr;
}

void kraken_body::arm_step(vx_physics_scene& physics, std::uint32_t tick, const vx_vec3d& target)
{
    if (!has_bodies())
        return;
    // 1.
    debug_segments.clear_keeping_storage();
    // Copied before any impulse of this tick, so every arm is steered from the same body pose.
    body_transform = body_capsule->transform;
    head_transform = head_capsule->transform;
    arm_impulse_sum = {};
    // 2.
    const float phase = kraken_swim_phase(tick);
    // The inner sine bends the wave so that it peaks before the quarter cycle: at tick 150 the
    // value is already down to about 0.92. It stays within -1 to 1.
    arm_pulse = std::sin(0.4f * std::sin(phase) + phase);

    const auto apply = [&](const bone_entry& entry, const vx_vec3& impulse)
    {
        // Segments past the falloff in mode 2 arrive here with a zero impulse and are left alone,
        // with no debug line either.
        if (impulse.x == 0.0f && impulse.y == 0.0f && impulse.z == 0.0f)
            return;
        // An offset from the capsule's centre, not a scene position: 5 units down its own -Y axis,
        // turned into scene directions. Pushing off-centre turns the segment as well as moving it.
        const vx_vec3 point =
            vx_vec3_from_vec3d(entry.capsule->transform.transform_direction({0.0, -5.0, 0.0}));
        physics.apply_impulse(entry.capsule, impulse, point, true);
        arm_impulse_sum += impulse;
        const vx_vec3d from = entry.capsule->transform.translation();
        // Scaled for drawing: an impulse of 15000 becomes a line of 15 units.
        debug_segments.push_back({from, from + vx_vec3d_from_vec3(impulse) * 0.001});
    };
    // Along an arm from its root entry, at most `limit` segments (the chain cannot loop).
    const auto walk = [&](std::uint32_t arm, std::uint32_t limit, auto&& visit)
    {
        // Every link points to an entry made later, so the index grows at each step. An arm
        // without a root entry starts at -1 and is not visited.
        std::int32_t at = arm_root_entries[arm];
        for (std::uint32_t i = 0; at >= 0 && i < limit && i < bone_entries.size(); ++i)
        {
            const bone_entry& entry = bone_entries.at(static_cast<std::uint32_t>(at));
            visit(entry, i);
            at = entry.first_child;
        }
    };

    const vx_vec3d centre = body_transform.translation();
    const vx_vec3 y = vx_vec3_from_vec3d(body_transform.column3(1));
    if (arm_mode == 0)
    {
        // 3. Strokes in the last part of each cycle.
        if (phase > 4.0f && phase < 2.0f * kraken_pi)
        {
            // With a cycle of 600 ticks the stroke runs from tick 382 to 599. Up to tick 525 the
            // arm roots are pushed away from the near point, then from the far one, which lies
            // further ahead on the body's axis and so changes the angle of the push.
            const vx_vec3d near = body_transform.transform_point({0.0, 2.5, 0.0});
            const vx_vec3d far = body_transform.transform_point({0.0, 7.5, 0.0});
            for (std::uint32_t a = 0; a < arm_count; ++a)
            {
                // Only the root segment is driven; the rest of the arm follows through its joints.
                walk(a, 1,
                     [&](const bone_entry& entry, std::uint32_t)
                     {
                         const vx_vec3d from = phase <= 5.5f ? near : far;
                         const vx_vec3 direction =
                             normalised(vx_vec3_from_vec3d(entry.capsule->transform.translation() - from));
                         apply(entry, direction * arm_impulse);
                     });
            }
        }
    }
    else if (arm_mode == 1)
    {
        // 4. Curl towards the plane 5 m behind the body.
        const vx_vec3d c = centre - vx_vec3d_from_vec3(y) * 5.0;
        for (std::uint32_t a = 0; a < arm_count; ++a)
        {
            walk(a, 3,
                 [&](const bone_entry& entry, std::uint32_t)
                 {
                     // Signed distance from the plane, so the impulse acts like a spring from
                     // either side. A segment 4 units ahead of it gets 4 * 0.1 * 15000 = 6000
                     // backwards, and one behind it is pushed forwards. There is no upper limit.
                     const float along =
                         vx_vec3_from_vec3d(entry.capsule->transform.translation() - c).dot(y);
                     apply(entry, -y * (along * 0.1f * arm_impulse));
                 });
        }
    }
    else if (arm_mode == 2)
    {
        // 5. Reach for the target.
        const vx_vec3d far = body_transform.transform_point({0.0, -200.0, 0.0});
        for (std::uint32_t a = 0; a < arm_count; ++a)
        {
            // The limit is the whole table, so the walk goes to the arm's tip; the falloff in
            // kraken_grab_impulse decides how far the drive reaches.
            walk(a, bone_entries.size(),
                 [&](const bone_entry& entry, std::uint32_t i)
                 {
                     const vx_vec3 axis = vx_vec3_from_vec3d(entry.capsule->transform.column3(1));
                     apply(entry, kraken_grab_impulse(entry.capsule->transform.translation(), axis, i, centre,
                                                      y, far, target) *
                                      0.3f);
                 });
        }
    }
}

void kraken_body::water_step(vx_physics_scene& physics, const vehicle_ocean* ocean, wake_trail& trail,
                             wake_particle_set& particles, bool alive, std::vector<vx_vec3d>& trail_points,
                             std::vector<vx_vec3d>& spray_points)
{
    // Cleared before the early return, so the caller finds empty lists and not last tick's points
    // when there are no bodies.
    trail_points.clear();
    spray_points.clear();
    if (!has_bodies())
        return;
    const float lift = alive ? 0.15f : 0.05f;
    for (bone_entry& entry : bone_entries)
    {
        vx_physics_scene_object_capsule* capsule = entry.capsule;
        const float r = capsule->radius;
        const float h = capsule->height;
        const vx_vec3 vb = capsule->linear_velocity;
        const vx_vec3 w = capsule->angular_velocity;
        const vx_vec3d centre = capsule->transform.translation();
        // 1.
        const vx_vec3d q = centre + vx_vec3d{0.0, 0.25, 0.0};
        const ocean_surface_sample sample = ocean_get_surface(ocean, q);
        // Height above the water surface: positive in the air, negative below.
        const auto d = static_cast<float>(q.y - sample.point.y);
        // 2.
        const float s = kraken_clamp01((d - 0.5f * r) / -r);
        entry.submersion = s;
        // The same kind of ramp over a full radius each way, used only to find capsules that are
        // crossing the surface.
        const float wake = kraken_clamp01((d - r) / (-2.0f * r));
        // The water's own motion weakens with depth: half is left at 5 units down and none from
        // 10, where the push only slows the capsule.
        const float fade = kraken_clamp01(1.0f - static_cast<float>(sample.point.y - q.y) / 10.0f) * s;
        // Centred 1 unit above the surface, so damping sets in before the capsule touches the
        // water.
        const float k = kraken_clamp01(((d - 1.0f) - 0.8f * r) / (-1.6f * r));
        // 3.
        const vx_vec3 push =
            ((sample.water_velocity * fade - vb) * s + vx_vec3{0.0f, s * capsule->mass * lift, 0.0f}) * 60.0f;
        // The drag part is not scaled by mass, so heavy capsules are slowed less, but the lift is:
        // fully under, it is 9 times the mass when alive and 3 times when dead. It acts at the
        // centre and adds no spin.
        physics.apply_impulse(capsule, push, {}, false);
        // Replaces the damping set at build: 0.05 for both values in the air, up to 0.75 and 0.98
        // in the water.
        physics.set_damping(capsule, k * 0.7f + 0.05f, k * 0.93f + 0.05f);
        // 4.
        if (wake > 0.0f && wake < 1.0f)
        {
            // Largest at 1 when the capsule is halfway through the surface, falling to 0 at either
            // edge. A wake of 0.25 gives f = 0.5 and so 8 points; below f = 1/16 there are none.
            const float f = 1.0f - 2.0f * std::fabs(wake - 0.5f);
            const std::uint32_t n = std::min(wake_point_limit, static_cast<std::uint32_t>(16.0f * f));
            for (std::uint32_t i = 0; i < n; ++i)
            {
                const float theta = static_cast<float>(random_next() & 32767u) / 32767.0f * 2.0f * kraken_pi;
                // A random point on an ellipse in the capsule's YZ plane, long along its axis and
                // shrinking with f.
                const vx_vec3d local{0.0, f * std::cos(theta) * (r + h * 0.5f), f * r * std::sin(theta)};
                const vx_vec3d x = capsule->transform.transform_point(local);
                // Trail points are lifted or lowered to the water surface; spray points keep their
                // place on the ellipse.
                trail_points.push_back({x.x, ocean_get_surface(ocean, x).point.y, x.z});
                // Vertical speed of this very point: the capsule's own plus the part from its
                // rotation. A point moving down faster than 1 throws spray, even if the capsule as
                // a whole is rising.
                const float v = vb.y + w.z * static_cast<float>(x.x - centre.x) -
                                w.x * static_cast<float>(x.z - centre.z);
                if (v < -1.0f)
                    spray_points.push_back(x);
            }
        }
    }
    // 5.
    wake_trail_tick_animal(trail, trail_points);
    float strength = 0.0f;
    if (head_bone != nullptr)
    {
        const std::int32_t head = bone_entry_index(head_bone->bone_index);
        // Positive while the head moves down: a fall of 0.5 gives 5, and a rising head gives a
        // negative strength.
        if (head >= 0)
            strength = bone_entries.at(static_cast<std::uint32_t>(head)).capsule->linear_velocity.y / -0.1f;
    }
    wake_particles_tick_animal(particles, spray_points, strength);
}
