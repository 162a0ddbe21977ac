#pragma once
// The running settings the server takes from its configuration at start-up.

#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "settings/c_server_config.h"

// Resets the game settings (keeping the seasonal flags) and sets them from the configuration, key
// by key; where two keys feed one setting, either one being on turns it on. Rogue mode is off.
void server_config_to_game_settings(const c_server_config& config, c_game_settings& settings);
