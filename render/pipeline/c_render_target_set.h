#pragma once
// c_render_target_set: the render targets of one view size and the settings they were made for.
// render_targets_create fills it once; the resource manager owns and frees the targets.

#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vx_resource_target.h"

#include <array>
#include <cstdint>

class c_render_target_set
{
public:
    c_render_target_set() = default;
    ~c_render_target_set() = default;
    c_render_target_set(const c_render_target_set&) = delete;
    c_render_target_set& operator=(const c_render_target_set&) = delete;

    vx_resource_target_multiple* gbuffer = nullptr;
    vx_resource_target* hdr_a = nullptr;
    vx_resource_target* history = nullptr;
    vx_resource_target* hdr_b = nullptr;
    vx_resource_target* ssao = nullptr;
    vx_resource_target* ssao_blur = nullptr;
    vx_resource_target* volume = nullptr;
    vx_resource_target* volume_blur = nullptr;
    // Only with ocean foam.
    vx_resource_target* depth_copy = nullptr;
    // Five levels each, only with bloom.
    vx_ring_array<vx_resource_target*> bloom_levels;
    vx_ring_array<vx_resource_target*> bloom_blur;
    vx_resource_target_mipmapped* depth_chain = nullptr;
    vx_resource_target* rain_map = nullptr;
    vx_resource_target* water_surface = nullptr;
    vx_resource_target* water_height = nullptr;
    vx_resource_target* shadow_atlas = nullptr;
    std::array<std::int32_t, 4> cascade_sizes{};
    vx_resource_target* heat_map = nullptr;
    vx_resource_target* heat_map_blur = nullptr;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t ocean_foam = 0;
    std::uint8_t motion_blur = 0;
    std::uint8_t bloom = 0;
    // 0 none, 1 FXAA, 2 temporal.
    std::int32_t aa_mode = 0;
    std::int32_t shadow_resolution = 0;
    std::int32_t shadow_quality = 0;
    std::uint8_t ssao_enabled = 0;
    std::uint8_t light_volumes = 0;
    std::uint8_t foam_particles = 0;
    std::int32_t ssao_level = 2;
    std::int32_t volume_divisor = 2;
    std::int32_t volume_samples = 16;
    // The depth-chain level the omni light volumes read.
    std::int32_t omni_volume_mip = 1;
};
