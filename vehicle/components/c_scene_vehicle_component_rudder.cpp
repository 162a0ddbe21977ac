/*
 * Turns a hinged surface toward a number input under electric power and pushes the vehicle body
 * with the water and air forces the surface meets. Each tick simulate_tick lets move_surface
 * settle input_rotation and the angle derived from it, then builds one rudder_flow at the force
 * point and hands the resulting forces to push, where the impulses are applied. Submersion shares
 * the load, so a partly submerged surface can get both forces in one tick. Without a definition
 * the angle stays 0 and no force arises.
 */
#include "vehicle/components/c_scene_vehicle_component_rudder.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_peers.h"

#include <algorithm>
#include <cmath>

namespace
{

// The rotation by `angle` about the axis; the identity for an axis that is zero or not finite.
vx_mat3 rudder_turn(const vx_vec3& axis, float angle)
{
    const float length = axis.length();
    // A zero length would make the division below non-finite, and a non-finite component shows up
    // in the length, so testing the length covers both.
    if (!std::isfinite(length) || length <= 0.0f || !std::isfinite(angle))
    {
        return vx_mat3{};
    }
    return vx_mat3_from_axis_angle(angle, axis * (1.0f / length));
}

// A null peer list counts as authority, so push still applies impulses when there are no peers.
bool rudder_authority(const c_vehicle_tick_context& context)
{
    return context.peers == nullptr || context.peers->is_authority();
}

} // namespace

c_scene_vehicle_component_rudder::c_scene_vehicle_component_rudder()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_rudder::get_type() const
{
    return e_vehicle_component_type::rudder;
}

void c_scene_vehicle_component_rudder::bind_ports()
{
    // The ranges the component reads its number inputs in.
    input_value.set_range(-1.0f, 1.0f);
    // Yields null without a definition, so binding again after the definition is gone clears both
    // nodes.
    const auto find = [this](e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(0, mode, type) : nullptr; };
    input_value.node = find(e_logic_node_mode::input, e_logic_node_type::number);
    input_electric.node = find(e_logic_node_mode::input, e_logic_node_type::electric);
    if (definition == nullptr)
    {
        return;
    }
    // Mirroring in one of the two directions across the hinge axis reverses the sense of a turn
    // about it, and mirroring in both restores it. That is why the bits are compared rather than
    // added up. For a hinge along x, flags 0b010 give bit 2 = 0 and bit 1 = 1, so the command is
    // reversed; 0b110 gives 1 and 1, so it is not. Bit 0, along the axis itself, plays no part.
    const std::uint8_t m = definition->mirror_flags;
    const auto bit = [m](int n) { return ((m >> n) & 1u) != 0; };
    const vx_vec3& axis = definition->dynamic_rotation_axes;
    // The first non-zero component decides, so the test suits axes that lie along one coordinate.
    // A zero axis leaves reverse_rotation as it was.
    if (axis.x != 0.0f)
    {
        reverse_rotation = bit(2) != bit(1);
    }
    else if (axis.y != 0.0f)
    {
        reverse_rotation = bit(2) != bit(0);
    }
    else if (axis.z != 0.0f)
    {
        reverse_rotation = bit(1) != bit(0);
    }
}

void c_scene_vehicle_component_rudder::register_ports()
{
    // Clearing first keeps a second call from listing the ports twice.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_value);
    input_electric.owner = this;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
}

void c_scene_vehicle_component_rudder::on_connection_changed(const vx_vec3i& node_position,
                                                             std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_value}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_rudder::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_value), "Missing Input")
        .text();
}

// Tests the same two ports as error_lines; a condition added to one has to be added to the other,
// or the flag and the tooltip disagree.
bool c_scene_vehicle_component_rudder::has_error() const
{
    return component_port_unwired(input_electric) || component_port_unwired(input_value);
}

// Takes the smaller of the two definition angles, since a definition may give them in either
// order. move_surface needs ordered bounds for std::clamp, whose behaviour is undefined when the
// lower bound exceeds the upper.
float c_scene_vehicle_component_rudder::range_min() const
{
    if (definition == nullptr)
    {
        return 0.0f;
    }
    const float a = finite_or(definition->dynamic_min_rotation, 0.0f);
    const float b = finite_or(definition->dynamic_max_rotation, 0.0f);
    return std::min(a, b);
}

float c_scene_vehicle_component_rudder::range_max() const
{
    if (definition == nullptr)
    {
        return 0.0f;
    }
    const float a = finite_or(definition->dynamic_min_rotation, 0.0f);
    const float b = finite_or(definition->dynamic_max_rotation, 0.0f);
    return std::max(a, b);
}

