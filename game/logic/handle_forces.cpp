/*
 * Turns the gap between a held thing and where the character wants it into impulses, with no state
 * kept here between calls. character_update_held_things asks held_things_world for a snapshot of
 * the carried object and of each hand's handle, and passes it to hold_movable or
 * character_pull_handle. Both let go when the thing is too far from the hand, and otherwise work
 * from a position error corrected by velocity. Impulse points are offsets from the body's origin
 * along world axes, not world positions. Impulses on vehicles go through push_vehicle, which pairs
 * each with its broadcast.
 */
#include "game/logic/handle_forces.h"

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "world/characters/object/c_scene_object_character.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

constexpr double hand_below_eyes = 0.5;
constexpr double lowered_stance_drop = 0.4;
// The two limits are squared so that they compare without a root: 25.0 is a distance of 5 for a
// carried object, 12.25 is 3.5 for a vehicle handle.
constexpr double object_drop_distance_squared = 25.0;
constexpr double handle_release_distance_squared = 12.25;

bool held_finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool held_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Applied to axes, directions and differences; world positions are subtracted in doubles first,
// which keeps precision far from the origin.
vx_vec3 held_to_float(const vx_vec3d& v)
{
    return vx_vec3_from_vec3d(v);
}

// Rotation about the vertical axis: columns (cos y, 0, -sin y), (0, 1, 0), (sin y, 0, cos y).
vx_mat3 yaw_rotation(float yaw)
{
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    vx_mat3 m;
    m.set_column(0, {c, 0.0f, -s});
    m.set_column(1, {0.0f, 1.0f, 0.0f});
    m.set_column(2, {s, 0.0f, c});
    return m;
}

// Rotation about the x axis: columns (1, 0, 0), (0, cos p, sin p), (0, -sin p, cos p).
vx_mat3 pitch_rotation(float pitch)
{
    // A positive pitch tips +z downwards, so looking up is a negative look_pitch below.
    const float c = std::cos(pitch);
    const float s = std::sin(pitch);
    vx_mat3 m;
    m.set_column(0, {1.0f, 0.0f, 0.0f});
    m.set_column(1, {0.0f, c, s});
    m.set_column(2, {0.0f, -s, c});
    return m;
}

vx_vec3 body_axis(const vx_mat4d& transform, int column)
{
    return held_to_float(transform.column3(column));
}

// The character's own velocity for the hold error: its physics object's when it has one.
vx_vec3 character_body_velocity(const c_scene_object_character& character)
{
    return character.capsule_body != nullptr ? character.capsule_body->linear_velocity : character.velocity;
}

void broadcast_handle_force(held_things_world& world, const held_handle& handle, const vx_vec3& impulse,
                            const vx_vec3& point)
{
    logic_broadcast<c_server_to_client_event_handle_force>(world, false,
                                                           [&](c_server_to_client_event_handle_force& e)
                                                           {
                                                               e.vehicle_id = handle.vehicle_id;
                                                               e.body_index = handle.body_index;
                                                               e.impulse = impulse;
                                                               e.point = point;
                                                           });
}

// An impulse on the handle's body, repeated to every remote peer.
void push_vehicle(held_things_world& world, const held_handle& handle, const vx_vec3& impulse,
                  const vx_vec3& point)
{
    // A bad value drops the local impulse and the event together, so peers get no push that was
    // not asked for here. The event carries the impulse as given; the limit goes only to the world
    // call.
    if (!held_finite(impulse) || !held_finite(point))
        return;
    world.impulse_vehicle_body(handle.vehicle_id, handle.body_index, impulse, point, vehicle_impulse_limit);
    broadcast_handle_force(world, handle, impulse, point);
}

