#pragma once
// c_game_settings: the rules of the running world, with its c_difficulty_settings inside. One
// instance per process (game_settings_get); the dedicated server fills it from the configuration
// at start-up, the handshake sends it to joining players (binary) and the world save stores it
// (XML, inside "game_data").
//
// Construction values, reset values and XML read defaults are three separate sets: the records'
// member initialisers are the construction values, reset() and c_difficulty_settings::reset_values
// give the reset values, and serialise() names the read defaults.
//
// Binary forms: game settings 4 + 4 + 4 + 1 + 1 + (2 + island) + 19 bytes (58 with the default
// island), difficulty settings 20 bytes. A field whose bytes are missing keeps its value.

#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"

#include <chrono>
#include <cstdint>

class c_difficulty_settings
{
public:
    bool third_person = true;
    bool third_person_vehicle = true;
    bool vehicle_damage = false;
    bool player_damage = false;
    bool npc_damage = false;
    bool sharks = false;
    bool megalodon = false;
    bool lightning = true;
    bool teleport_vehicle = true;
    bool fast_travel = true;
    bool rogue_mode = false;
    bool auto_refuel = true;
    std::uint32_t starting_currency = 30000;
    bool map_show_players = false;
    bool map_show_vehicles = false;
    bool show_3d_waypoints = false;
    bool show_name_plates = true;

    // The reset values (the member initialisers above).
    [[nodiscard]] static c_difficulty_settings reset_values() { return {}; }

    // Both directions, both modes. XML: attributes written when they differ from the read
    // defaults; megalodon only when it differs from sharks, and read as sharks when missing.
    void serialise(vx_archive& archive, vx_xml_node* node);

    friend bool operator==(const c_difficulty_settings&, const c_difficulty_settings&) = default;
};

// Bits of c_game_settings::seasonal_flags.
inline constexpr std::uint32_t seasonal_flag_halloween = 1u << 0; // 24 October to 1 November
inline constexpr std::uint32_t seasonal_flag_christmas = 1u << 1; // 8 to 31 December

// The seasonal bits of a UTC calendar date.
[[nodiscard]] std::uint32_t seasonal_flags_for_date(std::chrono::year_month_day date);

class c_game_settings
{
public:
    std::uint32_t day_night_length = 60;
    float sunrise = 0.25f;
    float sunset = 0.791f;
    bool infinite_money = false;
    bool unlock_all_islands = false;
    bool creative_menu = false;
    vx_string base_island{"data/tiles/island12.xml"};
    // Start island of the arid region; copied by reset, never stored.
    vx_string arid_base_island{"data/tiles/arid_island_5_14.xml"};
    bool despawn_on_leave = false;
    bool unlock_all_components = true;
    bool host_lock = true;
    bool infinite_batteries = false;
    bool infinite_fuel = false;
    bool engine_overheating = true;
    bool ceasefire = false;
    bool infinite_ammo = false;
    bool no_clip = false;
    bool dev_goto = false;
    bool vehicle_spawning = true;
    bool photo_mode = true;
    bool respawning = true;
    bool cleanup_vehicle = false;
    bool clear_fow = false;
    bool override_weather = false;
    bool override_time = false;
    bool override_wind = false;
    c_difficulty_settings difficulty;
    // Seasonal content switches (seasonal_flag_*), from the UTC date; never stored.
    std::uint32_t seasonal_flags = 0;

    // A record with the construction values.
    [[nodiscard]] static c_game_settings construct_defaults() { return {}; }

    // Construction values for the world's rules, reset values for the difficulty; with_date also
    // sets seasonal_flags from today's UTC date (game_settings_clock).
    void reset(bool with_date);

    // Both directions, both modes; XML attributes are written when they differ from the read
    // defaults.
    void serialise(vx_archive& archive, vx_xml_node* node);
};

// The process-wide instance, built on first use: construction values, then reset with the date.
[[nodiscard]] c_game_settings& game_settings_get();
[[nodiscard]] c_game_settings& game_settings_get_ref();
[[nodiscard]] c_difficulty_settings& game_settings_difficulty();
[[nodiscard]] std::uint32_t game_settings_seasonal_event_flags();

// Where reset(true) takes the time. Null restores the system clock.
using game_settings_clock = std::chrono::sys_seconds (*)();
void game_settings_set_clock(game_settings_clock clock);

// Tests: puts the process-wide instance back to its first-use state.
void game_settings_reset_for_tests();
