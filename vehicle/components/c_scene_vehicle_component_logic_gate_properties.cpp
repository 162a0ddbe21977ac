// The logic block's panel rows, error lines, info text and record.

#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"

#include "definitions/c_component_definition.h"
#include "engine/core/clock_text.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_info_text.h"
#include "vehicle/components/component_slot_forms.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

using panel_kind = logic_gate_panel_row::e_kind;

// The four row builders start from a default row and fill in just what their kind needs, so
// anything not set here keeps the default of logic_gate_panel_row. The field string is the same
// name that serialise uses for the member; a row and its record entry have to be renamed together.
logic_gate_panel_row panel_text_row(const char* label, const char* field)
{
    logic_gate_panel_row row;
    row.kind = panel_kind::text;
    row.label = label;
    row.field = field;
    return row;
}

// The kind is a parameter because the slider and value_slider rows share this shape. Low, high and
// step are on the scale the player sees, and factor relates that scale to the stored number. It
// stays 1 except for the sensitivity row, where 0.01 ties 1 to 100 percent to a stored fraction:
// the fallback of 0.2 in serialise stands for 20%.
logic_gate_panel_row panel_slider_row(panel_kind kind, const char* label, const char* format, float low,
                                      float high, float step, const char* field, float factor = 1.0f)
{
    logic_gate_panel_row row;
    row.kind = kind;
    row.label = label;
    row.format = format;
    row.range_min = low;
    row.range_max = high;
    row.step = step;
    row.display_factor = factor;
    row.field = field;
    return row;
}

// Serves both the selector and the dropdown kind. An option pairs its label with the number that
// is stored, so the order of the list sets the order of display and nothing else. The list is
// taken by value and moved into the row, which saves a second copy.
logic_gate_panel_row panel_choice_row(panel_kind kind, const char* label, const char* field,
                                      std::vector<logic_gate_panel_option> options)
{
    logic_gate_panel_row row;
    row.kind = kind;
    row.label = label;
    row.field = field;
    row.options = std::move(options);
    return row;
}

logic_gate_panel_row panel_checkbox_row(const char* label, const char* field)
{
    logic_gate_panel_row row;
    row.kind = panel_kind::checkbox;
    row.label = label;
    row.field = field;
    return row;
}

// Replaces NaN and both infinities, and lets a finite number through however large it is. A member
// that also has a range needs a clamp afterwards, and in that order: ordered comparisons with NaN
// are false, so a clamp alone can't be relied on to remove it.
float logic_record_finite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The temperature shown by sub-type 53: Celsius, or Fahrenheit when asked.
float logic_shown_temperature(float celsius, bool fahrenheit)
{
    // For example, 25 degrees Celsius is shown as 77 and 0 as 32. The conversion is for display;
    // the value on the output port stays in Celsius.
    return fahrenheit ? celsius * 1.8f + 32.0f : celsius;
}

} // namespace

