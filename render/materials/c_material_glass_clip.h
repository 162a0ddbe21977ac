#pragma once
// c_material_glass_clip: glass panes cut by a plane. "glass" with "CLIP_PLANE" "1"; the uniforms of
// c_material_glass, then "clip_plane".

#include "engine/core/math/geometry.h"
#include "render/materials/c_material_glass.h"

class c_material_glass_clip : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_normal_in"};

    void init(vx_resource_manager& manager);
    // Takes two values of the thread's generator.
    void bind(const vx_platform_api& platform, const vx_camera& camera, const glass_pass& pass) const;
    // "clip_plane" = (normal x, y, z, distance as float) before the draw.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, std::uint32_t override_colour, const vx_plane& plane) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 12> uniforms{};
    vx_program_binding* clip_plane = nullptr;
};
