#pragma once
// c_material_additive: glowing meshes added to the lit image (lights' glowing parts, emissive blocks):
// the vertex colour or the override colour times the additive factor. "additive" with "CLIP_PLANE" "0".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_additive : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_color_in"};
    static constexpr std::array<const char*, 5> uniform_names{
        "mat_world", "mat_view_proj", "is_override_color", "override_color", "additive_factor"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera) const;
    // A non-finite factor goes as 0. An empty range or a geometry not made yet makes no GL call.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, bool override_colour, std::uint32_t colour, float additive_factor) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 5> uniforms{};
};
