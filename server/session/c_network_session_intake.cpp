// Intake of the messages peers sent: which kinds each connection state accepts, and the pending
// connections that are let go.

#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/session/c_network_session.h"

#include <algorithm>

namespace
{

// Carries what peers send from raw blocks to actions. take_into_intake stores a block under the
// intake limits, decode_intake turns the stored blocks into messages on each peer's incoming list,
// and process_peer_messages acts on those messages by kind and connection state, then empties the
// list. Decoding therefore has to come before processing for a message to be handled in the same
// tick. Requests and vehicle uploads move on to shared rings under the connection's own peer id.
// remove_departed takes out peers whose authentication failed and those queued for removal,
// telling the add-ons first.
template <typename Kind>
vx_owned_ptr<Kind> take_as(vx_owned_ptr<c_network_message>& message)
{
    return vx_owned_ptr<Kind>(static_cast<Kind*>(message.take()));
}

c_addon_player addon_player_of(const c_network_peer& peer)
{
    return {peer.steam_id, peer.name(), peer.peer_id, peer.admin_flag != 0, peer.authorised_flag != 0};
}

} // namespace

// The time given to the intake is m_intake_now, which process_peer_messages sets, so blocks that
// arrive between two of its calls all carry the time of the earlier one.
void c_network_session::take_into_intake(c_network_peer& peer, vx_array<std::uint8_t>&& block)
{
    if (peer.removal_queued)
    {
        return;
    }
    switch (peer.intake.push(std::move(block), m_intake_now, intake_limits))
    {
    case c_peer_intake::e_push::queued:
        return;
    // Only the messages are lost here; the connection stays and later blocks are still offered to
    // the intake.
    case c_peer_intake::e_push::dropped:
        (void)m_refusal_log.write("intake",
                                  "Messages of peer " + std::to_string(peer.peer_id) + " (" + peer.address +
                                      ") dropped: " + std::to_string(peer.intake.waiting()) + " messages, " +
                                      std::to_string(peer.intake.held_bytes()) + " bytes wait to be read");
        return;
    // The limit is logged in whole seconds, rounded down: 2500 ms would read as 2 s. Clearing the
    // intake leaves nothing for decode_intake, and removal_queued makes the early return above
    // ignore further blocks. queue_removal_once would not do here, since it lets pending data go
    // out first.
    case c_peer_intake::e_push::over_too_long:
        // As a lost connection: at once, and the others hear the reason of a time-out.
        (void)m_refusal_log.write("intake_disconnect",
                                  "Disconnected peer " + std::to_string(peer.peer_id) + " (" + peer.address +
                                      "): it sent more than it may for " +
                                      std::to_string(intake_limits.over_cap_ms / 1000) + " s");
        peer.intake.clear();
        peer.removal_queued = true;
        queue_removal(peer.peer_id, e_peer_close::at_once);
        return;
    }
}

// One block buffer serves all peers and is refilled by each successful take; a peer's turn ends
// when its intake yields no more under the limits.
void c_network_session::decode_intake() noexcept
{
    vx_array<std::uint8_t> block;
    for (const vx_owned_ptr<c_network_peer>& peer : m_peers)
    {
        peer->intake.begin_tick();
        while (peer->intake.take(block, intake_limits))
        {
            vx_binary_stream stream(std::span<const std::uint8_t>(block.data(), block.size()));
            read_client_message_list(peer->incoming, stream, peer->peer_id);
        }
    }
}

