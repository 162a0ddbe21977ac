/*
 * Draws one flare quad per draw call inside a pass that bind opens. Bind sends what the whole pass
 * shares, the depth sampler and the view-projection, and draw adds the values of the single flare.
 * The numeric slots used here follow the order of uniform_names in the header, so the two have to
 * change together.
 */
#include "render/materials/c_material_light_spot_flare.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

void c_material_light_spot_flare::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_spot_flare");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_spot_flare::bind(const vx_camera& camera,
                                       const vx_resource_target_multiple* gbuffer) const
{
    if (gbuffer == nullptr)
    {
        // Clearing the flag makes the draws that follow return early instead of running on the
        // state of an earlier, successful bind.
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    post_bind_sampler(uniforms[0], 0, gbuffer->depth().texture);
    material_upload::matrix(uniforms[2], camera.view_projection);
    return true;
}

void c_material_light_spot_flare::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_vec3& colour,
                                       const vx_vec3& point, float distance_factor,
                                       const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    material_upload::vec3(uniforms[3], colour);
    material_upload::vec3(uniforms[4], point);
    // The fallback for a non-finite factor is 1, where other materials here fall back to 0.
    material_upload::scalar(uniforms[5], post_finite_or("camera_distance_factor", distance_factor, 1.0f));
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
