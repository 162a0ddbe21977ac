#pragma once
// vehicle_body_breach: a hole between compartments of a body, or between a compartment and the
// outside, with the holes grouped by the compartment on each side.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct vehicle_body_breach_side
{
    vx_ring_array<vx_vec3i> holes;
    // The compartment's key; -1 is the outside.
    std::int32_t compartment_key = -1;
};

struct vehicle_body_breach
{
    // The side of the key, appended (no holes) when none has it; a full list grows to
    // max(2 x capacity, 32).
    static vehicle_body_breach_side& find_or_add_side(vx_ring_array<vehicle_body_breach_side>& sides,
                                                      std::int32_t key);

    vx_ring_array<vehicle_body_breach_side> sides;
};

// A contact of the body's physics object waiting to be processed.
struct vehicle_body_physics_contact
{
    vx_vec3d point;
    vx_vec3 normal;
    float impulse = 0.0f;
};
