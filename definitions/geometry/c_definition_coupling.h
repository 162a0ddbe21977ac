#pragma once
// One coupling point of a component definition, read from a "coupling" element of the
// definition's "couplings" list. The connectors of the component framework give alignment,
// gender and the two flags their meaning.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

class c_definition_coupling
{
public:
    vx_vec3i position;
    // Face code.
    std::int32_t orientation = 0;
    // Face code.
    std::int32_t alignment = 0;
    // face_orientation_to_matrix(orientation), derived on reading.
    vx_mat3i matrix;
    vx_string coupling_type;
    vx_string coupling_name;
    std::int32_t coupling_gender = 0;
    bool alignment_required = false;
    bool allow_bipolar_alignment = false;

    // "position", "orientation", "alignment", "coupling_type", "coupling_name",
    // "coupling_gender", "alignment_required", "allow_bipolar_alignment".
    void serialise(vx_archive& archive, vx_xml_node* element);
};
