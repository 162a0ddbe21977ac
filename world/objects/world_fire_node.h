#pragma once
// world_fire_node: a fire of the world's fire layer, held by the fire object that burns it.

#include "engine/core/math/vx_vec.h"

struct world_fire_node
{
    vx_vec3d position;
    float magnitude = 0.0f;
    float size = 0.0f;
    float spread = 0.0f;
    float heat = 0.0f;
    bool armed = false;
};
