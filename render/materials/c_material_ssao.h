#pragma once
// c_material_ssao: ambient occlusion from the depth and normals: samples of a hemisphere kernel around
// each point, turned by a 4 x 4 tile of random directions. "ssao".

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_ssao : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 10> uniform_names{
        "mat_view_proj",        "mat_view",      "mat_proj",      "mat_proj_inverse", "gdepth",
        "gnormal_light_factor", "texture_noise", "sample_kernel", "kernel_size",      "screen_size"};
    static constexpr std::array<std::uint32_t, 3> kernel_sizes{7, 10, 15};
    // The sample-length factor's growth, the float of bits 0x3ECCCCCC (just under 0.4).
    static constexpr std::uint32_t growth_bits = 0x3ECCCCCCu;

    // Builds the kernels and the noise texture from the calling thread's generator, then registers.
    void init(vx_resource_manager& manager);
    // n samples into the emptied array: a direction from three draws ((1, 0, 0) for a zero length),
    // times (draw x 0.95 + 0.05) x (0.6 + growth x (i / n)^2).
    static void build_kernel(vx_ring_array<vx_vec3>& kernel, std::uint32_t samples);
    // 16 texels of a direction (as the kernel's) and a fourth draw, four floats each, into a texture of
    // its own (no path, nearest filtering, repeat) through set_pixels; made on the GPU with the
    // manager's next processing.
    [[nodiscard]] static vx_resource_texture* build_noise_texture(vx_resource_manager& manager);
    // Kernel index by quality: 2 the 10 samples, 3 or 4 the 15, any other the 7.
    [[nodiscard]] static std::size_t kernel_for_quality(std::int32_t quality);

    bool bind(const vx_camera& camera, const vx_camera& frame_camera, float width, float height,
              std::int32_t quality) const;
    // Unit 0 the depth target's colour, unit 1 the g-buffer's attachment 0, unit 2 the noise; nothing
    // without either target.
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_resource_target_multiple* gbuffer,
              const vx_resource_target_base* depth) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 10> uniforms{};
    std::array<vx_ring_array<vx_vec3>, 3> kernels;
    vx_resource_texture* noise_texture = nullptr;
};
