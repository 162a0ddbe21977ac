// The session and interface events: chat, players and their rights, statistics, spawning,
// sleep, notifications, rewards, the creative-menu settings, popups and the audio mood.

#include "effects_audio/effects/c_audio_music_state.h"
#include "game/logic/c_game_logic.h"
#include "game/server_events/c_server_event_applier.h"
#include "game/session/c_client_session.h"
#include "game/states/running/c_game_state_spawning.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <array>

namespace
{

constexpr std::int32_t chat_display_ticks = 300;

// The chat overlay opens only in the simulation or spawning state, outside photo mode, with no
// overlay or player list shown, the client's preference not suppressing it and the pause menu
// not in mode 1.
void prompt_chat_overlay(server_event_context& context)
{
    c_server_event_state& state = context.state;
    const std::int32_t current = state.state_switch != nullptr ? state.state_switch->current : 0;
    const bool playing = current == static_cast<std::int32_t>(e_game_state_index::simulation) ||
                         current == static_cast<std::int32_t>(e_game_state_index::spawning);
    if (playing && !state.photo_mode && !state.overlay_shown && !state.player_list_shown &&
        context.application.preferences.second_switches[1] == 0 && state.pause_menu_mode != 1)
    {
        // The countdown is set, not added to: if 200 ticks are left when another message comes, it
        // returns to 300 and does not grow to 500.
        state.chat_display_countdown = chat_display_ticks;
    }
}

void apply_player_connected(server_event_context& context, const c_server_to_client_event_player_connected& e)
{
    // An entry already listed keeps its name and flags; the name of a new one is made safe.
    c_network_player& player =
        context.network.add_player(e.peer_id, e.name.view(), e.is_host, e.is_admin, e.is_auth);
    // The resource is replaced for a player already listed as well, so a repeated connect event
    // leaves that entry with a fresh one and carries nothing over.
    player.shared_resource = vx_make_shared<c_network_player_resource>();
}

void apply_net_stats(server_event_context& context, const c_server_to_client_event_set_net_stats& e)
{
    // An unknown peer loses only its statistics; the tick rate below does not depend on the player
    // and is still taken.
    if (c_network_player* player = context.network.find_player(e.peer_id))
    {
        for (std::size_t i = 0; i < e.stats.size(); ++i)
        {
            // The raw bits are stored without conversion, so whoever reads the statistics must
            // know the type of each entry. The loop follows the event's count, which the player's
            // array has to be able to hold.
            player->network_statistics[i] = e.stats[i].bits;
        }
        player->reported_round_trip = e.round_trip_time;
        context.state.player_list_refresh = true;
    }
    // The authority leaves its own rate alone. The setter is optional and is tested before the
    // call, since calling an empty one would fail.
    if (!context.state.is_authority && context.state.set_tick_rate)
    {
        context.state.set_tick_rate(e.tick_rate);
    }
}

void apply_sleep(server_event_context& context, const c_server_to_client_event_set_sleep& e)
{
    if (context.state.scene != nullptr)
    {
        context.state.scene->clock.set_fast_forward(e.all_asleep);
    }
    if (context.state.logic_to_game_events != nullptr)
    {
        // The text shows in one case of four: the dedicated-server flag is set and somebody is
        // still awake. The other three queue a false, which also takes down a text shown earlier.
        queue_logic_event_set_multiplayer_sleep_text_visible(
            *context.state.logic_to_game_events, context.state.is_dedicated_server && !e.all_asleep);
    }
}

void apply_rewards(server_event_context& context, const c_server_to_client_event_give_rewards& e)
{
    // Gathers the whole list while granting each reward, so that one notice can name them all
    // after the loop. Without a scene nothing is granted, yet the list is still built.
    vx_ring_array<c_mission_reward> rewards;
    for (const c_reward_entry& entry : e.rewards)
    {
        c_mission_reward reward;
        reward.type = entry.type;
        reward.amount = entry.amount;
        reward.name = entry.name;
        if (context.state.scene != nullptr)
        {
            // Only a component is looked up by name; other types go on with the definition the
            // reward was created with.
            if (entry.type == reward_type_component)
            {
                reward.definition = context.state.scene->definitions.find_by_name(entry.name);
            }
            c_scene& scene = *context.state.scene;
            scene.game_data.apply_reward(reward.type, static_cast<std::int64_t>(reward.amount),
                                         reward.definition, scene.definitions);
        }
        // The reward is moved into the list, so it must already have been applied; it is not to be
        // read after this.
        rewards.push_back(std::move(reward));
    }
    // The flag decides about the notice alone. With it off, the rewards above have been granted
    // all the same.
    if (e.flag && context.state.logic_to_game_events != nullptr)
    {
        queue_logic_event_add_reward_notification(*context.state.logic_to_game_events, rewards);
    }
}

// The 33 switches in wire order.
void write_creative_settings(const std::array<bool, 33>& s)
{
    // The position in the array is the only link to the sender, so inserting a switch in the
    // middle would shift all that follow. The targets alternate between two settings objects, and
    // the neighbours of an index say nothing about which one it uses.
    c_game_settings& g = game_settings_get_ref();
    c_difficulty_settings& d = game_settings_difficulty();
    g.host_lock = s[0];
    d.vehicle_damage = s[1];
    d.npc_damage = s[2];
    d.player_damage = s[3];
    d.sharks = s[4];
    d.megalodon = s[5];
    d.lightning = s[6];
    d.auto_refuel = s[7];
    g.infinite_money = s[8];
    g.infinite_batteries = s[9];
    g.infinite_fuel = s[10];
    g.engine_overheating = s[11];
    g.ceasefire = s[12];
    g.infinite_ammo = s[13];
    d.map_show_players = s[14];
    d.map_show_vehicles = s[15];
    d.show_3d_waypoints = s[16];
    d.third_person = s[17];
    d.third_person_vehicle = s[18];
    g.no_clip = s[19];
    g.dev_goto = s[20];
    d.fast_travel = s[21];
    d.teleport_vehicle = s[22];
    d.show_name_plates = s[23];
    g.cleanup_vehicle = s[24];
    g.clear_fow = s[25];
    g.vehicle_spawning = s[26];
    g.photo_mode = s[27];
    g.respawning = s[28];
    g.override_weather = s[29];
    g.override_time = s[30];
    g.override_wind = s[31];
    g.creative_menu = s[32];
}

void apply_creative_settings(server_event_context& context,
                             const c_server_to_client_event_sync_creative_menu_settings& e)
{
    // The settings are written before any of the returns below, so they also take effect in a
    // process without a logic or a local character.
    write_creative_settings(e.settings);
    // The creative menu's override toggles and the map view follow the settings on a client with
    // a screen; the server has neither.
    c_game_logic* logic = context.state.logic;
    if (logic == nullptr)
    {
        return;
    }
    logic->presentation().state().creative_settings_changed = false;
    if (context.state.logic_world == nullptr)
    {
        return;
    }
    c_scene_object_character* local = context.state.logic_world->local_character();
    if (local == nullptr)
    {
        return;
    }
    const c_difficulty_settings& d = game_settings_difficulty();
    const bool seated = local->seat != nullptr;
    // Being seated chooses which of the two rights counts. A seated player with `third_person` on
    // but `third_person_vehicle` off is put into first person; either of the view's locks does the
    // same whatever the rights say.
    if ((seated && !d.third_person_vehicle) || (!seated && !d.third_person) ||
        logic->presentation().view().first_person_locks[0] ||
        logic->presentation().view().first_person_locks[1])
    {
        // The change goes one way: a right that is granted again does not bring the third-person
        // view back.
        local->logic_state.third_person_view = 0;
    }
}

void apply_peer_data(server_event_context& context, const c_server_to_client_event_update_peer_data& e)
{
    c_network_player* player = context.network.find_player(e.peer_id);
    if (player == nullptr)
    {
        return;
    }
    player->admin_flag = e.is_admin ? 1 : 0;
    player->authorised_flag = e.is_auth ? 1 : 0;
    // The local peer can be a record of its own with the same id as the listed player. The new
    // rights are copied to it so that the two agree; when both are one object there is nothing to
    // copy.
    c_network_player* local = context.network.local_peer();
    if (local != nullptr && local != player && local->peer_id == player->peer_id)
    {
        local->admin_flag = player->admin_flag;
        local->authorised_flag = player->authorised_flag;
    }
}

} // namespace

