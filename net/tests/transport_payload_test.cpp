#include "net/transport/transport_packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using payload_bytes = std::vector<std::uint8_t>;

payload_bytes pattern(std::uint32_t size, std::uint8_t salt)
{
    payload_bytes bytes(size);
    for (std::uint32_t i = 0; i < size; ++i)
    {
        bytes[i] = static_cast<std::uint8_t>(i * 13 + salt);
    }
    return bytes;
}

transport_payload payload_of(const payload_bytes& bytes)
{
    transport_payload payload;
    payload.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return payload;
}

payload_bytes bytes_of(const transport_payload& payload)
{
    return {payload.begin(), payload.end()};
}

} // namespace

// Sizes on both sides of the inline room, moved and copied onto records that held either kind.
TEST(TransportPayload, MovesAndCopiesKeepTheBytesWhereverTheyLie)
{
    struct size_case
    {
        std::uint32_t source;
        std::uint32_t target;
    };
    const std::vector<size_case> cases = {
        {0, 0}, {1, 0}, {256, 1}, {257, 3}, {1192, 256}, {5, 1192}, {256, 257}, {300, 1000}, {1000, 300},
    };
    for (const size_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " onto " << c.target);
        const payload_bytes source = pattern(c.source, 1);

        transport_payload copied = payload_of(pattern(c.target, 2));
        const transport_payload original = payload_of(source);
        copied = original;
        EXPECT_EQ(bytes_of(copied), source);
        EXPECT_EQ(bytes_of(original), source);

        transport_payload moved_onto = payload_of(pattern(c.target, 3));
        transport_payload moving = payload_of(source);
        moved_onto = std::move(moving);
        EXPECT_EQ(bytes_of(moved_onto), source);

        // The record moved from can be filled again, whatever it held.
        moving.assign(pattern(c.target, 4).data(), c.target);
        EXPECT_EQ(bytes_of(moving), pattern(c.target, 4));
        EXPECT_EQ(bytes_of(moved_onto), source);

        transport_payload constructed(payload_of(source));
        EXPECT_EQ(bytes_of(constructed), source);
    }
}

// A slot reused for a long packet after short ones and the other way round, as a ring slot is.
TEST(TransportPayload, ResizingAcrossTheInlineRoom)
{
    transport_payload slot;
    for (const std::uint32_t size : {256u, 1192u, 3u, 600u, 1192u, 256u, 0u, 257u})
    {
        SCOPED_TRACE(size);
        const payload_bytes bytes = pattern(size, static_cast<std::uint8_t>(size));
        slot.assign(bytes.data(), size);
        EXPECT_EQ(slot.size(), size);
        EXPECT_EQ(bytes_of(slot), bytes);
    }
}

TEST(TransportPayload, ReleasedBlockHoldsExactlyTheBytes)
{
    for (const std::uint32_t size : {0u, 7u, 256u, 257u, 1192u})
    {
        SCOPED_TRACE(size);
        // A heap block larger than the payload must not be handed out whole.
        transport_payload payload = payload_of(pattern(1192, 9));
        payload.assign(pattern(size, 5).data(), size);
        const vx_array<std::uint8_t> block = payload.release_block();
        EXPECT_EQ(payload_bytes(block.begin(), block.end()), pattern(size, 5));
        EXPECT_TRUE(payload.empty());

        transport_payload whole;
        whole = vx_array<std::uint8_t>(size);
        EXPECT_EQ(whole.size(), size);
        EXPECT_EQ(whole.release_block().size(), size);
    }
}
