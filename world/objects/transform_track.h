#pragma once
// transform_track: the transform track embedded in movable objects, creatures, animals and birds.
// The owner keeps the transform equal to its own (on the authority, its body's after each physics
// step); the two lists and the extra values belong to the users that need them, which also choose
// the lists' element types.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

template <typename First = vx_mat4d, typename Second = vx_mat4d>
struct transform_track
{
    std::uint64_t value_a = 0;
    vx_mat4d transform;
    double extra[3] = {0.0, 0.0, 0.0};
    vx_ring_array<First> first;
    vx_ring_array<Second> second;
    std::uint64_t value_b = 0;
};

// The initial values: zeros, the identity transform and empty lists.
template <typename First, typename Second>
void transform_track_init(transform_track<First, Second>& track)
{
    track.value_a = 0;
    track.transform.set_identity();
    track.extra[0] = track.extra[1] = track.extra[2] = 0.0;
    track.first.clear_keeping_storage();
    track.second.clear_keeping_storage();
    track.value_b = 0;
}

// Frees both lists.
template <typename First, typename Second>
void transform_track_free(transform_track<First, Second>& track)
{
    track.first = {};
    track.second = {};
}
