/*
 * Turns four commands and the body's measured motion into four number outputs, once per simulation
 * tick. A tick passes through the fault cycle, the power draw, the commands, the measures and the
 * mixing, and an early return in the first two leaves the later state untouched. vel_value links
 * the ticks: the velocity hold compares it with the new velocity before it is overwritten.
 * bind_ports supplies the slots' nodes, and the hold stays off while its on/off slot has none.
 */
#include "vehicle/components/c_scene_vehicle_component_gyro.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_flicker.h"
#include "vehicle/components/component_slot_forms.h"

#include <algorithm>
#include <cmath>

namespace
{

// The index in these tables is the slot's index in inputs and outputs, so reordering them would
// load saved values into the wrong slots.
constexpr std::array<const char*, 4> gyro_input_keys = {"input_x_value", "input_y_value", "input_z_value",
                                                        "input_w_value"};
constexpr std::array<const char*, 4> gyro_output_keys = {"output_x_value", "output_y_value", "output_z_value",
                                                         "output_w_value"};

logic_gate_panel_row gyro_slider(const char* label, const char* field)
{
    logic_gate_panel_row row;
    row.kind = logic_gate_panel_row::e_kind::slider;
    row.label = label;
    row.format = "%.f%%";
    row.range_min = 0.0f;
    row.range_max = 100.0f;
    row.step = 1.0f;
    // The slider shows percent while the field holds a fraction: 25 on the panel is 0.25 in the
    // field.
    row.display_factor = 0.01f;
    row.field = field;
    return row;
}

} // namespace

c_scene_vehicle_component_gyro::c_scene_vehicle_component_gyro()
{
    keeps_record_keys = false;
    axis_value = vx_vec4();
}

e_vehicle_component_type c_scene_vehicle_component_gyro::get_type() const
{
    return e_vehicle_component_type::gyro;
}

// Throttle goes to 0 as well, which can lie below throttle_min, so a dead gyro reads differently
// from one at lowest throttle.
void c_scene_vehicle_component_gyro::zero_outputs()
{
    for (c_vehicle_logic_slot_output_f32& output : outputs)
    {
        output.value = 0.0f;
    }
}

void c_scene_vehicle_component_gyro::bind_ports()
{
    // Nodes are numbered separately for each mode and type, which is why index 0 can serve a
    // number, an on/off and an electric input at once. Without a definition each node becomes
    // null.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        inputs[i].node = find(i, e_logic_node_mode::input, e_logic_node_type::number);
        outputs[i].node = find(i, e_logic_node_mode::output, e_logic_node_type::number);
    }
    input_bool_value.node = find(0, e_logic_node_mode::input, e_logic_node_type::on_off);
    electric.node = find(0, e_logic_node_mode::input, e_logic_node_type::electric);
    zero_outputs();
    fault_phase = component_flicker_phase(voxel_position);
}

void c_scene_vehicle_component_gyro::register_ports()
{
    // Cleared first so that a repeated call does not list the slots twice. The lists hold pointers
    // to this object's own members.
    slot_lists.clear();
    for (c_vehicle_logic_slot_input_f32& input : inputs)
    {
        slot_lists.logic.push_back(&input);
    }
    slot_lists.logic.push_back(&input_bool_value);
    for (c_vehicle_logic_slot_output_f32& output : outputs)
    {
        slot_lists.logic.push_back(&output);
    }
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

void c_scene_vehicle_component_gyro::on_connection_changed(const vx_vec3i& node_position,
                                                           std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_gyro::error_lines() const
{
    return component_error_lines().add(component_port_unwired(electric), "Electric not connected").text();
}

bool c_scene_vehicle_component_gyro::has_error() const
{
    return component_port_unwired(electric);
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_gyro::panel_rows() const
{
    return {gyro_slider("Min Throttle", "throttle_min"), gyro_slider("Max Throttle", "throttle_max"),
            gyro_slider("Roll", "delta_damping_x"), gyro_slider("Pitch", "delta_damping_y"),
            gyro_slider("Yaw", "delta_damping_z")};
}

void c_scene_vehicle_component_gyro::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    if ((flags & 1u) != 0)
    {
        archive.serialise_float(element, "throttle_min", throttle_min, 0.01f);
        archive.serialise_float(element, "throttle_max", throttle_max, 1.0f);
        archive.serialise_vec3(element, "delta_damping", delta_damping, vx_vec3(1.0f, 1.0f, 1.0f));
        if (reading)
        {
            throttle_min = finite_or(throttle_min, 0.01f);
            throttle_max = finite_or(throttle_max, 1.0f);
            delta_damping = vx_vec3(finite_or(delta_damping.x, 1.0f), finite_or(delta_damping.y, 1.0f),
                                    finite_or(delta_damping.z, 1.0f));
        }
    }
    if ((flags & 4u) == 0)
    {
        return;
    }
    const vx_serialise_context context(nullptr, nullptr, flags);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        serialise_child_logic_slot(archive, context, element, gyro_input_keys[i], inputs[i]);
    }
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        serialise_child_logic_slot(archive, context, element, gyro_output_keys[i], outputs[i]);
    }
    serialise_child_logic_slot(archive, context, element, "input_bool_value", input_bool_value);
    serialise_child_electric_slot(archive, element, "electric", electric);
    archive.serialise_vec4(element, "axis_value", axis_value, vx_vec4(0.0f, 0.0f, 0.0f, 1.0f));
    archive.serialise_vec3(element, "vel_value", vel_value, vx_vec3());
    archive.serialise_u32(element, "damage_counter", damage_counter, 0);
    if (reading)
    {
        axis_value = vx_vec4(finite_or(axis_value.x, 0.0f), finite_or(axis_value.y, 0.0f),
                             finite_or(axis_value.z, 0.0f), finite_or(axis_value.w, 1.0f));
        vel_value =
            vx_vec3(finite_or(vel_value.x, 0.0f), finite_or(vel_value.y, 0.0f), finite_or(vel_value.z, 0.0f));
        // Outputs are repaired here because a tick in the fault pause leaves them as loaded. Input
        // values need no such step, since simulate_tick checks each one as it reads it.
        for (c_vehicle_logic_slot_output_f32& output : outputs)
        {
            output.value = finite_or(output.value, 0.0f);
        }
    }
}

