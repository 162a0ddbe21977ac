// Kept out of unity batches: its helpers share names with the other character files.
// Where a character looks and sees from, its arms posed toward the held item after each tick, and
// the few operations the game logic drives a character without a player with.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_debug_drawer.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/characters/object/c_scene_object_character.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;
// These two must stay equal to the numbers in the header's eye_height: (0.22 x 1.2 + 1.16) / 2 =
// 0.712 above the capsule's centre, which eye_position works out again.
constexpr float capsule_radius = 0.22f;
constexpr float capsule_height = 1.16f;
// An index into named_bones, not into the mesh's bones; compute_arm_targets takes the mesh index
// from the reference stored there.
constexpr std::uint32_t chest_bone = 3;
constexpr float steer_min_distance = 1e-6f;

// Wraps into -pi up to but not including pi; an angle that is not finite becomes 0. For example
// 4.0 gives 7.142, then 0.858 after fmod, then -2.283.
float wrap_angle(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    a = std::fmod(a + pi, 2.0f * pi);
    // fmod keeps the sign of its input, so angles below -pi come out negative here and need one
    // more turn.
    if (a < 0.0f)
        a += 2.0f * pi;
    return a - pi;
}

vx_mat4d rotation_only(const vx_mat3& r)
{
    vx_mat4d m;
    m.set_rotation(r);
    return m;
}

bool finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Pitch turns first about the character's side axis, then yaw about the vertical, so yaw never
// tilts the view. Column 2 of the result is the look direction that steering and the debug view
// use.
vx_mat3 c_scene_object_character::look_rotation(bool use_local) const
{
    const character_look& look = use_local ? look_local : look_replicated;
    return vx_mat3_rotation_y(look.yaw) * vx_mat3_rotation_x(look.pitch);
}

// Two eyes: without from_head a fixed point over the capsule, which ignores world_flag; with it
// the smoothed head of the drawn body. update_head_camera relies on the first to correct the
// second.
vx_vec3d c_scene_object_character::eye_position(bool from_head, bool world_flag) const
{
    const bool seated = attach_mode == e_character_attach_mode::attach_seated;
    if (!from_head)
    {
        vx_vec3 local(0.0f, (capsule_radius * 1.2f + capsule_height) * 0.5f + crouch_blend.get(), 0.0f);
        if (seated && seat != nullptr && seat->definition != nullptr)
            local += seat->definition->seat_camera;
        // The body's own transform is preferred while it exists; the character's transform stands
        // in when there is no capsule.
        const vx_mat4d& frame = capsule_body != nullptr ? capsule_body->transform : transform;
        return frame.transform_point(vx_vec3d_from_vec3(local));
    }
    const vx_mat4d head =
        vx_mat4d::product(get_world_transform(world_flag, world_flag), vx_mat4d_from_mat4(head_camera));
    vx_vec3d eye = head.translation();
    if (!seated)
        eye += vx_vec3d_from_vec3(eye_offset);
    return eye;
}

