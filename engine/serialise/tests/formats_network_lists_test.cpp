/*
 * Checks the binary form of the network lists: the size and contents of one-entry lists, the byte
 * layout of an island entry, and what comes out of cut input or excessive counts. write_list and
 * read_list take the serialise function as a parameter, and that same function both writes and
 * reads, with the stream deciding the direction. write_list expects no overrun, while read_list
 * can report one, since some tests shorten the bytes in between on purpose.
 */
#include "engine/serialise/formats/network_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// T is deduced from both the function and the list, so a serialise function for another entry type
// does not compile.
template <typename T>
bytes write_list(void (*serialise)(vx_binary_stream&, vx_ring_array<T>&), vx_ring_array<T>& list)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out});
    serialise(stream, list);
    EXPECT_FALSE(stream.overrun());
    return out;
}

template <typename T>
vx_ring_array<T> read_list(void (*serialise)(vx_binary_stream&, vx_ring_array<T>&), const bytes& in,
                           bool* cut = nullptr)
{
    vx_ring_array<T> list;
    // The braces matter: with parentheses, the line would declare a function that takes a span
    // named in.
    vx_binary_stream stream{std::span<const std::uint8_t>(in)};
    serialise(stream, list);
    if (cut != nullptr)
    {
        *cut = stream.overrun();
    }
    return list;
}

