/*
 * Runs the client end of a session over a transport object obtained from the network api.
 * connect_to_server creates the transport and update_client drains its events; the connected event
 * creates the local client record and queues the handshake. Received blocks are parsed into that
 * record's incoming list, and what is put on its outgoing lists leaves through flush_local_client.
 * Without the record, blocks are dropped and a flush does nothing. close_session sends a last
 * message before deleting the records, while the destructor just deletes them.
 */
#include "game/session/c_client_session.h"

#include "net/messages/network_messages.h"

#include <string>
#include <utility>

namespace
{

constexpr const char* local_client_name = "host";

} // namespace

c_client_session::c_client_session(vx_log_output& log) : m_log(log) {}

c_client_session::~c_client_session()
{
    delete_client_tables();
}

// ---- client --------------------------------------------------------------------------------------

void c_client_session::set_client_identity(std::string_view persona_name, const auth_identity* identity)
{
    m_persona_name = make_player_name(persona_name);
    // The pointer is stored, not the identity itself, so the identity must stay alive until the
    // connected event has built the ticket.
    m_identity = identity;
}

// Byte totals and the error text start afresh here, but m_state keeps its previous value until a
// transport event changes it.
void c_client_session::connect_to_server(vx_network_api& api, std::uint64_t server_id) noexcept
{
    m_is_authority = false;
    m_api = &api;
    m_client = api.create_client(server_id);
    m_connect_error.clear();
    m_bytes_sent = 0;
    m_bytes_received = 0;
    m_session_active = true;
}

void c_client_session::update_client() noexcept
{
    if (m_client)
    {
        vx_owned_ptr<client_transport_event> event;
        while (m_client->pop_transport_event(event))
        {
            handle_client_event(*event);
        }
    }
    // m_api is null until connect_to_server has run, so a session that never connected skips the
    // collection.
    if (m_api != nullptr)
    {
        m_api->collect_closed_objects();
    }
}

void c_client_session::handle_client_event(client_transport_event& event) noexcept
{
    switch (event.kind)
    {
    case e_client_event::connected:
    {
        create_local_client();
        m_state = e_session_state::connecting;
        // The ticket is built from the two tokens this event carries, so it cannot be prepared
        // before the connection stands. A missing or invalid identity gives an empty ticket and
        // the handshake is still queued.
        const vx_string ticket = m_identity != nullptr && m_identity->valid()
                                     ? m_identity->make_auth_ticket(event.host_token, event.client_token)
                                     : vx_string();
        // Queued on the record just created, so it is the first message of the next flush.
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
        // Set by the arrival of a block, before its messages are processed. A refused handshake
        // also arrives as a message, so this state does not prove that the server accepted the
        // client.
        m_state = e_session_state::active;
        return;
    }
    // Just the reason and the state are recorded; the records and m_session_active stay until
    // close_session.
    case e_client_event::disconnected:
        m_connect_error = connect_error_text(event.reason);
        m_state = e_session_state::failed;
        return;
    }
}

void c_client_session::flush_local_client() noexcept
{
    if (!m_local_client)
    {
        return;
    }
    c_session_peer& local = *m_local_client;
    vx_array<std::uint8_t> block;
    // Writes one list as one block and queues it. When serialising fails, the list is logged and
    // nothing of it is sent; the callers below empty the list either way, so it is not retried.
    const auto hand_over = [&](c_network_message_list& list, std::uint32_t sub_channel)
    {
        if (!network_message_list_serialise(block, list, m_scratch))
        {
            log_cut_block(local.peer_id);
            return;
        }
        if (m_client)
        {
            // The size has to be read before the block is moved into the send queue.
            count_sent(local, block.size());
            m_client->queue_send(std::move(block), sub_channel);
        }
    };
    // All ordinary messages share one block on sub-channel 0.
    if (!local.outgoing.empty())
    {
        hand_over(local.outgoing, 0);
        local.outgoing.destroy();
    }
    // Each large message gets a block of its own on sub-channel 1, so the block limit applies to
    // it alone. Three queued messages give three blocks, and one that fails does not hold back the
    // others.
    c_network_message_list single;
    while (!local.large_outgoing.empty())
    {
        single.push_back(local.large_outgoing.pop_front());
        hand_over(single, 1);
        single.destroy();
    }
}

