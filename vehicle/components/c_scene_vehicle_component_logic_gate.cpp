/*
 * Sets up one block that can act as any of many gates and sensors, chosen by a number in its
 * definition. Binding ties the ports to the definition's nodes, then fills the outputs from the
 * kept input values, so they hold a result before the first tick. Three publishers are tried in
 * turn: numbers, special cases, then on/off with a catch-all. The kept values, not the input
 * ports, are the source for these first results. Number outputs 1 and 2 are written through
 * setters that turn non-finite results into 0.
 */
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/component_flicker.h"

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// Sub-types with a settings panel whatever the definition flags.
constexpr std::int32_t logic_gate_panel_sub_types[] = {4,  11, 12, 13, 14, 16, 19, 29, 32,
                                                       36, 43, 44, 45, 47, 48, 51, 57, 58};

// Up to `limit` ticks of a duration in seconds; negative durations give 0 ticks and the count
// is compared unsigned, as the timers are.
std::uint64_t logic_gate_ticks(float seconds)
{
    return static_cast<std::uint64_t>(ticks_from_seconds(seconds));
}

} // namespace

c_scene_vehicle_component_logic_gate::c_scene_vehicle_component_logic_gate()
{
    keeps_record_keys = false;
    for (c_vehicle_torque_slot* port : {&torque_input_1, &torque_input_2, &output_torque})
    {
        port->factor = 1.0f;
        port->ratio = 1.0f;
    }
    temperature_blend.overshoot = 1.7f;
    temperature_blend.degree = 2;
}

c_scene_vehicle_component_logic_gate::~c_scene_vehicle_component_logic_gate() = default;

e_vehicle_component_type c_scene_vehicle_component_logic_gate::get_type() const
{
    return e_vehicle_component_type::logic_gate;
}

std::int32_t c_scene_vehicle_component_logic_gate::sub_type() const
{
    // Everything that switches on the sub-type relies on this range check: 61 stays 61, while 62,
    // -3 or a missing definition give 0, the AND gate.
    if (definition == nullptr)
        return 0;
    const std::int32_t kind = definition->logic_gate_type;
    return kind > 0 && kind < logic_gate_sub_type_count ? kind : 0;
}

std::uint32_t c_scene_vehicle_component_logic_gate::radar_variant() const
{
    return definition != nullptr ? definition->logic_gate_subtype : 0;
}

bool c_scene_vehicle_component_logic_gate::has_definition_flag(std::uint32_t flag) const
{
    return definition != nullptr && (definition->flags & flag) != 0;
}

bool c_scene_vehicle_component_logic_gate::query_definition_flag() const
{
    if (has_definition_flag(logic_gate_flag_panel))
        return true;
    const std::int32_t kind = sub_type();
    // A sub-type that gains settings needs an entry in this list, unless its definitions carry the
    // panel flag.
    if (std::find(std::begin(logic_gate_panel_sub_types), std::end(logic_gate_panel_sub_types), kind) !=
        std::end(logic_gate_panel_sub_types))
        return true;
    return kind == 23 && has_definition_flag(logic_gate_flag_long_range_laser);
}

void c_scene_vehicle_component_logic_gate::bind_ports()
{
    // Indices count separately for each mode and type, so the first on/off input and the first
    // number input are both index 0. Without a definition every node becomes null.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_bool_1.node = find(0, mode::input, type::on_off);
    input_bool_2.node = find(1, mode::input, type::on_off);
    input_float_1.node = find(0, mode::input, type::number);
    input_float_2.node = find(1, mode::input, type::number);
    input_float_3.node = find(2, mode::input, type::number);
    input_composite.node = find(0, mode::input, type::composite);
    torque_input_1.node = find(0, mode::input, type::power);
    torque_input_2.node = find(1, mode::input, type::power);
    // All three torque ports are looked up among the power nodes of input mode, so this one takes
    // index 2 there despite its name.
    output_torque.node = find(2, mode::input, type::power);
    output_bool.node = find(0, mode::output, type::on_off);
    output_bool_2.node = find(1, mode::output, type::on_off);
    output_float_1.node = find(0, mode::output, type::number);
    output_float_2.node = find(1, mode::output, type::number);
    output_float_3.node = find(2, mode::output, type::number);
    output_float_4.node = find(3, mode::output, type::number);
    output_composite.node = find(0, mode::output, type::composite);
    input_electric.node = find(0, mode::input, type::electric);
    input_audio.node = find(0, mode::input, type::audio);
    output_audio.node = find(0, mode::output, type::audio);

    publish_initial_outputs(sub_type());
    tick_phase = component_flicker_phase(voxel_position);
}

