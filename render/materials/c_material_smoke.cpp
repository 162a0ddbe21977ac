/*
 * Draws smoke with separate world matrices for the current, previous and next frame. init fills
 * the attribute and uniform handles, bind uploads the three view matrices, and draw adds the
 * per-object values before issuing its vertex range. Handles are picked by index, so the name
 * tables must keep the order used here.
 */
#include "render/materials/c_material_smoke.h"

void c_material_smoke::init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "smoke_flare");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    velocity_enabled = material_add_velocity_define(*program, settings);
    // Two outputs only, also with velocity: the shader writes its zero velocity at location 2 itself.
    material_add_gbuffer_outputs(*program, false);
}

// A failed begin() is not reported to the caller; draw makes its own began() test and then does
// nothing.
void c_material_smoke::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const
{
    if (!begin())
    {
        return;
    }
    material_upload_views(uniforms[0], uniforms[1], uniforms[2], camera.view_projection, previous, next);
}

void c_material_smoke::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                            const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next,
                            std::uint32_t colour) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[3], world);
    material_upload::matrix(uniforms[4], world_previous);
    material_upload::matrix(uniforms[5], world_next);
    material_upload::colour_word(uniforms[6], colour);
    // Only position and normal are paired with attributes, although the layout also names a
    // colour: the colour drawn with is the single word uploaded above.
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::normal}});
}
