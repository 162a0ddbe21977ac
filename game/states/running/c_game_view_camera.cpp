/*
 * Turns the logic's camera anchor and the player's look input into the cameras a frame is drawn
 * with. A new logic record enters through sync_from_logic; update then eases the values,
 * build_views needs them eased, and send_status reads the finished view. Data also flows back:
 * free movement, and the look taken over when limits end, read the view left by the last
 * build_views. Yaw and pitch are radians relative to the anchor, and positive pitch looks down.
 */
#include "game/states/running/c_game_view_camera.h"

#include "engine/core/clock.h"
#include "engine/core/math/noise.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "game/logic/c_logic_frame_record.h"
#include "world/events/c_event_game_to_logic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float camera_two_pi = 2.0f * std::numbers::pi_v<float>;

bool camera_finite_transform(const vx_mat4d& m)
{
    return transform_is_finite(m);
}

// Keeps the last good value, since a NaN taken into a limit or a field of view would reach the
// clamps and blends that use it.
void camera_take_if_finite(float& field, float value)
{
    if (std::isfinite(value))
    {
        field = value;
    }
}

// The rotation part of m replaced by identity, its translation kept.
vx_mat4d camera_translation_only(const vx_mat4d& m)
{
    vx_mat4d out;
    out.set_translation(m.translation());
    return out;
}

// m's rotation replaced by a turn about the vertical axis by `heading`.
void camera_set_heading(vx_mat4d& m, double heading)
{
    // Read before set_identity, which wipes the translation.
    const vx_vec3d t = m.translation();
    m.set_identity();
    m.set_rotation_y(heading);
    m.set_translation(t);
}

vx_vec3d camera_axis_of(const vx_camera& camera, int column)
{
    return camera.transform.column3(column);
}

} // namespace

c_game_view_camera::c_game_view_camera()
{
    construct();
}

void c_game_view_camera::construct()
{
    // allows_free_look keeps its value across a reset; free_look_held does not.
    const bool free_look = allows_free_look;
    base_transform.set_identity();
    previous_base_transform.set_identity();
    previous_rotation.set_identity();
    max_distance = std::numeric_limits<float>::max();
    yaw_min = yaw_max = pitch_min = 0.0f;
    pitch_max = 1.0f;
    is_third_person = is_limited = is_seated = is_leashed_free_camera = is_free_camera = is_orbit = false;
    is_zoomed = is_zoom_key_held = false;
    zoom_progress = 0.0f;
    fov_blend = c_math_blend_value<float>(default_field_of_view, 20.0f, e_blend_mode_in, e_blend_kind_sine);
    fov_blend.target = default_field_of_view;
    free_offset = {};
    free_speed = default_free_camera_speed;
    leashed_speed = 0.035f;
    zoom_fov = first_person_fov = seated_fov = third_person_fov = free_camera_fov = default_field_of_view;
    distance = 0.0f;
    character_distance = 3.0f;
    vehicle_distance = 10.0f;
    yaw = pitch = saved_yaw = saved_pitch = view_pitch_offset = roll = orbit_yaw = 0.0f;
    shake_scale = 1.0f;
    shake_level = shake_amplitude = shake_time = 0.0f;
    shake_seed = 0;
    shake_rotation = vx_mat3();
    free_move_input = {};
    // Starting the clock here keeps the first update from measuring the time since zero.
    frame_start = time_now_ns();
    frame_time = 1.0f / 60.0f;
    std::fill(std::begin(held), std::end(held), false);
    allows_free_look = free_look;
    free_look_held = false;
    for (vx_camera_perspective* camera : {&view, &current_view, &previous_view, &cull_view})
    {
        *camera = vx_camera_perspective();
        camera->near_plane = near_plane;
        camera->far_plane = far_plane;
        camera->field_of_view = default_field_of_view;
    }
}

