#pragma once
// c_material_weather_particle: rain and snow (24-byte vertices) into the g-buffer; each particle is
// projected into the weather camera's depth map, which every draw binds on unit 0.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_weather_particle : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_normal_in"};
    static constexpr std::array<const char*, 7> uniform_names{
        "mat_view_proj", "mat_view_proj_prev",          "mat_view_proj_next",
        "mat_world",     "mat_world_to_weather_camera", "texture_depth",
        "color_particle"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
              const vx_camera& weather_camera, const vx_vec3& colour) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_resource_target& weather_depth, const vx_mat4& world) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 7> uniforms{};
    bool velocity_enabled = false;
};
