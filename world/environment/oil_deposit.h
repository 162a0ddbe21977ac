#pragma once
// oil_deposit: oil under the sea floor ("oil_data"/"o" of "env_data"), drilled by oil rigs.

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

struct oil_deposit
{
    vx_vec3d position;
    float radius = 1.0f;
    float oil = 0.0f;
    float oil_max = 0.0f;

    // "pos", "radius", "oil", "oil_max", each left out when 0. Values read that are not finite,
    // and amounts below 0, read 0.
    void serialise(vx_archive& archive, vx_xml_node* node);
};
