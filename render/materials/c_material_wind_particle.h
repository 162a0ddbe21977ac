#pragma once
// c_material_wind_particle: wind lines: textured strips along their binormal, coloured by the sky,
// fading over their life (the uv's second coordinate against the maximum tick). "wind_particle";
// 44-byte vertices.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_wind_particle : public vx_material
{
public:
    static constexpr std::array<const char*, 4> attribute_names{"vertex_position_in", "vertex_coord0_in",
                                                                "vertex_normal_in", "vertex_binormal_in"};
    static constexpr std::array<const char*, 6> uniform_names{
        "mat_view_proj", "texture_diffuse", "wind_factor", "sky_color", "max_tick", "graphics_offset"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera, float wind_factor, const vx_vec3& sky_colour, std::int32_t max_tick,
              const vx_vec3d& graphics_offset) const;
    // The first `index_count` indices, cut to the geometry's; nothing without a texture, with a count of
    // 0 or with a geometry not made yet.
    void draw(const vx_resource_geometry& geometry, const vx_resource_texture* texture,
              std::uint32_t index_count) const;

    std::array<vx_program_binding*, 4> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
};
