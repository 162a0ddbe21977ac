/*
 * Adds tube lights by drawing one mesh per light over the g-buffer. Bind sends the matrices and
 * the three g-buffer textures once, then draw is called for each light with its two ends, radius
 * and colour.
 */
#include "render/materials/c_material_light_tube.h"

#include "render/materials/material_shared_draws.h"

void c_material_light_tube::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_tube");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_tube::bind(const vx_camera* camera, const vx_camera* frame_camera,
                                 const vx_resource_target_multiple* gbuffer) const
{
    if (camera == nullptr || frame_camera == nullptr || gbuffer == nullptr)
    {
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[1], camera->view_projection);
    // The mesh is projected with camera, but this inverse and the position sent below both come
    // from frame_camera. Those two must stay from the same camera, or they would describe
    // different views.
    material_upload::matrix(uniforms[2], material_inverse(frame_camera->view_projection));
    material_upload::integer(uniforms[3], 0);
    material_upload::integer(uniforms[4], 1);
    material_upload::integer(uniforms[5], 2);
    light_bind_unit(0, gbuffer->depth().texture);
    // The attachment numbers are crossed against the units: gcolor samples unit 1, filled from
    // g-buffer texture 1, while gnormal samples unit 2, filled from texture 0.
    light_bind_unit(1, light_gbuffer_texture(*gbuffer, 1));
    light_bind_unit(2, light_gbuffer_texture(*gbuffer, 0));
    material_upload::vec3d(uniforms[10], frame_camera->transform.translation());
    return true;
}

void c_material_light_tube::draw(const vx_resource_geometry& mesh, const vx_mat4& world,
                                 const c_render_queue::tube_light_entry& light) const
{
    // The check takes one point at a time, so it runs once per end with the same radius and
    // colour. One bad end drops the whole tube.
    if (!began() || !light_values_drawable("tube", light.end_a, light.radius, light.color) ||
        !light_values_drawable("tube", light.end_b, light.radius, light.color))
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::vec3(uniforms[6], light.color);
    material_upload::vec3(uniforms[7], light.end_a);
    material_upload::vec3(uniforms[8], light.end_b);
    material_upload::scalar(uniforms[9], light.radius);
    material_draw_light_mesh(mesh, attributes[0]);
}
