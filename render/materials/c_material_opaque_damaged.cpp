/*
 * Draws damaged meshes with the opaque family's matrices plus a noise texture. init builds the
 * program, bind begins it and attaches the noise, and draw uploads the object's values and issues
 * the range. The texture is set once per bind, so meshes drawn under one bind share it.
 */
#include "render/materials/c_material_opaque_damaged.h"

#include "render/materials/material_shared_draws.h"

void c_material_opaque_damaged::init(vx_resource_manager& manager,
                                     const c_persistent_data_graphics::data& settings)
{
    velocity_enabled = opaque_family_init(*this, manager, "opaque_damaged", attribute_names, attributes,
                                          uniform_names, uniforms, settings, {{"CLIP_PLANE", "0"}});
}

void c_material_opaque_damaged::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
                                     const vx_resource_texture* noise) const
{
    // The sampler is set only if the family bind succeeded; otherwise there is no begun program to
    // receive it.
    if (opaque_family_bind(*this, uniforms, camera, previous, next))
    {
        bind_sampler(uniforms[10], 0, noise != nullptr ? noise->name() : 0);
    }
}

void c_material_opaque_damaged::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                     std::uint32_t count, const vx_mat4& world, const vx_mat4& world_previous,
                                     const vx_mat4& world_next, float light_factor, std::uint32_t colour,
                                     bool preview, bool force_colour, bool disable_colour_replace) const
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
    // The light factor goes to slot 11 because slot 10 is the noise sampler, which bind has
    // already set.
    material_upload::scalar(uniforms[11], light_factor);
    material_draw_pos_clr_normal(geometry, first, count, attributes[0], attributes[1], attributes[2]);
}
