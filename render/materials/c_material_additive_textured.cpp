#include "render/materials/c_material_additive_textured.h"

#include "render/materials/blended_draws.h"

void c_material_additive_textured::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "additive_textured");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_additive_textured::bind(const vx_camera& camera) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[2], camera.view_projection);
        material_upload::integer(uniforms[5], 0);
        material_upload::vec3d(uniforms[0], camera.transform.translation());
    }
}

void c_material_additive_textured::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                        std::uint32_t count, const vx_mat4& world,
                                        const vx_resource_texture* texture, const vx_vec3& override_colour,
                                        float additive_factor) const
{
    if (!began() || texture == nullptr || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    material_upload::vec3(uniforms[3], override_colour);
    material_upload::scalar(uniforms[4], blended_finite(additive_factor));
    bind_sampler(uniforms[5], 0, texture->name());
    material_draw_range(geometry, first, count, blended_layouts::pos_clr_uv_24,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::colour},
                         {attributes[2], e_vertex_role::uv}});
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, 0);
}
