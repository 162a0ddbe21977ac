/*
 * Loads and saves one surface of a definition; its matrix is not archived but derived from
 * orientation and rotation.
 */
#include "vehicle/geometry/c_definition_surface.h"

#include "engine/serialise/formats/definition_enum_binders.h"
#include "vehicle/geometry/block_orientation.h"

void c_definition_surface::construct_from_xml(vx_archive& archive, vx_xml_node* element)
{
    *this = c_definition_surface();
    serialise(archive, element);
}

void c_definition_surface::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_vec3i(element, "position", position, {});
    archive.serialise_s32(element, "orientation", orientation, 0);
    serialise_attr_rotation(archive, element, rotation);
    serialise_attr_shape(archive, element, shape);
    serialise_attr_trans_type(archive, element, trans_type);
    if (!archive.is_writing())
    {
        // Must follow the reading of both orientation and rotation; when writing, the matrix is
        // left as it is.
        voxel_orientation_to_matrix(orientation, rotation, matrix);
    }
}
