#pragma once
// render_frame_parameters: the frame's values that the render queue carries beside its lists
// (light colours, fog, water, clocks, tone mapping, the interpolation fraction), with the
// defaults of a new queue. Written by the scene collector and the view's owner, read by the view
// culling and the frame pipeline.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstdint>

struct c_resource_handle;

// Environment values copied from the scene.
struct render_scene_values
{
    float fog_density = 0.0005f;
    float light_scattering = 0.15f;
    float fog_density_2 = 0.0f;
    std::array<float, 4> weather_values{};
    std::int32_t sky_value = 240;
    // The scene's cloud value, read by the pipeline as the ash density.
    float ash_density = 0.0f;
    vx_vec3 ash_color;
    // The ocean's waves.
    vx_vec3 wave_origin;
    float wave_magnitude = 0.0f;
    std::uint32_t whirlpool_factor = 0;
};

struct render_tonemap_parameters
{
    std::int32_t color_mode = 0;
    float color_mode_factor = 1.0f;
    float exposure = 3.0f;
    std::uint8_t film_grain = 0;
    float grain_strength = 0.1f;
    std::int32_t vignette_mode = 0;
    float vignette_distance_threshold = 0.8f;
    float vignette_strength = 1.0f;
    std::uint32_t vignette_color = 0xFFFFFFFFu;
    float screen_aspect = 1.0f;
    float contrast = 1.0f;
};

// Wind of the foliage material, copied from the tree manager.
struct render_foliage_wind
{
    std::array<std::uint8_t, 8> values_a{};
    std::array<std::uint8_t, 8> values_b{};
    std::uint32_t value = 0;
};

// One byte each, set by the collector.
struct render_draw_options
{
    std::uint8_t ocean_option = 0;
    std::uint8_t camera_under_water = 0;
    // No weather effects.
    std::uint8_t sheltered = 0;
    std::uint8_t editor_scene = 0;
    std::uint8_t world_lighting = 0;
    std::uint8_t foam_suppression = 0;
};

struct render_frame_parameters
{
    // Bits 0 to 6 are read.
    std::uint32_t view_flags = 0;
    // Colours scaled by the exposure.
    vx_vec3 light_color;
    vx_vec3 light_color_2;
    vx_vec3 fog_color;
    float fog_factor = 1.0f;
    // 1 minus the exposure factor of the scene.
    float fade_amount = 0.0f;
    vx_vec3 sun_color;
    render_scene_values scene_values;
    std::uint32_t water_color_rgba = 0xFFFFFFFFu;
    std::uint32_t water_color_rgba_2 = 0xFFFFFFFFu;
    vx_vec3 water_color;
    vx_vec3 water_color_deep;
    vx_mat3 sun_rotation;
    vx_mat3 rain_rotation;
    float rain_area_size = 75.0f;
    std::uint32_t frame_clock = 0;
    std::uint32_t clock_delta = 0;
    // Render into this target instead of the window.
    const c_resource_handle* output_target = nullptr;
    // World height of the water at the camera, previous and current tick.
    float camera_water_level_prev = 0.0f;
    float camera_water_level = 0.0f;
    render_draw_options draw_options;
    std::array<const c_resource_handle*, 3> water_textures{};
    float oil_spill_blend = 0.0f;
    render_tonemap_parameters tonemap_parameters;
    // Where between the previous and the current tick every entry is drawn.
    float interpolation = 1.0f;
    // When set, aspect_ratio replaces the window's.
    std::uint8_t aspect_override = 0;
    float aspect_ratio = 1.0f;
    // World box of what this view shows (a second view is drawn only when it meets the main one).
    vx_aabbd view_bounds;
    std::uint32_t cull_tested = 0;
    std::uint32_t cull_visible = 0;
    float far_distance = 8000.0f;
    // Box of the visible heat sources, filled by the culling.
    vx_aabbd heat_bounds;
    std::uint8_t heat_visible = 0;
    render_foliage_wind foliage_wind;
};
