#include "net/transport/transport_packet_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace
{

constexpr std::uint32_t ring_block = transport_packet_ring::block_slots;

// A step of a ring's life: push `push` packets, then pop `pop` from the front (or from the back).
struct ring_step
{
    std::uint32_t push = 0;
    std::uint32_t pop = 0;
    bool from_back = false;
};

// Runs the steps against a deque of ids and checks every packet's place after each step.
void run_ring_steps(const std::vector<ring_step>& steps)
{
    transport_packet_ring ring;
    std::deque<std::uint16_t> model;
    std::uint16_t next_id = 0;
    for (std::size_t s = 0; s < steps.size(); ++s)
    {
        SCOPED_TRACE(testing::Message() << "step " << s);
        for (std::uint32_t i = 0; i < steps[s].push; ++i)
        {
            transport_packet& packet = ring.push_back();
            packet.id = next_id;
            packet.payload.set_count(2);
            packet.payload.at(0) = static_cast<std::uint8_t>(next_id);
            packet.payload.at(1) = static_cast<std::uint8_t>(next_id >> 8);
            model.push_back(next_id++);
        }
        for (std::uint32_t i = 0; i < steps[s].pop; ++i)
        {
            if (steps[s].from_back)
            {
                ring.pop_back();
                model.pop_back();
            }
            else
            {
                ring.pop_front();
                model.pop_front();
            }
        }
        ASSERT_EQ(ring.size(), model.size());
        for (std::uint32_t i = 0; i < model.size(); ++i)
        {
            const transport_packet& packet = ring.at(i);
            ASSERT_EQ(packet.id, model[i]) << "at " << i;
            ASSERT_EQ(packet.payload.at(0) | (packet.payload.at(1) << 8), model[i]) << "at " << i;
        }
    }
}

} // namespace

// Pushes and pops across block edges, with the front block emptied and reused at the back.
TEST(TransportPacketRing, KeepsOrderAcrossBlocks)
{
    const std::vector<std::vector<ring_step>> lives = {
        {{1, 0}, {0, 1}, {3, 0}},
        {{ring_block, 0}, {1, 0}, {0, 1}, {0, ring_block}},
        {{ring_block - 1, 0}, {2, 0}, {0, ring_block}, {ring_block + 5, 0}, {0, 7}},
        {{3 * ring_block + 17, 0}, {0, 2 * ring_block}, {4 * ring_block, 0}, {0, 5 * ring_block}},
        {{10, 0}, {0, 3, true}, {ring_block, 0}, {0, ring_block / 2, true}, {0, 2}},
        {{ring_block + 1, 0}, {0, 2, true}, {0, ring_block - 1}, {ring_block, 0}},
        // The one array wraps, then turns into blocks with its front mid-array.
        {{200, 0}, {0, 100}, {156, 0}, {1, 0}, {0, 150}, {2 * ring_block, 0}, {0, 300}},
        {{5, 0}, {0, 4}, {20, 0}, {0, 19}, {100, 0}, {0, 90}},
    };
    for (std::size_t l = 0; l < lives.size(); ++l)
    {
        SCOPED_TRACE(testing::Message() << "life " << l);
        run_ring_steps(lives[l]);
    }
    // A steady stream: one in, one out, for many blocks.
    std::vector<ring_step> stream = {{ring_block / 2, 0}};
    for (std::uint32_t i = 0; i < 8 * ring_block; i += 37)
    {
        stream.push_back({37, 37});
    }
    run_ring_steps(stream);
}

// Once in blocks, a growing ring never moves a packet, and a steady stream reuses blocks instead
// of adding them.
TEST(TransportPacketRing, GrowsWithoutMovingAndReusesBlocks)
{
    transport_packet_ring ring;
    for (std::uint32_t i = 0; i <= ring_block; ++i)
    {
        ring.push_back().id = static_cast<std::uint16_t>(i);
    }
    const transport_packet* const first = &ring.at(0);
    const transport_packet* const last = &ring.back();
    for (std::uint32_t i = 0; i < 5 * ring_block; ++i)
    {
        ring.push_back();
    }
    EXPECT_EQ(&ring.at(0), first);
    EXPECT_EQ(&ring.at(ring_block), last);
    EXPECT_EQ(ring.at(ring_block).id, ring_block);

    transport_packet_ring stream;
    for (std::uint32_t i = 0; i < ring_block; ++i)
    {
        stream.push_back();
    }
    for (std::uint32_t i = 0; i < 20 * ring_block; ++i)
    {
        stream.push_back();
        stream.pop_front();
    }
    EXPECT_EQ(stream.size(), ring_block);
    EXPECT_LE(stream.capacity(), 2 * ring_block);
}

// An emptied ring keeps a few slots (and the heap blocks of their payloads) and gives back more;
// what it says it allocated follows.
TEST(TransportPacketRing, EmptiedRingKeepsFewSlots)
{
    transport_packet_ring small;
    transport_packet& long_payload = small.push_back();
    long_payload.payload.set_count(1000);
    const std::uint8_t* const block = long_payload.payload.data();
    small.pop_front();
    EXPECT_EQ(small.capacity(), transport_packet_ring::first_slots);
    transport_packet& reused = small.push_back();
    reused.payload.set_count(900);
    EXPECT_EQ(reused.payload.data(), block);

    EXPECT_EQ(small.allocated_bytes(), transport_packet_ring::first_slots * sizeof(transport_packet) +
                                           sizeof(std::unique_ptr<transport_packet[]>));

    // Emptied from the front block or from a later one, a ring in blocks keeps one block.
    for (const std::uint32_t count : {transport_packet_ring::kept_slots + 1, 5 * ring_block + 3})
    {
        SCOPED_TRACE(count);
        transport_packet_ring large;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            large.push_back();
        }
        EXPECT_GE(large.allocated_bytes(), std::size_t{count} * sizeof(transport_packet));
        for (std::uint32_t i = 0; i < count; ++i)
        {
            large.pop_front();
        }
        EXPECT_TRUE(large.empty());
        EXPECT_EQ(large.capacity(), transport_packet_ring::kept_slots);
        EXPECT_EQ(large.allocated_bytes(), transport_packet_ring::kept_slots * sizeof(transport_packet) +
                                               sizeof(std::unique_ptr<transport_packet[]>));
        for (std::uint16_t i = 0; i < 300; ++i)
        {
            large.push_back().id = i;
        }
        EXPECT_EQ(large.front().id, 0u);
        EXPECT_EQ(large.at(299).id, 299u);
    }
}
