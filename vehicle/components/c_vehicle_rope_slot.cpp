/*
 * Stores a rope port's `editor_connected`, either in an element the caller passes or in a child of
 * the component's element; binary input that is too short returns early and leaves the port as it
 * was.
 */
#include "vehicle/components/c_vehicle_rope_slot.h"

void c_vehicle_rope_slot::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_u32(element, "editor_connected", editor_connected, 0);
}

void serialise_child_rope_slot(vx_archive& archive, vx_xml_node* component_element, c_vehicle_rope_slot& port)
{
    if (archive.is_binary() && !archive.is_writing())
    {
        vx_binary_stream* stream = archive.get_stream();
        if (stream == nullptr || stream->bytes_left() < 4)
        {
            return;
        }
    }
    archive.serialise_child(component_element, "rope_slot",
                            [&](vx_xml_node* element) { port.serialise(archive, element); });
}
