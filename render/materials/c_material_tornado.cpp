/*
 * Draws a funnel from a vertex range and a small description of its place and look. init creates
 * the program and fetches the noise, bind uploads the camera, time and noise for all draws that
 * follow, and draw uploads one funnel's values. Several funnels can thus share one bind.
 */
#include "render/materials/c_material_tornado.h"

#include "render/materials/blended_draws.h"

void c_material_tornado::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "tornado");
    noise_texture = material_get_texture(manager, "graphics/noise/fractal_noise_1.txtr");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    material_add_gbuffer_outputs(*program, false);
}

void c_material_tornado::bind(const vx_camera& camera, float time) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[0], camera.view_projection);
        material_upload::scalar(uniforms[2], blended_finite(time));
        // If the noise was not loaded, texture name 0 is bound in its place.
        bind_sampler(uniforms[7], 0, noise_texture != nullptr ? noise_texture->name() : 0);
    }
}

void c_material_tornado::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                              const tornado_funnel& funnel) const
{
    // The range is tested before the uploads, so an empty one changes no uniform.
    if (!began() || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    material_upload::vec3(uniforms[3], funnel.base);
    material_upload::vec3(uniforms[4], funnel.top);
    material_upload::scalar(uniforms[5], blended_finite(funnel.base_radius));
    material_upload::scalar(uniforms[6], blended_finite(funnel.active_factor));
    // Index 1 is "color" in the name table; the upload order need not follow the indices.
    material_upload::colour_word(uniforms[1], funnel.colour);
    material_draw_range(geometry, first, count, material_layouts::pos_clr_uv_normal_36,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::colour},
                         {attributes[2], e_vertex_role::uv},
                         {attributes[3], e_vertex_role::normal}});
}