void c_game_view_camera::sync_from_logic(const logic_camera_block& block)
{
    // 1.
    if (camera_finite_transform(block.anchor))
    {
        base_transform = block.anchor;
    }
    if (camera_finite_transform(block.previous_anchor))
    {
        previous_base_transform = block.previous_anchor;
    }
    camera_take_if_finite(zoom_fov, block.zoom_fov);
    // 2.
    if (block.limited != is_limited)
    {
        // The stored flags still hold the previous record's modes here; step 4 copies the new ones
        // only after the changes have been acted on. A limited look starts straight along the
        // anchor.
        if (block.limited)
        {
            yaw = 0.0f;
            pitch = 0.0f;
        }
        else
        {
            // When limits end, the look continues from where the last view pointed: forward.y =
            // 0.5 gives a pitch of -0.524, a look upwards. A view pointing straight up or down has
            // no planar length, so it falls back to yaw 0.
            const vx_vec3 forward = view.transform.to_mat3().column(2);
            vx_vec2 planar{forward.x, forward.z};
            const float length = std::sqrt(planar.x * planar.x + planar.y * planar.y);
            planar = length > 0.0f ? vx_vec2{planar.x / length, planar.y / length} : vx_vec2{0.0f, 1.0f};
            const float y = -vx_vec2_signed_angle({0.0f, 1.0f}, planar);
            // Rounding can push forward.y slightly past 1, where asin would return NaN.
            const float p = -std::asin(std::clamp(forward.y, -1.0f, 1.0f));
            yaw = std::isfinite(y) ? y : 0.0f;
            pitch = std::isfinite(p) ? p : 0.0f;
        }
    }
    // 3.
    if (block.leashed_free_camera != is_leashed_free_camera || block.free_camera != is_free_camera)
    {
        // Runs when either free mode starts or ends. The look saved here is the one
        // reset_photo_camera returns to.
        saved_yaw = yaw;
        saved_pitch = pitch;
        free_offset = {};
        roll = 0.0f;
    }
    // 4.
    if (std::isfinite(block.max_distance) && block.max_distance >= 0.0f)
    {
        max_distance = block.max_distance;
    }
    camera_take_if_finite(yaw_min, block.yaw_min);
    camera_take_if_finite(yaw_max, block.yaw_max);
    camera_take_if_finite(pitch_min, block.pitch_min);
    camera_take_if_finite(pitch_max, block.pitch_max);
    is_limited = block.limited;
    is_seated = block.seated;
    is_third_person = block.third_person;
    is_leashed_free_camera = block.leashed_free_camera;
    is_free_camera = block.free_camera;
    is_orbit = block.orbit;
    is_zoomed = block.zoomed;
}

void c_game_view_camera::update(bool paused, float tick_seconds)
{
    update(paused, tick_seconds, time_now_ns());
}

// The frame time is kept in seconds: 16,000,000 ns gives 0.016. A clock reading not past
// frame_start gives 0, as the unsigned difference would otherwise wrap to a huge value. The limits
// run after the look keys, so the yaw and pitch handed to build_views are within range.
void c_game_view_camera::update(bool paused, float tick_seconds, std::uint64_t now_ns)
{
    // 1.
    frame_time =
        now_ns > frame_start ? static_cast<float>(static_cast<double>(now_ns - frame_start) / 1e9) : 0.0f;
    frame_start = now_ns;
    if (!std::isfinite(tick_seconds) || tick_seconds < 0.0f)
    {
        tick_seconds = 0.0f;
    }
    // 2-3.
    const float z = is_zoomed ? std::clamp(zoom_fov / 0.4f, 0.1f, 1.0f) : 1.0f;
    // z slows the look keys while zoomed: a zoom_fov of 0.2 halves the rate, and 0.04 or less
    // gives the floor of a tenth.
    yaw += ((held[look_right] ? 0.03f : 0.0f) - (held[look_left] ? 0.03f : 0.0f)) * frame_time * z;
    pitch += ((held[look_down] ? 0.03f : 0.0f) - (held[look_up] ? 0.03f : 0.0f)) * frame_time * z;
    // 4-5.
    if (is_orbit)
    {
        roll = 0.0f;
        // A fixed step per call, so a full turn takes about 3,491 calls.
        orbit_yaw += 0.0018f;
        if (orbit_yaw > std::numbers::pi_v<float>)
        {
            orbit_yaw -= camera_two_pi;
        }
    }
    else
    {
        update_free_camera();
    }
    update_limits();
    update_distance();
    update_field_of_view();
    update_shake(paused, tick_seconds);
}

