/*
 * Prepares the plant program: names first, then the velocity define, then the outputs.
 */
#include "render/materials/c_material_underwater_plant.h"

#include "render/materials/material_common.h"

void c_material_underwater_plant::init(vx_resource_manager& manager,
                                       const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "underwater_plant");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    velocity_enabled = material_add_velocity_define(*program, settings);
    // The third output must match the define, so both use the flag stored just above.
    material_add_gbuffer_outputs(*program, velocity_enabled);
}
