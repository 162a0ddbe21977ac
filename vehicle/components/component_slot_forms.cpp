/*
 * Gives component classes one call for each kind of stored port or value, so that they need not
 * know how each kind writes itself. The calls end in the archive's serialise_child, or in the
 * document's serialise_elem for the XML-only form, and serve reading and writing alike. Logic
 * ports need the context for its flags; torque, electric and fluid ports go to the archive without
 * it.
 */
#include "vehicle/components/component_slot_forms.h"

void serialise_child_logic_slot(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                                const char* name, c_vehicle_logic_slot& slot, bool drop_if_empty)
{
    // The lambda passes the context's flags to the port's own routine, which the archive's generic
    // record form would not receive.
    archive.serialise_child(
        parent, name, [&](vx_xml_node* element) { slot.serialise(context.flags, archive, element); },
        drop_if_empty);
}

void serialise_child_composite_or_video_slot(vx_archive& archive, const vx_serialise_context& context,
                                             vx_xml_node* parent, const char* name,
                                             c_vehicle_logic_slot& slot)
{
    // Goes through the same virtual routine as other logic ports, so the port's actual class
    // decides what is stored.
    serialise_child_logic_slot(archive, context, parent, name, slot);
}

void serialise_child_audio_input_slot(vx_archive& archive, const vx_serialise_context& context,
                                      vx_xml_node* parent, c_vehicle_logic_slot_input_audio& slot)
{
    // The element name is fixed, so a component that stores two audio inputs under one parent has
    // to name them through serialise_child_logic_slot.
    serialise_child_logic_slot(archive, context, parent, "input_audio", slot);
}

void serialise_child_audio_output_slot(vx_archive& archive, const vx_serialise_context& context,
                                       vx_xml_node* parent, c_vehicle_logic_slot_output_audio& slot)
{
    serialise_child_logic_slot(archive, context, parent, "output_audio", slot);
}

void serialise_child_torque_slot(vx_archive& archive, vx_xml_node* parent, const char* name,
                                 c_vehicle_torque_slot& slot, bool drop_if_empty)
{
    archive.serialise_child(parent, name, slot, drop_if_empty);
}

void serialise_child_electric_slot(vx_archive& archive, vx_xml_node* parent, const char* name,
                                   c_vehicle_electric_slot& slot)
{
    archive.serialise_child(parent, name, slot);
}

void serialise_child_fluid_slot(vx_archive& archive, vx_xml_node* parent, const char* name,
                                c_vehicle_fluid_slot& slot, bool drop_if_empty)
{
    archive.serialise_child(parent, name, slot, drop_if_empty);
}

void serialise_child_fluid_contents(vx_archive& archive, const vx_serialise_context& context,
                                    vx_xml_node* parent, const char* name, c_fluid_contents& contents,
                                    bool drop_if_empty)
{
    // The test is the same in both directions: a record written with the run-time bit must be read
    // with it too, or a binary reader would lose its place. Without the bit, contents keeps
    // whatever it held.
    if (!context.test_flag(serialise_flag_runtime_state))
    {
        return;
    }
    archive.serialise_child(parent, name, contents, drop_if_empty);
}

void serialise_child_composite_value(vx_archive& archive, vx_xml_node* parent, const char* name,
                                     c_vehicle_logic_data_composite& value)
{
    archive.serialise_child(parent, name, value);
}

void serialise_elem_composite_value(vx_xml_document& document, vx_xml_node* parent,
                                    c_vehicle_logic_data_composite& value)
{
    // Works on a document, not an archive, so it has no binary counterpart.
    document.serialise_elem(parent, "value",
                            [&](vx_xml_node* element) { value.serialise_xml(document, element); });
}
