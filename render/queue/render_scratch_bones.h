#pragma once
// render_scratch_bones: the three process-wide arrays of 64 bone matrices into which an animated
// model is posed just before it is added to a render queue: the pose, the bones' world matrices
// and the skinning matrices. The skinned add operations copy from the third. Identity from first
// use on (made once, safely from any thread); used by the render thread only.

#include "engine/core/math/vx_mat_types.h"

#include <array>
#include <cstdint>

struct render_scratch_bones
{
    static constexpr std::uint32_t bone_limit = 64;

    std::array<vx_mat4, bone_limit> pose;
    std::array<vx_mat4, bone_limit> bone_world;
    std::array<vx_mat4, bone_limit> skinning;

    // The process's arrays.
    static render_scratch_bones& get();
};
