/*
 * Drives the vehicle seat an AI character occupies, one tick at a time. ai_character_drive_seat
 * finds the seat and its vehicle, then builds an ai_driver whose run picks a behaviour from the
 * seat's AI type and the character's AI state. The resulting ai_outputs are clamped into the seat
 * inputs and committed, and peers are told when a button changed. The driver reads the previous
 * tick's inputs, so it must run before they are overwritten. What has to last between ticks, such
 * as the state, attack phase, escape direction and fire countdown, lives in the character's
 * navigation state.
 */
#include "game/logic/ai_character_drive_seat.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene_peer_session.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float ai_pi = std::numbers::pi_v<float>;
// Probes start once the vehicle is older than this many ticks.
constexpr std::uint32_t ai_probe_age = 300;
// Every fire burst: 60 ticks of fire in every 300.
constexpr std::int32_t ai_fire_window = 60;
constexpr std::int32_t ai_fire_period = 300;
constexpr float ai_projectile_speed = 500.0f;

constexpr std::uint32_t colour_probe = 0xffffffff;
// Indexed by attack phase, 0 to 2.
constexpr std::uint32_t colour_phase[3] = {0xff808080, 0xff00ffff, 0xff0000ff};
// Indexed by output axis, 0 to 2, for the lines that show the steering commands.
constexpr std::uint32_t colour_turn[3] = {0xff00ff00, 0xff00ffff, 0xffff00ff};

vx_vec3d ai_double(const vx_vec3& v)
{
    return {v.x, v.y, v.z};
}

float ai_clamp1(float v)
{
    return std::clamp(v, -1.0f, 1.0f);
}

// asin with its argument kept in [-1, 1].
float ai_asin(double v)
{
    // Rounding can push a component of a unit vector slightly past 1, where asin would return NaN.
    return static_cast<float>(std::asin(std::clamp(v, -1.0, 1.0)));
}

vx_vec2 ai_unit2(double x, double y)
{
    vx_vec2 v{static_cast<float>(x), static_cast<float>(y)};
    v.normalise();
    return v;
}

// What one tick decides for the seat.
struct ai_outputs
{
    // Behaviours may leave values outside -1 to 1 here; they are clamped when written to the seat.
    float axis[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool hotkey_1 = false;
    bool hotkey_2 = false;
    bool trigger = false;
};

// One probe's result.
struct ai_probe
{
    // The ceiling when nothing counts.
    float value = 1.0f;
    // Kept apart from value because a hit 100 m away also scores 1.0, the same as no hit.
    bool any_hit = false;
    // Highest counted hit point.
    double highest = -1.0e300;
};

// Lives for one tick: pose vectors are cached at construction, while the navigation state and seat
// inputs are held by reference, so state changes made here persist in the character.
class ai_driver
{
public:
    ai_driver(const ai_drive_context& context, c_object_record& record, c_ai_seat_view& seat,
              const ai_vehicle_state& vehicle)
        : m_context(context), m_record(record), m_ai(record.ai), m_seat(seat), m_inputs(seat.inputs()),
          m_vehicle(vehicle), m_position(vehicle.transform.translation()),
          m_forward(vehicle.transform.column3(2)), m_up(vehicle.transform.column3(1)),
          m_right(vehicle.transform.column3(0)),
          m_debug((context.debug_view_flags & ai_debug_view_characters) != 0)
    {
    }

    ai_outputs run()
    {
        const std::int32_t type = m_inputs.ai_type;
        const std::int32_t state = m_ai.ai_state;
        // The same state number means different things per type: 2 is hover for a helicopter but
        // attack for a plane. A gunner or designator in a state other than 0 to 2 keeps the
        // default outputs, all axes zero and no buttons.
        switch (type)
        {
        case ai_type_helicopter_pilot:
            if (state == 1)
                helicopter_travel();
            else if (state == 2)
                helicopter_hover();
            else if (state == 3)
                attack(true);
            else
                hold();
            break;
        case ai_type_plane_pilot:
            if (state == 1)
                plane_fly();
            else if (state == 2)
                attack(false);
            else
                hold();
            break;
        case ai_type_gunner:
        case ai_type_designator:
            if (state == 0)
                recentre();
            else if (state == 1 || state == 2)
                aim(type == ai_type_gunner);
            break;
        // Every remaining type is steered as a ship.
        default:
            if (state == 1)
                ship_travel();
            else
                hold();
            break;
        }
        return m_out;
    }

private:
    [[nodiscard]] bool is_old() const { return m_vehicle.ticks_alive > ai_probe_age; }

