/*
 * Joins a vehicle body to a second body with a hinge or slider constraint, drives that joint as a
 * motor and passes fluid and torque between its two halves. create_joint builds the constraint
 * from the definition and secondary_part, and until it has run post_tick only keeps the sound
 * stopped. With a joint, post_tick reads its position, lets step_slider or step_hinge set the
 * motor from ports, damage, gear and electric supply, then applies the collected drive_result to
 * body activation and sound. simulate_tick moves the fluid, and for a pumpjack it relies on the
 * pump_position stored by an earlier post_tick. Definition flags choose the drive mode throughout.
 */
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/component_read_bounds.h"

#include "definitions/c_component_definition.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{

constexpr float multibody_two_pi = 2.0f * std::numbers::pi_v<float>;

// One selectable gear. The text is a view of a string literal, so it stays valid for the whole run
// and can be handed to the panel without a copy.
struct multibody_gear_entry
{
    std::string_view text;
    // The joint's speed is divided by this, and its motor force is multiplied by it (slider) or by
    // its square (hinge).
    float divisor = 32.0f;
};

// The position in this table is the numeric value of e_gear_ratio, the number kept in the record
// and the option value on the panel. Reordering or inserting entries would change the gear of
// saved vehicles; e.g. a stored 2 means "1:4".
constexpr std::array<multibody_gear_entry, 6> multibody_gear_table{{
    {"1:1", 1.0f},
    {"1:2", 2.0f},
    {"1:4", 4.0f},
    {"1:8", 8.0f},
    {"1:16", 16.0f},
    {"1:32", 32.0f},
}};

// A voxel is 0.25 m along an edge, so voxel (4, 0, -2) lies at (1.0, 0.0, -0.5) metres.
vx_vec3 multibody_voxel_metres(const vx_vec3i& voxel)
{
    return {static_cast<float>(voxel.x) * 0.25f, static_cast<float>(voxel.y) * 0.25f,
            static_cast<float>(voxel.z) * 0.25f};
}

// The axis matrix of a joint kind and axis: the frame's z axis is the hinge axis, its x axis the
// slider's travel.
vx_mat3 multibody_axis_matrix(std::int32_t kind, std::int32_t axis)
{
    // A hinge on axis 2 and a slider on axis 0 already lie along the frame's z and x axes, so
    // those pairs match no branch and keep the default-constructed matrix. The other four pairs
    // need a quarter turn.
    vx_mat3 m;
    // Cosine and sine of 90 degrees: c is 0 up to rounding and s is 1.
    const float c = std::cos(std::numbers::pi_v<float> / 2.0f);
    const float s = std::sin(std::numbers::pi_v<float> / 2.0f);
    if (kind == 0 && axis == 0)
    {
        const float values[9] = {c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c};
        std::copy(std::begin(values), std::end(values), m.m);
    }
    else if (kind == 0 && axis == 1)
    {
        const float values[9] = {1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c};
        std::copy(std::begin(values), std::end(values), m.m);
    }
    else if (kind == 1 && axis == 1)
    {
        const float values[9] = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        std::copy(std::begin(values), std::end(values), m.m);
    }
    else if (kind == 1 && axis == 2)
    {
        const float values[9] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        std::copy(std::begin(values), std::end(values), m.m);
    }
    return m;
}

// `flip_direction` for a joint kind and axis from the mirror bits; `current` for any other pair.
bool multibody_flip(std::int32_t kind, std::int32_t axis, std::uint8_t mirror, bool current)
{
    const bool mx = (mirror & 1u) != 0;
    const bool my = (mirror & 2u) != 0;
    const bool mz = (mirror & 4u) != 0;
    if (kind == 0)
    {
        // For a hinge two mirrorings cancel: on axis 0, mirror bits 2 (y) give true, while 6 (y
        // and z) give false. Axis 1 tests for equality instead, so a part with no mirroring at all
        // gives true there.
        switch (axis)
        {
        case 0:
            return my != mz;
        case 1:
            return mx == mz;
        case 2:
            return mx != my;
        default:
            return current;
        }
    }
    if (kind == 1)
    {
        // For a slider only a mirroring along the travel itself reverses the direction; the other
        // two bits have no effect.
        switch (axis)
        {
        case 0:
            return mx;
        case 1:
            return my;
        case 2:
            return mz;
        default:
            return current;
        }
    }
    return current;
}

vx_mat4d multibody_frame(const vx_mat3& rotation, const vx_vec3& origin)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(origin));
    return frame;
}

} // namespace