// Local player only. Smooths head_camera toward the animated head, then derives eye_offset from
// the new value, so the offset must come after head_camera is stored.
void c_scene_object_character::update_head_camera()
{
    if (is_local_player == 0)
        return;
    // 1. The head point follows the head's attachment: slowly for small moves, at once for large.
    const vx_vec3 h = attach_matrices[1].translation();
    const vx_vec3 current = head_camera.translation();
    const vx_vec3 d = h - current;
    const float ratio = d.length() / 0.1f;
    // The share of the gap closed per call: 0.15 up to a gap of 0.1, then growing with its square.
    // A gap of 0.2 gives 4 x 0.15 = 0.6, and from about 0.26 the head point jumps the whole way.
    const float k = std::clamp(std::max(1.0f, ratio * ratio) * 0.15f, 0.0f, 1.0f);
    vx_vec3 moved = current + d * k;
    // 2. Head, neck and upper body.
    vx_mat3 upper;
    vx_mat3 neck;
    vx_mat3 head;
    get_spine_rotations(upper, neck, head, false);
    const vx_mat3 rotation = head * neck * upper;
    vx_mat4 camera;
    camera.set_rotation(rotation);
    camera.set_translation(moved);
    // head_camera is the start of the next smoothing step, so a value that is not finite would
    // stay in it for good; the last good one is kept instead.
    if (!::transform_is_finite(camera))
        return;
    head_camera = camera;
    // 3, 4. The eye stays over the capsule along the facing.
    vx_mat4d eye_frame = vx_mat4d::product(get_world_transform(true, true), vx_mat4d_from_mat4(head_camera));
    eye_frame = vx_mat4d::product(eye_frame,
                                  []
                                  {
                                      vx_mat4d t;
                                      t.set_translation({0.0, 0.06, -0.14});
                                      return t;
                                  }());
    const vx_vec3d e = eye_frame.translation();
    const vx_vec3d c = eye_position(false, true);
    vx_vec3 f(facing.x, 0.0f, facing.z);
    f.normalise();
    // Only the part of the gap along the level facing is kept, so sideways and vertical head
    // motion still reaches the eye. Facing (0, 0, 1) and a gap of (0.02, 0.1, -0.05) give (0, 0,
    // -0.05).
    const vx_vec3 offset = f * static_cast<float>(vx_vec3d_from_vec3(f).dot(c - e));
    if (std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z))
        eye_offset = offset;
}

void c_scene_object_character::compute_arm_targets(vx_mat4d& out) const
{
    // The chest's frame of the body's skeleton, turned by the upper-body rotation.
    vx_mat4 chest;
    if (const character_bone_reference* bone = named_bones[chest_bone])
    {
        const auto& bones = part_meshes[part_body].instance.bones();
        if (bone->bone_index < bones.size())
        {
            // The inverse of the inverse bind matrix is the chest's rest placement in the body.
            // With no bone, an index out of range or a matrix that is not finite, chest keeps its
            // default value.
            const vx_mat4 world_bind = bones.at(bone->bone_index).inverse_bind.inverse();
            if (::transform_is_finite(world_bind))
                chest = world_bind;
        }
    }
    vx_mat3 upper;
    vx_mat3 neck;
    vx_mat3 head;
    get_spine_rotations(upper, neck, head, false);
    out = vx_mat4d::product(get_world_transform(true, true), vx_mat4d_from_mat4(chest));
    out = vx_mat4d::product(out, rotation_only(upper));
    if (is_local_player != 0 && eye_from_head != 0)
        out.set_translation(out.translation() + vx_vec3d_from_vec3(eye_offset));
}

