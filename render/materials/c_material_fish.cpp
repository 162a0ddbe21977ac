/*
 * Draws fish through the helpers shared by the opaque materials: they build the program, set the
 * view matrices and set the world matrices, and this class adds the animation and light values.
 * Those values are uploaded on every draw, so each fish can have its own phases.
 */
#include "render/materials/c_material_fish.h"

#include "render/materials/material_shared_draws.h"

void c_material_fish::init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings,
                           bool additive)
{
    is_additive = additive;
    // The variant is fixed when the program is built, through the IS_ADDITIVE define; switching it
    // takes another init. The returned velocity state is kept beside it.
    velocity_enabled = opaque_family_init(*this, manager, "fish", attribute_names, attributes, uniform_names,
                                          uniforms, settings, {{"IS_ADDITIVE", additive ? "1" : "0"}});
}

void c_material_fish::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const
{
    (void)opaque_family_bind(*this, uniforms, camera, previous, next);
}

void c_material_fish::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                           const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next,
                           float light_factor, float animation_scale, float time_phase,
                           float time_phase_offset, float light_phase) const
{
    if (!began())
    {
        return;
    }
    opaque_family_worlds(uniforms, world, world_previous, world_next);
    // Slot 10 is light_factor, the last name in the list; slots 6 to 9 follow in list order.
    material_upload::scalar(uniforms[10], light_factor);
    material_upload::scalar(uniforms[6], animation_scale);
    material_upload::scalar(uniforms[7], time_phase);
    material_upload::scalar(uniforms[8], time_phase_offset);
    material_upload::scalar(uniforms[9], light_phase);
    material_draw_pos_clr_normal(geometry, first, count, attributes[0], attributes[1], attributes[2]);
}
