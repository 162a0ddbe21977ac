// Record bodies: fields named once, read and written by one routine.

#include "net/messages/message_body.h"
#include "net/tests/message_body_filler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

struct point_record
{
    vx_vec3d position;
    vx_string text;
    std::uint32_t kind = 0;

    // The order of the arguments is the order of the bytes. The members are named here once, and
    // both the reader and the writer go through this list.
    auto fields() { return body_fields(position, text, kind); }
};

// One field of each sort a body can hold, including a list of records that have a field list of
// their own. rotation and tail have non-zero defaults.
struct sample_record
{
    std::uint16_t peer_id = 0;
    vx_x32 value;
    vx_x32_3 carried{};
    vx_mat4d transform;
    vx_quat rotation{0, 0, 0, 1};
    bool flag = false;
    std::uint8_t byte = 0;
    vx_ring_array<point_record> points;
    float tail = 1.0f;

    auto fields()
    {
        // as_transform selects the 40-byte form for this matrix. Named without it, the member
        // would be sent as 128 bytes.
        return body_fields(peer_id, value, carried, as_transform(transform), rotation, flag, byte, points,
                           tail);
    }
};

TEST(MessageBody, RecordRoundTripsThroughItsFieldList)
{
    sample_record record;
    message_body_filler(7).fill(record);
    const bytes block = body_bytes(record);
    // 2 + 4 + 12 + 40 + 16 + 1 + 1 + (2 + 2 * (24 + 2 + n + 4)) + 4
    ASSERT_GE(block.size(), 2u + 4 + 12 + 40 + 16 + 1 + 1 + 2 + 4);

    sample_record back;
    read_body(back, block);
    // Writing the copy again and comparing bytes covers every field that is sent, without an
    // equality operator for the record.
    EXPECT_EQ(body_bytes(back), block);
    EXPECT_EQ(back.points.size(), 2u);
    EXPECT_EQ(back.transform.translation(), record.transform.translation());
}

TEST(MessageBody, CarriedValuesKeepTheirBits)
{
    const vx_x32 value = vx_x32::of(-1.5f);
    EXPECT_EQ(value.bits, 0xBFC00000u);
    EXPECT_EQ(value.as<float>(), -1.5f);
    // The conversion keeps the bits: -2 as a signed integer is 0xFFFFFFFE when read as unsigned.
    EXPECT_EQ(vx_x32::of(std::int32_t{-2}).as<std::uint32_t>(), 0xFFFFFFFEu);
}

TEST(MessageBody, BoolReadsTrueOnlyForOneAndAByteKeepsAnyValue)
{
    struct two_bytes
    {
        bool flag = false;
        std::uint8_t byte = 0;
        auto fields() { return body_fields(flag, byte); }
    } record;
    // Both fields get the same byte, so the difference in the results comes from their types
    // alone.
    read_body(record, bytes{2, 2});
    EXPECT_FALSE(record.flag);
    EXPECT_EQ(record.byte, 2);
}

TEST(MessageBody, VectorCutByTheEndKeepsItsDefaultWhole)
{
    struct rotation_record
    {
        std::uint32_t id = 0;
        vx_quat rotation{0, 0, 0, 1};
        auto fields() { return body_fields(id, rotation); }
    } record;
    // After the id come 8 of the 16 rotation bytes. The first four, 00 00 80 3F, are 1.0f and
    // would be x, yet x stays 0 because the rotation is not taken in part.
    read_body(record, bytes{5, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0});
    EXPECT_EQ(record.id, 5u);
    EXPECT_EQ(record.rotation.x, 0.0f);
    EXPECT_EQ(record.rotation.w, 1.0f);
}

TEST(MessageBody, ListCountOutsideOneTo32768ReadsEmptyAndTheBodyGoesOn)
{
    struct list_record
    {
        vx_ring_array<std::uint32_t> values;
        std::uint16_t after = 0;
        auto fields() { return body_fields(values, after); }
    };
    struct case_row
    {
        bytes block;
        std::uint32_t size;
        std::uint16_t after;
    };
    const case_row cases[] = {
        {{0, 0, 9, 0}, 0, 9},             // empty list, then the next field
        {{1, 0, 7, 0, 0, 0, 9, 0}, 1, 9}, // one element
        {{0x40, 0x9C, 9, 0}, 0, 9},       // 40000: no element read
        {{2, 0, 7, 0, 0, 0}, 2, 0},       // cut inside: the element cut off keeps its default
    };
    // Each row reads into a new record, so a zero result is the default and not left from the row
    // before.
    for (const case_row& row : cases)
    {
        list_record record;
        read_body(record, row.block);
        EXPECT_EQ(record.values.size(), row.size);
        // The field after the list shows where the reader stood. In the 40000 row it is 9, so the
        // refused count used up its own two bytes and nothing more.
        EXPECT_EQ(record.after, row.after);
    }
}

TEST(MessageBody, TransformTakesFortyBytesAndAMatrixField128)
{
    struct matrices
    {
        vx_mat4d transform;
        vx_mat4d matrix;
        auto fields() { return body_fields(as_transform(transform), matrix); }
    } record;
    // 128 is sixteen doubles of 8 bytes. Both members have the same type, so the wrapper is what
    // makes the first one shorter.
    EXPECT_EQ(body_bytes(record).size(), 40u + 128u);
}

} // namespace