    void hold()
    {
        m_out = {};
        m_out.hotkey_2 = true;
    }

    void recentre()
    {
        // Moves a value at most 0.001 per tick and stops exactly at zero: 0.5 becomes 0.499,
        // 0.0004 becomes 0. The clamp keeps it from overshooting and swinging around zero. A
        // non-finite input restarts at 0.
        const auto towards_zero = [](float v)
        { return std::isfinite(v) ? v - std::clamp(v, -0.001f, 0.001f) : 0.0f; };
        m_out = {};
        m_out.axis[0] = towards_zero(m_inputs.axis_input[0]);
        m_out.axis[1] = towards_zero(m_inputs.axis_input[1]);
    }

    // A counted hit: not a character, not a body of the AI's own vehicle (id non-zero).
    [[nodiscard]] bool counts(const vx_physics_ray_hit& hit) const
    {
        // A hit without an object or without a tag still counts as an obstacle.
        if (hit.object == nullptr)
            return true;
        const auto* tag = static_cast<const vehicle_body_tag*>(hit.object->user_data.load());
        if (tag == nullptr)
            return true;
        if (tag->kind == 2)
            return false;
        // An id of 0 identifies no vehicle, so it is never used to match a body as the AI's own.
        return !(tag->kind == 1 && m_vehicle.vehicle_id != 0 && tag->vehicle_id == m_vehicle.vehicle_id);
    }

    // Casts from the vehicle's position and keeps the worst result over the counted hits. The
    // direction is not normalised, so a tilted one reaches somewhat further than length.
    ai_probe probe(const vx_vec3d& direction, double length)
    {
        ai_probe result;
        const vx_physics_segment segment{m_position, m_position + direction * length};
        if (m_debug)
            m_record.ai_debug_lines.push_back({segment.start, segment.end, colour_probe});
        // Without a physics scene the path counts as clear: value 1.0 and no hit.
        if (m_context.physics == nullptr)
            return result;
        // The hit array is shared by all probes of the tick, so the previous probe's hits must go
        // first.
        m_hits.destroy();
        (void)m_context.physics->ray_cast_all(segment, m_hits, 127, 255);
        for (const vx_physics_ray_hit& hit : m_hits)
        {
            if (!counts(hit))
                continue;
            result.any_hit = true;
            // Turns distance into a throttle limit: 100 m gives 1.0, 50 m gives 0.25 * 1.5 - 0.5 =
            // -0.125, and contact gives -0.5. The sign changes at about 58 m, so nearer obstacles
            // ask for reverse.
            result.value = std::min(result.value, hit.distance_squared / 10000.0f * 1.5f - 0.5f);
            result.highest = std::max(result.highest, hit.point.y);
        }
        return result;
    }

    void ship_travel()
    {
        const vx_vec3d target = m_ai.ai_target_position;
        // Arrival ends the trip: state 0 makes the following ticks hold, while this tick sends
        // zero axes and no buttons.
        if ((target - m_position).length() < 100.0)
        {
            m_ai.ai_state = 0;
            m_out = {};
            return;
        }
        m_out.hotkey_1 = true;
        m_out.axis[0] = ai_heading_error(m_vehicle.transform, target);
        m_out.axis[1] = 1.0f;
        if (!is_old())
            return;
        // Looks straight ahead, then slightly downwards; the lower of the two limits wins.
        for (const vx_vec3d& direction : {m_forward, m_forward - m_up * 0.1})
        {
            // A limit of exactly 0 or above only slows the ship and keeps the heading command;
            // below 0 the ship backs off at full power and the second probe is skipped.
            m_out.axis[1] = std::min(m_out.axis[1], probe(direction, 100.0).value);
            if (m_out.axis[1] < 0.0f)
            {
                // Reverse with the rudder straight.
                m_out.axis[1] = -1.0f;
                m_out.axis[0] = 0.0f;
                return;
            }
        }
    }

