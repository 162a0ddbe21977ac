#pragma once
// The child elements through which component classes store their ports, fluid contents and
// values: each is the archive's single child element (removed again when it ends empty, where
// the form drops) around the record's own serialise routine.

#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/geometry/c_fluid_contents.h"

// Logic ports through their virtual record routine (the context's flags as the record flags).
void serialise_child_logic_slot(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                                const char* name, c_vehicle_logic_slot& slot, bool drop_if_empty = true);
void serialise_child_composite_or_video_slot(vx_archive& archive, const vx_serialise_context& context,
                                             vx_xml_node* parent, const char* name,
                                             c_vehicle_logic_slot& slot);
// "input_audio" and "output_audio".
void serialise_child_audio_input_slot(vx_archive& archive, const vx_serialise_context& context,
                                      vx_xml_node* parent, c_vehicle_logic_slot_input_audio& slot);
void serialise_child_audio_output_slot(vx_archive& archive, const vx_serialise_context& context,
                                       vx_xml_node* parent, c_vehicle_logic_slot_output_audio& slot);

void serialise_child_torque_slot(vx_archive& archive, vx_xml_node* parent, const char* name,
                                 c_vehicle_torque_slot& slot, bool drop_if_empty = true);
void serialise_child_electric_slot(vx_archive& archive, vx_xml_node* parent, const char* name,
                                   c_vehicle_electric_slot& slot);
void serialise_child_fluid_slot(vx_archive& archive, vx_xml_node* parent, const char* name,
                                c_vehicle_fluid_slot& slot, bool drop_if_empty = true);
// Stores nothing unless the context carries the run-time state bit.
void serialise_child_fluid_contents(vx_archive& archive, const vx_serialise_context& context,
                                    vx_xml_node* parent, const char* name, c_fluid_contents& contents,
                                    bool drop_if_empty = true);

// A composite value as child `name`, removed when empty.
void serialise_child_composite_value(vx_archive& archive, vx_xml_node* parent, const char* name,
                                     c_vehicle_logic_data_composite& value);
// The XML-only form: element "value", kept even when empty.
void serialise_elem_composite_value(vx_xml_document& document, vx_xml_node* parent,
                                    c_vehicle_logic_data_composite& value);

// Numeric property and panel display records belong to the control classes; these take any record
// with the matching routine.
template <vx_archive_record Record>
void serialise_child_property_value(vx_archive& archive, vx_xml_node* parent, const char* name,
                                    Record& record)
{
    archive.serialise_child(parent, name, record);
}

template <vx_context_record Record>
void serialise_child_panel_display(vx_archive& archive, const vx_serialise_context& context,
                                   vx_xml_node* parent, const char* name, Record& record)
{
    archive.serialise_child(context, parent, name, record);
}
