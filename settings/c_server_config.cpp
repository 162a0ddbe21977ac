/*
 * Loads, checks, clamps, displays and saves the dedicated server's settings. One table, keys, ties
 * the name of each single-valued setting to its member, read default and rules, and the
 * constructor, serialise, clamp_values, the value check and display_text all work from it. A load
 * reads the raw bytes, refuses a DOCTYPE, parses, checks every name and value, and only then fills
 * the config, clamps it and writes it back, keeping the old text as a backup if the rewrite
 * differs. The id lists and playlists stand outside the table and are handled inside serialise.
 * File access shares the caller's mutex.
 */
#include "settings/c_server_config.h"

#include "engine/core/folders.h"
#include "engine/core/random.h"
#include "engine/core/text_util.h"
#include "engine/serialise/formats/server_data.h"
#include "engine/serialise/xml_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace
{

using config = c_server_config;
using e_clamp = e_server_config_clamp;
using e_write = e_server_config_write;

// Builds a plain entry; the helpers below take such an entry by value and return a changed copy,
// so they can be nested in the table. The read default must hold the type of the member (a const
// char* for a string member), because default_of asks for exactly that type.
constexpr c_server_config_key key(const char* name, c_server_config_key::field member,
                                  c_server_config_key::value read_default, const char* what)
{
    c_server_config_key entry{name, member, read_default};
    entry.what = what;
    return entry;
}

// The bounds travel as double, which holds every 32-bit unsigned value and every float exactly, so
// the casts back in clamp_key and value_problem give the very bound written in the table. Both
// bounds are inclusive. With the physics_timestep rule they are not looked at, hence the zeros in
// that entry.
constexpr c_server_config_key clamped(const char* name, c_server_config_key::field member,
                                      c_server_config_key::value read_default, e_clamp clamp, double low,
                                      double high, const char* what)
{
    c_server_config_key entry = key(name, member, read_default, what);
    entry.clamp = clamp;
    entry.low = low;
    entry.high = high;
    return entry;
}

// bind_key knows only "always" and "not always": any other rule becomes its omit flag. The entries
// marked only_when_true have false as their read default and those marked only_when_not_zero have
// 0, so a key that is left out reads back as the value it had. A new entry has to keep that
// pairing, or leaving it out would change the setting at the next load.
constexpr c_server_config_key written_when(e_write write, c_server_config_key entry)
{
    entry.write = write;
    return entry;
}

// Makes bind_key draw a random number as the fallback while reading. It acts on unsigned members
// only; set_to_default ignores it and uses the table's plain default.
constexpr c_server_config_key drawn(c_server_config_key entry)
{
    entry.random_default = true;
    return entry;
}

// Keeps the value out of display_text and out of the messages of server_config_value_error. The
// file itself still holds it in full.
constexpr c_server_config_key secret(c_server_config_key entry)
{
    entry.is_secret = true;
    return entry;
}

// Marks the place in the table at which serialise handles the four id lists and the playlists,
// just before this entry.
constexpr c_server_config_key after_lists(c_server_config_key entry)
{
    entry.lists_before = true;
    return entry;
}

// Gives a literal the exact type std::uint32_t. A bare 0 is an int, which is not the type that
// default_of asks for in an unsigned setting.
constexpr std::uint32_t u32(std::uint32_t v)
{
    return v;
}

// The order here is the order in which serialise handles the settings. One entry, and only one,
// must carry after_lists: with none the lists would be neither read nor written, with two they
// would be handled twice. The port stops at 65534 because the query port is the one above it and
// has to fit within 65535. Besides the value check and the clamp, a new setting gets its default,
// its display text and its place in the file from its entry alone.
const std::array keys{
    clamped("port", &config::port, u32(25564), e_clamp::range, 1, 65534,
            "the game's UDP port; the query port is the one above it. `+port` overrides it for one run"),
    key("name", &config::name, "Marlinvale-Server",
        "the server's name in the server browser and on the status panel"),
    drawn(key("seed", &config::seed, u32(0), "the world generation seed (drawn at random when missing)")),
    key("save_name", &config::save_name, "autosave_server", "the world's save below \"saves/\"; not empty"),
    clamped("max_players", &config::max_players, u32(32), e_clamp::range, 1, 32, "players admitted at once"),
    secret(key("password", &config::password, "", "what joining players must give; empty: none")),
    clamped("day_night_length", &config::day_night_length, u32(60), e_clamp::range, 1, 1440,
            "minutes of a whole day and night"),
    clamped("sunrise", &config::sunrise, 0.25f, e_clamp::range, 0.01f, 0.99f,
            "the time of sunrise, a fraction of the day"),
    clamped("sunset", &config::sunset, 0.791f, e_clamp::range, 0.01f, 0.99f,
            "the time of sunset, a fraction of the day"),
    written_when(e_write::only_when_true,
                 key("infinite_money", &config::infinite_money, false, "money is never spent")),
    key("infinite_resources", &config::infinite_resources, false, "resources are never used up"),
    key("unlock_all_islands", &config::unlock_all_islands, false, "every island is bought from the start"),
    key("settings_menu", &config::settings_menu, false, "players may open the game settings"),
    key("base_island", &config::base_island, "data/tiles/island12.xml",
        "the start island's tile file: \"data/tiles/<file>.xml\", a file of \"rom/data/tiles/\""),
    key("settings_menu_lock", &config::settings_menu_lock, true,
        "the game settings are locked for players who are not admins"),
    key("infinite_batteries", &config::infinite_batteries, false, "batteries never drain"),
    key("infinite_fuel", &config::infinite_fuel, false, "tanks never drain"),
    key("engine_overheating", &config::engine_overheating, true, "engines heat up and can overheat"),
    key("ceasefire", &config::ceasefire, true, "weapons do no harm"),
    key("infinite_ammo", &config::infinite_ammo, true, "weapons never run out of rounds"),
    key("no_clip", &config::no_clip, false, "players may move through everything"),
    key("map_teleport", &config::map_teleport, false, "players may teleport from the map"),
    key("vehicle_spawn", &config::vehicle_spawn, true, "players may spawn vehicles"),
    key("photo_mode", &config::photo_mode, true, "players may use the photo mode"),
    key("respawning", &config::respawning, true, "a dead character may respawn"),
    key("cleanup_vehicle", &config::cleanup_vehicle, false,
        "a player's vehicles go when a new one is spawned"),
    key("clear_fow", &config::clear_fow, false, "the map is revealed from the start"),
    key("third_person", &config::third_person, true, "the third-person camera on foot"),
    key("third_person_vehicle", &config::third_person_vehicle, true, "the third-person camera in vehicles"),
    key("vehicle_damage", &config::vehicle_damage, false, "vehicles take damage"),
    key("player_damage", &config::player_damage, false, "characters take damage"),
    key("npc_damage", &config::npc_damage, false, "non-player characters take damage"),
    written_when(e_write::only_when_true,
                 key("sharks", &config::sharks, false, "sharks circle, pass and bite")),
    key("aggressive_animals", &config::aggressive_animals, false, "animals attack"),
    written_when(e_write::only_when_true,
                 key("megalodon", &config::megalodon, false, "megalodons and the kraken hunt")),
    key("sea_monsters", &config::sea_monsters, false, "sea monsters appear"),
    key("lightning", &config::lightning, false,
        "storms bring lightning (on in a new file, off when an existing file leaves it out)"),
    key("teleport_vehicle", &config::teleport_vehicle, true, "players may teleport their vehicles"),
    key("fast_travel", &config::fast_travel, true, "players may travel between bought islands"),
    written_when(e_write::only_when_true, key("auto_refuel", &config::auto_refuel, false,
                                              "vehicles refuel by themselves at their workbench")),
    clamped("starting_currency", &config::starting_currency, u32(20000), e_clamp::range, 0, 1000000000,
            "a new world's money"),
    key("despawn_on_leave", &config::despawn_on_leave, false,
        "a player's vehicles go when the player leaves"),
    key("map_show_players", &config::map_show_players, true, "players are shown on the map"),
    key("map_show_vehicles", &config::map_show_vehicles, true, "vehicles are shown on the map"),
    key("show_3d_waypoints", &config::show_3d_waypoints, true, "waypoints are drawn in the world"),
    key("show_name_plates", &config::show_name_plates, true, "player names are drawn above characters"),
    key("override_weather", &config::override_weather, false, "the weather stays as set instead of changing"),
    key("override_time", &config::override_time, false, "the time of day stays as set instead of running"),
    key("override_wind", &config::override_wind, false, "the wind stays as set instead of changing"),
    clamped("physics_timestep", &config::physics_timestep, 0.0f, e_clamp::physics_timestep, 0, 0,
            "physics steps a second: 60, 120 or 180; 0 for the default rate"),
    key("wildlife_enabled", &config::wildlife_enabled, true, "wild animals live in the world"),
    clamped("fish_spawn_rate", &config::fish_spawn_rate, u32(2), e_clamp::range, 0, 3,
            "how many fish appear"),
    clamped(
        "microcontroller_script_budget_ms", &config::microcontroller_script_budget_ms, u32(5), e_clamp::range,
        1, 1000,
        "the Lua time all microcontroller scripts may take per tick, counted as work (100 Lua instructions a "
        "microsecond); over it they take turns"),
    clamped("addon_script_budget_ms", &config::addon_script_budget_ms, u32(8), e_clamp::range, 1, 1000,
            "the Lua time all add-on scripts' onTick calls may take per tick, counted as work (100,000 Lua "
            "instructions a millisecond); an add-on that stays over its share is warned, then stopped"),
    clamped("script_save_interval_s", &config::script_save_interval_s, u32(60), e_clamp::range, 0, 86400,
            "the least time between two saves scripts ask for; 0: no limit"),
    clamped("microcontroller_block_limit", &config::microcontroller_block_limit, u32(16384), e_clamp::range,
            1, 16384, "blocks one microcontroller design may hold; a vehicle over it is refused at its load"),
    clamped("vehicle_microcontroller_block_limit", &config::vehicle_microcontroller_block_limit, u32(32768),
            e_clamp::range, 1, 1048576,
            "blocks all the microcontroller designs of one vehicle may hold; refused in the same way"),
    clamped("vehicle_logic_tick_share", &config::vehicle_logic_tick_share, u32(8192), e_clamp::range, 1,
            1048576,
            "blocks a vehicle's microcontrollers evaluate a tick; over it they step every few ticks"),
    clamped("vehicle_tick_share", &config::vehicle_tick_share, u32(4096), e_clamp::range, 1, 16777216,
            "cost units a vehicle's parts and contacts may take a tick (a body or sprung wheel 8, a "
            "road wheel, connector, rope or contact point 4, another ticking part 1); over it the "
            "vehicle steps every few ticks, past four times it sleeps, with one line naming it"),
    clamped("addon_http_port_first", &config::addon_http_port_first, u32(1024), e_clamp::range, 0, 65535,
            "first port of 127.0.0.1 that add-on scripts may reach over HTTP; 0, or a first above the last: "
            "none"),
    clamped("addon_http_port_last", &config::addon_http_port_last, u32(65535), e_clamp::range, 0, 65535,
            "last port of that range"),
    after_lists(key("unlock_components", &config::unlock_components, true,
                    "every component is unlocked from the start")),
    written_when(e_write::only_when_not_empty,
                 key("crash_report_url", &config::crash_report_url, "",
                     "where a crash report is uploaded once after a crash; empty: never")),
    written_when(e_write::only_when_not_zero,
                 clamped("vehicle_tick_threads", &config::vehicle_tick_threads, u32(0), e_clamp::range, 0, 64,
                         "threads that tick vehicles; 0: one per usable core less two, at least one")),
    written_when(e_write::only_when_not_zero,
                 clamped("autosave_iterations", &config::autosave_iterations, u32(0), e_clamp::range, 0,
                         100000000,
                         "main-loop iterations between two periodic saves; 0: 36000 (about ten minutes)")),
    written_when(e_write::only_when_not_zero,
                 clamped("vehicle_wheel_cap", &config::vehicle_wheel_cap, u32(0), e_clamp::range, 0, 1000000,
                         "road, sprung and train wheels one vehicle may hold; a vehicle over it is refused "
                         "at its load with one line; 0: 1024")),
    written_when(e_write::only_when_not_zero,
                 clamped("vehicle_connector_cap", &config::vehicle_connector_cap, u32(0), e_clamp::range, 0,
                         1000000, "connectors one vehicle may hold, refused in the same way; 0: 256")),
    written_when(e_write::only_when_not_zero,
                 clamped("vehicle_rope_cap", &config::vehicle_rope_cap, u32(0), e_clamp::range, 0, 1000000,
                         "rope hooks and winches one vehicle may hold, refused in the same way; 0: 256")),
    written_when(
        e_write::only_when_not_zero,
        clamped("microcontroller_http_port_first", &config::microcontroller_http_port_first, u32(0),
                e_clamp::range, 0, 65535,
                "first port of 127.0.0.1 that microcontroller scripts may reach over HTTP; 0: none")),
    written_when(e_write::only_when_not_zero,
                 clamped("microcontroller_http_port_last", &config::microcontroller_http_port_last, u32(0),
                         e_clamp::range, 0, 65535, "last port of that range")),
    written_when(e_write::only_when_not_zero,
                 clamped("offline_characters", &config::offline_characters, u32(0), e_clamp::range, 0, 100000,
                         "characters of players who are not connected that the world keeps; over it the one "
                         "whose player left first goes, with a line; they sleep while nobody is near or "
                         "once they stand still; 0: 64 more than max_players")),
    written_when(e_write::only_when_not_zero,
                 clamped("addon_characters_max", &config::addon_characters_max, u32(0), e_clamp::range, 0,
                         1000000, "live characters one add-on's scripts may keep in the world; 0: 128")),
    written_when(e_write::only_when_not_zero,
                 clamped("addon_creatures_max", &config::addon_creatures_max, u32(0), e_clamp::range, 0,
                         1000000, "creatures one add-on may keep; 0: 128")),
    written_when(e_write::only_when_not_zero,
                 clamped("addon_animals_max", &config::addon_animals_max, u32(0), e_clamp::range, 0, 1000000,
                         "animals one add-on may keep; 0: 128")),
    written_when(e_write::only_when_not_zero,
                 clamped("addon_objects_max", &config::addon_objects_max, u32(0), e_clamp::range, 0, 1000000,
                         "objects one add-on may keep; 0: 4096")),
    written_when(e_write::only_when_not_zero,
                 clamped("addon_vehicles_max", &config::addon_vehicles_max, u32(0), e_clamp::range, 0,
                         1000000, "vehicles one add-on may keep; 0: 64")),
    written_when(e_write::only_when_not_zero,
                 clamped("addon_loaded_objects_max", &config::addon_loaded_objects_max, u32(0),
                         e_clamp::range, 0, 1000000,
                         "objects of one add-on loaded near players past which it spawns no more; 0: 256")),
    written_when(e_write::only_when_not_zero,
                 clamped("all_addons_characters_max", &config::all_addons_characters_max, u32(0),
                         e_clamp::range, 0, 1000000,
                         "live characters all add-ons together may keep; 0: 256")),
    written_when(e_write::only_when_not_zero,
                 clamped("all_addons_creatures_max", &config::all_addons_creatures_max, u32(0),
                         e_clamp::range, 0, 1000000, "creatures all add-ons together may keep; 0: 256")),
    written_when(e_write::only_when_not_zero,
                 clamped("all_addons_animals_max", &config::all_addons_animals_max, u32(0), e_clamp::range, 0,
                         1000000, "animals all add-ons together may keep; 0: 256")),
    written_when(e_write::only_when_not_zero,
                 clamped("all_addons_objects_max", &config::all_addons_objects_max, u32(0), e_clamp::range, 0,
                         1000000, "objects all add-ons together may keep; 0: 16384")),
    written_when(e_write::only_when_not_zero,
                 clamped("all_addons_vehicles_max", &config::all_addons_vehicles_max, u32(0), e_clamp::range,
                         0, 1000000, "vehicles all add-ons together may keep; 0: 256")),
};

// The size is stated, so it has to follow the entries: one path too many does not compile, while
// one too few would leave a null pointer that set_default_playlists then assigns as a path.
constexpr std::array<const char*, 23> default_playlists{
    "rom/data/missions/default_ai",
    "rom/data/missions/default_ai_aircraft",
    "rom/data/missions/default_cargo",
    "rom/data/missions/default_dock_bollards",
    "rom/data/missions/default_elevators",
    "rom/data/missions/default_forest_fire_missions",
    "rom/data/missions/default_resource_storage",
    "rom/data/missions/default_mission_locations",
    "rom/data/missions/default_mission_transport_locations",
    "rom/data/missions/default_mission_zones_arctic",
    "rom/data/missions/default_mission_zones_building",
    "rom/data/missions/default_mission_zones_delivery",
    "rom/data/missions/default_mission_zones_main",
    "rom/data/missions/default_mission_zones_isles",
    "rom/data/missions/default_natural_disasters",
    "rom/data/missions/default_paths",
    "rom/data/missions/default_resource_trading",
    "rom/data/missions/default_tutorial",
    "rom/data/missions/default_mission_zones_underwater",
    "rom/data/missions/default_mission_zones_arid",
    "rom/data/missions/default_railroad_signals",
    "rom/data/missions/default_landmarks",
    "rom/data/missions/default_oil_survey",
};

// std::get throws std::bad_variant_access when the entry's read default holds another type than
// its member calls for, so a mismatched table entry shows up as soon as a config is constructed.
template <typename T>
T default_of(const c_server_config_key& entry)
{
    return std::get<T>(entry.read_default);
}

// Moves one setting between the config and the node; the document's mode decides the direction.
// std::visit hands the lambda the entry's member pointer, and the type of the member it leads to
// picks the matching serialise call at compile time. The last branch takes whatever is not a
// string, bool or float, which in practice means std::uint32_t: another type would need a branch
// of its own.
void bind_key(const c_server_config_key& entry, c_server_config& config, vx_xml_document& document,
              vx_xml_node* node)
{
    const bool omit = entry.write != e_write::always;
    std::visit(
        [&](auto member)
        {
            auto& value = config.*member;
            using T = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<T, vx_string>)
            {
                document.serialise_attr_string(node, entry.name, value, default_of<const char*>(entry), omit);
            }
            else if constexpr (std::is_same_v<T, bool>)
            {
                document.serialise_attr_bool(node, entry.name, value, default_of<bool>(entry), omit);
            }
            else if constexpr (std::is_same_v<T, float>)
            {
                document.serialise_attr_float(node, entry.name, value, default_of<float>(entry), omit);
            }
            else
            {
                // The seed's read default is a fresh draw, made only when it is needed.
                std::uint32_t fallback = default_of<std::uint32_t>(entry);
                // Drawing only while reading keeps a save from advancing the random sequence.
                if (entry.random_default && !document.is_writing())
                {
                    fallback = random_next();
                }
                document.serialise_attr_u32(node, entry.name, value, fallback, omit);
            }
        },
        entry.member);
}

