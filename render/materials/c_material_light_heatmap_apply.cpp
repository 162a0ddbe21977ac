/*
 * Lays the heat map over the screen with a single quad, fed with the same kind of inputs as a
 * light: g-buffer, water depth, sky colours and fog. bind does most of the work and advances the
 * shared timer, while draw adds a fixed light colour, fog density and halo switch, then issues the
 * quad. draw has an effect only after a bind that returned true.
 */
#include "render/materials/c_material_light_heatmap_apply.h"

void c_material_light_heatmap_apply::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_heatmap_apply");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_heatmap_apply::bind(const vx_camera* screen_camera, const vx_camera* frame_camera,
                                          const vx_camera* heatmap_camera,
                                          const vx_resource_target_multiple* gbuffer,
                                          const vx_resource_target* water_depth,
                                          const vx_resource_target* heatmap, const vx_vec3& underwater_colour,
                                          const vx_vec3& sky_horizon, const vx_vec3& sky_zenith,
                                          std::uint8_t underwater) const
{
    if (screen_camera == nullptr || frame_camera == nullptr || heatmap_camera == nullptr ||
        gbuffer == nullptr || water_depth == nullptr || heatmap == nullptr)
    {
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    // Each camera has its own job: screen_camera projects the quad, frame_camera gives the inverse
    // and, further down, the camera position, and heatmap_camera maps world space to the heat map.
    material_upload::matrix(uniforms[1], screen_camera->view_projection);
    material_upload::matrix(uniforms[2], material_inverse(frame_camera->view_projection));
    material_upload::matrix(uniforms[3], heatmap_camera->view_projection);
    // The samplers sit at indices 4 to 8 in unit order: unit 2 goes to uniforms[6], "gcolor", and
    // the g-buffer's texture 1 is bound to unit 2 below.
    for (std::int32_t unit = 0; unit < 5; ++unit)
    {
        material_upload::integer(uniforms[4 + static_cast<std::size_t>(unit)], unit);
    }
    light_bind_unit(0, light_gbuffer_texture(*gbuffer, 0));
    light_bind_unit(1, gbuffer->depth().texture);
    light_bind_unit(2, light_gbuffer_texture(*gbuffer, 1));
    light_bind_unit(3, water_depth->depth().texture);
    light_bind_unit(4, heatmap->colour().texture);
    material_upload::vec3d(uniforms[11], frame_camera->transform.translation());
    material_upload::integer(uniforms[17], underwater);
    material_upload::vec3(uniforms[14], sky_horizon);
    material_upload::vec3(uniforms[15], sky_zenith);
    material_upload::vec3(uniforms[16], underwater_colour);
    // One value serves both components; a second next() would advance the timer again.
    const float t = timer.next();
    material_upload::vec2(uniforms[18], t, t);
    return true;
}

void c_material_light_heatmap_apply::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad) const
{
    if (!began())
    {
        return;
    }
    material_upload::vec3(uniforms[10], {20.0f, 4.0f, 0.0f});
    material_upload::scalar(uniforms[12], 0.0005f);
    material_upload::integer(uniforms[13], 0);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
