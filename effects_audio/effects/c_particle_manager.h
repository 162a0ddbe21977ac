#pragma once
// c_particle_manager: the particle definitions, emitters and effect lists of the world.

#include "engine/core/math/vx_vec.h"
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

class c_particle_manager
{
public:
    static constexpr std::uint32_t definition_count = 37;

    // Reads the particle definition files. They are client assets: a definition whose file is
    // absent stays empty, which is no error.
    void load_definitions(vx_fair_mutex& file_lock);

    std::array<particle_definition, definition_count> definitions;
    vx_ring_array<std::uint32_t> emitters;
    vx_ring_array<std::uint32_t> effects;
    vx_ring_array<particle_explosion_request> explosion_requests;
    bool paused = false;
};
