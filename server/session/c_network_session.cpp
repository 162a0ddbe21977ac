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
constexpr const char* local_client_name = "host";
constexpr const char* server_player_name = "Server";

void print_line(vx_log_output& log, const std::string& text)
{
    log.write((text + "\n").c_str());
}

// Deletes the first record with the id; the last record takes its place. A local record pointer
// to it is cleared.
template <typename Record>
void swap_remove_first(vx_ring_array<vx_owned_ptr<Record>>& list, std::uint16_t peer_id,
                       c_network_player*& local)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i)->peer_id == peer_id)
        {
            if (local == list.at(i).get())
            {
                local = nullptr;
            }
            list.erase_swap_last(i);
            return;
        }
    }
}

} // namespace

const char* connect_error_text(std::uint32_t reason)
{
    switch (reason)
    {
    case client_reason_no_accept:
        return "Failed to connect to server.\n\n- Make sure Marlinvale is not being blocked by your PC's "
               "firewall, "
               "or the host's firewall\n- Check that you and the host are both connected to Steam and are "
               "not "
               "in offline mode\n- You may also try forwarding the Steam P2P ports (UDP 3478, 4379, 4380) on "
               "the host's PC (check online for instructions on how to forward ports for your specific "
               "router)";
    case client_reason_timed_out:
        return "Network timeout";
    case client_reason_server_disconnected:
        return "Disconnected from server";
    default:
        return "An unknown error occured";
    }
}

bool network_message_list_serialise(vx_array<std::uint8_t>& block, c_network_message_list& list,
                                    std::vector<std::uint8_t>& scratch)
{
    scratch.clear();
    vx_binary_stream stream(vx_binary_output{scratch, network_block_limit});
    serialise_message_list(list, stream);
    if (stream.overrun())
    {
        block.set_count(0);
        return false;
    }
    const auto size = static_cast<std::uint32_t>(scratch.size());
    block.set_count(size);
    if (size != 0)
    {
        std::memcpy(block.data(), scratch.data(), size);
    }
    return true;
}

c_network_session::c_network_session(c_server_config& config, vx_log_output& log)
    : m_config(config), m_log(log)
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
    server.local_flag = 1;
    server.state = e_peer_state::joined;
    m_local_peer = &server;
    m_local_peer_id = 0;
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
    if (!m_host)
    {
        return;
    }
    vx_owned_ptr<host_transport_event> event;
    while (m_host->pop_transport_event(event))
    {
        handle_host_event(*event);
    }
    decode_intake();
    ++network_tick;
}

// ---- client --------------------------------------------------------------------------------------

void c_network_session::set_client_identity(std::string_view persona_name, const auth_identity* identity)
{
    m_persona_name = make_player_name(persona_name);
    m_identity = identity;
}

void c_network_session::connect_to_server(vx_network_api& api, std::uint64_t server_id) noexcept
{
    m_is_authority = false;
    m_api = &api;
    m_client = api.create_client(server_id);
    m_connect_error.clear();
    m_bytes_sent = 0;
    m_bytes_received = 0;
    m_session_active = true;
}

void c_network_session::update_client() noexcept
{
    if (m_client)
    {
        vx_owned_ptr<client_transport_event> event;
        while (m_client->pop_transport_event(event))
        {
            handle_client_event(*event);
        }
    }
    if (m_api != nullptr)
    {
        m_api->collect_closed_objects();
    }
}

void c_network_session::handle_client_event(client_transport_event& event) noexcept
{
    switch (event.kind)
    {
    case e_client_event::connected:
    {
        create_local_client();
        m_state = e_session_state::connecting;
        const vx_string ticket = m_identity != nullptr && m_identity->valid()
                                     ? m_identity->make_auth_ticket(event.host_token, event.client_token)
                                     : vx_string();
        network_message_list_add_handshake(m_local_client->outgoing, m_persona_name, password, ticket);
        return;
    }
    case e_client_event::message:
    {
        if (!m_local_client)
        {
            return;
        }
        vx_binary_stream stream = count_received(*m_local_client, event.data);
        serialise_message_list(m_local_client->incoming, stream);
        m_state = e_session_state::active;
        return;
    }
    case e_client_event::disconnected:
        m_connect_error = connect_error_text(event.reason);
        m_state = e_session_state::failed;
        return;
    }
}

// ---- tables --------------------------------------------------------------------------------------

c_network_peer& c_network_session::add_peer(std::uint16_t peer_id, std::uint64_t steam_id) noexcept
{
    auto peer = vx_make_owned<c_network_peer>();
    peer->peer_id = peer_id;
    peer->steam_id = steam_id;
    peer->set_name(unnamed_client_name);
    c_network_peer& added = *peer;
    m_peers.push_back(std::move(peer));
    return added;
}

