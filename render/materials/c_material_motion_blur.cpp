/*
 * Blurs a source image with one quad, using the g-buffer's velocity and depth. Bind opens the
 * program, fixes the sampler units and steps the jitter. Draw then supplies the targets and their
 * size, so one bind can serve several draws with the same jitter.
 */
#include "render/materials/c_material_motion_blur.h"

#include "engine/core/random.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

void c_material_motion_blur::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "motion_blur");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    last_random = 0.0f;
}

bool c_material_motion_blur::bind(const vx_camera& camera)
{
    // A failed begin returns before the jitter is touched, so only binds that succeed advance the
    // sequence.
    if (!begin())
    {
        return false;
    }
    material_upload::integer(uniforms[1], 0);
    material_upload::integer(uniforms[2], 1);
    material_upload::integer(uniforms[3], 3);
    material_upload::matrix(uniforms[0], camera.view_projection);
    const bool fresh = jitter.refresh;
    if (fresh)
    {
        // The mask keeps 15 bits, 0 to 32767, so the result runs from 0 to 1 with both ends
        // included; 16384 gives about 0.5.
        last_random = static_cast<float>(random_next() & 0x7FFFu) / 32767.0f;
    }
    // The low bit is read before the counter grows. From the start, bind one sends x = 0 and
    // raises the counter to 1, binds two and three send 1, and the raise in bind three makes bind
    // four send 0.
    const std::uint32_t x = jitter.counter & 1u;
    if (fresh)
    {
        ++jitter.counter;
    }
    material_upload::vec2(uniforms[5], static_cast<float>(x), last_random);
    jitter.refresh = !jitter.refresh;
    return true;
}

void c_material_motion_blur::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                                  const vx_resource_target* source,
                                  const vx_resource_target_multiple* gbuffer) const
{
    if (!began() || source == nullptr || gbuffer == nullptr)
    {
        return;
    }
    material_upload::vec2(uniforms[4], static_cast<float>(source->width()),
                          static_cast<float>(source->height()));
    light_bind_unit(0, source->colour().texture);
    light_bind_unit(1, post_velocity_texture(*gbuffer));
    light_bind_unit(3, gbuffer->depth().texture);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
