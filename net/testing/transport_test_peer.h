#pragma once
// transport_test_peer: one side of a connection for tests and benchmarks: a transport_link
// at one end of a lossy_datagram_pipe, pumped the way a connection object pumps it (read
// every arrived datagram, send control then data datagrams until none is due, take every
// complete message). Datagrams not led by the own token are dropped.

#include "net/testing/lossy_datagram_pipe.h"
#include "net/transport/transport_link.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class transport_test_peer
{
public:
    using message = std::vector<std::uint8_t>;

    transport_test_peer(lossy_datagram_pipe& pipe, e_pipe_end end, std::uint64_t own_token,
                        std::uint64_t remote_token)
        : m_pipe(pipe), m_end(end), m_own_token(own_token), m_remote_token(remote_token)
    {
        m_buffer.reserve(transport_datagram_size);
    }

    void send(std::span<const std::uint8_t> block, std::uint32_t sub_channel)
    {
        m_link.queue_message(block, sub_channel);
    }

    // One pass at the pipe's current time.
    void pump();

    [[nodiscard]] transport_link& link() { return m_link; }
    // Whole messages delivered on each sub-channel, in delivery order.
    [[nodiscard]] const std::array<std::vector<message>, transport_sub_channel_count>& delivered() const
    {
        return m_delivered;
    }
    void clear_delivered();
    // Total payload bytes delivered so far.
    [[nodiscard]] std::uint64_t delivered_bytes() const { return m_delivered_bytes; }
    // When false, delivered messages are counted but not kept.
    void keep_messages(bool keep) { m_keep = keep; }

private:
    lossy_datagram_pipe& m_pipe;
    e_pipe_end m_end;
    std::uint64_t m_own_token;
    std::uint64_t m_remote_token;
    transport_link m_link;
    transport_datagram m_buffer;
    std::vector<std::uint8_t> m_incoming;
    std::array<std::vector<message>, transport_sub_channel_count> m_delivered;
    std::uint64_t m_delivered_bytes = 0;
    bool m_keep = true;
};