    // The height term raised over what a downward probe along (F - 0.5 U) × 150 m hits.
    double raised_height(double h)
    {
        if (!is_old())
            return h;
        const ai_probe low = probe(m_forward - m_up * 0.5, 150.0);
        if (low.any_hit)
            h = std::max(h, low.highest + 20.0);
        return h;
    }

    void helicopter_travel()
    {
        const vx_vec3d target = m_ai.ai_target_position;
        m_out.hotkey_1 = true;
        // Forward command shrinks with distance: 150 m gives 0.5, and from 225 m outwards the 0.75
        // cap below applies.
        float p = static_cast<float>((target - m_position).length() / 300.0);
        if (is_old())
            p = std::min(p, probe(m_forward, 100.0).value);
        // The probe can make this negative, so the helicopter backs away from something close
        // ahead.
        m_out.axis[1] = std::clamp(p, -0.75f, 0.75f);
        m_out.axis[0] = 0.0f;
        m_out.axis[2] = ai_heading_error(m_vehicle.transform, target) * 0.25f;
        const double h = raised_height(target.y - m_position.y);
        // Forward or backward tilt costs lift, so its size is added to the height term: h = 10
        // with a tilt command of 0.75 gives 0.2 + 0.75 = 0.95.
        m_out.axis[3] = ai_clamp1(static_cast<float>(h / 50.0) + std::fabs(m_out.axis[1]));
    }

    void helicopter_hover()
    {
        const vx_vec3d target = m_ai.ai_target_position;
        m_out.hotkey_1 = true;
        const vx_vec3d offset = target - m_position;
        const double d = offset.length();
        // The wanted closing speed is half the distance per second, at most 5 m/s: 4 m away asks
        // for 2 m/s, and from 10 m outwards it stays at 5.
        const double speed = std::clamp(d * 0.5, 0.0, 5.0);
        // Exactly at the target the wanted velocity is zero.
        const vx_vec3d wanted = d > 0.0 ? offset * (speed / d) : vx_vec3d{};
        const vx_vec3d error = wanted - ai_double(m_vehicle.linear_velocity);
        // The velocity error is split along the vehicle's own axes. A gain of 0.2 means an error
        // of 5 m/s already gives full command.
        m_out.axis[1] = ai_clamp1(static_cast<float>(0.2 * error.dot(m_forward)));
        m_out.axis[0] = ai_clamp1(static_cast<float>(0.2 * error.dot(m_right)));
        m_out.axis[3] = ai_clamp1(static_cast<float>(0.2 * error.dot(m_up)));
        // Close to the target its bearing swings with every small drift, so turning stops within
        // 20 m.
        m_out.axis[2] = d > 20.0 ? ai_heading_error(m_vehicle.transform, target) * 0.1f : 0.0f;
    }

    // The target point, replaced by a live target character, then by a target vehicle.
    [[nodiscard]] vx_vec3d attack_target() const
    {
        vx_vec3d target = m_ai.ai_target_position;
        vx_vec3d position;
        vx_vec3 velocity;
        // An id of -1 means no target. A failed lookup leaves the earlier choice in place, so a
        // vanished target falls back to the stored point.
        if (m_ai.ai_target_character_id != -1 &&
            m_context.world.find_character(m_ai.ai_target_character_id, position, velocity))
            target = position;
        if (m_ai.ai_target_vehicle_id != -1 &&
            m_context.world.find_vehicle_position(m_ai.ai_target_vehicle_id, position))
            target = position;
        return target;
    }

