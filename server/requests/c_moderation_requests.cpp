/*
 * Answers three requests that touch the whole session: a player's master data and the creative
 * menu settings are passed to the joined peers as events, and a ban removes the matching peers and
 * can be stored in the server config. Each works through the handler's session.
 */
#include "server/requests/c_moderation_requests.h"

#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_client_request_handler.h"
#include "server/session/c_network_session.h"

void c_moderation_requests::set_master_data(c_client_request_handler& handler, c_network_peer& sender,
                                            const c_client_to_server_request_set_master_data& request)
{
    // The id comes from the connection, not from the request, so a client cannot send data under
    // another peer's id.
    const std::uint32_t peer_id = sender.peer_id;
    handler.session().for_each_joined_update(
        [&](c_server_to_client_event_list& events) {
            queue_event_set_master_data(events, {peer_id, request.value});
        });
}

void c_moderation_requests::ban_player_id(c_client_request_handler& handler, c_network_peer& sender,
                                          const c_client_to_server_request_ban_steam_id& request)
{
    c_network_session& session = handler.session();
    c_server_config& config = session.config();
    const std::uint64_t id = request.steam_id;
    // Id 0 is the server's own client.
    if (id == 0 || config.admins.contains(id))
    {
        handler.drop_request(sender, "a ban by player id", "the id is an admin's or the server's own");
        return;
    }
    for (c_network_peer* peer : session.joined())
    {
        // Admins, the local peer and peer 0 stay even if their id matches, and the removal_queued
        // flag keeps a peer from being queued twice.
        if (peer->steam_id != id || peer->local_flag != 0 || peer->peer_id == 0 || peer->admin_flag != 0 ||
            peer->removal_queued)
            continue;
        peer->removal_queued = true;
        session.queue_removal(peer->peer_id, e_peer_close::after_pending_data);
    }
    // Without add_to_ban_list the request is only a kick. An id already listed is neither added
    // again nor causes a write.
    if (!request.add_to_ban_list || config.blacklist.contains(id))
        return;
    config.blacklist.push_back(id);
    // Written now: a ban waiting for the periodic rewrite is lost when the server stops first.
    (void)save_server_config(config, handler.file_lock(), session.log());
}

void c_moderation_requests::sync_settings(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_sync_creative_menu_settings& request)
{
    // A copy, since the request is const and the first entry may be replaced before sending.
    auto settings = request.settings;
    // Only an admin changes the lock, whatever the menu of anyone else sent.
    if (sender.admin_flag == 0)
        settings[0] = handler.settings().host_lock;
    handler.session().for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            // Built anew in each call, because the list takes ownership of the event.
            auto event = vx_make_owned<c_server_to_client_event_sync_creative_menu_settings>();
            event->settings = settings;
            events.push_back(std::move(event));
        });
}
