#pragma once
// vx_network_api: the "network" thread that pumps the transport objects, and the handles
// through which the game side creates, uses and releases them. The game side pushes send
// commands and pops transport events; an object nobody references any more is closed
// gracefully and freed once its pump has finished it.
//
// Lock order: the list mutex, then the failed-session mutex; queue mutexes are innermost.

#include "net/transport/p2p_datagram_service.h"
#include "net/transport/vx_network_object_client.h"
#include "net/transport/vx_network_object_host.h"

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_worker_thread.h"

#include <atomic>
#include <cstdint>
#include <mutex>

enum class e_network_thread : std::uint8_t
{
    start,
    // Tests pump by calling update() themselves.
    manual,
};

// Longest wait of a network thread pass on the socket. While objects are live the pass sleeps
// until the first of their timers is due (at least 1 ms, at most active_pass_wait_ms); with
// nothing connected it sleeps until a datagram arrives or a command is pushed, waking once a
// second to let unproven connections expire.
inline constexpr std::uint32_t active_pass_wait_ms = 100;
inline constexpr std::uint32_t idle_pass_wait_ms = 1000;

class vx_network_api final : public vx_thread_object, public p2p_service_listener
{
public:
    using host_handle = vx_shared_ptr<vx_network_object_host>;
    using client_handle = vx_shared_ptr<vx_network_object_client>;

    vx_network_api(p2p_datagram_service& service, transport_clock clock = transport_default_clock(),
                   host_settings settings = {}, e_network_thread thread = e_network_thread::start);
    ~vx_network_api() override;

    // A host object already queued to start listening and already pumped.
    [[nodiscard]] host_handle create_host();
    // A client object already queued to connect to `server_id`; also the session's client handle.
    [[nodiscard]] client_handle create_client(std::uint64_t server_id);
    // Game side, once per tick: closes unreferenced objects and frees finished ones.
    void collect_closed_objects();
    void send_to_peer(const host_handle& host, std::uint16_t peer_id, vx_array<std::uint8_t> block,
                      std::uint32_t sub_channel);
    // Main thread: delivers the service's session requests and connect failures.
    void run_callbacks() { m_service.run_callbacks(*this); }

    // One pass of the network thread.
    void update();
    // Whether any object has connections, queued commands or a shut-down under way.
    bool has_live_traffic();
    // How long the pass may sleep: until the first timer of a pumped object is due.
    std::uint32_t pass_wait_ms();

    void on_p2p_session_request(const p2p_peer& peer) override;
    void on_p2p_session_connect_fail(const p2p_peer& peer) override;

    [[nodiscard]] const client_handle& client() const { return m_client; }
    // Passes of the network thread so far.
    [[nodiscard]] std::uint64_t passes() const { return m_passes.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint32_t owned_host_count() const { return m_owned_hosts.size(); }
    [[nodiscard]] std::uint32_t owned_client_count() const { return m_owned_clients.size(); }

protected:
    void on_thread_loop() override { update(); }
    void on_thread_stop() override;
    // The pass may be sleeping on the service for up to a second.
    void on_stop_requested() override { m_service.wake(); }

private:
    template <typename Object>
    static void pump(vx_ring_array<Object*>& list, std::mutex& mutex);
    template <typename Object>
    void collect(vx_ring_array<vx_shared_ptr<Object>>& owned, vx_ring_array<Object*>& pumped);

    p2p_datagram_service& m_service;
    transport_clock m_clock;
    host_settings m_settings;
    vx_ring_array<vx_network_object_host*> m_host_pump_list;
    vx_ring_array<vx_network_object_client*> m_client_pump_list;
    std::mutex m_list_mutex;
    vx_ring_array<host_handle> m_owned_hosts;
    vx_ring_array<client_handle> m_owned_clients;
    client_handle m_client;
    // Peers whose sessions failed; the network thread closes their connections.
    std::mutex m_failed_mutex;
    vx_ring_array<p2p_peer> m_failed_sessions;
    std::atomic<std::uint64_t> m_passes{0};
};
