#pragma once
// c_sound_bank: the list of sound file names the game has registered, one entry per name.
// Definitions register their sound files here while they are built; whoever plays a sound
// looks its file up by the stored name.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_sound_bank
{
public:
    // Registered names in the order they were first added.
    vx_ring_array<vx_string> file_names;

    // Index of the name (same length and bytes), or -1.
    [[nodiscard]] std::int32_t find(const vx_string& file_name) const;
};

// The stored copy of `file_name`: found by length and bytes, else appended.
vx_string sound_bank_get_or_add(c_sound_bank& bank, const vx_string& file_name);