std::string_view c_scene_vehicle_component_multibody::gear_ratio_text(e_gear_ratio ratio)
{
    const auto index = static_cast<std::uint32_t>(ratio);
    return index < multibody_gear_table.size() ? multibody_gear_table[index].text : std::string_view{};
}

// A value past the table turns as 1:32, so the result is at least 1 and can be divided by without
// a check.
float c_scene_vehicle_component_multibody::gear_ratio_divisor(e_gear_ratio ratio)
{
    const auto index = static_cast<std::uint32_t>(ratio);
    return index < multibody_gear_table.size() ? multibody_gear_table[index].divisor : 32.0f;
}

// The panel option for a gear, or -1 for a value past the table, which matches none of the offered
// options.
std::int32_t c_scene_vehicle_component_multibody::gear_ratio_selection(e_gear_ratio ratio)
{
    const auto index = static_cast<std::uint32_t>(ratio);
    return index < multibody_gear_table.size() ? static_cast<std::int32_t>(index) : -1;
}

// Both activation cells exist from construction on, since post_tick hands them to the physics
// scene together with the thresholds.
c_scene_vehicle_component_multibody::c_scene_vehicle_component_multibody()
    : activation_cell_primary(vx_make_shared<float>(0.0f)),
      activation_cell_secondary(vx_make_shared<float>(0.0f))
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_multibody::~c_scene_vehicle_component_multibody() = default;

e_vehicle_component_type c_scene_vehicle_component_multibody::get_type() const
{
    return e_vehicle_component_type::multibody;
}

bool c_scene_vehicle_component_multibody::has_flag(std::uint32_t flag) const
{
    return definition != nullptr && (definition->flags & flag) != 0;
}

// Without a definition the kind reads as a hinge. The number is cast unchecked, so callers that
// need a joint must test for hinge or slider themselves, as post_tick does.
c_scene_vehicle_component_multibody::e_constraint c_scene_vehicle_component_multibody::constraint_kind() const
{
    return definition != nullptr ? static_cast<e_constraint>(definition->constraint_type)
                                 : e_constraint::hinge;
}

void c_scene_vehicle_component_multibody::bind_ports()
{
    // Gives null when the definition is missing or has no such node, so binding again also clears
    // nodes of an earlier definition. The steps test output_float_0.node before they write the
    // output.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_1_axis.node = find(0, mode::input, type::number);
    input_bool_0.node = find(0, mode::input, type::on_off);
    input_bool_1.node = find(1, mode::input, type::on_off);
    output_float_0.node = find(0, mode::output, type::number);
    fluid.node = find(0, mode::input, type::fluid);
    electric.node = find(0, mode::input, type::electric);
    torque.node = find(0, mode::input, type::power);
    // Cleared first, so that a part bound again to a definition without the pumpjack flag keeps no
    // old coupling.
    pumpjack_connector.definition = nullptr;
    if (has_flag(multibody_flag_pumpjack))
        pumpjack_connector.definition =
            definition->find_coupling(vx_string("oil_rig"), vx_string("pumpjack"), 1);
}

// True for a powered hinge or slider and for a constant-speed part of whatever kind, but false as
// soon as the no-step flag is set.
bool c_scene_vehicle_component_multibody::query_definition_flag() const
{
    if (definition == nullptr || has_flag(multibody_flag_no_step))
        return false;
    const e_constraint kind = constraint_kind();
    const bool joint_kind = kind == e_constraint::hinge || kind == e_constraint::slider;
    return (joint_kind && has_flag(multibody_flag_powered)) || has_flag(multibody_flag_constant_speed);
}

