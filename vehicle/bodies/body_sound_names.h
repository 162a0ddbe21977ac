#pragma once
// body_sound_names: the collision and door sounds of a vehicle body, as the bank's copies. These
// names are not ids of the sound table: the first set-up adds them to the bank.

#include "engine/core/vx_string.h"

#include <array>

struct sound_table;

struct body_sound_names
{
    // Door open (two), small crashes 01-04, large crashes 01-04.
    static constexpr std::array<const char*, 10> files{
        "audio/fx2/marlinvale_door_open_03.ogg",   "audio/fx2/marlinvale_door_open_02.ogg",
        "audio/fx2/marlinvale_crash_small_01.ogg", "audio/fx2/marlinvale_crash_small_02.ogg",
        "audio/fx2/marlinvale_crash_small_03.ogg", "audio/fx2/marlinvale_crash_small_04.ogg",
        "audio/fx2/marlinvale_crash_large_01.ogg", "audio/fx2/marlinvale_crash_large_02.ogg",
        "audio/fx2/marlinvale_crash_large_03.ogg", "audio/fx2/marlinvale_crash_large_04.ogg"};

    std::array<vx_string, 10> names;
};

// Adds the ten names to the table's bank in order and keeps the copies.
void body_sound_names_intern(sound_table& table, body_sound_names& sounds);
