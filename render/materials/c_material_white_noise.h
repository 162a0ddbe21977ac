#pragma once
// c_material_white_noise: a material of the renderer's frame; its program and uniforms come with the
// renderer's setup. Until then it holds no program.

#include "engine/platform/ui/vx_material.h"

#include <cstdint>

class c_material_white_noise : public vx_material
{
public:
    std::uint32_t seed = 0;
};