// Used by the constructor. A string member is assigned from the table's const char*, the other
// types from a default of their own type.
void set_to_default(const c_server_config_key& entry, c_server_config& config)
{
    std::visit(
        [&](auto member)
        {
            auto& value = config.*member;
            using T = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<T, vx_string>)
            {
                value = default_of<const char*>(entry);
            }
            else
            {
                value = default_of<T>(entry);
            }
        },
        entry.member);
}

// Forces one value into the range of its entry. Strings and bools match neither get_if below and
// pass through unchanged, whatever rule their entry has.
void clamp_key(const c_server_config_key& entry, c_server_config& config)
{
    if (entry.clamp == e_clamp::none)
    {
        return;
    }
    if (const auto member = std::get_if<float c_server_config::*>(&entry.member))
    {
        float& value = config.**member;
        if (entry.clamp == e_clamp::physics_timestep)
        {
            // The rate is a choice, not a range: 90 becomes 0, the default rate, instead of moving
            // to the nearest allowed one. NaN differs from all three values and also ends as 0.
            if (value != 60.0f && value != 120.0f && value != 180.0f)
            {
                value = 0.0f;
            }
            return;
        }
        const auto low = static_cast<float>(entry.low);
        const auto high = static_cast<float>(entry.high);
        // NaN needs its own test, since it compares false with both bounds and would otherwise
        // stay. A sunrise of NaN or 0 becomes 0.01, one of 2 becomes 0.99.
        if (std::isnan(value) || value < low)
        {
            value = low;
        }
        else if (value > high)
        {
            value = high;
        }
        return;
    }
    if (const auto member = std::get_if<std::uint32_t c_server_config::*>(&entry.member))
    {
        std::uint32_t& value = config.**member;
        const auto low = static_cast<std::uint32_t>(entry.low);
        const auto high = static_cast<std::uint32_t>(entry.high);
        // Example: a fish_spawn_rate of 5 becomes 3, and a port of 0 becomes 1.
        value = value < low ? low : (value > high ? high : value);
    }
}

