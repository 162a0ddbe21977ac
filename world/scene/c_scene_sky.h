#pragma once
// c_scene_sky: the sky and local weather at one reference position. Turns the day-night clock and
// the weather field into sky colours, fog, precipitation, wind and particle counts, the sun and
// moon transforms and the underwater blend; on the authority it also makes lightning strikes in
// heavy rain and sends them to every peer.
//
// Colours are kept in linear light: display values raised to the power 2.2. Runs on the thread
// of the server or client tick.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

class c_audio_positional_manager;
class c_clouds;
class c_audio_context;
class c_game_settings;
class c_scene_peer_session;
class c_scene_weather;
class c_vehicle_local_container;
struct weather_sample;

// One key of the daily colour table: its day fraction and five colours.
struct sky_colour_key
{
    float t = 0.0f;
    std::array<vx_vec3, 5> colours{};
};

// The environment at one position, derived from the weather field.
struct sky_environment_sample
{
    float fog_density = 0.0f;
    float rain = 0.0f;
    float snow_fraction = 0.0f;
    float liquid_rain = 0.0f;
    vx_vec3 wind;
    float wind_direction = 0.0f;
    float wind_strength = 0.0f;
    float wave_input = 0.0f;
    float audio_value_1 = 0.0f;
    float audio_value_2 = 0.0f;
    std::int32_t cloud_count = 0;
    float saturation = 0.0f;
    float brightness = 0.0f;
};

// Fills the sample from the weather and the air temperature (degrees); `holiday` is the December
// holiday period, which snows everywhere. Returns the saturation.
float weather_sample_environment(sky_environment_sample& out, const weather_sample& field,
                                 float air_temperature, bool holiday);

// What an update hands to the cloud, wind, particle, audio and ocean layers.
struct sky_outputs
{
    // Ocean waves: 60 × the wind (x, z), at least 0.07 long before scaling, and the input constant.
    vx_vec2 wave_wind;
    float wave_input = 0.0f;
    // Cloud layer.
    float cloud_wind_x = 0.0f;
    float cloud_wind_z = 0.0f;
    std::int32_t cloud_count = 0;
    // Wind particles.
    vx_vec3 wind_particle_velocity;
    float wind_particle_strength = 0.0f;
    // Precipitation.
    std::uint32_t rain_drops = 0;
    std::uint32_t snow_flakes = 0;
    std::uint32_t layer_particles = 0;
    std::uint32_t rain_splashes = 0;
    float particle_size_a = 0.0f;
    float particle_size_b = 0.0f;
    vx_vec3 particle_wind;
    // The three environment-audio layers.
    std::array<float, 3> audio_layers{};
};

// The world the update reads and the peers lightning goes to.
struct sky_update_context
{
    const c_scene_weather& weather;
    const c_clouds& clouds;
    const c_vehicle_local_container& vehicles;
    const c_game_settings& settings;
    // Null on a client: lightning is the authority's.
    c_scene_peer_session* session = nullptr;
    bool authority = false;
    // A flash of the previous strike is still fading.
    bool flash_fading = false;
    float view_distance = 0.0f;
};

class c_scene_sky
{
public:
    static constexpr float cloud_min_distance_squared = 250000.0f;

    // The initial values; the colour keys from the running settings' sunrise and sunset.
    c_scene_sky();

    // The nine keys of the day from the sunrise and sunset settings.
    void rebuild_colour_keys(float sunrise, float sunset);

    // Once per tick at the reference position, with the day fraction and the clock's step since
    // the last tick.
    void update(float time_of_day, std::int32_t clock_step, const vx_vec3d& position,
                const sky_update_context& context);
    // The colours at the day fraction and position; returns the sun height factor.
    float update_colours(float time_of_day, const vx_vec3d& position, const c_scene_weather& weather,
                         const c_game_settings& settings, float view_distance);
    // Light, sun and moon rotations for the day fraction; advances the step counter.
    void update_sun_and_moon(float time_of_day, std::int32_t clock_step);
    // The camera is (or is not) under the surface, `depth` metres below it. Returns colour 3's
    // new green component.
    float set_underwater(bool underwater_, float depth);

    // The lightning step alone (part of update): the authority's strike decision.
    void update_lightning(const vx_vec3d& position, const sky_environment_sample& sample,
                          const sky_update_context& context);

    [[nodiscard]] const vx_ring_array<sky_colour_key>& colour_keys() const { return m_colour_keys; }
    [[nodiscard]] const std::array<vx_vec3, 5>& colours() const { return m_colours; }

    // Set by the world's build step.
    c_audio_positional_manager* audio = nullptr;
    c_audio_context* sounds = nullptr;

    vx_mat3 light_rotation = zero_rotation();
    vx_mat4d sun_transform;
    vx_mat4d moon_transform;
    float sun_height_factor = 1.0f;
    float fog_density = 0.0f;
    // The lava's heat at the viewer to the tenth power, set by the scene's tick.
    float volcanic_heat = 0.0f;
    float world_layer_strength = 0.0f;
    float wind_strength = 0.0f;
    float wind_x = 0.0f;
    float wind_z = 0.0f;
    std::int32_t step_counter = 0;
    std::int32_t step_limit = 0;
    float underwater_blend = 0.0f;
    bool underwater = false;
    vx_vec3 water_colour;
    vx_vec3 colour_2;
    vx_vec3 colour_1;
    float sky_period_factor = 3.0f;
    std::int32_t lightning_countdown = 0;
    // The lightning generator's own state: the engine's repeatable rule, never the thread's.
    std::uint32_t random_state = 0;
    sky_outputs outputs;

private:
    static vx_mat3 zero_rotation();
    // Moves colour 3 toward the water colour by the underwater blend.
    void blend_underwater();

    vx_ring_array<sky_colour_key> m_colour_keys;
    // Colours 1 to 5 of the last colour update; colour 3 is blended under water.
    std::array<vx_vec3, 5> m_colours{};
};
