#pragma once
// c_material_depth: depth only (shadow maps, hull volumes) of 28-byte vertices; the variant flag
// chooses "depth" (1) or "depth_cheap" (0), with the same names.

#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_depth : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertexPosition_in"};
    static constexpr std::array<const char*, 2> uniform_names{"mat_view_proj", "mat_world"};

    void init(vx_resource_manager& manager, bool full);
    void bind(const vx_mat4& view_projection) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world) const;
    // The first six indices of the two buffers (nothing when the index buffer holds fewer).
    void draw_quad(const vx_resource_buffer_vertex& vertices, const vx_resource_buffer_index& indices,
                   const vx_mat4& world) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 2> uniforms{};
};