void c_game_view_camera::update_free_camera()
{
    if (!free_moving())
    {
        // Flags left set would move the camera by themselves the next time a free mode starts.
        for (const e_held flag : {move_forward, move_backward, move_left, move_right, move_up, move_down,
                                  move_slow, move_fast, move_very_fast})
        {
            held[flag] = false;
        }
        free_move_input = {};
        return;
    }
    float s = is_free_camera ? free_speed : leashed_speed;
    // The multipliers stack: fast and slow cancel out, while fast with very fast gives 1,000 times
    // the base speed.
    s *= held[move_fast] ? 10.0f : 1.0f;
    s *= held[move_very_fast] ? 100.0f : 1.0f;
    s *= held[move_slow] ? 0.1f : 1.0f;
    const vx_vec3d right = camera_axis_of(view, 0);
    const vx_vec3d forward = camera_axis_of(view, 2);
    // Up and down follow the world's vertical whatever the pitch, while side and ahead follow the
    // view's axes.
    vx_vec3d m{0.0, (held[move_up] ? 1.0 : 0.0) - (held[move_down] ? 1.0 : 0.0), 0.0};
    // Keys and free_move_input add up; a negative free_move_input.y moves forwards.
    const double side = (held[move_right] ? 1.0 : 0.0) - (held[move_left] ? 1.0 : 0.0) + free_move_input.x;
    const double ahead =
        (held[move_forward] ? 1.0 : 0.0) - (held[move_backward] ? 1.0 : 0.0) - free_move_input.y;
    m.x += right.x * side + forward.x * ahead;
    m.y += right.y * side + forward.y * ahead;
    m.z += right.z * side + forward.z * ahead;
    // A non-finite step would stay in free_offset, because each move adds to it.
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z))
    {
        return;
    }
    free_offset.x += m.x * s;
    free_offset.y += m.y * s;
    free_offset.z += m.z * s;
    const double squared =
        free_offset.x * free_offset.x + free_offset.y * free_offset.y + free_offset.z * free_offset.z;
    // Leashed movement ends on a sphere of radius 80 round the anchor: an offset of length 100 is
    // scaled by 0.8, so the camera slides along the surface instead of sticking.
    if (is_leashed_free_camera && squared > static_cast<double>(leash_length * leash_length))
    {
        const double scale = leash_length / std::sqrt(squared);
        free_offset.x *= scale;
        free_offset.y *= scale;
        free_offset.z *= scale;
    }
}

void c_game_view_camera::update_limits()
{
    // std::clamp lets NaN through, so the angles are made finite before the limits.
    if (!std::isfinite(yaw))
    {
        yaw = 0.0f;
    }
    if (!std::isfinite(pitch))
    {
        pitch = 0.0f;
    }
    if (free_moving() || is_third_person || !is_limited)
    {
        // One turn is enough for a yaw less than three half-turns from zero: 3.2 becomes -3.083.
        if (yaw < -std::numbers::pi_v<float>)
        {
            yaw += camera_two_pi;
        }
        else if (yaw > std::numbers::pi_v<float>)
        {
            yaw -= camera_two_pi;
        }
        // The limit is 81 degrees, short of vertical, so the look's forward keeps a usable
        // heading.
        pitch = std::clamp(pitch, -pitch_limit, pitch_limit);
        return;
    }
    // The bounds are sorted because std::clamp is undefined when the lower one exceeds the upper,
    // and sync_from_logic checks them only for being finite.
    yaw = std::clamp(yaw, std::min(yaw_min, yaw_max), std::max(yaw_min, yaw_max));
    pitch = std::clamp(pitch, std::min(pitch_min, pitch_max), std::max(pitch_min, pitch_max));
}

