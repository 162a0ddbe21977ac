/*
 * Draws one map mesh with one texture and a set of per-mesh values. Draw writes neither the
 * view-projection in slot 0 nor the sampler in slot 2, so both must already be set when it is
 * called.
 */
#include "render/materials/c_material_map_environment.h"

#include "render/materials/blended_draws.h"

void c_material_map_environment::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "map_environment");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_map_environment::draw(const vx_resource_geometry& geometry,
                                      const vx_resource_texture* texture, const vx_mat4& world,
                                      const map_environment_values& values) const
{
    // A range count of 0 means the mesh has nothing to draw yet, and leaving here keeps the
    // uniforms and the texture binding untouched.
    if (!began() || texture == nullptr || material_range_count(geometry, 0, 0) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    material_upload::integer(uniforms[3], values.render_mode);
    material_upload::scalar(uniforms[4], blended_finite(values.time_factor));
    material_upload::scalar(uniforms[5], blended_finite(values.season_factor));
    material_upload::scalar(uniforms[6], blended_finite(values.daytime_factor));
    material_upload::vec2(uniforms[7], blended_finite(values.sample_position.x),
                          blended_finite(values.sample_position.y));
    const vx_gl_table& g = gl();
    // Binding acts on the active unit, so unit 0 is selected first; an earlier draw may have left
    // another one active.
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, texture->name());
    // The vertices hold colour before uv, but the attributes are listed as position, uv, colour.
    // The roles make the match, so attributes[1] reads uv and attributes[2] colour.
    material_draw_range(geometry, 0, 0, blended_layouts::pos_clr_uv_24,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::uv},
                         {attributes[2], e_vertex_role::colour}});
}