std::string system_error_text(int error)
{
    // Callers set errno to 0 before the operation, so 0 here means that it failed without leaving
    // a reason.
    if (error == 0)
    {
        return "unknown error";
    }
    return std::generic_category().message(error);
}

// Why an existing file could not be read, as the system words it.
std::string read_failure_reason(const std::filesystem::path& path)
{
    // Works by looking at the path again after the failed read, from the general to the
    // particular: can it be examined, is it a folder, is it a regular file, can it be opened. The
    // answer describes the file at this moment, which can differ from the moment of the failure.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec)
    {
        return ec.message();
    }
    if (std::filesystem::is_directory(status))
    {
        return std::make_error_code(std::errc::is_a_directory).message();
    }
    if (!std::filesystem::is_regular_file(status))
    {
        return "not a regular file";
    }
    // Cleared so that a number left by an earlier call is not reported as the reason for this one.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        return system_error_text(errno);
    }
    // The file opens now, so none of the checks explains the failure and a general input/output
    // error is given.
    std::fclose(file);
    return std::make_error_code(std::errc::io_error).message();
}

// The two texts are joined as they are: the folder has to end with its own separator.
std::filesystem::path user_file_path(const char* file_name)
{
    return std::filesystem::path(std::string(user_data_folder().view()) + file_name);
}

