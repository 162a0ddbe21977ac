#pragma once
// render_targets_create: fills a target set for one view size and one group of settings, each target
// made pending in the resource manager (created on the GPU at its next frame processing).

#include "render/pipeline/c_render_target_set.h"

#include <cstdint>

class vx_resource_manager;

// The settings a target set is made for.
struct render_target_settings
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::int32_t shadow_resolution = 2;
    std::int32_t shadow_quality = 0;
    std::int32_t volume_divisor = 2;
    bool ocean_foam = false;
    bool bloom = false;
    bool motion_blur = false;
    std::int32_t aa_mode = 0;
    std::int32_t ssao_level = 0;
    bool ssao_enabled = false;
    bool light_volumes = false;
    std::int32_t omni_volume_mip = 1;
    bool foam_particles = false;
};

inline constexpr std::uint32_t render_bloom_level_count = 5;
inline constexpr std::uint32_t render_rain_map_side = 128;
inline constexpr std::uint32_t render_water_height_side = 1024;
inline constexpr std::uint32_t render_heat_map_side = 512;
// The largest side a target is made with; larger sides are cut to it with one line.
inline constexpr std::uint32_t render_target_max_side = 16384;

// The shadow atlas's side: 512 for 0 and 1, 1024, 2048 and 4096 for 2, 3 and 4, 1024 otherwise.
[[nodiscard]] std::uint32_t render_shadow_atlas_side(std::int32_t shadow_resolution);
// A side kept between 1 and the largest; a cut side prints one line naming the target.
[[nodiscard]] std::uint32_t render_target_side(std::uint32_t side, const char* what);

// Records the settings and makes the targets: shadow atlas, hdr_a, hdr_b, history, depth chain,
// ssao, ssao_blur, g-buffer, depth copy (ocean foam), volume, volume_blur, the bloom pairs (bloom),
// rain map, water height, water surface, heat map, heat map blur.
void render_targets_create(c_render_target_set& set, vx_resource_manager& manager,
                           const render_target_settings& settings);
// Hands every target of the set back to the manager and empties the set's pointers.
void render_targets_release(c_render_target_set& set, vx_resource_manager& manager);
