#pragma once
// What the full-screen passes share: the bind of the one-texture passes (bloom filter, occlusion
// blur, FXAA), finite sizes from targets, finite tone-mapping values and the g-buffer's velocity.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

#include <cstdint>

// Begins the material, "mat_view_proj" from the camera and "texture_diffuse" = 0. False when the
// material has no usable program.
bool post_bind_diffuse(const vx_material& material, const vx_camera& camera,
                       const vx_program_binding* view_projection, const vx_program_binding* diffuse);

// Sampler uniform = unit, the unit made active and the texture bound there.
void post_bind_sampler(const vx_program_binding* sampler, std::int32_t unit, gl_uint texture);

// One over a target side, taken as at least 1 pixel.
[[nodiscard]] float post_inverse_side(std::uint32_t pixels);

// The value when finite, else the fallback (rate-limited log line naming the value).
[[nodiscard]] float post_finite_or(const char* name, float value, float fallback);

// The texture of g-buffer attachment 2 (velocity), 0 when the g-buffer has only two attachments.
[[nodiscard]] gl_uint post_velocity_texture(const vx_resource_target_multiple& gbuffer);
