#pragma once
// c_material_basic_texture: the frame's textured overlay quads; begun and drawn as the UI's basic
// textured material (the same names in the same order), with its own program "basic_texture".

#include "engine/platform/ui/vx_material_basic_texture.h"

class c_material_basic_texture : public vx_material_basic_texture
{
public:
    void init(vx_resource_manager& manager);
};