// Turns the held item's placement into two solved arm chains. The right arm comes first because
// the left hand is placed from where the right one ended up.
void c_scene_object_character::update_arm_pose()
{
    // 1.
    item_hold_blend.update();
    if (item_hold_blend.get() <= 0.0f)
        return;
    // 2.
    vx_mat4d f;
    compute_arm_targets(f);
    if (!transform_is_finite(f))
        return;
    const vx_vec3d c0 = f.column3(0);
    const vx_vec3d c1 = f.column3(1);
    const vx_vec3d c2 = f.column3(2);
    const vx_vec3d ft = f.translation();
    const float tolerance = facing_tolerance;
    // 3. Seated or on a ladder the item's forward stays within the tolerance of the body's.
    if (attach_mode == e_character_attach_mode::attach_seated || ladder != nullptr)
    {
        vx_vec2 g(item_rotation.column(2).x, item_rotation.column(2).z);
        g.normalise();
        vx_vec2 forward(static_cast<float>(-c2.x), static_cast<float>(-c2.z));
        forward.normalise();
        const float a = wrap_angle(vx_vec2_signed_angle(g, forward));
        // Changes item_rotation itself, so the hand offsets and elbow hints below follow the
        // limited direction. With a = 1.5 and a tolerance of 1.0 the item turns by 1.0 - 1.5 =
        // -0.5 about its own y axis.
        if (std::abs(a) > tolerance)
            item_rotation = item_rotation * vx_mat3_rotation_y(std::clamp(a, -tolerance, tolerance) - a);
    }
    // 4.
    float w = 0.0f;
    if (two_handed != 0)
        w = std::clamp(std::abs(head_yaw) / (pi / 2.0f), 0.0f, 1.0f) *
            std::clamp(pi / 2.0f - std::abs(look_replicated.pitch), 0.0f, 1.0f) * 0.4f;
    const auto rodrigues = [](const vx_vec3d& axis, float angle, const vx_vec3& v)
    {
        vx_vec3 n = vx_vec3_from_vec3d(axis);
        n.normalise();
        return vx_vec3d_from_vec3(vx_mat3_from_axis_angle(angle, n) * v);
    };
    const vx_vec3 hint_direction = item_rotation * vx_vec3(0.0f, -1.0f, 0.5f);
    // 5. Right arm.
    const vx_vec3d sr = ft - c0 * 0.15 + c1 * 0.009 + c2 * 0.034;
    vx_vec3 v = item_rotation * item_hand_offset;
    v.z *= 1.0f - w;
    // item_reach slides the origin of the hand offset from the chest (0) to the shoulder (1).
    const vx_vec3d hr = ft + vx_vec3d_from_vec3(v) + (sr - ft) * static_cast<double>(item_reach);
    arm_right.chain_frame = f;
    arm_right.target = hr;
    // The elbow hint is swung half a radian about the line from hand to shoulder; the left arm
    // uses the opposite sign, so the elbows part to either side.
    arm_right.bend_point = sr + rodrigues(sr - hr, -0.5f, hint_direction);
    arm_chain::solve(arm_right, item_rotation);
    // 6. Left arm.
    if (two_handed != 0)
    {
        const vx_vec3d sl = ft + c0 * 0.15 + c1 * 0.009 + c2 * 0.034;
        // Uses the solved right hand, not its target, so the left hand keeps its place on the item
        // even when the right arm falls short.
        const vx_vec3d hl =
            arm_right.solved_hand + vx_vec3d_from_vec3(item_rotation * item_second_hand_offset);
        arm_left.chain_frame = f;
        arm_left.target = hl;
        arm_left.bend_point = sl + rodrigues(sl - hl, 0.5f, hint_direction);
        arm_chain::solve(arm_left, item_rotation);
    }
}

// Sets a look target and input bits and moves nothing itself. A point closer than
// steer_min_distance leaves both as they were.
void c_scene_object_character::steer_toward(const vx_vec3d& point, bool sprint)
{
    vx_vec3d u = point - transform.translation();
    const double distance = u.length();
    // Written as a negated comparison so that a distance that is not a number is refused too.
    if (!finite3(u) || !(distance >= steer_min_distance))
        return;
    u = u * (1.0 / distance);
    const vx_mat3 r = look_rotation(false);
    vx_vec2 flat(static_cast<float>(u.x), static_cast<float>(u.z));
    flat.normalise();
    vx_vec2 ahead(r.column(2).x, r.column(2).z);
    ahead.normalise();
    const float yaw = look_replicated.yaw + vx_vec2_signed_angle(flat, ahead);
    const float along_up =
        std::clamp(static_cast<float>(vx_vec3d_from_vec3(r.column(1)).dot(u)), -1.0f, 1.0f);
    // The angle to the look's up axis less a quarter turn: a point 0.5 rad above the look plane
    // has a dot of 0.479, acos gives 1.071, and the pitch drops by 0.5, as negative pitch looks
    // up. The clamp keeps rounding from pushing acos out of its domain.
    const float pitch = look_replicated.pitch + std::acos(along_up) - pi / 2.0f;
    if (std::isfinite(yaw) && std::isfinite(pitch))
        ai_control.look_target = {yaw, pitch};
    std::array<std::uint64_t, 2>& bits = ai_control.ai_input.bits;
    if (ladder == nullptr)
    {
        set_input_bit(bits, input_bit_forward, true);
    }
    else
    {
        // Up the ladder when the point lies above the character along it.
        vx_vec3 axis = ladder->upright_rotation().column(2);
        // Makes the axis point upward whichever way the ladder's frame runs, so the sign of the
        // dot means above or below. A point exactly level counts as below.
        if (axis.y < 0.0f)
            axis = axis * -1.0f;
        const bool above = vx_vec3d_from_vec3(axis).dot(point - transform.translation()) > 0.0;
        set_input_bit(bits, above ? input_bit_forward : input_bit_back, true);
    }
    // Written both ways, so false clears a sprint left from before, while the direction bits above
    // are only raised.
    set_input_bit(bits, input_bit_sprint, sprint);
}

