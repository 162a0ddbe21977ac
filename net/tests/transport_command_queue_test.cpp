#include "net/transport/transport_events.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{

// A send command carrying `mark` as its one data byte.
template <typename Command>
Command marked_command(std::uint8_t mark)
{
    Command command;
    command.data = vx_array<std::uint8_t>(1);
    command.data.at(0) = mark;
    return command;
}

template <typename Command>
std::uint8_t mark_of(const Command& command)
{
    return command.data.size() == 1 ? command.data.at(0) : 0;
}

} // namespace

struct command_queue_names
{
    template <typename Command>
    static std::string GetName(int)
    {
        return std::is_same_v<Command, host_send_command> ? "HostCommands" : "ClientCommands";
    }
};

template <typename Command>
class TransportCommandQueue : public ::testing::Test
{
};

using command_types = ::testing::Types<host_send_command, client_send_command>;
TYPED_TEST_SUITE(TransportCommandQueue, command_types, command_queue_names);

// Commands leave in the order pushed whether taken one at a time or all at once, and a record
// passed back to pop is reused.
TYPED_TEST(TransportCommandQueue, PopAndTakeAllKeepThePushedOrder)
{
    transport_command_queue<TypeParam> queue;
    for (std::uint8_t mark = 1; mark <= 5; ++mark)
    {
        queue.push(marked_command<TypeParam>(mark));
    }
    vx_owned_ptr<TypeParam> holder;
    ASSERT_TRUE(queue.pop(holder));
    const TypeParam* record = holder.get();
    EXPECT_EQ(mark_of(*holder), 1);
    ASSERT_TRUE(queue.pop(holder));
    EXPECT_EQ(holder.get(), record);
    EXPECT_EQ(mark_of(*holder), 2);
    queue.push(marked_command<TypeParam>(6));
    EXPECT_EQ(queue.size(), 4u);

    std::vector<TypeParam> taken;
    queue.take_all(taken);
    std::vector<std::uint8_t> marks;
    for (const TypeParam& command : taken)
    {
        marks.push_back(mark_of(command));
    }
    EXPECT_EQ(marks, (std::vector<std::uint8_t>{3, 4, 5, 6}));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.pop(holder));

    // The emptied list goes back for the next swap and keeps its block when small.
    transport_command_queue<TypeParam>::clear(taken);
    EXPECT_TRUE(taken.empty());
    EXPECT_GT(taken.capacity(), 0u);
    queue.push(marked_command<TypeParam>(7));
    queue.take_all(taken);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(mark_of(taken.front()), 7);
}

// A list grown past the kept size gives its block back once emptied.
TYPED_TEST(TransportCommandQueue, LargeListGivesItsBlockBack)
{
    transport_command_queue<TypeParam> queue;
    const std::size_t many = transport_command_queue<TypeParam>::kept_commands + 1;
    for (std::size_t i = 0; i < many; ++i)
    {
        queue.push(TypeParam{});
    }
    std::vector<TypeParam> taken;
    queue.take_all(taken);
    EXPECT_EQ(taken.size(), many);
    transport_command_queue<TypeParam>::clear(taken);
    EXPECT_EQ(taken.capacity(), 0u);
}

// An empty queue is seen without the lock: commands pushed from another thread while the
// network thread takes and pops arrive all, once each, in order.
TYPED_TEST(TransportCommandQueue, CommandsPushedFromAnotherThreadArriveOnceInOrder)
{
    transport_command_queue<TypeParam> queue;
    constexpr std::uint32_t count = 20000;
    std::thread producer(
        [&]
        {
            for (std::uint32_t i = 0; i < count; ++i)
            {
                queue.push(marked_command<TypeParam>(static_cast<std::uint8_t>(i % 251 + 1)));
            }
        });
    std::uint32_t seen = 0;
    bool in_order = true;
    std::vector<TypeParam> taken;
    vx_owned_ptr<TypeParam> holder;
    auto check = [&](const TypeParam& command)
    {
        in_order = in_order && mark_of(command) == seen % 251 + 1;
        ++seen;
    };
    // Takes and pops in turn; check() counts what arrives.
    bool take = true;
    while (seen < count)
    {
        if (take)
        {
            queue.take_all(taken);
            for (const TypeParam& command : taken)
            {
                check(command);
            }
            transport_command_queue<TypeParam>::clear(taken);
        }
        else if (queue.pop(holder))
        {
            check(*holder);
        }
        take = !take;
    }
    producer.join();
    EXPECT_EQ(seen, count);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.pop(holder));
}
