/*
 * Creates the white noise program, resolves its names into slots and asks the manager for its two
 * textures; the texture pointers are null until init has run.
 */
#include "render/materials/c_material_white_noise.h"

#include "render/materials/material_common.h"

void c_material_white_noise::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "white_noise");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    noise_texture = material_get_texture(manager, "graphics/noise/white_noise.txtr");
    fractal_texture = material_get_texture(manager, "graphics/noise/fractal_noise_0.txtr");
}
