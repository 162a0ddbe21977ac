// Every client-to-server request kind: filled, written in one list, read back and compared; and
// the size of every body summed from its field list.

#include "net/messages/client_to_server_requests.h"
#include "net/tests/message_kind_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;
using request_row = message_kind_row<c_client_to_server_request>;

// Builds the table on the first call and hands out the same one afterwards. The round-trip test
// depends on that fixed order: it records bodies in one pass and compares them by index in a
// second.
const std::vector<request_row>& request_rows()
{
    static const std::vector<request_row> rows =
        message_kind_rows<c_client_to_server_request>(client_to_server_requests{});
    return rows;
}

TEST(RequestRoundTrip, EveryKindComesBackWithEveryField)
{
    message_body_filler filler(4321);
    c_client_to_server_request_queue queue;
    std::vector<bytes> bodies;
    for (const request_row& row : request_rows())
    {
        auto request = row.make();
        row.fill(filler, *request);
        // The body is taken while the request is still held here, because the push below moves it
        // away. These bytes are the reference for the comparison after reading.
        bodies.push_back(row.body(*request));
        queue.push(std::move(request));
    }
    // A list with one request too few or too many ends the test before anything is written, since
    // the second half pairs requests with rows by position.
    ASSERT_EQ(queue.size(), client_to_server_request_type_count);

    bytes block;
    vx_binary_stream writer(vx_binary_output{block});
    serialise_request_list(queue, writer);
    ASSERT_FALSE(writer.overrun());

    c_client_to_server_request_queue back;
    vx_binary_stream reader(block);
    serialise_request_list(back, reader);
    // The two checks pin the reader to the exact length: bytes left over mean that it took less
    // than was written, an overrun that it wanted more.
    EXPECT_EQ(reader.bytes_left(), 0u);
    EXPECT_FALSE(reader.overrun());
    ASSERT_EQ(back.size(), client_to_server_request_type_count);

    std::uint32_t i = 0;
    vx_owned_ptr<c_client_to_server_request> holder;
    for (const request_row& row : request_rows())
    {
        // An ASSERT macro returns from the function it stands in and needs a void one. Inside this
        // lambda, called on the spot, it leaves only the current row and not the whole test.
        [&]
        {
            ASSERT_TRUE(back.pop(holder));
            ASSERT_TRUE(row.is_kind(holder.get())) << row.kind_id;
            EXPECT_EQ(row.body(*holder), bodies[i]) << row.kind_id;
            ++i;
        }();
    }
}

TEST(RequestRoundTrip, EveryTypeIdMakesItsKindWithItsName)
{
    std::uint32_t previous = 0;
    for (const request_row& row : request_rows())
    {
        SCOPED_TRACE(row.kind_id);
        // Starting from 0, the rows must carry 1, 2, 3 and so on, so a gap, a repeat or a swap
        // shows here. Ids 1, 2, 4 would fail at 4, where 3 is due.
        EXPECT_EQ(row.kind_id, previous + 1);
        previous = row.kind_id;
        vx_binary_stream empty(std::span<const std::uint8_t>{});
        auto request = make_client_to_server_request(row.kind_id, empty);
        // A null request is reported and skipped, so the checks below do not dereference it and
        // the later ids are still tried.
        if (!request)
        {
            ADD_FAILURE() << "no request made";
            continue;
        }
        EXPECT_EQ(request->type, row.kind_id);
        EXPECT_TRUE(row.is_kind(request.get()));
        EXPECT_STREQ(client_to_server_request_name(row.kind_id), row.label);
    }
    // Ids just outside the table at both ends, 0 and 105, and the largest 32-bit value. The name
    // of an unknown id must be an empty text; a null pointer would fail EXPECT_STREQ.
    for (std::uint32_t type_id : {0u, 105u, 0xFFFFFFFFu})
    {
        vx_binary_stream empty(std::span<const std::uint8_t>{});
        EXPECT_FALSE(make_client_to_server_request(type_id, empty)) << type_id;
        EXPECT_STREQ(client_to_server_request_name(type_id), "") << type_id;
    }
}