void c_scene_vehicle_component_multibody::on_connection_changed(const vx_vec3i& node_position,
                                                                std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_multibody::error_lines() const
{
    return component_error_lines().add(component_port_unwired(electric), "Electric not connected").text();
}

// Derived from the tooltip text, so the error state and the lines shown for it cannot disagree.
bool c_scene_vehicle_component_multibody::has_error() const
{
    return !error_lines().is_empty();
}

void c_scene_vehicle_component_multibody::serialise(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    serialise_multibody(flags, archive, element);
}

void c_scene_vehicle_component_multibody::serialise_multibody(std::uint32_t flags, vx_archive& archive,
                                                              vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    // Bit 1 of flags selects the player's settings and bit 4 the run-time state; a call may ask
    // for either, both or neither.
    if ((flags & 1u) != 0)
    {
        archive.serialise_float(element, "max_force_scalar", max_force_scalar, 1.0f);
        auto ratio = static_cast<std::uint32_t>(gear_ratio);
        archive.serialise_u32(element, "gear_ratio", ratio, 3);
        // A gear past the table is kept as read and turns as 1:32; the read says so.
        if (reading && ratio > static_cast<std::uint32_t>(e_gear_ratio::one_to_thirtytwo))
        {
            report_read_correction("gear_ratio", std::to_string(ratio), "5");
        }
        gear_ratio = static_cast<e_gear_ratio>(ratio);
        archive.serialise_float(element, "input_velocity", input_velocity, 1.0f);
        if (reading)
        {
            // Bounds are applied on reading only. The steps pass -input_velocity and
            // input_velocity to std::clamp, which needs the first to be no greater than the
            // second, so the speed must never be negative.
            max_force_scalar = read_bounded("max_force_scalar", max_force_scalar, 1.0f, 0.0f, 1.0f);
            input_velocity = read_bounded("input_velocity", input_velocity, 1.0f, speed_min, speed_max);
        }
    }
    if ((flags & 4u) == 0)
        return;
    archive.serialise_child(element, "input_1_axis",
                            [&](vx_xml_node* child) { input_1_axis.serialise(flags, archive, child); });
    archive.serialise_child(element, "input_bool_0",
                            [&](vx_xml_node* child) { input_bool_0.serialise(flags, archive, child); });
    archive.serialise_child(element, "input_bool_1",
                            [&](vx_xml_node* child) { input_bool_1.serialise(flags, archive, child); });
    archive.serialise_child(element, "output_float_0",
                            [&](vx_xml_node* child) { output_float_0.serialise(flags, archive, child); });
    archive.serialise_child(element, "fluid", [&](vx_xml_node* child) { fluid.serialise(archive, child); });
    archive.serialise_child(element, "electric",
                            [&](vx_xml_node* child) { electric.serialise(archive, child); });
    // prev_rotation is stored along with the total, because the first delta after a load is
    // measured against it.
    archive.serialise_float(element, "prev_rotation", prev_rotation, 0.0f);
    archive.serialise_float(element, "total_rotation", total_rotation, 0.0f);
    archive.serialise_float(element, "axis_value", axis_value, 0.0f);
    archive.serialise_child(element, "contained_volume", contained_volume);
    if (reading)
    {
        // A NaN in these would pass into the next delta, the smoothed axis or the logic output, so
        // non-finite values are read as 0.
        prev_rotation = finite_or(prev_rotation, 0.0f);
        total_rotation = finite_or(total_rotation, 0.0f);
        axis_value = finite_or(axis_value, 0.0f);
        output_float_0.value = finite_or(output_float_0.value, 0.0f);
        input_1_axis.value = finite_or(input_1_axis.value, 0.0f);
    }
}

void c_scene_vehicle_component_multibody::create_joint(vx_physics_scene& scene,
                                                       vx_physics_scene_object* own_body,
                                                       vx_physics_scene_object* partner_body,
                                                       const vx_vec3& own_centre,
                                                       const vx_vec3& partner_centre)
{
    if (definition == nullptr || secondary_part == nullptr)
        return;
    // Only the authority simulates these joints; elsewhere joint stays null and post_tick leaves
    // the motor alone. A pumpjack is the exception and gets its joint in every process.
    if (!network_is_authority() && !has_flag(multibody_flag_pumpjack))
        return;
    const std::int32_t kind = definition->constraint_type;
    if (kind != 0 && kind != 1)
        return;
    // The old joint must go before partner_body_object is set, because release_joint also clears
    // that pointer.
    if (joint != nullptr)
        release_joint(scene);
    partner_body_object = partner_body;

    // The anchor in each body's own space: the definition's offset turned by this part's
    // orientation, plus the voxel position measured from the body's centre. A part at voxel x = 4
    // in a body centred at x = 0.4 m, with no offset, gives 1.0 - 0.4 = 0.6 m.
    const vx_mat3 r = orientation.to_mat3();
    const vx_vec3 a =
        r * definition->constraint_pos_parent + (multibody_voxel_metres(voxel_position) - own_centre);
    const vx_vec3 b = r * definition->constraint_pos_child +
                      (multibody_voxel_metres(secondary_part->voxel_position) - partner_centre);
    const std::int32_t axis = definition->constraint_axis;
    flip_direction = multibody_flip(kind, axis, definition->mirror_flags, flip_direction);
    // Both frames share one rotation, taken from this part's orientation, so the secondary part's
    // own orientation plays no role in the joint's axes.
    const vx_mat3 rotation = r * multibody_axis_matrix(kind, axis);
    const vx_mat4d frame_a = multibody_frame(rotation, a);
    const vx_mat4d frame_b = multibody_frame(rotation, b);
    const float range = finite_or(definition->constraint_range_of_motion, 0.0f);

    if (kind == 0)
    {
        joint = scene.create_constraint_hinge(own_body, partner_body, frame_a, frame_b, 0);
        // Only a hinge steered to an angle is limited. A velocity hinge and an unpowered one turn
        // freely without end stops.
        if (has_flag(multibody_flag_powered) && !has_flag(multibody_flag_velocity))
        {
            // A hinge's range is counted in full turns: 0.5 gives half = 0.25 * 2 pi, about 1.571
            // radians, so the limits are -90 to 90 degrees, or 0 to 90 with the lower-limit-zero
            // flag.
            const float half = range / 2.0f * multibody_two_pi;
            scene.set_constraint_hinge_angular_limits(
                joint, has_flag(multibody_flag_lower_limit_zero) ? 0.0f : -half, half);
        }
        return;
    }
    joint = scene.create_constraint_slider(own_body, partner_body, frame_a, frame_b, 0);
    // A slider's range is a length centred on the start position: 3 gives -1.5 to 1.5. Equal
    // angular limits of 0 stop the bodies from twisting about the travel.
    scene.set_constraint_slider_linear_limits(joint, -range / 2.0f, range / 2.0f);
    scene.set_constraint_slider_angular_limits(joint, 0.0f, 0.0f);
}

// The kind chooses which destroy call is made, so the definition must still have the constraint
// type the joint was created with. It may be called without a joint and then just clears the
// pointers.
void c_scene_vehicle_component_multibody::release_joint(vx_physics_scene& scene)
{
    if (joint != nullptr)
    {
        if (constraint_kind() == e_constraint::slider)
            scene.destroy_constraint_slider(joint);
        else
            scene.destroy_constraint_hinge(joint);
    }
    joint = nullptr;
    partner_body_object = nullptr;
}

c_scene_vehicle_component_base* c_scene_vehicle_component_multibody::get_linked_part()
{
    return secondary_part;
}

void c_scene_vehicle_component_multibody::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    // The secondary part never steps.
    if (has_flag(multibody_flag_primary))
        lists.add_simulate_post_tick(this);
}

