/*
 * Uploads the tone mapping parameters and draws the final quad from a source image and up to five
 * bloom levels. init fills one handle table by slot number, bind sends the parameters with
 * fallbacks for non-finite floats, and draw attaches the textures and tells the shader whether
 * there is bloom. The slot numbers tie the three together, so they must follow the registration
 * order.
 */
#include "render/materials/c_material_tonemap.h"

#include "engine/core/random.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

#include <cstdio>

namespace
{
// Positions in the uniform table.
enum tonemap_slot : std::size_t
{
    slot_view_projection = 0,
    slot_diffuse = 1,
    // First of five consecutive slots, 2 to 6, one for each bloom level.
    slot_bloom = 2,
    // From here the slots run parallel to parameter_names: entry i has slot 7 + i, so "exposure",
    // entry 11, is slot 18. A new parameter needs the same place in both lists.
    slot_color_mode = 7,
    slot_color_mode_factor,
    slot_film_grain,
    slot_vignette_mode,
    slot_vignette_color,
    slot_vignette_threshold,
    slot_vignette_strength,
    slot_grain_strength,
    slot_contrast,
    slot_noise_offset,
    slot_screen_aspect,
    slot_exposure,
    slot_bloom_enabled,
};
} // namespace

void c_material_tonemap::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "tonemap");
    material_register_attributes(*program, attribute_names, attributes);
    uniforms[slot_view_projection] = program->add_uniform("mat_view_proj");
    uniforms[slot_diffuse] = program->add_uniform("texture_diffuse");
    for (std::uint32_t i = 0; i < bloom_levels; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "textures_bloom[%u]", i);
        // name ends with each turn of the loop, but the registered slot keeps pointing to its
        // text, so the member string is what gets registered. Changing strings later would break
        // that pointer.
        strings[i] = vx_string(name);
        uniforms[slot_bloom + i] = program->add_uniform(strings[i].c_str());
    }
    for (std::size_t i = 0; i < parameter_names.size(); ++i)
    {
        uniforms[slot_color_mode + i] = program->add_uniform(parameter_names[i]);
    }
}

bool c_material_tonemap::bind(const vx_camera& camera, const render_tonemap_parameters& p, float aspect) const
{
    // The helper takes the place of begin() here; when it fails, no parameter is uploaded.
    if (!post_bind_diffuse(*this, camera, uniforms[slot_view_projection], uniforms[slot_diffuse]))
    {
        return false;
    }
    // A default-made set supplies the fallback values, so they stay equal to the queue's own
    // defaults.
    const render_tonemap_parameters d;
    material_upload::integer(uniforms[slot_color_mode], p.color_mode);
    material_upload::scalar(uniforms[slot_color_mode_factor],
                            post_finite_or("color_mode_factor", p.color_mode_factor, d.color_mode_factor));
    // Any non-zero setting becomes 1.
    material_upload::integer(uniforms[slot_film_grain], p.film_grain != 0 ? 1 : 0);
    material_upload::integer(uniforms[slot_vignette_mode], p.vignette_mode);
    material_upload::colour_word(uniforms[slot_vignette_color], p.vignette_color);
    material_upload::scalar(uniforms[slot_vignette_threshold],
                            post_finite_or("vignette_distance_threshold", p.vignette_distance_threshold,
                                           d.vignette_distance_threshold));
    material_upload::scalar(uniforms[slot_vignette_strength],
                            post_finite_or("vignette_strength", p.vignette_strength, d.vignette_strength));
    material_upload::scalar(uniforms[slot_grain_strength],
                            post_finite_or("grain_strength", p.grain_strength, d.grain_strength));
    material_upload::scalar(uniforms[slot_contrast], post_finite_or("contrast", p.contrast, d.contrast));
    material_upload::scalar(uniforms[slot_exposure], post_finite_or("exposure", p.exposure, d.exposure));
    material_upload::rand_offset(uniforms[slot_noise_offset]);
    material_upload::scalar(uniforms[slot_screen_aspect],
                            post_finite_or("screen_aspect", aspect, d.screen_aspect));
    return true;
}

void c_material_tonemap::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                              const vx_resource_target* source,
                              const vx_ring_array<const vx_resource_target*>& bloom) const
{
    if (!began() || source == nullptr)
    {
        return;
    }
    light_bind_unit(0, source->colour().texture);
    bool any = false;
    // Levels past the fifth are ignored, as they have no slot.
    for (std::uint32_t i = 0; i < bloom.size() && i < bloom_levels; ++i)
    {
        const vx_resource_target* level = bloom.at(i);
        if (level != nullptr)
        {
            // The unit follows the level's index, not the number bound so far: with level 2 null,
            // levels 0, 1 and 3 still go to units 1, 2 and 4. Unit 0 is the source's.
            post_bind_sampler(uniforms[slot_bloom + i], static_cast<std::int32_t>(i + 1),
                              level->colour().texture);
            any = true;
        }
    }
    // Sent with every draw, also as 0, because a uniform keeps its value and a 1 from an earlier
    // draw would otherwise remain.
    material_upload::integer(uniforms[slot_bloom_enabled], any ? 1 : 0);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