void c_scene_vehicle_component_gyro::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_gyro::reset_runtime()
{
    axis_value = vx_vec4();
    vel_value = vx_vec3();
}

void c_scene_vehicle_component_gyro::simulate_tick(c_vehicle_tick_context& context)
{
    // 1. Fault cycle.
    if (damage == 1)
    {
        // With fault_phase 7 the limits are 7 + 5 = 12 and 7 + 5 * 2 + 10 = 27: ticks 1 to 12
        // work, 13 to 28 are skipped, and 28 also restarts the counter. count keeps its value
        // through that restart, so tick 28 is still skipped. Skipped ticks hold the last outputs
        // instead of zeroing them.
        const std::uint32_t count = ++damage_counter;
        if (count > fault_phase + 5 * (fault_phase % 5) + 10)
        {
            damage_counter = 0;
        }
        if (count > fault_phase + 5)
        {
            return;
        }
    }
    else if (damage > 1)
    {
        zero_outputs();
        return;
    }

    // 2. Power.
    if (!(electric.draw_power(context.settings, power_draw) > power_threshold))
    {
        zero_outputs();
        return;
    }

    // 3. Commands.
    const auto command = [this](std::uint32_t i) { return finite_or(inputs[i].value, 0.0f); };
    axis_value = vx_vec4(std::clamp(command(0), -1.0f, 1.0f), std::clamp(command(1), -1.0f, 1.0f),
                         std::clamp(command(2), -1.0f, 1.0f), std::clamp(command(3), -4.0f, 4.0f));

    // 4. Measures in the body's own axes.
    vx_vec3 local_velocity;
    vx_vec3 local_spin;
    float tilt_x = 0.0f;
    float tilt_z = 0.0f;
    // Without a body, or with one non-finite measure, all measures stay zero and the outputs
    // follow the commands as if level and at rest.
    if (const vx_physics_scene_object* body = context.body_object; body != nullptr)
    {
        const vx_mat3 r = body->get_transform().to_mat3();
        const vx_vec3 x_axis = r.column(0);
        const vx_vec3 y_axis = r.column(1);
        const vx_vec3 z_axis = r.column(2);
        const vx_vec3 v = body->linear_velocity;
        const vx_vec3 w = body->angular_velocity;
        if (vx_vec3_is_finite(v) && vx_vec3_is_finite(w) && vx_vec3_is_finite(x_axis) &&
            vx_vec3_is_finite(y_axis) && vx_vec3_is_finite(z_axis))
        {
            local_velocity = vx_vec3(x_axis.dot(v), y_axis.dot(v), z_axis.dot(v));
            local_spin = vx_vec3(x_axis.dot(w), y_axis.dot(w), z_axis.dot(w));
            // The world y part of a body axis is the sine of its slope: 0 when level, 0.5 when
            // raised by 30 degrees.
            tilt_x = x_axis.y;
            tilt_z = z_axis.y;
        }
    }

    // 5. Outputs of type 0.
    if (definition != nullptr && definition->gyro_type == 0)
    {
        const float x = axis_value.x;
        const float y = axis_value.y;
        float x_mixed = x;
        float y_mixed = y;
        if (input_bool_value.node != nullptr && input_bool_value.value)
        {
            // The wanted tilt, from the velocity change since the last powered tick plus a tenth
            // of the gap to the commanded speed. With x 0 and a steady local speed of 0.5 it is
            // 0.05, so a level body gets x_mixed = -0.1. The correction vanishes once the tilt
            // equals hold_x, and the clamp caps it at about 6 degrees.
            const float hold_x =
                std::clamp((local_velocity.x - vel_value.x) - 0.1f * (x - local_velocity.x), -0.1f, 0.1f);
            const float hold_z =
                std::clamp((local_velocity.z - vel_value.z) - 0.1f * (y - local_velocity.z), -0.1f, 0.1f);
            x_mixed = x - 2.0f * (hold_x - tilt_x);
            y_mixed = y - 2.0f * (hold_z - tilt_z);
        }
        const auto finite_clamp = [](float value) { return std::clamp(finite_or(value, 0.0f), -1.0f, 1.0f); };
        // Spin about z, x and y damps roll, pitch and yaw. Pitch doubles command and spin alike,
        // yaw only the command: a yaw command of 0.5 with a spin of 0.4 gives 0.6 at gain 1.
        outputs[0].value = finite_clamp((local_spin.z + x_mixed) * delta_damping.x);
        outputs[1].value = finite_clamp(2.0f * (y_mixed - local_spin.x) * delta_damping.y);
        outputs[2].value = finite_clamp((2.0f * axis_value.z - local_spin.y) * delta_damping.z);
        // The climb command times 10 is the vertical speed asked for. Meeting it gives 0.5, and an
        // error of 1 either way reaches 0 or 1. With the default limits, 0.5 becomes a throttle of
        // 0.01 + 0.99 * 0.5 = 0.505.
        const float climb =
            std::clamp(finite_or((10.0f * axis_value.w - local_velocity.y) * 0.5f + 0.5f, 0.5f), 0.0f, 1.0f);
        outputs[3].value = throttle_min + (throttle_max - throttle_min) * climb;
    }

    // 6. The velocity of this powered tick.
    vel_value = local_velocity;
}
