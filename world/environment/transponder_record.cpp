/*
 * Passes the record's fields through the archive in a fixed order, which is also the order of the
 * binary form.
 */
#include "world/environment/transponder_record.h"

void transponder_record::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "vehicle_global_id", vehicle_global_id, 0);
    archive.serialise_u32(node, "body_id", body_id, 0);
    archive.serialise_vec3i(node, "voxel_position", voxel_position, {});
    // The default here is false although a new record starts as true.
    archive.serialise_bool(node, "is_transmitting", is_transmitting, false);
    archive.serialise_vec3d(node, "position", position, {});
}
