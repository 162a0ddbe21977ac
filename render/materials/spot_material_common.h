#pragma once
// What the spot light and spot volume materials share: the 1 x 1 white profile that stands in for a
// profile texture not held or not loaded yet, and the entry's shadow target when its holder holds one.

#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/gpu/vx_resource_texture.h"
#include "render/queue/c_render_queue.h"

// A 1 x 1 white texture of its own (no path, nearest filtering) through set_pixels; made on the GPU
// with the manager's next processing and released with its other resources.
[[nodiscard]] vx_resource_texture* spot_make_white_profile(vx_resource_manager& manager);

// The GL name of the entry's profile texture; the white profile's when the holder holds none or its
// texture is not loaded yet.
[[nodiscard]] gl_uint spot_profile_texture(const c_render_queue::spot_light_entry& light,
                                           const vx_resource_texture* white);

// The entry's shadow target; null when the holder is absent, empty or holds no target.
[[nodiscard]] const vx_resource_target* spot_shadow_target(const c_render_queue::spot_light_entry& light);

// Whether the light is drawn: a shadow target held, a finite angle (a rate-limited line when either
// fails) and finite, non-negative values (the light values check).
[[nodiscard]] bool spot_light_drawable(const char* kind, const c_render_queue::spot_light_entry& light,
                                       const vx_mat4& world);
