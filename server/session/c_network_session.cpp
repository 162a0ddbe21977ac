/*
 * Carries messages between the transport and the per-connection records of a session. On the way
 * in, take_host_events drains the host's events, handle_host_event sorts them to records, and the
 * blocks wait in each peer's intake until decode_intake runs. On the way out, other code fills a
 * peer's outgoing lists and send_peer_messages turns them into transport blocks, or moves them in
 * memory for the local peer. m_peers owns the records, while m_joined and m_local_peer merely
 * point into it, so the pointers have to go before the records do. Removals are queued first and
 * carried out later by remove_queued_peers, which keeps loops over the tables valid.
 */
#include "server/session/c_network_session.h"

#include "engine/core/text_util.h"
#include "net/messages/network_messages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace
{

constexpr const char* unnamed_client_name = "unnamed client";
constexpr const char* server_player_name = "Server";

void print_line(vx_log_output& log, const std::string& text)
{
    log.write((text + "\n").c_str());
}

// The console's line for a player who left, by its own request or with the session's end.
void print_left_line(vx_log_output& log, const c_network_peer& peer)
{
    print_line(log, "Player " + quoted_for_console(peer.name().view()) + " left (peer " +
                        std::to_string(peer.peer_id) + ")");
}

} // namespace

// The configuration is held by reference, so it has to outlive the session.
c_network_session::c_network_session(c_server_config& config, vx_log_output& log)
    : c_client_session(log), m_config(config)
{
}

c_network_session::~c_network_session()
{
    delete_tables();
}

// ---- authority -----------------------------------------------------------------------------------

void c_network_session::reset_host(vx_network_api& api) noexcept
{
    m_api = &api;
    m_host = api.create_host();
    m_bytes_sent = 0;
    m_bytes_received = 0;
    network_tick = 0;
    m_session_active = true;
    // The joined list and the local peer refer to the records: they go with them.
    m_joined.destroy();
    // m_local_peer is cleared only when it points at a record of this list. The comparison has to
    // come before the list is destroyed, while the addresses still belong to live records.
    for (const vx_owned_ptr<c_network_peer>& peer : m_peers)
    {
        if (m_local_peer == peer.get())
        {
            m_local_peer = nullptr;
        }
    }
    m_peers.destroy();
    m_removals.destroy();
}

void c_network_session::start_server_session() noexcept
{
    m_is_authority = true;
    m_connect_error.clear();
    m_bytes_sent = 0;
    m_bytes_received = 0;
    m_session_active = true;
    create_local_client();
    c_network_peer& server = add_peer(0, 0);
    // This flag keeps the record off the transport: send_peer_messages moves its lists in memory,
    // and remove_peer refuses to remove it.
    server.local_flag = 1;
    // The state is set directly and not through add_joined, so the record is not yet in m_joined:
    // find_connection(0) finds it, find_peer(0) does not until add_joined has run.
    server.state = e_peer_state::joined;
    m_local_peer = &server;
    m_local_peer_id = 0;
    // The handshake goes straight into the decoded list, since peer 0 has no transport blocks that
    // would pass through the intake.
    network_message_list_add_handshake(server.incoming, vx_string(server_player_name), password, vx_string());
    m_state = e_session_state::active;
}

void c_network_session::handle_host_event(host_transport_event& event) noexcept
{
    switch (event.kind)
    {
    case e_host_event::connected:
    {
        c_network_peer& peer = add_peer(event.peer_id, event.remote_id);
        peer.host_token = event.host_token;
        peer.client_token = event.client_token;
        peer.address = std::move(event.address);
        return;
    }
    case e_host_event::disconnected:
        // The transport has already closed it.
        if (find_connection(event.peer_id) != nullptr)
        {
            // The record stays in the tables until the removal step, so later events of the same
            // drain can still find it.
            queue_removal(event.peer_id, e_peer_close::at_once);
        }
        return;
    case e_host_event::message:
    {
        c_network_peer* peer = find_connection(event.peer_id);
        if (peer == nullptr)
        {
            return;
        }
        (void)count_received(*peer, event.data);
        // The block is counted before this move, because afterwards its bytes belong to the
        // intake.
        take_into_intake(*peer, std::move(event.data));
        return;
    }
    case e_host_event::round_trip:
        if (c_network_peer* peer = find_connection(event.peer_id))
        {
            peer->round_trip = event.round_trip_ms;
        }
        return;
    case e_host_event::closed:
        return;
    }
}

void c_network_session::take_host_events() noexcept
{
    // Without a host nothing is decoded and the network tick does not advance.
    if (!m_host)
    {
        return;
    }
    vx_owned_ptr<host_transport_event> event;
    while (m_host->pop_transport_event(event))
    {
        handle_host_event(*event);
    }
    // Decoding waits until the event queue is empty, so a peer's budget is applied once to
    // everything that arrived and not once per event.
    decode_intake();
    ++network_tick;
}

