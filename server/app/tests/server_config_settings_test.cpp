/*
 * Checks how server_config_to_game_settings turns a server configuration into game settings. The
 * parameterized test clears every switch key, turns one back on, converts, and compares the names
 * of the settings that came out on with the single name expected. That works because the
 * conversion is read back through a table of named getters, so a stray setting shows up as an
 * extra name. A separate test covers numbers, text and what happens to values already in the
 * settings before the call.
 */
#include "engine/core/tests/case_name.h"
#include "server/app/server_config_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

using k = c_server_config;
using s = c_game_settings;
using d = c_difficulty_settings;

// Every switch of the game settings, read through one function each.
struct named_switch
{
    // Compared as text with the setting named in a switch case, so both spellings must agree,
    // including the "difficulty." prefix.
    const char* name;
    bool (*read)(const c_game_settings&);
};

// The name comes from the member's own spelling, so renaming a member also changes the text that
// the switch cases must use. The lambda captures nothing, which lets it convert to the plain
// function pointer in named_switch.
#define MV_SETTING(member)                                                                                   \
    {                                                                                                        \
#member, [](const c_game_settings& g) { return g.member; }                                           \
    }
#define MV_DIFFICULTY(member)                                                                                \
    {                                                                                                        \
        "difficulty." #member, [](const c_game_settings& g) { return g.difficulty.member; }                  \
    }

// Only settings listed here can be seen by the tests: one left out could be turned on by the wrong
// key without a failure. difficulty.rogue_mode is listed though no switch case expects it, so each
// case also proves that its key leaves it off. The order here is the order of the names
// switches_on returns.
const named_switch all_switches[] = {
    MV_DIFFICULTY(third_person),
    MV_DIFFICULTY(third_person_vehicle),
    MV_DIFFICULTY(vehicle_damage),
    MV_DIFFICULTY(player_damage),
    MV_DIFFICULTY(npc_damage),
    MV_DIFFICULTY(sharks),
    MV_DIFFICULTY(megalodon),
    MV_DIFFICULTY(lightning),
    MV_DIFFICULTY(teleport_vehicle),
    MV_DIFFICULTY(fast_travel),
    MV_DIFFICULTY(rogue_mode),
    MV_DIFFICULTY(auto_refuel),
    MV_DIFFICULTY(map_show_players),
    MV_DIFFICULTY(map_show_vehicles),
    MV_DIFFICULTY(show_3d_waypoints),
    MV_DIFFICULTY(show_name_plates),
    MV_SETTING(infinite_money),
    MV_SETTING(unlock_all_islands),
    MV_SETTING(creative_menu),
    MV_SETTING(despawn_on_leave),
    MV_SETTING(unlock_all_components),
    MV_SETTING(host_lock),
    MV_SETTING(infinite_batteries),
    MV_SETTING(infinite_fuel),
    MV_SETTING(engine_overheating),
    MV_SETTING(ceasefire),
    MV_SETTING(infinite_ammo),
    MV_SETTING(no_clip),
    MV_SETTING(dev_goto),
    MV_SETTING(vehicle_spawning),
    MV_SETTING(photo_mode),
    MV_SETTING(respawning),
    MV_SETTING(cleanup_vehicle),
    MV_SETTING(clear_fow),
    MV_SETTING(override_weather),
    MV_SETTING(override_time),
    MV_SETTING(override_wind),
};

#undef MV_SETTING
#undef MV_DIFFICULTY

