#pragma once
// c_scene_weather: the weather grid, tornadoes, zones and overrides, and its two noise textures.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <cstdint>
#include <optional>

class c_resource_manager_deferred;

struct weather_zone
{
    vx_vec3d position;
    float radius = 0.0f;
    // A tile's zone: its tile key (0 otherwise), transform and inner and outer boxes.
    std::uint64_t tile_key = 0;
    vx_mat4d transform;
    vx_vec3 inner_size;
    vx_vec3 outer_size;
};

// What the weather field gives at one position.
struct weather_field_sample
{
    // 0..1 each.
    float rain = 0.0f;
    float fog = 0.0f;
    // Radians.
    float wind_direction = 0.0f;
    // 0..1, tornadoes included.
    float wind_strength = 0.0f;
    // Degrees.
    float air_temperature = 15.0f;
    // 0..1, before the sky raises it to the tenth power.
    float volcanic_heat = 0.0f;
    // The strongest world-layer source at the position.
    float world_layer_strength = 0.0f;
};

// A tornado: where it stands and the object it formed over.
class c_weather_vortex
{
public:
    // Starts it at the position over the ground object (none: over terrain or water).
    void spawn(const vx_vec3d& at, std::optional<std::uint32_t> ground)
    {
        active = true;
        position = at;
        ground_object_id = ground;
    }

    bool active = false;
    vx_vec3d position;
    std::optional<std::uint32_t> ground_object_id;
};

class c_scene_weather
{
public:
    static constexpr const char* noise_texture_names[2] = {"graphics/noise/weather_1.txtr",
                                                           "graphics/noise/weather_2.txtr"};

    // Reads the two noise textures from "rom/". They are client assets: one that is absent
    // leaves its handle empty, which is no error.
    void load_noise_textures(vx_fair_mutex& file_lock, c_resource_manager_deferred& resources);

    // The field at a position. Until the grid is computed every position gets `current`.
    [[nodiscard]] weather_field_sample sample_at(const vx_vec3d&) const { return current; }
    // Strength of the first tornado; 0 without one.
    [[nodiscard]] float first_tornado_strength() const { return tornado_strength; }

    weather_field_sample current;
    float tornado_strength = 0.0f;
    std::uint32_t grid_size = 256;
    vx_ring_array<float> grid;
    vx_ring_array<weather_zone> tornadoes;
    std::array<c_weather_vortex, 4> vortices{};
    vx_ring_array<weather_zone> zones;
    vx_ring_array<weather_zone> overrides;
    std::array<c_resource_handle, 2> noise_textures;
};
