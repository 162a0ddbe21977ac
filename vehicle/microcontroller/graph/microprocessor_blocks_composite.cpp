/*
 * Reads and writes single channels of a composite signal, which carries 32 number channels and 32
 * on/off values packed into one word, and converts between that word and a number. The read and
 * write blocks are templates with a bool and a float version, chosen at compile time. Channels are
 * stored from 0 and shown from 1; a negative stored channel means that a pin supplies it. That
 * sign also decides whether the pin is enabled and whether it appears in the record, so the
 * settings are serialised before the pins that depend on them.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_composite.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"
#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace
{

bool composite_design_pass(const vx_serialise_context& context)
{
    return context.test_flag(serialise_flag_configuration);
}

// A channel counted from 1, as the player reads it.
vx_string composite_channel_text(std::uint32_t zero_based)
{
    // Channel 0 reads "1" and channel 31 reads "32".
    return vx_string::construct_int(static_cast<std::int32_t>(zero_based + 1u), "%u");
}

// Writes one channel of the kind that Value names and leaves the other kind alone. The number
// branch indexes the array with no range check, so callers reduce the channel to 0..31 first.
template <typename Value>
void composite_set(c_vehicle_logic_data_composite& signal, std::uint32_t channel, Value value)
{
    if constexpr (std::is_same_v<Value, bool>)
    {
        signal.set_bool(channel, value);
    }
    else
    {
        signal.channels[channel] = value;
    }
}

// Record keys of the value inputs, entry k naming the pin shown as k + 1. Saved links are found by
// these names, so changing one would lose links in existing designs.
constexpr const char* composite_value_pin_names[32] = {
    "in1",  "in2",  "in3",  "in4",  "in5",  "in6",  "in7",  "in8",  "in9",  "in10", "in11",
    "in12", "in13", "in14", "in15", "in16", "in17", "in18", "in19", "in20", "in21", "in22",
    "in23", "in24", "in25", "in26", "in27", "in28", "in29", "in30", "in31", "in32"};

} // namespace

// Resolves a channel setting to an index from 0 to 31. A stored value of 0 or more is used
// directly and the pin value is ignored; 4 gives 4, and 40 gives 31.
std::uint32_t microprocessor_composite_channel(std::int32_t stored, float start_channel)
{
    std::int64_t channel = stored;
    if (channel < 0)
    {
        // The pin counts from 1, so a converted 5 selects index 4. The subtraction is done in 64
        // bits, so a converted 0 becomes -1, which the clamp raises to 0, rather than wrapping to
        // a huge number.
        channel = static_cast<std::int64_t>(channel_from_number(start_channel)) - 1;
    }
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(channel, 0, 31));
}

template <typename Value>
c_microprocessor_component_composite_read<Value>::c_microprocessor_component_composite_read()
{
    register_input(in_signal);
    register_input(in_start_channel);
    register_output(out);
    // Goes through the setter so that the start channel pin begins disabled, in step with a fixed
    // channel of 0.
    set_channel(0);
}

// Keeps the pin's disabled flag in step with the channel's sign. Assigning channel directly leaves
// the flag stale until this runs.
template <typename Value>
void c_microprocessor_component_composite_read<Value>::set_channel(std::int32_t value)
{
    channel = value;
    in_start_channel.disabled = channel >= 0;
}

template <typename Value>
void c_microprocessor_component_composite_read<Value>::serialise(const vx_serialise_context& context,
                                                                 vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_signal, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (composite_design_pass(context))
    {
        archive.serialise_s32(node, "i", channel, 0);
    }
    // Tested after "i" is read, because the sign decides whether "in2" is in the record. In a pass
    // without "i" the channel already held decides, so the design must be loaded before the state.
    if (channel < 0)
    {
        serialise_child_node_input(archive, context, node, "in2", in_start_channel, true);
    }
    // Reading "i" wrote the field directly; this brings the pin's disabled flag up to date. On
    // writing it changes nothing.
    set_channel(channel);
}

template <typename Value>
void c_microprocessor_component_composite_read<Value>::evaluate(microprocessor_tick_args&)
{
    const std::uint32_t selected = microprocessor_composite_channel(channel, in_start_channel.value);
    if constexpr (std::is_same_v<Value, bool>)
    {
        out.value = in_signal.value.get_bool(selected);
    }
    else
    {
        out.value = in_signal.value.channels[selected];
    }
}

template <typename Value>
void c_microprocessor_component_composite_read<Value>::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    // A channel of -1 shows "variable (from node)", a channel of 4 shows "5".
    lines.push_back(
        {vx_string("Channel"), channel < 0 ? vx_string("variable (from node)")
                                           : composite_channel_text(static_cast<std::uint32_t>(channel))});
}

template <typename Value>
c_microprocessor_component_composite_write<Value>::c_microprocessor_component_composite_write()
{
    register_input(in_signal);
    register_input(in_value);
    register_output(out);
}

template <typename Value>
void c_microprocessor_component_composite_write<Value>::serialise(const vx_serialise_context& context,
                                                                  vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_signal, true);
    serialise_child_node_input(archive, context, node, "in2", in_value, true);
    serialise_child_node_output(archive, context, node, "out1", out);
    if (composite_design_pass(context))
    {
        archive.serialise_u32(node, "i", channel, 0);
    }
}

template <typename Value>
void c_microprocessor_component_composite_write<Value>::evaluate(microprocessor_tick_args&)
{
    // The whole signal is copied first and one channel is then overwritten, so the other channels
    // and the values of the other kind pass through. In the reverse order the copy would erase the
    // new value.
    out.value = in_signal.value;
    // The remainder keeps any stored number in range: 35 writes channel 3.
    composite_set<Value>(out.value, channel % 32u, in_value.value);
}

template <typename Value>
void c_microprocessor_component_composite_write<Value>::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    lines.push_back({vx_string("Channel"), composite_channel_text(channel)});
}

template <typename Value>
c_microprocessor_component_composite_write_large<Value>::c_microprocessor_component_composite_write_large()
{
    register_input(in_signal);
    for (input_pin& pin : in)
    {
        register_input(pin);
    }
    register_input(in_start_channel);
    register_output(out);
    // Runs last to bring the disabled flags in line with the initial count and start channel.
    update_disabled_flags();
}

template <typename Value>
void c_microprocessor_component_composite_write_large<Value>::update_disabled_flags()
{
    for (std::uint32_t k = 0; k < value_input_count; ++k)
    {
        // A count of 3 leaves pins 0, 1 and 2 enabled and disables the rest; a count of
        // value_input_count or more disables none.
        in[k].disabled = k + 1 > input_count;
    }
    in_start_channel.disabled = start_channel >= 0;
}

template <typename Value>
void c_microprocessor_component_composite_write_large<Value>::set_input_count(std::uint32_t value)
{
    input_count = value;
    update_disabled_flags();
}

template <typename Value>
void c_microprocessor_component_composite_write_large<Value>::set_start_channel(std::int32_t value)
{
    start_channel = value;
    update_disabled_flags();
}

template <typename Value>
void c_microprocessor_component_composite_write_large<Value>::serialise(const vx_serialise_context& context,
                                                                        vx_archive& archive,
                                                                        vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "inc", in_signal, true);
    // Count and offset come before the pins because they decide which pins the record holds.
    // Outside the design pass the values already held are used, so they must match those the
    // record was written with.
    if (composite_design_pass(context))
    {
        archive.serialise_u32(node, "count", input_count, value_input_count);
        archive.serialise_s32(node, "offset", start_channel, 0);
    }
    // Limits the loop to the pins that exist when a larger count was stored; input_count itself
    // keeps the stored number.
    const std::uint32_t saved = std::min(input_count, value_input_count);
    for (std::uint32_t k = 0; k < saved; ++k)
    {
        serialise_child_node_input(archive, context, node, composite_value_pin_names[k], in[k], false);
    }
    if (start_channel < 0)
    {
        serialise_child_node_input(archive, context, node, "inoff", in_start_channel, true);
    }
    serialise_child_node_output(archive, context, node, "out1", out);
    // The settings were read straight into their fields, bypassing the setters, so the flags are
    // refreshed here.
    update_disabled_flags();
}

// Starts from a copy of the input signal and overwrites a channel only where a value pin is
// linked. An unlinked pin leaves its channel as it came in, instead of writing off or 0 over it.
template <typename Value>
void c_microprocessor_component_composite_write_large<Value>::evaluate(microprocessor_tick_args&)
{
    out.value = in_signal.value;
    const std::uint32_t base = microprocessor_composite_channel(start_channel, in_start_channel.value);
    for (std::uint32_t k = 0; k < value_input_count; ++k)
    {
        if (in[k].link_component_id != 0)
        {
            // The base is clamped but the run after it wraps: from base 30, pins 0 to 3 write
            // channels 30, 31, 0 and 1.
            composite_set<Value>(out.value, (base + k) % 32u, in[k].value);
        }
    }
}

// Lists the linked value pins by pin number, not by the channel they write. Links on pins 0 and 2
// show "1, 3".
template <typename Value>
void c_microprocessor_component_composite_write_large<Value>::collect_display_properties(
    vx_ring_array<microprocessor_property_line>& lines)
{
    vx_string active;
    std::uint32_t linked = 0;
    const std::uint32_t shown = std::min(input_count, value_input_count);
    for (std::uint32_t k = 0; k < shown; ++k)
    {
        if (in[k].link_component_id == 0)
        {
            continue;
        }
        if (linked > 0)
        {
            active.append(vx_string(", "));
        }
        active.append(composite_channel_text(k));
        ++linked;
    }
    // "all" needs every value pin linked, so a count of 3 with all three linked still shows "1, 2,
    // 3".
    if (linked == value_input_count)
    {
        active = "all";
    }
    else if (linked == 0)
    {
        active = "none";
    }
    lines.push_back({vx_string("active inputs"), active});
    // A start channel of -1 reads as variable, 0 as "1 (default)" and 4 as "5".
    vx_string start;
    if (start_channel < 0)
    {
        start = "variable (from node)";
    }
    else if (start_channel == 0)
    {
        start = "1 (default)";
    }
    else
    {
        start = composite_channel_text(static_cast<std::uint32_t>(start_channel));
    }
    lines.push_back({vx_string("start channel"), start});
}

// The member functions are defined in this source file, so other sources can link only the
// versions instantiated here; another value type needs its own lines.
template class c_microprocessor_component_composite_read<bool>;
template class c_microprocessor_component_composite_read<float>;
template class c_microprocessor_component_composite_write<bool>;
template class c_microprocessor_component_composite_write<float>;
template class c_microprocessor_component_composite_write_large<bool>;
template class c_microprocessor_component_composite_write_large<float>;

c_microprocessor_component_number_to_composite_binary::c_microprocessor_component_number_to_composite_binary()
{
    register_input(in);
    register_output(out);
}

void c_microprocessor_component_number_to_composite_binary::serialise(const vx_serialise_context& context,
                                                                      vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in, true);
    serialise_child_node_output(archive, context, node, "out1", out);
}

// Copies the bit pattern of the float, not its numeric value: 1.0 is 0x3F800000 and turns on bits
// 23 to 29. Only the on/off word is written; the number channels of the output are not touched.
void c_microprocessor_component_number_to_composite_binary::evaluate(microprocessor_tick_args&)
{
    out.value.bools = std::bit_cast<std::uint32_t>(in.value);
}

c_microprocessor_component_composite_binary_to_number::c_microprocessor_component_composite_binary_to_number()
{
    register_input(in);
    register_output(out);
}

void c_microprocessor_component_composite_binary_to_number::serialise(const vx_serialise_context& context,
                                                                      vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in, true);
    serialise_child_node_output(archive, context, node, "out1", out);
}

// The inverse of the block above, restoring the number from its 32 bits. The word is not read as
// an integer: bit 0 alone gives about 1.4e-45, and all 32 bits on give NaN.
void c_microprocessor_component_composite_binary_to_number::evaluate(microprocessor_tick_args&)
{
    out.value = std::bit_cast<float>(in.value.bools);
}
