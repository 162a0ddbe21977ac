#pragma once
// p2p_datagram_service: the only way the connection objects reach the network. Unreliable,
// whole-or-lost datagrams of at most 1200 bytes, addressed by a 64-bit peer id, on numbered
// P2P channels. send, read, close and verify are called on the network thread; run_callbacks on
// the main thread, which is where connection requests and connect failures are delivered.
//
// A datagram's id is only what its sender claims: until an auth ticket verifies the id for one
// connection, several addresses may claim it. So a peer is named by its id and the address its
// datagrams come from, and a connection keeps the peer it was made for.

#include "net/transport/transport_packet.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

struct p2p_peer
{
    // The id the peer's envelopes carry.
    std::uint64_t id = 0;
    // The service's key of the address the peer sends from; 0 when none is known (a send then
    // goes to the route of the id).
    std::uint64_t address = 0;

    friend bool operator==(const p2p_peer&, const p2p_peer&) = default;
};

// Told about sessions by p2p_datagram_service::run_callbacks, on the thread that calls it.
class p2p_service_listener
{
public:
    virtual ~p2p_service_listener() = default;
    // A new peer started talking to us (every request is accepted).
    virtual void on_p2p_session_request(const p2p_peer& peer) = 0;
    // The service gave up on the session with this peer.
    virtual void on_p2p_session_connect_fail(const p2p_peer& peer) = 0;
};

// Takes the datagrams of a read_all pass, on the thread that calls it.
class p2p_datagram_sink
{
public:
    virtual ~p2p_datagram_sink() = default;
    // One datagram as it arrived: its P2P channel, its bytes (valid during the call) and its
    // sender. False when the channel is none of the sink's: the datagram then waits for read().
    virtual bool on_datagram(std::uint32_t channel, std::span<const std::uint8_t> bytes,
                             const p2p_peer& from) = 0;
};

// Fills the bytes of one datagram where the service will send them from (see
// p2p_datagram_service::send_written).
class p2p_datagram_writer
{
public:
    virtual ~p2p_datagram_writer() = default;
    // Writes at most out.size() bytes (transport_datagram_size) at the front of `out`; gives
    // their length, 0 for no datagram.
    virtual std::uint32_t write(std::span<std::uint8_t> out) = 0;
};

class p2p_datagram_service
{
public:
    virtual ~p2p_datagram_service() = default;

    // Sends one datagram on a P2P channel; a refused datagram counts as lost.
    virtual void send(std::uint32_t channel, std::span<const std::uint8_t> bytes, const p2p_peer& to) = 0;
    // Sends the datagram `writer` writes, when it writes one; gives its length (0: none). Inside a
    // send batch the service may have it written straight into the batch, sparing a copy. The
    // writer runs inside the call and must not call the service.
    virtual std::uint32_t send_written(std::uint32_t channel, const p2p_peer& to, p2p_datagram_writer& writer)
    {
        std::array<std::uint8_t, transport_datagram_size> bytes;
        const std::uint32_t length = writer.write(bytes);
        if (length != 0)
        {
            send(channel, std::span(bytes.data(), length), to);
        }
        return length;
    }
    // Reads one datagram waiting on `channel`, else on `channel + 2`, into `buffer`; false when
    // neither has one.
    virtual bool read(std::uint32_t channel, transport_datagram& buffer, p2p_peer& from) = 0;
    // Hands the datagrams waiting, in the order they arrived, to the sink (a bounded number per
    // call); one caller at a time.
    virtual void read_all(p2p_datagram_sink& sink) = 0;
    // Sends between these two may be held back and sent together at the end.
    virtual void begin_send_batch() {}
    virtual void end_send_batch() {}
    // Ends the session with this peer.
    virtual void close(const p2p_peer& peer) = 0;
    // The peer's auth ticket verified its id: from now on only this peer speaks for the id.
    virtual void verify(const p2p_peer& peer) = 0;
    // Delivers the queued session requests and connect failures to the listener.
    virtual void run_callbacks(p2p_service_listener& listener) = 0;

    // The peer's address without its port, as a key for per-address limits; 0 when unknown.
    [[nodiscard]] virtual std::uint64_t address_key(const p2p_peer& peer) const = 0;
    // The peer's address as a console text ("a.b.c.d:port").
    [[nodiscard]] virtual std::string address_text(const p2p_peer& peer) const = 0;
    // Blocks up to `ms` until something may be read or wake() is called (the network thread's
    // idle wait).
    virtual void wait(std::uint32_t ms) = 0;
    // Ends a wait() under way, or the next one, at once; any thread.
    virtual void wake() = 0;
};
