#pragma once
// fallout_point: radioactive fallout left in the world ("fallout_data"/"f" of "env_data").

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

struct fallout_point
{
    vx_vec3d position;
    float radius = 1.0f;
    float rad = 0.0f;

    // "pos", "radius", "rad", each left out when 0. Values read that are not finite read 0.
    void serialise(vx_archive& archive, vx_xml_node* node);
};
