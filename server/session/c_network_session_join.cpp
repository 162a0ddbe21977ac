// The join snapshot: what a peer that finished loading receives in one go, and what the others
// hear of it. Every event is queued even when its list is empty, so a client always reads the
// same sequence.

#include "definitions/text_table.h"
#include "engine/core/text_util.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/session/c_network_session.h"
#include "server/session/creative_menu_settings.h"

#include <algorithm>
#include <string>

namespace
{

// Builds everything a client needs when it reports that loading is done. send_join_state first
// joins the peer, grants its rights and binds its character, because the lists built afterwards
// read those results. It then fills one update message for the newcomer in a fixed order: players,
// clock, islands, map, objects and research. World data comes through optional callbacks in
// c_join_world, and an unset one yields defaults or is skipped. Last, the other joined peers hear
// of the newcomer and all are woken, each through its own update of the tick.
constexpr const char* join_hint_sender_name = "[Server]";

// Keys into the text table. They are separate from the notification numbers below, so the 5 that
// occurs in both enums has two unrelated uses.
enum : text_id
{
    text_joined = 2,
    text_players_connected = 3,
    text_player_joined = 4,
    text_has_joined = 5,
};

enum : std::uint32_t
{
    notification_joined = 7,
    notification_player_joined = 5,
};

vx_string decimal(std::uint32_t value)
{
    return vx_string(std::to_string(value));
}

// The event is held through a pointer, so moving that pointer into the list leaves the event where
// it is. The returned reference stays good while the list owns the event, even when more events
// are appended; the map data, filled in late, relies on this.
template <typename Event>
Event& append_event(c_server_to_client_event_list& events)
{
    auto event = vx_make_owned<Event>();
    Event& added = *event;
    events.push_back(std::move(event));
    return added;
}

// Gives a default object both when the callback is unset and when it finds no character, so
// callers queue a spawn event for the player in either case.
c_join_object character_or_none(const c_join_world& world, std::uint16_t peer_id)
{
    if (world.character_of)
    {
        if (std::optional<c_join_object> character = world.character_of(peer_id))
        {
            return std::move(*character);
        }
    }
    return {};
}

// The clock, the calendar, the weather and time stepping, wildlife and the rogue wave.
void queue_join_clock(c_server_to_client_event_list& events, const c_join_world& world,
                      const c_game_settings& settings)
{
    queue_event_set_time_of_day(events, world.minute, world.hour);
    auto& date = append_event<c_server_to_client_event_set_game_date>(events);
    date.value_a = world.day;
    date.value_b = world.month;
    date.value_c = world.year;
    // The settings say what is overridden, the events say what steps, hence the negation:
    // override_weather true sends stepping false.
    queue_event_set_weather_stepping(events, !settings.override_weather);
    queue_event_set_time_of_day_stepping(events, !settings.override_time);
    queue_event_set_wildlife_enabled(events, world.wildlife_enabled);
    auto& wave = append_event<c_server_to_client_event_spawn_rogue_wave>(events);
    wave.origin = world.rogue_wave_origin;
    wave.value_a = world.rogue_wave_timer;
    wave.value_b = world.rogue_wave_state;
    wave.value_c = world.rogue_wave_magnitude;
    wave.value_d = world.rogue_wave_target_magnitude;
    wave.value_e = world.rogue_wave_start;
    wave.value_f = world.rogue_wave_kind;
}

// The ready vehicles, the trees and the oil map, empty blocks for the rest of the environment,
// and the objects.
void queue_join_world_objects(c_server_to_client_event_list& events, const c_join_world& world,
                              c_network_peer& peer)
{
    // The callback appends its own events straight to the list, so the vehicles come before the
    // environment and the objects.
    if (world.vehicles)
    {
        world.vehicles(events, peer);
    }
    // Without a callback the blocks are empty, yet the three environment events below are still
    // queued. The local copy is then emptied piece by piece by the moves.
    c_join_environment environment = world.environment ? world.environment() : c_join_environment{};
    append_event<c_server_to_client_event_load_tree_states>(events).tree_states =
        std::move(environment.tree_states);
    append_event<c_server_to_client_event_load_oil_spill_states>(events).oil_spill_states =
        std::move(environment.oil_spill_states);
    auto& env_state = append_event<c_server_to_client_event_load_env_state>(events);
    env_state.ropes_state = std::move(environment.rope_states);
    env_state.layers_state = std::move(environment.layers_state);
    env_state.oil_map_state = std::move(environment.oil_map_state);
    env_state.birds_state = std::move(environment.birds_state);
    env_state.volcanoes_state = std::move(environment.volcanoes_state);
    env_state.scene_state = std::move(environment.scene_state);
    if (world.objects)
    {
        for (c_join_object& object : world.objects())
        {
            queue_event_add_object(events, object.object_id, std::move(object.snapshot));
        }
    }
}

// The research in progress, the unlocked research, the inventory and the workbenches' stock.
void queue_join_research(c_server_to_client_event_list& events, const c_join_world& world,
                         const vx_ring_array<c_join_workbench>& workbenches)
{
    if (world.local_research)
    {
        for (c_join_research& research : world.local_research())
        {
            queue_event_add_local_research(events, research.type, vx_x32::of(research.tech_id),
                                           std::move(research.name), vx_x32::of(research.ticks));
        }
    }
    // This event and the inventory are appended before their callbacks are tested, so the client
    // gets both, empty if need be. Research in progress is different: it is one event per entry,
    // and none when there are no entries.
    auto& unlocked = append_event<c_server_to_client_event_set_unlocked_research>(events);
    if (world.unlocked_research)
    {
        unlocked.items = world.unlocked_research();
    }
    auto& inventory = append_event<c_server_to_client_event_set_inventory>(events);
    if (world.inventory)
    {
        inventory.items = world.inventory();
    }
    for (const c_join_workbench& workbench : workbenches)
    {
        queue_event_update_workbench_inventory(events, workbench.key, workbench.value_a, workbench.value_b,
                                               workbench.value_c, workbench.value_d);
    }
}

} // namespace

