#pragma once
// c_server_config: the dedicated server's settings, kept in "server_config.xml" in the user data
// folder, and the key table that declares every setting once (XML name, type, read default,
// clamp, when it is written) for loading, saving and the status panel.
//
// The file: one element "server_data" holding every key as an attribute, in table order (four
// switches appear only when on, crash_report_url only when set), and the lists "admins",
// "authorized", "blacklist", "whitelist" (one "id" per player id) and "playlists" (one "path"
// per add-on folder).
//
// The password is a setting the admin types into the file. It is never printed; the file is
// written with mode 0600.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/config_lists.h"
#include "engine/serialise/vx_xml_document.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

inline constexpr const char* server_config_file_name = "server_config.xml";

// One add-on the world runs. The run-time values are zero when the entry is made and never stored.
// A value chosen for an add-on's property: a checkbox's flag, a slider's number (8 bytes).
struct addon_property_value
{
    bool checked = false;
    float number = 0.0f;
};

struct c_server_playlist
{
    vx_string path;
    std::array<std::uint64_t, 3> run_time{};
    // The add-on's chosen property values, taken in the order its script asks for them.
    vx_ring_array<addon_property_value> property_values;
};

class c_server_config
{
public:
    // Every field at its read default, except seed (0 until load_server_config draws one) and
    // lightning (on).
    c_server_config();

    vx_string password;
    std::uint32_t max_players = 0;
    vx_string save_name;
    std::uint32_t port = 0;
    vx_string name;
    std::uint32_t seed = 0;
    std::uint32_t day_night_length = 0;
    float sunrise = 0.0f;
    float sunset = 0.0f;
    bool infinite_money = false;
    bool infinite_resources = false;
    bool unlock_all_islands = false;
    bool settings_menu = false;
    vx_string base_island;
    bool settings_menu_lock = false;
    bool infinite_batteries = false;
    bool infinite_fuel = false;
    bool engine_overheating = false;
    bool ceasefire = false;
    bool infinite_ammo = false;
    bool no_clip = false;
    bool map_teleport = false;
    bool vehicle_spawn = false;
    bool photo_mode = false;
    bool respawning = false;
    bool cleanup_vehicle = false;
    bool clear_fow = false;
    bool third_person = false;
    bool third_person_vehicle = false;
    bool vehicle_damage = false;
    bool player_damage = false;
    bool npc_damage = false;
    bool sharks = false;
    bool aggressive_animals = false;
    bool megalodon = false;
    bool sea_monsters = false;
    bool lightning = false;
    bool teleport_vehicle = false;
    bool fast_travel = false;
    bool auto_refuel = false;
    std::uint32_t starting_currency = 0;
    bool map_show_players = false;
    bool map_show_vehicles = false;
    bool show_3d_waypoints = false;
    bool show_name_plates = false;
    bool despawn_on_leave = false;
    bool override_weather = false;
    bool override_time = false;
    bool override_wind = false;
    // Physics steps per second: 60, 120 or 180; 0 for the default.
    float physics_timestep = 0.0f;
    bool wildlife_enabled = false;
    std::uint32_t fish_spawn_rate = 0;
    // Threads of the "vehicle_tick" pool; 0: the hardware threads less two, at least one.
    std::uint32_t vehicle_tick_threads = 0;
    // Wheels, connectors and rope hooks or winches one vehicle may hold; 0: the built-in caps.
    std::uint32_t vehicle_wheel_cap = 0;
    std::uint32_t vehicle_connector_cap = 0;
    std::uint32_t vehicle_rope_cap = 0;
    // Main-loop iterations between two periodic saves; 0: 36000.
    std::uint32_t autosave_iterations = 0;
    // Microcontroller scripts may reach 127.0.0.1 on these ports; a first of 0 or a first above the
    // last: never.
    std::uint32_t microcontroller_http_port_first = 0;
    std::uint32_t microcontroller_http_port_last = 0;
    // Add-on scripts may reach 127.0.0.1 on these ports; a first of 0 or a first above the last:
    // never.
    std::uint32_t addon_http_port_first = 0;
    std::uint32_t addon_http_port_last = 0;
    // The Lua time all microcontroller scripts of the world may take per tick.
    std::uint32_t microcontroller_script_budget_ms = 0;
    // The Lua time all add-on scripts of the world may take per tick.
    std::uint32_t addon_script_budget_ms = 0;
    // The least time between two saves a script asks for with server.save; 0: no limit.
    std::uint32_t script_save_interval_s = 0;
    // Characters of players who are not connected that the world keeps; 0: 64 more than max_players.
    std::uint32_t offline_characters = 0;
    // What one add-on may keep in the world (characters, creatures, animals, objects, vehicles)
    // and what all add-ons together may; 0: the default of addon_spawn_caps.
    std::uint32_t addon_characters_max = 0;
    std::uint32_t addon_creatures_max = 0;
    std::uint32_t addon_animals_max = 0;
    std::uint32_t addon_objects_max = 0;
    std::uint32_t addon_vehicles_max = 0;
    std::uint32_t addon_loaded_objects_max = 0;
    std::uint32_t all_addons_characters_max = 0;
    std::uint32_t all_addons_creatures_max = 0;
    std::uint32_t all_addons_animals_max = 0;
    std::uint32_t all_addons_objects_max = 0;
    std::uint32_t all_addons_vehicles_max = 0;
    // Blocks of one microcontroller design, and of all the designs of one vehicle, that a vehicle
    // load takes; a vehicle over either is refused with its files kept.
    std::uint32_t microcontroller_block_limit = 0;
    std::uint32_t vehicle_microcontroller_block_limit = 0;
    // Blocks a vehicle's microcontrollers may evaluate a tick; over it they step every few ticks.
    std::uint32_t vehicle_logic_tick_share = 0;
    // Cost units one vehicle may take a tick; over it it steps every few ticks or sleeps.
    std::uint32_t vehicle_tick_share = 0;
    vx_ring_array<std::uint64_t> admins;
    vx_ring_array<std::uint64_t> blacklist;
    // When not empty, the only players that may join.
    vx_ring_array<std::uint64_t> whitelist;
    vx_ring_array<c_server_playlist> playlists;
    vx_ring_array<std::uint64_t> authorized;
    bool unlock_components = false;
    // Where the crash reporter may upload its reports; empty: never.
    vx_string crash_report_url;

