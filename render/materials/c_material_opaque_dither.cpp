/*
 * Draws opaque meshes with a dither opacity, using the same "opaque" program name as
 * c_material_opaque but with "DITHER" set to "1". init builds that variant, bind uploads the
 * camera's matrices, and draw sends the object's values and the range. It takes one override
 * colour where c_material_opaque takes three, so the slot numbers of the two materials differ from
 * 7 on and cannot be copied across.
 */
#include "render/materials/c_material_opaque_dither.h"

#include "render/materials/material_shared_draws.h"

void c_material_opaque_dither::init(vx_resource_manager& manager,
                                    const c_persistent_data_graphics::data& settings)
{
    velocity_enabled =
        opaque_family_init(*this, manager, "opaque", attribute_names, attributes, uniform_names, uniforms,
                           settings, {{"CLIP_PLANE", "0"}, {"DITHER", "1"}});
}

void c_material_opaque_dither::bind(const vx_camera& camera, const vx_mat4& previous,
                                    const vx_mat4& next) const
{
    (void)opaque_family_bind(*this, uniforms, camera, previous, next);
}

void c_material_opaque_dither::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                    std::uint32_t count, const vx_mat4& world, const vx_mat4& world_previous,
                                    const vx_mat4& world_next, float light_factor, std::uint32_t colour,
                                    bool preview, bool force_colour, bool disable_colour_replace,
                                    float dither_opacity) const
{
    if (!began())
    {
        return;
    }
    opaque_family_worlds(uniforms, world, world_previous, world_next);
    material_upload::colour_word(uniforms[6], colour);
    material_upload::boolean(uniforms[7], preview);
    material_upload::boolean(uniforms[8], force_colour);
    material_upload::boolean(uniforms[9], disable_colour_replace);
    // Slot 11 is written before slot 10; the order is free, since each upload goes to its own
    // uniform and all of them precede the draw call.
    material_upload::scalar(uniforms[11], dither_opacity);
    material_upload::scalar(uniforms[10], light_factor);
    material_draw_pos_clr_normal(geometry, first, count, attributes[0], attributes[1], attributes[2]);
}
