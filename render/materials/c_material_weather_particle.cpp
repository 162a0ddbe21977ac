/*
 * Draws weather particles in two steps: bind uploads what the whole pass shares, and draw adds the
 * world matrix and the depth map for one range. The bare uniform indices follow the order of
 * uniform_names in the header, so reordering that list means changing them here.
 */
#include "render/materials/c_material_weather_particle.h"

void c_material_weather_particle::init(vx_resource_manager& manager,
                                       const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "weather_particle");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    // The result decides which outputs are added next, so the velocity define and the g-buffer
    // outputs agree.
    velocity_enabled = material_add_velocity_define(*program, settings);
    material_add_gbuffer_outputs(*program, velocity_enabled);
}

void c_material_weather_particle::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
                                       const vx_camera& weather_camera, const vx_vec3& colour) const
{
    if (!begin())
    {
        return;
    }
    material_upload_views(uniforms[0], uniforms[1], uniforms[2], camera.view_projection, previous, next);
    material_upload::matrix(uniforms[4], weather_camera.view_projection);
    material_upload::vec3(uniforms[6], colour);
    // The sampler reads unit 0, the unit on which draw binds the depth map.
    material_upload::integer(uniforms[5], 0);
}

void c_material_weather_particle::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                       std::uint32_t count, const vx_resource_target& weather_depth,
                                       const vx_mat4& world) const
{
    // Without a bind that took effect, draw changes no uniform and no texture.
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[3], world);
    const vx_gl_table& g = gl();
    // The unit is selected before the bind, since glBindTexture acts on the active unit; the map
    // stays bound there after the draw.
    g.active_texture(gl_texture_unit(0));
    g.bind_texture(gl_const::texture_2d, weather_depth.depth().texture);
    material_draw_range(geometry, first, count, material_layouts::pos_normal_24,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::normal}});
}