void c_game_view_camera::update_distance()
{
    const float desired = is_third_person ? (is_seated ? vehicle_distance : character_distance) : 0.0f;
    if (desired > max_distance)
    {
        // With too little room the distance heads for half of max_distance, and quickly: wanting 3
        // with a maximum of 2, a distance of 3 drops to 1.2 in one call.
        distance += (max_distance * 0.5f - distance) * 0.9f;
    }
    else
    {
        // Closes a quarter of the gap per call: from 0 towards 3 it goes 0.75, 1.3125 and so on.
        distance += (desired - distance) * 0.25f;
    }
    // Ends the approach to zero, which the easing alone would only near. From 3 back to first
    // person this takes 28 calls.
    if (distance < 0.001f || !std::isfinite(distance))
    {
        distance = 0.0f;
    }
}

// The order of the tests is the priority: the logic's zoom wins over the leashed camera, and that
// over the held zoom key, which in turn hides the third-person and seated values.
float c_game_view_camera::target_field_of_view() const
{
    if (is_zoomed)
        return zoom_fov;
    if (is_leashed_free_camera)
        return free_camera_fov;
    if (is_zoom_key_held)
        return 0.4f;
    if (is_third_person)
        return third_person_fov;
    if (is_seated)
        return seated_fov;
    return first_person_fov;
}

void c_game_view_camera::update_field_of_view()
{
    fov_blend.mode = e_blend_mode_in;
    fov_blend.kind = e_blend_kind_sine;
    // The duration is left alone while a blend runs without zoom, so that blend is not stretched
    // part-way.
    if (is_zoomed || is_zoom_key_held || !fov_blend.is_blending())
    {
        fov_blend.duration = 40.0f;
    }
    const float target = target_field_of_view();
    // An unusable target is skipped, and the blend goes on towards the former one.
    if (std::isfinite(target) && target > 0.0f)
    {
        (void)fov_blend.set_target(target);
    }
    fov_blend.update();
}

void c_game_view_camera::update_shake(bool paused, float tick_seconds)
{
    // While paused, the level and shake_rotation freeze, so the view holds its last shaken pose.
    if (paused || shake_level <= 0.0f)
    {
        return;
    }
    // Taken before the decay, so the first call uses the full level. The power weakens small
    // shakes further: level 0.5 gives 0.42 at scale 1.
    shake_amplitude = std::pow(shake_level, 1.25f) * shake_scale;
    // A full shake of level 1 drains in two thirds of a second.
    shake_level -= 1.5f * tick_seconds;
    if (shake_level <= 0.0f)
    {
        shake_level = 0.0f;
        shake_amplitude = 0.0f;
        shake_time = 0.0f;
        return;
    }
    if (shake_amplitude <= 0.0f)
    {
        return;
    }
    shake_time += tick_seconds;
    // The sample point circles through the noise field about 5.7 times a second, so the shake
    // changes smoothly and does not jump when the phase wraps.
    const float p = std::fmod(shake_time * 36.0f, camera_two_pi);
    const float u = (std::sin(p) + 1.0f) * 0.5f * 512.0f;
    const float v = (std::cos(p) + 1.0f) * 0.5f * 512.0f;
    const noise_lattice lattice{512, 512};
    const auto seed = static_cast<std::uint32_t>(shake_seed);
    const float n2 = gradient_noise_2d(lattice, u, v, seed + 2);
    const float n0 = gradient_noise_2d(lattice, u, v, seed);
    const float n1 = gradient_noise_2d(lattice, u, v, seed + 1);
    // The three seeds give each axis its own noise, and subtracting 0.5 centres it. At amplitude
    // 1, a noise value of 1 turns the first two angles by 0.015 radians and the third by 0.005.
    shake_rotation =
        vx_mat3_from_euler((n1 - 0.5f) * 0.03f * shake_amplitude, (n0 - 0.5f) * 0.03f * shake_amplitude,
                           (n2 - 0.5f) * 0.01f * shake_amplitude);
}

void c_game_view_camera::add_shake(float amount, bool additive)
{
    if (!std::isfinite(amount))
    {
        amount = 0.0f;
    }
    if (shake_amplitude <= 0.01f)
    {
        // Reseeding only near rest avoids a jump in the middle of a running shake. The mask keeps
        // the seed non-negative.
        shake_seed = static_cast<std::int32_t>(random_next() & 0x7fffffffu);
        shake_time = 0.0f;
    }
    const float level = shake_level;
    // Additive shakes add less the higher the level already is: level 0.5 with amount 0.4 gives
    // 0.5 + 0.3 = 0.8. Without additive the same call leaves 0.5.
    const float grown = additive ? level + std::max(0.0f, amount - 0.2f * level) : std::max(level, amount);
    shake_level = std::clamp(grown, 0.0f, 1.0f);
}

