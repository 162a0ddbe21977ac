#pragma once
// c_material_light_omni: a point light drawn as its sphere (or the screen mesh when the camera is
// inside it) and added to the lit image, with an optional halo scattered in the air. "light_omni".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_common.h"
#include "render/queue/c_render_queue.h"

class c_material_light_omni : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertex_position_in"};
    static constexpr std::array<const char*, 17> uniform_names{
        "mat_world",     "mat_view_proj",  "mat_view_proj_inverse", "gnormal",          "gdepth",
        "gcolor",        "water_depth",    "light_pos_range",       "light_color",      "camera_position",
        "fog_density",   "is_render_halo", "sky_color_horizon",     "sky_color_zenith", "underwater_color",
        "is_underwater", "rand_offset"};

    // Grows by 1/60 on every bind; "rand_offset" is (t, t).
    static inline light_rand_timer timer;

    void init(vx_resource_manager& manager);
    // False, before any GL call, when a camera or target is absent.
    bool bind(const vx_camera* camera, const vx_camera* frame_camera,
              const vx_resource_target_multiple* gbuffer, const vx_resource_target* water_depth,
              const vx_vec3& underwater_colour, const vx_vec3& sky_horizon, const vx_vec3& sky_zenith,
              std::uint8_t underwater) const;
    // A light with a radius of 0 draws nothing; one with a non-finite or negative radius or colour, or a
    // non-finite position, is dropped before any GL call.
    void draw(const vx_resource_geometry& mesh, const vx_mat4& world, const vx_vec3& position,
              const c_render_queue::omni_light_entry& light) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 17> uniforms{};
};
