/*
 * Gives the light materials their g-buffer lookups, a gate on a light's values and the texture
 * binding for their samplers. The lookups answer null or 0 for a missing attachment, and the gate
 * makes no GL call itself, so a draw can stop before it touches any state. Both bind functions
 * leave the given unit active.
 */
#include "render/materials/light_material_common.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"

#include <cmath>
#include <string>

const vx_render_target_attachment* light_gbuffer_attachment(const vx_resource_target_multiple& gbuffer,
                                                            std::uint32_t k)
{
    return k < gbuffer.colours().size() ? &gbuffer.colours().at(k) : nullptr;
}

gl_uint light_gbuffer_texture(const vx_resource_target_multiple& gbuffer, std::uint32_t k)
{
    const vx_render_target_attachment* attachment = light_gbuffer_attachment(gbuffer, k);
    return attachment != nullptr ? attachment->texture : 0;
}

bool light_values_drawable(const char* kind, const vx_vec3& position, float radius, const vx_vec3& colour)
{
    // Infinity would pass the sign tests below, so finiteness is tested apart.
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                        std::isfinite(radius) && std::isfinite(colour.x) && std::isfinite(colour.y) &&
                        std::isfinite(colour.z);
    if (finite && radius > 0.0f && colour.x >= 0.0f && colour.y >= 0.0f && colour.z >= 0.0f)
    {
        return true;
    }
    // A radius of exactly 0 with a valid colour counts as a light switched off: refused like the
    // bad values, but without a log line.
    if (finite && radius == 0.0f && colour.x >= 0.0f && colour.y >= 0.0f && colour.z >= 0.0f)
    {
        return false;
    }
    rate_limited_log& log = console_rate_limited_log();
    log.write("lights", std::string(kind) +
                            " light not drawn: its position, radius or colour is not finite, or "
                            "negative");
    return false;
}

void light_bind_shadow_unit(std::int32_t unit, gl_uint texture)
{
    // The compare mode belongs to the texture bound on the active unit, so the bind comes first;
    // with texture 0 there is nothing to change.
    light_bind_unit(unit, texture);
    if (texture != 0)
        gl().tex_parameteri(gl_const::texture_2d, gl_const::texture_compare_mode, gl_const::none);
}

void light_bind_unit(std::int32_t unit, gl_uint texture)
{
    const vx_gl_table& g = gl();
    g.active_texture(gl_texture_unit(unit));
    g.bind_texture(gl_const::texture_2d, texture);
}
