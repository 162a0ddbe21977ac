/*
 * Sets up the game part of a world for a new game, applies unlocks and rewards while it runs, and
 * reads or writes it with the save. Outside loading, component names enter the unlock list through
 * unlock_component, which keeps it lower case and free of duplicates. apply_reward changes the
 * list or a balance and then hands both unlock lists to the component library. serialise runs one
 * sequence of calls for both directions, and asks is_writing where reading needs extra steps.
 */
#include "settings/c_game_data.h"

#include "definitions/c_component_definition.h"
#include "definitions/c_component_definition_library.h"

#include <limits>

#include "engine/core/text_util.h"
#include "engine/serialise/formats/game_record_children.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"

namespace
{

// The size is fixed at 13, so an entry taken out without lowering it would leave a null pointer at
// the end for the loop in reset_for_new_game.
constexpr std::array<const char*, 13> starting_components{
    "01_block",           "01_block_weight", "02_wedge",  "03_pyramid",    "04_invpyramid",
    "window_large_angle", "window_corner",   "seat",      "button_toggle", "rudder_surface",
    "ladder_small",       "engine",          "propeller",
};

// A 4-byte number, in binary only when 4 bytes remain (the stream's own rule).
void serialise_int(vx_archive& archive, vx_xml_node* node, const char* name, std::int32_t& value,
                   std::int32_t default_value = 0)
{
    // The default can be chosen only in this overload, for the research points, whose 5 is also
    // what a new game starts with; the other callers take 0.
    archive.serialise_s32(node, name, value, default_value);
}

void serialise_int(vx_archive& archive, vx_xml_node* node, const char* name, std::uint32_t& value)
{
    archive.serialise_u32(node, name, value, 0);
}

} // namespace

std::span<const char* const> game_data_starting_components()
{
    return starting_components;
}

void c_game_data::reset_for_new_game(const c_application_data& application)
{
    // The start values repeat the member initialisers because the record may already have held
    // another world; for the same reason the lists are emptied before they are filled. Day 0 and
    // month 5 are the first of June, as both count from 0.
    player_pos = {0.0, 8.0, 0.0};
    mission_difficulty = 1;
    minute = 55;
    hour = 11;
    day = 0;
    month = 5;
    year = 2032;
    weather = 0;
    rogue_mode_save.clear();
    total_playtime = 0;
    total_missions_completed = 0;
    total_missions_failed = 0;
    total_loot_found = 0;
    is_create_character = false;
    character_visual_data.is_male = true;
    character_visual_data.set_defaults();
    active_playlists.destroy();
    for (const c_server_playlist& entry : application.playlists)
    {
        active_playlists.push_back(entry.path);
    }
    unlocked_components.destroy();
    unlocked_research.destroy();
    missions.destroy();
    for (const char* name : starting_components)
    {
        unlock_component(name);
    }
    // Taken from the difficulty as it stands now, so the difficulty has to be set before this
    // call; changing it later does not alter the money already given.
    currency = static_cast<std::int32_t>(game_settings_difficulty().starting_currency);
    research_points = 5;
}

bool c_game_data::is_component_unlocked(const vx_string& name) const
{
    for (const vx_string& entry : unlocked_components)
    {
        // Case is ignored here as well because names read from a save enter the list as they were
        // stored, without being lowered.
        if (equals_ignoring_ascii_case(entry.view(), name.view()))
        {
            return true;
        }
    }
    return false;
}

void c_game_data::unlock_component(vx_string name)
{
    // With "winch" in the list, "Winch" adds nothing; a new name goes to the end, so the list
    // keeps the order of unlocking.
    if (!is_component_unlocked(name))
    {
        unlocked_components.push_back(to_lower(name));
    }
}