    // Flies repeated passes through three phases: 0 flies away, 1 returns at height, 2 dives at
    // the target and fires, then back to 0. The aim point is built from the phase the tick began
    // with, while trigger and steering use the phase after any change.
    void attack(bool helicopter)
    {
        // These heights are compared with world y, not with the height above the ground.
        const double min_height_0 = helicopter ? 150.0 : 500.0;
        const double min_height_1 = helicopter ? 100.0 : 500.0;
        const double pull_out = helicopter ? 75.0 : 100.0;
        const vx_vec3d target = attack_target();
        const vx_vec3d offset = target - m_position;
        const vx_vec3d body = m_vehicle.body_transform.translation();
        vx_vec3d aim = target;
        if (m_ai.ai_attack_phase == 0)
        {
            vx_vec2& escape = m_ai.ai_escape_direction;
            // A zero vector means no escape direction has been chosen for this pass yet.
            if (escape.x == 0.0f && escape.y == 0.0f)
            {
                // The low 15 random bits are scaled to 0 to 1 and then to an angle from -90 to 90
                // degrees, so the escape always lies in the half circle ahead of the nose.
                const float a = static_cast<float>(random_next() & 0x7fff) / 32767.0f * ai_pi - ai_pi / 2.0f;
                const float fx = static_cast<float>(m_forward.x);
                const float fz = static_cast<float>(m_forward.z);
                escape = {fx * std::cos(a) - fz * std::sin(a), fx * std::sin(a) + fz * std::cos(a)};
                escape.normalise();
            }
            if (offset.length() >= 1000.0)
            {
                m_ai.ai_attack_phase = 1;
                // Cleared so that the next pass picks a new direction.
                escape = {};
            }
            // The point lies 1000 m from the target on the escape side, raised to the minimum
            // height where needed.
            aim = target + vx_vec3d{escape.x * 1000.0, 0.0, escape.y * 1000.0};
            aim.y = std::max(aim.y, min_height_0);
        }
        else if (m_ai.ai_attack_phase == 1)
        {
            aim.y = std::max(aim.y, min_height_1);
            const double dx = target.x - body.x;
            const double dz = target.z - body.z;
            // Measured on the ground plane only, so flying high does not delay the dive.
            if (dx * dx + dz * dz < 500.0 * 500.0)
                m_ai.ai_attack_phase = 2;
        }
        else
        {
            // The helicopter judges closeness on the ground plane, the plane in three dimensions;
            // 900 is 30 m squared.
            const vx_vec3d pass = target - body;
            const double pass_squared =
                helicopter ? pass.x * pass.x + pass.z * pass.z : pass.length_squared();
            // Breaks off on the height expected in three seconds, not the present one: a
            // helicopter at 120 m sinking at 20 m/s gives 60, below its 75 m limit, so it leaves
            // now.
            if (m_vehicle.linear_velocity.y * 3.0 + body.y < pull_out || pass_squared <= 900.0)
                m_ai.ai_attack_phase = 0;
        }
        const std::int32_t phase = m_ai.ai_attack_phase;
        // Phases outside 0 to 2 take the dive branch above, so the index is clamped for the colour
        // table.
        if (m_debug)
            m_record.ai_debug_lines.push_back({m_position, aim, colour_phase[std::clamp(phase, 0, 2)]});

        const vx_vec3d local = vx_mat4d_inverse_transform_point(m_vehicle.transform, aim);
        // In the vehicle's own frame, each angle drops one coordinate: roll looks along the nose,
        // pitch from the side and yaw from above.
        const float roll = vx_vec2_signed_angle({0.0f, 1.0f}, ai_unit2(local.x, local.y));
        const float pitch = vx_vec2_signed_angle({0.0f, 1.0f}, ai_unit2(local.y, local.z));
        const float yaw = vx_vec2_signed_angle({0.0f, 1.0f}, ai_unit2(local.x, local.z));
        vx_vec3d to_aim = aim - m_position;
        const double to_aim_length = to_aim.length();
        vx_vec3d body_forward = m_vehicle.body_transform.column3(2);
        const double forward_length = body_forward.length();
        // Cosine of the angle between the nose and the aim point; 0 when either length is zero,
        // which keeps the trigger off.
        const double c = to_aim_length > 0.0 && forward_length > 0.0
                             ? body_forward.dot(to_aim) / (to_aim_length * forward_length)
                             : 0.0;
        m_out.hotkey_1 = true;
        if (helicopter)
        {
            m_out.axis[0] = -roll;
            m_out.axis[2] = -yaw * 5.0f;
            // 0.97 allows about 14 degrees off the nose; the plane's 0.998 below allows about 3.6.
            m_out.trigger = phase == 2 && c > 0.97;
            m_out.axis[1] = 0.75f;
            if (is_old())
                m_out.axis[1] = std::min(0.75f, probe(m_forward, 100.0).value);
            const double h = raised_height(aim.y - m_position.y);
            m_out.axis[3] = ai_clamp1(static_cast<float>(h / 50.0) + std::fabs(m_out.axis[1]));
        }
        else
        {
            // In the dive the plane corrects with yaw alone and does not roll; in the other phases
            // it rolls towards the aim point until the nose is within about 37 degrees, then
            // levels.
            if (phase == 2)
            {
                m_out.axis[0] = 0.0f;
                m_out.axis[2] = -yaw * 5.0f;
            }
            else
            {
                m_out.axis[2] = 0.0f;
                if (c > 0.8)
                {
                    // Level the wings: the world's up seen from the vehicle.
                    const vx_vec3d up = m_vehicle.transform.inverse().transform_direction({0.0, 1.0, 0.0});
                    m_out.axis[0] = -vx_vec2_signed_angle({0.0f, 1.0f}, ai_unit2(up.x, up.y));
                }
                else
                {
                    m_out.axis[0] = -roll;
                }
            }
            m_out.trigger = phase == 2 && c > 0.998;
            m_out.axis[1] = 1.5f * pitch;
            // Has to follow the pitch command, which it overwrites when something lies below the
            // nose.
            plane_low_probe();
            plane_throttle();
        }
        if (m_debug)
        {
            const float terms[3] = {m_out.axis[0], m_out.axis[1], m_out.axis[2]};
            const vx_vec3d axes[3] = {m_right, m_up, m_forward};
            // Each line is 10 m long per unit of command, before clamping.
            for (int i = 0; i < 3; ++i)
                m_record.ai_debug_lines.push_back(
                    {m_position, m_position + axes[i] * (10.0 * terms[i]), colour_turn[i]});
        }
    }