void c_network_session::send_join_state(c_network_peer& peer, const c_join_world& world) noexcept
{
    const bool local = peer.local_flag != 0;
    const c_game_settings& settings = game_settings_get();

    // Has to be read before add_joined, so that the log line below is written for a new join only.
    const bool joined_before = peer.state == e_peer_state::joined;
    add_joined(peer);
    if (!local && !joined_before)
    {
        m_log.write(("Player " + quoted_for_console(peer.name().view()) + " joined as peer " +
                     std::to_string(peer.peer_id) + " from " + peer.address + "\n")
                        .c_str());
    }
    // Rights come before the player list, the announcement and the authorisation hint, which all
    // read the peer's flags. The character is bound before the spawn events ask for it.
    grant_join_rights(peer);
    bind_join_character(peer, world);
    // Goes into outgoing before join_update_events is called, so an update created there follows
    // the tick message.
    queue_join_tick(peer, world);

    // This one list is used to the end of the method. The helpers that go through m_joined reach
    // the same list for this peer, because update_message is now set, so their events fall in line
    // with those queued here.
    c_server_to_client_event_list& events = join_update_events(peer);
    queue_event_set_currency(events, world.currency, world.research_points);
    queue_join_players(peer, world, events);
    queue_join_clock(events, world, settings);

    // Fetched once and then taken apart: islands, map, revealed tiles and workbenches are used in
    // turn, and the moved parts must not be read again. The local player gets no island positions,
    // world objects or tile events.
    c_join_tiles tiles = world.tiles ? world.tiles() : c_join_tiles{};
    if (!local)
    {
        report_join_cut(peer, "islands", tiles.island_positions.size());
        append_event<c_server_to_client_event_initialise_island_positions>(events).islands =
            std::move(tiles.island_positions);
    }
    queue_joined_notice(peer, world, events);
    // The map data now; its revealed tiles follow the objects.
    auto& map_data = queue_join_map(peer, tiles, events);
    if (!local)
    {
        queue_join_world_objects(events, world, peer);
    }
    // The size has to be reported before the move on the next line takes the list away.
    report_join_cut(peer, "revealed tiles", tiles.revealed.size());
    map_data.revealed_tiles = std::move(tiles.revealed);
    queue_join_research(events, world, tiles.workbenches);

    announce_join(peer, world);
    hint_authorisation(peer);
    wake_joined(world, settings);
    // The weather's overrides: the targets and direction, the direction again for its own applier,
    // and whether the wind direction steps.
    queue_event_set_weather_parameters(events, world.weather_parameters[0], world.weather_parameters[1],
                                       world.weather_parameters[2], world.weather_parameters[3]);
    queue_event_set_wind_direction(events, world.weather_parameters[3]);
    queue_event_set_wind_direction_stepping(events, !settings.override_wind);
}