// ---- tables --------------------------------------------------------------------------------------

c_network_peer& c_network_session::add_peer(std::uint16_t peer_id, std::uint64_t steam_id) noexcept
{
    auto peer = vx_make_owned<c_network_peer>();
    peer->peer_id = peer_id;
    peer->steam_id = steam_id;
    peer->set_name(unnamed_client_name);
    // The reference is taken before the owner moves into the list. It stays valid when the list
    // grows or reorders, because only the owning pointer moves, not the record.
    c_network_peer& added = *peer;
    m_peers.push_back(std::move(peer));
    return added;
}

c_network_peer* c_network_session::find_peer(std::uint16_t peer_id) const
{
    for (c_network_peer* peer : m_joined)
    {
        if (peer->peer_id == peer_id)
        {
            return peer;
        }
    }
    return nullptr;
}

c_network_peer* c_network_session::find_connection(std::uint16_t peer_id) const
{
    for (const vx_owned_ptr<c_network_peer>& peer : m_peers)
    {
        if (peer->peer_id == peer_id)
        {
            return peer.get();
        }
    }
    return nullptr;
}

std::uint32_t c_network_session::count_remote_connections() const
{
    return static_cast<std::uint32_t>(std::count_if(m_peers.begin(), m_peers.end(),
                                                    [](const vx_owned_ptr<c_network_peer>& peer)
                                                    { return peer->host_flag == 0; }));
}

void c_network_session::add_joined(c_network_peer& peer) noexcept
{
    peer.state = e_peer_state::joined;
    // A second entry for the same peer would make every walk over m_joined handle it twice, for
    // example sending two leave messages.
    if (std::find(m_joined.begin(), m_joined.end(), &peer) == m_joined.end())
    {
        m_joined.push_back(&peer);
    }
}

// ---- removals ------------------------------------------------------------------------------------

void c_network_session::queue_removal(std::uint16_t peer_id, e_peer_close close) noexcept
{
    // Duplicates are allowed. If peer 5 is queued twice, the first entry deletes its record and
    // remove_peer returns early on the second, so the first entry's close mode is the one that
    // counts.
    m_removals.push_back({peer_id, close});
}

void c_network_session::remove_queued_peers(const std::function<void(c_network_peer&)>& before) noexcept
{
    // The queue is taken first: what the callback queues waits for the next removal step.
    vx_ring_array<c_peer_removal> removals = std::move(m_removals);
    for (const c_peer_removal& removal : removals)
    {
        if (before)
        {
            // Looked up afresh for each entry, since an earlier entry may already have deleted the
            // record.
            if (c_network_peer* peer = find_connection(removal.peer_id))
            {
                before(*peer);
            }
        }
        remove_peer(removal.peer_id, peer_left_reason, removal.close);
    }
}

void c_network_session::remove_peer(std::uint16_t peer_id, std::uint32_t reason, e_peer_close close) noexcept
{
    c_network_peer* removed = find_connection(peer_id);
    // A peer removed earlier in the step, or never known: its connection is already handled, and
    // its id may belong to a new connection by now.
    if (removed == nullptr)
    {
        return;
    }
    if (removed->local_flag != 0)
    {
        print_line(m_log, "[ERROR] The server's own player cannot be removed");
        return;
    }
    // The last block has to be handed over before disconnect_peer is called. If it cannot be
    // serialised, there is no complete block to wait for, and the close falls back to at_once.
    if (close == e_peer_close::after_pending_data && !removed->outgoing.empty() &&
        !send_list_block(*removed, removed->outgoing, 0))
    {
        log_cut_block(peer_id);
        close = e_peer_close::at_once;
    }
    removed->outgoing.destroy();
    if (m_host)
    {
        m_host->disconnect_peer(peer_id, close == e_peer_close::after_pending_data);
    }
    m_auth_sessions.end_auth_session(peer_id);
    if (removed->character != nullptr)
    {
        // The record is about to be deleted, so the character pointer is saved here for the server
        // tick to handle.
        departed_characters.push_back(removed->character);
    }
    // A connection that never joined leaves without a console line or a message to the others.
    if (removed->state == e_peer_state::joined)
    {
        if (m_is_authority)
        {
            print_left_line(m_log, *removed);
        }
        for (c_network_peer* other : m_joined)
        {
            // The leaving peer is still in m_joined at this point, because delete_peer runs last.
            if (other->peer_id == peer_id)
            {
                continue;
            }
            auto message = vx_make_owned<c_network_message_server_to_client_player_disconnected>();
            message->peer_id = peer_id;
            message->reason = reason;
            other->outgoing.push_back(std::move(message));
        }
    }
    delete_peer(peer_id);
}

