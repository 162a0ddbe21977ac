// The event list block: count, then type id and body per event.

#include "net/messages/c_server_to_client_event.h"
#include "net/messages/server_to_client_events.h"

#include "net/tests/byte_block_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// The list is not const because the same serialise call also reads into it.
bytes write_list(c_server_to_client_event_list& list)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out});
    serialise_event_list(list, stream);
    EXPECT_FALSE(stream.overrun());
    return out;
}

// Overrun is not checked, because several tests pass blocks that end early and look at what was
// read up to there.
c_server_to_client_event_list read_list(const bytes& block)
{
    c_server_to_client_event_list list;
    vx_binary_stream stream(block);
    serialise_event_list(list, stream);
    return list;
}

template <typename T>
T& event_at(c_server_to_client_event_list& list, std::uint32_t i)
{
    // The cast proves the object's real type, which a matching type id alone would not. The
    // reference points into the list and is valid only while the list keeps the event.
    auto* event = dynamic_cast<T*>(list.at(i).get());
    EXPECT_NE(event, nullptr) << i;
    return *event;
}

TEST(EventList, EmptyListIsAZeroCount)
{
    c_server_to_client_event_list list;
    const bytes block = write_list(list);
    EXPECT_EQ(block, (bytes{0, 0, 0, 0}));
    EXPECT_EQ(read_list(block).size(), 0u);
}

TEST(EventList, WritesEachEventAsItsIdAndBodyAndReadsThemBackInOrder)
{
    c_server_to_client_event_list list;
    auto chat = vx_make_owned<c_server_to_client_event_chat_message>();
    chat->message = "hi";
    chat->sender_name = "Ann";
    list.push_back(std::move(chat));
    list.push_back(vx_make_owned<c_server_to_client_event_notify_ready_to_spawn>());
    auto removal = vx_make_owned<c_server_to_client_event_remove_vehicle>();
    removal->vehicle_id = 0x01020304;
    list.push_back(std::move(removal));

    // Built by hand rather than with the writer, so a mistake made alike in writing and reading
    // still shows.
    bytes expected;
    add_u32(expected, 3);
    add_u32(expected, 1);
    add_text(expected, "hi");
    add_text(expected, "Ann");
    // This kind writes no body, so the next event's id follows directly.
    add_u32(expected, 9);
    add_u32(expected, 42);
    add_u32(expected, 0x01020304);
    const bytes block = write_list(list);
    EXPECT_EQ(block, expected);

    c_server_to_client_event_list read = read_list(block);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(event_at<c_server_to_client_event_chat_message>(read, 0).message, "hi");
    EXPECT_EQ(event_at<c_server_to_client_event_chat_message>(read, 0).sender_name, "Ann");
    EXPECT_EQ(read.at(1)->type_id, 9u);
    EXPECT_EQ(event_at<c_server_to_client_event_remove_vehicle>(read, 2).vehicle_id, 0x01020304u);
}

TEST(EventList, ReadingReplacesWhatTheListHeld)
{
    bytes block;
    add_u32(block, 1);
    add_u32(block, 9);
    c_server_to_client_event_list list;
    // The old event is of another kind than the one in the block, so the id tells whether it was
    // replaced or merely kept.
    list.push_back(vx_make_owned<c_server_to_client_event_remove_vehicle>());
    vx_binary_stream stream(block);
    serialise_event_list(list, stream);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0)->type_id, 9u);
}

TEST(EventList, CountOf3WithOneBodyGivesOneEvent)
{
    bytes block;
    add_u32(block, 3);
    add_u32(block, 42);
    add_u32(block, 77);
    // The first event uses up the block. The two that the count still promises must not appear as
    // default events.
    const c_server_to_client_event_list list = read_list(block);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0)->type_id, 42u);
}

TEST(EventList, UnknownIdsMakeNothingAndSkipNothing)
{
    // None of these ids has a kind. The unknown id uses up one of the three counted entries, 42
    // with its body the second, and the third finds the block at its end.
    for (const std::uint32_t unknown : {0u, 174u, 0xFFFFFFFFu})
    {
        bytes block;
        add_u32(block, 3);
        add_u32(block, unknown);
        // Read as the next id, not as a body of the unknown one.
        add_u32(block, 42);
        add_u32(block, 5);
        c_server_to_client_event_list list = read_list(block);
        ASSERT_EQ(list.size(), 1u) << unknown;
        EXPECT_EQ(event_at<c_server_to_client_event_remove_vehicle>(list, 0).vehicle_id, 5u);
    }
}

