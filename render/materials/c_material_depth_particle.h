/*
 * Keeps three attribute and three uniform handles, filled by init and addressed by number in bind
 * and draw. Call init once, bind once per view, then draw per range.
 */
#pragma once
// c_material_depth_particle: depth of particle quads (36-byte vertices), cut by a noise texture.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_depth_particle : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_normal_in",
                                                                "vertex_coord_in"};
    // bind uses slots 0 and 2, draw slot 1; reordering the names means renumbering both.
    static constexpr std::array<const char*, 3> uniform_names{"mat_view_proj", "mat_world", "texture_noise0"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera, const vx_resource_texture* noise) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 3> uniforms{};
};
