#pragma once
// The creative-menu switches of the game and difficulty settings, as one event.

#include "net/messages/c_server_to_client_event.h"
#include "settings/c_game_settings.h"

// Appends a sync_creative_menu_settings event with the 33 switches in their fixed order.
void queue_creative_menu_settings(c_server_to_client_event_list& events, const c_game_settings& settings);
