/*
 * Draws smoke whose colour is set per draw and whose light colour and noise texture are set per
 * bind. init must run first to fill the handles; bind then uploads what the draws share, and each
 * draw adds its world matrix and colour.
 */
#include "render/materials/c_material_smoke_disolve.h"

void c_material_smoke_disolve::init(vx_resource_manager& manager,
                                    const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "smoke_flare_disolve");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    velocity_enabled = material_add_velocity_define(*program, settings);
    // The outputs depend on the flag from the line above, so the velocity define has to be settled
    // first.
    material_add_gbuffer_outputs(*program, velocity_enabled);
}

void c_material_smoke_disolve::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
                                    const vx_vec3& main_light, const vx_resource_texture* noise) const
{
    if (!begin())
    {
        return;
    }
    material_upload_views(uniforms[0], uniforms[1], uniforms[2], camera.view_projection, previous, next);
    material_upload::vec3(uniforms[5], main_light);
    // A null noise binds texture name 0, so unit 0 does not keep a texture from an earlier
    // material.
    bind_sampler(uniforms[6], 0, noise != nullptr ? noise->name() : 0);
}

void c_material_smoke_disolve::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                    std::uint32_t count, const vx_mat4& world, std::uint32_t colour) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[3], world);
    material_upload::colour_word(uniforms[4], colour);
    // Attributes follow the order of attribute_names, not that of the layout; the role beside each
    // handle makes the match.
    material_draw_range(geometry, first, count, material_layouts::pos_clr_uv_normal_36,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::normal},
                         {attributes[2], e_vertex_role::colour},
                         {attributes[3], e_vertex_role::uv}});
}
