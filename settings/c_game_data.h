#pragma once
// c_game_data: the part of a world save that belongs to the game rather than to the world's
// objects: the player's position and look, calendar and clock, counters, the active add-ons, the
// unlocked components and research, money, research points, missions and the rogue-mode save.
// Stored as "game_data" inside "scene"; storing or loading it also stores or loads the
// process-wide game settings and difficulty settings.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_atomic_i32.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "engine/serialise/vx_archive.h"

#include <array>
#include <cstdint>
#include <span>

class c_application_data;
class c_component_definition;
class c_component_definition_library;
class c_game_settings;

// The kinds of a reward entry.
inline constexpr std::uint32_t reward_type_component = 0;
inline constexpr std::uint32_t reward_type_currency = 1;
inline constexpr std::uint32_t reward_type_research = 2;

// Components a new game starts with unlocked, in order.
[[nodiscard]] std::span<const char* const> game_data_starting_components();

class c_game_data
{
public:
    std::uint32_t first_value = 0;
    bool is_create_character = false;
    c_character_visual_data character_visual_data = c_character_visual_data::construct_player_default();
    vx_vec3d player_pos{0.0, 8.0, 0.0};
    std::uint32_t mission_difficulty = 1;
    std::int32_t minute = 55;
    std::int32_t hour = 11;
    // Day and month count from 0.
    std::int32_t day = 0;
    std::int32_t month = 5;
    std::uint32_t year = 2032;
    std::uint32_t weather = 0;
    // Calls of the tick driver.
    std::int32_t total_playtime = 0;
    std::int32_t total_missions_completed = 0;
    std::int32_t total_missions_failed = 0;
    std::int32_t total_loot_found = 0;
    vx_ring_array<vx_string> active_playlists;
    // Component definition names, lower case.
    vx_ring_array<vx_string> unlocked_components;
    vx_ring_array<std::uint32_t> unlocked_research;
    // Changed by the tick thread and by the vehicle load on its worker: every writer changes it in
    // one atomic step (the load through vehicle_atomic_currency_account).
    vx_atomic_i32 currency = 0;
    std::int32_t research_points = 5;
    vx_ring_array<vx_string> missions;
    vx_string rogue_mode_save;
    // The settings this record reads and writes with its own fields; null: the process-wide
    // ones. A record read and written on another thread (the save's copy of the world) points
    // at a copy of its own, so that thread never touches the running world's settings.
    c_game_settings* settings = nullptr;

    // A new game: start values, the application's add-ons, the starting components, and the
    // difficulty's starting currency.
    void reset_for_new_game(const c_application_data& application);

    // Adds the name in lower case unless it is unlocked already (ASCII case ignored). A name no
    // definition has does no harm: nothing looks it up.
    void unlock_component(vx_string name);
    [[nodiscard]] bool is_component_unlocked(const vx_string& name) const;

    // One reward: currency or research points added, saturating at the ends of 32 bits; a
    // component with a definition unlocked (nothing credited); any other kind nothing. Then the
    // library takes the unlock lists again, whatever the kind.
    void apply_reward(std::uint32_t type, std::int64_t amount, const c_component_definition* definition,
                      c_component_definition_library& library);
    // The definition's name, lower-cased (A to Z only), appended unless an entry matches it so.
    void unlock_reward_component(const c_component_definition& definition);

    // Both directions, both modes. Reading empties the four lists first.
    void serialise(vx_archive& archive, vx_xml_node* node);
};
