/*
 * Moves values between microcontroller pins, the host component's logic ports and saved records.
 * The helpers at the top pick the accessor or saved form for a value type at compile time, so the
 * pin templates below are written once for all five payloads. An input takes its value from a
 * bound port or from its linked output, and an output hands its value to a bound port. Binding and
 * linking have to come before those copies, which do nothing while their pointer is null.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_logic_node.h"

#include <cmath>
#include <type_traits>

namespace
{

// pin_bind_walk takes a null from here to mean "not an input port of this kind" and passes over
// the port without using up a position.
template <typename T>
typename microprocessor_pin_traits<T>::input_port* pin_input_port_of(c_vehicle_logic_slot& port)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        return port.as_input_bool();
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        return port.as_input_f32();
    }
    else if constexpr (std::is_same_v<T, c_vehicle_logic_data_composite>)
    {
        return port.as_input_composite();
    }
    else if constexpr (std::is_same_v<T, c_vehicle_logic_data_video>)
    {
        return port.as_input_video();
    }
    else
    {
        // Audio is the one type left that has pin traits; a type without traits already fails in
        // the return type above.
        return port.as_input_audio();
    }
}

template <typename T>
typename microprocessor_pin_traits<T>::output_port* pin_output_port_of(c_vehicle_logic_slot& port)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        return port.as_output_bool();
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        return port.as_output_f32();
    }
    else if constexpr (std::is_same_v<T, c_vehicle_logic_data_composite>)
    {
        return port.as_output_composite();
    }
    else if constexpr (std::is_same_v<T, c_vehicle_logic_data_video>)
    {
        return port.as_output_video();
    }
    else
    {
        return port.as_output_audio();
    }
}

// The output typed as a pin of this value type, or null for another kind.
template <typename T>
c_microprocessor_logic_node_output_value<T>* pin_output_of_kind(c_microprocessor_logic_node_output& output)
{
    // The accessors return the final pin class, which converts implicitly to its value base.
    // link() and copy_to_output() use the null result as their kind check, so a mismatch never
    // reaches a value copy.
    if constexpr (std::is_same_v<T, bool>)
    {
        return output.as_bool();
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        return output.as_f32();
    }
    else if constexpr (std::is_same_v<T, c_vehicle_logic_data_composite>)
    {
        return output.as_composite();
    }
    else if constexpr (std::is_same_v<T, c_vehicle_logic_data_video>)
    {
        return output.as_video();
    }
    else
    {
        return output.as_audio();
    }
}

// The counter-th port of the list that the cast answers (counting from 0); on a match the counter
// moves on by one. Null when the list has fewer.
template <typename Port, typename Cast>
Port* pin_bind_walk(const microprocessor_port_list& ports, std::uint32_t& counter, Cast cast)
{
    // Counts matching ports only, starting afresh on each call. With ports on/off, number, on/off
    // and a counter of 1, an on/off search passes the first port (seen becomes 1), ignores the
    // number, returns the third port and leaves the counter at 2.
    std::uint32_t seen = 0;
    for (c_vehicle_logic_slot* port : ports)
    {
        if (port == nullptr)
        {
            continue;
        }
        Port* typed = cast(*port);
        if (typed == nullptr)
        {
            continue;
        }
        if (seen == counter)
        {
            ++counter;
            return typed;
        }
        ++seen;
    }
    return nullptr;
}

void pin_value_serialise(vx_archive& archive, vx_xml_node* node, bool& value)
{
    archive.serialise_bool(node, "v", value, false);
}

void pin_value_serialise(vx_archive& archive, vx_xml_node* node, float& value)
{
    archive.serialise_float(node, "v", value, 0.0f);
    // Tested on reading only: writing must not alter the live pin, while a NaN or infinity taken
    // from a record would spread through latches and ports.
    if (!archive.is_writing() && !std::isfinite(value))
    {
        value = 0.0f;
    }
}

void pin_value_serialise(vx_archive& archive, vx_xml_node* node, c_vehicle_logic_data_composite& value)
{
    archive.serialise_child(node, "v", [&](vx_xml_node* element) { value.serialise(archive, element); });
}

void pin_value_serialise(vx_archive& archive, vx_xml_node* node, c_vehicle_logic_data_video&)
{
    archive.serialise_child_empty_value(node, "v");
}

void pin_value_serialise(vx_archive& archive, vx_xml_node* node, c_vehicle_logic_data_audio&)
{
    archive.serialise_child_empty_value(node, "v");
}

bool pin_design_pass(const vx_serialise_context& context)
{
    return context.test_flag(serialise_flag_configuration);
}

// The two passes are separate flags, so one context may ask for both, and the serialise methods
// test each on its own.
bool pin_state_pass(const vx_serialise_context& context)
{
    return context.test_flag(serialise_flag_runtime_state);
}

} // namespace

template <typename T>
void c_microprocessor_logic_node_output_value<T>::push_to_port()
{
    if (bound_port != nullptr)
    {
        bound_port->value = value;
    }
}

template <typename T>
void c_microprocessor_logic_node_output_value<T>::bind_port(const microprocessor_port_list& ports,
                                                            std::uint32_t& counter)
{
    // Assigned even when the walk finds nothing, so binding again to a shorter list drops the
    // earlier port. Pins of one kind that share a counter receive successive ports, which makes
    // the order of these calls decide the pairing.
    bound_port = pin_bind_walk<port_type>(
        ports, counter, [](c_vehicle_logic_slot& port) { return pin_output_port_of<T>(port); });
}

template <typename T>
void c_microprocessor_logic_node_output_value<T>::serialise(const vx_serialise_context& context,
                                                            vx_archive& archive, vx_xml_node* node)
{
    if (pin_state_pass(context))
    {
        pin_value_serialise(archive, node, value);
    }
}

template <typename T>
void c_microprocessor_logic_node_input_value<T>::link(c_microprocessor_logic_node_output* output)
{
    if (output == nullptr)
    {
        linked_output = nullptr;
        return;
    }
    // Only the resolved pointer changes here; the saved link_component_id and link_node_index stay
    // as they were.
    if (output_type* typed = pin_output_of_kind<T>(*output))
    {
        linked_output = typed;
    }
}

template <typename T>
void c_microprocessor_logic_node_input_value<T>::pull_from_port()
{
    if (bound_port != nullptr)
    {
        value = bound_port->value;
    }
}

template <typename T>
void c_microprocessor_logic_node_input_value<T>::latch()
{
    // Takes a snapshot: a later change to the output is not seen until the next latch, so the
    // order of latching and evaluating decides which value a block works on. `disabled` is not
    // tested here; the caller has to do that.
    if (linked_output != nullptr)
    {
        value = linked_output->value;
    }
}

template <typename T>
void c_microprocessor_logic_node_input_value<T>::copy_to_output(c_microprocessor_logic_node_output& output)
{
    // Neither the link nor a port takes part. A port bound to that output sees the value only
    // after its push_to_port().
    if (output_type* typed = pin_output_of_kind<T>(output))
    {
        typed->value = value;
    }
}

template <typename T>
void c_microprocessor_logic_node_input_value<T>::bind_port(const microprocessor_port_list& ports,
                                                           std::uint32_t& counter)
{
    bound_port = pin_bind_walk<port_type>(
        ports, counter, [](c_vehicle_logic_slot& port) { return pin_input_port_of<T>(port); });
}

template <typename T>
void c_microprocessor_logic_node_input_value<T>::serialise(const vx_serialise_context& context,
                                                           vx_archive& archive, vx_xml_node* node)
{
    if (pin_design_pass(context))
    {
        // The field order is the binary layout, shared by reading and writing, with the link keys
        // ahead of the value. Reading fills in the keys alone; linked_output still has to be set
        // through link().
        archive.serialise_u32(node, "component_id", link_component_id, 0);
        archive.serialise_u32(node, "node_index", link_node_index, 0);
        archive.serialise_bool(node, "disabled", disabled, false);
    }
    if (pin_state_pass(context))
    {
        pin_value_serialise(archive, node, value);
    }
}

// The member definitions live in this source file and the header declares these instantiations
// extern, so users of the pins link against the code emitted here. A new value type needs a line
// here and in the header, plus its traits and a branch in the helpers above.
template class c_microprocessor_logic_node_output_value<bool>;
template class c_microprocessor_logic_node_output_value<float>;
template class c_microprocessor_logic_node_output_value<c_vehicle_logic_data_composite>;
template class c_microprocessor_logic_node_output_value<c_vehicle_logic_data_video>;
template class c_microprocessor_logic_node_output_value<c_vehicle_logic_data_audio>;
template class c_microprocessor_logic_node_input_value<bool>;
template class c_microprocessor_logic_node_input_value<float>;
template class c_microprocessor_logic_node_input_value<c_vehicle_logic_data_composite>;
template class c_microprocessor_logic_node_input_value<c_vehicle_logic_data_video>;
template class c_microprocessor_logic_node_input_value<c_vehicle_logic_data_audio>;
