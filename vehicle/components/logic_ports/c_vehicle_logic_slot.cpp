/*
 * Supplies what the port templates need for each payload type: clearing a value, reading or
 * writing it, and sending it to an input. The templates call these functions by overload on their
 * value type, so one template body serves all five payloads. A record is the editor_connected word
 * followed by the value, in XML and binary alike. Sending ends in a virtual setter of the
 * receiving port, which decides whether the value is stored.
 */
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cmath>

// These pair with the extern template declarations in the header, which stop other units from
// instantiating the members themselves. A new payload type needs its line in both places.
template class c_vehicle_logic_slot_input<bool>;
template class c_vehicle_logic_slot_input<float>;
template class c_vehicle_logic_slot_input<c_vehicle_logic_data_composite>;
template class c_vehicle_logic_slot_input<c_vehicle_logic_data_video>;
template class c_vehicle_logic_slot_input<c_vehicle_logic_data_audio>;
template class c_vehicle_logic_slot_output<bool>;
template class c_vehicle_logic_slot_output<float>;
template class c_vehicle_logic_slot_output<c_vehicle_logic_data_composite>;
template class c_vehicle_logic_slot_output<c_vehicle_logic_data_video>;
template class c_vehicle_logic_slot_output<c_vehicle_logic_data_audio>;

namespace
{
// A value read from a file that is not finite reads as 0.
void read_finite(vx_binary_stream& stream, float& value)
{
    if (stream.is_writing())
    {
        // Written exactly as held: a NaN goes out unchanged and the live value is not altered.
        stream.serialise_value(value);
        return;
    }
    stream.serialise_value(value);
    if (!std::isfinite(value))
    {
        value = 0.0f;
    }
}

void xml_finite(vx_xml_document& document, vx_xml_node* element, const char* name, float& value)
{
    document.serialise_attr_float(element, name, value, 0.0f);
    if (!document.is_writing() && !std::isfinite(value))
    {
        value = 0.0f;
    }
}
} // namespace

void logic_value_clear(bool& value)
{
    value = false;
}

void logic_value_clear(float& value)
{
    value = 0.0f;
}

void logic_value_clear(c_vehicle_logic_data_composite& value)
{
    value.clear();
}

void logic_value_clear(c_vehicle_logic_data_video& value)
{
    value.clear();
}

void logic_value_clear(c_vehicle_logic_data_audio& value)
{
    // Frees the sample buffer, so the next non-empty signal after a reset allocates again.
    value.clear();
}

void logic_slot_serialise_xml(vx_xml_document& document, vx_xml_node* element,
                              std::uint32_t& editor_connected)
{
    document.serialise_attr_u32(element, "editor_connected", editor_connected, 0);
}

void logic_slot_serialise_binary(vx_binary_stream& stream, std::uint32_t& editor_connected)
{
    stream.serialise_value(editor_connected);
}

void logic_value_serialise_xml(vx_xml_document& document, vx_xml_node* element, bool& value)
{
    document.serialise_attr_bool(element, "value", value, false);
}

void logic_value_serialise_xml(vx_xml_document& document, vx_xml_node* element, float& value)
{
    xml_finite(document, element, "value", value);
}

void logic_value_serialise_xml(vx_xml_document& document, vx_xml_node* element,
                               c_vehicle_logic_data_composite& value)
{
    if (element == nullptr)
    {
        return;
    }
    vx_xml_node* child = document.is_writing() ? document.append_element(element, "value")
                                               : vx_xml_document::first_child(element, "value");
    // On reading, a missing child leaves the value as it was. An all-zero composite, whose child
    // is dropped on writing, therefore reads back as zero only into a value that is already clear.
    if (child == nullptr)
    {
        return;
    }
    value.serialise_xml(document, child);
    if (document.is_writing() && vx_xml_document::is_empty_element(child))
    {
        // The child had to be appended before it was known whether any attribute would be written.
        // It is still the element's last child here, as nothing else is appended in between.
        vx_xml_document::remove_last_child(element);
    }
}

void logic_value_serialise_xml(vx_xml_document&, vx_xml_node*, c_vehicle_logic_data_video&) {}

void logic_value_serialise_xml(vx_xml_document&, vx_xml_node*, c_vehicle_logic_data_audio&) {}

void logic_value_serialise_binary(vx_binary_stream& stream, bool& value)
{
    stream.serialise_bool(value);
}

void logic_value_serialise_binary(vx_binary_stream& stream, float& value)
{
    read_finite(stream, value);
}

void logic_value_serialise_binary(vx_binary_stream& stream, c_vehicle_logic_data_composite& value)
{
    // The same layout as the composite's own serialise: the word, then 32 floats, 132 bytes with
    // no names or tags, so the order must not change.
    stream.serialise_value(value.bools);
    for (float& channel : value.channels)
    {
        read_finite(stream, channel);
    }
}

// Nothing is taken from the stream for video or audio, so whatever follows starts right after
// editor_connected.
void logic_value_serialise_binary(vx_binary_stream&, c_vehicle_logic_data_video&) {}

void logic_value_serialise_binary(vx_binary_stream&, c_vehicle_logic_data_audio&) {}

void logic_value_send(c_vehicle_logic_slot& input, const bool& value)
{
    // The overload follows the output's type, the setter the input's. A bool sent to a number
    // input reaches the empty base setter, and the input keeps its earlier number.
    input.set_bool(value);
}

void logic_value_send(c_vehicle_logic_slot& input, const float& value)
{
    // The input clamps its own copy: with a range of 0..1 a sent 1.5 is held as 1, while the
    // output still holds 1.5.
    input.set_f32(value);
}

void logic_value_send(c_vehicle_logic_slot& input, const c_vehicle_logic_data_composite& value)
{
    input.set_composite(value);
}

void logic_value_send(c_vehicle_logic_slot& input, const c_vehicle_logic_data_video& value)
{
    // The layers are copied with their script pointers, not the scripts, which must outlive each
    // input holding them.
    input.set_video(value);
}

void logic_value_send(c_vehicle_logic_slot& input, const c_vehicle_logic_data_audio& value)
{
    // The input reuses its buffer while the sample count stays the same, so equal-sized blocks
    // allocate only once.
    input.set_audio(value);
}