// An update that already exists in this tick is reused, so a peer's join events follow whatever
// was queued for it earlier. The pointer does not own the message; the outgoing list does.
c_server_to_client_event_list& c_network_session::join_update_events(c_network_peer& peer)
{
    if (peer.update_message == nullptr)
    {
        peer.update_message = &network_message_list_add_update(peer.outgoing, network_tick, 0);
    }
    return peer.update_message->events;
}

// Only logs; the list itself is not shortened here. A list of exactly binary_list_max entries
// passes in silence, one more is reported.
void c_network_session::report_join_cut(const c_network_peer& peer, const char* what, std::uint32_t count)
{
    if (count > binary_list_max)
    {
        m_refusal_log.write("join_list", "The join of peer " + std::to_string(peer.peer_id) + " lists " +
                                             std::to_string(count) + " " + what + "; the message carries " +
                                             std::to_string(binary_list_max));
    }
}

// Sets flags but never clears them. The local player is left out because admission has already
// given it both.
void c_network_session::grant_join_rights(c_network_peer& peer)
{
    if (peer.local_flag != 0)
    {
        return;
    }
    if (std::find(m_config.admins.begin(), m_config.admins.end(), peer.steam_id) != m_config.admins.end())
    {
        peer.admin_flag = 1;
    }
    if (m_config.is_admin_or_authorized(peer.steam_id))
    {
        peer.authorised_flag = 1;
    }
}

// Peer 0 gets no character attached here, but its name is still added. If the callback returns no
// position, the peer's earlier one stays. The last argument of add_peer_name is true for everyone
// except the local player.
void c_network_session::bind_join_character(c_network_peer& peer, const c_join_world& world)
{
    if (peer.peer_id != 0 && world.attach_character)
    {
        if (const std::optional<vx_vec3d> position =
                world.attach_character(peer.peer_id, peer.steam_id, peer.name()))
        {
            // Both at once: the join's add-on callbacks read the position before the next tick.
            peer.reported_world_position = *position;
            peer.world_position = *position;
        }
    }
    if (world.add_peer_name)
    {
        world.add_peer_name(peer.name(), peer.peer_id, peer.peer_id != m_local_peer_id);
    }
}

void c_network_session::queue_join_tick(c_network_peer& peer, const c_join_world& world)
{
    auto tick = vx_make_owned<c_network_message_server_to_client_set_network_tick>();
    // One behind the session, so that an update made in this tick is the next in sequence: at
    // network_tick 100 the client is told 99 and the update is numbered 100.
    tick->network_tick = network_tick - 1;
    tick->logic_tick = world.clock_counter;
    peer.outgoing.push_back(std::move(tick));
}

// The newcomer is already in m_joined, so it finds itself in the list. With peers 0, 2 and 5
// joined and 5 new, the message lists 2 and 5, and two spawn events are queued. The entries go
// into a message of their own, the spawns into the update.
void c_network_session::queue_join_players(c_network_peer& peer, const c_join_world& world,
                                           c_server_to_client_event_list& events)
{
    auto players = vx_make_owned<c_network_message_server_to_client_connected_players>();
    for (c_network_peer* joined : m_joined)
    {
        if (joined->peer_id == 0)
        {
            continue;
        }
        players->players.push_back(c_connected_player_entry{joined->peer_id, joined->name(),
                                                            joined->host_flag != 0, joined->admin_flag != 0,
                                                            joined->authorised_flag != 0});
        c_join_object character = character_or_none(world, joined->peer_id);
        queue_event_spawn_player(events, joined->peer_id, character.object_id, character.snapshot);
    }
    peer.outgoing.push_back(std::move(players));
}