void c_scene_vehicle_component_multibody::register_ports()
{
    // Emptied first so that a repeated call adds no port twice. The lists hold addresses of
    // members, so the component must not move or be destroyed while they are in use.
    slot_lists.clear();
    slot_lists.add_fluid_slot(&fluid, this);
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_1_axis, &input_bool_0, &input_bool_1, &output_float_0})
        slot_lists.logic.push_back(port);
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
    slot_lists.add_torque_slot(&torque, this);
}

// Clears the motion history and the chamber but leaves the joint, the player's settings and
// pump_position as they are.
void c_scene_vehicle_component_multibody::reset_runtime()
{
    prev_rotation = 0.0f;
    total_rotation = 0.0f;
    axis_value = 0.0f;
    previous_input_0 = false;
    previous_input_1 = false;
    // Zero is written through the shared pointer instead of making a new cell, so any other holder
    // of the cell sees the reset too.
    if (activation_cell_primary)
        *activation_cell_primary = 0.0f;
    if (activation_cell_secondary)
        *activation_cell_secondary = 0.0f;
    contained_volume.clear_volumes();
}

void c_scene_vehicle_component_multibody::build_parts()
{
    // Rebuilt from empty on each call; the entry points at a member, so it is valid only as long
    // as this component.
    couplings.clear_keeping_storage();
    if (has_flag(multibody_flag_pumpjack))
        couplings.push_back(&pumpjack_connector);
}

bool c_scene_vehicle_component_multibody::shows_interaction_hint() const
{
    return true;
}

void c_scene_vehicle_component_multibody::bind_named_parts(c_named_part_context& context)
{
    const sfx_data* entry =
        definition != nullptr ? definition->find_sfx_data(vx_string("multibody")) : nullptr;
    sound.bind(context.audio_device, entry);
}

void c_scene_vehicle_component_multibody::unbind_named_parts()
{
    sound.unbind();
}

bool c_scene_vehicle_component_multibody::has_animated_parts() const
{
    return constraint_kind() == e_constraint::slider;
}

