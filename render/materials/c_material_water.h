/*
 * Declares the sea material as a set of named slots plus the record of values that a pass fills
 * in. The enum, the name list and the slot array share one numbering, which lets bind and the
 * frame address a uniform by name instead of by a bare number. init must run first to fill the
 * slots; bind then uploads the per-pass values, and the caller sets the world matrix through the
 * public slots before each mesh.
 */
#pragma once
// c_material_water: the sea surface ("ocean"). Bind only: the frame draws the water meshes itself
// after bind, setting "mat_world" per mesh and pointing position and normal into the 32-byte water
// vertices, then ends the material.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

// The slot arrays are public because drawing happens outside the class, where the caller needs
// both the attribute slots and the world matrix slot.
class c_material_water : public vx_material
{
public:
    // Each enumerator is the index of the same name in uniform_names and of its slot in uniforms:
    // mat_world is 3 and whirlpool_factor is 26. Insert, remove or move an entry in both lists
    // together, or values go to the wrong uniform without a compile error. The enum is unscoped,
    // so its names are visible throughout the class and a parameter of the same name would hide
    // one.
    enum uniform : std::uint32_t
    {
        mat_view,
        mat_proj_to_pixel,
        mat_view_proj,
        mat_world,
        texture_wave_height_scale,
        world_to_texture_scale,
        is_scale_height,
        world_offset,
        sky_color_horizon,
        sky_color_zenith,
        underwater_color,
        texture_color,
        texture_depth,
        screen_size,
        fog_density,
        ash_density,
        ash_color,
        rand_offset,
        is_underwater,
        camera_position,
        light_direction,
        light_intensity_global,
        light_color,
        wave_timer,
        wave_origin,
        wave_magnitude,
        whirlpool_factor,
    };
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_normal_in"};
    // The strings have to match the shader's uniform names exactly. The array size is written out,
    // so a new uniform means raising 27 here and in uniforms as well.
    static constexpr std::array<const char*, 27> uniform_names{"mat_view",
                                                               "mat_proj_to_pixel",
                                                               "mat_view_proj",
                                                               "mat_world",
                                                               "texture_wave_height_scale",
                                                               "world_to_texture_scale",
                                                               "is_scale_height",
                                                               "world_offset",
                                                               "sky_color_horizon",
                                                               "sky_color_zenith",
                                                               "underwater_color",
                                                               "texture_color",
                                                               "texture_depth",
                                                               "screen_size",
                                                               "fog_density",
                                                               "ash_density",
                                                               "ash_color",
                                                               "rand_offset",
                                                               "is_underwater",
                                                               "camera_position",
                                                               "light_direction",
                                                               "light_intensity_global",
                                                               "light_color",
                                                               "wave_timer",
                                                               "wave_origin",
                                                               "wave_magnitude",
                                                               "whirlpool_factor"};

    // The pass's values after the cameras and targets.
    struct environment
    {
        vx_vec3 sky_horizon{0.0f, 0.0f, 0.0f};
        vx_vec3 sky_zenith{0.0f, 0.0f, 0.0f};
        vx_vec3 underwater{0.0f, 0.0f, 0.0f};
        float fog_density = 0.0f;
        float ash_density = 0.0f;
        vx_vec3 ash{0.0f, 0.0f, 0.0f};
        // Intensity and light colour start at one, while the other colours and the densities start
        // at zero, so a record left at its defaults has white light and no fog or ash.
        float light_intensity_global = 1.0f;
        vx_vec3 light{1.0f, 1.0f, 1.0f};
        bool underwater_flag = false;
        material_wave wave;
        // Held in double precision, unlike the other vectors of this record; bind passes it on
        // together with the wave texture.
        vx_vec3d world_offset{0.0, 0.0, 0.0};
    };

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    void bind(const vx_camera& camera, const vx_camera& light_camera, const vx_resource_target& colour,
              const vx_resource_target_base& depth, const vx_resource_texture* wave_texture,
              const environment& values) const;

    // S x P: normalised device x and y onto 0..w and 0..h, z kept.
    [[nodiscard]] static vx_mat4 projection_to_pixel(const vx_mat4& projection, float width, float height);

    // Slot 0 is the position and slot 1 the normal, in the order of attribute_names.
    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 27> uniforms{};
    // Keeps the choice init compiled into the fragment shader; changing it afterwards does not
    // change the program.
    bool reflection_enabled = false;
};
