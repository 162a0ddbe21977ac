#pragma once
// transport_packet_ring: packets in order in a ring of reused slots. A fragment's bytes lie
// inline in its slot, so that a steady stream of 256-byte fragments allocates nothing and a
// packet's header and bytes share one stretch of memory. A ring that empties after holding
// many packets gives its slots back.

#include "net/transport/transport_packet.h"

#include <cstdint>
#include <utility>
#include <vector>

class transport_packet_ring
{
public:
    // Slots kept when the ring empties; more are given back.
    static constexpr std::uint32_t kept_slots = 4096;

    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    [[nodiscard]] transport_packet& at(std::uint32_t i) { return m_slots[(m_head + i) & m_mask]; }
    [[nodiscard]] const transport_packet& at(std::uint32_t i) const { return m_slots[(m_head + i) & m_mask]; }
    [[nodiscard]] transport_packet& front() { return at(0); }
    [[nodiscard]] transport_packet& back() { return at(m_count - 1); }

    // A slot at the back with the header and times of a new packet; its payload is whatever the
    // slot held (set its size, then fill it).
    transport_packet& push_back()
    {
        if (m_count == m_slots.size())
        {
            grow();
        }
        transport_packet& slot = m_slots[(m_head + m_count) & m_mask];
        ++m_count;
        slot.kind = 0;
        slot.channel = transport_control_channel;
        slot.id = 0;
        slot.fragment_index = 0;
        slot.fragment_count = 1;
        slot.send_count = 0;
        slot.last_send_time = 0;
        slot.first_send_time = 0;
        return slot;
    }

    void pop_front()
    {
        m_head = (m_head + 1) & m_mask;
        if (--m_count == 0)
        {
            m_head = 0;
            if (m_slots.size() > kept_slots)
            {
                release();
            }
        }
    }

    void pop_back() { --m_count; }

    // Empties the ring and gives every slot back.
    void release()
    {
        std::vector<transport_packet>().swap(m_slots);
        m_mask = 0;
        m_head = 0;
        m_count = 0;
    }

private:
    void grow()
    {
        const std::size_t capacity = m_slots.empty() ? 16 : m_slots.size() * 2;
        std::vector<transport_packet> slots(capacity);
        for (std::uint32_t i = 0; i < m_count; ++i)
        {
            slots[i] = std::move(at(i));
        }
        m_slots = std::move(slots);
        m_mask = static_cast<std::uint32_t>(capacity - 1);
        m_head = 0;
    }

    std::vector<transport_packet> m_slots;
    std::uint32_t m_mask = 0;
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
};
