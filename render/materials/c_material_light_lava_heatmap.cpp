/*
 * Draws ranges of lava meshes into the heat map, using the vertex colours and normals and one
 * intensity per draw. bind sets the heat map camera and a g-buffer texture once, and each draw
 * that follows supplies a world matrix, an intensity and an index range.
 */
#include "render/materials/c_material_light_lava_heatmap.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"

void c_material_light_lava_heatmap::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_lava_heatmap");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_lava_heatmap::bind(const vx_camera* heatmap_camera,
                                         const vx_resource_target_multiple* gbuffer) const
{
    // Without the reset, draws after a refused bind would go on with the state of the previous
    // one.
    if (heatmap_camera == nullptr || gbuffer == nullptr)
    {
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[1], heatmap_camera->view_projection);
    light_bind_unit(0, light_gbuffer_texture(*gbuffer, 0));
    return true;
}

void c_material_light_lava_heatmap::draw(const vx_resource_geometry& mesh, std::uint32_t first,
                                         std::uint32_t count, const vx_mat4& world, float intensity) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::scalar(uniforms[2], intensity);
    // The attributes are passed as position, colour, normal, matching attribute_names.
    material_draw_pos_clr_normal(mesh, first, count, attributes[0], attributes[1], attributes[2]);
}