// Every switch key of the configuration.
constexpr bool k::*all_keys[] = {
    &k::infinite_money,
    &k::infinite_resources,
    &k::unlock_all_islands,
    &k::settings_menu,
    &k::settings_menu_lock,
    &k::infinite_batteries,
    &k::infinite_fuel,
    &k::engine_overheating,
    &k::ceasefire,
    &k::infinite_ammo,
    &k::no_clip,
    &k::map_teleport,
    &k::vehicle_spawn,
    &k::photo_mode,
    &k::respawning,
    &k::cleanup_vehicle,
    &k::clear_fow,
    &k::third_person,
    &k::third_person_vehicle,
    &k::vehicle_damage,
    &k::player_damage,
    &k::npc_damage,
    &k::sharks,
    &k::aggressive_animals,
    &k::megalodon,
    &k::sea_monsters,
    &k::lightning,
    &k::teleport_vehicle,
    &k::fast_travel,
    &k::auto_refuel,
    &k::map_show_players,
    &k::map_show_vehicles,
    &k::show_3d_waypoints,
    &k::show_name_plates,
    &k::despawn_on_leave,
    &k::override_weather,
    &k::override_time,
    &k::override_wind,
    &k::unlock_components,
};

// One row of the mapping: turning on this key alone must turn on this setting alone.
struct switch_case
{
    // Names the test case. It is not tied to the member pointer by the compiler, so the two must
    // be kept in step by hand.
    const char* key;
    bool k::*member;
    // Must equal a name from all_switches, such as "difficulty.sharks", or the comparison can
    // never match.
    const char* setting;
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const switch_case& c, std::ostream* out)
{
    *out << c.key << " -> " << c.setting;
}

// Gives each case a known starting point and a way to list the result of a conversion.
class ServerConfigToGameSettings : public ::testing::TestWithParam<switch_case>
{
protected:
    // Some switches are on in a default configuration, so they are cleared one by one. A new
    // switch key that defaults to on has to be added to all_keys, or its setting may appear in
    // every case.
    static c_server_config all_off()
    {
        c_server_config config;
        for (bool k::*key : all_keys)
        {
            config.*key = false;
        }
        return config;
    }

    // Converts into fresh settings on each call, so nothing carries over from an earlier
    // conversion, and returns the names of the settings that are on.
    static std::vector<std::string> switches_on(const c_server_config& config)
    {
        c_game_settings settings;
        server_config_to_game_settings(config, settings);
        std::vector<std::string> on;
        for (const named_switch& entry : all_switches)
        {
            if (entry.read(settings))
            {
                on.emplace_back(entry.name);
            }
        }
        return on;
    }
};

TEST_P(ServerConfigToGameSettings, TurnsOnExactlyItsSetting)
{
    // The baseline: with all keys off nothing may be on. Whatever appears after the next
    // conversion is therefore due to the one key under test.
    EXPECT_TRUE(switches_on(all_off()).empty());
    c_server_config config = all_off();
    // Member access binds tighter than the pointer-to-member operator, so GetParam().member is
    // looked up first and then applied to config.
    config.*GetParam().member = true;
    // Comparing whole vectors catches a missing setting and an extra one alike. For sea_monsters
    // the list must be exactly {"difficulty.megalodon"}.
    EXPECT_EQ(switches_on(config), std::vector<std::string>{GetParam().setting});
}

