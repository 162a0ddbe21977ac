#pragma once
// udp_p2p_service: the peer-to-peer service over one UDP socket. Every datagram travels in an
// envelope (p2p_envelope.h) that names its P2P channel and its sender id.
//
// Binding: an (address, port) is bound to the sender id of its first datagram. A later
// datagram from that address with another id, or claiming an id bound to another live
// address, is dropped. A binding ends when its session is closed or after 120 s without
// traffic. Received datagrams wait in bounded per-channel queues; datagrams for channels
// nobody has read lately are dropped.

#include "engine/platform/udp_socket.h"
#include "net/transport/p2p_datagram_service.h"
#include "net/transport/p2p_envelope.h"
#include "net/transport/vx_network_object_host.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

struct udp_service_statistics
{
    std::uint64_t received = 0;
    std::uint64_t dropped_envelope = 0;
    std::uint64_t dropped_binding = 0;
    std::uint64_t dropped_queue = 0;
    std::uint64_t sent = 0;
};

class udp_p2p_service final : public p2p_datagram_service
{
public:
    static constexpr std::uint32_t binding_idle_ms = 120000;
    static constexpr std::uint32_t channel_idle_ms = 2000;
    static constexpr std::uint32_t queue_limit = 256;
    static constexpr std::uint32_t binding_limit = 4096;
    // Datagrams taken from the socket per read at most.
    static constexpr std::uint32_t drain_limit = 512;
    static constexpr std::uint32_t socket_buffer_bytes = 4u << 20;

    explicit udp_p2p_service(transport_clock clock = transport_default_clock()) : m_clock(std::move(clock)) {}

    // Binds the socket (port 0 = ephemeral) and sets the id this side sends as.
    bool open(platform::udp_address bind_to, std::uint64_t own_id);
    [[nodiscard]] platform::udp_address local_address() const { return m_socket.local_address(); }
    [[nodiscard]] std::uint64_t own_id() const { return m_own_id; }
    // Where datagrams for an id without a binding go (the server a client connects to).
    void add_route(std::uint64_t id, platform::udp_address address);

    void send(std::uint32_t channel, std::span<const std::uint8_t> bytes, std::uint64_t remote_id) override;
    bool read(std::uint32_t channel, transport_datagram& buffer, std::uint64_t& sender) override;
    void close(std::uint64_t remote_id) override;
    void run_callbacks(p2p_service_listener& listener) override;
    [[nodiscard]] std::uint64_t address_key(std::uint64_t remote_id) const override;
    void wait(std::uint32_t ms) override;

    // The address bound to an id; false when none is.
    [[nodiscard]] bool bound_address(std::uint64_t id, platform::udp_address& out) const;
    [[nodiscard]] udp_service_statistics statistics() const;

private:
    struct binding
    {
        std::uint64_t id = 0;
        std::uint32_t last_traffic = 0;
    };
    struct queued
    {
        std::uint64_t sender = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct channel_queue
    {
        std::uint32_t last_read = 0;
        std::deque<queued> datagrams;
    };

    static std::uint64_t key_of(platform::udp_address a) { return (std::uint64_t{a.ip} << 16) | a.port; }
    static platform::udp_address address_of(std::uint64_t key)
    {
        return {static_cast<std::uint32_t>(key >> 16), static_cast<std::uint16_t>(key & 0xFFFF)};
    }
    void drain(std::uint32_t now);
    void accept_datagram(platform::udp_address from, std::span<const std::uint8_t> datagram,
                         std::uint32_t now);
    // The live binding of an address, ending it when it has been idle too long.
    binding* live_binding(std::uint64_t address_key, std::uint32_t now);
    void end_binding(std::uint64_t address_key, bool failed);

    transport_clock m_clock;
    platform::udp_socket m_socket;
    std::uint64_t m_own_id = 0;
    mutable std::mutex m_mutex;
    std::map<std::uint64_t, binding> m_bindings;        // address key -> binding
    std::map<std::uint64_t, std::uint64_t> m_bound_ids; // id -> address key
    std::map<std::uint64_t, platform::udp_address> m_routes;
    std::map<std::uint32_t, channel_queue> m_queues;
    std::vector<std::uint64_t> m_session_requests;
    std::vector<std::uint64_t> m_connect_failures;
    std::array<std::uint8_t, p2p_envelope_max_size + 1> m_in{};
    std::array<std::uint8_t, p2p_envelope_max_size> m_out{};
    udp_service_statistics m_statistics;
};
