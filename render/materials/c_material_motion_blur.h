#pragma once
// c_material_motion_blur: the image smeared along each pixel's screen velocity, the samples jittered
// by a pair that changes every other bind. "motion_blur".

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

// The jitter shared by every motion-blur material of the process: binds send (0, r), (1, r),
// (1, r'), (0, r'), ... with a fresh r on every other bind.
struct motion_blur_jitter
{
    bool refresh = true;
    std::uint32_t counter = 0;

    // Tests only: back to the start.
    void reset_for_tests()
    {
        refresh = true;
        counter = 0;
    }
};

class c_material_motion_blur : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 6> uniform_names{
        "mat_view_proj", "texture_color", "texture_velocity", "texture_depth", "screen_size", "rand_offset"};

    static inline motion_blur_jitter jitter;

    void init(vx_resource_manager& manager);
    // Samplers: colour 0, velocity 1, depth 3; then the jitter pair.
    bool bind(const vx_camera& camera);
    // Units: 0 the source's colour, 1 velocity (texture 0 without a third attachment: no motion),
    // 3 g-buffer depth. Nothing without either target.
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_resource_target* source,
              const vx_resource_target_multiple* gbuffer) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
    float last_random = 0.0f;
};
