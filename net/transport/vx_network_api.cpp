/*
 * Pumps transport hosts and clients on one thread while the game side creates and drops them on
 * another. Each object starts in two lists: an owned list of shared handles, which the game side
 * uses without a lock, and a pump list of raw pointers guarded by m_list_mutex. One update() pumps
 * the objects, closes the connections of failed peers and then sleeps in the service. An object
 * leaves its pump list when its own update() returns false; collect() frees it later, once it is
 * finished and the owned list holds the last handle.
 */
#include "net/transport/vx_network_api.h"

#include <algorithm>
#include <type_traits>
#include <utility>

vx_network_api::vx_network_api(p2p_datagram_service& service, transport_clock clock, host_settings settings,
                               e_network_thread thread)
    : m_service(service), m_clock(std::move(clock)), m_settings(settings)
{
    m_name = vx_string("network");
    if (thread == e_network_thread::start)
    {
        // Started last, because the thread calls update(), which uses the members set above.
        start();
    }
}

vx_network_api::~vx_network_api()
{
    // The thread has to stop before the handles go, since the pump lists hold raw pointers to the
    // same objects.
    if (started())
    {
        stop();
    }
    m_client.release();
    m_owned_clients.release_all();
    m_owned_hosts.release_all();
}

vx_network_api::host_handle vx_network_api::create_host()
{
    host_handle handle = vx_make_shared<vx_network_object_host>(m_service, m_clock, m_settings);
    m_owned_hosts.push_back(handle);
    // Commands from the game side end the network thread's idle wait.
    p2p_datagram_service& service = m_service;
    // The lambda holds the service rather than this object, so a handle that outlives the API
    // needs only the service to be alive.
    handle->set_command_signal([&service] { service.wake(); });
    handle->push_command(make_host_command(e_host_command::start_listening));
    {
        std::lock_guard lock(m_list_mutex);
        m_host_pump_list.push_back(handle.get());
    }
    return handle;
}

vx_network_api::client_handle vx_network_api::create_client(std::uint64_t server_id)
{
    client_handle handle = vx_make_shared<vx_network_object_client>(m_service, m_clock);
    m_owned_clients.push_back(handle);
    handle->push_command(make_client_command(e_client_command::connect, server_id));
    {
        std::lock_guard lock(m_list_mutex);
        m_client_pump_list.push_back(handle.get());
    }
    p2p_datagram_service& service = m_service;
    // The connect command was pushed before this signal existed, so the explicit wake below takes
    // its place.
    handle->set_command_signal([&service] { service.wake(); });
    m_service.wake();
    m_client = handle;
    return handle;
}

void vx_network_api::send_to_peer(const host_handle& host, std::uint16_t peer_id,
                                  vx_array<std::uint8_t> block, std::uint32_t sub_channel)
{
    if (host)
    {
        host->send_to_peer(peer_id, std::move(block), sub_channel);
    }
}

template <typename Object>
void vx_network_api::pump(vx_ring_array<Object*>& list, std::mutex& mutex)
{
    for (std::uint32_t i = 0;;)
    {
        // The lock is taken anew for each object, so a create call can slip in between two
        // updates, yet no object can be unlisted and freed while its own update runs.
        std::lock_guard lock(mutex);
        if (i >= list.size())
        {
            return;
        }
        if (list.at(i)->update())
        {
            ++i;
        }
        else
        {
            (void)list.erase_at(i);
        }
    }
}

void vx_network_api::update()
{
    pump(m_host_pump_list, m_list_mutex);
    pump(m_client_pump_list, m_list_mutex);
    {
        std::lock_guard lists(m_list_mutex);
        std::lock_guard failed(m_failed_mutex);
        for (const p2p_peer& peer : m_failed_sessions)
        {
            for (vx_network_object_host* host : m_host_pump_list)
            {
                host->close_connection_of(peer);
            }
        }
        m_failed_sessions.destroy();
    }
    // Waiting on the socket instead of sleeping wakes the pass as soon as a datagram arrives.
    // With no connection and no client there are no timers to serve: an idle server sleeps until
    // a datagram or a command comes.
    m_service.wait(pass_wait_ms());
    m_passes.fetch_add(1, std::memory_order_relaxed);
}

