#include "client/app/c_client_connection.h"

#include "engine/platform/time.h"
#include "net/messages/network_messages.h"
#include "net/messages/network_roles.h"

#include <chrono>
#include <cstring>

namespace
{

// The largest block the client sends (the server's limit for a message list).
constexpr std::uint32_t block_limit = 10485760;

} // namespace

const char* client_connect_error_text(std::uint32_t reason)
{
    switch (reason)
    {
    case client_reason_no_accept:
        return "Failed to connect to server";
    case client_reason_timed_out:
        return "Network timeout";
    case client_reason_server_disconnected:
        return "Disconnected from server";
    default:
        return "An unknown error occured";
    }
}

const char* client_refusal_text(std::int32_t reason)
{
    switch (reason)
    {
    case 0:
    case 1:
        return "Invalid password";
    case 2:
        return "Incompatible game version";
    case 3:
        return "Server is full";
    case 4:
        return "Server is not open to multiplayer";
    case 5:
        return "You are not whitelisted on this server";
    case 6:
        return "You are banned from this server";
    case 8:
        return "Server already has your account connected - please retry";
    default:
        return "An unknown error occured";
    }
}

c_client_connection::~c_client_connection()
{
    close(0);
}

bool c_client_connection::connect(std::uint32_t address, std::uint16_t port, const std::string& name,
                                  const std::string& password, const auth_identity& identity)
{
    close(0);
    m_service = std::make_unique<udp_p2p_service>();
    if (!m_service->open({0, 0}, identity.id()))
    {
        m_service.reset();
        return false;
    }
    // The server's id comes with its first datagram; until then id 0 routes to its address.
    m_service->add_route(0, {address, port});
    m_api = std::make_unique<vx_network_api>(*m_service);
    m_client = m_api->create_client(0);
    m_identity = &identity;
    m_name = vx_string(name.c_str());
    m_password = vx_string(password.c_str());
    m_state = e_client_connection_state::connecting;
    m_failure.clear();
    m_peer_id = 0;
    m_set_loaded_sent = false;
    m_has_last_request = false;
    return true;
}

void c_client_connection::pump(std::uint32_t now_ms)
{
    if (!m_client)
    {
        return;
    }
    vx_owned_ptr<client_transport_event> event;
    while (m_client && m_client->pop_transport_event(event))
    {
        handle_event(*event);
    }
    m_api->collect_closed_objects();
    if (m_state != e_client_connection_state::joined ||
        (m_has_last_request && now_ms - m_last_request_ms < request_interval_ms))
    {
        return;
    }
    // The 60 Hz network tick of a game client: one request message every 16 ms, empty or not.
    m_has_last_request = true;
    m_last_request_ms = now_ms;
    c_network_message_list list;
    if (!m_set_loaded_sent)
    {
        m_set_loaded_sent = true;
        network_message_list_add_set_loaded(list);
    }
    (void)network_message_list_add_request(list, m_peer_id);
    send(list);
    ++m_requests_sent;
}

void c_client_connection::handle_event(client_transport_event& event)
{
    switch (event.kind)
    {
    case e_client_event::connected:
    {
        const vx_string ticket = m_identity != nullptr && m_identity->valid()
                                     ? m_identity->make_auth_ticket(event.host_token, event.client_token)
                                     : vx_string();
        c_network_message_list list;
        network_message_list_add_handshake(list, m_name, m_password, ticket);
        send(list);
        return;
    }
    case e_client_event::message:
        read_messages(event.data);
        return;
    case e_client_event::disconnected:
        // A refusal keeps its own text.
        if (m_state == e_client_connection_state::connecting || m_state == e_client_connection_state::joined)
        {
            fail(e_client_connection_state::lost, client_connect_error_text(event.reason));
        }
        return;
    }
}

void c_client_connection::read_messages(const vx_array<std::uint8_t>& block)
{
    c_network_message_list incoming;
    vx_binary_stream stream(std::span<const std::uint8_t>(block.data(), block.size()));
    serialise_message_list(incoming, stream);
    for (vx_owned_ptr<c_network_message>& message : incoming)
    {
        switch (message->kind)
        {
        case c_network_message_server_to_client_fail_handshake::kind_id:
            fail(e_client_connection_state::refused,
                 client_refusal_text(
                     static_cast<const c_network_message_server_to_client_fail_handshake&>(*message).reason));
            break;
        case c_network_message_server_to_client_handshake::kind_id:
            if (m_state == e_client_connection_state::connecting)
            {
                const auto& reply =
                    static_cast<const c_network_message_server_to_client_handshake&>(*message);
                m_peer_id = static_cast<std::uint16_t>(reply.peer_id & 0xFFFF);
                m_state = e_client_connection_state::joined;
            }
            break;
        case c_network_message_server_to_client_update::kind_id:
            ++m_updates;
            break;
        case c_network_message_server_to_client_player_disconnected::kind_id:
        {
            const auto& left =
                static_cast<const c_network_message_server_to_client_player_disconnected&>(*message);
            if (m_state == e_client_connection_state::joined && left.peer_id == m_peer_id)
            {
                fail(e_client_connection_state::lost,
                     left.reason == 3 ? "You were disconnected due to adverse network conditions."
                                      : "You were disconnected.");
            }
            break;
        }
        default:
            break;
        }
    }
}

void c_client_connection::send(c_network_message_list& list)
{
    m_scratch.clear();
    {
        vx_binary_stream stream(vx_binary_output{m_scratch, block_limit});
        serialise_message_list(list, stream);
        if (stream.overrun())
        {
            return;
        }
    }
    vx_array<std::uint8_t> block;
    block.set_count(static_cast<std::uint32_t>(m_scratch.size()));
    if (!m_scratch.empty())
    {
        std::memcpy(block.data(), m_scratch.data(), m_scratch.size());
    }
    m_client->queue_send(std::move(block), 0);
}

void c_client_connection::fail(e_client_connection_state state, std::string text)
{
    m_state = state;
    m_failure = std::move(text);
}

void c_client_connection::close(std::uint32_t wait_ms)
{
    if (!m_api)
    {
        return;
    }
    if (m_client)
    {
        if (m_state == e_client_connection_state::joined || m_state == e_client_connection_state::connecting)
        {
            c_network_message_list list;
            list.push_back(vx_make_owned<c_network_message_client_to_server_disconnect>());
            send(list);
        }
        m_client->request_disconnect();
        m_client.release();
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    m_api->collect_closed_objects();
    while (m_api->has_live_traffic() && std::chrono::steady_clock::now() < end)
    {
        platform::sleep_ms(1);
        m_api->collect_closed_objects();
    }
    m_api.reset();
    m_service.reset();
    if (m_state == e_client_connection_state::connecting || m_state == e_client_connection_state::joined)
    {
        m_state = e_client_connection_state::idle;
    }
}