    // Both directions: the keys in table order, the five lists before "unlock_components", then
    // the whitelist rule: every whitelisted id in neither admins nor authorized is appended to
    // authorized. Reading takes each key's attribute, else its child element, else its read
    // default; it does not clamp (load_server_config refuses a value out of range). A player id is read
    // signed or unsigned; one that is neither is left out of its list and given to `skipped`.
    void serialise(vx_xml_document& document, vx_xml_node* node, const vx_skipped_id_report& skipped = {});
    // Brings every key within its clamp of the table.
    void clamp_values();
    // Replaces the playlists by the add-ons a new configuration runs.
    void set_default_playlists();

    // Appends the id to admins unless it is there already.
    void add_admin(std::uint64_t player_id);
    [[nodiscard]] bool is_admin_or_authorized(std::uint64_t player_id) const;
};

// The add-ons of a new configuration, in order.
[[nodiscard]] std::span<const char* const> server_default_playlists();

// ---- key table -------------------------------------------------------------------------------

enum class e_server_config_write : std::uint8_t
{
    always,
    only_when_true,      // a switch that is off leaves no attribute
    only_when_not_empty, // a text that is empty leaves no attribute
    only_when_not_zero,  // a number left at 0 leaves no attribute
};

enum class e_server_config_clamp : std::uint8_t
{
    none,
    range,            // low to high; a value that is not a number becomes low
    physics_timestep, // 60, 120 or 180, else 0
    // Reading the file refuses a value outside these instead (server_config_value_error).
};

