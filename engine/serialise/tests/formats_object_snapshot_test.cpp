/*
 * Serialises a record into a plain byte array and checks the exact bytes, the flags handed to the
 * record, and the result of a write that grows too large. The test record notes the flags it
 * receives, so the test can see what the snapshot code passed down.
 */
#include "engine/serialise/formats/object_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A record that stores the flag word it was given and a block of bytes.
struct snapshot_record
{
    std::uint32_t id = 0;
    vx_array<std::uint8_t> payload;
    // Set on each call and not archived, so it shows the latest context only.
    std::uint32_t seen_flags = 0;

    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node)
    {
        seen_flags = context.flags;
        archive.serialise_u32(node, "id", id, 0);
        if (archive.is_binary())
        {
            archive.get_stream()->serialise_bytes(payload);
        }
    }
};

TEST(FormatsObjectSnapshot, WritesTheRecordWithTheFullFlagWord)
{
    snapshot_record record;
    record.id = 0x01020304;
    record.payload.set_count(3);
    std::memset(record.payload.data(), 0xAB, 3);

    vx_array<std::uint8_t> snapshot;
    // Old contents of 50 bytes must be replaced, not appended to: the size check below expects
    // exactly 11.
    snapshot.set_count(50);
    ASSERT_TRUE(write_binary_snapshot(record, snapshot));
    EXPECT_EQ(record.seen_flags, serialise_flags_full);
    // No names: the id, the block's length, the block.
    const std::uint8_t expected[] = {0x04, 0x03, 0x02, 0x01, 3, 0, 0, 0, 0xAB, 0xAB, 0xAB};
    ASSERT_EQ(snapshot.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(snapshot.data(), expected, sizeof(expected)), 0);

    // Read back through the same child.
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(snapshot));
    snapshot_record back;
    serialise_child_object_record(reader, vx_serialise_context(nullptr, nullptr, serialise_flags_full),
                                  reader.root(), back);
    EXPECT_FALSE(reader.overrun());
    EXPECT_EQ(back.id, record.id);
    ASSERT_EQ(back.payload.size(), 3u);
    EXPECT_EQ(back.payload.at(2), 0xAB);
}

TEST(FormatsObjectSnapshot, AnOverrunHandsOnNothing)
{
    snapshot_record record;
    record.id = 9;
    // The payload alone is as long as the limit, so the id and the length before it take the
    // record 8 bytes over.
    record.payload.set_count(binary_write_limit);

    vx_array<std::uint8_t> snapshot;
    snapshot.set_count(10);
    EXPECT_FALSE(write_binary_snapshot(record, snapshot));
    // Failure empties the array, so the 10 old bytes cannot be taken for a snapshot.
    EXPECT_EQ(snapshot.size(), 0u);
}

} // namespace
