// The advanced wheel's tick: brake, the ray-cast suspension with its bump stop, the anchored tyre
// friction, the sphere's placement, sound and smoke, then the spin, the torque exchange and the
// rolling loss.
#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_particle_sink.h"
#include "vehicle/components/vehicle_peers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float suspension_pi = std::numbers::pi_v<float>;
// Largest impulse of the spring and the bump stop, and of the friction, before the scale.
constexpr float suspension_impulse_limit = 7.5000005f;
constexpr float friction_impulse_limit = 4.0f;
// How far the hinge frame may lag the wheel, in metres.
constexpr double frame_tolerance = 0.001;

vx_vec3 suspension_unit_axis(std::int32_t axis)
{
    if (axis == 0)
    {
        return {1.0f, 0.0f, 0.0f};
    }
    if (axis == 1)
    {
        return {0.0f, 1.0f, 0.0f};
    }
    return {0.0f, 0.0f, 1.0f};
}

// The constants of one tick.
struct suspension_constants
{
    float radius = 0.0f;
    float rest = 0.0f;
    float travel = 0.0f;
    float bump = 0.0f;
    float slip_cap = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
};

// An accepted hit of a probe.
struct suspension_hit
{
    vx_physics_scene_object* object = nullptr;
    vx_vec3d point;
    double distance_squared = 0.0;
};

// What smoke and sound take from the tick.
struct suspension_slip
{
    float slip = 0.0f;
    vx_vec3 normal;
    vx_vec3 wheel_velocity;
    vx_vec3d point;
};

} // namespace

// Whether the wheel may stand on an object: advanced wheels (its own sphere among them),
// characters and objects without a live body are passed over.
static bool suspension_accepts(const vx_physics_scene_object* object, const void* own_sphere)
{
    if (object == nullptr || object == own_sphere)
    {
        return false;
    }
    if (const void* owner = object->user_data.load(); owner != nullptr)
    {
        const std::int32_t kind = *static_cast<const std::int32_t*>(owner);
        if (kind == physics_owner_record::kind_character)
        {
            return false;
        }
        if (kind == physics_owner_record::kind_vehicle_body)
        {
            c_scene_vehicle_component_base* component =
                static_cast<const physics_owner_record*>(owner)->component;
            if (component != nullptr && component->as_wheel_advanced() != nullptr)
            {
                return false;
            }
        }
    }
    return static_cast<bool>(object->body);
}

// The first hit of the segment, nearest first, that the wheel stands on. Objects it cannot stand
// on are never tested against the segment.
static bool suspension_probe(vx_physics_scene& scene, const vx_physics_scene_object* own_sphere,
                             const vx_vec3d& from, const vx_vec3d& to, suspension_hit& taken)
{
    vx_physics_ray_hit hit;
    if (!scene.ray_cast_first({from, to}, c_scene_vehicle_component_wheel_advanced::probe_group,
                              c_scene_vehicle_component_wheel_advanced::probe_mask, suspension_accepts,
                              own_sphere, hit))
    {
        return false;
    }
    taken = {hit.object, hit.point, static_cast<double>(hit.distance_squared)};
    return true;
}

