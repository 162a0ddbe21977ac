#pragma once
// The two input records of characters, as requests and events carry them.

#include "engine/core/math/vx_vec_types.h"
#include "engine/serialise/vx_binary_stream.h"

#include <array>
#include <cstdint>

// What a player holds and moves. 65 bytes on the wire, in this order: the two button words, the
// movement and the look angles (two 8-byte values), the mode as a bool, then the eight axes.
// The change flags stay on this side.
struct c_character_input_state
{
    std::array<std::uint64_t, 2> buttons{};
    // Axis i at position i.
    std::array<float, 8> axes{};
    // The two movement values.
    vx_vec2 move;
    // The two look angles.
    vx_vec2 look;
    bool mode = false;

    bool buttons_changed = false;
    // One bit per axis.
    std::uint8_t axes_changed = 0;
    bool move_changed = false;
    bool other_changed = false;
};

inline constexpr std::uint32_t character_input_state_size = 65;

// The 65 bytes; a value whose bytes are missing keeps its value.
void serialise_input_state(c_character_input_state& input, vx_binary_stream& stream);

// What an AI character holds: 48 switches in six groups of eight, then one more. One byte each.
struct c_character_ai_input_state
{
    std::array<bool, 49> values{};
};

inline constexpr std::uint32_t character_ai_input_state_size = 49;

// The 49 bytes; only the byte 1 reads as true.
void serialise_ai_input_state(c_character_ai_input_state& input, vx_binary_stream& stream);