// Picks the rows from the sub-type, in the order they are pushed. Three things besides the
// sub-type matter: the block's own timer limits for 11 and 12, a definition flag for 23, and the
// wired inputs for 45. A sub-type without a case returns an empty list.
std::vector<logic_gate_panel_row> logic_gate_panel_rows(const c_scene_vehicle_component_logic_gate& block)
{
    std::vector<logic_gate_panel_row> rows;
    const float slider_min = block.timer_slider_min;
    const float slider_max = block.timer_slider_max;
    switch (block.sub_type())
    {
    case 4:
        rows.push_back(panel_slider_row(panel_kind::slider, "Sensitivity", "%.f%%", 1.0f, 100.0f, 1.0f,
                                        "sensitivity", 0.01f));
        rows.push_back(panel_text_row("Min Value", "min_lever_value"));
        rows.push_back(panel_text_row("Max Value", "max_lever_value"));
        rows.push_back(panel_text_row("Start Value", "starting_lever_value"));
        break;
    case 11:
        // The on time is timer_scalar_2 and the off time timer_scalar_1, the reverse of what the
        // numbering suggests. Sub-type 36 uses the same two members the other way round, with its
        // first row on timer_scalar_1. Swapping the names here would exchange the two durations in
        // blocks already saved.
        rows.push_back(panel_slider_row(panel_kind::slider, "Blink On Duration", "%1.1f sec", slider_min,
                                        slider_max, 0.1f, "timer_scalar_2"));
        rows.push_back(panel_slider_row(panel_kind::slider, "Blink Off Duration", "%1.1f sec", slider_min,
                                        slider_max, 0.1f, "timer_scalar_1"));
        break;
    case 12:
        rows.push_back(panel_slider_row(panel_kind::slider, "Delay Timer", "%1.1f sec", slider_min,
                                        slider_max, 0.1f, "timer_scalar_1"));
        break;
    case 13:
        // Sub-types 13 and 16 edit the same two members under different labels, so a change to how
        // they are stored affects both.
        rows.push_back(panel_text_row("Low Threshold", "min_threshold"));
        rows.push_back(panel_text_row("High Threshold", "max_threshold"));
        break;
    case 14:
        rows.push_back(panel_text_row("Output Value", "property_output_float_val"));
        break;
    case 16:
        rows.push_back(panel_text_row("Min Value", "min_threshold"));
        rows.push_back(panel_text_row("Max Value", "max_threshold"));
        break;
    case 19:
        rows.push_back(
            panel_choice_row(panel_kind::selector, "Sensor Mode", "lss_mode",
                             {{"Absolute", 0}, {"Directional", 1}, {"Horizontal", 2}, {"Vertical", 3}}));
        break;
    case 23:
        // Without the flag this sub-type has no rows at all. The record doesn't look at the flag:
        // serialise keeps is_infrared for sub-type 23 either way.
        if (block.has_definition_flag(logic_gate_flag_long_range_laser))
            rows.push_back(panel_checkbox_row("Infrared", "is_infrared"));
        break;
    case 29:
        rows.push_back(panel_text_row("Proportional Gain", "pid_controller_kp"));
        rows.push_back(panel_text_row("Integral Gain", "pid_controller_ki"));
        rows.push_back(panel_text_row("Derivative Gain", "pid_controller_kd"));
        rows.push_back(panel_text_row("Max Value", "pid_controller_max_error"));
        break;
    case 32:
        rows.push_back(panel_text_row("Reset Value", "property_output_float_val"));
        break;
    case 36:
        // The range is fixed at 0 to 10 seconds here, unlike sub-types 11 and 12, which follow the
        // block's timer_slider_min and timer_slider_max.
        rows.push_back(panel_slider_row(panel_kind::slider, "Charge Time", "%1.1f sec", 0.0f, 10.0f, 0.1f,
                                        "timer_scalar_1"));
        rows.push_back(panel_slider_row(panel_kind::slider, "Discharge Time", "%1.1f sec", 0.0f, 10.0f, 0.1f,
                                        "timer_scalar_2"));
        break;
    case 43:
        // The number beside a label is what func_type holds in the record. Renumbering an entry
        // would change the function of blocks already saved; a new function needs a new number.
        rows.push_back(panel_choice_row(panel_kind::dropdown, "Function", "func_type",
                                        {{"Sine", 0},
                                         {"Cosine", 1},
                                         {"Tangent", 2},
                                         {"Inverse Sine", 3},
                                         {"Inverse Cosine", 4},
                                         {"Inverse Tangent", 5}}));
        break;
    case 44:
        rows.push_back(panel_text_row("Exponent", "exp"));
        break;
    case 45:
    {
        // Filled in by hand because none of the builders makes an expression row. It has no label,
        // and range_max carries the count of wired number inputs, from 0 to 3, instead of an upper
        // limit. It tells how many are wired and not which: inputs 1 and 3 give 2, just as inputs
        // 1 and 2 do.
        logic_gate_panel_row row;
        row.kind = panel_kind::expression;
        row.field = "property_text";
        const float inputs = static_cast<float>((block.input_float_1.node != nullptr ? 1 : 0) +
                                                (block.input_float_2.node != nullptr ? 1 : 0) +
                                                (block.input_float_3.node != nullptr ? 1 : 0));
        row.range_max = inputs;
        rows.push_back(std::move(row));
        break;
    }
    case 47:
        // Hemisphere comes first although its number is 1, which is also the fallback for
        // sensor_mode in serialise.
        rows.push_back(panel_choice_row(panel_kind::selector, "Type", "sensor_mode",
                                        {{"Hemisphere", 1}, {"Sphere", 0}}));
        // The limits 0.25 and 10 are repeated in the clamp that serialise applies after reading.
        // Widening the slider alone would let a player pick a radius that is cut back on the next
        // load.
        rows.push_back(panel_slider_row(panel_kind::slider, "Radius (metres)", "%.2f%m", 0.25f, 10.0f, 0.25f,
                                        "sensor_radius"));
        rows.push_back(panel_choice_row(panel_kind::selector, "Mode", "sensor_type",
                                        {{"Detect All", 0}, {"Detect Players", 1}, {"Detect NPCs", 2}}));
        break;
    case 48:
        rows.push_back(panel_checkbox_row("Infrared", "is_infrared"));
        break;
    case 51:
        // The member has a second meaning elsewhere: in format_value it selects Fahrenheit for
        // sub-type 53.
        rows.push_back(panel_checkbox_row("Default to Active", "is_inverted"));
        break;
    case 57:
        rows.push_back(panel_slider_row(panel_kind::value_slider, "Impact Threshold", "%.2f%m/s", 1.0f, 50.0f,
                                        1.0f, "impact_sensor_threshold"));
        break;
    case 58:
        // The low end, 100, is also the value that create_physics and serialise fall back to when
        // the resistance is not finite.
        rows.push_back(panel_slider_row(panel_kind::value_slider, "Resistance", "%.2f%", 100.0f, 5000.0f,
                                        100.0f, "pressure_sensor_resistance"));
        break;
    default:
        break;
    }
    return rows;
}

