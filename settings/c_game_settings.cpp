/*
 * Serialises the world's rules and the difficulty, turns a UTC date into seasonal flags, and owns
 * the one c_game_settings instance of the process. The accessors all go through game_settings_get,
 * whose first call builds that instance and resets it with the date, so they hand out the same
 * object or parts of it. The date comes from now_utc, which asks the function in g_clock or, while
 * that is null, the system clock. A clock set through game_settings_set_clock therefore shows only
 * from the next reset(true) on, the one at first use included.
 */
#include "settings/c_game_settings.h"

#include <atomic>

namespace
{

std::atomic<game_settings_clock> g_clock{nullptr};

std::chrono::sys_seconds now_utc()
{
    // Loaded once into a local: a second load for the call could find null if another thread put
    // the system clock back in between.
    if (const game_settings_clock clock = g_clock.load())
    {
        return clock();
    }
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace

// The binary form carries the fields in this order, so both ends of a connection must agree on it;
// an insertion or swap shifts every later field.
void c_difficulty_settings::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_bool(node, "third_person", third_person, true);
    archive.serialise_bool(node, "third_person_vehicle", third_person_vehicle, true);
    archive.serialise_bool(node, "vehicle_damage", vehicle_damage, false);
    archive.serialise_bool(node, "player_damage", player_damage, false);
    archive.serialise_bool(node, "npc_damage", npc_damage, false);
    // Must stay ahead of megalodon, which takes the value stored here as its read default: XML
    // with sharks true and no megalodon attribute gives true for both.
    archive.serialise_bool(node, "sharks", sharks, false);
    // A missing attribute reads as 20000, although a freshly built record holds 30000.
    archive.serialise_u32(node, "starting_currency", starting_currency, 20000);
    archive.serialise_bool(node, "fast_travel", fast_travel, true);
    archive.serialise_bool(node, "teleport_vehicle", teleport_vehicle, true);
    archive.serialise_bool(node, "rogue_mode", rogue_mode, false);
    archive.serialise_bool(node, "auto_refuel", auto_refuel, false);
    // Follows sharks unless stored otherwise.
    archive.serialise_bool(node, "megalodon", megalodon, sharks);
    archive.serialise_bool(node, "lightning", lightning, false);
    archive.serialise_bool(node, "map_show_players", map_show_players, true);
    archive.serialise_bool(node, "map_show_vehicles", map_show_vehicles, true);
    archive.serialise_bool(node, "show_3d_waypoints", show_3d_waypoints, true);
    archive.serialise_bool(node, "show_name_plates", show_name_plates, true);
}

// The year plays no part. 24 October and 1 November give the Halloween bit, 2 November gives 0, 8
// December gives the Christmas bit, 1 January gives 0 again.
std::uint32_t seasonal_flags_for_date(std::chrono::year_month_day date)
{
    using namespace std::chrono;
    const unsigned day = static_cast<unsigned>(date.day());
    std::uint32_t flags = 0;
    if ((date.month() == October && day >= 24) || (date.month() == November && day == 1))
    {
        flags |= seasonal_flag_halloween;
    }
    if (date.month() == December && day >= 8)
    {
        flags |= seasonal_flag_christmas;
    }
    return flags;
}

void c_game_settings::reset(bool with_date)
{
    // The assignment below replaces the whole record, flags included, so reset(false) can only
    // keep the current season by carrying it across.
    const std::uint32_t flags = seasonal_flags;
    *this = construct_defaults();
    difficulty = c_difficulty_settings::reset_values();
    seasonal_flags = flags;
    if (with_date)
    {
        // Flooring to days keeps the UTC day: 31 October 23:59:59 still counts as 31 October.
        seasonal_flags = seasonal_flags_for_date(
            std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now_utc())});
    }
}

void c_game_settings::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_u32(node, "day_night_length", day_night_length, 30);
    archive.serialise_float(node, "sunrise", sunrise, 0.25f);
    archive.serialise_float(node, "sunset", sunset, 0.79f);
    archive.serialise_bool(node, "infinite_money", infinite_money, false);
    archive.serialise_bool(node, "creative_menu", creative_menu, false);
    // A binary string whose length is missing keeps the island, like every other short field.
    if (!archive.is_binary() || archive.is_writing() || archive.get_stream()->bytes_left() >= 2)
    {
        archive.serialise_string(node, "base_island", base_island, "data/tiles/island12.xml");
    }
    archive.serialise_bool(node, "unlock_all_islands", unlock_all_islands, false);
    archive.serialise_bool(node, "infinite_batteries", infinite_batteries, false);
    archive.serialise_bool(node, "infinite_fuel", infinite_fuel, false);
    archive.serialise_bool(node, "engine_overheating", engine_overheating, true);
    archive.serialise_bool(node, "ceasefire", ceasefire, false);
    archive.serialise_bool(node, "infinite_ammo", infinite_ammo, false);
    archive.serialise_bool(node, "no_clip", no_clip, false);
    archive.serialise_bool(node, "dev_goto", dev_goto, false);
    archive.serialise_bool(node, "cleanup_vehicle", cleanup_vehicle, false);
    archive.serialise_bool(node, "clear_fow", clear_fow, false);
    archive.serialise_bool(node, "vehicle_spawning", vehicle_spawning, true);
    archive.serialise_bool(node, "photo_mode", photo_mode, true);
    archive.serialise_bool(node, "respawning", respawning, true);
    archive.serialise_bool(node, "host_lock", host_lock, true);
    archive.serialise_bool(node, "despawn_on_leave", despawn_on_leave, false);
    archive.serialise_bool(node, "unlock_all_components", unlock_all_components, true);
    archive.serialise_bool(node, "override_weather", override_weather, false);
    archive.serialise_bool(node, "override_time", override_time, false);
    archive.serialise_bool(node, "override_wind", override_wind, false);
}

c_game_settings& game_settings_get()
{
    // The initialiser runs once, even when several threads make the first call together. Later
    // access to the fields takes no lock.
    static c_game_settings instance = []
    {
        c_game_settings settings = c_game_settings::construct_defaults();
        settings.reset(true);
        return settings;
    }();
    return instance;
}

c_game_settings& game_settings_get_ref()
{
    return game_settings_get();
}

c_difficulty_settings& game_settings_difficulty()
{
    return game_settings_get().difficulty;
}

std::uint32_t game_settings_seasonal_event_flags()
{
    return game_settings_get().seasonal_flags;
}

void game_settings_set_clock(game_settings_clock clock)
{
    g_clock.store(clock);
}

void game_settings_reset_for_tests()
{
    c_game_settings& settings = game_settings_get();
    // Assigned in place, so references handed out earlier stay valid. The clock is left as set,
    // and the reset that follows uses it.
    settings = c_game_settings::construct_defaults();
    settings.reset(true);
}