void c_scene_vehicle_component_logic_gate::publish_initial_outputs(std::int32_t kind)
{
    // The order matters: publish_initial_on_off has a default case that writes output_bool for any
    // number, so it may run only after the other two have declined. Sub-type 6 stops at the first
    // call, 43 at the second, and 1 reaches the third.
    if (publish_initial_numbers(kind) || publish_initial_others(kind))
        return;
    publish_initial_on_off(kind);
}

void c_scene_vehicle_component_logic_gate::set_quotient(float dividend, float divisor)
{
    // 6 by 3 gives 2 with the flag off; 6 by 0 gives 0 with the flag on. A NaN divisor fails the
    // comparison and so counts as zero too.
    if (std::fabs(divisor) > 1e-6f)
    {
        set_output_float_1(dividend / divisor);
        output_bool.value = false;
    }
    else
    {
        set_output_float_1(0.0f);
        output_bool.value = true;
    }
}

void c_scene_vehicle_component_logic_gate::order_thresholds()
{
    if (min_threshold.value > max_threshold.value)
        std::swap(min_threshold, max_threshold);
}

void c_scene_vehicle_component_logic_gate::publish_initial_on_off(std::int32_t kind)
{
    switch (kind)
    {
    case 1:
        output_bool.value = input_bool_1_val || input_bool_2_val;
        break;
    case 2:
        output_bool.value = input_bool_1_val != input_bool_2_val;
        break;
    case 3:
        output_bool.value = !input_bool_1_val;
        break;
    case 9:
        output_bool.value = input_bool_1_val;
        break;
    case 11:
        // On only while the input is on and the timer is still below the tick count of
        // timer_scalar_2.
        output_bool.value = input_bool_1_val && timer < logic_gate_ticks(timer_scalar_2);
        break;
    case 12:
        // Written only when the timer stands exactly at its full tick count. At any other count
        // output_bool keeps what it held, so an input still being timed does not show early.
        if (timer == logic_gate_ticks(timer_scalar_1))
            output_bool.value = input_bool_1_val;
        break;
    case 13:
        // Has to precede the test: with thresholds 5 and 1 left unswapped, no input could pass
        // both comparisons. Once swapped, 3 passes, and so do 1 and 5 themselves.
        order_thresholds();
        output_bool.value =
            input_float_1_val >= min_threshold.value && input_float_1_val <= max_threshold.value;
        break;
    case 17:
        output_bool.value = true;
        break;
    case 22:
        // The same strict test as 33 with the inputs exchanged: for inputs 1 and 2 this is on and
        // 33 is off, and equal inputs turn both off.
        output_bool.value = input_float_2_val > input_float_1_val;
        break;
    case 33:
        output_bool.value = input_float_1_val > input_float_2_val;
        break;
    case 34:
    case 35:
        // The second output is the complement of the stored state, so after a reset the first
        // publishes off and the second on.
        output_bool.value = output_bool_val;
        output_bool_2.value = !output_bool_val;
        break;
    case 36:
    case 57:
    case 58:
        output_bool.value = false;
        break;
    default:
        // 0, 46, 47, 48, 56 and every number outside the table.
        output_bool.value = input_bool_1_val && input_bool_2_val;
        break;
    }
}

