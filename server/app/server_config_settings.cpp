/*
 * Carries the server configuration over into the running game settings. A table of member pointers
 * pairs each switch with the one or two keys that feed it, and a single loop applies the rows.
 * Values that are not switches are copied one by one after the loop.
 */
#include "server/app/server_config_settings.h"

#include <array>

namespace
{

// One switch of the game settings, or of its difficulty, and the one or two keys that turn it on.
struct switch_source
{
    // Exactly one of setting and difficulty is non-null in a row. The loop tests only setting and
    // otherwise uses difficulty unchecked, so rows are built through the two helpers below.
    bool c_game_settings::*setting = nullptr;
    bool c_difficulty_settings::*difficulty = nullptr;
    bool c_server_config::*key = nullptr;
    bool c_server_config::*other_key = nullptr;
};

constexpr switch_source game(bool c_game_settings::*setting, bool c_server_config::*key,
                             bool c_server_config::*other_key = nullptr)
{
    return {setting, nullptr, key, other_key};
}

constexpr switch_source difficulty(bool c_difficulty_settings::*setting, bool c_server_config::*key,
                                   bool c_server_config::*other_key = nullptr)
{
    return {nullptr, setting, key, other_key};
}

using s = c_game_settings;
using d = c_difficulty_settings;
using k = c_server_config;

// A target has one row only: a second row would overwrite the first one's result, not combine with
// it, so two keys for one switch share a row. The array's size follows from the rows.
constexpr std::array switch_sources{
    difficulty(&d::third_person, &k::third_person),
    difficulty(&d::third_person_vehicle, &k::third_person_vehicle),
    difficulty(&d::vehicle_damage, &k::vehicle_damage),
    difficulty(&d::player_damage, &k::player_damage),
    difficulty(&d::npc_damage, &k::npc_damage),
    difficulty(&d::sharks, &k::sharks, &k::aggressive_animals),
    difficulty(&d::megalodon, &k::megalodon, &k::sea_monsters),
    difficulty(&d::lightning, &k::lightning),
    difficulty(&d::teleport_vehicle, &k::teleport_vehicle),
    difficulty(&d::fast_travel, &k::fast_travel),
    difficulty(&d::auto_refuel, &k::auto_refuel),
    difficulty(&d::map_show_players, &k::map_show_players),
    difficulty(&d::map_show_vehicles, &k::map_show_vehicles),
    difficulty(&d::show_3d_waypoints, &k::show_3d_waypoints),
    difficulty(&d::show_name_plates, &k::show_name_plates),
    game(&s::infinite_money, &k::infinite_money, &k::infinite_resources),
    game(&s::unlock_all_islands, &k::unlock_all_islands),
    game(&s::despawn_on_leave, &k::despawn_on_leave),
    game(&s::unlock_all_components, &k::unlock_components),
    game(&s::creative_menu, &k::settings_menu),
    game(&s::host_lock, &k::settings_menu_lock),
    game(&s::infinite_batteries, &k::infinite_batteries),
    game(&s::infinite_fuel, &k::infinite_fuel),
    game(&s::engine_overheating, &k::engine_overheating),
    game(&s::ceasefire, &k::ceasefire),
    game(&s::infinite_ammo, &k::infinite_ammo),
    game(&s::no_clip, &k::no_clip),
    game(&s::dev_goto, &k::map_teleport),
    game(&s::vehicle_spawning, &k::vehicle_spawn),
    game(&s::photo_mode, &k::photo_mode),
    game(&s::respawning, &k::respawning),
    game(&s::cleanup_vehicle, &k::cleanup_vehicle),
    game(&s::clear_fow, &k::clear_fow),
    game(&s::override_weather, &k::override_weather),
    game(&s::override_time, &k::override_time),
    game(&s::override_wind, &k::override_wind),
};

} // namespace

// The values are copied once; a later change to the configuration reaches the settings only when
// this runs again.
void server_config_to_game_settings(const c_server_config& config, c_game_settings& settings)
{
    // Must come first, as a reset further down would undo the values written below.
    settings.reset(false);
    for (const switch_source& source : switch_sources)
    {
        // With sharks off and aggressive_animals on, the sharks row gives true; with both off it
        // writes false, so a row also clears a switch. The null test guards rows with one key,
        // where reading through other_key would be undefined.
        const bool on = config.*source.key || (source.other_key != nullptr && config.*source.other_key);
        if (source.setting != nullptr)
        {
            settings.*source.setting = on;
        }
        else
        {
            settings.difficulty.*source.difficulty = on;
        }
    }
    // Fixed here because no key feeds it.
    settings.difficulty.rogue_mode = false;
    settings.difficulty.starting_currency = config.starting_currency;
    settings.day_night_length = config.day_night_length;
    settings.sunrise = config.sunrise;
    settings.sunset = config.sunset;
    settings.base_island = config.base_island;
}
