/*
 * Draws the halos of point lights, reading depth from one level of a reduced depth chain instead
 * of the g-buffer's own depth. bind sets the cameras, the textures and that level for the pass;
 * draw checks one light and uploads its values, the halo strength and the underwater state. A draw
 * without a successful bind is skipped.
 */
#include "render/materials/c_material_light_omni_volume.h"

#include "render/materials/material_shared_draws.h"

void c_material_light_omni_volume::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_omni_volume");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_omni_volume::bind(const vx_camera* camera, const vx_camera* frame_camera,
                                        const vx_resource_target_multiple* gbuffer,
                                        const vx_resource_target* water_depth,
                                        const vx_resource_target_base* depth_chain,
                                        std::int32_t mip_level) const
{
    if (camera == nullptr || frame_camera == nullptr || gbuffer == nullptr || water_depth == nullptr ||
        depth_chain == nullptr)
    {
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[1], camera->view_projection);
    material_upload::matrix(uniforms[2], material_inverse(frame_camera->view_projection));
    material_upload::integer(uniforms[3], mip_level);
    // The sampler units are written out singly because the uniform order differs from the unit
    // order: "texture_depth" is index 7 but takes unit 1, while indices 5 and 6 take units 2 and
    // 3. A loop over the indices would pair them wrongly.
    material_upload::integer(uniforms[4], 0);
    material_upload::integer(uniforms[7], 1);
    material_upload::integer(uniforms[5], 2);
    material_upload::integer(uniforms[6], 3);
    light_bind_unit(0, light_gbuffer_texture(*gbuffer, 0));
    // The chain keeps its depth in a colour texture, hence the colour accessor.
    light_bind_unit(1, material_colour_texture(*depth_chain));
    light_bind_unit(2, light_gbuffer_texture(*gbuffer, 1));
    light_bind_unit(3, water_depth->depth().texture);
    material_upload::vec3d(uniforms[10], frame_camera->transform.translation());
    // The direction comes from the drawing camera, unlike the position above, which is
    // frame_camera's.
    material_upload::vec3(uniforms[11], camera->axis_z);
    return true;
}

void c_material_light_omni_volume::draw(const vx_resource_geometry& mesh, const vx_mat4& world,
                                        const vx_vec3& position,
                                        const c_render_queue::omni_light_entry& light, float halo_factor,
                                        std::uint8_t underwater) const
{
    if (!began() || !light_values_drawable("omni halo", position, light.radius, light.color))
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::vec4(uniforms[8], position.x, position.y, position.z, light.radius);
    material_upload::vec3(uniforms[9], light.color);
    material_upload::integer(uniforms[15], light.flag != 0 ? 1 : 0);
    material_upload::scalar(uniforms[14], halo_factor);
    // The light carries two fog densities: material_values[0] feeds "fog_density" and
    // material_values[1] feeds "fog_density_water". Both are uploaded whatever the underwater
    // state.
    material_upload::scalar(uniforms[12], light.material_values[0]);
    material_upload::scalar(uniforms[13], light.material_values[1]);
    material_upload::integer(uniforms[16], underwater);
    material_draw_light_mesh(mesh, attributes[0]);
}
