/*
 * Builds the textured g-buffer program and records its bindings and velocity choice.
 */
#include "render/materials/c_material_opaque_textured.h"

void c_material_opaque_textured::init(vx_resource_manager& manager,
                                      const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "opaque_textured");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    velocity_enabled = material_velocity_enabled(settings);
    // Both stages get the same value, "1" or "0", and the outputs below use the same flag, so the
    // shader and its targets agree on velocity.
    program->add_vertex_define("VELOCITY_ENABLED", velocity_enabled ? "1" : "0");
    program->add_fragment_define("VELOCITY_ENABLED", velocity_enabled ? "1" : "0");
    material_add_gbuffer_outputs(*program, velocity_enabled);
}