// The file is made (empty) or narrowed to owner-only before its content is written, so the
// atomic write, which keeps the permissions of the file it replaces, never exposes the password.
// Gives true when this created the file.
bool restrict_permissions(const std::filesystem::path& path)
{
    std::error_code ec;
    // Looks at the path itself and does not follow a link. That is why save_server_config resolves
    // a link before it calls this function.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    bool created = false;
    if (status.type() == std::filesystem::file_type::not_found)
    {
        create_directories(vx_string(path.c_str()));
        // "x": exclusive creation, so nothing that appeared meanwhile is truncated.
        if (std::FILE* file = std::fopen(path.c_str(), "wbx"))
        {
            std::fclose(file);
            created = true;
        }
    }
    else if (!std::filesystem::is_regular_file(status))
    {
        return false;
    }
    // Replaces the whole set of permissions with read and write for the owner, so rights of group
    // and others go as well. An error is not passed on: the return value speaks only of creation.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return created;
}

void print_line(vx_log_output& log, const std::string& text)
{
    // Text and line end go out in a single write call.
    log.write((text + "\n").c_str());
}

// "<file> line <n>" (the line left out when it is not known).
std::string file_and_line(const char* file_name, std::uint32_t line)
{
    return line != 0 ? std::string(file_name) + " line " + std::to_string(line) : std::string(file_name);
}

// The warning for a list entry that is no player id.
std::string skipped_id_line(const char* file_name, const vx_skipped_id& id)
{
    return "[WARNING] " + file_and_line(file_name, id.line) + ": " + id.list_name + " entry " +
           quoted_for_console(id.text) + " is not a player id; left out";
}

// These names are accepted only as child elements of server_data. As an attribute, "admins" is
// looked up in keys, not found there, and refused as an unknown setting.
constexpr std::array<const char*, 5> list_names{"admins", "authorized", "blacklist", "whitelist",
                                                "playlists"};

// An exact comparison, case included: "port" is found, "Port" is not. The pointer leads into the
// table and stays valid while the program runs.
const c_server_config_key* find_key(std::string_view name)
{
    for (const c_server_config_key& entry : keys)
    {
        if (name == entry.name)
        {
            return &entry;
        }
    }
    return nullptr;
}