std::uint32_t vx_network_api::pass_wait_ms()
{
    // This call locks m_list_mutex itself, so it has to come before the lock below; one thread
    // cannot lock a std::mutex twice.
    if (!has_live_traffic())
    {
        return idle_pass_wait_ms;
    }
    const std::uint32_t now = m_clock();
    std::uint32_t wait = active_pass_wait_ms;
    std::lock_guard lock(m_list_mutex);
    for (const vx_network_object_host* host : m_host_pump_list)
    {
        wait = std::min(wait, host->wait_ms(now, wait));
    }
    for (const vx_network_object_client* client : m_client_pump_list)
    {
        // An object can only shorten the wait: timers due in 100, 40 and 70 ms leave 40.
        wait = std::min(wait, client->wait_ms(now, wait));
    }
    return wait;
}

bool vx_network_api::has_live_traffic()
{
    std::lock_guard lock(m_list_mutex);
    if (m_client_pump_list.size() != 0)
    {
        return true;
    }
    for (const vx_network_object_host* host : m_host_pump_list)
    {
        if (host->connection_count() != 0 || host->queued_commands() != 0 ||
            host->state() == vx_network_object_host::e_state::shutting_down)
        {
            return true;
        }
    }
    return false;
}

void vx_network_api::on_thread_stop()
{
    std::lock_guard lock(m_list_mutex);
    for (vx_network_object_host* host : m_host_pump_list)
    {
        host->close(0);
    }
    m_host_pump_list.destroy();
    for (vx_network_object_client* client : m_client_pump_list)
    {
        // This raises the disconnected event and finishes the client without a farewell to the
        // server, since no later pass would serve the exchange.
        client->close(client_reason_closed);
    }
    m_client_pump_list.destroy();
}

void vx_network_api::on_p2p_session_request(const p2p_peer&)
{
    // Every request is accepted; the token handshake decides what becomes a connection.
}

void vx_network_api::on_p2p_session_connect_fail(const p2p_peer& peer)
{
    {
        std::lock_guard lock(m_failed_mutex);
        m_failed_sessions.push_back(peer);
    }
    // The network thread closes the connection on its next pass.
    m_service.wake();
}

template <typename Object>
void vx_network_api::collect(vx_ring_array<vx_shared_ptr<Object>>& owned, vx_ring_array<Object*>& pumped)
{
    for (std::uint32_t j = 0; j < owned.size();)
    {
        vx_shared_ptr<Object>& handle = owned.at(j);
        // A count of one means that the owned list holds the last handle, so the game side has let
        // go of the object.
        if (handle.count() != 1)
        {
            ++j;
            continue;
        }
        Object* object = handle.get();
        // Freeing takes at least two calls: the first asks for the end here, a later one gets past
        // this test and checks finished(). A client that has already timed out goes through the
        // same two steps.
        if (object->set_close_requested())
        {
            // The first time only: ask for the end once.
            if constexpr (std::is_same_v<Object, vx_network_object_host>)
            {
                object->request_shutdown();
            }
            else
            {
                object->request_disconnect();
            }
            ++j;
            continue;
        }
        if (!object->finished())
        {
            ++j;
            continue;
        }
        {
            // finished() can turn true while the pump is still inside the object's update().
            // Taking the list lock waits that out, and removing the pointer keeps the pump from
            // reaching a freed object.
            std::lock_guard lock(m_list_mutex);
            for (std::uint32_t i = 0; i < pumped.size(); ++i)
            {
                if (pumped.at(i) == object)
                {
                    (void)pumped.erase_at(i);
                    break;
                }
            }
        }
        handle.release();
        (void)owned.erase_at(j);
    }
}

void vx_network_api::collect_closed_objects()
{
    collect(m_owned_hosts, m_host_pump_list);
    collect(m_owned_clients, m_client_pump_list);
}
