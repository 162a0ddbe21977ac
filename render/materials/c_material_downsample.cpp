/*
 * Creates the program and resolves its attribute and uniform handles, leaving the drawing to
 * callers.
 */
#include "render/materials/c_material_downsample.h"

void c_material_downsample::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "downsample");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}
