// Every server-to-client event kind: filled, written in one list, read back and compared.

#include "net/messages/server_to_client_events.h"
#include "net/tests/message_kind_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;
using event_row = message_kind_row<c_server_to_client_event>;

// The table is built on the first call and kept in a static local, so both tests walk the same
// rows in the same order. That order matters: the round-trip test pairs row number i with element
// i of the list it reads back.
const std::vector<event_row>& event_rows()
{
    static const std::vector<event_row> rows =
        message_kind_rows<c_server_to_client_event>(server_to_client_events{});
    return rows;
}

TEST(EventRoundTrip, EveryKindComesBackWithEveryField)
{
    // The seed is fixed, so a failing run fills in the same values when it is repeated.
    message_body_filler filler(1234);
    c_server_to_client_event_list list;
    std::vector<bytes> bodies;
    for (const event_row& row : event_rows())
    {
        auto event = row.make();
        row.fill(filler, *event);
        // The body bytes are kept before the event is moved into the list. After the move the
        // local pointer no longer owns an event to write from.
        bodies.push_back(row.body(*event));
        list.push_back(std::move(event));
    }
    ASSERT_EQ(list.size(), server_to_client_events::size);

    bytes block;
    vx_binary_stream writer(vx_binary_output{block});
    serialise_event_list(list, writer);
    ASSERT_FALSE(writer.overrun());

    c_server_to_client_event_list back;
    vx_binary_stream reader(block);
    serialise_event_list(back, reader);
    // Nothing may be left over. A kind that read fewer bytes than it wrote would shift each event
    // after it.
    EXPECT_EQ(reader.bytes_left(), 0u);
    ASSERT_EQ(back.size(), list.size());

    std::uint32_t i = 0;
    for (const event_row& row : event_rows())
    {
        // A failed ASSERT returns from the function it stands in. Inside this lambda it ends the
        // check of one row, so the null or wrongly typed event is not used, while ++i still runs
        // and the next row is compared with its own body.
        [&]
        {
            c_server_to_client_event* event = back.at(i).get();
            ASSERT_TRUE(row.is_kind(event)) << row.kind_id;
            EXPECT_EQ(row.body(*event), bodies[i]) << row.label;
        }();
        ++i;
    }
}

TEST(EventRoundTrip, KindsAreInTypeIdOrderAndEachIdHasItsKind)
{
    std::uint32_t previous = 0;
    for (const event_row& row : event_rows())
    {
        SCOPED_TRACE(row.kind_id);
        // Strictly greater also rules out a repeated id, and starting from 0 rules out id 0.
        EXPECT_GT(row.kind_id, previous);
        previous = row.kind_id;
        // With no input the event is made from its id alone, so the checks below are about its
        // type and label, not its fields.
        vx_binary_stream empty(std::span<const std::uint8_t>{});
        auto event = make_server_to_client_event(row.kind_id, empty);
        if (!event)
        {
            ADD_FAILURE() << "no event made";
            continue;
        }
        EXPECT_EQ(event->type_id, row.kind_id);
        EXPECT_TRUE(row.is_kind(event.get()));
        EXPECT_STREQ(server_to_client_event_label(row.kind_id), row.label);
    }
}

} // namespace
