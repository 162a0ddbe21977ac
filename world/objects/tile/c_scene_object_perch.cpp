/*
 * Serialises a perch and names its type.
 */
#include "world/objects/tile/c_scene_object_perch.h"

void c_scene_object_perch::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    c_scene_object::serialise_xml(archive, node);
    // The base has to be read first, since only then do the bytes left show whether a type
    // follows.
    if (archive.is_binary() && !archive.is_writing() && archive.get_stream()->bytes_left() < 4)
    {
        perch_type = perch_bird;
        return;
    }
    tile_archive_keys<c_scene_object_perch>(archive, node, *this, tile_keys());
}

const char* c_scene_object_perch::perch_label(std::int32_t type)
{
    return type == perch_bird ? "bird" : nullptr;
}