void c_network_session::create_local_client() noexcept
{
    auto client = vx_make_owned<c_network_peer>();
    client->set_name(local_client_name);
    client->local_connection_flag = 1;
    m_local_client = std::move(client);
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

c_network_player* c_network_session::find_player(std::uint16_t peer_id) const
{
    for (const vx_owned_ptr<c_network_player>& player : m_players)
    {
        if (player->peer_id == peer_id)
        {
            return player.get();
        }
    }
    return nullptr;
}

c_network_player& c_network_session::add_player(std::uint16_t peer_id, std::string_view name, bool host_flag,
                                                bool admin_flag, bool authorised_flag) noexcept
{
    if (c_network_player* existing = find_player(peer_id))
    {
        return *existing;
    }
    auto player = vx_make_owned<c_network_player>();
    player->peer_id = peer_id;
    player->set_name(name);
    player->host_flag = host_flag ? 1 : 0;
    player->admin_flag = admin_flag ? 1 : 0;
    player->authorised_flag = authorised_flag ? 1 : 0;
    c_network_player& added = *player;
    m_players.push_back(std::move(player));
    return added;
}

void c_network_session::remove_player(std::uint16_t peer_id) noexcept
{
    swap_remove_first(m_players, peer_id, m_local_peer);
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
    if (std::find(m_joined.begin(), m_joined.end(), &peer) == m_joined.end())
    {
        m_joined.push_back(&peer);
    }
}

// ---- removals ------------------------------------------------------------------------------------

void c_network_session::queue_removal(std::uint16_t peer_id, e_peer_close close) noexcept
{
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
        departed_characters.push_back(removed->character);
    }
    if (removed->state == e_peer_state::joined)
    {
        if (m_is_authority)
        {
            print_line(m_log, "Player " + quoted_for_console(removed->name().view()) + " left (peer " +
                                  std::to_string(peer_id) + ")");
        }
        for (c_network_peer* other : m_joined)
        {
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
        if (m_joined.at(i)->peer_id == peer_id)
        {
            (void)m_joined.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
    swap_remove_first(m_peers, peer_id, m_local_peer);
}

// ---- sends ---------------------------------------------------------------------------------------

vx_binary_stream c_network_session::count_received(c_network_peer& peer, const vx_array<std::uint8_t>& block)
{
    const std::uint32_t size = block.size();
    peer.bytes_received += size;
    m_bytes_received += size;
    peer.last_block_received = size;
    return vx_binary_stream(std::span<const std::uint8_t>(block.data(), size));
}

void c_network_session::count_sent(c_network_peer& peer, std::uint32_t size)
{
    peer.bytes_sent += size;
    m_bytes_sent += size;
    peer.last_block_sent = size;
}

void c_network_session::log_cut_block(std::uint16_t peer_id)
{
    print_line(m_log, "[ERROR] Messages for peer " + std::to_string(peer_id) + " exceed the " +
                          std::to_string(network_block_limit) + "-byte block; the peer is removed");
}

bool c_network_session::send_list_block(c_network_peer& peer, c_network_message_list& list,
                                        std::uint32_t sub_channel)
{
    vx_array<std::uint8_t> block;
    if (!network_message_list_serialise(block, list, m_scratch))
    {
        return false;
    }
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
        single.destroy();
        if (!sent)
        {
            return false;
        }
    }
    return true;
}

void c_network_session::move_in_memory(c_network_peer& from, c_network_peer& to)
{
    while (!from.outgoing.empty())
    {
        to.incoming.push_back(from.outgoing.pop_front());
    }
    while (!from.large_outgoing.empty())
    {
        to.incoming.push_back(from.large_outgoing.pop_front());
    }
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
            peer.outgoing.destroy();
            peer.large_outgoing.destroy();
        }
    }
}

void c_network_session::flush_local_client() noexcept
{
    if (!m_local_client)
    {
        return;
    }
    c_network_peer& local = *m_local_client;
    if (m_is_authority)
    {
        c_network_peer* target = nullptr;
        for (vx_owned_ptr<c_network_peer>& peer : m_peers)
        {
            if (peer->peer_id == local.peer_id)
            {
                target = peer.get();
            }
        }
        if (target != nullptr)
        {
            move_in_memory(local, *target);
        }
        return;
    }

    vx_array<std::uint8_t> block;
    const auto hand_over = [&](c_network_message_list& list, std::uint32_t sub_channel)
    {
        if (!network_message_list_serialise(block, list, m_scratch))
        {
            log_cut_block(local.peer_id);
            return;
        }
        if (m_client)
        {
            count_sent(local, block.size());
            m_client->queue_send(std::move(block), sub_channel);
        }
    };
    if (!local.outgoing.empty())
    {
        hand_over(local.outgoing, 0);
        local.outgoing.destroy();
    }
    c_network_message_list single;
    while (!local.large_outgoing.empty())
    {
        single.push_back(local.large_outgoing.pop_front());
        hand_over(single, 1);
        single.destroy();
    }
}

void c_network_session::clear_update_messages() noexcept
{
    for (c_network_peer* peer : m_joined)
    {
        peer->update_message = nullptr;
    }
}

void c_network_session::close_session() noexcept
{
    if (m_session_active)
    {
        m_session_active = false;
        if (m_is_authority)
        {
            send_peer_messages();
            // The session's end drops every player still joined: each gets its leave line.
            for (const c_network_peer* peer : m_joined)
            {
                if (peer->local_flag == 0)
                {
                    print_line(m_log, "Player " + quoted_for_console(peer->name().view()) + " left (peer " +
                                          std::to_string(peer->peer_id) + ")");
                }
            }
        }
        else
        {
            if (m_local_client)
            {
                m_local_client->outgoing.push_back(
                    vx_make_owned<c_network_message_client_to_server_disconnect>());
            }
            send_peer_messages();
            flush_local_client();
        }
        update_client();
    }
    delete_tables();
    // The api keeps a handle of its own to its latest client object, so letting go of ours does not
    // close it: ask for the disconnect here.
    if (m_client)
    {
        m_client->request_disconnect();
    }
    m_host.release();
    m_client.release();
    m_is_authority = false;
}

void c_network_session::delete_tables() noexcept
{
    vx_owned_ptr<c_network_message> message;
    while (pending_large_messages.pop(message))
    {
    }
    message.destroy();
    m_joined.destroy();
    m_local_peer = nullptr;
    m_peers.destroy();
    m_local_client.destroy();
    m_players.destroy();
    departed_characters.destroy();
    m_removals.destroy();
}