    // A2 = -1 when the vehicle is old enough and a probe along (F - 0.5 U) × 100 m hits anything.
    void plane_low_probe()
    {
        if (is_old() && probe(m_forward - m_up * 0.5, 100.0).any_hit)
            m_out.axis[1] = -1.0f;
    }

    // Cruise at 60 m/s.
    void plane_throttle()
    {
        const vx_vec3d forward = m_vehicle.body_transform.column3(2);
        const double speed = ai_double(m_vehicle.linear_velocity).dot(forward);
        // Settles on 0.5 at 60 m/s: 55 m/s or less gives full power, 65 gives 0 and 75 or more
        // gives -1.
        m_out.axis[3] = ai_clamp1(static_cast<float>((60.0 - speed) * 0.1 + 0.5));
    }

    void plane_fly()
    {
        const vx_vec3d target = m_ai.ai_target_position;
        const vx_vec3d forward = m_vehicle.body_transform.column3(2);
        const vx_vec3d left = -m_vehicle.body_transform.column3(0);
        const vx_vec3d spin = ai_double(m_vehicle.angular_velocity);
        m_out.hotkey_1 = true;
        m_out.axis[2] = std::clamp(ai_heading_error(m_vehicle.transform, target), -0.5f, 0.5f);
        // The height difference becomes a wanted pitch in radians, at most 0.4 (about 23 degrees)
        // from 100 m up or down.
        const double climb = std::clamp(target.y - m_position.y, -100.0, 100.0) * 0.004;
        const float pitch = ai_asin(forward.y);
        const float bank = ai_asin(left.y);
        // Present pitch minus wanted pitch, plus the pitch rate as damping. Negative raises the
        // nose, which is why plane_low_probe uses -1.
        m_out.axis[1] = static_cast<float>(pitch - climb + spin.dot(left));
        plane_low_probe();
        // Banks into the turn: a full yaw command of 0.5 balances at a bank of 0.25 radians, again
        // damped by the turning rate.
        m_out.axis[0] = static_cast<float>(0.5 * m_out.axis[2] - bank + spin.dot(forward));
        plane_throttle();
    }