void c_network_session::delete_peer(std::uint16_t peer_id) noexcept
{
    for (std::uint32_t i = 0; i < m_joined.size();)
    {
        // The index advances only when nothing was erased. With ids 0, 5, 7 and 5 leaving, the
        // erase at index 1 brings 7 to index 1, and 7 is examined next.
        if (m_joined.at(i)->peer_id == peer_id)
        {
            (void)m_joined.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
    // This destroys the record, so its pointers in m_joined have to be gone by now. With ids 0, 5,
    // 7, 9, removing 5 leaves 0, 9, 7.
    swap_remove_first(m_peers, peer_id);
}

// ---- sends ---------------------------------------------------------------------------------------

bool c_network_session::send_list_block(c_network_peer& peer, c_network_message_list& list,
                                        std::uint32_t sub_channel)
{
    vx_array<std::uint8_t> block;
    if (!network_message_list_serialise(block, list, m_scratch))
    {
        return false;
    }
    // The size is read before the block is moved to the transport. A block that failed to
    // serialise is not counted.
    count_sent(peer, block.size());
    if (m_api != nullptr)
    {
        m_api->send_to_peer(m_host, peer.peer_id, std::move(block), sub_channel);
    }
    return true;
}

bool c_network_session::send_remote_lists(c_network_peer& peer)
{
    if (!peer.outgoing.empty())
    {
        const bool sent = send_list_block(peer, peer.outgoing, 0);
        // Emptied before the result is checked, so a list that does not fit is not tried again
        // next tick.
        peer.outgoing.destroy();
        if (!sent)
        {
            return false;
        }
    }
    c_network_message_list single;
    while (!peer.large_outgoing.empty())
    {
        single.push_back(peer.large_outgoing.pop_front());
        const bool sent = send_list_block(peer, single, 1);
        // Without this, the next block would carry the previous large message again.
        single.destroy();
        if (!sent)
        {
            return false;
        }
    }
    return true;
}

void c_network_session::send_peer_messages() noexcept
{
    for (vx_owned_ptr<c_network_peer>& holder : m_peers)
    {
        c_network_peer& peer = *holder;
        if (peer.local_flag == 0)
        {
            if (!send_remote_lists(peer))
            {
                log_cut_block(peer.peer_id);
                peer.outgoing.destroy();
                peer.large_outgoing.destroy();
                // Queued and not removed here, because remove_peer would change m_peers while this
                // loop walks it.
                queue_removal(peer.peer_id, e_peer_close::at_once);
            }
            else if (std::exchange(peer.refusal_sent, false) && m_host)
            {
                // After its refusal: the transport frees the connection once the client has it.
                m_host->disconnect_peer(peer.peer_id, true);
            }
        }
        else if (m_local_client)
        {
            move_in_memory(peer, *m_local_client);
        }
        else
        {
            // With no local client to take them, peer 0's messages would otherwise pile up tick
            // after tick.
            peer.outgoing.destroy();
            peer.large_outgoing.destroy();
        }
    }
}

void c_network_session::flush_local_client() noexcept
{
    if (!m_local_client || !m_is_authority)
    {
        c_client_session::flush_local_client();
        return;
    }
    c_session_peer& local = *m_local_client;
    c_network_peer* target = nullptr;
    for (vx_owned_ptr<c_network_peer>& peer : m_peers)
    {
        if (peer->peer_id == local.peer_id)
        {
            target = peer.get();
        }
    }
    // When no record has the client's id, its messages stay in its own list.
    if (target != nullptr)
    {
        move_in_memory(local, *target);
    }
}

void c_network_session::clear_update_messages() noexcept
{
    for (c_network_peer* peer : m_joined)
    {
        // The count has to be read before the pointer is cleared. An update with 40 events leaves
        // 40; a tick without an update resets the count to 0.
        peer->last_update_events = peer->update_message != nullptr ? peer->update_message->events.size() : 0;
        peer->update_message = nullptr;
    }
}

void c_network_session::close_session() noexcept
{
    if (m_session_active)
    {
        if (m_is_authority)
        {
            m_session_active = false;
            send_peer_messages();
            // The session's end drops every player still joined: each gets its leave line.
            for (const c_network_peer* peer : m_joined)
            {
                if (peer->local_flag == 0)
                {
                    print_left_line(m_log, *peer);
                }
            }
            // Runs after the sends, which have just moved peer 0's last messages to the local
            // client, and before the tables are deleted.
            update_client();
        }
        else
        {
            // Peer 0's messages still reach the local client before its disconnect goes out.
            send_peer_messages();
        }
    }
    delete_tables();
    m_host.release();
    // The client half sends a client's disconnect, deletes its records and lets the client object go.
    c_client_session::close_session();
}

void c_network_session::delete_tables() noexcept
{
    // The client half's records go with it (close_session, the destructor).
    m_joined.destroy();
    m_local_peer = nullptr;
    m_peers.destroy();
    // Drops the pointers only; the character records are not owned here.
    departed_characters.destroy();
    m_removals.destroy();
}