// The size of every list with one entry (u16 count + entry), and the entry read back.
TEST(FormatsNetworkLists, OneEntrySizesAndRoundTrips)
{
    struct size_case
    {
        const char* name;
        // Returns the number of bytes written and checks the entry along the way. The lambdas use
        // EXPECT_EQ because a fatal ASSERT returns without a value and does not compile in a
        // function with a result.
        std::function<std::size_t()> round_trip;
        std::size_t expected;
    };
    const std::vector<size_case> cases = {
        {"reward",
         []
         {
             vx_ring_array<c_reward_entry> list;
             // Two-byte count, two-byte length, three letters and two 4-byte integers: 15 bytes.
             list.push_back({"abc", 500, 2});
             const bytes b = write_list(serialise_reward_list, list);
             auto back = read_list(serialise_reward_list, b);
             EXPECT_EQ(back.size(), 1u);
             EXPECT_EQ(std::string(back.at(0).name.c_str()), "abc");
             EXPECT_EQ(back.at(0).amount, 500u);
             EXPECT_EQ(back.at(0).type, 2u);
             return b.size();
         },
         2 + 2 + 3 + 4 + 4},
        {"island position",
         []
         {
             vx_ring_array<c_island_position_entry> list;
             list.push_back({-3, 7, -12.0f, 28.0f, -55.5f});
             const bytes b = write_list(serialise_island_position_list, list);
             auto back = read_list(serialise_island_position_list, b);
             EXPECT_EQ(back.size(), 1u);
             EXPECT_EQ(back.at(0).tile_x, -3);
             EXPECT_EQ(back.at(0).tile_z, 7);
             EXPECT_EQ(back.at(0).value_a, -12.0f);
             EXPECT_EQ(back.at(0).value_b, 28.0f);
             EXPECT_EQ(back.at(0).value_c, -55.5f);
             return b.size();
         },
         2 + 20},
        {"vec3d",
         []
         {
             vx_ring_array<vx_vec3d> list;
             // Each coordinate keeps its full eight bytes, so the values can be compared exactly
             // after the round trip.
             list.push_back({1.5, -2.25, 1e9});
             const bytes b = write_list(serialise_vec3d_list, list);
             auto back = read_list(serialise_vec3d_list, b);
             EXPECT_EQ(back.size(), 1u);
             EXPECT_EQ(back.at(0), (vx_vec3d{1.5, -2.25, 1e9}));
             return b.size();
         },
         2 + 24},
        {"map data position",
         []
         {
             vx_ring_array<map_data_position_entry> list;
             // 24 bytes of position, then 4 for value_a, 1 for the flag and 4 for value_b, with no
             // padding: 35 bytes with the count.
             list.push_back({{4.0, 5.0, 6.0}, -9, true, 77});
             const bytes b = write_list(serialise_map_data_position_list, list);
             auto back = read_list(serialise_map_data_position_list, b);
             EXPECT_EQ(back.size(), 1u);
             EXPECT_EQ(back.at(0).position, (vx_vec3d{4.0, 5.0, 6.0}));
             EXPECT_EQ(back.at(0).value_a, -9);
             EXPECT_TRUE(back.at(0).flag);
             EXPECT_EQ(back.at(0).value_b, 77);
             return b.size();
         },
         2 + 24 + 4 + 1 + 4},
        {"u64",
         []
         {
             vx_ring_array<std::uint64_t> list;
             // Eight different bytes, so a value cut to its low 32 bits would come back as
             // 0x05060708 and fail.
             list.push_back(0x0102030405060708ull);
             const bytes b = write_list(serialise_u64_list, list);
             auto back = read_list(serialise_u64_list, b);
             EXPECT_EQ(back.size(), 1u);
             EXPECT_EQ(back.at(0), 0x0102030405060708ull);
             return b.size();
         },
         2 + 8},
        {"named value",
         []
         {
             vx_ring_array<c_named_value_entry> list;
             // The name costs its length plus two, here 7 bytes, so the size of an entry depends
             // on its text.
             list.push_back({"wheel", 4});
             const bytes b = write_list(serialise_named_value_list, list);
             auto back = read_list(serialise_named_value_list, b);
             EXPECT_EQ(back.size(), 1u);
             EXPECT_EQ(std::string(back.at(0).name.c_str()), "wheel");
             EXPECT_EQ(back.at(0).value, 4u);
             return b.size();
         },
         2 + 2 + 5 + 4},
        {"connected player",
         []
         {
             vx_ring_array<c_connected_player_entry> list;
             // 513 is 0x0201 and needs both bytes of the two-byte id; kept in one byte it would
             // read back as 1. The three bools take a byte each.
             list.push_back({513, "pilot", true, false, true});
             const bytes b = write_list(serialise_connected_player_list, list);
             auto back = read_list(serialise_connected_player_list, b);
             EXPECT_EQ(back.size(), 1u);
             EXPECT_EQ(back.at(0).peer_id, 513);
             EXPECT_EQ(std::string(back.at(0).name.c_str()), "pilot");
             EXPECT_TRUE(back.at(0).is_host);
             EXPECT_FALSE(back.at(0).is_admin);
             EXPECT_TRUE(back.at(0).is_authorised);
             return b.size();
         },
         2 + 2 + 2 + 5 + 3},
        {"u32",
         []
         {
             vx_ring_array<std::uint32_t> list;
             list.push_back(0xDEADBEEFu);
             const bytes b = write_list(serialise_u32_list, list);
             auto back = read_list(serialise_u32_list, b);
             EXPECT_EQ(back.size(), 1u);
             EXPECT_EQ(back.at(0), 0xDEADBEEFu);
             return b.size();
         },
         2 + 4},
    };
    for (const size_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.round_trip(), c.expected);
    }
}

TEST(FormatsNetworkLists, IslandEntryWireLayout)
{
    vx_ring_array<c_island_position_entry> list;
    list.push_back({1, 2, 4.0f, 8.0f, -10.0f});
    const bytes b = write_list(serialise_island_position_list, list);
    ASSERT_EQ(b.size(), 22u);
    // The count comes first as two bytes, low byte first: 1, 0.
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0);
    std::int32_t x = 0;
    std::int32_t z = 0;
    float a = 0;
    float bb = 0;
    float c = 0;
    // The fields start at offset 2, right behind the count, so they are copied out with memcpy
    // rather than read through a cast pointer, which may be misaligned.
    std::memcpy(&x, &b[2], 4);
    std::memcpy(&z, &b[6], 4);
    std::memcpy(&a, &b[10], 4);
    std::memcpy(&bb, &b[14], 4);
    std::memcpy(&c, &b[18], 4);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(z, 2);
    EXPECT_EQ(a, 4.0f);
    EXPECT_EQ(bb, 8.0f);
    EXPECT_EQ(c, -10.0f);
}

