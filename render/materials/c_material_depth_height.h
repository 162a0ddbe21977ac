#pragma once
// c_material_depth_height: depth of hulls cut at a clip height, for the height volumes; its bind
// also serves c_material_depth_height_plane, whose handles stand in the same order.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_depth_height : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertexPosition_in"};
    static constexpr std::array<const char*, 5> uniform_names{"mat_view_proj", "mat_world", "clip_height",
                                                              "camera_pos", "mat_view_proj_frag"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera, const vx_mat4& view_projection) const;
    // Without a geometry only the two uniforms are set.
    void draw(const vx_resource_geometry* geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, float clip_height) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 5> uniforms{};

protected:
    void init_program(vx_resource_manager& manager, const char* name);
};
