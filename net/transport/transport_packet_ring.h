#pragma once
// transport_packet_ring: packets in order in a ring of reused slots. A fragment's bytes lie
// inline in its slot, so that a steady stream of 256-byte fragments allocates nothing and a
// packet's header and bytes share one stretch of memory. Slots come in blocks of
// block_slots: a ring that grows adds blocks and never moves a packet, and a block emptied at
// the front is reused at the back. A ring that empties after holding many packets gives its
// slots back.

#include "net/transport/transport_packet.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class transport_packet_ring
{
public:
    // Slots kept when the ring empties; more are given back.
    static constexpr std::uint32_t kept_slots = 4096;
    static constexpr std::uint32_t block_shift = 8;
    static constexpr std::uint32_t block_slots = 1u << block_shift;

    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    // Slots held, in use or not.
    [[nodiscard]] std::uint32_t capacity() const
    {
        return static_cast<std::uint32_t>(m_blocks.size()) * block_slots;
    }
    [[nodiscard]] transport_packet& at(std::uint32_t i) { return slot(m_head + i); }
    [[nodiscard]] const transport_packet& at(std::uint32_t i) const
    {
        const std::uint32_t s = m_head + i;
        return m_blocks[s >> block_shift][s & (block_slots - 1)];
    }
    [[nodiscard]] transport_packet& front() { return at(0); }
    [[nodiscard]] transport_packet& back() { return at(m_count - 1); }

    // A slot at the back with the header and times of a new packet; its payload is whatever the
    // slot held (set its size, then fill it).
    transport_packet& push_back()
    {
        const std::uint32_t s = m_head + m_count;
        if ((s >> block_shift) == m_blocks.size())
        {
            // Slots are constructed without zeroing their inline bytes: a payload's size says
            // how many of them hold anything.
            m_blocks.push_back(std::make_unique_for_overwrite<transport_packet[]>(block_slots));
        }
        transport_packet& packet = slot(s);
        ++m_count;
        packet.kind = 0;
        packet.channel = transport_control_channel;
        packet.id = 0;
        packet.fragment_index = 0;
        packet.fragment_count = 1;
        packet.send_count = 0;
        packet.last_send_time = 0;
        packet.first_send_time = 0;
        return packet;
    }

    void pop_front()
    {
        --m_count;
        if (++m_head == block_slots)
        {
            // The emptied front block waits at the back for reuse.
            std::rotate(m_blocks.begin(), m_blocks.begin() + 1, m_blocks.end());
            m_head = 0;
        }
        if (m_count == 0)
        {
            m_head = 0;
            if (capacity() > kept_slots)
            {
                release();
            }
        }
    }

    void pop_back() { --m_count; }

    // Empties the ring and gives every slot back.
    void release()
    {
        std::vector<std::unique_ptr<transport_packet[]>>().swap(m_blocks);
        m_head = 0;
        m_count = 0;
    }

private:
    [[nodiscard]] transport_packet& slot(std::uint32_t s)
    {
        return m_blocks[s >> block_shift][s & (block_slots - 1)];
    }

    // The blocks in ring order: the first holds the front at m_head; blocks past the back are
    // spare.
    std::vector<std::unique_ptr<transport_packet[]>> m_blocks;
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
};
