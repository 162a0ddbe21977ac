/*
 * Reads or writes one coupling point through the archive and, on reading, derives its tilt matrix
 * from the orientation just read.
 */
#include "definitions/geometry/c_definition_coupling.h"

#include "definitions/geometry/block_orientation.h"
#include "engine/serialise/formats/definition_enum_binders.h"

void c_definition_coupling::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_vec3i(element, "position", position, {});
    archive.serialise_s32(element, "orientation", orientation, 0);
    archive.serialise_s32(element, "alignment", alignment, 0);
    archive.serialise_string(element, "coupling_type", coupling_type, "");
    archive.serialise_string(element, "coupling_name", coupling_name, "");
    serialise_attr_coupling_gender(archive, element, coupling_gender);
    archive.serialise_bool(element, "alignment_required", alignment_required, false);
    archive.serialise_bool(element, "allow_bipolar_alignment", allow_bipolar_alignment, false);
    if (!archive.is_writing())
    {
        // Has to come after the orientation is read, since the matrix is built from it. Writing
        // leaves the matrix as it stands.
        matrix = face_orientation_to_matrix(orientation);
    }
}
