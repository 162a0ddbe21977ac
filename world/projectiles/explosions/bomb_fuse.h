#pragma once
// bomb_fuse: a bomb waiting to go off once its ticks have run down; the scene keeps them in a
// vx_ring_array (bomb_fuses) that explosions_tick counts down on the authority.

#include <cstdint>

// The value a chain detonation carries.
inline constexpr std::uint16_t bomb_fuse_chain_value = 0xFFFF;
// The delay a bomb struck by an explosion goes off within.
inline constexpr std::int32_t bomb_fuse_chain_ticks = 5;

struct bomb_fuse
{
    // An object record of the registry.
    std::uint32_t object_id = 0;
    std::int32_t ticks_left = 0;
    std::uint16_t value = 0;
};
