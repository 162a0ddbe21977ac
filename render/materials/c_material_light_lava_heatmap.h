#pragma once
// c_material_light_lava_heatmap: lava meshes into the heat map, hot by their vertex colour and an
// intensity. "light_lava_heatmap".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_light_lava_heatmap : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 3> uniform_names{"mat_world", "mat_view_proj",
                                                              "additive_intensity"};

    void init(vx_resource_manager& manager);
    // False, before any GL call, when the camera or the g-buffer is absent.
    bool bind(const vx_camera* heatmap_camera, const vx_resource_target_multiple* gbuffer) const;
    // The index range (0: the mesh's whole count from the first index).
    void draw(const vx_resource_geometry& mesh, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, float intensity) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 3> uniforms{};
};
