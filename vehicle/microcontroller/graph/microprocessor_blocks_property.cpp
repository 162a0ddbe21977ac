/*
 * Implements the blocks that carry a design's named settings and readouts. The slider, selector,
 * toggle and number blocks copy a stored setting to their output pin when evaluated; the text
 * block only stores and lists its text; the two output blocks take inputs and tell through
 * is_shown whether their line is visible. Each block's serialise handles the base and its pins
 * first, then leaves early unless it is the design pass, so settings change only there. The
 * selector alone emits a derived number, which rebuild_from_properties must refresh after its
 * options or index change.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_property.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"
#include "vehicle/microcontroller/graph/microprocessor_block_keys.h"

#include <string>

namespace
{

// on + "/" + off.
vx_string property_labels_text(const vx_string& on, const vx_string& off)
{
    // Works on a copy, so the caller's label stays as it was. "open" and "shut" give "open/shut";
    // two empty labels still give "/".
    vx_string text = on;
    text.append(vx_string("/"));
    text.append(off);
    return text;
}

// True while the line of a tooltip block in this mode shows: 1 with the signal on, 2 with it
// off, anything else always.
bool property_tooltip_shown(std::int32_t mode, bool signal)
{
    // The mode arrives as a plain number so that both output blocks can share this rule although
    // each has its own mode type. Mode 1 with the signal off hides the line, mode 2 with it off
    // shows it. An unknown mode such as 7 shows the line, although property_add_display_mode lists
    // nothing for it.
    if (mode == 1)
    {
        return signal;
    }
    if (mode == 2)
    {
        return !signal;
    }
    return true;
}

// Appends ("Display", text of the mode) for modes 0..2; other modes add nothing.
void property_add_display_mode(vx_ring_array<microprocessor_property_line>& lines, std::int32_t mode,
                               const char* if_on, const char* if_off)
{
    const char* text = nullptr;
    switch (mode)
    {
    case 0:
        text = "Always";
        break;
    case 1:
        text = if_on;
        break;
    case 2:
        text = if_off;
        break;
    default:
        // Returns instead of breaking, because the text is still null here and would otherwise go
        // into a vx_string below.
        return;
    }
    lines.push_back({vx_string("Display"), vx_string(text)});
}

} // namespace

c_microprocessor_component_property_slider::c_microprocessor_component_property_slider()
{
    register_output(out);
}

void c_microprocessor_component_property_slider::serialise(const vx_serialise_context& context,
                                                           vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_output(archive, context, node, "out1", out);
    // The output pin is handled before this check, so it takes part in other passes too, while the
    // settings below do not.
    if (!microprocessor_design_pass(context))
    {
        return;
    }
    archive.serialise_string(node, "name", name, "value");
    archive.serialise_child(node, "min", minimum);
    archive.serialise_child(node, "max", maximum);
    archive.serialise_child(node, "int", rounding);
    archive.serialise_child(node, "v", value);
    // Runs after the bounds and the value have been read, since it needs all three. Example: min
    // 10, max 0 and value 12 give lo 0 and hi 10, so the value becomes 10. A NaN value fails both
    // comparisons and stays. When writing, the value goes out as it is held, without this clamp.
    if (!archive.is_writing())
    {
        // Explicit comparisons, so reversed bounds clamp into their ordered range; the text stays.
        const float lo = minimum.value < maximum.value ? minimum.value : maximum.value;
        const float hi = minimum.value < maximum.value ? maximum.value : minimum.value;
        if (value.value < lo)
        {
            value.value = lo;
        }
        if (value.value > hi)
        {
            value.value = hi;
        }
    }
}

void c_microprocessor_component_property_slider::evaluate(microprocessor_tick_args&)
{
    // Emits the number as held; neither the bounds nor the rounding setting is applied at this
    // point.
    out.value = value.value;
}

void c_microprocessor_component_property_slider::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Name"), name});
    // Bounds appear in stored order with two decimals: 0 and 10 give "0.00 - 10.00", and reversed
    // bounds give "10.00 - 0.00".
    vx_string range = vx_string::construct_float(minimum.value, "%.2f");
    range.append(vx_string(" - "));
    range.append(vx_string::construct_float(maximum.value, "%.2f"));
    lines.push_back({vx_string("Range"), range});
    add_display_number(lines, vx_string("Rounding"), rounding.value);
    add_display_number(lines, vx_string("Value"), value.value);
}

void c_microprocessor_component_property_selector::option::serialise(vx_archive& archive, vx_xml_node* node)
{
    // The label and the number are separate: the label is what get_property_text returns, the
    // number is what the block emits once selected.
    archive.serialise_string(node, "l", label, "label");
    archive.serialise_child(node, "v", value);
}

c_microprocessor_component_property_selector::c_microprocessor_component_property_selector()
{
    register_output(out);
}

void c_microprocessor_component_property_selector::serialise(const vx_serialise_context& context,
                                                             vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (!microprocessor_design_pass(context))
    {
        return;
    }
    archive.serialise_string(node, "name", name, "value");
    // Reading replaces the list, so options from an earlier load must go first. When writing this
    // must not run, or the options would be gone before they are stored. Pointers obtained from
    // selected_option do not survive it.
    if (!archive.is_writing())
    {
        options.destroy();
    }
    serialise_selector_item_list(archive, node, options);
    // The derived number is stored next to the index, so evaluate has a value to emit after a load
    // even before rebuild_from_properties runs. That call then overwrites it from the selected
    // option.
    archive.serialise_float(node, "v", current_value, 0.0f);
    archive.serialise_u32(node, "i", selected_index, 0);
}

const c_microprocessor_component_property_selector::option*
c_microprocessor_component_property_selector::selected_option() const
{
    // The index comes from the record and is not limited on reading, so this is the check that
    // keeps it in range. An empty list gives null even for index 0. The pointer refers into the
    // options and is good only until the list changes.
    return selected_index < options.size() ? &options.at(selected_index) : nullptr;
}

void c_microprocessor_component_property_selector::rebuild_from_properties()
{
    // Copies the selected number so that evaluate needs no lookup; until this runs, a changed
    // option or index does not reach the output. With options 5 and 8, index 1 gives 8, while
    // index 2 is out of range and gives 0.
    const option* selected = selected_option();
    current_value = selected != nullptr ? selected->value.value : 0.0f;
}

void c_microprocessor_component_property_selector::evaluate(microprocessor_tick_args&)
{
    out.value = current_value;
}

vx_string c_microprocessor_component_property_selector::get_property_text() const
{
    // An index outside the list gives an empty text here, whereas the display lines show "none
    // set".
    const option* selected = selected_option();
    return selected != nullptr ? selected->label : vx_string();
}

void c_microprocessor_component_property_selector::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Label"), name});
    vx_string value_text("none set");
    const option* selected = selected_option();
    // An option with neither label nor value text counts as not set. Otherwise the line is built
    // from the texts, not from the parsed number: label "Fast" with value text "8" gives "Fast
    // (8)", and an empty label gives " (8)".
    if (selected != nullptr && !(selected->label.is_empty() && selected->value.text.is_empty()))
    {
        value_text = selected->label;
        value_text.append(vx_string(" ("));
        value_text.append(selected->value.text);
        value_text.append(vx_string(")"));
    }
    lines.push_back({vx_string("Value"), value_text});
    // The number of options after an "x", so three options give "x3" and an empty list "x0".
    lines.push_back({vx_string("items"), vx_string(("x" + std::to_string(options.size())).c_str())});
}

c_microprocessor_component_property_toggle::c_microprocessor_component_property_toggle()
{
    register_output(out);
}

void c_microprocessor_component_property_toggle::serialise(const vx_serialise_context& context,
                                                           vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (!microprocessor_design_pass(context))
    {
        return;
    }
    // The name's key is "n" here but "name" in the slider and the selector; stored designs depend
    // on each block keeping its own key.
    archive.serialise_string(node, "n", name, "toggle");
    archive.serialise_string(node, "on", on_label, "on");
    archive.serialise_string(node, "off", off_label, "off");
    archive.serialise_bool(node, "v", state, false);
}

void c_microprocessor_component_property_toggle::evaluate(microprocessor_tick_args&)
{
    out.value = state;
}

void c_microprocessor_component_property_toggle::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Name"), name});
    // Both labels appear whatever the state, so this line changes only when a label is edited.
    lines.push_back({vx_string("Labels"), property_labels_text(on_label, off_label)});
    // These two words whatever the labels.
    lines.push_back({vx_string("Value"), vx_string(state ? "on" : "off")});
}

c_microprocessor_component_property_number::c_microprocessor_component_property_number()
{
    register_output(out);
}

void c_microprocessor_component_property_number::serialise(const vx_serialise_context& context,
                                                           vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (!microprocessor_design_pass(context))
    {
        return;
    }
    archive.serialise_string(node, "n", name, "number");
    archive.serialise_child(node, "v", value);
}

void c_microprocessor_component_property_number::evaluate(microprocessor_tick_args&)
{
    // Unlike the slider, this block has no bounds, so the number passes from the setting to the
    // pin without a limit.
    out.value = value.value;
}

void c_microprocessor_component_property_number::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Name"), name});
    lines.push_back({vx_string("Value"), vx_string::construct_float(value.value, "%f")});
}

void c_microprocessor_component_property_text::serialise(const vx_serialise_context& context,
                                                         vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    // This block has no pin to serialise, so outside the design pass only the base's part of the
    // record is handled.
    if (!microprocessor_design_pass(context))
    {
        return;
    }
    archive.serialise_string(node, "n", name, "number");
    archive.serialise_string(node, "v", text, "");
}

void c_microprocessor_component_property_text::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Name"), name});
    lines.push_back({vx_string("Value"), text});
}

c_microprocessor_component_property_output_number::c_microprocessor_component_property_output_number()
{
    // Both pins are inputs and the block drives no output. The number is the value to report; the
    // second pin only decides, together with the mode, whether the line shows.
    register_input(in_number);
    register_input(in_error);
}

void c_microprocessor_component_property_output_number::serialise(const vx_serialise_context& context,
                                                                  vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_number, true);
    serialise_child_node_input(archive, context, node, "in2", in_error, true);
    if (!microprocessor_design_pass(context))
    {
        return;
    }
    archive.serialise_string(node, "l", label, "");
    // Always is the default mode, so a block without a chosen condition shows its line whatever
    // the error input says.
    microprocessor_serialise_mode(archive, node, "m", mode, e_mode::always);
}

void c_microprocessor_component_property_output_number::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Property Name"), label});
    // The helper works on the mode's number, so the enumerators must keep the values 0, 1 and 2
    // that it and is_shown rely on. Mode 1 reads "If Error" and mode 2 "If No Error", in line with
    // the signal test in is_shown.
    property_add_display_mode(lines, static_cast<std::int32_t>(mode), "If Error", "If No Error");
}

bool c_microprocessor_component_property_output_number::is_shown() const
{
    // The error pin is the signal, so the number itself never affects visibility: in mode 1 an
    // error that is on shows the line, in mode 2 it hides it.
    return property_tooltip_shown(static_cast<std::int32_t>(mode), in_error.value);
}

c_microprocessor_component_property_output_bool::c_microprocessor_component_property_output_bool()
{
    register_input(in_signal);
}

void c_microprocessor_component_property_output_bool::serialise(const vx_serialise_context& context,
                                                                vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_signal, true);
    if (!microprocessor_design_pass(context))
    {
        return;
    }
    // The label and both state texts default to empty here, whereas the toggle falls back to "on"
    // and "off".
    archive.serialise_string(node, "l", label, "");
    archive.serialise_string(node, "on", on_label, "");
    archive.serialise_string(node, "off", off_label, "");
    microprocessor_serialise_mode(archive, node, "m", mode, e_mode::always);
}

void c_microprocessor_component_property_output_bool::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Property Name"), label});
    lines.push_back({vx_string("Labels"), property_labels_text(on_label, off_label)});
    property_add_display_mode(lines, static_cast<std::int32_t>(mode), "If On", "If Off");
}

bool c_microprocessor_component_property_output_bool::is_shown() const
{
    // The reported signal is also the condition: in mode 1 the line shows only while the signal is
    // on, so the off label can appear only in the other modes.
    return property_tooltip_shown(static_cast<std::int32_t>(mode), in_signal.value);
}