namespace
{

// What step 8 of simulate_tick reads of the tick.
struct ground_terms
{
    const c_vehicle_tick_context& context;
    const suspension_constants& k;
    const suspension_hit& hit;
    const vx_vec3d& mount;
    const vx_vec3d& d;
    const vx_vec3& down;
    vx_physics_scene& scene;
    vx_physics_scene_object& chassis;
    const vx_vec3d& chassis_position;
    const vx_mat3& chassis_rotation;
    const vx_mat3& steer;
    const vx_mat3& turn;
    float brake;
    bool authority;
    bool revision_1;
};

// Step 8 of simulate_tick, the wheel on the ground: the spring and the bump push the chassis and
// the ground apart, the tyre slips and grips, the anchor holds under the brake and the tyre turns
// with the ground. The slip, for the sound and the smoke.
suspension_slip press_on_ground(c_scene_vehicle_component_wheel_advanced& wheel, const ground_terms& t)
{
    const suspension_constants& k = t.k;
    const vx_vec3d& mount = t.mount;
    const vx_vec3d& d = t.d;
    const vx_vec3& down = t.down;
    vx_physics_scene* scene = &t.scene;
    vx_physics_scene_object* chassis = &t.chassis;
    const vx_vec3d& chassis_position = t.chassis_position;
    const vx_mat3& chassis_rotation = t.chassis_rotation;
    const vx_mat3& steer = t.steer;
    const vx_mat3& turn = t.turn;
    const float brake = t.brake;
    const bool authority = t.authority;
    const bool revision_1 = t.revision_1;
    const c_vehicle_tick_context& context = t.context;
    const suspension_hit& hit = t.hit;
    suspension_slip slip;
    vx_physics_scene_object& ground = *hit.object;
    const vx_vec3d p = hit.point;
    const auto length = static_cast<float>((p - mount).dot(d));
    const float scale = context.impulse_scale;
    vx_vec3 ground_velocity;
    if (scale > 0.0f)
    {
        ground_velocity = ground.linear_velocity +
                          vx_vec3_cross(ground.angular_velocity,
                                        vx_vec3_from_vec3d(p - ground.get_transform().translation()));
        if (!vx_vec3_is_finite(ground_velocity))
        {
            ground_velocity = vx_vec3();
        }
        const vx_vec3 at_body = vx_vec3_from_vec3d(p - chassis_position);
        const vx_vec3 at_ground = vx_vec3_from_vec3d(p - ground.get_transform().translation());
        const float pressure = finite_or(wheel.tyre_pressure, 1.0f);
        const auto push = [&](float value, const vx_shared_ptr<vx_vec3>& record)
        {
            if (!std::isfinite(value))
            {
                return;
            }
            scene->apply_impulse_threshold(chassis, -down * value * scale, record, at_body,
                                           suspension_impulse_limit, scale);
            scene->apply_impulse_clamped(&ground, down * value * ground.mass, at_ground, false,
                                         suspension_impulse_limit, scale);
        };
        if (length < k.bump + k.travel && authority)
        {
            push(((wheel.spring_length - length) * 4.0f + std::max(0.0f, k.bump - length + k.travel)) *
                     60.0f * pressure,
                 wheel.bump_impulse_record);
        }
        if (length < k.rest + k.travel && authority)
        {
            push(((wheel.spring_length - length) * k.damping +
                  std::max(0.0f, k.rest - length + k.travel) * k.stiffness) *
                     60.0f * pressure,
                 wheel.spring_impulse_record);
        }
    }
    wheel.spring_length = length;
    wheel.bump_compression =
        k.bump > 0.0f ? std::min(std::max(k.bump + k.travel - length, 0.0f), k.bump) / k.bump : 0.0f;
    wheel.spring_compression =
        k.rest > 0.0f ? std::min(std::max(k.rest + k.travel - length, 0.0f), k.rest) / k.rest : 0.0f;
    wheel.suspension_offset = length - k.radius;
    wheel.spring_end = p;

    // 8.3 The tyre's surface velocity at the contact.
    const vx_vec3 axle = chassis_rotation * (steer * (turn * vx_vec3(0.0f, 1.0f, 0.0f)));
    const vx_vec3 rolling(-axle.z, 0.0f, axle.x);
    const float rim = wheel.rotation_speed * 2.0f * suspension_pi * k.radius;
    vx_vec3 wheel_velocity =
        chassis->linear_velocity +
        vx_vec3_cross(chassis->angular_velocity, vx_vec3_from_vec3d(p - chassis_position)) + rolling * rim;
    if (!vx_vec3_is_finite(wheel_velocity))
    {
        wheel_velocity = vx_vec3();
    }

    // 8.4 Slip along the ground.
    vx_vec3 w = ground_velocity - wheel_velocity;
    if (const float l = w.length(); l > 5.0f)
    {
        w = w * (5.0f / l);
    }
    w -= down * w.dot(down);
    if (const float l = w.length(); l > k.slip_cap)
    {
        w = w * (k.slip_cap / l);
    }
    if (w.length_squared() > 0.0f)
    {
        slip = {w.length_squared(), -down, wheel_velocity, p};
    }

    // 8.5 The anchor holds on the same object, pulled by the brake.
    vx_vec3d held = p;
    vx_vec3d pull;
    if (&ground == wheel.anchor_object)
    {
        held = vx_mat4d::transformed_point(ground.get_transform(), wheel.anchor_in_object);
        pull = (held - p) * static_cast<double>(brake);
    }
    const double pull_length = pull.length();
    const double pull_cap = 0.1 * static_cast<double>(k.radius);
    if (!std::isfinite(pull_length) || !vx_vec3_is_finite(held))
    {
        pull = vx_vec3d();
        held = p;
    }
    else if (pull_length > pull_cap)
    {
        pull = pull * (pull_cap / pull_length);
        held = p + pull;
    }
    wheel.anchor = held;
    wheel.anchor_in_object = vx_mat4d::inverse_transformed_point(ground.get_transform(), held);
    wheel.anchor_object = &ground;
    wheel.contact_point = p;

    // 8.6 Friction.
    float gain = wheel.grip_coefficient() * wheel.grip_factor * 50.0f;
    if (revision_1)
    {
        gain *= 1.5f;
    }
    const vx_vec3 friction = (vx_vec3_from_vec3d(pull) * 2000.0f + w * 100.0f) * (gain / k.radius);
    wheel.force = vx_vec3_is_finite(friction) ? friction : vx_vec3();
    if (authority && scale > 0.0f)
    {
        scene->apply_impulse_threshold(chassis, wheel.force, wheel.friction_impulse_record,
                                       vx_vec3_from_vec3d(mount - chassis_position), friction_impulse_limit,
                                       scale);
        scene->apply_impulse_clamped(&ground, -wheel.force,
                                     vx_vec3_from_vec3d(p - ground.get_transform().translation()), false,
                                     friction_impulse_limit, scale);
    }

    // 8.7 The tyre turns with the ground.
    const float gained = w.dot(rolling) / (2.0f * suspension_pi * k.radius);
    const float share =
        revision_1 ? wheel.grip_factor * 0.5f : wheel.grip_coefficient() * wheel.grip_factor * 0.5f;
    wheel.rotation_speed += gained * share;
    return slip;
}

// Step 10 of simulate_tick: the skid's sound and smoke follow the slip.
void skid_sound_and_smoke(c_scene_vehicle_component_wheel_advanced& wheel,
                          const c_vehicle_tick_context& context, const suspension_slip& slip,
                          const vx_vec3d& component_world)
{
    wheel.last_slip = slip.slip;
    wheel.sound.set_playing(wheel.last_slip > c_scene_vehicle_component_wheel_advanced::skid_threshold,
                            component_world);
    wheel.sound.set_levels(
        std::clamp((wheel.last_slip - c_scene_vehicle_component_wheel_advanced::skid_threshold) / 25.0f +
                       0.5f,
                   0.0f, 1.0f),
        std::clamp(wheel.last_slip / 25.0f + 0.5f, 0.0f, 1.0f), 0.0f);
    if (wheel.last_slip > c_scene_vehicle_component_wheel_advanced::skid_threshold &&
        context.particles != nullptr)
    {
        if (wheel.skid_emitter == nullptr || !wheel.skid_emitter->alive())
        {
            wheel.skid_emitter =
                context.particles->create_emitter(c_scene_vehicle_component_wheel_advanced::smoke_kind);
        }
        if (wheel.skid_emitter != nullptr)
        {
            vx_vec3 side = vx_vec3_cross(slip.wheel_velocity, slip.normal);
            side.normalise();
            const float size = std::clamp(wheel.last_slip / 200.0f, 0.0f, 1.0f);
            wheel.skid_emitter->emit(slip.point, -slip.wheel_velocity, side, slip.normal, size, size, 0.0f,
                                     0.5f, 1.0f);
        }
    }
}

// Steps 11 to 13 of simulate_tick: the wheel turns by its speed, trades torque with its shaft
// network, then loses speed rolling and to the brake.
void spin_and_exchange_torque(c_scene_vehicle_component_wheel_advanced& wheel, float brake,
                              bool no_suspension, bool revision_1)
{
    // 11. Spin.
    const float sign = wheel.spin_reversed != 0 ? -1.0f : 1.0f;
    wheel.rotation_speed = finite_or(wheel.rotation_speed, 0.0f);
    wheel.prev_rotation =
        finite_or(wheel.prev_rotation + wheel.rotation_speed / 60.0f * 2.0f * suspension_pi, 0.0f);
    if (wheel.prev_rotation > suspension_pi)
    {
        wheel.prev_rotation -= 2.0f * suspension_pi;
    }
    if (wheel.prev_rotation < -suspension_pi)
    {
        wheel.prev_rotation += 2.0f * suspension_pi;
    }
    wheel.prev_rotation = std::clamp(wheel.prev_rotation, -suspension_pi, suspension_pi);

    // 12. Torque exchange.
    const float own_mass = wheel.definition != nullptr ? finite_or(wheel.definition->mass, 0.0f) : 0.0f;
    wheel.mass = own_mass;
    if (wheel.input_torque.network != nullptr)
    {
        wheel.mass = finite_or(wheel.input_torque.network_mass, 0.0f);
        float port_mass = own_mass;
        if (no_suspension && revision_1)
        {
            port_mass *= 1.5f;
        }
        if (revision_1)
        {
            port_mass *= 2.0f;
        }
        wheel.input_torque.mass = port_mass;
        wheel.input_torque.demand = sign * wheel.rotation_speed;
        wheel.rotation_speed = sign * finite_or(wheel.input_torque.flow, 0.0f);
    }

    // 13. Rolling loss and brake.
    wheel.rotation_speed = finite_or((1.0f - brake) * wheel.rolling_factor() * wheel.rotation_speed, 0.0f);
}

} // namespace