void hold_movable(held_things_world& world, c_scene_object_character& character, const held_movable& object)
{
    const vx_vec3d grab = object.transform.transform_point(vx_vec3d_from_vec3(object.local_grab_point));
    const vx_vec3d hand = character_hand_point(character);
    if (!held_finite(grab) || !held_finite(hand))
        return;
    if (vx_vec3d_distance_squared(grab, hand) > object_drop_distance_squared)
    {
        world.drop_held_object(character);
        return;
    }
    if (!std::isfinite(object.mass_value) || !(object.mass_value > 0.0f) ||
        !held_finite(object.linear_velocity) || !held_finite(object.angular_velocity))
        return;
    const vx_mat3 frame = character.transform.to_mat3() * yaw_rotation(character.logic_state.look_yaw);
    // The reach shrinks from 2.2 at carry_count 0 to 0.95 at 125, then stays.
    const float reach =
        2.2f - static_cast<float>(std::clamp<std::int32_t>(object.carry_count, 0, 125)) * 0.01f;
    // Pitch 0 gives a lift of 0.4, -0.9 or less the full 4.0, and from 0.125 upwards the floor of
    // -0.1 stops the target sinking further.
    const float lift = std::clamp((character.logic_state.look_pitch - 0.1f) * -4.0f, -0.1f, 4.0f);
    vx_vec3 d = frame.column(2) * reach + vx_vec3(0.0f, lift, 0.0f);
    d.normalise();

    const vx_vec3 relative = object.linear_velocity - character.velocity;
    // The way from the grab point to the spot at reach along d from the hand, less a tenth of the
    // velocity relative to the character, which damps the spring.
    const vx_vec3 e = d * reach + held_to_float(hand - grab) - relative * 0.1f;
    const float length = e.length();
    if (!std::isfinite(length))
        return;

    const float m = object.mass_value;
    if (object.kind != movable_object_type_drill_rod)
    {
        // Column 2 follows carry_axes[0] and column 1 follows carry_axes[1]. Each impulse acts at
        // the tip of its axis, so it turns the object.
        const std::array<int, 2> columns{2, 1};
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            const vx_vec3 a = body_axis(object.transform, columns[i]);
            const vx_vec3 h = vx_mat3_transform(frame, character.carry_axes[i]);
            const vx_vec3 j =
                (h - a - (object.linear_velocity + vx_vec3_cross(object.angular_velocity, a)) * 0.1f) *
                (m * 10.0f);
            if (held_finite(j))
                world.impulse_object(object, j, a, held_alignment_limit, m);
        }
    }
    if (length > 0.0f)
    {
        // The pull grows with the error up to 0.5 and is flat beyond: with mass 4, an error of 2
        // gives 0.5 x 4 x 250 = 500, the same as an error of 0.5.
        const vx_vec3 pull = e * (std::min(length, 0.5f) / length * m * 250.0f);
        const vx_vec3 at =
            held_to_float(object.transform.transform_direction(vx_vec3d_from_vec3(object.local_grab_point)));
        world.impulse_object(object, pull, at, held_pull_limit, std::nullopt);
        world.impulse_character(character, pull * -0.25f, {}, held_pull_limit);
    }
    world.set_object_spin(object, object.angular_velocity * 0.98f);
}

} // namespace

vx_vec3d character_hand_point(const c_scene_object_character& character)
{
    return character.eye_position(false, true) - vx_vec3d(0.0, hand_below_eyes, 0.0);
}