TEST(EventList, HugeCountOnAShortBlockReturnsAtOnce)
{
    bytes block;
    // The loop has to stop when the block runs out, since following the count would mean over four
    // billion rounds.
    add_u32(block, 0xFFFFFFFF);
    add_u32(block, 9);
    // Two stray bytes: fewer than an id.
    block.push_back(9);
    block.push_back(0);
    const c_server_to_client_event_list list = read_list(block);
    // The stray bytes are too few for an id and must not become an event of their own.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0)->type_id, 9u);
}

TEST(EventList, BodyCutShortKeepsItsDefaults)
{
    bytes block;
    add_u32(block, 1);
    add_u32(block, 1);
    add_text(block, "hello");
    // The sender name's length says 4, but only 2 bytes follow.
    block.insert(block.end(), {4, 0, 'B', 'o'});
    // A text that is cut short keeps the bytes that were there, here "Bo" out of a claimed length
    // of 4.
    c_server_to_client_event_list list = read_list(block);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(event_at<c_server_to_client_event_chat_message>(list, 0).message, "hello");
    EXPECT_EQ(event_at<c_server_to_client_event_chat_message>(list, 0).sender_name, "Bo");

    bytes cut;
    add_u32(cut, 1);
    add_u32(cut, 42);
    // Three of the four bytes of a number. Unlike the text, the number takes none of them and
    // stays at 0.
    cut.insert(cut.end(), {1, 2, 3});
    c_server_to_client_event_list short_list = read_list(cut);
    ASSERT_EQ(short_list.size(), 1u);
    EXPECT_EQ(event_at<c_server_to_client_event_remove_vehicle>(short_list, 0).vehicle_id, 0u);
}

TEST(EventList, WritingIntoAFullBufferNeverPassesItsLimit)
{
    c_server_to_client_event_list list;
    for (int i = 0; i < 10; ++i)
    {
        list.push_back(vx_make_owned<c_server_to_client_event_remove_vehicle>());
    }
    bytes out;
    // The count takes 4 bytes and each event 8, so three events end at 28 and the fourth's id no
    // longer fits within 30.
    vx_binary_stream stream(vx_binary_output{out, 30});
    serialise_event_list(list, stream);
    EXPECT_TRUE(stream.overrun());
    EXPECT_LE(out.size(), 30u);
    // What was written reads back as far as it goes.
    EXPECT_EQ(read_list(out).size(), 3u);
}

TEST(EventList, TableMakesTheKindsItHasAndNothingElse)
{
    const bytes empty;
    // The range goes one past either end of the ids, so unknown ids are tried too.
    for (std::uint32_t id = 0; id <= server_to_client_event_type_count + 1; ++id)
    {
        vx_binary_stream stream(empty);
        vx_owned_ptr<c_server_to_client_event> event = make_server_to_client_event(id, stream);
        // Ids without a kind give null and are passed over. For the rest, the event made must
        // carry the id it was asked for.
        if (event)
        {
            EXPECT_EQ(event->type_id, id);
            // Sixteen kinds keep an empty traffic label.
            static constexpr std::array<std::uint32_t, 16> unlabelled{29,  40,  57,  58,  73,  108, 109, 110,
                                                                      111, 112, 119, 122, 123, 124, 125, 155};
            const bool has_label = std::find(unlabelled.begin(), unlabelled.end(), id) == unlabelled.end();
            // Checked in both directions: a listed kind must have no label, and an unlisted one
            // must have one.
            EXPECT_EQ(std::string_view(server_to_client_event_label(id)).empty(), !has_label) << id;
        }
    }
    EXPECT_STREQ(server_to_client_event_label(1), "chat_message");
    EXPECT_STREQ(server_to_client_event_label(42), "remove_vehicle");
    // EXPECT_STREQ tells a null pointer from an empty string, so an unknown id has to give a real
    // empty text.
    EXPECT_STREQ(server_to_client_event_label(0), "");
    EXPECT_STREQ(server_to_client_event_label(174), "");
}

} // namespace