struct c_server_config_key
{
    using field = std::variant<std::uint32_t c_server_config::*, float c_server_config::*,
                               bool c_server_config::*, vx_string c_server_config::*>;
    using value = std::variant<std::uint32_t, float, bool, const char*>;

    const char* name;
    field member;
    // Read default, of the member's type. Unused for a key with random_default.
    value read_default;
    e_server_config_clamp clamp = e_server_config_clamp::none;
    double low = 0.0;
    double high = 0.0;
    e_server_config_write write = e_server_config_write::always;
    // Read default drawn from the random generator (the seed).
    bool random_default = false;
    // Never shown: the panel and logs print only whether it is set.
    bool is_secret = false;
    // The five lists come just before this key.
    bool lists_before = false;
    // What the key does, in a few words: the README's table of keys is written from this table
    // (tools/readme_check.py --write).
    const char* what = "";

    // The value as the file writes it; a secret gives "(set)" or "(none)" instead.
    [[nodiscard]] std::string display_text(const c_server_config& config) const;
};

// Every key of "server_data", in file order.
[[nodiscard]] std::span<const c_server_config_key> server_config_keys();

// ---- file --------------------------------------------------------------------------------------

enum class e_server_config_load_result
{
    ok,            // read and normalised, or defaults because there was no file
    parse_failed,  // the file is not well-formed XML; it is left as it is
    read_failed,   // the file exists but cannot be read; it is left as it is and the reason printed
    invalid_value, // a key the server cannot take; it is left as it is and the key's line printed
};

// The "[ERROR] ..." line (without its line end) for the first fault of the parsed file that reading
// would not take as it stands, naming the file, the line and the value: no root element, a root
// other than "server_data" or a second one, an attribute or child element that is no key of the
// table, a key or list given twice, a switch other than "true" or "false", a number that is not a
// plain decimal (no blanks) or lies outside its key's range (a whole number for a u32 key; 0, 60,
// 120 or 180 for physics_timestep), a text longer than xml_string_read_max, an empty save_name, a
// base_island that is not "data/tiles/<file>.xml". Empty when every key reads as written. The
// password's value is never shown.
[[nodiscard]] std::string server_config_value_error(vx_xml_document& document,
                                                    const char* file_name = server_config_file_name);

// Seeds the generator with the time and draws the seed, then reads the file below the user data
// folder. No file: the default playlists, written at once (a first start). A file that reads and
// parses and whose every key has a value it can take (and whose base_island names a file, when
// `tile_file_exists` is given): its values, written back at once, by a temporary file and a
// rename; when that changes the file's text, the text read is kept first in "<file>.bak". A list
// entry that is no player id is left out with "[WARNING] <file> line <n>: <list> entry "<value>"
// is not a player id; left out". An empty file, a DOCTYPE, or a value it cannot take prints one
// "[ERROR] <file> line <n>: ..." line and changes nothing on disk. Any other read failure prints
// "[ERROR] Server settings could not be read: <reason>" and ">> Please repair the
// server_config.xml and restart" and changes nothing on disk. The server starts only on ok; the
// caller prints the parse failure.
// Whether a "base_island" path names a tile file the game data holds.
using server_tile_file_check = std::function<bool(std::string_view path)>;

[[nodiscard]] e_server_config_load_result
load_server_config(c_server_config& config, vx_fair_mutex& file_lock, vx_log_output& log,
                   const char* file_name = server_config_file_name,
                   const server_tile_file_check& tile_file_exists = {});

// Writes the configuration atomically, mode 0600. On failure prints "[ERROR] Could not write
// server_config.xml: <reason>", keeps the old file and returns false.
bool save_server_config(c_server_config& config, vx_fair_mutex& file_lock, vx_log_output& log,
                        const char* file_name = server_config_file_name);
