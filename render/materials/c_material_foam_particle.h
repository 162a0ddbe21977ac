/*
 * Declares the foam particle material together with the index enum and the value struct its
 * callers and methods share. A uniform's enum value is its position both in uniform_names and in
 * uniforms, which is how bind and draw reach a handle without searching by name. Pass-wide state
 * goes in through bind, per-object state through draw, and the frame counter is the one member
 * that bind changes itself.
 */
#pragma once
// c_material_foam_particle: foam particles (44-byte vertices) into the g-buffer, sampling the sea's
// depth from the water camera; a frame counter drives its noise.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_foam_particle : public vx_material
{
public:
    // The order must match uniform_names entry for entry: texture_falloff is 11 here and
    // "texture_falloff" is element 11 there. Inserting an entry in just one of the two lists
    // shifts the later uploads onto wrong uniforms.
    enum uniform : std::uint32_t
    {
        mat_view_proj,
        mat_view_proj_prev,
        mat_view_proj_next,
        mat_world,
        mat_world_to_water_camera,
        mat_world_to_water_camera_inverse,
        ocean_spacing_texels,
        underwater_color,
        texture_water_depth,
        texture_noise0,
        texture_noise1,
        texture_falloff,
        timer,
        is_underwater,
        is_undersurface,
    };
    // draw pairs these by index with the position, uv and binormal roles, so reordering them means
    // changing draw too.
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_uv_in",
                                                                "vertex_binormal_in"};
    static constexpr std::array<const char*, 15> uniform_names{"mat_view_proj",
                                                               "mat_view_proj_prev",
                                                               "mat_view_proj_next",
                                                               "mat_world",
                                                               "mat_world_to_water_camera",
                                                               "mat_world_to_water_camera_inverse",
                                                               "ocean_spacing_texels",
                                                               "underwater_color",
                                                               "texture_water_depth",
                                                               "texture_noise0",
                                                               "texture_noise1",
                                                               "texture_falloff",
                                                               "timer",
                                                               "is_underwater",
                                                               "is_undersurface"};

    // The defaults describe a pass above water that leaves the noise timer where it stands.
    struct pass_values
    {
        vx_vec3 underwater{0.0f, 0.0f, 0.0f};
        // Steps frame_counter by one in this bind. When a frame binds several times, setting it in
        // one of them keeps the timer in step with frames.
        bool advance = false;
        bool underwater_flag = false;
        bool undersurface_flag = false;
    };

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    // Not const, unlike draw, because it may advance frame_counter.
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
              const vx_camera& water_camera, const vx_resource_target& water_depth,
              const pass_values& values);
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world) const;

    // The water camera's texture-space x of the world point (3.25, 3.25, 3.25); 0.5 when its w is 0
    // or the value is not finite.
    [[nodiscard]] static float spacing_texels(const vx_mat4& water_view_projection);

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 15> uniforms{};
    // Set by init from the graphics settings; a later change of settings reaches the program only
    // through another init.
    bool velocity_enabled = false;
    vx_resource_texture* noise_0 = nullptr;
    vx_resource_texture* noise_1 = nullptr;
    vx_resource_texture* falloff = nullptr;
    // Counts binds that had advance set, and bind uploads it divided by 100. Being unsigned, it
    // wraps to 0 after its largest value, and the timer then restarts from 0.
    std::uint32_t frame_counter = 0;
};