// The sub-type isn't consulted here; component_port_unwired decides for each port whether it
// counts as unwired. The five on/off and number inputs are joined into one condition, so a block
// with three of them unwired passes a single true for that line, not three.
vx_string c_scene_vehicle_component_logic_gate::error_lines() const
{
    const auto open = [](const c_vehicle_logic_slot& port) { return component_port_unwired(port); };
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(open(input_audio), "Audio not connected")
        .add(open(output_audio), "Audio not connected")
        .add(open(input_bool_1) || open(input_bool_2) || open(input_float_1) || open(input_float_2) ||
                 open(input_float_3),
             "Input not connected")
        .text();
}

// Sub-types 42 and 53 build their own text and the others go to the base class. The detail level
// sets how much is added to the display name: nothing below 1, the current value at 1, and a line
// per wired port from 2 upwards. The argument is used just by the base class call.
vx_string c_scene_vehicle_component_logic_gate::format_value(float argument, std::int32_t detail,
                                                             const vehicle_game_settings& settings) const
{
    const std::int32_t kind = sub_type();
    if (kind != 42 && kind != 53)
        return c_scene_vehicle_component_extended_base::format_value(argument, detail, settings);

    vx_string text = get_display_name_copy();
    // The callers below test the node first, because an unwired port gets no line at all. The
    // empty string keeps the lambda valid for a port without a node.
    const auto node_label = [](const c_vehicle_logic_slot& port)
    { return port.node != nullptr ? port.node->get_label() : vx_string(); };
    // Worked out before the branches because sub-type 53 needs it at both detail levels. With 25
    // on the output and is_inverted set, both show 77.00. Sub-type 42 leaves it unused, since its
    // output is read as a time of day.
    const float temperature = logic_shown_temperature(output_float_1.value, is_inverted);
    if (detail == 1)
    {
        text.append(vx_string("\n<1>"));
        text.append(kind == 42 ? time_of_day_to_text(output_float_1.value)
                               : vx_string::construct_float(temperature, "%.2f"));
        return text;
    }
    // Detail 1 has already returned, so this catches zero and negative levels, which get the name
    // alone.
    if (detail < 2)
        return text;
    if (kind == 42)
    {
        if (input_bool_1.node != nullptr)
            text.append(format_tooltip_line(node_label(input_bool_1).view(),
                                            input_bool_1.value ? "True" : "False",
                                            static_cast<std::uint32_t>(e_logic_node_type::on_off)));
        if (output_float_1.node != nullptr)
            text.append(format_tooltip_line(node_label(output_float_1).view(),
                                            time_of_day_to_text(output_float_1.value).view(),
                                            static_cast<std::uint32_t>(e_logic_node_type::number)));
        if (input_electric.node != nullptr)
        {
            // Kept in a named string so that the view passed on the next step still points at live
            // text.
            const vx_string served =
                vx_string::construct_float(input_electric.supply_factor(settings, false), "%f");
            text.append(format_tooltip_line(input_electric.node->get_label().view(), served.view(),
                                            static_cast<std::uint32_t>(e_logic_node_type::electric)));
        }
        return text;
    }
    // Only sub-type 53 gets this far, as the branch above returns for 42.
    if (output_float_1.node != nullptr)
    {
        const vx_string shown = vx_string::construct_float(temperature, "%.2f");
        text.append(format_tooltip_line(node_label(output_float_1).view(), shown.view(),
                                        static_cast<std::uint32_t>(e_logic_node_type::number)));
    }
    return text;
}