void c_network_session::process_peer_messages(c_game_message_rings& rings, const c_handshake_world& world,
                                              c_addon_notifications& addons, std::uint32_t now_ms) noexcept
{
    m_intake_now = now_ms;
    // By index: a record is never deleted here, but a join appends nothing to this list either.
    for (std::uint32_t index = 0; index < m_peers.size(); ++index)
    {
        c_network_peer& peer = *m_peers.at(index);
        for (vx_owned_ptr<c_network_message>& message : peer.incoming)
        {
            switch (message->kind)
            {
            // Admission copies local_flag into host_flag, so a second handshake of the local
            // player fails this test. For a remote peer, admission moves the state to loading,
            // which has the same effect.
            case c_network_message_client_to_server_handshake::kind_id:
                // Peer 0 starts in the joined state, outside the joined list, until its own
                // handshake is admitted.
                // A connection on its way out is examined no further.
                if (!peer.removal_queued &&
                    (peer.state == e_peer_state::pending || (peer.local_flag != 0 && peer.host_flag == 0)))
                {
                    (void)admit_handshake(
                        peer, static_cast<const c_network_message_client_to_server_handshake&>(*message),
                        world);
                }
                break;
            // The state is read anew for each message, so this one counts if the handshake before
            // it in the same list was admitted, and is ignored while the peer is still pending.
            case c_network_message_client_to_server_set_loaded::kind_id:
                if (peer.state == e_peer_state::loading)
                {
                    send_join_state(peer, world.join);
                    addons.playlists_on_player_join(addon_player_of(peer));
                }
                break;
            // The kind must be known before take_as, which casts without a check. Ownership moves
            // to the ring, so the request outlives the clearing of the incoming list below.
            case c_network_message_client_to_server_request::kind_id:
                if (peer.state == e_peer_state::joined)
                {
                    // The sender is the connection, whatever id the message claims.
                    auto request = take_as<c_network_message_client_to_server_request>(message);
                    request->peer_id = peer.peer_id;
                    rings.pending_requests.push_back(std::move(request));
                }
                break;
            case c_network_message_client_to_server_disconnect::kind_id:
                queue_removal(peer.peer_id, e_peer_close::at_once);
                break;
            case c_network_message_client_to_server_request_spawn_vehicle::kind_id:
                if (peer.state == e_peer_state::joined)
                {
                    take_upload(peer, rings, message);
                }
                break;
            default:
                break;
            }
        }
        peer.incoming.destroy();

        // Runs after the messages, so a handshake admitted in this tick is not timed out. The
        // clock starts at the first tick that finds the peer pending: first seen at 5000, it is
        // let go once now_ms is the limit past 5000. A refused peer stays pending and its clock
        // runs on. The test then holds on later ticks too, hence the removal that queues only
        // once.
        if (peer.state == e_peer_state::pending && peer.local_flag == 0)
        {
            if (!peer.pending_since_ms)
            {
                peer.pending_since_ms = now_ms;
            }
            else if (now_ms - *peer.pending_since_ms >= pending_connection_limit_ms)
            {
                queue_removal_once(peer);
            }
        }
    }
}

// The scan comes before ownership is taken, so a refused upload stays in the incoming list and is
// freed with it. Comparing peer_id works because waiting uploads had theirs overwritten with the
// connection's id when they were queued.
void c_network_session::take_upload(c_network_peer& peer, c_game_message_rings& rings,
                                    vx_owned_ptr<c_network_message>& message)
{
    // One upload waits per peer; the sender is the connection, whatever id the body states.
    for (const auto& waiting : rings.pending_uploads)
    {
        if (waiting->peer_id == peer.peer_id)
        {
            (void)m_refusal_log.write("upload", "Vehicle upload of peer " + std::to_string(peer.peer_id) +
                                                    " refused: another one is waiting");
            // The chat line goes out only if the peer already has an update in this tick;
            // otherwise the log alone records the refusal.
            if (peer.update_message != nullptr)
            {
                queue_event_chat_message(peer.update_message->events, vx_string("[Server]"),
                                         vx_string("Vehicle not spawned: another upload is still waiting"));
            }
            return;
        }
    }
    auto upload = take_as<c_network_message_client_to_server_request_spawn_vehicle>(message);
    // A remote body's stated id was kept by the message reader; the local client's messages are
    // handed over without one.
    if (peer.local_flag != 0)
        upload->stated_peer_id = upload->peer_id;
    upload->peer_id = peer.peer_id;
    rings.pending_uploads.push_back(std::move(upload));
}

void c_network_session::remove_departed(std::span<const std::uint64_t> auth_failed,
                                        c_addon_notifications& addons) noexcept
{
    for (const std::uint64_t steam_id : auth_failed)
    {
        for (const vx_owned_ptr<c_network_peer>& peer : m_peers)
        {
            if (peer->local_flag == 0 && peer->steam_id == steam_id)
            {
                // The add-ons are told while the record still exists, since their data is read
                // from it. The break after the removal ends the walk at once, so it does not
                // continue over a list that remove_peer has changed.
                addons.playlists_on_player_leave(addon_player_of(*peer));
                remove_peer(peer->peer_id, peer_auth_failed_reason);
                break;
            }
        }
    }
    remove_queued_peers([&](c_network_peer& peer)
                        { addons.playlists_on_player_leave(addon_player_of(peer)); });
}