void c_scene_vehicle_component_multibody::link_torque_ports()
{
    if (secondary_part == nullptr)
        return;
    // The limit is set even when one side has no torque node. With nodes on both sides each port
    // points at the other, so neither part may be destroyed while its partner still uses the link.
    torque.coupling_limit = 1.0e6f;
    if (torque.node != nullptr && secondary_part->torque.node != nullptr)
    {
        torque.partner = &secondary_part->torque;
        secondary_part->torque.partner = &torque;
    }
}

float c_scene_vehicle_component_multibody::power_factor(const c_vehicle_tick_context& context) const
{
    return finite_or(electric.supply_factor(context.settings, false), 0.0f);
}

vx_vec3d c_scene_vehicle_component_multibody::world_position(const c_vehicle_tick_context& context) const
{
    return tick_context_world_position(context, voxel_position);
}

void c_scene_vehicle_component_multibody::simulate_tick(c_vehicle_tick_context&)
{
    if (definition == nullptr || has_flag(multibody_flag_no_step) || secondary_part == nullptr ||
        fluid.network == nullptr)
        return;
    const vx_vec3 point = multibody_voxel_metres(voxel_position);
    c_fluid_contents record;
    if (has_flag(multibody_flag_pumpjack))
    {
        const float range = finite_or(definition->constraint_range_of_motion, 0.0f);
        const float s = (definition->mirror_flags & 2u) != 0 ? -1.0f : 1.0f;
        // The stroke as a fraction of the travel, reversed when mirrored in y. With range 4,
        // position 1 and no mirroring it is (1 + 2) / 4 = 0.75. A range of 0 gives 0 and avoids
        // the division.
        const float t =
            range > 0.0f ? std::clamp((s * pump_position + range / 2.0f) / range, 0.0f, 1.0f) : 0.0f;
        // The valve opens by the volume held beyond 10 * t. At t = 0.75 that is 7.5, so a chamber
        // holding 8 opens it halfway, one holding 8.5 or more opens it fully, and one at or below
        // 7.5 keeps it shut.
        const float valve = std::clamp(contained_volume.vol_total - 10.0f * t, 0.0f, 1.0f);
        fluid.exchange_with_tank(point, contained_volume, contained_volume.vol_total,
                                 finite_or(definition->pump_pressure, 0.0f), valve, false, true,
                                 fluid_type_mask_all, record);
        return;
    }
    // An ordinary joint is a plain passage between the fluid networks of its two halves. The same
    // point is given for both ends, and nothing flows unless both have a network.
    if (secondary_part->fluid.network != nullptr)
        (void)fluid.exchange_between(secondary_part->fluid, point, point, 0.0f, 1.0f, false,
                                     fluid_type_mask_all, record);
}

void c_scene_vehicle_component_multibody::set_motor(vx_physics_scene& scene, bool on, float maximum,
                                                    float target)
{
    if (joint == nullptr)
        return;
    // Non-finite figures become 0, so an overflow in the caller's arithmetic leads to a motor
    // without force or speed and never reaches the solver.
    const float m = finite_or(maximum, 0.0f);
    const float v = finite_or(target, 0.0f);
    if (constraint_kind() == e_constraint::slider)
        scene.set_constraint_slider_power(joint, on, m, v);
    else
        scene.set_constraint_hinge_power(joint, on, m, v);
}

void c_scene_vehicle_component_multibody::post_tick(c_vehicle_tick_context& context)
{
    if (definition == nullptr)
        return;
    drive_result result;
    const e_constraint kind = constraint_kind();
    if (joint == nullptr || context.physics_scene == nullptr ||
        (kind != e_constraint::hinge && kind != e_constraint::slider))
    {
        // Sound is still updated here, since otherwise a joint released while moving would go on
        // playing.
        update_sound(context, sound, false, 0.0f, 1.0f);
        return;
    }
    const float p = finite_or(joint->get_position(), 0.0f);
    const float delta = p - prev_rotation;
    // Stored before the step runs, so each movement is counted once whichever drive mode handles
    // it.
    prev_rotation = p;
    if (kind == e_constraint::slider)
        step_slider(context, p, delta, result);
    else
        step_hinge(context, p, delta, result);

    vx_physics_scene& scene = *context.physics_scene;
    // The steps only collect wishes in result; both bodies are woken here, because a sleeping body
    // would not follow a changed motor.
    if (result.activate)
    {
        if (context.body_object != nullptr)
            scene.set_activate(context.body_object);
        if (partner_body_object != nullptr)
            scene.set_activate(partner_body_object);
    }
    if (result.threshold && std::isfinite(result.threshold_value))
    {
        if (context.body_object != nullptr)
            scene.set_activate_threshold(context.body_object, result.threshold_value,
                                         activation_cell_primary);
        if (partner_body_object != nullptr)
            scene.set_activate_threshold(partner_body_object, result.threshold_value,
                                         activation_cell_secondary);
    }
    // Loudness follows the electric supply as well as the movement: with a factor of 0, a joint
    // moved by outside forces plays at volume 0.
    const float volume = result.moving ? std::clamp(result.volume * power_factor(context), 0.0f, 1.0f) : 0.0f;
    update_sound(context, sound, result.moving, volume, result.pitch);
}

