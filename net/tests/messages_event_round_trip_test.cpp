// Every server-to-client event kind: filled, written in one list, read back and compared.

#include "net/messages/server_to_client_events.h"
#include "net/tests/message_body_filler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

TEST(EventRoundTrip, EveryKindComesBackWithEveryField)
{
    message_body_filler filler(1234);
    c_server_to_client_event_list list;
    std::vector<bytes> bodies;
    server_to_client_events::for_each(
        [&]<typename Kind>()
        {
            auto event = vx_make_owned<Kind>();
            filler.fill(*event);
            bodies.push_back(body_bytes(*event));
            list.push_back(std::move(event));
        });
    ASSERT_EQ(list.size(), server_to_client_events::size);

    bytes block;
    vx_binary_stream writer(vx_binary_output{block});
    serialise_event_list(list, writer);
    ASSERT_FALSE(writer.overrun());

    c_server_to_client_event_list back;
    vx_binary_stream reader(block);
    serialise_event_list(back, reader);
    EXPECT_EQ(reader.bytes_left(), 0u);
    ASSERT_EQ(back.size(), list.size());

    std::uint32_t i = 0;
    server_to_client_events::for_each(
        [&]<typename Kind>()
        {
            auto* event = dynamic_cast<Kind*>(back.at(i).get());
            ASSERT_NE(event, nullptr) << Kind::kind_id;
            EXPECT_EQ(body_bytes(*event), bodies[i]) << Kind::label;
            ++i;
        });
}

TEST(EventRoundTrip, KindsAreInTypeIdOrderAndEachIdHasItsKind)
{
    std::uint32_t previous = 0;
    server_to_client_events::for_each(
        [&]<typename Kind>()
        {
            EXPECT_GT(Kind::kind_id, previous);
            previous = Kind::kind_id;
            vx_binary_stream empty(std::span<const std::uint8_t>{});
            auto event = make_server_to_client_event(Kind::kind_id, empty);
            ASSERT_TRUE(event);
            EXPECT_EQ(event->type_id, Kind::kind_id);
            EXPECT_NE(dynamic_cast<Kind*>(event.get()), nullptr);
            EXPECT_STREQ(server_to_client_event_label(Kind::kind_id), Kind::label);
        });
}

} // namespace
