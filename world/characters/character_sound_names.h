#pragma once
// character_sound_names: the sounds a character plays, copied from the sound table by id until the
// character objects keep their own: footsteps (ids 31-40), jumps (48-50), landings (51-53) and the
// parachute's deploy and loop (81, 82).

#include "engine/core/vx_string.h"

#include <array>

struct sound_table;

struct character_sound_names
{
    std::array<vx_string, 10> footsteps;
    std::array<vx_string, 3> jumps;
    std::array<vx_string, 3> landings;
    vx_string parachute_deploy;
    vx_string parachute_loop;
};

void copy_sound_names(const sound_table& table, character_sound_names& sounds);
