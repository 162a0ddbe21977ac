#pragma once
// vx_network_object_host: one listening endpoint of the authority. Accepts connections over a
// p2p_datagram_service, runs each connection's reliable channels and raises transport events.
// Pumped once per pass of the network thread; the game side reaches it only through its two
// queues and its two flags.

#include "net/transport/p2p_datagram_service.h"
#include "net/transport/transport_events.h"
#include "net/transport/transport_link.h"

#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Milliseconds of the engine clock (wrapping at 2^32); tests pass a virtual one.
using transport_clock = std::function<std::uint32_t()>;
[[nodiscard]] transport_clock transport_default_clock();

// A 64-bit random token: the first output of an mt19937_64 seeded from the system's entropy
// source. Never 0, which stands for "no token yet" on the wire.
[[nodiscard]] std::uint64_t transport_random_token();

inline constexpr std::uint32_t transport_ping_interval_ms = 1000;
inline constexpr std::uint32_t transport_time_out_ms = 60000;
inline constexpr std::uint32_t transport_closing_ms = 1000;
inline constexpr std::uint32_t transport_pending_data_ms = 3000;
// Peer ids run 1 .. 16382, so that the channels 4k + 4 .. 4k + 7 stay within 16 bits.
inline constexpr std::uint16_t transport_max_peer_id = 16382;

struct host_settings
{
    // Live connections at most; a connect request over it gets no accept.
    std::uint32_t max_connections = 256;
    // Live connections from one address at most (players may share one address).
    std::uint32_t max_per_address = 16;
};

class vx_network_object_host
{
public:
    struct host_connection
    {
        std::uint16_t peer_id = 0;
        std::uint64_t client_token = 0;
        std::uint64_t own_token = 0;
        std::uint64_t remote_id = 0;
        std::uint32_t last_ping_time = 0;
        std::uint32_t round_trip = 0;
        transport_link link;
        std::uint8_t closing = 0;
        std::uint32_t last_answer_time = 0;
        std::uint16_t send_channel = 0;
        std::uint16_t receive_channel = 0;
        // Taken out at the end of the pass that removed it.
        bool removed = false;
        // An "after pending data" disconnect is waiting since this time.
        bool draining = false;
        std::uint32_t drain_start = 0;
    };

    enum class e_state : std::uint32_t
    {
        idle = 0,
        listening = 1,
        shutting_down = 2,
    };

    vx_network_object_host(p2p_datagram_service& service, transport_clock clock, host_settings settings = {});
    vx_network_object_host(const vx_network_object_host&) = delete;
    vx_network_object_host& operator=(const vx_network_object_host&) = delete;
    ~vx_network_object_host() = default;

    // One pump pass on the network thread; false once the object is finished.
    bool update();

    host_connection& add_connection(std::uint64_t remote_id, std::uint64_t client_token, std::uint32_t now);
    void remove_connection(std::uint16_t peer_id);
    void close(std::uint32_t value);
    // Puts the first live connection with this remote id into closing (a connect failure).
    void close_connection_of(std::uint64_t remote_id);

    // Game side.
    void push_command(host_send_command command);
    void request_shutdown();
    void send_to_peer(std::uint16_t peer_id, vx_array<std::uint8_t> block, std::uint32_t sub_channel);
    void disconnect_peer(std::uint16_t peer_id, bool after_pending_data);
    bool pop_transport_event(vx_owned_ptr<host_transport_event>& holder) { return m_events.pop(holder); }
    bool pop_send_command(vx_owned_ptr<host_send_command>& holder) { return m_commands.pop(holder); }

    // The two flags, read and written under the object's mutex.
    [[nodiscard]] bool close_requested() const;
    bool set_close_requested();
    [[nodiscard]] bool finished() const;

    [[nodiscard]] std::uint32_t queued_commands() const { return m_commands.size(); }
    [[nodiscard]] e_state state() const { return m_state; }
    // Connections not yet taken out (network thread, or tests between passes).
    [[nodiscard]] std::uint32_t connection_count() const;
    [[nodiscard]] const host_connection* find_connection(std::uint16_t peer_id) const;

private:
    void run_commands_idle();
    bool update_listening(std::uint32_t now);
    bool update_shutting_down(std::uint32_t now);
    void run_commands(std::uint32_t now);
    void read_connect_requests(std::uint32_t now);
    void read_connection_traffic(std::uint32_t now);
    void handle_packet(host_connection& c, transport_packet& packet, std::uint32_t now, bool& drop_rest);
    void send_and_deliver(std::uint32_t now);
    void time_out(std::uint32_t now);
    void take_out_removed();

    void close_connection(host_connection& c);
    void send_control(host_connection& c, std::uint32_t now, std::uint16_t channel);
    void flush(host_connection& c, std::uint32_t now);
    [[nodiscard]] bool admits(std::uint64_t remote_id) const;
    [[nodiscard]] std::uint16_t next_peer_id();
    host_connection* find_live(std::uint16_t peer_id);
    host_connection* find_by_token(std::uint64_t token);
    void push_event(e_host_event kind, std::uint16_t peer_id);
    void set_finished();

    p2p_datagram_service& m_service;
    transport_clock m_clock;
    host_settings m_settings;
    e_state m_state = e_state::idle;
    std::uint32_t m_connection_counter = 0;
    // Peer ids of connections not yet removed.
    std::vector<bool> m_ids_in_use = std::vector<bool>(transport_max_peer_id + 1u, false);
    vx_ring_array<host_connection> m_connections;
    std::uint16_t m_send_channel = 0;
    std::uint16_t m_receive_channel = 0;
    transport_datagram m_buffer;
    std::uint32_t m_shut_down_time = 0;
    mutable std::mutex m_mutex;
    bool m_close_requested = false;
    bool m_finished = false;
    host_event_queue m_events;
    host_command_queue m_commands;
};
