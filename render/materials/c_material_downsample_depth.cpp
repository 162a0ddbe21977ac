/*
 * Draws a screen quad that samples a depth texture. bind sets the matrices and sampler unit and
 * reports whether the material began; the two draw methods differ only in where they take the
 * depth texture from, then share draw_depth. The texture is bound per draw, so one bind can serve
 * several sources.
 */
#include "render/materials/c_material_downsample_depth.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"

void c_material_downsample_depth::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "downsample_depth");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_downsample_depth::bind(const vx_camera& camera, const vx_camera& frame_camera) const
{
    if (!begin())
    {
        return false;
    }
    // Two cameras are in play: the projection comes from the frame's camera, the view-projection
    // from the camera that places the quad.
    material_upload::matrix(uniforms[0], frame_camera.projection);
    material_upload::matrix(uniforms[1], camera.view_projection);
    // Points the sampler at unit 0, the unit draw_depth binds to; the two numbers must agree.
    material_upload::integer(uniforms[2], 0);
    return true;
}

void c_material_downsample_depth::draw_from_target(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                                                   const vx_resource_target* target) const
{
    if (began() && target != nullptr)
    {
        draw_depth(quad, target->depth().texture);
    }
}

void c_material_downsample_depth::draw_from_gbuffer(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                                                    const vx_resource_target_multiple* gbuffer) const
{
    if (began() && gbuffer != nullptr)
    {
        draw_depth(quad, gbuffer->depth().texture);
    }
}

void c_material_downsample_depth::draw_depth(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                                             gl_uint depth) const
{
    material_upload::integer(uniforms[3], -1);
    light_bind_unit(0, depth);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
