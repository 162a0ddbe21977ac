/*
 * Passes a node's definition and then its three integers through the archive, in the order binary
 * records depend on; the bridge pointer is not stored.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_node.h"

#include "definitions/microcontroller_records/microcontroller_record_forms.h"

void c_microprocessor_node::serialise(const vx_serialise_context&, vx_archive& archive, vx_xml_node* element)
{
    serialise_child_node_definition(archive, element, *this);
    archive.serialise_u32(element, "id", id, 0);
    archive.serialise_u32(element, "component_id", component_id, 0);
    archive.serialise_s32(element, "built_slot_index", built_slot_index, 0);
}
