#pragma once
// meteor_record: a meteor in flight ("meteors"/"m" of "env_data").

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_archive.h"

#include <cstdint>

struct meteor_record
{
    vx_vec3d position;
    // Per tick.
    vx_vec3d velocity;
    float scale = 0.0f;
    bool tsunami_impact = false;
    // The two trail emitters and one further handle; -1 for none. Not saved.
    std::int32_t trail_emitter_a = -1;
    std::int32_t trail_emitter_b = -1;
    std::int32_t handle = -1;

    // "pos", "vel", "scale", "tsunami_impact", each left out when 0. Values read that are not
    // finite read 0.
    void serialise(vx_archive& archive, vx_xml_node* node);
};
