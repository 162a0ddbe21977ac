#pragma once
// c_material_tornado: the tornado's funnel written into the g-buffer: the colour modulated by our
// fractal noise scrolled up and around the funnel over time, faded by the active factor.
// "tornado"; 36-byte vertices; no world matrix (the funnel mesh is placed by the base and top).

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

// Where a funnel stands and how it looks.
struct tornado_funnel
{
    vx_vec3 base{0.0f, 0.0f, 0.0f};
    vx_vec3 top{0.0f, 0.0f, 0.0f};
    float base_radius = 0.0f;
    float active_factor = 0.0f;
    std::uint32_t colour = 0;
};

class c_material_tornado : public vx_material
{
public:
    static constexpr std::array<const char*, 4> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_coord0_in", "vertex_normal_in"};
    static constexpr std::array<const char*, 8> uniform_names{
        "mat_view_proj",         "color",           "time",
        "tornado_base_pos",      "tornado_top_pos", "tornado_base_radius",
        "tornado_active_factor", "texture_noise"};

    // The program, then "graphics/noise/fractal_noise_1.txtr", then the names, then outputs 0 and 1.
    void init(vx_resource_manager& manager);
    // A non-finite time goes as 0. Unit 0 holds the noise.
    void bind(const vx_camera& camera, float time) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const tornado_funnel& funnel) const;

    std::array<vx_program_binding*, 4> attributes{};
    std::array<vx_program_binding*, 8> uniforms{};
    vx_resource_texture* noise_texture = nullptr;
};