void c_game_view_camera::reset_photo_camera()
{
    free_offset = {};
    yaw = saved_yaw;
    pitch = saved_pitch;
    roll = 0.0f;
}

// With the flags cleared, the next block that is limited or free counts as a change in
// sync_from_logic and gets its start-of-mode handling. The look and distance stay as they are.
void c_game_view_camera::reset_modes()
{
    is_third_person = is_limited = is_seated = is_leashed_free_camera = is_free_camera = is_orbit = false;
    is_zoomed = false;
    is_zoom_key_held = false;
}

vx_mat3 c_game_view_camera::view_rotation() const
{
    // Orbit ignores the player's look and faces down at a fixed 0.3 radians, about 17 degrees.
    const float y = is_orbit ? orbit_yaw : yaw;
    const float p = is_orbit ? 0.3f : pitch;
    const float r = is_orbit ? 0.0f : roll;
    // The order matters: pitch turns about the axis already yawed, and the shake comes last so
    // that it acts in the camera's own axes.
    vx_mat3 rotation = vx_mat3_rotation_y(y);
    rotation.multiply(vx_mat3_rotation_x(p));
    rotation.multiply(vx_mat3_rotation_z(r));
    rotation.multiply(shake_rotation);
    return rotation;
}

void c_game_view_camera::build_views(float aspect, float factor)
{
    // 1.
    vx_mat4d rotation;
    rotation.set_rotation(view_rotation());
    // 2.
    vx_mat4d current = is_orbit ? camera_translation_only(base_transform) : base_transform;
    // Orbit drops the anchor's rotation, so the circling stays level when the anchor tilts.
    vx_mat4d previous = is_orbit ? camera_translation_only(previous_base_transform) : previous_base_transform;
    vx_mat4d anchor;
    interpolate_transform(previous, current, factor, anchor);
    // 3.
    const bool seated_third_person = is_third_person && is_seated && !is_orbit;
    // The anchor's own pitch, reported apart from the heading the view keeps (step 5).
    const double anchor_rise = std::clamp(anchor.column3(2).y, -1.0, 1.0);
    if (seated_third_person)
    {
        const vx_vec3d forward = anchor.column3(2);
        // Seated in third person, the view follows the anchor's heading but not its pitch or roll.
        // A forward almost vertical has no dependable heading, so the transforms then stay as they
        // are.
        if (forward.x * forward.x + forward.z * forward.z > 0.001 * 0.001)
        {
            const double heading = std::atan2(forward.x, forward.z);
            camera_set_heading(anchor, heading);
            camera_set_heading(current, heading);
            camera_set_heading(previous, heading);
        }
    }
    // 4.
    view.transform = vx_mat4d::product(anchor, rotation);
    apply_camera(aspect, view);
    // Pairs the previous anchor with the rotation of the last call, which is why previous_rotation
    // is replaced only further down.
    previous_view.transform = vx_mat4d::product(previous, previous_rotation);
    apply_camera(aspect, previous_view);
    current_view.transform = vx_mat4d::product(current, rotation);
    apply_camera(aspect, current_view);
    cull_view.transform = current_view.transform;
    apply_camera(aspect, cull_view);
    previous_rotation = rotation;
    // 5.
    view_pitch_offset = 0.0f;
    if (seated_third_person)
    {
        // send_status adds this to the pitch. With the anchor's nose up by 0.2 and a level view
        // straight ahead, the look lies 0.2 below the anchor's forward, so pitch 0 is reported as
        // 0.2.
        view_pitch_offset = static_cast<float>(std::asin(anchor_rise));
    }
}

