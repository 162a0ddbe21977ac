/*
 * Lights the screen with one quad: bind checks its inputs, starts the program and uploads the
 * state, and draw submits the quad if that worked. Texture units are fixed: 0 and 1 for g-buffer
 * colour textures, 2 for its depth, 3 for occlusion, 4 for the shadow atlas and 5 for water depth.
 * The occlusion choice made in init decides both what the program is built with and which inputs
 * bind requires.
 */
#include "render/materials/c_material_light.h"

#include "render/materials/light_material_common.h"

#include <string>

void c_material_light::init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "light");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    // The quality goes in as decimal text, so a setting of 2 defines SHADOW_QUALITY as "2".
    program->add_fragment_define("SHADOW_QUALITY",
                                 vx_string(std::to_string(settings.shadow_quality).c_str()));
    // Stored rather than read again later, so bind stays in step with the define until init runs
    // anew.
    ssao_enabled = settings.ssao_quality != 0;
    program->add_fragment_define("ENABLE_SSAO", ssao_enabled ? "1" : "0");
    material_register_uniforms(*program, late_uniform_names, late_uniforms);
}

bool c_material_light::bind(const directional_light_inputs& in) const
{
    // The occlusion target may be null only while ssao_enabled is false. water_depth is not tested
    // here, as bind_targets handles its absence.
    const bool present = in.screen_camera != nullptr && in.frame_camera != nullptr &&
                         in.main_light_camera != nullptr && in.shadow_atlas != nullptr &&
                         in.gbuffer != nullptr && (in.ssao != nullptr || !ssao_enabled);
    if (!present)
    {
        // Stops draw from reusing the state of an earlier successful bind.
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[0], in.screen_camera->view_projection);
    // This inverse comes from frame_camera, as do the position and near and far planes in
    // bind_lighting; screen_camera only supplies the quad's own matrix above.
    material_upload::matrix(uniforms[1], material_inverse(in.frame_camera->view_projection));
    material_upload::integer(uniforms[2], 0);
    material_upload::integer(uniforms[3], 1);
    material_upload::integer(uniforms[4], 2);
    material_upload::integer(uniforms[6], 5);
    material_upload::vec3(late_uniforms[0], in.camera_world);
    material_upload::vec3d(late_uniforms[1], in.graphics_offset);
    bind_targets(in);
    bind_lighting(in);
    return true;
}

// Dereferences the g-buffer, atlas and occlusion pointers without testing them, so it may run only
// after the check in bind.
void c_material_light::bind_targets(const directional_light_inputs& in) const
{
    light_bind_unit(0, light_gbuffer_texture(*in.gbuffer, 0));
    light_bind_unit(1, light_gbuffer_texture(*in.gbuffer, 1));
    light_bind_unit(2, in.gbuffer->depth().texture);
    if (ssao_enabled)
    {
        material_upload::integer(uniforms[5], 3);
        light_bind_unit(3, in.ssao->colour().texture);
    }
    if (in.water_depth != nullptr)
    {
        light_bind_unit(5, in.water_depth->depth().texture);
    }
    material_upload::vec4(uniforms[7], in.cascades[0].far_distance, in.cascades[1].far_distance,
                          in.cascades[2].far_distance, in.cascades[3].far_distance);
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Cascades 0 to 3 land in uniforms 8 to 11, directly before the shadow sampler at 12; the
        // names in the header have to keep that order.
        material_upload::matrix(uniforms[8 + i], in.cascades[i].world_to_shadow);
    }
    material_upload::integer(uniforms[12], 4);
    // The atlas has its own bind helper, separate from the one used for the other units.
    light_bind_shadow_unit(4, in.shadow_atlas->depth().texture);
}

void c_material_light::bind_lighting(const directional_light_inputs& in) const
{
    material_upload::vec3d(uniforms[13], in.frame_camera->transform.translation());
    material_upload::scalar(uniforms[14], in.frame_camera->near_plane);
    material_upload::scalar(uniforms[15], in.frame_camera->far_plane);
    material_upload::vec3(uniforms[16], in.main_light_camera->axis_z);
    material_upload::vec3(uniforms[17], in.light_colour);
    material_upload::scalar(uniforms[18], in.light_intensity);
    material_upload::vec3(uniforms[19], in.sky_horizon);
    material_upload::vec3(uniforms[20], in.sky_zenith);
    material_upload::colour_word(uniforms[21], in.ambient_low);
    material_upload::colour_word(uniforms[22], in.ambient_high);
    material_upload::scalar(uniforms[23], in.fog_density);
    material_upload::rand_offset(uniforms[24]);
    material_upload::scalar(uniforms[25], in.ash_density);
    material_upload::vec3(uniforms[26], in.ash_colour);
    material_upload::integer(uniforms[27], in.underwater);
    material_upload::vec3(uniforms[28], in.underwater_colour);
    // A per-bind value from the caller, separate from ssao_enabled, which was fixed when the
    // program was set up.
    material_upload::integer(uniforms[29], in.ssao_flag);
}

void c_material_light::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad) const
{
    if (began())
    {
        material_draw_screen_quad(quad, attributes[0], attributes[1]);
    }
}