// One body serves both directions, with the archive deciding whether a call reads or writes, so
// names and conditions can't drift apart between saving and loading. Bit 1 of the flags covers the
// settings and bit 4 the ports and running state. They are independent: 1 handles settings alone,
// 4 skips them, and 5 does both. The base class part runs first in all cases.
void c_scene_vehicle_component_logic_gate::serialise(std::uint32_t flags, vx_archive& archive,
                                                     vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    const std::int32_t kind = sub_type();
    if ((flags & 1u) != 0)
    {
        // From here to the first sub-type test the settings are recorded for all sub-types,
        // whether or not the block's panel shows them.
        serialise_child_property_value(archive, element, "property_output_float_val",
                                       property_output_float_val);
        // The 0.2 appears again in the repair after reading, as do the fallbacks of the other
        // repaired floats; change both places together, radar_fov excepted.
        archive.serialise_float(element, "sensitivity", sensitivity, 0.2f);
        archive.serialise_float(element, "timer_scalar_1", timer_scalar_1, 0.0f);
        archive.serialise_float(element, "timer_scalar_2", timer_scalar_2, 0.0f);
        serialise_child_property_value(archive, element, "min_threshold", min_threshold);
        serialise_child_property_value(archive, element, "max_threshold", max_threshold);
        serialise_child_property_value(archive, element, "pid_controller_ki", pid_controller_ki);
        serialise_child_property_value(archive, element, "pid_controller_kp", pid_controller_kp);
        serialise_child_property_value(archive, element, "pid_controller_kd", pid_controller_kd);
        serialise_child_property_value(archive, element, "pid_controller_max_error",
                                       pid_controller_max_error);
        archive.serialise_s32(element, "lss_mode", lss_mode, 0);
        archive.serialise_s32(element, "func_type", func_type, 0);
        serialise_child_property_value(archive, element, "exp", exp);
        archive.serialise_string(element, "property_text", property_text, "");
        serialise_child_property_value(archive, element, "min_lever_value", min_lever_value);
        serialise_child_property_value(archive, element, "max_lever_value", max_lever_value);
        serialise_child_property_value(archive, element, "starting_lever_value", starting_lever_value);
        // The conditions from here on depend on the sub-type and not on the direction, so what is
        // written for a block is also what is read back for it.
        if (kind == 23 || kind == 48)
            archive.serialise_bool(element, "is_infrared", is_infrared, false);
        if (kind == 51 || kind == 53)
            archive.serialise_bool(element, "is_inverted", is_inverted, false);
        if (kind == 47)
        {
            archive.serialise_float(element, "sensor_radius", sensor_radius, 5.0f);
            archive.serialise_s32(element, "sensor_type", sensor_type, 0);
            archive.serialise_s32(element, "sensor_mode", sensor_mode, 1);
        }
        if (kind == 50)
        {
            // The fallback of 0 does not survive a load: the check after reading treats 0 as
            // unusable and puts 0.1 in its place.
            archive.serialise_float(element, "radar_fov", radar_fov, 0.0f);
            archive.serialise_float(element, "radar_rotation", radar_rotation, 0.0f);
        }
        if (kind == 57)
            serialise_child_property_value(archive, element, "impact_sensor_threshold",
                                           impact_sensor_threshold);
        if (kind == 58)
            serialise_child_property_value(archive, element, "pressure_sensor_resistance",
                                           pressure_sensor_resistance);
        // Repairs run on loading only; saving leaves the live members untouched. They aren't tied
        // to a sub-type, so they also pass over members that this block's record did not contain.
        if (reading)
        {
            sensitivity = logic_record_finite(sensitivity, 0.2f);
            timer_scalar_1 = logic_record_finite(timer_scalar_1, 0.0f);
            timer_scalar_2 = logic_record_finite(timer_scalar_2, 0.0f);
            // Finite first, then the range: a NaN becomes 5, a 50 becomes 10 and a 0 becomes 0.25.
            sensor_radius = std::clamp(logic_record_finite(sensor_radius, 5.0f), 0.25f, 10.0f);
            // The test looks at the number, but the whole property is replaced. Finite values are
            // kept even outside the panel's range of 1 to 50.
            if (!std::isfinite(impact_sensor_threshold.value))
                impact_sensor_threshold = numeric_property::from_value(1.0f);
            // create_physics makes the same check with the same 100 before it sets up the slider's
            // motor, which also covers a value that did not come through this path.
            if (!std::isfinite(pressure_sensor_resistance.value))
                pressure_sensor_resistance = numeric_property::from_value(100.0f);
            radar_rotation = logic_record_finite(radar_rotation, 0.0f);
            // The radar divides by its range factor: a missing or unusable one takes the value a
            // newly placed block has.
            if (!std::isfinite(radar_fov) || radar_fov <= 0.0f)
                radar_fov = 0.1f;
        }
    }
    // With bit 4 clear the work ends here, so a setting added below this point would be missed
    // when settings alone are saved or loaded.
    if ((flags & 4u) == 0)
        return;

    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_bool_1", input_bool_1);
    serialise_child_logic_slot(archive, context, element, "input_bool_2", input_bool_2);
    serialise_child_logic_slot(archive, context, element, "input_float_1", input_float_1);
    serialise_child_logic_slot(archive, context, element, "input_float_2", input_float_2);
    serialise_child_logic_slot(archive, context, element, "input_float_3", input_float_3);
    serialise_child_logic_slot(archive, context, element, "output_float_1", output_float_1);
    serialise_child_logic_slot(archive, context, element, "output_float_2", output_float_2);
    serialise_child_logic_slot(archive, context, element, "output_float_3", output_float_3);
    serialise_child_logic_slot(archive, context, element, "output_float_4", output_float_4);
    serialise_child_logic_slot(archive, context, element, "output_bool", output_bool);
    serialise_child_logic_slot(archive, context, element, "output_bool_2", output_bool_2);
    serialise_child_torque_slot(archive, element, "output_torque", output_torque);
    serialise_child_electric_slot(archive, element, "input_electric", input_electric);
    serialise_child_audio_input_slot(archive, context, element, input_audio);
    serialise_child_audio_output_slot(archive, context, element, output_audio);
    // The composite input and the pivot are recorded just for blocks whose definition has the
    // gimbal flag. The pivot repair at the end runs regardless of it.
    if (has_definition_flag(logic_gate_flag_gimbal))
    {
        serialise_child_composite_or_video_slot(archive, context, element, "input_composite",
                                                input_composite);
        archive.serialise_vec2(element, "pivot", pivot, vx_vec2{});
    }
    // The laser point sensor's, the physics sensors' and the radar's composite results.
    if (kind == 48 || kind == 50 || kind == 60 || kind == 61)
        serialise_child_composite_or_video_slot(archive, context, element, "output_composite",
                                                output_composite);
    if (kind == 46)
        archive.serialise_bool(element, "rail_node_state", rail_node_state, false);
    // Running state, as opposed to the settings above. Carrying the last values, the controller's
    // errors and the timers in the record lets a restored block go on from where it was instead of
    // from zero.
    archive.serialise_bool(element, "input_bool_1_val", input_bool_1_val, false);
    archive.serialise_bool(element, "input_bool_2_val", input_bool_2_val, false);
    archive.serialise_float(element, "input_float_1_val", input_float_1_val, 0.0f);
    archive.serialise_float(element, "input_float_2_val", input_float_2_val, 0.0f);
    archive.serialise_float(element, "input_float_3_val", input_float_3_val, 0.0f);
    archive.serialise_float(element, "output_float_val", output_float_val, 0.0f);
    archive.serialise_bool(element, "output_bool_val", output_bool_val, false);
    archive.serialise_float(element, "pid_controller_error", pid_controller_error, 0.0f);
    archive.serialise_float(element, "pid_controller_prev_error", pid_controller_prev_error, 0.0f);
    archive.serialise_u32(element, "timer", timer, 0);
    archive.serialise_u32(element, "timer_2", timer_2, 0);
    archive.serialise_u32(element, "damage_counter", damage_counter, 0);
    // Has to follow the reads it repairs. The pivot is held to -1 to 1 on both axes, so a 3
    // becomes 1 and a NaN becomes 0. The controller's errors matter because arithmetic on a NaN
    // gives NaN again, and a bad one could carry on from step to step. The timers and the damage
    // counter are integers and need no such check.
    if (reading)
    {
        pivot.x = std::clamp(logic_record_finite(pivot.x, 0.0f), -1.0f, 1.0f);
        pivot.y = std::clamp(logic_record_finite(pivot.y, 0.0f), -1.0f, 1.0f);
        input_float_1_val = logic_record_finite(input_float_1_val, 0.0f);
        input_float_2_val = logic_record_finite(input_float_2_val, 0.0f);
        input_float_3_val = logic_record_finite(input_float_3_val, 0.0f);
        output_float_val = logic_record_finite(output_float_val, 0.0f);
        pid_controller_error = logic_record_finite(pid_controller_error, 0.0f);
        pid_controller_prev_error = logic_record_finite(pid_controller_prev_error, 0.0f);
    }
}