void c_game_view_camera::apply_camera(float aspect, vx_camera_perspective& camera) const
{
    vx_vec3d t = camera.transform.translation();
    const vx_vec3d forward = camera.transform.column3(2);
    // One offset applies at a time: orbit wins over a free camera, and that over the pulled-back
    // distance. At its fixed pitch, orbit's 40 units back put the camera about 11.8 above the
    // anchor.
    if (is_orbit)
    {
        t = {t.x - forward.x * 40.0, t.y - forward.y * 40.0, t.z - forward.z * 40.0};
    }
    else if (free_moving())
    {
        t = {t.x + free_offset.x, t.y + free_offset.y, t.z + free_offset.z};
    }
    else if (is_third_person || distance > 0.0f)
    {
        // Testing the distance as well as the mode keeps a first-person view pulled back until
        // update_distance has eased it to 0.
        t = {t.x - forward.x * distance, t.y - forward.y * distance, t.z - forward.z * distance};
    }
    camera.transform.set_translation(t);
    const float fov = fov_blend.get();
    // A zero, negative or non-finite field of view or aspect ratio would make the projection
    // unusable, hence the fallbacks here and below.
    camera.field_of_view = std::isfinite(fov) && fov > 0.0f ? fov : default_field_of_view;
    camera.update(std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f);
}

void c_game_view_camera::interpolate_transform(const vx_mat4d& a, const vx_mat4d& b, float t,
                                               vx_mat4d& result)
{
    // A factor that is not finite selects b.
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 1.0f;
    const vx_mat3 ra = a.to_mat3();
    const vx_mat3 relative_rotation = [&]
    {
        vx_mat3 r = ra.inverse();
        r.multiply(b.to_mat3());
        return r;
    }();
    // The turn from a to b is expressed in a's frame and scaled by t: halfway through a 40 degree
    // turn, a's rotation is followed by 20 degrees.
    const vx_quat q = vx_quat_slerp(vx_quat(), vx_quat_from_mat3(relative_rotation), t);
    vx_mat3 rotation = ra;
    rotation.multiply(q.to_mat3());
    result.set_identity();
    result.set_rotation(rotation);
    const vx_vec3d ta = a.translation();
    const vx_vec3d tb = b.translation();
    // Blended in double, so positions far from the origin keep their precision.
    result.set_translation({ta.x + (tb.x - ta.x) * t, ta.y + (tb.y - ta.y) * t, ta.z + (tb.z - ta.z) * t});
}

void c_game_view_camera::send_status(game_to_logic_queue& events)
{
    const bool running = fov_blend.is_blending();
    const float covered = std::fabs(fov_blend.change);
    float progress = 1.0f;
    if (running && covered > 0.0f)
    {
        // The share of the change already covered: blending from 1.2 to 0.4, a value of 0.6 has
        // 0.2 of 0.8 left, so progress is 0.75.
        progress = std::clamp(1.0f - std::fabs(fov_blend.target - fov_blend.value) / covered, 0.0f, 1.0f);
    }
    if (is_zoom_key_held)
    {
        zoom_progress = progress;
    }
    else if (zoom_progress > 0.0f)
    {
        // After the key is released the blend leads back, so the progress counts down; once the
        // blend ends it settles at 0.
        zoom_progress = running ? 1.0f - progress : 0.0f;
    }
    auto event = vx_make_owned<c_event_game_to_logic_set_camera_controller_status>();
    // The view's position already includes the mode's offset, so this is where the camera stands
    // and not the anchor.
    event->camera_position = view.transform.translation();
    vx_mat3 rotation;
    for (int axis = 0; axis < 3; ++axis)
    {
        const vx_vec3d column = view.transform.column3(axis);
        rotation.set_column(
            axis, {static_cast<float>(column.x), static_cast<float>(column.y), static_cast<float>(column.z)});
    }
    event->rotation = rotation;
    event->yaw = yaw;
    event->pitch = pitch + view_pitch_offset;
    event->current_distance = distance;
    event->mode_distance = is_third_person ? (is_seated ? vehicle_distance : character_distance) : 0.0f;
    event->zoom_progress = zoom_progress;
    events.push(std::move(event));
}

void c_game_view_camera::destroy()
{
    fov_blend = c_math_blend_value<float>(default_field_of_view, 20.0f, e_blend_mode_in, e_blend_kind_sine);
    fov_blend.target = default_field_of_view;
}
