#pragma once
// sound_table: the 499 sound ids, each naming one file, followed by the bank of every distinct
// sound name the program has asked for. Ids 0 to 498 travel in server events and creature
// definitions: the file of each id is part of the protocol. Used on the tick thread only.

#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

inline constexpr std::uint32_t sound_table_size = 499;

struct sound_table
{
    std::array<vx_string, sound_table_size> names;
    c_sound_bank bank;
};

// An empty name of capacity 32.
void sound_table_construct_entry(vx_string& entry);
// The bank's copy of the name, added first when absent; the argument is taken over and freed.
// A refused name gives the empty name (c_sound_bank).
vx_string sound_bank_get_or_add(sound_table& table, vx_string name);
// Names every id by its file, through the bank (498 distinct names: ids 0 and 6 share one).
void sound_table_preload(sound_table& table);
// The name of an id; an id of 499 or more gives a shared empty name.
[[nodiscard]] const vx_string& sound_table_get_name(const sound_table& table, std::uint32_t id);
// Frees the bank, then the 499 names.
void sound_table_destroy(sound_table& table);
