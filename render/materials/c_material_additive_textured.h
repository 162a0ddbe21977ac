#pragma once
// c_material_additive_textured: glowing textured meshes: the texture times the vertex colour, tinted by
// the override colour (three floats), times the additive factor. "additive_textured".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_additive_textured : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_coord0_in"};
    static constexpr std::array<const char*, 6> uniform_names{"camera_position", "mat_world",
                                                              "mat_view_proj",   "override_color",
                                                              "additive_factor", "texture_diffuse"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera) const;
    // Unit 0 holds the texture for the draw and nothing after it (unit 0 left active). Without a
    // texture, an empty range or a geometry not made yet: no GL call.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const vx_resource_texture* texture, const vx_vec3& override_colour,
              float additive_factor) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
};