// Hands each event to its applier and reports nothing back, so unknown kinds and missing receivers
// pass silently. The queue to the game may be null and is tested wherever it is used.
void apply_session_event(server_event_context& context, c_server_to_client_event& event)
{
    c_server_event_state& state = context.state;
    logic_to_game_queue* logic_events = state.logic_to_game_events;
    switch (event.type_id)
    {
    case c_server_to_client_event_chat_message::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_chat_message>(event);
        if (logic_events != nullptr)
        {
            queue_logic_event_chat_message(*logic_events, e.sender_name, e.message);
        }
        // The prompt does not depend on the queue, so the overlay's countdown can start even where
        // the message itself could not be queued.
        prompt_chat_overlay(context);
        break;
    }
    case c_server_to_client_event_player_connected::kind_id:
        apply_player_connected(context, server_event_as<c_server_to_client_event_player_connected>(event));
        break;
    case c_server_to_client_event_set_net_stats::kind_id:
        apply_net_stats(context, server_event_as<c_server_to_client_event_set_net_stats>(event));
        break;
    case c_server_to_client_event_notify_ready_to_spawn::kind_id:
        if (state.spawning != nullptr)
        {
            state.spawning->allow_spawn();
        }
        break;
    case c_server_to_client_event_set_sleep::kind_id:
        apply_sleep(context, server_event_as<c_server_to_client_event_set_sleep>(event));
        break;
    case c_server_to_client_event_add_hud_notification::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_add_hud_notification>(event);
        if (logic_events != nullptr)
        {
            queue_logic_event_notification(*logic_events, e.title, e.text, e.kind.as<std::int32_t>());
        }
        break;
    }
    case c_server_to_client_event_give_rewards::kind_id:
        apply_rewards(context, server_event_as<c_server_to_client_event_give_rewards>(event));
        break;
    case c_server_to_client_event_sync_creative_menu_settings::kind_id:
        apply_creative_settings(context,
                                server_event_as<c_server_to_client_event_sync_creative_menu_settings>(event));
        break;
    case c_server_to_client_event_update_peer_data::kind_id:
        apply_peer_data(context, server_event_as<c_server_to_client_event_update_peer_data>(event));
        break;
    case c_server_to_client_event_set_popup::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_set_popup>(event);
        if (logic_events != nullptr)
        {
            // The queue's order is not the message's: `value_e` leads, and `value_f` and `value_g`
            // close the list. The flags become 1 or 0 on the way.
            queue_logic_event_set_popup(*logic_events, static_cast<std::int32_t>(e.value_e), e.text_a,
                                        e.flag_a ? 1 : 0, e.flag_b ? 1 : 0, e.text_b, e.value_a, e.value_b,
                                        e.value_c, e.value_d, static_cast<std::int32_t>(e.value_f),
                                        static_cast<std::int32_t>(e.value_g));
        }
        break;
    }
    case c_server_to_client_event_remove_popup::kind_id:
        if (logic_events != nullptr)
        {
            queue_logic_event_remove_popup(
                *logic_events, static_cast<std::int32_t>(
                                   server_event_as<c_server_to_client_event_remove_popup>(event).popup_id));
        }
        break;
    case c_server_to_client_event_create_popup::kind_id:
        if (logic_events != nullptr)
        {
            queue_logic_event_create_popup(
                *logic_events, static_cast<std::int32_t>(
                                   server_event_as<c_server_to_client_event_create_popup>(event).popup_id));
        }
        break;
    case c_server_to_client_event_set_map_vehicle_popup::kind_id:
        // The map view's vehicle popup: the server shows no map.
        break;
    case c_server_to_client_event_set_audio_mood::kind_id:
    {
        // The program's one music state; the clamped mood is written back into the event.
        auto& e = static_cast<c_server_to_client_event_set_audio_mood&>(event);
        // The event is taken by a non-const reference because it is changed: whoever reads it
        // after this call finds the mood that was really set, not the one that was sent.
        e.mood = audio_music_state_set_mood(audio_music_state_get(), e.mood);
        break;
    }
    default:
        break;
    }
}
