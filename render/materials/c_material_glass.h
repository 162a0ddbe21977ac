#pragma once
// c_material_glass: glass panes blended over the lit image: tinted toward the override colour by its
// alpha, with a reflection of the sky's two colours at grazing angles, fogged by distance.
// "glass" with "CLIP_PLANE" "0".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_platform_api;
class vx_resource_manager;

// What a glass pass shares, with the platform's window size read by the bind.
struct glass_pass
{
    vx_vec3 sky_colour_up{0.0f, 0.0f, 0.0f};
    vx_vec3 sky_colour_down{0.0f, 0.0f, 0.0f};
    float fog_density = 0.0f;
    bool underwater = false;
    const vx_resource_target* water_depth = nullptr;
};

class c_material_glass : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_normal_in"};
    static constexpr std::array<const char*, 12> uniform_names{
        "mat_world",    "mat_view_proj",       "camera_position", "override_color",
        "sky_color_up", "sky_color_down",      "fog_density",     "rand_offset",
        "screen_size",  "texture_water_depth", "is_underwater",   "mat_view_proj_inverse"};

    void init(vx_resource_manager& manager);
    // Takes two values of the thread's generator. Without a water-depth target unit 0 is left empty.
    void bind(const vx_platform_api& platform, const vx_camera& camera, const glass_pass& pass) const;
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, std::uint32_t override_colour) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 12> uniforms{};
};

// The glass bind of either glass class (their first twelve uniforms are the same); also used by the
// clipped class.
void glass_bind_uniforms(const std::array<vx_program_binding*, 12>& uniforms, std::uint32_t width,
                         std::uint32_t height, const vx_camera& camera, const glass_pass& pass);
