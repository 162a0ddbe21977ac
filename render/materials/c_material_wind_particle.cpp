/*
 * Draws wind strips in two steps: bind uploads the pass's camera, wind, sky colour and tick
 * values, and draw binds one texture and submits the indices. The uniform indices 0 to 5 follow
 * the order of uniform_names in the header.
 */
#include "render/materials/c_material_wind_particle.h"

#include "render/materials/blended_draws.h"

void c_material_wind_particle::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "wind_particle");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_wind_particle::bind(const vx_camera& camera, float wind_factor, const vx_vec3& sky_colour,
                                    std::int32_t max_tick, const vx_vec3d& graphics_offset) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[0], camera.view_projection);
        // Points the diffuse sampler at unit 0, where draw binds the texture.
        material_upload::integer(uniforms[1], 0);
        material_upload::scalar(uniforms[2], blended_finite(wind_factor));
        material_upload::vec3(uniforms[3], sky_colour);
        material_upload::integer(uniforms[4], max_tick);
        material_upload::vec3d(uniforms[5], graphics_offset);
    }
}

void c_material_wind_particle::draw(const vx_resource_geometry& geometry, const vx_resource_texture* texture,
                                    std::uint32_t index_count) const
{
    // All checks come before the first GL call, so a skipped draw leaves the active unit and its
    // texture as they were.
    if (!began() || texture == nullptr || index_count == 0 ||
        material_range_count(geometry, 0, index_count) == 0)
    {
        return;
    }
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, texture->name());
    // Pairs each attribute slot with its role in the 44-byte vertex; the slots follow the order of
    // attribute_names.
    material_draw_range(geometry, 0, index_count, blended_layouts::pos_uv_normal_binormal_44,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::uv},
                         {attributes[2], e_vertex_role::normal},
                         {attributes[3], e_vertex_role::binormal}});
}
