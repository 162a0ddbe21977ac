#pragma once
// c_peer_intake: what one connection sent and the session has not yet decoded. Each tick a peer
// may have a few messages and bytes decoded; what is over that waits here, in arrival order, up to
// a cap in messages and bytes; past the cap a message is dropped. A peer that keeps the cap hit
// for a few seconds is to be disconnected. Nothing here decodes: the bytes are held as they came.

#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>
#include <optional>

struct peer_intake_limits
{
    // Decoded per tick: a client sends one list a tick (60 Hz against the server's 62.5) and, now
    // and then, a large message; a backlog after a stall drains over a few ticks. The first message
    // of a tick is taken whatever its size, so a largest message (a vehicle upload) passes alone.
    std::uint32_t messages_per_tick = 4;
    std::uint32_t bytes_per_tick = 16u << 10;
    // Waiting undecoded: one largest message (10 MiB) and room beside it.
    std::uint32_t waiting_messages = 256;
    std::uint32_t waiting_bytes = 12u << 20;
    // A peer whose messages are still dropped this long after the first drop of a run (the queue
    // never emptied meanwhile) is disconnected.
    std::uint32_t over_cap_ms = 3000;
};

class c_peer_intake
{
public:
    enum class e_push : std::uint8_t
    {
        queued,
        // Over the cap: the message was dropped.
        dropped,
        // Dropped, and the cap has been hit for over_cap_ms: the peer is to be disconnected.
        over_too_long,
    };

    // Queues a received message, or drops it when the cap is reached.
    e_push push(vx_array<std::uint8_t>&& block, std::uint32_t now_ms, const peer_intake_limits& limits);
    // Starts a tick's budget.
    void begin_tick() { m_taken_messages = m_taken_bytes = 0; }
    // The next waiting message, when the tick's budget allows it; false otherwise.
    bool take(vx_array<std::uint8_t>& block, const peer_intake_limits& limits);

    // Bytes held for waiting messages (their blocks).
    [[nodiscard]] std::uint64_t held_bytes() const { return m_held_bytes; }
    [[nodiscard]] std::uint32_t waiting() const { return m_waiting.size(); }
    // Messages dropped since the connection was made.
    [[nodiscard]] std::uint64_t dropped() const { return m_dropped; }
    void clear();

private:
    vx_ring_array<vx_array<std::uint8_t>> m_waiting;
    std::uint64_t m_held_bytes = 0;
    std::uint32_t m_taken_messages = 0;
    std::uint32_t m_taken_bytes = 0;
    std::uint64_t m_dropped = 0;
    // When the current run of drops began; cleared once the queue empties.
    std::optional<std::uint32_t> m_over_since;
};
