/*
 * Draws particle depth with a noise texture: bind sets the view-projection and the noise sampler
 * for the pass, and draw sends a world matrix for each range. Without a begun material both stop
 * before any upload.
 */
#include "render/materials/c_material_depth_particle.h"

void c_material_depth_particle::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "depth_particle");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_depth_particle::bind(const vx_camera& camera, const vx_resource_texture* noise) const
{
    if (!begin())
    {
        return;
    }
    material_upload::matrix(uniforms[0], camera.view_projection);
    // A null noise texture becomes name 0, GL's name for no texture.
    bind_sampler(uniforms[2], 0, noise != nullptr ? noise->name() : 0);
}

void c_material_depth_particle::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                     std::uint32_t count, const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    // Roles are paired with slots explicitly: slot 1 is the normal, although the layout's name
    // puts uv before normal.
    material_draw_range(geometry, first, count, material_layouts::pos_clr_uv_normal_36,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::normal},
                         {attributes[2], e_vertex_role::uv}});
}
