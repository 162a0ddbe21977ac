#pragma once
// radio_link_record: the radio of an antenna component or of a character's hand-held radio,
// matched with the others each tick.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

struct radio_link_record
{
    vx_vec3d position;
    std::int32_t channel = 0;
    bool transmitting = false;
};