void c_scene_vehicle_component_multibody::step_slider(c_vehicle_tick_context& context, float p, float delta,
                                                      drive_result& result)
{
    vx_physics_scene& scene = *context.physics_scene;
    // Damage 1 halves the force and 2 or more removes it; a power setting of 0.8 then gives 0.4 or
    // 0.
    const float power_scale = damage >= 2 ? 0.0f : (damage == 1 ? 0.5f : 1.0f) * max_force_scalar;
    const float e = flip_direction ? -1.0f : 1.0f;
    const float f = gear_ratio_divisor(gear_ratio);
    const float pf = power_factor(context);
    const float max_force = finite_or(definition->max_motor_force, 0.0f);
    const float max_speed = finite_or(definition->max_motor_speed, 0.0f);
    const float range = finite_or(definition->constraint_range_of_motion, 0.0f);
    const float d = std::abs(delta);

    total_rotation = finite_or(total_rotation + delta, 0.0f);
    // Per-tick movement sets the sound: d = 0.06 gives pitch 0.9 and volume 0.5, and from 0.07 on
    // the pitch stays at 1. Movement of 0.01 or less counts as standing still.
    result.pitch = std::clamp(d / 0.1f + 0.3f, 0.0f, 1.0f);
    result.volume = std::clamp(std::max(0.0f, d - 0.01f) / 0.1f, 0.0f, 1.0f);
    result.moving = d > 0.01f;

    if (has_flag(multibody_flag_powered))
    {
        const float h = e * finite_or(input_1_axis.value, 0.0f);
        // Moves toward the input by the share of power available each tick. From 0 toward 1 a
        // factor of 0.5 gives 0.5, then 0.75; a factor of 1 jumps there at once, and 0 holds the
        // last value.
        axis_value = finite_or(axis_value + (h - axis_value) * pf, 0.0f);
        if (has_flag(multibody_flag_velocity))
        {
            result.activate = std::abs(axis_value * power_scale) > 1.0e-5f;
            result.moving = std::abs(axis_value) > 0.01f;
            axis_value = std::clamp(axis_value, -1.0f, 1.0f);
            // An axis of 0.5 at maximum speed 2 in gear 1:4 asks for 0.5 * 2 / 4 = 0.25, while the
            // available force is multiplied by 4. The power drawn follows this geared speed.
            const float v = std::clamp(finite_or(axis_value * max_speed / f, 0.0f), -10.0f, 10.0f);
            set_motor(scene, true, f * max_force * power_scale * pf, v);
            (void)electric.draw_power(context.settings, std::abs(v) * 0.01f);
        }
        else if (has_flag(multibody_flag_two_button))
        {
            const bool in_0 = input_bool_0.value;
            const bool in_1 = input_bool_1.value;
            previous_input_0 = in_0;
            previous_input_1 = in_1;
            result.activate = (in_0 || in_1) && power_scale > 0.0f;
            const float step = e * input_velocity * pf;
            // Input 1 drives forward and input 0 back. With both or neither pressed the target is
            // 0 while the motor stays on, so the slider is held in place instead of sliding
            // freely.
            const float v = (in_1 ? step : 0.0f) - (in_0 ? step : 0.0f);
            set_motor(scene, true, f * max_force * power_scale, v * max_speed / f);
            (void)electric.draw_power(context.settings, finite_or(std::abs(v * max_speed) * 0.01f, 0.0f));
        }
        else
        {
            // Without a travel there is no position to steer toward.
            const float position_term = range > 0.0f ? p / (range / 2.0f) : 0.0f;
            // Steers toward axis_value as a fraction of half the travel, faster the larger the
            // gap. With range 2, p = 0.5 and axis 0.6 the gap is 0.1, so u is 1 unless
            // input_velocity is smaller. The motor stays on at the goal and holds it there.
            const float u = std::clamp(finite_or((axis_value - position_term) * 10.0f, 0.0f), -input_velocity,
                                       input_velocity);
            result.moving = std::abs(u) > 0.01f;
            set_motor(scene, true, f * max_force * power_scale, u * max_speed / f);
            (void)electric.draw_power(context.settings, finite_or(std::abs(u * max_speed) * 0.01f, 0.0f));
            result.threshold = true;
            result.threshold_value = axis_value;
        }
    }
    else if (has_flag(multibody_flag_constant_speed))
    {
        // The flip reverses this direction, and travel along axis 0 runs opposite to the other
        // axes.
        const float target = definition->constraint_axis == 0 ? -e : e;
        // The force depends on the position: at full power it is 50000 at p = 0 and falls to
        // nothing at p = -0.5.
        set_motor(scene, true, std::abs(p + 0.5f) * 100000.0f * power_scale, target);
    }
    else if (has_flag(multibody_flag_pumpjack))
    {
        pump_position_prev = pump_position;
        // simulate_tick turns this position into the chamber's stroke, so the fluid follows the
        // joint as measured and not the motor's target.
        pump_position = p;
        set_motor(scene, true, 10000.0f, -1.0f);
    }
    else
    {
        // Switching the motor off explicitly matters, because the constraint would otherwise keep
        // the power set by an earlier call.
        set_motor(scene, false, 0.0f, 0.0f);
    }
    if (output_float_0.node != nullptr)
        output_float_0.value = e * p;
}