void character_pull_handle(held_things_world& world, c_scene_object_character& character, std::uint32_t hand,
                           const held_handle& handle, bool firm_grip, bool is_authority)
{
    const float m_e = handle.effective_mass;
    if (!std::isfinite(m_e) || m_e < 0.0f || !held_finite(handle.point) ||
        !held_finite(handle.linear_velocity) || !held_finite(handle.angular_velocity))
        return;
    // A massless handle still gets a pull of up to 4; the cap of 800 is met at an effective mass
    // of 19.9.
    const float pull_max = std::min((m_e + 0.1f) * 40.0f, 800.0f);
    const float align_gain = std::min(m_e * 0.5f + 0.1f, 100.0f);
    // A firm grip pulls across any gap, while a loose one leaves 0.5 of slack.
    const float band_low = firm_grip ? 0.0f : 0.5f;
    const float band_high = firm_grip ? 0.8f : 2.0f;

    vx_vec3d h = character_hand_point(character);
    if (character.is_crouched != 0)
        h.y -= lowered_stance_drop;
    const vx_vec3d& q = handle.point;
    if (!held_finite(h))
        return;
    if (vx_vec3d_distance_squared(q, h) > handle_release_distance_squared)
    {
        world.release_hand(character, hand);
        return;
    }

    const vx_vec3d body_position = handle.body_transform.translation();
    const vx_vec3 r = held_to_float(q - body_position);
    vx_vec3d target = h;
    if (firm_grip)
    {
        const float yaw = character.logic_state.look_yaw;
        const float pitch = std::clamp(character.logic_state.look_pitch, -std::numbers::pi_v<float> / 4,
                                       std::numbers::pi_v<float> / 4);
        const vx_mat3 frame = character.transform.to_mat3() * yaw_rotation(yaw) * pitch_rotation(pitch);
        target = h + vx_vec3d_from_vec3(vx_mat3_transform(frame, {0.0f, 0.4f, 1.0f}));
        if (is_authority)
        {
            const vx_mat3 turn = yaw_rotation(yaw);
            const std::array<int, 2> columns{2, 1};
            for (std::size_t i = 0; i < columns.size(); ++i)
            {
                const vx_vec3 a = body_axis(handle.body_transform, columns[i]);
                // The wanted axes follow the look yaw alone, so looking up or down moves the
                // target without tilting them.
                const vx_vec3 wanted = vx_mat3_transform(turn, character.carry_axes[i]);
                const vx_vec3 at = r + a;
                vx_vec3 j = (wanted - a -
                             (handle.linear_velocity + vx_vec3_cross(handle.angular_velocity, at)) * 0.1f) *
                            align_gain;
                if (i == 0)
                    j.y *= 4.0f;
                push_vehicle(world, handle, j, at);
            }
        }
    }

    // Both ends are carried forward by 0.4 of their velocity, the handle's including the turn of
    // its body, so a gap that is already closing is pulled less hard.
    const vx_vec3d predicted_handle =
        q + vx_vec3d_from_vec3((handle.linear_velocity + vx_vec3_cross(handle.angular_velocity, r)) * 0.4f);
    const vx_vec3d predicted_target = target + vx_vec3d_from_vec3(character_body_velocity(character) * 0.4f);
    const vx_vec3 e = held_to_float(predicted_handle - predicted_target);
    const float b = e.length();
    // At the target itself there is no direction to pull in.
    if (!(b > 0.0f) || !std::isfinite(b))
        return;
    // A squared ramp across the band: a loose grip at b = 1.25 gives (0.75 / 1.5)^2 = 0.25, and
    // with an effective mass of 10 the scale is 0.25 x 404 = 101, then doubled vertically and
    // quartered sideways.
    const float k = std::pow(std::clamp((b - band_low) / (band_high - band_low), 0.0f, 1.0f), 2.0f);
    const float scale = k * pull_max;
    const vx_vec3 force(e.x / b * scale * 0.25f, e.y / b * scale * 2.0f, e.z / b * scale * 0.25f);
    if (!held_finite(force))
        return;
    // e points from the target to the handle, so the character is drawn towards the handle and the
    // vehicle gets the exact opposite at the handle's offset. Without authority only the character
    // is pushed.
    world.impulse_character(character, force, {}, held_pull_limit);
    if (is_authority)
        push_vehicle(world, handle, -force, r);
}

void character_update_held_things(held_things_world& world, c_scene_object_character& character,
                                  bool is_authority)
{
    if (std::optional<held_movable> object = world.held_object(character))
        hold_movable(world, character, *object);
    for (std::uint32_t hand = 0; hand < 2; ++hand)
    {
        // Read inside the loop, so the second hand's snapshot is taken after the first hand's
        // impulses were made.
        if (const std::optional<held_handle> handle = world.held_handle_of(character, hand))
            character_pull_handle(world, character, hand, *handle, character.logic_state.hold_grips[hand],
                                  is_authority);
    }
}