// Three settings are reached from two keys each: difficulty.sharks, difficulty.megalodon and
// infinite_money. Since each case turns on one key, either key of a pair must be enough by itself.
// A key added to all_keys needs a row here to be tested.
const switch_case switch_cases[] = {
    {"third_person", &k::third_person, "difficulty.third_person"},
    {"third_person_vehicle", &k::third_person_vehicle, "difficulty.third_person_vehicle"},
    {"vehicle_damage", &k::vehicle_damage, "difficulty.vehicle_damage"},
    {"player_damage", &k::player_damage, "difficulty.player_damage"},
    {"npc_damage", &k::npc_damage, "difficulty.npc_damage"},
    {"sharks", &k::sharks, "difficulty.sharks"},
    {"aggressive_animals", &k::aggressive_animals, "difficulty.sharks"},
    {"megalodon", &k::megalodon, "difficulty.megalodon"},
    {"sea_monsters", &k::sea_monsters, "difficulty.megalodon"},
    {"lightning", &k::lightning, "difficulty.lightning"},
    {"teleport_vehicle", &k::teleport_vehicle, "difficulty.teleport_vehicle"},
    {"fast_travel", &k::fast_travel, "difficulty.fast_travel"},
    {"auto_refuel", &k::auto_refuel, "difficulty.auto_refuel"},
    {"map_show_players", &k::map_show_players, "difficulty.map_show_players"},
    {"map_show_vehicles", &k::map_show_vehicles, "difficulty.map_show_vehicles"},
    {"show_3d_waypoints", &k::show_3d_waypoints, "difficulty.show_3d_waypoints"},
    {"show_name_plates", &k::show_name_plates, "difficulty.show_name_plates"},
    {"infinite_money", &k::infinite_money, "infinite_money"},
    {"infinite_resources", &k::infinite_resources, "infinite_money"},
    {"unlock_all_islands", &k::unlock_all_islands, "unlock_all_islands"},
    {"despawn_on_leave", &k::despawn_on_leave, "despawn_on_leave"},
    {"unlock_components", &k::unlock_components, "unlock_all_components"},
    {"settings_menu", &k::settings_menu, "creative_menu"},
    {"settings_menu_lock", &k::settings_menu_lock, "host_lock"},
    {"infinite_batteries", &k::infinite_batteries, "infinite_batteries"},
    {"infinite_fuel", &k::infinite_fuel, "infinite_fuel"},
    {"engine_overheating", &k::engine_overheating, "engine_overheating"},
    {"ceasefire", &k::ceasefire, "ceasefire"},
    {"infinite_ammo", &k::infinite_ammo, "infinite_ammo"},
    {"no_clip", &k::no_clip, "no_clip"},
    {"map_teleport", &k::map_teleport, "dev_goto"},
    {"vehicle_spawn", &k::vehicle_spawn, "vehicle_spawning"},
    {"photo_mode", &k::photo_mode, "photo_mode"},
    {"respawning", &k::respawning, "respawning"},
    {"cleanup_vehicle", &k::cleanup_vehicle, "cleanup_vehicle"},
    {"clear_fow", &k::clear_fow, "clear_fow"},
    {"override_weather", &k::override_weather, "override_weather"},
    {"override_time", &k::override_time, "override_time"},
    {"override_wind", &k::override_wind, "override_wind"},
};

// Test names must be unique within the suite, so they are made from the key; the setting would
// repeat for the paired keys.
INSTANTIATE_TEST_SUITE_P(Cases, ServerConfigToGameSettings, ::testing::ValuesIn(switch_cases),
                         [](const auto& info) { return case_name(info.param.key); });

// The settings are filled with values before the call to tell apart what the conversion copies,
// keeps, turns off and resets.
TEST(ServerConfigToGameSettingsValues, CopiesNumbersAndTextKeepsSeasonAndTurnsRogueModeOff)
{
    c_server_config config;
    config.day_night_length = 45;
    config.sunrise = 0.2f;
    config.sunset = 0.8f;
    config.starting_currency = 777;
    config.base_island = vx_string("data/tiles/island3.xml");
    c_game_settings settings;
    // These three are set before the conversion on purpose: the season must survive it, while
    // rogue mode and the arid island must not.
    settings.seasonal_flags = seasonal_flag_christmas;
    settings.difficulty.rogue_mode = true;
    settings.arid_base_island = vx_string("changed");
    server_config_to_game_settings(config, settings);
    EXPECT_EQ(settings.day_night_length, 45u);
    EXPECT_FLOAT_EQ(settings.sunrise, 0.2f);
    EXPECT_FLOAT_EQ(settings.sunset, 0.8f);
    EXPECT_EQ(settings.difficulty.starting_currency, 777u);
    EXPECT_STREQ(settings.base_island.c_str(), "data/tiles/island3.xml");
    // The one value set beforehand that is still expected afterwards, so the reset must not wipe
    // it.
    EXPECT_EQ(settings.seasonal_flags, seasonal_flag_christmas);
    EXPECT_FALSE(settings.difficulty.rogue_mode);
    // The reset puts back what the configuration does not name.
    EXPECT_STREQ(settings.arid_base_island.c_str(), "data/tiles/arid_island_5_14.xml");
}

} // namespace