TEST(FormatsNetworkLists, IslandEntryCutShortKeepsItsDefaults)
{
    vx_ring_array<c_island_position_entry> list;
    list.push_back({5, 6, 20.0f, 24.0f, -80.0f});
    bytes b = write_list(serialise_island_position_list, list);

    // The height is missing: it reads as -10.
    b.resize(2 + 16);
    // 18 bytes are left: the count, both tile numbers, value_a and value_b. The incomplete entry
    // is still added to the list.
    bool cut = false;
    auto back = read_list(serialise_island_position_list, b, &cut);
    EXPECT_TRUE(cut);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.at(0).tile_x, 5);
    EXPECT_EQ(back.at(0).value_b, 24.0f);
    EXPECT_EQ(back.at(0).value_c, -10.0f);

    // Half of the second 8-byte unit: both of its values stay 0.
    b.resize(2 + 12);
    back = read_list(serialise_island_position_list, b, &cut);
    EXPECT_TRUE(cut);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.at(0).tile_z, 6);
    // All four bytes of value_a are among the 14 left, but it is read together with value_b as one
    // 8-byte unit, and a unit that is not complete is dropped whole.
    EXPECT_EQ(back.at(0).value_a, 0.0f);
    EXPECT_EQ(back.at(0).value_b, 0.0f);
}

TEST(FormatsNetworkLists, MapDataPositionEntryCutShort)
{
    vx_ring_array<map_data_position_entry> list;
    list.push_back({{1.0, 2.0, 3.0}, 40, true, 50});
    const bytes full = write_list(serialise_map_data_position_list, list);

    // Reading straight into an entry: a first integer that is not there becomes 0, a second
    // one keeps its content.
    map_data_position_entry entry{{9.0, 9.0, 9.0}, 99, false, 99};
    // Skips the two count bytes, then keeps the position and two of the four bytes of value_a.
    const bytes position_only(full.begin() + 2, full.begin() + 2 + 24 + 2);
    vx_binary_stream stream{std::span<const std::uint8_t>(position_only)};
    map_data_position_entry_serialise(stream, entry);
    EXPECT_TRUE(stream.overrun());
    EXPECT_EQ(entry.position, (vx_vec3d{1.0, 2.0, 3.0}));
    EXPECT_EQ(entry.value_a, 0);
    EXPECT_EQ(entry.value_b, 99);
}

TEST(FormatsNetworkLists, CountsDoNotOutrunTheInput)
{
    // A u32 list claiming 30000 entries with bytes for two and a half: reading stops at the end
    // of the input (the entry cut in half keeps 0) instead of inventing the rest.
    bytes b = {0x30, 0x75, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0};
    bool cut = false;
    const auto back = read_list(serialise_u32_list, b, &cut);
    EXPECT_TRUE(cut);
    // The twelve bytes hold the count 0x7530, the values 1 and 2, and half of a third. The entry
    // at which the input runs out stays in the list, so the size is 3, but its two present bytes
    // are not used.
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back.at(0), 1u);
    EXPECT_EQ(back.at(1), 2u);
    EXPECT_EQ(back.at(2), 0u);

    // A count above 32768 reads as an empty list.
    const bytes too_many = {0x01, 0x80, 1, 0, 0, 0};
    // The count bytes give 0x8001, which is 32769, one above the limit.
    EXPECT_EQ(read_list(serialise_u32_list, too_many).size(), 0u);
}

TEST(FormatsNetworkLists, ReadingReplacesTheList)
{
    vx_ring_array<std::uint64_t> source;
    source.push_back(1);
    source.push_back(2);
    const bytes b = write_list(serialise_u64_list, source);

    vx_ring_array<std::uint64_t> target;
    // If reading appended to the list, this entry would make the size 3 and stand at index 0.
    target.push_back(100);
    vx_binary_stream stream{std::span<const std::uint8_t>(b)};
    serialise_u64_list(stream, target);
    ASSERT_EQ(target.size(), 2u);
    EXPECT_EQ(target.at(0), 1u);
    EXPECT_EQ(target.at(1), 2u);
}

} // namespace
