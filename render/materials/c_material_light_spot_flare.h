#pragma once
// c_material_light_spot_flare: a material of the renderer's frame; its program and uniforms come with the
// renderer's setup. Until then it holds no program.

#include "engine/platform/ui/vx_material.h"

class c_material_light_spot_flare : public vx_material
{
public:
    using vx_material::vx_material;
};
