/*
 * Sets up the ocean program and uploads one pass's values to it. init resolves the attribute and
 * uniform names into the slot arrays and fixes the reflection define from the settings; bind then
 * fills those slots from the cameras, the targets and the environment record. The world matrix is
 * the one uniform bind leaves alone, because it changes per mesh and must be set before each draw.
 */
#include "render/materials/c_material_water.h"

void c_material_water::init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "ocean");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    // The flag is read once, here, so a later change to the settings has no effect on this
    // material until init runs again.
    reflection_enabled =
        (settings.graphics_flags & c_persistent_data_graphics::data::flag_ocean_reflections) != 0;
    // The macro is defined in both cases, so shader code has to test its value with #if; an #ifdef
    // would also be true for "0".
    program->add_fragment_define("ENABLE_REFLECTION", reflection_enabled ? "1" : "0");
}

vx_mat4 c_material_water::projection_to_pixel(const vx_mat4& projection, float width, float height)
{
    // The scale goes on the left, so it acts on clip coordinates before the divide by w. With a
    // width of 1280, device x -1 gives -640 + 640 = 0 and x 1 gives 640 + 640 = 1280; the offsets
    // sit in elements 12 and 13, the translation column.
    vx_mat4 scale;
    scale.m[0] = width / 2.0f;
    scale.m[5] = height / 2.0f;
    scale.m[12] = width / 2.0f;
    scale.m[13] = height / 2.0f;
    return vx_mat4::product(scale, projection);
}

void c_material_water::bind(const vx_camera& camera, const vx_camera& light_camera,
                            const vx_resource_target& colour, const vx_resource_target_base& depth,
                            const vx_resource_texture* wave_texture, const environment& values) const
{
    // If begin() declines, no uniform or texture binding is changed.
    if (!begin())
    {
        return;
    }
    const float width = static_cast<float>(colour.width());
    const float height = static_cast<float>(colour.height());
    material_upload::matrix(uniforms[mat_view], camera.view);
    material_upload::matrix(uniforms[mat_proj_to_pixel],
                            projection_to_pixel(camera.projection, width, height));
    material_upload::matrix(uniforms[mat_view_proj], camera.view_projection);
    // Tells the shader whether a wave texture was passed, so a null texture is a valid argument
    // here.
    material_upload::boolean(uniforms[is_scale_height], wave_texture != nullptr);
    material_bind_wave_texture(uniforms[texture_wave_height_scale], uniforms[world_to_texture_scale],
                               uniforms[world_offset], wave_texture, values.world_offset);
    bind_sampler(uniforms[texture_color], 1, colour.colour().texture);
    bind_sampler(uniforms[texture_depth], 2, material_colour_texture(depth));
    material_upload::vec2(uniforms[screen_size], width, height);
    material_upload::vec3(uniforms[sky_color_horizon], values.sky_horizon);
    material_upload::vec3(uniforms[sky_color_zenith], values.sky_zenith);
    material_upload::vec3(uniforms[underwater_color], values.underwater);
    material_upload::scalar(uniforms[fog_density], values.fog_density);
    material_upload::scalar(uniforms[ash_density], values.ash_density);
    material_upload::vec3(uniforms[ash_color], values.ash);
    material_upload::rand_offset(uniforms[rand_offset]);
    material_upload::vec3d(uniforms[camera_position], camera.transform.translation());
    material_upload::vec3(uniforms[light_direction], light_camera.axis_z);
    material_upload::vec3(uniforms[light_color], values.light);
    material_upload::scalar(uniforms[light_intensity_global], values.light_intensity_global);
    material_upload::boolean(uniforms[is_underwater], values.underwater_flag);
    material_upload_wave(
        {uniforms[wave_timer], uniforms[wave_origin], uniforms[wave_magnitude], uniforms[whirlpool_factor]},
        values.wave);
}
