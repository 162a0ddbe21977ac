/*
 * Registers and saves the pins of the routing blocks and computes the junction's two paths; the
 * switchboxes pick their value inline in the header. Constructors register the pins, serialise
 * passes each one under its fixed key, and evaluate works from the current input values alone, so
 * no earlier evaluation affects the result.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_routing.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"

c_microprocessor_component_numerical_junction::c_microprocessor_component_numerical_junction()
{
    register_input(in_value);
    register_input(in_switch);
    register_output(out_on);
    register_output(out_off);
}

void c_microprocessor_component_numerical_junction::serialise(const vx_serialise_context& context,
                                                              vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_value, true);
    serialise_child_node_input(archive, context, node, "in2", in_switch, true);
    serialise_child_node_output(archive, context, node, "out1", out_on);
    serialise_child_node_output(archive, context, node, "out2", out_off);
}

void c_microprocessor_component_numerical_junction::evaluate(microprocessor_tick_args&)
{
    // Both paths are written on each evaluation, so the one just left drops to zero instead of
    // holding its last number: with 7.5 coming in, turning the switch off changes 7.5 and 0 into 0
    // and 7.5.
    if (in_switch.value)
    {
        out_on.value = in_value.value;
        out_off.value = 0.0f;
    }
    else
    {
        out_on.value = 0.0f;
        out_off.value = in_value.value;
    }
}

template <typename T, std::uint32_t Type>
void c_microprocessor_component_switchbox<T, Type>::serialise(const vx_serialise_context& context,
                                                              vx_archive& archive, vx_xml_node* node)
{
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", in_on, true);
    serialise_child_node_input(archive, context, node, "in2", in_off, true);
    serialise_child_node_input(archive, context, node, "in3", in_switch, true);
    serialise_child_node_output(archive, context, node, "out1", out);
}

// The template's serialise is defined in this file, so other files link against these
// instantiations; a further value type needs a line here and an extern one in the header.
template class c_microprocessor_component_switchbox<float, 22>;
template class c_microprocessor_component_switchbox<c_vehicle_logic_data_composite, 53>;
template class c_microprocessor_component_switchbox<c_vehicle_logic_data_video, 57>;
template class c_microprocessor_component_switchbox<c_vehicle_logic_data_audio, 59>;
