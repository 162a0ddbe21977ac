/*
 * Stateless helpers that the full-screen passes call while binding: they begin a material, upload
 * its uniforms, attach textures and turn unusable numbers into usable ones.
 */
#include "render/materials/post_material_common.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "render/materials/light_material_common.h"

#include <algorithm>
#include <cmath>
#include <string>

bool post_bind_diffuse(const vx_material& material, const vx_camera& camera,
                       const vx_program_binding* view_projection, const vx_program_binding* diffuse)
{
    // Uniforms are uploaded only once the material has begun; on failure nothing is sent.
    if (!material.begin())
    {
        return false;
    }
    material_upload::matrix(view_projection, camera.view_projection);
    // Only the unit number is set here; the caller still has to bind its texture to unit 0 before
    // drawing.
    material_upload::integer(diffuse, 0);
    return true;
}

void post_bind_sampler(const vx_program_binding* sampler, std::int32_t unit, gl_uint texture)
{
    material_upload::integer(sampler, unit);
    light_bind_unit(unit, texture);
}

float post_inverse_side(std::uint32_t pixels)
{
    // A side of 0 counts as 1 and gives 1.0 instead of infinity; 128 gives 0.0078125.
    return 1.0f / static_cast<float>(std::max<std::uint32_t>(pixels, 1));
}

float post_finite_or(const char* name, float value, float fallback)
{
    // Rejects NaN and both infinities; any finite value passes unchanged, negative ones included.
    if (std::isfinite(value))
    {
        return value;
    }
    rate_limited_log& log = console_rate_limited_log();
    log.write("post", std::string("post-processing value ") + name + " is not finite; its default is sent");
    return fallback;
}

gl_uint post_velocity_texture(const vx_resource_target_multiple& gbuffer)
{
    return light_gbuffer_texture(gbuffer, 2);
}
