#pragma once
// c_material_flare: flare (36-byte vertices) into the g-buffer, shaped by its own noise texture and a
// timer.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_flare : public vx_material
{
public:
    static constexpr std::array<const char*, 4> attribute_names{"vertex_position_in", "vertex_normal_in",
                                                                "vertex_uv_in", "vertex_color_in"};
    static constexpr std::array<const char*, 6> uniform_names{
        "mat_view_proj", "mat_view_proj_prev", "mat_view_proj_next", "mat_world", "texture_noise0", "timer"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    // Binds the own noise texture on unit 0 every time.
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next, float timer) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world) const;

    std::array<vx_program_binding*, 4> attributes{};
    std::array<vx_program_binding*, 6> uniforms{};
    bool velocity_enabled = false;
    vx_resource_texture* noise = nullptr;
};
