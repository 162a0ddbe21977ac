/*
 * Lights the scene one point light at a time from the g-buffer. bind loads what the lights of a
 * pass share: cameras, textures, sky and water colours and a per-bind random offset. draw then
 * checks a single light's values, uploads them and draws its mesh, so many draws can follow one
 * bind.
 */
#include "render/materials/c_material_light_omni.h"

#include "render/materials/material_shared_draws.h"

void c_material_light_omni::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_omni");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_omni::bind(const vx_camera* camera, const vx_camera* frame_camera,
                                 const vx_resource_target_multiple* gbuffer,
                                 const vx_resource_target* water_depth, const vx_vec3& underwater_colour,
                                 const vx_vec3& sky_horizon, const vx_vec3& sky_zenith,
                                 std::uint8_t underwater) const
{
    if (camera == nullptr || frame_camera == nullptr || gbuffer == nullptr || water_depth == nullptr)
    {
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    // camera projects the light's mesh, while the inverse matrix and the camera position both come
    // from frame_camera and must stay a pair.
    material_upload::matrix(uniforms[1], camera->view_projection);
    material_upload::matrix(uniforms[2], material_inverse(frame_camera->view_projection));
    // Indices 3 to 6 are the normal, depth, colour and water depth samplers, so the binds below
    // must keep that order for units 0 to 3.
    for (std::int32_t unit = 0; unit < 4; ++unit)
    {
        material_upload::integer(uniforms[3 + static_cast<std::size_t>(unit)], unit);
    }
    light_bind_unit(0, light_gbuffer_texture(*gbuffer, 0));
    light_bind_unit(1, gbuffer->depth().texture);
    light_bind_unit(2, light_gbuffer_texture(*gbuffer, 1));
    light_bind_unit(3, water_depth->depth().texture);
    material_upload::vec3d(uniforms[9], frame_camera->transform.translation());
    material_upload::integer(uniforms[15], underwater);
    material_upload::vec3(uniforms[12], sky_horizon);
    material_upload::vec3(uniforms[13], sky_zenith);
    material_upload::vec3(uniforms[14], underwater_colour);
    // This is reached only on success, so a refused bind leaves the timer where it was.
    const float t = timer.next();
    material_upload::vec2(uniforms[16], t, t);
    return true;
}

void c_material_light_omni::draw(const vx_resource_geometry& mesh, const vx_mat4& world,
                                 const vx_vec3& position, const c_render_queue::omni_light_entry& light) const
{
    if (!began() || !light_values_drawable("omni", position, light.radius, light.color))
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    // The position is a separate argument because the mesh may be the screen mesh, whose matrix
    // need not hold the light's place. A light at (1, 2, 3) with radius 8 uploads as (1, 2, 3, 8).
    material_upload::vec4(uniforms[7], position.x, position.y, position.z, light.radius);
    material_upload::vec3(uniforms[8], light.color);
    material_upload::scalar(uniforms[10], light.material_values[0]);
    material_upload::integer(uniforms[11], light.flag != 0 ? 1 : 0);
    material_draw_light_mesh(mesh, attributes[0]);
}
