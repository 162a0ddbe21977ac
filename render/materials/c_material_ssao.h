#pragma once
// c_material_ssao: a material of the renderer's frame; its program and uniforms come with the
// renderer's setup. Until then it holds no program.

#include "engine/core/vx_ring_array.h"
#include "engine/platform/ui/vx_material.h"

#include <cstdint>

class c_material_ssao : public vx_material
{
public:
    // Filled by the renderer's setup.
    vx_ring_array<float> kernel;
    vx_ring_array<float> noise;
    vx_ring_array<std::uint32_t> samples;
};
