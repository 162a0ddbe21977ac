#include "render/materials/c_material_bubbles.h"

void c_material_bubbles::init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "bubbles");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    velocity_enabled = material_add_velocity_define(*program, settings);
    material_add_gbuffer_outputs(*program, velocity_enabled);
}

void c_material_bubbles::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const
{
    if (!begin())
    {
        return;
    }
    material_upload_views(uniforms[0], uniforms[1], uniforms[2], camera.view_projection, previous, next);
}

void c_material_bubbles::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                              const vx_mat4& world, std::uint32_t colour) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[3], world);
    material_upload::colour_word(uniforms[4], colour);
    material_draw_range(geometry, first, count, material_layouts::pos_12,
                        {{attributes[0], e_vertex_role::position}});
}
