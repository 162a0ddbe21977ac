#pragma once
// c_material_depth_instanced: depth of one geometry drawn once per instance of an instance buffer
// ("depth_instanced" / "depth_instanced_cheap"), the instances read from the block "instance_data".

#include "engine/platform/gpu/instanced_batches.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_depth_instanced : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertexPosition_in"};
    static constexpr std::array<const char*, 2> uniform_names{"mat_view_proj", "instance_offset_world"};

    void init(vx_resource_manager& manager, bool full);
    // The pass's bind: begin and "mat_view_proj".
    void bind(const vx_mat4& view_projection) const;
    // At most the buffer's instance count, in batches of 1000.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_resource_buffer_instance& instances, std::uint32_t instance_count,
              const vx_vec3& offset) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 2> uniforms{};
};
