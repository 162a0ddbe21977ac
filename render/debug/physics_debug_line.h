#pragma once
// physics_debug_line: one line of the physics debug view, gathered while the world is readable
// and drawn later, once the world may move again.

#include "engine/core/math/vx_vec_types.h"

struct physics_debug_line
{
    vx_vec3d from;
    vx_vec3d to;
    vx_color colour;
};
