// The character's drawn transform, its look angles and the bends of its spine, neck and head.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "world/characters/object/c_scene_object_character.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// The furthest the body bends up or down in get_spine_rotations, and the forward bend it reaches
// in a full dive.
constexpr float quarter_pi = std::numbers::pi_v<float> / 4.0f;

vx_mat4d widen(const vx_mat4& m)
{
    vx_mat4d out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = static_cast<double>(m.m[i]);
    return out;
}

// A transform whose rotation is r and translation t.
vx_mat4d make_transform(const vx_mat3& r, const vx_vec3d& t)
{
    vx_mat4d out;
    out.set_rotation(r);
    out.set_translation(t);
    return out;
}

vx_mat4d rotation_y_pi()
{
    vx_mat4d out;
    out.set_rotation(vx_mat3_rotation_y(std::numbers::pi_v<float>));
    return out;
}

// One NaN or infinity among the sixteen elements is enough to make this false.
bool is_finite(const vx_mat4d& m)
{
    return std::all_of(std::begin(m.m), std::end(m.m), [](double v) { return std::isfinite(v); });
}

} // namespace

vx_mat4d c_scene_object_character::get_world_transform(bool flag_a, bool flag_b) const
{
    const vx_mat4d result = world_transform_at(flag_a, flag_b, 0);
    if (is_finite(result))
        return result;
    // Nothing that is not a number reaches the drawing side: the plain position stands in.
    vx_mat4d fallback;
    // The position is taken whole or not at all, so one bad coordinate also keeps the other two
    // out of the fallback.
    const vx_vec3d position = transform.translation();
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
        fallback.set_translation(position);
    return fallback;
}

// The cases are tried in order of precedence: carried, seated, on a ladder, free swimming, then
// standing. The two flags matter only for standing. depth counts the carriers already followed and
// ends the recursion.
vx_mat4d c_scene_object_character::world_transform_at(bool flag_a, bool flag_b, std::uint32_t depth) const
{
    // Carried: hanging below the carrier's first attachment. A loop of carriers ends at the limit,
    // where the character is taken as standing.
    if (attach_mode == e_character_attach_mode::attach_carried && carrier != nullptr &&
        depth < carry_depth_limit)
    {
        vx_mat4d hang = widen(carrier->attach_matrices[0]);
        const vx_vec3d up = hang.column3(1);
        // The drop of 0.4 runs along the attachment's own up axis, so a tilted carrier tilts the
        // hang as well.
        hang.set_translation(hang.translation() - up * 0.4);
        // The carrier is asked with both flags set, so its crouch and surface offsets move the
        // carried character with it.
        vx_mat4d result = vx_mat4d::product(carrier->world_transform_at(true, true, depth + 1), hang);
        if (carrier->is_local_player != 0 && carrier->eye_from_head != 0 && carrier->seat == nullptr)
        {
            const vx_vec3 offset = carrier->eye_offset;
            // The eye offset is added after the product, along world axes, and is not turned by
            // the carrier.
            result.set_translation(result.translation() + vx_vec3d(offset.x, offset.y, offset.z));
        }
        return result;
    }
    if (seat != nullptr)
    {
        // The capsule follows the transform until the character has its own bodies.
        vx_mat4d result = vx_mat4d::product(transform, rotation_y_pi());
        if (seat->definition != nullptr)
        {
            // The seat offset is turned by the plain transform, without the half turn given to the
            // drawn rotation.
            const vx_vec3 offset = transform.to_mat3() * seat->definition->seat_render;
            result.set_translation(result.translation() + vx_vec3d(offset.x, offset.y, offset.z));
        }
        return result;
    }
    if (ladder != nullptr)
    {
        vx_mat4d result = vx_mat4d::product(transform, rotation_y_pi());
        // Elements 8 to 10 are the z axis after the half turn, so the shift of 0.15 goes against
        // the z axis of the transform itself.
        const vx_vec3 back = vx_vec3(static_cast<float>(result.m[8]), static_cast<float>(result.m[9]),
                                     static_cast<float>(result.m[10])) *
                             0.15f;
        result.set_translation(result.translation() + vx_vec3d(back.x, back.y, back.z));
        return result;
    }
    float yaw = 0.0f;
    float pitch = 0.0f;
    look_angles(yaw, pitch);
    // Only here does pitch tilt the whole body; the standing case below uses yaw alone.
    if (allow_free_swim != 0 && is_diving != 0 && animation_controller.locomotion_mode == 6 &&
        animation_controller.is_underwater)
    {
        return make_transform(vx_mat3_rotation_y(yaw) * vx_mat3_rotation_x(pitch), transform.translation());
    }
    vx_vec3d position = transform.translation();
    position.y -= 0.06;
    vx_mat3 rotation = vx_mat3_rotation_y(yaw);
    if (flag_b && is_local_player != 0)
        position.y += eye_under_surface_blend.get();
    const float h = crouch_amount;
    if (flag_a && is_local_player != 0 && is_death_screen == 0 && is_diving == 0 && !(submersion > 0.0f) &&
        h > 0.0f)
    {
        // The scale stands to the right of the yaw, so it shortens the body along its own y axis.
        // At h = 0.5 the height is 0.8 of full and the position drops by 0.15; at h = 1 they are
        // 0.6 and 0.3.
        rotation = rotation * vx_mat3_scale(vx_vec3(1.0f, 0.6f + 0.4f * (1.0f - h), 1.0f));
        position.y -= 0.3 * h;
    }
    return make_transform(rotation, position);
}

