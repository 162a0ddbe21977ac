#pragma once
// c_clouds: the cloud layer, its meshes and its clouds.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

struct cloud_record
{
    // Its translation is the cloud's position.
    vx_mat4d transform;
};

class c_clouds
{
public:
    vx_ring_array<cloud_record> clouds;
    vx_ring_array<c_resource_handle> meshes;
    bool built = false;
};
