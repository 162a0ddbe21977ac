#pragma once
// c_scene_weather: the world's weather. Every machine computes the natural weather from the world
// seed, the world clock and two noise images of our own, so all agree without traffic; only the
// scripted overrides travel, and tornadoes are spawned on every machine by a broadcast event.
// Ticked and sampled on the scene tick's thread; sampling allocates nothing.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/c_tornado.h"
#include "world/environment/weather_noise_image.h"

#include <array>
#include <cstdint>
#include <string>

class c_resource_manager_deferred;
class c_world_clock;

// The weather at one position: warmth, rain, fog and wind strength 0..1, the wind direction in
// radians and the wind vector in m/s.
struct weather_sample
{
    float warmth = 0.0f;
    float rain = 0.0f;
    float fog = 0.0f;
    float wind_direction = 0.0f;
    float wind_strength = 0.0f;
    float wind_x = 0.0f;
    float wind_y = 0.0f;
    float wind_z = 0.0f;
};

// A shelter: inside the inner box the weather's wind is kept out, fading out to the outer box.
struct weather_shelter_zone
{
    std::uint64_t owner = 0;
    // World to zone space.
    vx_mat4d transform;
    vx_vec3d inner_min;
    vx_vec3d inner_max;
    vx_vec3d outer_min;
    vx_vec3d outer_max;
};

// Where the weather's override events go: event 87 to every joined peer that is not the
// server's own. Implemented by the scene over the session; absent on clients.
class weather_peer_events
{
public:
    virtual void send_weather_parameters(float rain, float fog, float wind, float direction) = 0;

protected:
    ~weather_peer_events() = default;
};

// What the weather tick needs of the world.
struct weather_tick_context
{
    const c_world_clock* clock = nullptr;
    c_client_to_server_request_queue* requests = nullptr;
    vx_physics_scene* physics = nullptr;
    const vehicle_ocean* ocean = nullptr;
    std::uint64_t network_tick = 0;
    bool authority = false;
};

// What the ocean's spectrum follows, from the weather at the world origin.
struct weather_ocean_targets
{
    float wind_x = 0.0f;
    float wind_z = 0.0f;
    float amplitude = 0.00005f;
};

class c_scene_weather
{
public:
    static constexpr const char* noise_texture_names[2] = {"graphics/noise/weather_1.txtr",
                                                           "graphics/noise/weather_2.txtr"};
    static constexpr std::uint32_t max_tornadoes = 16;
    static constexpr std::uint32_t phase_period = 311040000;

    // Reads and checks the two noise images from "rom/" (every process, the server too). False
    // when they are missing or refused: the weather is then calm and coldest, and `error` names
    // the file and reason.
    bool load_noise_images(vx_fair_mutex& file_lock, std::string& error);
    // The client's GPU textures of the two images; one that is absent leaves its handle empty.
    void load_noise_textures(vx_fair_mutex& file_lock, c_resource_manager_deferred& resources);

    // Phase, seasonal and daily factors from the clock, the override easing, then each tornado.
    void tick(const weather_tick_context& context);
    // The weather at a world position (callers clear `out`); a non-finite position is calm.
    void sample(weather_sample& out, const vx_vec3d& position, bool with_tornadoes) const;
    // The natural weather at a horizontal position.
    void sample_noise(weather_sample& out, float x, float z, float phase_, float seasonal, float daily) const;
    // Air temperature in degrees Celsius; 6.5 degrees colder per 1000 m above the sea.
    [[nodiscard]] float get_temperature(const vx_vec3d& position, bool fixed_wind) const;
    [[nodiscard]] float get_water_temperature(const vx_vec3d& position) const;
    // 0 above freezing, 1 at -5 degrees and below.
    [[nodiscard]] float freezing_factor(const vx_vec3d& position) const;
    // The largest shelter factor of the zones at the position, 0..1.
    [[nodiscard]] float zone_factor_at(const vx_vec3d& position) const;
    void add_shelter_zone(std::uint64_t owner, const vx_vec3d& inner_min, const vx_vec3d& inner_max,
                          const vx_vec3d& outer_min, const vx_vec3d& outer_max, const vx_mat4d& transform);
    void remove_shelter_zones(std::uint64_t owner);

    // Stores the three targets, each clamped to 0..1, and tells the peers when given. Non-finite
    // values change nothing and give false.
    bool set_override(weather_peer_events* peers, float fog, float rain, float wind);
    // Stores the direction wrapped into [0, 2 pi) and tells the peers when given; false for a
    // non-finite one.
    bool set_override_wind_direction(weather_peer_events* peers, float direction);

    // Appends a tornado over the ground height y; false at the tornado limit.
    bool spawn_tornado(const vx_vec3d& position);
    // Every tornado fades out and is removed.
    void despawn_tornadoes();
    [[nodiscard]] bool any_tornado_active() const;
    // The first tornado's active factor times intensity; 0 without one.
    [[nodiscard]] float first_tornado_strength() const;
    // The ocean's targets: the weather at the origin without tornadoes.
    [[nodiscard]] weather_ocean_targets ocean_targets() const;

    // The "weather" child of the scene save: the four overrides (each omitted when 0), then the
    // tornado list. Loading keeps at most 16 tornadoes, drops those that are not finite and
    // reads non-finite overrides as 0.
    void serialise(vx_archive& archive, vx_xml_node* node);

    weather_noise_image image_1;
    weather_noise_image image_2;
    vx_ring_array<c_tornado> tornadoes;
    float fog_current = 0.0f;
    float fog_target = 0.0f;
    float rain_current = 0.0f;
    float rain_target = 0.0f;
    float wind_current = 0.0f;
    float wind_target = 0.0f;
    float wind_direction = 0.0f;
    float phase = 0.0f;
    float seasonal_factor = 0.0f;
    float daily_factor = 0.0f;
    vx_ring_array<weather_shelter_zone> shelter_zones;
    std::array<c_resource_handle, 2> noise_textures;
    // Tornadoes a save held beyond the limit at the last load.
    std::uint32_t tornadoes_dropped_at_load = 0;
};

// Each of the three components raised to 2.2.
[[nodiscard]] vx_vec3 gamma_to_linear(const vx_vec3& colour);
