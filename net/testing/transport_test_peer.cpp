/*
 * Drives one side of a test connection through a single pass: receive, send, then take completed
 * messages. Receiving comes first so that what the link writes can already reflect what arrived.
 * The pass does not move the clock; the caller advances the pipe between pumps.
 */
#include "net/testing/transport_test_peer.h"

void transport_test_peer::pump()
{
    const std::uint32_t now = m_pipe.now();
    while (m_pipe.receive(m_end, m_incoming))
    {
        if (transport_datagram_token(m_incoming) != m_own_token)
        {
            continue;
        }
        transport_read_datagram(m_incoming,
                                [&](transport_packet& packet)
                                {
                                    m_link.receive_packet(std::move(packet));
                                    return true;
                                });
    }

    // A length of zero means nothing more is due and ends the loop.
    while (const std::uint32_t length = m_link.write_control_datagram(m_buffer, now, m_remote_token))
    {
        m_pipe.send(m_end, std::span(m_buffer.data(), length));
    }
    while (const std::uint32_t length = m_link.write_data_datagram(m_buffer, now, m_remote_token))
    {
        m_pipe.send(m_end, std::span(m_buffer.data(), length));
    }

    vx_owned_ptr<transport_packet> holder;
    for (std::uint32_t s = 0; s < transport_sub_channel_count; ++s)
    {
        transport_channel& channel = m_link.sub_channel(s);
        while (channel.take_message(holder))
        {
            // Other packet kinds are taken off the channel too, but neither counted nor kept.
            if (!holder->is(e_transport_packet_kind::data_fragment))
            {
                continue;
            }
            m_delivered_bytes += holder->payload.size();
            if (m_keep)
            {
                m_delivered[s].emplace_back(holder->payload.begin(), holder->payload.end());
            }
        }
    }
}

void transport_test_peer::clear_delivered()
{
    for (auto& list : m_delivered)
    {
        // Only the stored messages go; the delivered byte total keeps running.
        list.clear();
    }
}
