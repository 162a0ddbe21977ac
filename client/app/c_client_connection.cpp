/*
 * Runs one client session over UDP and turns its progress into a small state that another thread
 * can read. connect builds a service, an api on it and a session; step, called from the game's
 * tick, moves messages and then derives the state; close takes the three apart in reverse. The
 * state and peer id are atomics and the failure text sits behind a lock, but the session itself
 * has no lock here, so stepping must have stopped before close or a new connect.
 */
#include "client/app/c_client_connection.h"

#include "engine/platform/time.h"

#include <chrono>

c_client_connection::~c_client_connection()
{
    close(0);
}

// Any earlier session is closed first without waiting, so the same object can connect again. True
// means that the attempt has started, not that the server answered; the outcome shows later in
// state().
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
    m_session = std::make_unique<c_client_session>(m_log);
    m_session->set_client_identity(name, &identity);
    m_session->password = vx_string(password.c_str());
    m_session->connect_to_server(*m_api, 0);
    m_state = e_client_connection_state::connecting;
    {
        auto guard = m_failure_lock.lock();
        m_failure.clear();
    }
    m_peer_id = 0;
    return true;
}

// Does nothing before the first connect. The state is derived after the messages are processed, so
// a join or refusal received in this step is visible at its end.
void c_client_connection::step(c_game_message_rings& rings, c_client_world_hooks& world, std::uint32_t now_ms)
{
    if (!m_session)
    {
        return;
    }
    m_session->update_client();
    m_session->process_server_messages(rings, world, now_ms);
    follow_session();
    if (m_state != e_client_connection_state::joined)
    {
        // The handshake; once joined the client tick flushes its request message.
        m_session->flush_local_client();
    }
}

std::string c_client_connection::failure_text() const
{
    auto guard = m_failure_lock.lock();
    return m_failure;
}

// Moves from connecting to joined, or from either to refused or lost. The other states are final
// until the next connect, so a later transport error cannot replace the first reason.
void c_client_connection::follow_session()
{
    if (m_state != e_client_connection_state::connecting && m_state != e_client_connection_state::joined)
    {
        return;
    }
    // A refusal keeps its own text, whatever the transport says after it.
    if (m_session->last_refusal())
    {
        fail(e_client_connection_state::refused, m_session->last_refusal_text().c_str());
        return;
    }
    if (m_session->state() == e_session_state::failed)
    {
        fail(e_client_connection_state::lost, m_session->connect_error().c_str());
        return;
    }
    const e_client_connection_state state = m_state;
    const c_session_peer* local = m_session->local_client();
    if (state == e_client_connection_state::connecting && local != nullptr &&
        local->state == e_peer_state::joined)
    {
        // The id is stored before the state, so a reader that sees joined also finds the peer id.
        m_peer_id = m_session->local_peer_id();
        m_state = e_client_connection_state::joined;
    }
}

// The text is written before the state changes, so a reader that sees refused or lost finds the
// matching reason.
void c_client_connection::fail(e_client_connection_state state, const char* text)
{
    {
        auto guard = m_failure_lock.lock();
        m_failure = text;
    }
    m_state = state;
}

void c_client_connection::close(std::uint32_t wait_ms)
{
    if (!m_api)
    {
        return;
    }
    // A session still running sends its disconnect and lets the client object go.
    m_session->close_session();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    m_api->collect_closed_objects();
    // With a wait of 0 the deadline has already passed, so the closed objects are collected once
    // and nothing sleeps. Otherwise it polls about each millisecond until the traffic ends or the
    // time is up.
    while (m_api->has_live_traffic() && std::chrono::steady_clock::now() < end)
    {
        platform::sleep_ms(1);
        m_api->collect_closed_objects();
    }
    // Users go before what they use: the session refers to the api, and the api to the service.
    m_session.reset();
    m_api.reset();
    m_service.reset();
    // Refused and lost survive the close, so the outcome and its text can still be read.
    if (m_state == e_client_connection_state::connecting || m_state == e_client_connection_state::joined)
    {
        m_state = e_client_connection_state::idle;
    }
}
