#pragma once
// vehicle_body_breach: a hole between compartments of a body, or between a compartment and the
// outside, with the holes grouped by the compartment on each side.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

// One damaged block wall of a side: the block's cell (looked up again each tick, so a removed
// component leaves nothing dangling) and the direction from it to the cell it borders.
struct vehicle_body_hole
{
    vx_vec3i cell;
    vx_vec3i direction;
};

struct vehicle_body_breach_side
{
    vx_ring_array<vehicle_body_hole> holes;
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
    // Relative to the centre of mass.
    vx_vec3 outside_point;
    // Cells where the damage scan met a component; min above max while none was met.
    vx_vec3i voxel_min{1, 1, 1};
    vx_vec3i voxel_max{0, 0, 0};
};

// A point of a rotor body whose applied impulse is above this is a hard hit: it breaks the blade
// it struck. The same limit holds for every impact on a vehicle's block pieces.
inline constexpr float rotor_hard_hit_impulse = 500.0f;

// Energy of an impact with that impulse between bodies of the two masses: the impulse beyond the
// limit, in hundreds, times the smaller mass (the larger when the smaller is 0: a static other
// side). 0 for an impulse at or below the limit or anything not finite.
[[nodiscard]] float vehicle_impact_energy(float impulse, float mass_a, float mass_b);

// A contact of the body's physics object waiting to be processed after the next physics step.
struct vehicle_body_physics_contact
{
    // 1: on a propeller or rotor blade.
    std::int32_t kind = 0;
    // Body metres relative to the centre of mass.
    vx_vec3 position;
    // Kind 1: the contact point in the emitter's own frame.
    vx_vec3 second;
    float impulse = 0.0f;
    // Metres.
    float radius = 0.0f;
    bool hot = false;
};
