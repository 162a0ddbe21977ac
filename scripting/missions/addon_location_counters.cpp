/*
 * Passes the two id counters and, between them, the location list, which the shared playlist
 * helper handles.
 */
#include "scripting/missions/addon_location_counters.h"

#include "scripting/addon_playlist_elements.h"

void addon_location_counters::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "location_id_counter", location_id_counter, 0);
    serialise_addon_location_list(archive, node, locations);
    archive.serialise_u32(node, "component_id_counter", component_id_counter, 0);
}
