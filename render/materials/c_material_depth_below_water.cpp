/*
 * Draws depth with the water depth texture at hand: bind uploads what the whole view shares, and
 * draw adds a world matrix for each geometry range. Both leave early if the material has not
 * begun, so a draw after a failed bind has no effect.
 */
#include "render/materials/c_material_depth_below_water.h"

void c_material_depth_below_water::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "depth_below_water");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_depth_below_water::bind(const vx_mat4& view_projection, const vx_camera& water_camera,
                                        const vx_resource_target& water_depth) const
{
    if (!begin())
    {
        return;
    }
    material_upload::matrix(uniforms[0], view_projection);
    // The same matrix as slot 0 under its second uniform name; change both together.
    material_upload::matrix(uniforms[1], view_projection);
    material_upload::matrix(uniforms[3], water_camera.view_projection);
    // Inverts the very matrix sent to slot 3, so the pair must come from one camera.
    material_upload::matrix(uniforms[4], material_inverse(water_camera.view_projection));
    bind_sampler(uniforms[5], 0, water_depth.depth().texture);
}

void c_material_depth_below_water::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                        std::uint32_t count, const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[2], world);
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}});
}