    // Gunner (with fire and lead) or designator (camera, no lead, finer tolerance).
    void aim(bool gunner)
    {
        const std::optional<ai_aim_part> part = m_seat.aim_part();
        // Without a part to aim, the default outputs stand: centred axes, no buttons.
        if (!part)
            return;
        const vx_vec3d axis = part->world_transform.column3(1);
        const vx_vec3d origin = part->world_transform.translation();
        vx_vec3d character_position;
        vx_vec3 character_velocity;
        vx_vec3d vehicle_position;
        const bool has_character = m_ai.ai_target_character_id != -1 &&
                                   m_context.world.find_character(m_ai.ai_target_character_id,
                                                                  character_position, character_velocity);
        const bool has_vehicle =
            m_ai.ai_target_vehicle_id != -1 &&
            m_context.world.find_vehicle_position(m_ai.ai_target_vehicle_id, vehicle_position);
        // Gunners take the character first; for designators the vehicle overrides it.
        bool on_vehicle = false;
        if (gunner)
            on_vehicle = !has_character && has_vehicle;
        else
            on_vehicle = has_vehicle;
        if (!has_character && !has_vehicle)
        {
            m_out = {};
            return;
        }
        vx_vec3d aim_point;
        bool in_range = true;
        if (gunner)
        {
            // The vehicle lookup gives a position only, so vehicle targets are treated as standing
            // still.
            const vx_vec3 velocity = on_vehicle ? vx_vec3{} : character_velocity;
            in_range = ai_weapon_lead_and_range(origin, on_vehicle ? vehicle_position : character_position,
                                                velocity, part->weapon_kind, ai_projectile_speed, aim_point);
        }
        else
        {
            aim_point = on_vehicle ? vehicle_position : character_position;
        }
        vx_vec3d direction = aim_point - origin;
        direction.normalise();
        // The part points along its second column, so the y of that axis gives its pitch.
        const float current_pitch = ai_asin(axis.y);
        const float target_pitch = ai_asin(direction.y);
        const float pitch_error = target_pitch - current_pitch;
        const float yaw_error =
            vx_vec2_signed_angle(ai_unit2(direction.x, direction.z), ai_unit2(axis.x, axis.z));
        // The axes add up over ticks: each tick moves the previous input by 2% of the error, so
        // 0.5 radians adds 0.01. Once on target the input stays where it is.
        m_out.axis[1] = m_inputs.axis_input[1] + pitch_error * 0.02f;
        m_out.axis[0] = m_inputs.axis_input[0] + yaw_error * 0.02f;
        // In radians, about 5.7 degrees for the gunner and 1.1 for the designator, and both errors
        // must be inside it.
        const float tolerance = gunner ? 0.1f : 0.02f;
        const bool on_target = std::fabs(yaw_error) < tolerance && std::fabs(pitch_error) < tolerance;
        if (!gunner)
        {
            m_out.trigger = on_target;
            return;
        }
        // Read before the countdown is re-armed, so the tick at 0 still belongs to the burst: 59
        // down to 0 fires, 299 down to 60 waits.
        m_out.trigger = m_ai.ai_fire_countdown < ai_fire_window && in_range && on_target;
        // Re-armed on both target paths: bursts of 60 ticks in every 300.
        if (m_ai.ai_fire_countdown == 0)
            m_ai.ai_fire_countdown = ai_fire_period;
        if (on_vehicle && m_out.trigger)
            m_out.hotkey_2 = false;
    }

    const ai_drive_context& m_context;
    c_object_record& m_record;
    c_ai_navigation_state& m_ai;
    c_ai_seat_view& m_seat;
    ai_seat_inputs& m_inputs;
    const ai_vehicle_state& m_vehicle;
    const vx_vec3d m_position;
    const vx_vec3d m_forward;
    const vx_vec3d m_up;
    const vx_vec3d m_right;
    const bool m_debug;
    ai_outputs m_out;
    vx_ring_array<vx_physics_ray_hit> m_hits;
};

} // namespace

// Range in metres by weapon kind; kinds not listed get 500.
float ai_weapon_range(std::int32_t weapon_kind)
{
    switch (weapon_kind)
    {
    case 6:
        return 300.0f;
    case 8:
        return 800.0f;
    case 9:
        return 2000.0f;
    case 10:
    case 11:
        return 1000.0f;
    case 12:
        return 5000.0f;
    case 13:
        return 10000.0f;
    case 14:
        return 20000.0f;
    default:
        return 500.0f;
    }
}

