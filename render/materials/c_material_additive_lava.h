#pragma once
// c_material_additive_lava: lava's glow: the vertex colour pulsing over time, times the additive factor,
// dimmed by ash and fog. "additive_lava".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_additive_lava : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 6> uniform_names{"mat_world", "mat_view_proj", "additive_factor",
                                                              "time",      "ash_density",   "fog_density"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera) const;
    // Non-finite values go as 0.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, float additive_factor, float ash_density, float fog_density,
              float time) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
};