void c_scene_vehicle_component_multibody::step_hinge(c_vehicle_tick_context& context, float p, float delta,
                                                     drive_result& result)
{
    vx_physics_scene& scene = *context.physics_scene;
    const float power_scale = damage >= 2 ? 0.0f : (damage == 1 ? 0.5f : 1.0f) * max_force_scalar;
    const float e = flip_direction ? -1.0f : 1.0f;
    const float f = gear_ratio_divisor(gear_ratio);
    const float pf = power_factor(context);
    const float max_force = finite_or(definition->max_motor_force, 0.0f);
    const float max_speed = finite_or(definition->max_motor_speed, 0.0f);
    const float range = finite_or(definition->constraint_range_of_motion, 0.0f);

    const float pi = std::numbers::pi_v<float>;
    // The hinge angle wraps at half a turn, so a step larger than pi is read as a short move
    // across the seam. From 3.1 to -3.1 the raw delta of -6.2 becomes about 0.083.
    if (delta > pi)
        delta -= multibody_two_pi;
    else if (delta < -pi)
        delta += multibody_two_pi;
    // Rounds to the nearest whole number of turns and adds the exact angle, so errors in the
    // deltas do not build up. For a total of 3.1 in the step above, (3.1 + 0.083 + 3.1) / 2 pi is
    // 1 turn, giving 2 pi - 3.1, about 3.183.
    total_rotation = finite_or(
        std::floor((total_rotation + delta - p) / multibody_two_pi + 0.5f) * multibody_two_pi + p, 0.0f);
    const float d = std::abs(delta);
    result.pitch = std::clamp(d / 0.1f + 0.3f, 0.0f, 1.0f);
    result.volume = std::clamp(std::max(0.0f, d - 0.0001f) / 0.1f, 0.0f, 1.0f);
    result.moving = d > 0.0001f;

    // Unlike the slider, a hinge loses its powered drive at the first damage and falls through to
    // the brake below, where axis_value and the logic output keep their last values.
    if (has_flag(multibody_flag_powered) && damage == 0)
    {
        const float h = e * finite_or(input_1_axis.value, 0.0f);
        axis_value = finite_or(axis_value + (h - axis_value) * pf, 0.0f);
        if (has_flag(multibody_flag_velocity))
        {
            result.activate = std::abs(axis_value * power_scale) > 1.0e-5f;
            const float v = std::clamp(finite_or(axis_value * max_speed / f, 0.0f), -10.0f, 10.0f);
            // v counts turns, and the 2 pi factor makes it radians. The hinge multiplies force by
            // the gear twice: 1:4 gives 16 times the force at a quarter of the speed.
            set_motor(scene, true, f * f * max_force * power_scale * pf, v * multibody_two_pi);
            (void)electric.draw_power(context.settings,
                                      std::abs(multibody_two_pi * v) * 0.099999994f * max_force_scalar);
            // Reports the turns made in all, so the number runs past 1 and can be negative; a
            // flipped hinge with a total of 4 pi gives -2.
            if (output_float_0.node != nullptr)
                output_float_0.value = e * total_rotation / multibody_two_pi;
        }
        else
        {
            // The target angle for the axis: range 0.5 and axis 1 give about 1.571 radians. The
            // axis is not clamped here, so a larger input asks for more than the hinge's limits
            // allow.
            const float a = range / 2.0f * multibody_two_pi * axis_value;
            const float u = std::clamp(finite_or((a - p) * 10.0f, 0.0f), -input_velocity, input_velocity);
            set_motor(scene, true, f * f * max_force * power_scale, u * max_speed / f);
            (void)electric.draw_power(context.settings, std::abs(u) * 0.01f);
            result.threshold = true;
            // The threshold is the target angle itself. It may be non-finite after extreme input,
            // which post_tick checks before using it.
            result.threshold_value = a;
            if (output_float_0.node != nullptr)
                output_float_0.value = e * p / multibody_two_pi;
        }
        return;
    }
    // Unpowered, or damaged: a brake on on/off input 0.
    const bool in_0 = input_bool_0.value;
    // Both pressing and letting go wake the bodies, since a sleeping one would not respond to the
    // brake coming on or off. Without force there is nothing to change, so damage of 2 or more
    // wakes nothing.
    result.activate = in_0 != previous_input_0 && power_scale > 0.0f;
    previous_input_0 = in_0;
    // The brake is a motor with target speed 0 and limited force, so a strong enough load still
    // turns the hinge. Electric supply is not consulted, so it also holds without power.
    if (in_0)
        set_motor(scene, true, power_scale * max_force, 0.0f);
    else
        set_motor(scene, false, 0.0f, 0.0f);
}

