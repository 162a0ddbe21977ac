/*
 * Poses a shoulder, elbow and hand so that the hand reaches a world-space target and the elbow
 * bends toward a given point. setup must run first: it takes the joint frames, segment lengths and
 * reference rotations from the mesh's bind pose. solve then works in the chain's own frame,
 * finding joint positions first and turning them into joint rotations afterwards. It reads
 * joint_matrices as its starting pose and overwrites their rotations, so a later solve without a
 * new setup continues from the pose the last one left. debug_draw shows the stored result.
 */
#include "world/characters/object/arm_chain.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_debug_drawer.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <cmath>
#include <numbers>

namespace
{

using vec3d = vx_vec3d;

// Shorter offsets from the shoulder-hand axis count as lying on it.
constexpr double bend_epsilon = 1e-7;

// Unit direction, (1, 0, 0) for a zero (or not-a-number) length.
vec3d unit_or_x(const vec3d& v)
{
    const double length = v.length();
    if (!(length > 0.0))
        return {1.0, 0.0, 0.0};
    return v * (1.0 / length);
}

vx_vec3 unit_or_x(const vx_vec3& v)
{
    const float length = v.length();
    if (!(length > 0.0f))
        return {1.0f, 0.0f, 0.0f};
    return v * (1.0f / length);
}

vec3d to_double(const vx_vec3& v)
{
    return vx_vec3d_from_vec3(v);
}

vx_vec3 to_float(const vec3d& v)
{
    return vx_vec3_from_vec3d(v);
}

bool finite(const vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const vx_mat3& m)
{
    for (const float v : m.m)
    {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

vx_mat4 with_rotation(const vx_mat4& m, const vx_mat3& r)
{
    // Only the rotation changes. The translations carry the segment lengths, so these survive
    // every solve.
    vx_mat4 out = m;
    out.set_rotation(r);
    return out;
}

// The signed angle about z from a to b in the xy plane.
float angle_about_z(const vx_vec3& a, const vx_vec3& b)
{
    // Cross over dot, so the vectors need not be unit length: from (1, 0) to (0, 1) is atan2(1,
    // 0), a quarter turn.
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

// Column-wise: the fixed side rotations of the right and the left hand.
vx_mat3 side_rotation(bool left)
{
    // The left hand negates the second and third columns together. The third therefore remains the
    // cross product of the first two, and the matrix a rotation, not a mirror image.
    vx_mat3 r;
    r.set_column(0, {0.0f, 0.0f, -1.0f});
    r.set_column(1, left ? vx_vec3(-1.0f, 0.0f, 0.0f) : vx_vec3(1.0f, 0.0f, 0.0f));
    r.set_column(2, left ? vx_vec3(0.0f, 1.0f, 0.0f) : vx_vec3(0.0f, -1.0f, 0.0f));
    return r;
}

} // namespace

float arm_chain::setup(arm_chain& chain, const c_skinned_mesh_instance& body, std::uint32_t shoulder_bone,
                       const vx_vec3& shoulder_hint, std::uint32_t elbow_bone, const vx_vec3& elbow_hint,
                       std::uint32_t hand_bone, const vx_vec3& hand_hint)
{
    const std::uint32_t count = body.bones().size();
    // A bone index outside the mesh returns 0 and leaves the chain as it was, so callers can tell
    // failure by the length.
    if (shoulder_bone >= count || elbow_bone >= count || hand_bone >= count)
        return 0.0f;
    const std::array<std::uint32_t, 3> bones{shoulder_bone, elbow_bone, hand_bone};
    for (std::uint32_t i = 0; i < 3; ++i)
        chain.joint_matrices[i] = body.bones().at(bones[i]).bind;
    chain.bend_hints = {shoulder_hint, elbow_hint, hand_hint};
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        const vx_vec3 d =
            unit_or_x(chain.joint_matrices[i].to_mat3() * chain.joint_matrices[i + 1].translation());
        // Turns the segment's bind direction onto z. solve puts a rotation from z to the new
        // direction in front of it.
        chain.segment_rotations[i] = vx_mat3_rotation_z_to(d).inverse();
    }
    // No segment follows the hand, so it shares the lower arm's reference.
    chain.segment_rotations[2] = chain.segment_rotations[1];
    chain.upper_length = chain.joint_matrices[1].translation().length();
    chain.lower_length = chain.joint_matrices[2].translation().length();
    chain.total_length = chain.upper_length + chain.lower_length;
    return chain.total_length;
}

// Returns -1 for unusable input, 0 when the target is out of reach, and otherwise the number of
// reaching passes made, at most max_passes.
std::int32_t arm_chain::solve(arm_chain& chain, const vx_mat3& hand_rotation)
{
    // Checked before anything is written: a non-finite value stored in joint_matrices would also
    // spoil the start of the next solve.
    if (!transform_is_usable(chain.chain_frame) || !finite(chain.target) || !finite(chain.bend_point) ||
        !finite(hand_rotation))
        return -1;
    const vx_mat4d to_chain = chain.chain_frame.inverse();
    const vec3d target = to_chain.transform_point(chain.target);
    const vec3d bend = to_chain.transform_point(chain.bend_point);
    const double upper = chain.upper_length;
    const double lower = chain.lower_length;

    // 1. Start on the bind-pose arm.
    const vx_mat4 to_elbow = vx_mat4::product(chain.joint_matrices[0], chain.joint_matrices[1]);
    const vx_mat4 to_hand = vx_mat4::product(to_elbow, chain.joint_matrices[2]);
    const vec3d shoulder = to_double(chain.joint_matrices[0].translation());
    vec3d elbow = to_double(to_elbow.translation());
    vec3d hand = to_double(to_hand.translation());

    std::int32_t passes = 0;
    const double total = chain.total_length;
    // With lengths 0.3 and 0.25, a target 0.6 away is out of reach: the elbow goes to 0.3 and the
    // hand to 0.55 along the line.
    if ((target - shoulder).length_squared() > total * total)
    {
        // 2. Out of reach: straight toward the target.
        const vec3d u = unit_or_x(target - shoulder);
        elbow = shoulder + u * upper;
        hand = elbow + u * lower;
    }
    else
    {
        // 3. Forward and backward reaching; the shoulder stays.
        while (passes < max_passes)
        {
            ++passes;
            // Pins the hand to the target and draws the elbow to it, then restores both lengths
            // outward from the shoulder. The lengths therefore hold even when the passes run out
            // and the hand falls short. With both lengths 1, the shoulder at (0, 0), the elbow at
            // (1, 0) and the target at (1, 1), the elbow stays, the hand lands on the target and
            // one pass is enough.
            hand = target;
            elbow = hand + unit_or_x(elbow - hand) * lower;
            elbow = shoulder + unit_or_x(elbow - shoulder) * upper;
            hand = elbow + unit_or_x(hand - elbow) * lower;
            if ((hand - target).length_squared() < reached_squared)
                break;
        }
    }

    // 4. Bend the elbow about the shoulder-hand axis toward the bend point.
    const vec3d a = unit_or_x(hand - shoulder);
    const vec3d offset = elbow - shoulder;
    // Removes the part along the axis, leaving how far and which way the elbow sticks out. The
    // bend point is treated alike, so the two can be compared as directions around the axis.
    const vec3d e = offset - a * offset.dot(a);
    vec3d b = bend - shoulder;
    b = b - a * b.dot(a);
    const double e_length = e.length();
    const double b_length = b.length();
    // A straight arm, or a bend point on the axis, has no side to turn to, and the elbow stays
    // where it is.
    if (e_length > bend_epsilon && b_length > bend_epsilon)
    {
        const vec3d en = e * (1.0 / e_length);
        const vec3d bn = b * (1.0 / b_length);
        const vec3d c(en.y * bn.z - en.z * bn.y, en.z * bn.x - en.x * bn.z, en.x * bn.y - en.y * bn.x);
        // The triple product is the sine and the dot product the cosine. With the axis along z,
        // turning from x to y gives plus 90 degrees. The hand lies on the axis, so this turn does
        // not move it.
        const double angle = std::atan2(a.dot(c), en.dot(bn));
        const vx_mat3 turn = vx_mat3_from_axis_angle(static_cast<float>(angle), to_float(a));
        // The whole offset turns about the axis, so the upper arm keeps its length.
        elbow = shoulder + to_double(turn * to_float(offset));
    }
    chain.joint_positions = {to_float(shoulder), to_float(elbow), to_float(hand)};

    // 5.
    chain.solved_hand = chain.chain_frame.transform_point(hand);

    // 6. Joint rotations down the chain.
    vx_mat4 m;
    // Each joint is aimed at the solved position of the one after it.
    const std::array<vec3d, 2> next{elbow, hand};
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        // m gathers the joints already posed, starting at identity. The shoulder must be finished
        // before the elbow, whose parent frame depends on it.
        const vx_mat4 m_inverse = m.inverse();
        const vx_vec3 bind = chain.joint_matrices[i].translation();
        const vx_vec3 to_next = unit_or_x(m_inverse.transform_point(to_float(next[i])) - bind);
        vx_mat3 r = vx_mat3_rotation_z_to(to_next);
        // Sees the bend point from a frame whose z runs along the segment. Dropping z leaves only
        // the side it lies on; if nothing remains, no twist is applied.
        vx_vec3 v = r.inverse() * (m_inverse.transform_point(to_float(bend)) - bind);
        v.z = 0.0f;
        if (v.length_squared() > 0.0f)
        {
            v = unit_or_x(v);
            // Multiplied on the right, the twist spins about the segment itself, so the aim at the
            // next joint is kept. It brings the joint's bend hint round to the bend point's side.
            r = r * vx_mat3_rotation_z(angle_about_z(chain.bend_hints[i], v));
        }
        chain.joint_matrices[i] = with_rotation(chain.joint_matrices[i], r * chain.segment_rotations[i]);
        m = vx_mat4::product(m, chain.joint_matrices[i]);
    }
    // World rotation of the finished lower arm. Its inverse below cancels the arm's own turning,
    // so the hand's world orientation follows hand_rotation however the arm is bent.
    const vx_mat3 n = chain.chain_frame.to_mat3() * m.to_mat3();
    const vx_mat3 hand_local = n.inverse() * hand_rotation * side_rotation(chain.is_left != 0) *
                               chain.segment_rotations[2] *
                               vx_mat3_rotation_y(-std::numbers::pi_v<float> / 2.0f);
    chain.joint_matrices[2] = with_rotation(chain.joint_matrices[2], hand_local);
    return passes;
}

void arm_chain::debug_draw(const arm_chain& chain, vx_debug_drawer& drawer)
{
    // A small box stands for a sphere of the radius.
    const auto sphere = [&](const vec3d& centre, double radius, const vx_color& colour)
    {
        vx_mat4d at;
        at.set_translation(centre);
        drawer.draw_box_min_max(at, {-radius, -radius, -radius}, {radius, radius, radius}, colour);
    };
    const vx_color white(255, 255, 255, 255);
    sphere(chain.chain_frame.translation(), 0.1, white);
    sphere(chain.target, 0.1, palette16_color(1));
    sphere(chain.bend_point, 0.1, palette16_color(2));
    vx_mat4d joint = chain.chain_frame;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        // Walks the joint matrices in double precision from the chain frame, so the axes show the
        // stored rotations.
        joint = vx_mat4d::product(joint, vx_mat4d_from_mat4(chain.joint_matrices[i]));
        for (std::int32_t axis = 0; axis < 3; ++axis)
        {
            vec3d end;
            // The z axis is drawn three times as long as the others, which makes it easy to pick
            // out.
            end[axis] = axis == 2 ? 0.15 : 0.05;
            drawer.draw_line(joint, {}, end, palette16_color(static_cast<std::uint32_t>(axis + 3)));
        }
        // Placed from joint_positions, not from the matrices. A gap between a marker and its axes
        // means the rotations do not reproduce the solved points.
        sphere(chain.chain_frame.transform_point(to_double(chain.joint_positions[i])), 0.015,
               palette16_color(static_cast<std::uint32_t>(i + 8)));
    }
}
