/*
 * Carries the server configuration into the values the running application reads, releases what
 * the application owns in a fixed order, and reads join requests. take_running_values is mostly
 * plain copying, but the spawn caps and the offline character limit are derived, with 0 in the
 * configuration standing for a default. A join request passes through parse_join_request first,
 * and the target and flag change only when that yields an id.
 */
#include "settings/c_application_data.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

constexpr std::string_view connect_prefix = "+connect ";
// Longest connect text the callback carries.
constexpr std::size_t connect_text_max = 256;

} // namespace

addon_spawn_caps addon_spawn_caps_of(const c_server_config& config)
{
    // Both lists must follow the order of e_addon_spawn_kind, since the caps are later looked up
    // by the kind's number; two entries swapped would put one kind's cap on another.
    const addon_spawn_caps::counts per_addon{config.addon_characters_max, config.addon_creatures_max,
                                             config.addon_animals_max, config.addon_objects_max,
                                             config.addon_vehicles_max};
    const addon_spawn_caps::counts total{config.all_addons_characters_max, config.all_addons_creatures_max,
                                         config.all_addons_animals_max, config.all_addons_objects_max,
                                         config.all_addons_vehicles_max};
    addon_spawn_caps caps;
    for (std::size_t kind = 0; kind < addon_spawn_kind_count; ++kind)
    {
        // The caps start out holding the defaults, so each slot serves as its own fallback: an
        // object cap of 0 stays at 4096, while 500 replaces it.
        caps.per_addon[kind] = addon_spawn_caps::configured(per_addon[kind], caps.per_addon[kind]);
        caps.total[kind] = addon_spawn_caps::configured(total[kind], caps.total[kind]);
    }
    caps.loaded_objects_per_addon =
        addon_spawn_caps::configured(config.addon_loaded_objects_max, caps.loaded_objects_per_addon);
    return caps;
}

c_application_data::~c_application_data()
{
    // The members go in reverse order: the network api (and its thread) before what it may use.
    network.reset();
    playlists.destroy();
    http_queue.reset();
}

void c_application_data::take_running_values(const c_server_config& config)
{
    save_name = config.save_name;
    seed = config.seed;
    vehicle_tick_threads = config.vehicle_tick_threads;
    vehicle_wheel_cap = config.vehicle_wheel_cap;
    vehicle_connector_cap = config.vehicle_connector_cap;
    vehicle_rope_cap = config.vehicle_rope_cap;
    microcontroller_http_port_first = config.microcontroller_http_port_first;
    microcontroller_http_port_last = config.microcontroller_http_port_last;
    microcontroller_script_budget_ms = config.microcontroller_script_budget_ms;
    addon_script_budget_ms = config.addon_script_budget_ms;
    script_save_interval_s = config.script_save_interval_s;
    // With no number configured, 32 player slots give 64 + 32 = 96, the same as the member's
    // initial value.
    offline_character_limit = config.offline_characters != 0 ? config.offline_characters
                                                             : offline_character_spare + config.max_players;
    spawn_caps = addon_spawn_caps_of(config);
    microcontroller_block_limit = config.microcontroller_block_limit;
    vehicle_microcontroller_block_limit = config.vehicle_microcontroller_block_limit;
    vehicle_logic_tick_share = config.vehicle_logic_tick_share;
    vehicle_tick_share = config.vehicle_tick_share;
    addon_http_port_first = config.addon_http_port_first;
    addon_http_port_last = config.addon_http_port_last;
    for (const c_server_playlist& entry : config.playlists)
    {
        // Entries are added to those already there, so a second call would list each playlist
        // twice.
        playlists.emplace_back().path = entry.path;
    }
    preferences.physics_timestep = config.physics_timestep;
    preferences.wildlife_enabled = config.wildlife_enabled;
    preferences.fish_spawn_rate = config.fish_spawn_rate;
}

std::optional<std::uint64_t> parse_join_request(std::string_view connect_text)
{
    // At most 256 characters are looked at, and of those only the part before the first zero byte;
    // without one, find returns npos and the whole text stays.
    connect_text = connect_text.substr(0, std::min(connect_text.size(), connect_text_max));
    connect_text = connect_text.substr(0, connect_text.find('\0'));
    if (!connect_text.starts_with(connect_prefix))
    {
        return std::nullopt;
    }
    // strtoull needs a terminated string, which a view does not promise, hence the copy.
    const std::string rest(connect_text.substr(connect_prefix.size()));
    // Reading stops at the first character that is no digit, so "+connect 76x" gives 76; a number
    // too large for 64 bits gives the largest value.
    return std::strtoull(rest.c_str(), nullptr, 10);
}

void c_application_data::on_join_request(std::string_view connect_text, std::uint64_t& join_target)
{
    // The test is whether there is an id, not whether it is nonzero: "+connect " with no digits
    // still counts as a request, with target 0.
    if (const std::optional<std::uint64_t> player_id = parse_join_request(connect_text))
    {
        join_target = *player_id;
        join_requested = true;
    }
}
