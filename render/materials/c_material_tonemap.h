#pragma once
// c_material_tonemap: a material of the renderer's frame; its program and uniforms come with the
// renderer's setup. Until then it holds no program.

#include "engine/core/vx_string.h"
#include "engine/platform/ui/vx_material.h"

class c_material_tonemap : public vx_material
{
public:
    // Filled by the renderer's setup.
    vx_string strings[5];
};