bool c_scene_vehicle_component_logic_gate::publish_initial_numbers(std::int32_t kind)
{
    switch (kind)
    {
    case 4:
    {
        // The range must be in order before the start value is fitted into it. With limits -1 and
        // 1 a start of 3 becomes 1, and the fitted value replaces the setting itself.
        if (max_lever_value.value < min_lever_value.value)
            std::swap(min_lever_value, max_lever_value);
        float start = std::max(starting_lever_value.value, min_lever_value.value);
        start = std::min(start, max_lever_value.value);
        starting_lever_value.construct_from_value(start);
        output_float_val = start;
        set_output_float_1(start);
        return true;
    }
    case 5:
        // The switch routes the number to one output and zeroes the other: with 7 on the input, on
        // gives 7 and 0, off gives 0 and 7.
        set_output_float_1(input_bool_1_val ? input_float_1_val : 0.0f);
        set_output_float_2(input_bool_1_val ? 0.0f : input_float_1_val);
        return true;
    case 6:
        set_output_float_1(input_float_1_val + input_float_2_val);
        return true;
    case 7:
        set_output_float_1(input_float_1_val - input_float_2_val);
        return true;
    case 15:
        set_output_float_1(input_float_1_val * input_float_2_val);
        return true;
    case 8:
        set_output_float_1(-input_float_1_val);
        return true;
    case 10:
        set_output_float_1(input_bool_1_val ? input_float_1_val : input_float_2_val);
        return true;
    case 14:
        set_output_float_1(property_output_float_val.value);
        return true;
    case 16:
        // Limits left as 5 and 1 would turn every input into 1; in order, 7 gives 5 and 3 stays 3.
        order_thresholds();
        set_output_float_1(std::min(std::max(input_float_1_val, min_threshold.value), max_threshold.value));
        return true;
    case 18:
    case 19:
    case 21:
    case 49:
        set_output_float_1(input_float_1_val);
        return true;
    case 26:
        // std::fmod keeps the dividend's sign, so -7 by 3 gives -1. A divisor near zero gives 0,
        // with no on/off flag as in set_quotient.
        set_output_float_1(
            std::fabs(input_float_2_val) > 1e-6f ? std::fmod(input_float_1_val, input_float_2_val) : 0.0f);
        return true;
    case 30:
    case 41:
    case 50:
        set_output_float_1(0.0f);
        set_output_float_2(0.0f);
        return true;
    case 32:
        // The register starts from its setting, replacing whatever output_float_val held before.
        output_float_val = property_output_float_val.value;
        set_output_float_1(output_float_val);
        return true;
    case 37:
        set_quotient(input_float_1_val, input_float_2_val);
        return true;
    case 38:
        set_output_float_1(std::fabs(input_float_1_val));
        return true;
    case 20:
    case 23:
    case 27:
    case 28:
    case 29:
    case 31:
    case 39:
    case 40:
    case 42:
    case 55:
    case 59:
        // These sub-types have no result to derive from kept values, so they start at 0 until
        // something writes the output.
        set_output_float_1(0.0f);
        return true;
    default:
        return false;
    }
}

bool c_scene_vehicle_component_logic_gate::publish_initial_others(std::int32_t kind)
{
    switch (kind)
    {
    case 24:
    case 25:
    case 53:
    case 54:
    case 60:
    case 61:
        // Nothing is published, but returning true keeps these sub-types out of the on/off
        // default, which would write output_bool.
        return true;
    case 43:
        apply_trigonometric(input_float_1_val);
        return true;
    case 44:
        apply_exponent(input_float_1_val);
        return true;
    case 45:
        translate_expression();
        return true;
    case 51:
        output_audio.value.clear();
        return true;
    case 52:
        input_audio.value.clear();
        return true;
    default:
        return false;
    }
}

void c_scene_vehicle_component_logic_gate::translate_expression()
{
    // Both flags drop first, so a failed translation cannot leave an earlier success standing.
    // They record separate stages: a formula can translate and still fail to evaluate, leaving
    // expression_valid true and expression_evaluated false.
    expression_valid = false;
    expression_evaluated = false;
    expression_token_list tokens;
    numeric_expression_tokenise(property_text, tokens, true);
    expression_valid = numeric_expression_to_postfix(tokens, expression_program);
    if (expression_valid)
    {
        float result = 0.0f;
        // Only the three number inputs carry values; the other five arguments are fixed at 0.
        if (numeric_expression_evaluate_shared(expression_program, result, input_float_1_val,
                                               input_float_2_val, input_float_3_val, 0.0f, 0.0f, 0.0f, 0.0f,
                                               0.0f))
        {
            output_float_val = kept(result);
            expression_evaluated = true;
        }
    }
    // Runs on failure as well, publishing the last kept result.
    set_output_float_1(output_float_val);
}

