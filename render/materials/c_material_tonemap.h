#pragma once
// c_material_tonemap: the image's last pass: exposure and a filmic curve, the bloom levels added,
// contrast, colour mode, vignette and film grain by the queue's parameters. "tonemap".

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"
#include "render/queue/render_frame_parameters.h"

class c_material_tonemap : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    // After "mat_view_proj", "texture_diffuse" and the five bloom samplers.
    static constexpr std::array<const char*, 13> parameter_names{
        "color_mode",        "color_mode_factor", "has_film_grain",
        "vignette_mode",     "vignette_color",    "vignette_distance_threshold",
        "vignette_strength", "grain_strength",    "contrast",
        "noise_offset",      "screen_aspect",     "exposure",
        "is_bloom_enabled"};
    static constexpr std::uint32_t bloom_levels = 5;
    static constexpr std::size_t uniform_count = 2 + bloom_levels + 13;

    void init(vx_resource_manager& manager);
    // Every value as it is but for a non-finite float, which goes as the queue's default.
    bool bind(const vx_camera& camera, const render_tonemap_parameters& parameters, float aspect) const;
    // Unit 0 the source's colour; bloom level i (of the first five, null ones skipped) on unit i + 1;
    // "is_bloom_enabled" 1 when any was bound. Nothing without a source.
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_resource_target* source,
              const vx_ring_array<const vx_resource_target*>& bloom) const;

    // Handles of the uniform at registration position i: 0 "mat_view_proj", 1 "texture_diffuse",
    // 2 to 6 the bloom samplers, then the parameters.
    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, uniform_count> uniforms{};
    // The bloom samplers' names, which their slots point to: they live as long as the material.
    vx_string strings[bloom_levels];
};
