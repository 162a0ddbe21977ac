#pragma once
// What the physics step finds for the world tick to announce: vehicle contacts, character damage
// and one-shot particle effects.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

struct vehicle_contact_record
{
    std::int32_t kind = 0;
    std::uint32_t vehicle_id = 0;
    std::int32_t body_index = 0;
    vx_vec3d position;
    vx_vec3 second;
    float energy = 0.0f;
    bool burning = false;
    float damage_scale = 0.0f;
    // Already on the body's own contact list (the rotor-hit path): not queued again.
    bool queued_here = false;
};

struct character_damage_record
{
    std::int32_t object_id = 0;
    float amount = 0.0f;
    std::uint8_t kind = 0;
};

struct pending_effect_record
{
    std::int32_t effect_kind = 0;
    vx_vec3d position;
    float parameter_a = 0.0f;
    float parameter_b = 0.0f;
};
