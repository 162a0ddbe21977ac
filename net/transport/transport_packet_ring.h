#pragma once
// transport_packet_ring: packets in order in a ring of reused slots. A fragment's bytes lie
// inline in its slot, so that a steady stream of 256-byte fragments allocates nothing and a
// packet's header and bytes share one stretch of memory. A ring starts as one small array that
// doubles up to block_slots slots; past that it holds blocks of block_slots slots: growing adds
// a block and moves no packet, and a block emptied at the front is reused at the back. A ring
// that empties while in blocks keeps its first block, as one array, and gives the others back.

#include "net/transport/transport_packet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class transport_packet_ring
{
public:
    static constexpr std::uint32_t block_shift = 8;
    static constexpr std::uint32_t block_slots = 1u << block_shift;
    static constexpr std::uint32_t first_slots = 16;
    // Slots kept when the ring empties; more are given back.
    static constexpr std::uint32_t kept_slots = block_slots;

    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    // Slots held, in use or not.
    [[nodiscard]] std::uint32_t capacity() const
    {
        // One array: its size from the fields a push reads anyway.
        return m_in_blocks ? static_cast<std::uint32_t>(m_blocks.size()) * block_slots
                           : (m_front == nullptr ? 0 : m_mask + 1);
    }
    // Bytes the ring has allocated: its slots, in use or not, with their inline payloads, and its
    // list of blocks. A heap block a slot's payload keeps is not counted.
    [[nodiscard]] std::size_t allocated_bytes() const
    {
        return std::size_t{capacity()} * sizeof(transport_packet) +
               m_blocks.capacity() * sizeof(std::unique_ptr<transport_packet[]>);
    }
    [[nodiscard]] transport_packet& at(std::uint32_t i) { return slot(m_head + i); }
    [[nodiscard]] const transport_packet& at(std::uint32_t i) const
    {
        return const_cast<transport_packet_ring*>(this)->slot(m_head + i);
    }
    [[nodiscard]] transport_packet& front() { return at(0); }
    [[nodiscard]] transport_packet& back() { return at(m_count - 1); }

    // A slot at the back with the header and times of a new packet; its payload is whatever the
    // slot held (set its size, then fill it).
    transport_packet& push_back()
    {
        // In blocks, the slots before the front of the first block wait until that block is
        // reused.
        if ((m_in_blocks ? m_head + m_count : m_count) == capacity())
        {
            grow();
        }
        transport_packet& packet = slot(m_head + m_count);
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
        m_head = (m_head + 1) & m_mask;
        if (m_in_blocks && m_head == 0)
        {
            // The emptied front block waits at the back for reuse.
            std::rotate(m_blocks.begin(), m_blocks.begin() + 1, m_blocks.end());
            m_front = m_blocks.front().get();
        }
        if (m_count == 0)
        {
            m_head = 0;
            if (m_in_blocks)
            {
                keep_first_block();
            }
        }
    }

    void pop_back() { --m_count; }

    // Empties the ring and gives every slot back.
    void release()
    {
        std::vector<std::unique_ptr<transport_packet[]>>().swap(m_blocks);
        m_front = nullptr;
        m_in_blocks = false;
        m_mask = 0;
        m_head = 0;
        m_count = 0;
    }

private:
    // An empty ring in blocks becomes its first block as one array.
    void keep_first_block()
    {
        static_assert(kept_slots == block_slots);
        m_blocks.resize(1);
        m_blocks.shrink_to_fit();
        m_front = m_blocks.front().get();
        m_mask = block_slots - 1;
        m_in_blocks = false;
    }

    // Slot s counted from the front of the first block (wrapping while the ring is one array).
    [[nodiscard]] transport_packet& slot(std::uint32_t s)
    {
        if (!m_in_blocks || s < block_slots)
        {
            return m_front[s & m_mask];
        }
        return m_blocks[s >> block_shift][s & (block_slots - 1)];
    }

    // Slots are made without zeroing their inline bytes: a payload's size says how many of them
    // hold anything.
    static std::unique_ptr<transport_packet[]> make_slots(std::uint32_t n)
    {
        return std::make_unique_for_overwrite<transport_packet[]>(n);
    }

    void grow()
    {
        const std::uint32_t held = capacity();
        if (held == 0)
        {
            m_blocks.push_back(make_slots(first_slots));
            m_front = m_blocks.front().get();
            m_mask = first_slots - 1;
            return;
        }
        if (m_in_blocks)
        {
            m_blocks.push_back(make_slots(block_slots));
            return;
        }
        if (held < block_slots)
        {
            // One array, doubled: the packets move to its start in order.
            auto slots = make_slots(held * 2);
            for (std::uint32_t i = 0; i < m_count; ++i)
            {
                slots[i] = std::move(at(i));
            }
            m_blocks.front() = std::move(slots);
            m_front = m_blocks.front().get();
            m_mask = held * 2 - 1;
            m_head = 0;
            return;
        }
        // A full array of block_slots becomes the first block, its front at its start.
        std::rotate(m_front, m_front + m_head, m_front + block_slots);
        m_head = 0;
        m_in_blocks = true;
        m_blocks.push_back(make_slots(block_slots));
    }

    // m_blocks.front(), read on every look at the ring.
    transport_packet* m_front = nullptr;
    // Slots of one array less one, or block_slots - 1 once the ring holds blocks.
    std::uint32_t m_mask = 0;
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
    bool m_in_blocks = false;
    // The array, or the blocks in ring order: the first holds the front at m_head; blocks past
    // the back are spare.
    std::vector<std::unique_ptr<transport_packet[]>> m_blocks;
};
