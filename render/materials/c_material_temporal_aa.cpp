/*
 * Blends the current image with a history image in one full-screen pass. init registers the names
 * and fetches a noise texture, bind assigns the sampler units and uploads the camera, and draw
 * attaches the textures to those units. draw takes the history target as given; nothing here swaps
 * or stores it.
 */
#include "render/materials/c_material_temporal_aa.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

void c_material_temporal_aa::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "temporal_aa");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    noise_texture = material_get_texture(manager, "graphics/noise/blue_noise.txtr");
}

bool c_material_temporal_aa::bind(const vx_camera& camera) const
{
    if (!begin())
    {
        return false;
    }
    // Uniforms 1 to 5 are the samplers, so unit u belongs to uniform 1 + u: "texture_color" reads
    // unit 0 and "texture_noise" unit 4. Moving a sampler in the name table breaks this.
    for (std::int32_t unit = 0; unit < 5; ++unit)
    {
        material_upload::integer(uniforms[1 + static_cast<std::size_t>(unit)], unit);
    }
    material_upload::matrix(uniforms[0], camera.view_projection);
    material_upload::rand_offset(uniforms[8]);
    return true;
}

void c_material_temporal_aa::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                                  const vx_resource_target* current,
                                  const vx_resource_target_multiple* gbuffer,
                                  const vx_resource_target* history) const
{
    if (!began() || current == nullptr || gbuffer == nullptr || history == nullptr)
    {
        return;
    }
    light_bind_unit(0, current->colour().texture);
    light_bind_unit(1, post_velocity_texture(*gbuffer));
    light_bind_unit(2, gbuffer->depth().texture);
    light_bind_unit(3, history->colour().texture);
    light_bind_unit(4, noise_texture != nullptr ? noise_texture->name() : 0);
    // The screen size is that of the current target, not of the history.
    material_upload::vec2(uniforms[6], static_cast<float>(current->width()),
                          static_cast<float>(current->height()));
    // Without noise the size goes as 1 x 1 rather than 0, which keeps a division by it finite.
    const float noise_width = noise_texture != nullptr ? static_cast<float>(noise_texture->width()) : 1.0f;
    const float noise_height = noise_texture != nullptr ? static_cast<float>(noise_texture->height()) : 1.0f;
    material_upload::vec2(uniforms[7], noise_width, noise_height);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
