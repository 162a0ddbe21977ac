/*
 * Ties each shader name to a handle by position: entry n of a name list belongs to entry n of the
 * handle array below it. The methods address the handles by bare number, so the lists and the
 * source file have to change together.
 */
#pragma once
// c_material_depth_below_water: depth of the parts of hulls below the water surface seen by the
// water camera.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_depth_below_water : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertexPosition_in"};
    // bind writes slots 0, 1, 3, 4 and 5, and draw writes slot 2. A name inserted before mat_world
    // would shift that matrix onto another uniform.
    static constexpr std::array<const char*, 6> uniform_names{"mat_view_proj",
                                                              "mat_view_proj_frag",
                                                              "mat_world",
                                                              "mat_world_to_water_camera",
                                                              "mat_world_to_water_camera_inverse",
                                                              "texture_water_depth"};

    void init(vx_resource_manager& manager);
    void bind(const vx_mat4& view_projection, const vx_camera& water_camera,
              const vx_resource_target& water_depth) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
};