// Signed angle on the ground plane between the bearing to the point and the vehicle's forward
// direction.
float ai_heading_error(const vx_mat4d& transform, const vx_vec3d& point)
{
    // The pairs are made unit length again after dropping y: the angle is measured between unit
    // vectors, so a target above or below the bow gives no heading error of its own.
    const double* f = transform.column(2);
    const double forward_length = std::hypot(f[0], f[2]);
    vx_vec2 forward{0.0f, 0.0f};
    if (forward_length > 0.0 && std::isfinite(forward_length))
        forward = {static_cast<float>(f[0] / forward_length), static_cast<float>(f[2] / forward_length)};
    const vx_vec3d offset = point - transform.translation();
    const double offset_length = std::hypot(offset.x, offset.z);
    // A point straight above or below has no bearing; the world x direction stands in, which
    // avoids dividing by zero.
    vx_vec2 towards{1.0f, 0.0f};
    if (offset_length > 0.0 && std::isfinite(offset_length))
        towards = {static_cast<float>(offset.x / offset_length),
                   static_cast<float>(offset.z / offset_length)};
    return vx_vec2_signed_angle(towards, forward);
}

bool ai_weapon_lead_and_range(const vx_vec3d& weapon, const vx_vec3d& target, const vx_vec3& velocity,
                              std::int32_t weapon_kind, float projectile_speed, vx_vec3d& aim)
{
    const double d = (target - weapon).length();
    // Flight time comes from the distance to where the target is now, in one step: 500 m at 500
    // m/s gives 1 s, so the aim moves by one second of target motion. A speed of zero or less
    // gives no lead.
    const double t = projectile_speed > 0.0f ? d / projectile_speed : 0.0;
    aim = target + ai_double(velocity) * t;
    aim.y -= 1.8 * t;
    // Tests the target's real distance, not that of the aim point; exactly at the range is already
    // out.
    return d < ai_weapon_range(weapon_kind);
}

void ai_character_drive_seat(const ai_drive_context& context, c_object_record& character)
{
    c_ai_navigation_state& ai = character.ai;
    // Runs before the early returns, so the countdown goes on while the character is outside a
    // seat, and old debug lines never linger.
    if (ai.ai_fire_countdown > 0)
        --ai.ai_fire_countdown;
    character.ai_debug_lines.destroy();

    if (character.char_type == 0)
        return;
    c_ai_seat_view* seat = context.world.find_seat(character.attach_state.vehicle_seat);
    if (seat == nullptr || !seat->has_occupant())
        return;
    const ai_vehicle_state* vehicle = seat->vehicle();
    if (vehicle == nullptr)
        return;

    const ai_outputs out = ai_driver(context, character, *seat, *vehicle).run();
    ai_seat_inputs& inputs = seat->inputs();
    // Compared before the inputs are overwritten below. Axis changes do not count, so steering
    // alone sends no event.
    bool changed = out.hotkey_1 != inputs.hotkey_input[0] || out.hotkey_2 != inputs.hotkey_input[1] ||
                   out.trigger != inputs.trigger_input;
    // These hotkeys are about to be cleared, so one that is still set is a change too.
    for (std::size_t i = 2; i < 6; ++i)
        changed = changed || inputs.hotkey_input[i];

    // A NaN would pass through the clamp, so non-finite values become 0 first.
    for (std::size_t i = 0; i < 4; ++i)
        inputs.axis_input[i] = std::isfinite(out.axis[i]) ? ai_clamp1(out.axis[i]) : 0.0f;
    for (std::size_t i = 4; i < 8; ++i)
        inputs.axis_input[i] = 0.0f;
    inputs.direct_input = true;
    inputs.hotkey_input.fill(false);
    inputs.hotkey_input[0] = out.hotkey_1;
    inputs.hotkey_input[1] = out.hotkey_2;
    inputs.trigger_input = out.trigger;
    seat->commit_inputs();

    if (!changed || context.session == nullptr)
        return;
    for_each_peer(*context.session,
                  [&](c_scene_peer& peer)
                  {
                      // Each peer takes ownership of its event, so a separate one is built per
                      // peer.
                      auto event = vx_make_owned<c_server_to_client_event_set_input_ai>();
                      event->object_id = character.id;
                      std::copy(inputs.hotkey_input.begin(), inputs.hotkey_input.end(),
                                event->buttons.values.begin());
                      // The trigger travels in the same button array as the hotkeys, at index 48.
                      event->buttons.values[48] = inputs.trigger_input;
                      peer.append_update_event(std::move(event));
                  });
}
