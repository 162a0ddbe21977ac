#pragma once
// smoke_object: one entry of the scene's smoke list, drawn by the client as the scene's smoke
// model of its index at its transform. Nothing in the simulation adds smoke objects yet (the
// flare plumes are smoke sources of their own); the list and the models start empty.

#include "engine/core/math/vx_mat.h"

#include <cstdint>

struct smoke_object
{
    vx_mat4d transform;
    vx_mat4d transform_previous;
    // Into the scene's smoke models; an index past them draws nothing.
    std::uint32_t model = 0;
};
