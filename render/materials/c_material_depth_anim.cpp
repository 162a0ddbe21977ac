/*
 * Creates one of two skinned depth programs, chosen by the flag, and resolves its handles by name.
 */
#include "render/materials/c_material_depth_anim.h"

void c_material_depth_anim::init(vx_resource_manager& manager, bool full)
{
    program = material_create_program(manager, full ? "depth_anim" : "depth_anim_cheap");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}