void c_scene_vehicle_component_wheel_advanced::simulate_tick(c_vehicle_tick_context& context)
{
    // A definition without a usable radius makes no wheel (its line came at creation).
    if (!has_usable_radius())
    {
        return;
    }
    const bool revision_1 = definition != nullptr && definition->revision == 1;
    const bool no_suspension = definition != nullptr && (definition->flags & flag_no_suspension) != 0;
    const bool authority = context.peers == nullptr || context.peers->is_authority();
    suspension_constants k;
    k.radius = effective_radius();
    k.rest = k.radius;
    k.travel = 0.5f * k.radius;
    k.bump = 0.2f * k.radius;
    k.slip_cap = 100.0f * k.radius;
    k.stiffness = stiffness_factor * 0.45f + 0.05f;
    k.damping = damping_factor * 4.5f + 0.5f;
    if (no_suspension)
    {
        k.stiffness = 0.0f;
        k.damping = 0.0f;
        k.rest = 0.3f * k.radius;
        k.travel = 0.8f * k.radius;
    }

    // 1. Brake.
    is_on = input_bool.value ? 1 : 0;
    float brake = input_bool.value ? 1.0f : std::clamp(finite_or(input_float.value, 0.0f), 0.0f, 1.0f);
    if (damage > 0)
    {
        is_on = 0;
        brake = 0.0f;
    }
    last_slip = 0.0f;

    // 2. Only a level axle runs the suspension.
    vx_physics_scene* scene = context.physics_scene;
    vx_physics_scene_object* chassis = context.body_object;
    if (axle_horizontal != 0 && scene != nullptr && chassis != nullptr && body != nullptr &&
        transform_is_usable(chassis->get_transform()))
    {
        // 3. Sound position and steering.
        const vx_vec3d component_world = tick_context_world_position(context, voxel_position);
        float steering = damage > 0 ? steering_rotation : finite_or(input_float_2.value, 0.0f);
        if (steering_reversed != 0)
        {
            steering = -steering;
        }
        steering_rotation = std::clamp(finite_or(steering, 0.0f), -1.0f, 1.0f);
        const vx_mat3 turn = orientation.to_mat3();
        const vx_mat3 steer = vx_mat3_from_axis_angle(steering_rotation, turn * vx_vec3(0.0f, 0.0f, 1.0f));
        vx_mat4d frame = hinge_frame_body;
        frame.set_rotation(steer * hinge_frame_body.to_mat3());

        // 4. Geometry.
        const vx_mat4d& chassis_transform = chassis->get_transform();
        const vx_mat3 chassis_rotation = chassis_transform.to_mat3();
        const vx_vec3d chassis_position = chassis_transform.translation();
        const vx_vec3 spin =
            chassis_rotation *
            (turn * suspension_unit_axis(definition != nullptr ? definition->constraint_axis : 2));
        vx_vec3 mount_local = tick_context_body_offset(context, voxel_position);
        if (definition != nullptr)
        {
            mount_local += turn * definition->constraint_pos_parent;
        }
        const vx_vec3d mount =
            vx_mat4d::transformed_point(chassis_transform, vx_vec3d_from_vec3(mount_local));
        vx_vec3 down = chassis_rotation * vx_vec3(0.0f, -1.0f, 0.0f);
        const double reach = static_cast<double>(k.rest + k.travel);

        // 5. Ground probes: along the body's down, and, while the body stands fairly upright,
        // along the world's down turned into the wheel's plane.
        suspension_hit hit;
        bool found = suspension_probe(*scene, body, mount, mount + vx_vec3d_from_vec3(down) * reach, hit);
        if (-down.y > 0.7f)
        {
            vx_vec3 across = vx_vec3_cross(spin, vx_vec3(0.0f, -1.0f, 0.0f));
            across.normalise();
            const vx_vec3 plane_down = vx_vec3_cross(across, spin);
            suspension_hit second;
            if (suspension_probe(*scene, body, mount, mount + vx_vec3d_from_vec3(plane_down) * reach,
                                 second) &&
                (!found || second.distance_squared < hit.distance_squared))
            {
                hit = second;
                found = true;
                down = plane_down;
            }
        }
        const vx_vec3d d = vx_vec3d_from_vec3(down);

        // 6. Debug points.
        spring_top = mount + d * static_cast<double>(k.travel);
        bump_top = spring_top;
        spring_end = mount + d * reach;
        bump_end = mount + d * static_cast<double>(k.bump + k.travel);

        suspension_slip slip;
        if (!found)
        {
            // 7. Fully extended.
            spring_length = k.rest;
            suspension_offset = (k.rest + k.travel) - k.radius;
            bump_compression = 0.0f;
            spring_compression = 0.0f;
            anchor_object = nullptr;
        }
        else
        {
            // 8. On the ground.
            slip =
                press_on_ground(*this, {context, k, hit, mount, d, down, *scene, *chassis, chassis_position,
                                        chassis_rotation, steer, turn, brake, authority, revision_1});
        }

        // 9. The sphere at the wheel, the hinge with it.
        if (no_suspension)
        {
            suspension_offset = 0.0f;
        }
        const vx_mat4d placed = chassis_transform * local_frame(context.centre_of_mass, suspension_offset);
        vx_mat4d sphere = body->get_transform();
        sphere.set_translation(placed.translation());
        if (transform_is_usable(sphere))
        {
            scene->set_transform(body, sphere);
        }
        vx_vec3d hinge_at = frame.translation();
        hinge_at.y -= static_cast<double>(suspension_offset);
        frame.set_translation(hinge_at);
        // A frame command is too large for the scene's command pool: sent when the steering turned
        // or the wheel moved more than a millimetre along its spring.
        const bool frame_moved = frame.to_mat3() != m_sent_frame.to_mat3() ||
                                 frame.translation().distance(m_sent_frame.translation()) > frame_tolerance;
        if (authority && hinge != nullptr && transform_is_usable(frame) && frame_moved)
        {
            scene->set_constraint_hinge_frames(hinge, frame, hinge_frame_wheel);
            m_sent_frame = frame;
        }

        // 10. Sound and smoke.
        skid_sound_and_smoke(*this, context, slip, component_world);
    }

    // 11-13. Spin, torque exchange, rolling loss and brake.
    spin_and_exchange_torque(*this, brake, no_suspension, revision_1);
}