void c_scene_vehicle_component_multibody::update_sound(c_vehicle_tick_context& context, sound_source& source,
                                                       bool playing, float volume, float pitch)
{
    const vx_vec3d position = world_position(context);
    source.set_playing(playing, position);
    source.set_levels(volume, pitch, 0.0f);
    add_sound_source_point(context, source, false);
}

std::vector<logic_gate_panel_row> multibody_panel_rows(const c_scene_vehicle_component_multibody& part)
{
    std::vector<logic_gate_panel_row> rows;
    if (part.definition == nullptr)
        return rows;
    using kind = c_scene_vehicle_component_multibody::e_constraint;
    const kind joint_kind = part.constraint_kind();
    const bool joint = joint_kind == kind::hinge || joint_kind == kind::slider;
    const std::int32_t axis = part.definition->constraint_axis;
    // The speed setting limits how fast a joint steers to its position, so velocity joints do not
    // offer it, nor do joints on axis 0.
    if (joint && part.has_flag(multibody_flag_powered) && !part.has_flag(multibody_flag_velocity) &&
        (axis == 1 || axis == 2))
    {
        logic_gate_panel_row& row = rows.emplace_back();
        row.kind = logic_gate_panel_row::e_kind::slider;
        row.label = "Speed";
        row.format = "%.1f";
        row.range_min = part.speed_min;
        row.range_max = part.speed_max;
        row.step = 0.1f;
        row.field = "input_velocity";
    }
    // The "Max Power" slider, in percent from `lowest`.
    const auto add_max_power = [&rows](float lowest)
    {
        logic_gate_panel_row& row = rows.emplace_back();
        row.kind = logic_gate_panel_row::e_kind::slider;
        row.label = "Max Power";
        row.format = "%.f%%";
        row.range_min = lowest;
        row.range_max = 100.0f;
        row.step = 1.0f;
        row.display_factor = 0.01f;
        row.field = "max_force_scalar";
    };
    if (part.has_flag(multibody_flag_constant_speed))
        add_max_power(1.0f);
    if (part.has_flag(multibody_flag_powered))
    {
        add_max_power(0.0f);
        logic_gate_panel_row& gears = rows.emplace_back();
        gears.kind = logic_gate_panel_row::e_kind::selector;
        gears.label = "Gear Ratio";
        gears.field = "gear_ratio";
        // Each option's value is its table index, which is what gear_ratio stores. Calling data()
        // is enough for a terminated string here because the texts are whole literals.
        for (std::uint32_t i = 0; i < multibody_gear_table.size(); ++i)
            gears.options.push_back({multibody_gear_table[i].text.data(), static_cast<std::int32_t>(i)});
    }
    return rows;
}
