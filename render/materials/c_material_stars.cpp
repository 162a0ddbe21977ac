/*
 * Draws points whose brightness is scaled by a factor given per draw. bind uploads the camera and
 * animation tick shared by the draws, while draw adds the world matrix and factor, after init has
 * filled the handles.
 */
#include "render/materials/c_material_stars.h"

#include "render/materials/blended_draws.h"

void c_material_stars::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "stars");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_stars::bind(const vx_camera& camera, std::int32_t animation_tick) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[1], camera.view_projection);
        material_upload::integer(uniforms[3], animation_tick);
    }
}

void c_material_stars::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                            const vx_mat4& world, float additive_factor) const
{
    // An empty range leaves before the uploads, so the uniforms keep their earlier values.
    if (!began() || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::scalar(uniforms[2], blended_finite(additive_factor));
    material_draw_range(geometry, first, count, blended_layouts::pos_clr_16,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::colour}});
}