void c_scene_object_character::add_debug_line(const vx_vec3d& from, const vx_vec3d& to, std::uint32_t colour)
{
    debug_lines.push_back({from, to, 0xffffffffu});
    debug_lines.at(debug_lines.size() - 1).colour = colour;
}

// Everything is drawn in world space: a yellow box one facing vector ahead, a green line for the
// last move intent, a blue one for the look, and a box per trail action coloured by its kind.
void c_scene_object_character::debug_draw(vx_debug_drawer& drawer) const
{
    const vx_mat4d identity;
    const vx_vec3d p = transform.translation();
    const vx_vec3d marker = p + vx_vec3d_from_vec3(facing);
    drawer.draw_box_min_max(identity, marker - vx_vec3d(0.05, 0.05, 0.05),
                            marker + vx_vec3d(0.05, 0.05, 0.05), vx_color(255, 255, 0, 255));
    drawer.draw_line(identity, p, p + vx_vec3d_from_vec3(last_move_intent), vx_color(0, 255, 0, 255));
    drawer.draw_line(identity, p, p + vx_vec3d_from_vec3(look_rotation(false).column(2)),
                     vx_color(0, 0, 255, 255));
    for (const c_follow_action& action : logic_state.trail)
    {
        vx_color colour(255, 255, 255, 255);
        switch (action.kind)
        {
        case 3:
            colour = vx_color(255, 0, 0, 255);
            break;
        case 4:
            colour = vx_color(0, 255, 0, 255);
            break;
        case 5:
            colour = vx_color(0, 0, 255, 255);
            break;
        case 6:
            colour = vx_color(255, 0, 255, 255);
            break;
        default:
            break;
        }
        drawer.draw_box_min_max(identity, action.world_position - vx_vec3d(0.1, 0.1, 0.1),
                                action.world_position + vx_vec3d(0.1, 0.1, 0.1), colour);
    }
}

// Freezing brings the controller back toward standing idle; unfreezing only clears the flag and
// leaves the animation to later updates.
void c_scene_object_character::set_anim_frozen(bool frozen)
{
    animation_frozen = frozen ? 1 : 0;
    if (!frozen)
        return;
    c_animation_controller& controller = animation_controller;
    // One layer is undone per call: a crouching controller only stands up, and its speed level and
    // locomotion mode stay as they are.
    if (controller.is_crouching)
    {
        controller.is_crouching = false;
    }
    else
    {
        controller.set_underwater(false);
        if (controller.speed_level != 0)
        {
            controller.speed_level = 0;
        }
        else if (controller.locomotion_mode == c_animation_controller::mode_ground)
        {
            // Already idle on the ground, so the locomotion animation is not selected again.
            return;
        }
        else
        {
            // Must be tested before the mode is overwritten below, or the landing action would
            // never be set.
            if (controller.locomotion_mode == 3)
                controller.set_action(controller.jump_landing_idle);
            controller.locomotion_mode = c_animation_controller::mode_ground;
        }
    }
    controller.select_locomotion();
}

void c_scene_object_character::push_transform_history()
{
    // The older entry is saved before the newest is overwritten; only these two entries are used
    // here.
    view_history[1] = view_history[0];
    vx_mat4d newer = render_transform;
    // The shift runs along the render transform's own axes, so it turns with the character: for an
    // unrotated one it is (-0.03, -0.03, 0.15).
    const vx_vec3d shift = newer.column3(2) * 0.15 - newer.column3(0) * 0.03 - newer.column3(1) * 0.03;
    newer.set_translation(newer.translation() + shift);
    view_history[0] = newer;
}

// After a single push, older still holds the value view_history[0] had before it, so two pushes
// are needed for a real pair.
void c_scene_object_character::get_transform_history(vx_mat4d& newer, vx_mat4d& older) const
{
    newer = view_history[0];
    older = view_history[1];
}
