#pragma once
// p2p_datagram_service: the only way the connection objects reach the network. Unreliable,
// whole-or-lost datagrams of at most 1200 bytes, addressed by a 64-bit peer id, on numbered
// P2P channels. send, read and close are called on the network thread; run_callbacks on the
// main thread, which is where connection requests and connect failures are delivered.

#include "net/transport/transport_packet.h"

#include <cstdint>
#include <span>

// Told about sessions by p2p_datagram_service::run_callbacks, on the thread that calls it.
class p2p_service_listener
{
public:
    virtual ~p2p_service_listener() = default;
    // A new remote id started talking to us (every request is accepted).
    virtual void on_p2p_session_request(std::uint64_t remote_id) = 0;
    // The service gave up on the session with this id.
    virtual void on_p2p_session_connect_fail(std::uint64_t remote_id) = 0;
};

class p2p_datagram_service
{
public:
    virtual ~p2p_datagram_service() = default;

    // Sends one datagram on a P2P channel; a refused datagram counts as lost.
    virtual void send(std::uint32_t channel, std::span<const std::uint8_t> bytes,
                      std::uint64_t remote_id) = 0;
    // Reads one datagram waiting on `channel`, else on `channel + 2`, into `buffer`; false when
    // neither has one.
    virtual bool read(std::uint32_t channel, transport_datagram& buffer, std::uint64_t& sender) = 0;
    // Ends the session with this id.
    virtual void close(std::uint64_t remote_id) = 0;
    // Delivers the queued session requests and connect failures to the listener.
    virtual void run_callbacks(p2p_service_listener& listener) = 0;

    // What the address of a peer is, as a key for per-address limits; 0 when unknown.
    [[nodiscard]] virtual std::uint64_t address_key(std::uint64_t remote_id) const = 0;
    // Blocks up to `ms` until something may be read (the network thread's idle wait).
    virtual void wait(std::uint32_t ms) = 0;
};
