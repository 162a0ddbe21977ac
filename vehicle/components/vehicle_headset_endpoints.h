#pragma once
// The two headset audio endpoints of a seat, held by the world layers and the seat together
// (counted). The world layers carry audio between endpoints of the same key (a player's peer
// id); -2 marks an endpoint nobody uses.

#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr std::int32_t headset_unused_key = -2;

// What a seated player says into the seat: a ring of samples.
struct vehicle_headset_source
{
    static constexpr std::uint32_t ring_size = 4096;

    std::array<float, ring_size> samples{};
    // The ring's oldest sample.
    std::uint32_t ring_start = 0;
    vx_vec3d position;
    std::int32_t key = headset_unused_key;
    bool active = false;
};

// What the seat plays to its seated player.
struct vehicle_headset_listener
{
    // Never longer than a source's ring.
    std::vector<float> samples;
    float range = 0.0f;
    float volume = 0.0f;
    vx_vec3d position;
    std::int32_t key = headset_unused_key;
};