// Takes both angles from the reversed facing. A facing of (0, 0, 1) gives yaw 0 and pitch 0;
// straight down, (0, -1, 0), gives a pitch of half pi.
float c_scene_object_character::look_angles(float& yaw, float& pitch) const
{
    vx_vec3 v = -facing;
    if (!(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)))
        v = vx_vec3();
    const float squared = v.length_squared();
    // A very short vector is left as it is: its small y keeps the pitch near 0, while the yaw
    // still follows its horizontal direction.
    if (squared > 1e-5f)
        v = v / std::sqrt(squared);
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    // Straight up or down has no horizontal direction, so a fixed one avoids dividing by zero.
    const vx_vec2 u = h > 0.0f ? vx_vec2(v.x / h, v.z / h) : vx_vec2(1.0f, 0.0f);
    yaw = vx_vec2_signed_angle(u, vx_vec2(0.0f, -1.0f));
    // Rounding can push y just past 1, where acos would return NaN; the clamp prevents that.
    pitch = std::numbers::pi_v<float> / 2.0f - std::acos(std::clamp(v.y, -1.0f, 1.0f));
    return pitch;
}

// Not every output is written: the pose case and an attached character without a held item set
// only out_a, and one with a held item sets out_a and out_b. The caller must give the others a
// value beforehand.
void c_scene_object_character::get_spine_rotations(vx_mat3& out_a, vx_mat3& out_b, vx_mat3& out_c,
                                                   bool use_pose) const
{
    if (use_pose)
    {
        out_a = pose_rotation;
        return;
    }
    const bool attached = seat != nullptr || ladder != nullptr ||
                          (attach_mode != e_character_attach_mode::attach_none &&
                           attach_mode != e_character_attach_mode::attach_following);
    const bool holding = attached && item_hold_blend.get() > 0.0f;
    const float p = is_local_player != 0 ? look_local.pitch : look_replicated.pitch;
    // A NaN pitch passes through the clamp, so the finite test has to come after it.
    float c = std::clamp(-p, -quarter_pi, quarter_pi);
    if (animation_frozen != 0 || !std::isfinite(c))
        c = 0.0f;
    // Blends from the look's bend to the full dive bend: with c = 0 and a blend of 0.5 the result
    // is an eighth of pi.
    const float d = (quarter_pi - c) * dive_blend.get() + c;
    float a = head_yaw;
    float b = 0.0f;
    if (!attached && !holding)
    {
        const float turn = item_hold_blend.get() * upper_body_turn_blend.get();
        a += turn;
        // Takes back the spine and neck shares of the turn, 0.3 and 0.4. With head_yaw 0 and turn
        // 1 the spine gets -0.4, the neck 0.4 and the head 0.3, so the head ends 0.3 round.
        b = -(0.3f * turn + 0.4f * turn);
    }
    const float spine_yaw = a * (attached ? 0.45f : 0.3f) + b;
    const float neck_yaw = 0.4f * a;
    const float head_turn = 0.3f * a;
    out_a = vx_mat3_rotation_x(0.9f * d) * vx_mat3_rotation_y(spine_yaw);
    if (holding)
    {
        out_b = vx_mat3_rotation_x(0.1f * d) * vx_mat3_rotation_y(neck_yaw);
        return;
    }
    if (attached)
        return;
    out_b = vx_mat3_rotation_x(0.1f * d) * vx_mat3_rotation_y(neck_yaw);
    out_c = vx_mat3_rotation_y(head_turn);
}
