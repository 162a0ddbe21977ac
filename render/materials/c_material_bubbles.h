#pragma once
// c_material_bubbles: bubbles (12-byte vertices) into the g-buffer in one colour per draw.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_bubbles : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertex_position_in"};
    static constexpr std::array<const char*, 5> uniform_names{
        "mat_view_proj", "mat_view_proj_prev", "mat_view_proj_next", "mat_world", "override_color"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, std::uint32_t colour) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 5> uniforms{};
    bool velocity_enabled = false;
};
