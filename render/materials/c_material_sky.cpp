/*
 * Draws the sky dome into the g-buffer. init builds the program, bind uploads the camera's
 * matrices, the two gradient colours and a random offset, and draw adds the dome's three world
 * matrices. The previous and next matrices accompany the current ones in both steps, so camera and
 * dome must be given for the same three moments.
 */
#include "render/materials/c_material_sky.h"

void c_material_sky::init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "sky");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    velocity_enabled = material_add_velocity_define(*program, settings);
    // Uses the flag returned just above, so the velocity output exists only when the shader was
    // given velocity.
    material_add_gbuffer_outputs(*program, velocity_enabled);
}

void c_material_sky::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
                          const vx_vec3& up, const vx_vec3& down) const
{
    if (!begin())
    {
        return;
    }
    material_upload::matrix(uniforms[0], camera.view_projection);
    material_upload::matrix(uniforms[1], previous);
    material_upload::matrix(uniforms[2], next);
    material_upload::vec3(uniforms[6], up);
    material_upload::vec3(uniforms[7], down);
    // Set once per bind, so draws under the same bind share one offset.
    material_upload::rand_offset(uniforms[8]);
}

void c_material_sky::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                          const vx_mat4& world, const vx_mat4& world_previous,
                          const vx_mat4& world_next) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[3], world);
    material_upload::matrix(uniforms[4], world_previous);
    material_upload::matrix(uniforms[5], world_next);
    // The gradient needs no vertex colour, so only position and normal are fed.
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::normal}});
}
