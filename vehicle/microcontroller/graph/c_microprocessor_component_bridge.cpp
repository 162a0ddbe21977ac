/*
 * Implements the pin bridges, blocks with one input pin and one output pin that carry the same
 * kind of value, and creates them by number or by node. The numbering interleaves direction and
 * kind: even numbers are inputs, odd ones outputs, and half the number, rounded down, gives the
 * kind. Creation by node works out that number and hands it to creation by number, so the two have
 * to agree on the order of kinds.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_bridge.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"

template <typename T, e_microprocessor_bridge_direction Direction>
void c_microprocessor_component_bridge<T, Direction>::serialise(const vx_serialise_context& context,
                                                                vx_archive& archive, vx_xml_node* node)
{
    // The same calls serve reading and writing, so changing their order changes the stored layout
    // for both.
    c_microprocessor_component_base::serialise(context, archive, node);
    serialise_child_node_input(archive, context, node, "in1", input, true);
    serialise_child_node_output(archive, context, node, "out1", output);
}

// The member template is defined in this source file, so each combination used elsewhere has to be
// instantiated here. A new value type needs a line for both directions, or its users fail to link.
template class c_microprocessor_component_bridge<bool, e_microprocessor_bridge_direction::input>;
template class c_microprocessor_component_bridge<bool, e_microprocessor_bridge_direction::output>;
template class c_microprocessor_component_bridge<float, e_microprocessor_bridge_direction::input>;
template class c_microprocessor_component_bridge<float, e_microprocessor_bridge_direction::output>;
template class c_microprocessor_component_bridge<c_vehicle_logic_data_composite,
                                                 e_microprocessor_bridge_direction::input>;
template class c_microprocessor_component_bridge<c_vehicle_logic_data_composite,
                                                 e_microprocessor_bridge_direction::output>;
template class c_microprocessor_component_bridge<c_vehicle_logic_data_video,
                                                 e_microprocessor_bridge_direction::input>;
template class c_microprocessor_component_bridge<c_vehicle_logic_data_video,
                                                 e_microprocessor_bridge_direction::output>;
template class c_microprocessor_component_bridge<c_vehicle_logic_data_audio,
                                                 e_microprocessor_bridge_direction::input>;
template class c_microprocessor_component_bridge<c_vehicle_logic_data_audio,
                                                 e_microprocessor_bridge_direction::output>;

vx_owned_ptr<c_microprocessor_component_base> microprocessor_bridge_create(std::uint32_t bridge_type)
{
    // Both directions of a kind are separate types, so each number has its own case. A number
    // above 9 gives an empty pointer, which callers have to check before using the block.
    switch (bridge_type)
    {
    case 0:
        return vx_make_owned<c_microprocessor_component_bridge_bool_input>();
    case 1:
        return vx_make_owned<c_microprocessor_component_bridge_bool_output>();
    case 2:
        return vx_make_owned<c_microprocessor_component_bridge_f32_input>();
    case 3:
        return vx_make_owned<c_microprocessor_component_bridge_f32_output>();
    case 4:
        return vx_make_owned<c_microprocessor_component_bridge_composite_input>();
    case 5:
        return vx_make_owned<c_microprocessor_component_bridge_composite_output>();
    case 6:
        return vx_make_owned<c_microprocessor_component_bridge_video_input>();
    case 7:
        return vx_make_owned<c_microprocessor_component_bridge_video_output>();
    case 8:
        return vx_make_owned<c_microprocessor_component_bridge_audio_input>();
    case 9:
        return vx_make_owned<c_microprocessor_component_bridge_audio_output>();
    default:
        return {};
    }
}

vx_owned_ptr<c_microprocessor_component_base> microprocessor_bridge_create_for_node(e_logic_node_mode mode,
                                                                                    e_logic_node_type type)
{
    // The kind index must follow the pair order of the switch in the function above: on/off 0,
    // number 1, composite 2, video 3, audio 4.
    std::uint32_t kind_index = 0;
    switch (type)
    {
    case e_logic_node_type::on_off:
        kind_index = 0;
        break;
    case e_logic_node_type::number:
        kind_index = 1;
        break;
    case e_logic_node_type::composite:
        kind_index = 2;
        break;
    case e_logic_node_type::video:
        kind_index = 3;
        break;
    case e_logic_node_type::audio:
        kind_index = 4;
        break;
    default:
        // Returning here matters: falling through with index 0 would turn an unsupported node type
        // into an on/off bridge.
        return {};
    }
    // A number node in output mode gives 1 * 2 + 1 = 3, the f32 output bridge; an audio input
    // gives 4 * 2 + 0 = 8. Any mode other than input counts as output.
    return microprocessor_bridge_create(kind_index * 2 + (mode == e_logic_node_mode::input ? 0 : 1));
}
