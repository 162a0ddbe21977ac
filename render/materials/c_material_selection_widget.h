#pragma once
// c_material_selection_widget: the editors' 3D widgets (arrows, rings) in one colour, shaded by how
// much they face the camera. "selection_widget", drawn over the final image.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_selection_widget : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_normal_in"};
    static constexpr std::array<const char*, 4> uniform_names{"mat_view_proj", "mat_world", "camera_position",
                                                              "widget_color"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera, std::uint32_t colour) const;
    // The whole geometry (28-byte vertices, position and normal).
    void draw(const vx_resource_geometry& geometry, const vx_mat4& world) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 4> uniforms{};
};
