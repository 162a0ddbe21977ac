#pragma once
// c_particle_manager: the particle definitions, emitters and effect lists of the world.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

struct particle_definition
{
    vx_string file_name;
    bool loaded = false;
};

struct particle_explosion_request
{
    vx_vec3d position;
    float magnitude = 0.0f;
    bool emp = false;
    float emp_magnitude = 0.0f;
};

// A light that lasts some ticks (explosions, pulses, flares). Nothing is lit on the server: the
// lights are counted and aged only.
struct timed_light
{
    vx_vec3 colour;
    float intensity = 0.0f;
    std::int32_t ticks = 0;
    vx_vec3d position;
};

// A flash the next frame shows.
struct flash_record
{
    vx_vec3d position;
    float radius = 0.0f;
};

class c_particle_manager
{
public:
    static constexpr std::uint32_t definition_count = 37;
    // The most timed lights and flashes held; more are counted in dropped_lights.
    static constexpr std::uint32_t timed_light_limit = 256;
    static constexpr std::uint32_t flash_limit = 256;

    // False (the light counted as dropped) when the list is full.
    bool add_timed_light(const timed_light& light);
    bool add_flash(const flash_record& flash);
    // One tick: each light loses a tick and the ended ones go; flashes last one tick.
    void age_lights();

    // Reads the particle definition files. They are client assets: a definition whose file is
    // absent stays empty, which is no error.
    void load_definitions(vx_fair_mutex& file_lock);

    std::array<particle_definition, definition_count> definitions;
    vx_ring_array<std::uint32_t> emitters;
    vx_ring_array<std::uint32_t> effects;
    vx_ring_array<particle_explosion_request> explosion_requests;
    vx_ring_array<timed_light> timed_lights;
    vx_ring_array<flash_record> flashes;
    std::uint64_t dropped_lights = 0;
    bool paused = false;
};
