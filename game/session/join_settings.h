#pragma once
// The join settings a handshake reply carries.

#include "engine/serialise/vx_archive.h"
#include "settings/c_game_settings.h"

// The join settings of a handshake reply, in both directions: the difficulty settings, the game
// settings, then the 32-bit seasonal flags (read only when 4 bytes are left).
void serialise_join_settings(vx_archive& archive, c_game_settings& settings);
