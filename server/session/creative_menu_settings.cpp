/*
 * Gathers the creative-menu switches from the game settings and the difficulty settings nested in
 * them into one event.
 */
#include "server/session/creative_menu_settings.h"

#include "net/messages/server_to_client_event_pushes.h"

void queue_creative_menu_settings(c_server_to_client_event_list& events, const c_game_settings& settings)
{
    const c_difficulty_settings& d = settings.difficulty;
    // Arguments are matched by position, and the two sources are interleaved: host_lock comes from
    // settings, the seven after it from d. Exchanging two would send one switch's value as
    // another's.
    queue_event_sync_creative_menu_settings(
        events, settings.host_lock, d.vehicle_damage, d.npc_damage, d.player_damage, d.sharks, d.megalodon,
        d.lightning, d.auto_refuel, settings.infinite_money, settings.infinite_batteries,
        settings.infinite_fuel, settings.engine_overheating, settings.ceasefire, settings.infinite_ammo,
        d.map_show_players, d.map_show_vehicles, d.show_3d_waypoints, d.third_person, d.third_person_vehicle,
        d.show_name_plates, settings.no_clip, settings.dev_goto, d.fast_travel, d.teleport_vehicle,
        settings.cleanup_vehicle, settings.clear_fow, settings.vehicle_spawning, settings.photo_mode,
        settings.respawning, settings.override_weather, settings.override_time, settings.override_wind,
        settings.creative_menu);
}