void c_client_session::close_session() noexcept
{
    if (m_session_active)
    {
        // Cleared first, so a second call skips the sending part and does nothing but clean up.
        m_session_active = false;
        if (m_local_client)
        {
            m_local_client->outgoing.push_back(
                vx_make_owned<c_network_message_client_to_server_disconnect>());
        }
        // Must run before the tables are deleted, because the disconnect message sits in the local
        // client record.
        flush_local_client();
        update_client();
    }
    // Comes after update_client, since a connected event drained there would create a new local
    // client record that has to go as well.
    delete_client_tables();
    // The api keeps a handle of its own to its latest client object, so letting go of ours does not
    // close it: ask for the disconnect here.
    if (m_client)
    {
        m_client->request_disconnect();
    }
    m_client.release();
    m_is_authority = false;
}

// ---- player records ------------------------------------------------------------------------------

void c_client_session::create_local_client() noexcept
{
    auto client = vx_make_owned<c_session_peer>();
    client->set_name(local_client_name);
    client->local_connection_flag = 1;
    m_local_client = std::move(client);
}

c_network_player* c_client_session::find_player(std::uint16_t peer_id) const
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

c_network_player& c_client_session::add_player(std::uint16_t peer_id, std::string_view name, bool host_flag,
                                               bool admin_flag, bool authorised_flag) noexcept
{
    // A player list may name peers that are already known; returning the existing entry keeps ids
    // unique, but the name and flags passed in are then ignored.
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
    // Taken before the move empties the handle. The reference is to the player object, not to its
    // slot in the array, so it stays valid when entries change places.
    c_network_player& added = *player;
    m_players.push_back(std::move(player));
    return added;
}

void c_client_session::remove_player(std::uint16_t peer_id) noexcept
{
    swap_remove_first(m_players, peer_id);
}

// ---- counting ------------------------------------------------------------------------------------

vx_binary_stream c_client_session::count_received(c_session_peer& peer, const vx_array<std::uint8_t>& block)
{
    const std::uint32_t size = block.size();
    peer.bytes_received += size;
    // The session totals are 32 bits wide and wrap to 0 after 4294967295 bytes.
    m_bytes_received += size;
    peer.last_block_received = size;
    return vx_binary_stream(std::span<const std::uint8_t>(block.data(), size));
}

void c_client_session::count_sent(c_session_peer& peer, std::uint32_t size)
{
    peer.bytes_sent += size;
    m_bytes_sent += size;
    peer.last_block_sent = size;
}

void c_client_session::log_cut_block(std::uint16_t peer_id)
{
    m_log.write(("[ERROR] Messages for peer " + std::to_string(peer_id) + " exceed the " +
                 std::to_string(network_block_limit) + "-byte block; the peer is removed\n")
                    .c_str());
}

// Nothing is serialised or counted on this path. Ordinary messages go first, whatever the order of
// queuing between the two lists: a large L queued before A and B arrives as A, B, L.
void c_client_session::move_in_memory(c_session_peer& from, c_session_peer& to)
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

void c_client_session::delete_client_tables() noexcept
{
    vx_owned_ptr<c_network_message> message;
    // The empty body is intended: popping takes each pending message off the queue so that none is
    // carried into a later session.
    while (pending_large_messages.pop(message))
    {
    }
    message.destroy();
    // This pointer does not own its player, so it is cleared before the list that does is
    // destroyed.
    m_local_peer = nullptr;
    m_local_client.destroy();
    m_players.destroy();
}
