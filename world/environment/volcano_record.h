#pragma once
// volcano_record: one volcano of the world ("volcano_manager" keeps the list).

#include "engine/core/math/vx_vec.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>

struct volcano_record
{
    vx_vec3d position;
    // Its height and heat maps.
    std::array<c_resource_handle, 2> maps;
};
