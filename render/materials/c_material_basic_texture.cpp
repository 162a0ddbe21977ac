#include "render/materials/c_material_basic_texture.h"

void c_material_basic_texture::init(vx_resource_manager& manager)
{
    load_program(manager, "shaders/basic_texture");
}