bool is_list_name(std::string_view name)
{
    return std::find(list_names.begin(), list_names.end(), name) != list_names.end();
}

// "data/tiles/<name>.xml" with a plain file name: nothing that leaves the folder.
bool is_tile_file_name(std::string_view text)
{
    constexpr std::string_view folder = "data/tiles/";
    constexpr std::string_view extension = ".xml";
    // The length test refuses "data/tiles/.xml": its 15 characters pass both the prefix test (11)
    // and the suffix test (4) although no file name stands between them.
    if (!text.starts_with(folder) || !text.ends_with(extension) ||
        text.size() <= folder.size() + extension.size())
    {
        return false;
    }
    const std::string_view name = text.substr(folder.size());
    // With the folder removed, "../other.xml" fails on its leading dot and "sub/other.xml" on the
    // slash. The cast to unsigned char keeps bytes of 0x80 and above, as UTF-8 uses them, from
    // counting as negative and being refused as control characters.
    return name.front() != '.' && name.find_first_of("/\\:") == std::string_view::npos &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
}

// An empty text is not a number, which is_decimal_number relies on to refuse an exponent without
// digits, as in "1e".
bool all_digits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number as the reader takes it whole: an optional sign, digits with an optional '.',
// an optional exponent; "nan", "inf" and hexadecimal are not numbers here.
bool is_decimal_number(std::string_view text)
{
    // Takes the text apart instead of trying to convert it. "-1.5e3" loses its sign, then splits
    // into whole "1", fraction "5" and power "3". "5." and ".5" are accepted, "." is not, and
    // "1.2.3" fails because its fraction "2.3" is not all digits.
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        text.remove_prefix(1);
    }
    const std::size_t exponent = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, exponent);
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    // Without the test for a missing point, npos + 1 would wrap to 0 and the fraction would be the
    // whole mantissa over again.
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
    if ((!whole.empty() && !all_digits(whole)) || (!fraction.empty() && !all_digits(fraction)) ||
        whole.size() + fraction.size() == 0)
    {
        return false;
    }
    if (exponent == std::string_view::npos)
    {
        return true;
    }
    std::string_view power = text.substr(exponent + 1);
    if (!power.empty() && (power.front() == '-' || power.front() == '+'))
    {
        power.remove_prefix(1);
    }
    return all_digits(power);
}

std::string number_text(double value)
{
    std::array<char, xml_number_text_max> text{};
    // The formatter returns the length it wrote, and the string takes exactly that many characters
    // from the buffer.
    return {text.data(), xml_format_double(value, text.data())};
}

// Why the key cannot take the text; empty when it can. Each accepted text reads as the value that
// the check saw.
// A text that is not UTF-8 is not shown: its bytes would reach the console as they are.
constexpr const char* not_utf8_problem = " is not valid UTF-8 text";

