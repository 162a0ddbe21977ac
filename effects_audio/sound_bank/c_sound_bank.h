#pragma once
// c_sound_bank: the list of sound file names the game has registered, one entry per name.
// Definitions, bodies and logic objects register their sound files here while they are set up;
// whoever plays a sound looks its file up by the stored name. Only names that pass
// check_sound_name enter, and at most sound_bank_max_names of them.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class vx_log_output;

inline constexpr std::uint32_t sound_bank_max_names = 8192;

class c_sound_bank
{
public:
    // Registered names in the order they were first added.
    vx_ring_array<vx_string> file_names;
    // Where the bank's refusals are written; the console when null.
    vx_log_output* log = nullptr;
    // Names refused for their form or for the limit.
    std::uint32_t refused = 0;
    bool limit_reported = false;

    // Index of the name (same length and bytes), or -1.
    [[nodiscard]] std::int32_t find(const vx_string& file_name) const;
};

// The stored copy of `file_name`: found by length and bytes, else appended. A name that fails
// check_sound_name, or a new one once the bank is full, is refused: the result is empty and the
// bank unchanged (the limit is reported on one console line).
vx_string sound_bank_get_or_add(c_sound_bank& bank, const vx_string& file_name);