void c_scene_vehicle_component_rudder::serialise(std::uint32_t flags, vx_archive& archive,
                                                 vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Without this bit nothing beyond the base's keys is read or written.
    if ((flags & 4u) == 0)
    {
        return;
    }
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_value", input_value);
    serialise_child_electric_slot(archive, element, "input_electric", input_electric);
    archive.serialise_float(element, "rotation", rotation, 0.0f);
    archive.serialise_float(element, "input_rotation", input_rotation, 0.0f);
    if (!archive.is_writing())
    {
        // Only a read needs repair. The angle is not clamped here because move_surface derives it
        // afresh from input_rotation on the next tick.
        input_rotation = std::clamp(finite_or(input_rotation, 0.0f), -1.0f, 1.0f);
        rotation = finite_or(rotation, (range_min() + range_max()) * 0.5f);
    }
}

void c_scene_vehicle_component_rudder::bind_compartment(const vehicle_compartment_voxel_map& map,
                                                        const vehicle_compartment_list& list, std::uint32_t)
{
    // Without a definition there is no sample position, and the null result leaves push free to
    // apply impulses.
    sample_compartment =
        definition != nullptr ? find_compartment(map, list, definition->compartment_sample_pos) : nullptr;
}

void c_scene_vehicle_component_rudder::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_rudder::reset_runtime()
{
    input_rotation = 0.0f;
    // The same angle move_surface computes for a deflection of 0, so a reset does not make the
    // surface jump on the first tick.
    rotation = (range_min() + range_max()) * 0.5f;
}

// Steps input_rotation toward the command by the share of power received, then maps it onto the
// definition's angles. Damage sets the command to 0, so a damaged rudder still needs power to
// return to the centre.
void c_scene_vehicle_component_rudder::move_surface(const c_vehicle_tick_context& context)
{
    // 1. Command.
    float command = damage != 0 ? 0.0f : finite_or(input_value.value, 0.0f);
    if (reverse_rotation)
    {
        command = -command;
    }
    command = std::clamp(command, -1.0f, 1.0f);

    // 2. Movement: the surface moves by the served share of the way.
    if (!std::isfinite(input_rotation))
    {
        // A non-finite deflection would make every later delta non-finite too, so it restarts from
        // the centre.
        input_rotation = 0.0f;
    }
    const float delta = command - input_rotation;
    // The cost follows the distance still to go. From 0 to a command of 1 the request is 0.1; if
    // half is served the surface reaches 0.5, and the next tick asks for 0.05. A surface already
    // at its command draws nothing.
    const float power = std::fabs(delta) * power_per_unit;
    if (power > 0.0f)
    {
        const float served = input_electric.draw_power(context.settings, power);
        // The served share is held to 0..1 so that the surface can't overshoot the command or move
        // away from it.
        input_rotation += std::clamp(finite_or(served, 0.0f), 0.0f, 1.0f) * delta;
    }

    // 3. Angle.
    const float min_rotation =
        definition != nullptr ? finite_or(definition->dynamic_min_rotation, 0.0f) : 0.0f;
    const float max_rotation =
        definition != nullptr ? finite_or(definition->dynamic_max_rotation, 0.0f) : 0.0f;
    // The mapping uses the bounds as the definition gives them, so a reversed pair reverses the
    // direction; only the clamp uses the ordered ones. With -0.4 and 0.4, a deflection of 0.5
    // gives -0.4 + 1.5 * 0.5 * 0.8 = 0.2.
    rotation = std::clamp(min_rotation + (input_rotation + 1.0f) * 0.5f * (max_rotation - min_rotation),
                          range_min(), range_max());
}

// Returns the force along the surface normal, built from drag against the relative air plus the
// optional lift term. It reads the definition without a check, so the caller must have tested it,
// as simulate_tick does.
vx_vec3 c_scene_vehicle_component_rudder::air_force(const rudder_flow& flow, const vx_vec3& wind,
                                                    float mass) const
{
    const vx_vec3 air = flow.velocity - (vx_vec3_is_finite(wind) ? wind : vx_vec3());
    const float speed = air.length();
    // Grows with the body's mass up to about 6667, then stays at 0.2.
    const float k = std::min(0.2f, mass * 0.00003f);
    // Up to a speed of 15 there is no air force at all; at 20 the excess is 5.
    const float excess = std::max(0.0f, speed - 15.0f);
    const float dry = 1.0f - flow.submersion;
    vx_vec3 force = flow.normal * (-flow.normal.dot(air) * k * dry * excess);
    // Fades the lift term in between speeds 15 and 40, so at 20 it is 0.2. Requiring h above 0
    // also guarantees a non-zero speed for the division below.
    const float h = std::clamp((speed - 15.0f) / 25.0f, 0.0f, 1.0f);
    if ((definition->flags & rudder_lift_flag) != 0 && h > 0.0f)
    {
        // The lift term: the hinge axis, mirrored, against the relative air.
        const std::uint8_t m = definition->mirror_flags;
        const vx_vec3& axis = definition->dynamic_rotation_axes;
        const vx_vec3 mirrored((m & 1u) != 0 ? -axis.x : axis.x, (m & 2u) != 0 ? -axis.y : axis.y,
                               (m & 4u) != 0 ? -axis.z : axis.z);
        const float t = -(air * (1.0f / speed)).dot(flow.turn * mirrored);
        if (t > 0.0f)
        {
            // The fifth power keeps the term small unless the air runs nearly along the hinge
            // axis: t = 0.5 leaves about 0.03 of the full value.
            force += flow.normal * (-(t * t * t * t * t) * excess * dry * 3.0f * h * k);
        }
    }
    return force * (definition->rudder_surface_area * 24.0f);
}