namespace
{

std::int32_t saturated_sum(std::int32_t value, std::int64_t amount)
{
    // The sum is formed in 64 bits, where two 32-bit numbers cannot overflow, and then held to the
    // 32-bit range: 2147483000 + 1000 gives 2147483647 instead of wrapping to a negative balance.
    // A negative amount is held at the lower end in the same way.
    const std::int64_t sum = static_cast<std::int64_t>(value) + amount;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

} // namespace

void c_game_data::apply_reward(std::uint32_t type, std::int64_t amount,
                               const c_component_definition* definition,
                               c_component_definition_library& library)
{
    // For a component the amount plays no part. Without a definition the reward matches no branch
    // and changes nothing, but the refresh below still runs.
    if (type == reward_type_component && definition != nullptr)
        unlock_reward_component(*definition);
    else if (type == reward_type_currency)
        // Rewards are applied on the tick thread, which the vehicle load's one-step changes never
        // overlap with a reward.
        currency = saturated_sum(currency.load(), amount);
    else if (type == reward_type_research)
        research_points = saturated_sum(research_points, amount);
    // Comes last because the library must see the list with the component just added.
    library.refresh_unlocks(unlocked_components, unlocked_research);
}

void c_game_data::unlock_reward_component(const c_component_definition& definition)
{
    // The unlock list holds definitions by their file name ("winch"), as the library reads it.
    unlock_component(definition.file_name);
}

void c_game_data::serialise(vx_archive& archive, vx_xml_node* node)
{
    // Reading writes into whichever settings are chosen here, so a record loaded away from the
    // tick thread needs its own copy set beforehand; with null, the load replaces the running
    // world's rules.
    c_game_settings& rules = settings != nullptr ? *settings : game_settings_get();
    serialise_child_difficulty_settings(archive, node, "difficulty_settings", rules.difficulty);
    serialise_child_game_mode_settings(archive, node, "game_mode_settings", rules);
    archive.serialise_vec3d(node, "player_pos", player_pos, vx_vec3d{});
    serialise_int(archive, node, "mission_difficulty", mission_difficulty);
    serialise_int(archive, node, "minute", minute);
    serialise_int(archive, node, "hour", hour);
    serialise_int(archive, node, "day", day);
    serialise_int(archive, node, "month", month);
    serialise_int(archive, node, "year", year);
    serialise_int(archive, node, "weather", weather);
    archive.serialise_string(node, "rogue_mode_save", rogue_mode_save, "");
    serialise_int(archive, node, "total_playtime", total_playtime);
    serialise_int(archive, node, "total_missions_completed", total_missions_completed);
    serialise_int(archive, node, "total_missions_failed", total_missions_failed);
    serialise_int(archive, node, "total_loot_found", total_loot_found);
    if (!archive.is_writing())
    {
        active_playlists.destroy();
        unlocked_components.destroy();
        unlocked_research.destroy();
        missions.destroy();
    }
    archive.serialise_string_list(node, "active_playlists", "playlist_name", active_playlists);
    archive.serialise_string_list(node, "unlocked_components", "component_name", unlocked_components);
    archive.serialise_u32_list(node, "unlocked_research", "r", unlocked_research);
    // The archive needs a plain integer to refer to, so the atomic goes through a local copy. It
    // is stored back only when reading: doing so after a write could undo a change another thread
    // made in the meantime.
    std::int32_t currency_value = currency;
    serialise_int(archive, node, "currency", currency_value);
    if (!archive.is_writing())
    {
        currency = currency_value;
    }
    serialise_int(archive, node, "research_points", research_points, 5);
    archive.serialise_string_list(node, "missions", "mission", missions);
    archive.serialise_bool(node, "is_create_character", is_create_character, false);
    // A default appearance writes nothing and its element is left out: a save without the element
    // holds the default appearance, not whatever the record held before the read.
    if (!archive.is_writing() && !archive.is_binary() &&
        vx_xml_document::first_child(node, "character_visual_data") == nullptr)
    {
        // Has to happen before the outfit is read below, or the reset would wipe out what was
        // read. Binary data has no elements to look for, so the check is left to XML.
        character_visual_data = c_character_visual_data{};
    }
    serialise_child_character_outfit(archive, vx_serialise_context{}, node, "character_visual_data",
                                     character_visual_data);
}