// Body sizes of requests at their defaults (texts empty: 2 bytes; byte arrays empty: 4 bytes),
// summed by hand from the field lists: bool 1, byte 1, u16/i16 2, u32/i32/f32 4, u64 8, vec3f and
// vec3i 12, vec3d 24, transform 40, mat4d 128, slot 22, input block 65.
const std::map<std::uint32_t, std::uint32_t> field_list_sizes = {
    {1, 65 + 4},
    {2, 2},
    {3, 4 + 4},
    {4, 1},
    {5, 4 + 1},
    {6, 4 + 4 + 1 + 12},
    {7, 4},
    {8, 1},
    {9, 4 + 4 + 12 + 24 + 4},
    {10, 4 + 4 + 12 + 1 + 12 + 1 + 2},
    {11, 4 + 4 + 12 + 4 + 4},
    {12, 4 + 4 + 4 + 12},
    {13, 4},
    {14, 4 + 4 + 4 + 12 + 4},
    {15, 4 + 12},
    {16, 4 + 4 + 12 + 1 + 1 + 1},
    {17, 8},
    {18, 8},
    {19, 4},
    {20, 0},
    {21, 4},
    {22, 24},
    {23, 4 + 4 + 1},
    {24, 0},
    {25, 4},
    {26, 4},
    {27, 4 + 1},
    {28, 8},
    {29, 0},
    {30, 4},
    {31, 0},
    {32, 24 + 1},
    {33, 128 + 2},
    {34, 128 + 8 + 4 + 4 + 1 + 4},
    {35, 128 + 4 + 4},
    {36, 128 + 4 + 4},
    {37, 4 + 24 + 12 + 4},
    {38, 8},
    {39, 4},
    {40, 12},
    {41, 0},
    {42, 1},
    {43, 4},
    {44, 0},
    {45, 24 + 24 + 4 + 4},
    {46, 2 + 2 + 4},
    {47, 4},
    {48, 1},
    {49, 1},
    {50, 4 + 4 + 4 + 4 + 4},
    {51, 4 + 4 + 4 + 12 + 22},
    {52, 0},
    {53, 0},
    {54, 4 + 4 + 1},
    {55, 4 + 1 + 4 + 4 + 4 + 4},
    {56, 24 + 4},
    {57, 0},
    {58, 24 + 4},
    {59, 24},
    {60, 0},
    {61, 24 + 4},
    {62, 24},
    {63, 24 + 4 + 4 + 4},
    {64, 8},
    {65, 0},
    {66, 1},
    {67, 1},
    {68, 4 + 4 + 2},
    {69, 8 + 1},
    {70, 33},
    {71, 4},
    {72, 1},
    {73, 12},
    {74, 4 + 22},
    {75, 4 + 22 + 4 + 4 + 22},
    {76, 4 + 22 + 4 + 128 + 12},
    {77, 4},
    {78, 4 + 22 + 12},
    {79, 4 + 2 + 1 + 4 + 4},
    {80, 4 + 4 + 12 + 4 + 22 + 1},
    {81, 4 + 4 + 12 + 4 + 22 + 1},
    {82, 4 + 4 + 12 + 4 + 22 + 1},
    {83, 4 + 4 + 12 + 1 + 1},
    {84, 24 + 12 + 4 + 4 + 6},
    {85, 24 + 12 + 4},
    {86, 4},
    {87, 4},
    {88, 8},
    {89, 4 + 4 + 12 + 1 + 4 + 128},
    {90, 4},
    {91, 4 + 4 + 24 + 12 + 12 + 2},
    {92, 24 + 12},
    {93, 24 + 12 + 4},
    {94, 0},
    {95, 8},
    {96, 24 + 24 + 4},
    {97, 16},
    {98, 1 + 4},
    {99, 16},
    {100, 8},
    {101, 4},
    {102, 40 + 4 + 4 + 1 + 1},
    {103, 4 + 1 + 1 + 1},
    {104, 4 + 4 + 12},
};

TEST(RequestRoundTrip, EveryBodyHasTheSizeOfItsFieldList)
{
    // Equal counts catch a table entry without a row; a row without an entry makes at() throw
    // below.
    ASSERT_EQ(field_list_sizes.size(), client_to_server_request_type_count);
    for (const request_row& row : request_rows())
    {
        // The request stays at its defaults, because a filled text or array would change the
        // length. Kind 1 must then take 65 + 4 = 69 bytes and kind 102 must take 40 + 4 + 4 + 1 +
        // 1 = 50.
        const auto request = row.make();
        EXPECT_EQ(row.body(*request).size(), field_list_sizes.at(row.kind_id)) << row.kind_id;
        // A body read from exactly its own bytes uses them all.
        const bytes body = row.body(*request);
        vx_binary_stream reader(body);
        const auto back = row.make();
        back->serialise(reader);
        EXPECT_EQ(reader.bytes_left(), 0u) << row.kind_id;
        EXPECT_FALSE(reader.overrun()) << row.kind_id;
    }
}

} // namespace