void c_network_session::queue_joined_notice(const c_network_peer& peer, const c_join_world& world,
                                            c_server_to_client_event_list& events)
{
    // Host_flag is copied from local_flag at admission, so this leaves out the local player as
    // well as sessions that are not dedicated.
    if (!world.is_dedicated_server || peer.host_flag != 0)
    {
        return;
    }
    vx_string title;
    vx_string text;
    (void)text_table_get(title, text_joined);
    (void)text_table_format(text, text_players_connected, decimal(count_remote_connections()));
    queue_event_add_hud_notification(events, std::move(title), std::move(text),
                                     vx_x32::of(std::uint32_t{notification_joined}));
}

// Returns the queued event so that the caller can add the revealed tiles later without changing
// its place in the order. The map islands and file names are moved out of tiles.
c_server_to_client_event_initialise_map_data&
c_network_session::queue_join_map(const c_network_peer& peer, c_join_tiles& tiles,
                                  c_server_to_client_event_list& events)
{
    auto& map_data = append_event<c_server_to_client_event_initialise_map_data>(events);
    report_join_cut(peer, "map islands", tiles.map_islands.size());
    map_data.islands = std::move(tiles.map_islands);
    if (peer.local_flag != 0)
    {
        return map_data;
    }
    // All tile records are initialised before the first active tile is added, so the client knows
    // the records by then.
    for (c_join_tile& tile : tiles.records)
    {
        auto& init = append_event<c_server_to_client_event_init_tile>(events);
        init.tile_x = tile.x;
        init.tile_z = tile.z;
        init.file_name = std::move(tile.file_name);
        init.flag = tile.purchased;
    }
    for (const c_join_tile& tile : tiles.active)
        queue_event_add_tile(events, tile.x, tile.z, tile.purchased);
    return map_data;
}

void c_network_session::announce_join(c_network_peer& peer, const c_join_world& world)
{
    if (peer.peer_id == 0)
    {
        return;
    }
    // Looked up once for all recipients. The snapshot is passed on without a move because each
    // turn of the loop needs it again.
    const c_join_object character = character_or_none(world, peer.peer_id);
    for (c_network_peer* other : m_joined)
    {
        if (other == &peer)
        {
            continue;
        }
        c_server_to_client_event_list& to = join_update_events(*other);
        queue_event_player_connected(to, peer.peer_id, peer.name(), peer.host_flag != 0, peer.admin_flag != 0,
                                     peer.authorised_flag != 0);
        // A joining host is announced and spawned like the others, but brings up no notification
        // on their screens.
        if (peer.host_flag == 0)
        {
            vx_string title;
            vx_string text;
            (void)text_table_get(title, text_player_joined);
            (void)text_table_format(text, text_has_joined, peer.name());
            queue_event_add_hud_notification(to, std::move(title), std::move(text),
                                             vx_x32::of(std::uint32_t{notification_player_joined}));
        }
        queue_event_spawn_player(to, peer.peer_id, character.object_id, character.snapshot);
    }
}

// Peers that are already authorised, the local player among them, need no hint. The text ends in
// the peer id, so for peer 4 an admin can type the command exactly as shown.
void c_network_session::hint_authorisation(const c_network_peer& peer)
{
    if (peer.authorised_flag != 0)
    {
        return;
    }
    vx_string hint = vx_string("To authorize ");
    hint.append(peer.name());
    hint.append(vx_string(" to use workbenches and other tools, type: ?add_auth "));
    hint.append(decimal(peer.peer_id));
    // Admin_flag is read from the joined peers, not from the config, so only admins who are
    // present get the line.
    for (c_network_peer* admin : m_joined)
    {
        if (admin->admin_flag != 0)
        {
            queue_event_chat_message(join_update_events(*admin), vx_string(join_hint_sender_name), hint);
        }
    }
}

// A join wakes the whole session, not just the newcomer: the world's sleep state is cleared
// through the callback, if set, and then each joined peer is told. The creative menu settings are
// likewise sent again to all.
void c_network_session::wake_joined(const c_join_world& world, const c_game_settings& settings)
{
    if (world.clear_all_asleep)
    {
        world.clear_all_asleep();
    }
    for (c_network_peer* joined : m_joined)
    {
        queue_event_set_sleep(join_update_events(*joined), false);
    }
    for (c_network_peer* joined : m_joined)
    {
        queue_creative_menu_settings(join_update_events(*joined), settings);
    }
}
