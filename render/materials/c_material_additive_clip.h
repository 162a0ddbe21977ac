#pragma once
// c_material_additive_clip: glowing meshes cut by a plane (what lies below it is not drawn).
// "additive" with "CLIP_PLANE" "1".

#include "engine/core/math/geometry.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_additive_clip : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_color_in"};
    static constexpr std::array<const char*, 6> uniform_names{
        "mat_world", "mat_view_proj", "override_color", "additive_factor", "is_override_color", "clip_plane"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera) const;
    // As the plain additive draw, then "clip_plane" = (normal x, y, z, distance as float).
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, bool override_colour, std::uint32_t colour, float additive_factor,
              const vx_plane& plane) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
};
