#pragma once
// c_material_stars: the star field's points as near-white dots: the colour's second byte is a random
// tint, the third the brightness; times the additive factor, twinkling with the animation tick.
// "stars"; 16-byte vertices.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_stars : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_color_in"};
    static constexpr std::array<const char*, 4> uniform_names{"mat_world", "mat_view_proj", "additive_factor",
                                                              "animation_tick"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera, std::int32_t animation_tick) const;
    // A non-finite factor goes as 0.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, float additive_factor) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 4> uniforms{};
};
