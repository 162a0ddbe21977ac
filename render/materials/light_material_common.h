#pragma once
// What the light materials share: the g-buffer's attachments by role, the checks of a light's values
// before any GL call, and the rand_offset timers that grow by 1/60 on every bind.

#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/vx_resource_target.h"

#include <cstdint>

// Colour attachment k of the g-buffer (0 normals and light factor, 1 colour); null when it has none.
[[nodiscard]] const vx_render_target_attachment*
light_gbuffer_attachment(const vx_resource_target_multiple& gbuffer, std::uint32_t k);
// The texture of attachment k, 0 when it has none.
[[nodiscard]] gl_uint light_gbuffer_texture(const vx_resource_target_multiple& gbuffer, std::uint32_t k);

// A light is drawn only with a finite position, a finite radius above 0 and a finite colour of no
// negative part; otherwise its draw returns before any GL call (rate-limited log line).
[[nodiscard]] bool light_values_drawable(const char* kind, const vx_vec3& position, float radius,
                                         const vx_vec3& colour);

// A process-wide float timer: the value to send, then it grows by the float constant 1/60.
class light_rand_timer
{
public:
    [[nodiscard]] float next()
    {
        const float t = m_value;
        m_value += 1.0f / 60.0f;
        return t;
    }
    // Tests only: back to 0.
    void reset_for_tests() { m_value = 0.0f; }

private:
    float m_value = 0.0f;
};

// Unit n made active with the 2D texture bound there (the sampler uniform is set apart).
void light_bind_unit(std::int32_t unit, gl_uint texture);
// A shadow map's depth texture on the unit, read as plain depth: the shaders compare themselves, so a
// target made with comparison on has it turned off.
void light_bind_shadow_unit(std::int32_t unit, gl_uint texture);
