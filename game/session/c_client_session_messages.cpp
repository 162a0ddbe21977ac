// The client side of the server's messages: the handshake reply, updates, the network tick, the
// player list and departures; vehicle data and workbench contents wait for their tick step. And
// what the client sends each of its ticks.

#include "game/session/c_client_session.h"
#include "game/session/join_settings.h"
#include "net/messages/network_messages.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"

// Walks the incoming list once in arrival order. Cases that keep a message take it out of its
// handle; whatever is left is freed with the list after the loop.
void c_client_session::process_server_messages(c_game_message_rings& rings, c_client_world_hooks& world,
                                               std::uint32_t now_ms) noexcept
{
    if (!m_local_client)
    {
        return;
    }
    c_session_peer& local = *m_local_client;
    bool disconnected = false;
    for (vx_owned_ptr<c_network_message>& message : local.incoming)
    {
        switch (message->kind)
        {
        case c_network_message_server_to_client_fail_handshake::kind_id:
        {
            const auto& fail =
                static_cast<const c_network_message_server_to_client_fail_handshake&>(*message);
            // The refusal is just recorded: the session state is unchanged and the loop goes on
            // with the next message.
            m_last_refusal = fail.reason;
            m_last_refusal_text = handshake_refusal_text(fail.reason);
            break;
        }
        case c_network_message_server_to_client_handshake::kind_id:
        {
            const auto& reply = static_cast<const c_network_message_server_to_client_handshake&>(*message);
            // Keeps the low 16 bits, so a reply with 65537 (0x10001) gives peer 1. The player list
            // and departure cases compare against this id, so the reply has to be processed before
            // them for the client to recognise itself.
            m_local_peer_id = static_cast<std::uint16_t>(reply.peer_id & 0xFFFF);
            local.peer_id = m_local_peer_id;
            local.state = e_peer_state::joined;
            // The authority's own settings are what it sent: a client in its process (the
            // server's test clients) leaves them alone, as the server's workers read them.
            vx_archive archive(e_archive_mode::binary, false);
            // If the settings do not load, they are skipped and the seed below is still applied.
            if (!network_is_authority() && archive.load_input(reply.settings))
            {
                serialise_join_settings(archive, game_settings_get());
            }
            world.apply_handshake(reply.seed);
            break;
        }
        case c_network_message_server_to_client_update::kind_id:
        {
            // The kind checked by the switch is what makes this downcast valid. Taking the pointer
            // passes ownership on, so the list no longer frees the message.
            vx_owned_ptr<c_network_message_server_to_client_update> update(
                static_cast<c_network_message_server_to_client_update*>(message.take()));
            // Must come before the insertion, which moves the update away and with it the tick
            // read here.
            record_update_arrival(rings, now_ms, update->tick);
            insert_server_update(rings, std::move(update));
            break;
        }
        case c_network_message_server_to_client_set_network_tick::kind_id:
            // An authority in the same process keeps its own tick and clock, so the message is
            // ignored there.
            if (!network_is_authority())
            {
                const auto& set =
                    static_cast<const c_network_message_server_to_client_set_network_tick&>(*message);
                network_tick = set.network_tick;
                world.set_clock_counter(set.logic_tick);
            }
            break;
        case c_network_message_server_to_client_connected_players::kind_id:
        {
            const auto& list =
                static_cast<const c_network_message_server_to_client_connected_players&>(*message);
            for (const c_connected_player_entry& entry : list.players)
            {
                // Entries already known come back unchanged, so a repeated list adds no duplicates
                // and does not refresh names or flags.
                c_network_player& player = add_player(entry.peer_id, entry.name.view(), entry.is_host,
                                                      entry.is_admin, entry.is_authorised);
                if (entry.peer_id == m_local_peer_id)
                {
                    player.local_flag = 1;
                    m_local_peer = &player;
                }
            }
            break;
        }
        case c_network_message_server_to_client_player_disconnected::kind_id:
        {
            const auto& left =
                static_cast<const c_network_message_server_to_client_player_disconnected&>(*message);
            // The client's own departure ends the session, and messages behind it in the list are
            // dropped. The break leaves just the switch, so the flag is needed to stop the loop
            // too.
            if (left.peer_id == m_local_peer_id)
            {
                m_state = e_session_state::failed;
                m_connect_error = disconnect_text(left.reason);
                disconnected = true;
                break;
            }
            vx_string name;
            bool notify = false;
            // Everything needed from the entry is gathered before remove_player deletes it. For an
            // unknown id the world is still told, with an empty name and no notification.
            if (c_network_player* player = find_player(left.peer_id))
            {
                if (player->character != nullptr)
                {
                    world.leave_character_behind(*player->character, player == m_local_peer);
                }
                name = player->name();
                notify = is_dedicated_server() && player->host_flag == 0;
            }
            // The hook runs while the player is still in the list; removal follows it.
            world.player_left(left.peer_id, name, notify);
            remove_player(left.peer_id);
            break;
        }
        case c_network_message_server_to_client_set_vehicle_data::kind_id:
        case c_network_message_server_to_client_use_workbench::kind_id:
            // Moved rather than handled here, so the message outlives the incoming list.
            rings.pending_vehicle_messages.push_back(std::move(message));
            break;
        default:
            break;
        }
        // Closing waits until the loop has ended, because it destroys the record whose list is
        // being walked.
        if (disconnected)
        {
            break;
        }
    }
    local.incoming.destroy();
    if (disconnected)
    {
        // Ends the session, which deletes the local client record: nothing of it is used after.
        close_session();
    }
}

// Fills the outgoing lists without sending; flush_local_client does that. set_loaded is queued
// ahead of the first request, so the server reads them in that order.
void c_client_session::queue_client_requests(bool& set_loaded_sent,
                                             const local_request_collector& collect) noexcept
{
    if (!m_local_client)
    {
        return;
    }
    c_session_peer& local = *m_local_client;
    if (!set_loaded_sent)
    {
        // The flag belongs to the caller, who has to clear it before a new session for set_loaded
        // to go out again.
        set_loaded_sent = true;
        network_message_list_add_set_loaded(local.outgoing);
    }
    // One request message every tick, empty or not.
    c_network_message_client_to_server_request& message =
        network_message_list_add_request(local.outgoing, m_local_peer_id);
    // The collector writes straight into the message already in the outgoing list. Without a
    // collector the request goes out empty.
    if (collect)
    {
        collect(message.requests);
    }
    vx_owned_ptr<c_network_message> large;
    // Runs until the queue reports empty; a message pushed after that waits for the next tick.
    while (pending_large_messages.pop(large))
    {
        local.large_outgoing.push_back(std::move(large));
    }
}