// Each problem starts with a blank because the caller appends it to the setting's name and quoted
// value. The member's type chooses the check, then the entry's rule narrows it. Unlike clamp_key
// this changes nothing: a value out of range is refused, so that the admin learns of it instead of
// finding it altered.
std::string value_problem(const c_server_config_key& entry, std::string_view text)
{
    if (std::holds_alternative<bool c_server_config::*>(entry.member))
    {
        // Only these two spellings count; "True", "1" and "yes" are refused.
        return text == "true" || text == "false" ? std::string() : " is not true or false";
    }
    if (std::holds_alternative<vx_string c_server_config::*>(entry.member))
    {
        if (text.size() > xml_string_read_max)
        {
            return " is longer than " + std::to_string(xml_string_read_max) + " bytes";
        }
        // is_valid_utf8 takes a vx_string, so the bytes are copied into one first. The length was
        // checked before, which bounds the copy.
        vx_string bytes;
        string_assign_bytes(bytes, text.data(), static_cast<std::uint32_t>(text.size()));
        if (!is_valid_utf8(bytes))
        {
            return not_utf8_problem;
        }
        // Two string settings have rules of their own, matched by name because the table has no
        // field for them. Renaming either key in the table without changing it here would silently
        // drop its rule.
        if (std::string_view(entry.name) == "save_name" && text.empty())
        {
            return " is not a save name";
        }
        if (std::string_view(entry.name) == "base_island" && !is_tile_file_name(text))
        {
            return " is not a file under rom/data/tiles/";
        }
        return {};
    }
    // A number is read as written: blanks around it are refused like any other character.
    const std::string_view number = text;
    if (std::holds_alternative<std::uint32_t c_server_config::*>(entry.member))
    {
        // An entry without a range, such as seed, accepts the full 32 bits from 0 to 4294967295.
        const bool ranged = entry.clamp == e_clamp::range;
        const std::uint64_t low = ranged ? static_cast<std::uint64_t>(entry.low) : 0;
        const std::uint64_t high = ranged ? static_cast<std::uint64_t>(entry.high) : UINT32_MAX;
        // More than ten digits are out of range whatever they say; fewer fit the reader's 64 bits.
        const std::string_view digits = number.substr(std::min(number.find_first_not_of('0'), number.size()));
        // Text that is not a number takes the value UINT64_MAX. That lies above every possible
        // upper bound, so the range test refuses it and one message serves both cases. Ten digits
        // can still be too large, as 9999999999 is, but they fit 64 bits and are then caught by
        // the same test.
        const auto value = all_digits(number) && digits.size() <= 10
                               ? static_cast<std::uint64_t>(xml_parse_int(number))
                               : UINT64_MAX;
        if (value >= low && value <= high)
        {
            return {};
        }
        return " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    }
    // Text that is no decimal number becomes NaN, which fails every comparison below and isfinite
    // too, so each rule refuses it without a test of its own.
    const double read = is_decimal_number(number) ? xml_parse_double(number) : std::nan("");
    // The check uses the float that the config will hold, not the double. "0.01" thus rounds to
    // the same float as the lower bound 0.01f and is accepted.
    const auto value = static_cast<float>(read);
    if (entry.clamp == e_clamp::physics_timestep)
    {
        // "60" and "60.0" are equal as numbers and both accepted. The list must agree with
        // clamp_key, which would turn a value accepted only here into 0.
        return value == 0.0f || value == 60.0f || value == 120.0f || value == 180.0f
                   ? std::string()
                   : " is not 0, 60, 120 or 180";
    }
    if (entry.clamp == e_clamp::range)
    {
        const auto low = static_cast<float>(entry.low);
        const auto high = static_cast<float>(entry.high);
        return value >= low && value <= high
                   ? std::string()
                   : " is not a number from " + number_text(low) + " to " + number_text(high);
    }
    return std::isfinite(value) ? std::string() : " is not a number";
}

// The line on which the value starts, else the one of its name.
std::uint32_t line_of_value(const vx_xml_document& document, const char* value, const char* name)
{
    // The document gives 0 for a position it cannot place, and the name then serves as the next
    // best position.
    const std::uint32_t line = document.line_of(value);
    return line != 0 ? line : document.line_of(name);
}

// The line of a DOCTYPE before the root element, else 0. Its entities are never expanded, but a
// file that declares them was not written by the server.
std::uint32_t doctype_line(std::string_view text)
{
    // Works on the raw text, before any parsing. A byte order mark takes three bytes and is
    // stepped over first.
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const auto line_at = [&](std::size_t position)
    { return static_cast<std::uint32_t>(1 + std::count(text.begin(), text.begin() + position, '\n')); };
    while (at < text.size())
    {
        const std::string_view rest = text.substr(at);
        if (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n')
        {
            ++at;
            continue;
        }
        const auto skip_to = [&](std::string_view end)
        {
            const std::size_t found = rest.find(end);
            // An unterminated declaration or comment moves to the end of the text, which ends the
            // loop with 0 and leaves the complaint to the parser.
            at = found == std::string_view::npos ? text.size() : at + found + end.size();
        };
        if (rest.starts_with("<?"))
        {
            skip_to("?>");
        }
        else if (rest.starts_with("<!--"))
        {
            skip_to("-->");
        }
        else if (rest.starts_with("<!DOCTYPE") || rest.starts_with("<!doctype"))
        {
            return line_at(at);
        }
        else
        {
            // Anything else, normally the root element, ends the part of the file in which a
            // DOCTYPE may stand.
            return 0;
        }
    }
    return 0;
}

// The text of a setting given as an attribute or a child element, with its line.
std::optional<std::string_view> setting_text(const vx_xml_document& document, const vx_xml_node* element,
                                             const char* name, std::uint32_t& line)
{
    // The attribute is asked first, and line is set only when a value is returned. After
    // server_config_value_error has passed the document, at most one of the two forms exists.
    if (const vx_xml_attribute* attribute = vx_xml_document::first_attribute(element, name))
    {
        line = line_of_value(document, attribute->value(), attribute->name());
        return vx_xml_document::value_of(attribute);
    }
    if (const vx_xml_node* child = vx_xml_document::first_child(element, name))
    {
        line = line_of_value(document, child->value(), child->name());
        return vx_xml_document::value_of(child);
    }
    return std::nullopt;
}

// Gives the exact text a save would write. load_server_config compares it with the file and
// save_server_config writes it, so both see the same form. The config is not const because the
// same serialise functions also read.
std::string server_config_text(c_server_config& config)
{
    vx_xml_document document(true);
    serialise_server_data(document, document.root(), config);
    return document.print();
}

} // namespace

// Checks the parsed document without touching a config and returns the first problem as a finished
// log line, or an empty string. Going first over the attributes and then over the child elements,
// it refuses unknown names, settings given twice and values that value_problem rejects. The
// entries inside the id lists are not examined here: a bad id is skipped with a warning during the
// load and does not stop the server.
std::string server_config_value_error(vx_xml_document& document, const char* file_name)
{
    const auto error = [&](std::uint32_t line, const std::string& what)
    { return "[ERROR] " + file_and_line(file_name, line) + ": " + what; };
    // One root element, "server_data": anything else is not this file, and reading it as the
    // defaults would start an open server and rewrite the admin's file.
    const vx_xml_node* element = nullptr;
    // Top-level comments and declarations are passed over. A second element is reported as such
    // before its name is looked at, so even a second server_data is refused.
    for (const vx_xml_node* top = document.root()->first_node(); top != nullptr; top = top->next_sibling())
    {
        if (top->type() != rapidxml::node_element)
        {
            continue;
        }
        const std::string_view name(top->name(), top->name_size());
        const std::uint32_t line = document.line_of(top->name());
        if (element != nullptr)
        {
            return error(line, "a second root element " + quoted_for_console(name) + " after server_data");
        }
        if (name != "server_data")
        {
            return error(line, "the root element " + quoted_for_console(name) + " is not server_data");
        }
        element = top;
    }
    if (element == nullptr)
    {
        // There is no element to point at, so the message names the first line.
        return error(1, "no server_data element");
    }
    // Every key once, as an attribute or as a child element: the reader takes the first, so a second
    // one would be dropped by the rewrite.
    std::vector<std::string_view> seen;
    const auto check = [&](std::string_view name, std::string_view text, std::uint32_t line) -> std::string
    {
        // The name is looked up first, so an unknown name given twice is reported as unknown, not
        // as a repetition.
        const c_server_config_key* entry = find_key(name);
        if (entry == nullptr)
        {
            return error(line, quoted_for_console(name) + " is not a setting");
        }
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
        {
            return error(line, std::string(name) + " is set twice");
        }
        seen.push_back(name);
        const std::string problem = value_problem(*entry, text);
        if (problem.empty())
        {
            return {};
        }
        std::string what(name);
        // The password is never shown.
        if (!entry->is_secret && problem != not_utf8_problem)
        {
            // Without the value, a refused password still gives its name, its line and the reason.
            what += ' ';
            what += quoted_for_console(text);
        }
        return error(line, what + problem);
    };
    for (const vx_xml_attribute* attribute = element->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view name(attribute->name(), attribute->name_size());
        std::string line = check(name, vx_xml_document::value_of(attribute),
                                 line_of_value(document, attribute->value(), attribute->name()));
        if (!line.empty())
        {
            return line;
        }
    }
    for (const vx_xml_node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text and comments between the elements are no settings.
        if (child->type() != rapidxml::node_element)
        {
            continue;
        }
        const std::string_view name(child->name(), child->name_size());
        // Lists are sorted out before check, which knows only the names in keys and would refuse
        // them.
        if (is_list_name(name))
        {
            // The reader takes the first list of a name: a second one would be lost by the rewrite.
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
            {
                return error(document.line_of(child->name()), std::string(name) + " is given twice");
            }
            seen.push_back(name);
            continue;
        }
        std::string line = check(name, vx_xml_document::value_of(child),
                                 line_of_value(document, child->value(), child->name()));
        if (!line.empty())
        {
            return line;
        }
    }
    return {};
}

std::span<const c_server_config_key> server_config_keys()
{
    return keys;
}

std::span<const char* const> server_default_playlists()
{
    return default_playlists;
}

// Gives the value as people should see it. Strings come out as they are, bools as true or false,
// and numbers pass through a small XML document so that they read just as in the file.
std::string c_server_config_key::display_text(const c_server_config& config) const
{
    return std::visit(
        [&](auto field) -> std::string
        {
            const auto& value = config.*field;
            using T = std::remove_cvref_t<decltype(value)>;
            // Tested before any value is turned into text. Only a string can show whether it is
            // set at all; a secret of another type is reported as set in every case.
            if (is_secret)
            {
                if constexpr (std::is_same_v<T, vx_string>)
                {
                    return value.is_empty() ? "(none)" : "(set)";
                }
                return "(set)";
            }
            if constexpr (std::is_same_v<T, vx_string>)
            {
                return std::string(value.view());
            }
            else if constexpr (std::is_same_v<T, bool>)
            {
                return value ? "true" : "false";
            }
            else
            {
                // The file's own number text.
                vx_xml_document document(true);
                vx_xml_node* node = document.append_element(document.root(), "k");
                // The serialise calls take a changeable reference because they also read, while
                // the config here is const.
                T copy = value;
                if constexpr (std::is_same_v<T, float>)
                {
                    // The omit flag is false so that the attribute exists even for 0. The lookup
                    // below depends on finding it.
                    document.serialise_attr_float(node, "v", copy, 0.0f, false);
                }
                else
                {
                    document.serialise_attr_u32(node, "v", copy, 0, false);
                }
                return std::string(vx_xml_document::value_of(vx_xml_document::first_attribute(node, "v")));
            }
        },
        member);
}

// Takes every setting from the read defaults in keys, then sets the ones whose starting value is
// decided here. The lists and playlists stay empty: load_server_config adds the default playlists
// only when there is no file.
c_server_config::c_server_config()
{
    for (const c_server_config_key& entry : keys)
    {
        set_to_default(entry, *this);
    }
    // Stands until load_server_config replaces it with a random draw.
    seed = 0;
    // Departs from the table's read default on purpose of the two cases: a new file is written
    // from this object and says true, while an existing file without the key reads as false
    // through bind_key.
    lightning = true;
}

// Reads or writes the whole config in table order, depending on the document's mode. While
// reading, list entries that are no player ids go to the skipped callback. Afterwards the
// whitelist is folded into the authorized list.
void c_server_config::serialise(vx_xml_document& document, vx_xml_node* node,
                                const vx_skipped_id_report& skipped)
{
    for (const c_server_config_key& entry : keys)
    {
        // True for a single entry, unlock_components, so the lists are handled once, in front of
        // it.
        if (entry.lists_before)
        {
            serialise_id_list(document, node, "admins", admins, skipped);
            serialise_id_list(document, node, "authorized", authorized, skipped);
            serialise_id_list(document, node, "blacklist", blacklist, skipped);
            serialise_id_list(document, node, "whitelist", whitelist, skipped);
            serialise_playlists(document, node, playlists);
        }
        bind_key(entry, *this, document, node);
    }
    // Makes whitelisted players count as authorized, since is_admin_or_authorized does not look at
    // the whitelist. With 7 and 9 whitelisted and 7 an admin, only 9 is added. The test also
    // covers ids added by this loop, so a repeated id goes in once. The loop runs in both modes,
    // but a config that was loaded and not changed since has nothing left to add.
    for (const std::uint64_t id : whitelist)
    {
        if (!admins.contains(id) && !authorized.contains(id))
        {
            authorized.push_back(id);
        }
    }
}

void c_server_config::clamp_values()
{
    for (const c_server_config_key& entry : keys)
    {
        clamp_key(entry, *this);
    }
}

void c_server_config::set_default_playlists()
{
    // The old entries go first, so the result is exactly the default list, in its order, whatever
    // was there before.
    playlists.destroy();
    for (const char* path : default_playlists)
    {
        playlists.emplace_back().path = path;
    }
}

void c_server_config::add_admin(std::uint64_t player_id)
{
    // Keeps an id from being listed twice. The change is in memory only until the config is saved.
    if (!admins.contains(player_id))
    {
        admins.push_back(player_id);
    }
}

bool c_server_config::is_admin_or_authorized(std::uint64_t player_id) const
{
    return admins.contains(player_id) || authorized.contains(player_id);
}

// Fills the config from the file or, when there is none, from the defaults, and writes the file
// back in the server's own form. Every refusal comes before the config is filled, so after an
// error it holds what it had on entry, apart from a newly drawn seed. A file that cannot be
// written does not fail the load: the reason is logged, the result is ok, and the settings in
// memory apply.
e_server_config_load_result load_server_config(c_server_config& config, vx_fair_mutex& file_lock,
                                               vx_log_output& log, const char* file_name,
                                               const server_tile_file_check& tile_file_exists)
{
    // Must come before the first draw. Both the seed below and the fallback that bind_key draws
    // for a file without a seed depend on it.
    random_seed(static_cast<std::uint32_t>(std::time(nullptr)));
    config.seed = random_next();

    vx_array<std::uint8_t> bytes;
    switch (read_user_file_checked(file_lock, vx_string(file_name), bytes))
    {
    case e_user_read_result::missing:
        // Set before the save so that the new file lists them. An existing file brings its own
        // playlists, and none are added to it.
        config.set_default_playlists();
        save_server_config(config, file_lock, log, file_name);
        return e_server_config_load_result::ok;
    case e_user_read_result::empty:
        // Never written so by the server (its writes replace the file whole): the admin's file
        // was lost or cut, and starting on the defaults would open the server to everyone.
        print_line(log, "[ERROR] " + file_and_line(file_name, 1) +
                            ": the file is empty; remove it to start with the defaults");
        return e_server_config_load_result::invalid_value;
    case e_user_read_result::failed:
        // The read result says only that it failed; read_failure_reason goes back to the path for
        // the cause.
        print_line(log, "[ERROR] Server settings could not be read: " +
                            read_failure_reason(user_file_path(file_name)));
        print_line(log, ">> Please repair the server_config.xml and restart");
        return e_server_config_load_result::read_failed;
    case e_user_read_result::ok:
        break;
    }

    // A view into bytes, not a copy: bytes has to stay unchanged to the end, because the
    // comparison with the rewrite and the backup both use the admin's text as it was read.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Done on the raw text, so that a file with a DOCTYPE is refused before the parser sees it.
    if (const std::uint32_t line = doctype_line(text); line != 0)
    {
        print_line(log, "[ERROR] " + file_and_line(file_name, line) + ": a DOCTYPE is not allowed");
        return e_server_config_load_result::invalid_value;
    }
    vx_xml_document document(false);
    if (!document.parse_text(text))
    {
        // Nothing is logged here; the result alone tells the caller that the text is not
        // well-formed.
        return e_server_config_load_result::parse_failed;
    }
    if (const std::string error = server_config_value_error(document, file_name); !error.empty())
    {
        print_line(log, error);
        return e_server_config_load_result::invalid_value;
    }
    // An empty check function skips this step. The form of the name was already tested by
    // value_problem; this asks whether such a file exists. Only an island named in the file is
    // asked about, not the default that applies when the key is missing.
    if (tile_file_exists)
    {
        // Not null here: server_config_value_error has made sure that server_data exists.
        const vx_xml_node* element = vx_xml_document::first_child(document.root(), "server_data");
        std::uint32_t line = 0;
        const std::optional<std::string_view> island = setting_text(document, element, "base_island", line);
        if (island && !tile_file_exists(*island))
        {
            print_line(log, "[ERROR] " + file_and_line(file_name, line) + ": base_island " +
                                quoted_for_console(*island) + " is not a file under rom/data/tiles/");
            return e_server_config_load_result::invalid_value;
        }
    }
    const vx_skipped_id_report skipped = [&](const vx_skipped_id& id)
    { print_line(log, skipped_id_line(file_name, id)); };
    // Fills the config; each list entry that is no player id is logged as a warning and left out,
    // which also makes it disappear from the rewritten file.
    serialise_server_data(document, document.root(), config, skipped);
    config.clamp_values();
    // The admin's own text is kept beside the rewrite the first time the server changes it.
    if (server_config_text(config) != text)
    {
        const std::string backup = std::string(file_name) + ".bak";
        {
            // The backup carries the password too, so it is narrowed to its owner before the text
            // goes in. The inner braces release the lock here, because write_user_file below is
            // given the same mutex.
            auto guard = file_lock.lock();
            (void)restrict_permissions(user_file_path(backup.c_str()));
        }
        // Without a backup the rewrite does not happen, as it would destroy the only copy of the
        // admin's text. The loaded settings are used all the same.
        if (!write_user_file(file_lock, vx_string(backup.c_str()), bytes))
        {
            print_line(log, "[ERROR] Could not write " + backup + ": " + system_error_text(errno) + "; " +
                                file_name + " is left as it is");
            return e_server_config_load_result::ok;
        }
    }
    save_server_config(config, file_lock, log, file_name);
    return e_server_config_load_result::ok;
}

// Writes the config and tells whether that worked; each failure is logged here, so a caller may
// ignore the result. The text is complete before any file is touched. The order then matters:
// resolve a link, narrow the permissions, write, and on failure clear away what was created.
bool save_server_config(c_server_config& config, vx_fair_mutex& file_lock, vx_log_output& log,
                        const char* file_name)
{
    const std::string text = server_config_text(config);
    vx_array<std::uint8_t> bytes(static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), bytes.data());

    std::filesystem::path path = user_file_path(file_name);
    // A link is written through to the file it names, which stays where the admin keeps it.
    std::error_code link_error;
    const bool linked = std::filesystem::is_symlink(path, link_error);
    if (linked)
    {
        // canonical needs the target to exist, so a link that leads nowhere ends in the message
        // below instead of a new file at some other place.
        std::filesystem::path target = std::filesystem::canonical(path, link_error);
        if (link_error)
        {
            print_line(log, std::string("[ERROR] Could not write ") + file_name +
                                ": it is a link whose file cannot be reached (" + link_error.message() + ")");
            return false;
        }
        // From here on the path is the real file. restrict_permissions depends on that, since it
        // leaves a link as it is.
        path = std::move(target);
    }
    bool created = false;
    {
        auto guard = file_lock.lock();
        // Remembers whether an empty file was made just now, as only such a file may be removed
        // after a failure. The lock is released before the write, which receives the same mutex.
        created = restrict_permissions(path);
    }
    // Lets a failure that sets no error number be reported as unknown instead of with an old
    // number.
    errno = 0;
    // write_user_file takes a bare name and write_file_at_path a full path, which a link's target
    // needs because it can lie outside the user data folder.
    if (linked ? write_file_at_path(file_lock, vx_string(path.c_str()), bytes)
               : write_user_file(file_lock, vx_string(file_name), bytes))
    {
        return true;
    }
    // Copied at once: the lock and the file system calls of the clean-up can change errno before
    // the message is built.
    const int error = errno;
    if (created)
    {
        // Leave no empty placeholder behind a failed first write.
        auto guard = file_lock.lock();
        std::error_code ec;
        // Looked at again under the lock, because another writer may have filled the file since.
        // Only a file that is still empty is removed; left in place, it would make the next load
        // stop with the message for an empty file instead of starting with the defaults.
        if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0)
        {
            std::filesystem::remove(path, ec);
        }
    }
    print_line(log, std::string("[ERROR] Could not write ") + file_name + ": " + system_error_text(error));
    return false;
}
