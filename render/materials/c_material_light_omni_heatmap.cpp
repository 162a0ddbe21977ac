/*
 * Draws the spheres of heat sources into the heat map. bind sets the heat map camera and a
 * g-buffer texture for the pass, and draw takes the centre from the world matrix and the radius
 * from the queue entry.
 */
#include "render/materials/c_material_light_omni_heatmap.h"

#include "render/materials/material_shared_draws.h"

void c_material_light_omni_heatmap::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_omni_heatmap");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_omni_heatmap::bind(const vx_camera* heatmap_camera,
                                         const vx_resource_target_multiple* gbuffer) const
{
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

void c_material_light_omni_heatmap::draw(const vx_resource_geometry& sphere, const vx_mat4& world,
                                         const c_render_queue::heat_source_entry& source) const
{
    // Elements 12 to 14 hold the matrix's translation, so the uploaded centre cannot drift from
    // the drawn sphere.
    const vx_vec3 position{world.m[12], world.m[13], world.m[14]};
    // This draw uses no colour, so zeros are passed to satisfy the shared check, leaving position
    // and radius to decide.
    if (!began() || !light_values_drawable("heat source", position, source.radius, {0.0f, 0.0f, 0.0f}))
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::vec4(uniforms[2], position.x, position.y, position.z, source.radius);
    material_draw_light_mesh(sphere, attributes[0]);
}
