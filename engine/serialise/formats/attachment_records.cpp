/*
 * Reads or writes attachment records field by field, with the same call sequence for both
 * directions, so the order of the calls is the binary layout and reordering them breaks stored
 * data.
 */
#include "engine/serialise/formats/attachment_records.h"

void serialise_object_attachment(c_object_attachment& record, vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "scene_object_id", record.scene_object_id, 0);
    archive.serialise_bool(node, "is_attached", record.is_attached, false);
}

void serialise_vehicle_attachment(c_vehicle_attachment& record, vx_archive& archive, vx_xml_node* node)
{
    // In binary the voxel position starts at byte 8, after two 4-byte numbers, and the flag is
    // byte 20.
    archive.serialise_u32(node, "vehicle_id", record.vehicle_id, 0);
    archive.serialise_u32(node, "body_index", record.body_index, 0);
    archive.serialise_vec3i(node, "voxel_position", record.voxel_position, {});
    archive.serialise_bool(node, "is_attached", record.is_attached, false);
}

void serialise_child_attachment_object(vx_archive& archive, vx_xml_node* parent, const char* name,
                                       c_object_attachment& record)
{
    // The lambda holds references to the record and the archive, so it must not outlive this call.
    archive.serialise_child(parent, name,
                            [&](vx_xml_node* node) { serialise_object_attachment(record, archive, node); });
}

void serialise_child_attachment_vehicle(vx_archive& archive, vx_xml_node* parent, const char* name,
                                        c_vehicle_attachment& record)
{
    archive.serialise_child(parent, name,
                            [&](vx_xml_node* node) { serialise_vehicle_attachment(record, archive, node); });
}