void c_scene_vehicle_component_rudder::push(c_vehicle_tick_context& context, const vx_vec3& force,
                                            const vx_vec3d& point, const vx_vec3& arm)
{
    if (!vx_vec3_is_finite(force) || force.length_squared() <= 0.0f)
    {
        return;
    }
    // The record is kept before the authority and compartment tests, so it also holds forces for
    // which no impulse is applied here.
    force_record += force;
    force_point = point;
    if (rudder_authority(context) && sample_compartment == nullptr && context.physics_scene != nullptr)
    {
        context.physics_scene->apply_impulse_clamped(context.body_object, force, arm, false, impulse_limit,
                                                     context.impulse_scale);
    }
}

void c_scene_vehicle_component_rudder::simulate_tick(c_vehicle_tick_context& context)
{
    move_surface(context);
    // Cleared before the early returns, so a tick without a body or definition doesn't keep the
    // previous tick's force.
    force_record = vx_vec3();
    vx_physics_scene_object* body = context.body_object;
    if (definition == nullptr || body == nullptr)
    {
        return;
    }

    // 4. Force point.
    const vx_mat4d& transform = body->get_transform();
    const vx_mat3 body_rotation = transform.to_mat3();
    // The force point lies half a unit from the voxel along the orientation's second column, on
    // the opposite side when mirror bit 1 is set.
    const float mirror_y = (definition->mirror_flags & 2u) != 0 ? -1.0f : 1.0f;
    const vx_vec3 point_in_body = tick_context_body_offset(context, voxel_position) +
                                  orientation.column(1).to_vec3() * (0.5f * mirror_y);
    const vx_vec3 arm = body_rotation * point_in_body;
    const vx_vec3d point = transform.translation() + vx_vec3d_from_vec3(arm);

    // 5. Submersion.
    const ocean_surface_sample surface = ocean_get_surface(context.ocean, point);
    rudder_flow flow;
    // At the surface this gives 0.5; a point 0.1 above it gives (0.25 - 0.1) * 2 = 0.3.
    flow.submersion = std::clamp((0.25f - static_cast<float>(point.y - surface.point.y)) * 2.0f, 0.0f, 1.0f);

    // 6. Normal and velocity at the point.
    flow.turn =
        body_rotation * (orientation.to_mat3() * rudder_turn(definition->dynamic_rotation_axes, rotation));
    flow.normal = flow.turn * definition->dynamic_side_axis;
    // The spin adds its share at the arm, so a turning body meets resistance at the rudder even
    // when it isn't travelling.
    flow.velocity = body->linear_velocity + vx_vec3_cross(body->angular_velocity, arm);
    // One bad value here would spread into the body's motion through the impulse, so the tick ends
    // without a force.
    if (!vx_vec3_is_finite(flow.normal) || !vx_vec3_is_finite(flow.velocity) || !std::isfinite(body->mass) ||
        !std::isfinite(flow.submersion))
    {
        return;
    }

    // 7. Water force.
    if (flow.submersion > 0.0f)
    {
        // Only the speed across the surface counts; motion along its plane gives no water force.
        // The limit of 50 bounds the force at extreme speeds.
        const float q = std::clamp(flow.normal.dot(flow.velocity), -50.0f, 50.0f);
        // The mass factor stops growing at a mass of 800.
        const float m = std::min(400.0f, body->mass * 0.5f);
        // An area of 0.05 gives 3; from about 0.17 upward the factor stays at 10.
        const float a = std::clamp(definition->rudder_surface_area * 60.0f, 0.5f, 10.0f);
        // The minus sign makes the force oppose the motion across the surface.
        push(context, flow.normal * (-q * m * flow.submersion * a), point, arm);
    }

    // 8. Air force.
    if (flow.submersion < 1.0f)
    {
        push(context, air_force(flow, context.wind_velocity, body->mass), point, arm);
    }
}