void c_scene_vehicle_component_logic_gate::register_ports()
{
    // Cleared first so that registering again does not list a port twice. The lists hold pointers
    // to members of this block, so they are valid only while it lives at the same address.
    slot_lists.clear();
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_bool_1, &input_bool_2, &input_float_1, &input_float_2, &input_float_3, &input_composite})
        slot_lists.logic.push_back(port);
    slot_lists.add_torque_slot(&torque_input_1, this);
    slot_lists.add_torque_slot(&torque_input_2, this);
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &output_bool, &output_bool_2, &output_float_1, &output_float_2, &output_float_3, &output_float_4,
             &output_composite})
        slot_lists.logic.push_back(port);
    slot_lists.add_torque_slot(&output_torque, this);
    input_electric.owner = this;
    input_electric.emp = 0;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
    slot_lists.logic.push_back(&input_audio);
    slot_lists.logic.push_back(&output_audio);
}

void c_scene_vehicle_component_logic_gate::on_connection_changed(const vx_vec3i& node_position,
                                                                 std::int32_t node_type, std::int32_t flags)
{
    // Covers the same ports that has_error tests, so a port added to one list belongs in the other
    // as well.
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this,
                               {&input_audio, &output_audio, &input_bool_1, &input_bool_2, &input_float_1,
                                &input_float_2, &input_float_3},
                               node_position, node_type, flags);
}

bool c_scene_vehicle_component_logic_gate::has_error() const
{
    // A port the definition does not provide has no node and is never reported. Composite, torque,
    // on/off output and number output ports may stay unlinked without an error.
    const auto open = [](const c_vehicle_logic_slot& port)
    { return port.node != nullptr && port.editor_connected == 0; };
    return (input_electric.node != nullptr && input_electric.editor_connected == 0) || open(input_audio) ||
           open(output_audio) || open(input_bool_1) || open(input_bool_2) || open(input_float_1) ||
           open(input_float_2) || open(input_float_3);
}

void c_scene_vehicle_component_logic_gate::reset_runtime()
{
    // Clears kept inputs and running state but not settings, and leaves the output ports as they
    // are.
    input_bool_1_val = false;
    input_bool_2_val = false;
    input_float_1_val = 0.0f;
    input_float_2_val = 0.0f;
    input_float_3_val = 0.0f;
    pid_controller_error = 0.0f;
    pid_controller_prev_error = 0.0f;
    output_bool_val = false;
    // Sub-type 14 keeps its stored number through a reset.
    if (sub_type() != 14)
        output_float_val = 0.0f;
    timer = 0;
    timer_2 = 0;
    track_junction = -1;
    // The track switch looks its junction up again on the next tick.
    if (sub_type() == 46)
        expression_evaluated = false;
    previous_velocity = {};
    pivot = {};
}

void c_scene_vehicle_component_logic_gate::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    // The physics sensor with emitter announces its point before the step.
    if (sub_type() == 60)
        lists.add_pre_tick_simulate_post_tick(this);
    else
        lists.add_simulate_post_tick(this);
}

void c_scene_vehicle_component_logic_gate::bind_named_parts(c_named_part_context& /*context*/)
{
    age_ticks = 0;
}

bool c_scene_vehicle_component_logic_gate::is_emitting_laser_point() const
{
    // Reads the kept input rather than the port, and the flag alone is not enough: the sub-type
    // must be 23 as well.
    return sub_type() == 23 && has_definition_flag(logic_gate_flag_long_range_laser) && input_bool_1_val;
}

vx_aabbd c_scene_vehicle_component_logic_gate::get_effect_bounds() const
{
    // Half the box's side: a point at (100, 10, 0) gives a box from (95, 5, -5) to (105, 15, 5).
    const vx_vec3d half{5.0, 5.0, 5.0};
    return {laser_point - half, laser_point + half};
}

void c_scene_vehicle_component_logic_gate::set_output_float_1(float value)
{
    // Float arithmetic can overflow, as when sub-type 15 multiplies 1e30 by 1e30; the infinity is
    // stored as 0 and does not reach the port.
    output_float_1.value = std::isfinite(value) ? value : 0.0f;
}

void c_scene_vehicle_component_logic_gate::set_output_float_2(float value)
{
    output_float_2.value = std::isfinite(value) ? value : 0.0f;
}

float c_scene_vehicle_component_logic_gate::kept(float value)
{
    // The same rule for results stored in the block: a NaN kept there would spoil every later
    // calculation that uses it.
    return std::isfinite(value) ? value : 0.0f;
}
