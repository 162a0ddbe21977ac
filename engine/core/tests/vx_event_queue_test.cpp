#include "engine/core/vx_event_queue.h"

#include "engine/core/vx_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{

// A small family like the game's events: deleted through the base.
struct base_event
{
    virtual ~base_event() = default;
    [[nodiscard]] virtual std::uint32_t get_type() const { return 0; }
};

struct text_event final : base_event
{
    text_event(std::uint32_t id, int& live) : id(id), text("payload owned by the event"), live(live)
    {
        ++live;
    }
    ~text_event() override { --live; }
    [[nodiscard]] std::uint32_t get_type() const override { return 7; }

    std::uint32_t id;
    vx_string text;
    int& live;
};

TEST(VxEventQueue, DerivedEventsAreOwnedAndDeletedThroughTheBase)
{
    int live = 0;
    vx_owned_ptr<base_event> holder;
    {
        vx_event_queue<base_event> queue;
        for (std::uint32_t i = 0; i < 5; ++i)
        {
            queue.push(vx_make_owned<text_event>(i, live));
        }
        EXPECT_EQ(live, 5);

        ASSERT_TRUE(queue.pop(holder));
        EXPECT_EQ(holder->get_type(), 7u);
        EXPECT_EQ(static_cast<text_event&>(*holder).id, 0u);

        // The next pop deletes what the holder had.
        ASSERT_TRUE(queue.pop(holder));
        EXPECT_EQ(static_cast<text_event&>(*holder).id, 1u);
        EXPECT_EQ(live, 4);
    }
    // The queue took the three it still held with it; the holder keeps its own.
    EXPECT_EQ(live, 1);
    holder.destroy();
    EXPECT_EQ(live, 0);
}

TEST(VxEventQueue, FailedPopLeavesTheHoldersEventAlive)
{
    int live = 0;
    vx_event_queue<base_event> queue;
    vx_owned_ptr<base_event> holder = vx_make_owned<text_event>(9u, live);
    EXPECT_FALSE(queue.pop(holder));
    ASSERT_TRUE(holder);
    EXPECT_EQ(static_cast<text_event&>(*holder).id, 9u);
    EXPECT_EQ(live, 1);
}

TEST(VxEventQueue, PushersOnSeveralThreadsLoseNothingAndKeepTheirOwnOrder)
{
    constexpr std::uint32_t per_thread = 500;
    std::vector<std::uint32_t> received;
    {
        vx_event_queue<base_event> queue;
        struct numbered final : base_event
        {
            explicit numbered(std::uint32_t value) : value(value) {}
            std::uint32_t value;
        };
        std::vector<std::thread> pushers;
        for (std::uint32_t t = 0; t < 3; ++t)
        {
            pushers.emplace_back(
                [&queue, t]
                {
                    for (std::uint32_t i = 0; i < per_thread; ++i)
                    {
                        queue.push(vx_make_owned<numbered>(t * per_thread + i));
                    }
                });
        }
        vx_owned_ptr<base_event> holder;
        while (received.size() < 3 * per_thread)
        {
            if (queue.pop(holder))
            {
                received.push_back(static_cast<numbered&>(*holder).value);
            }
        }
        for (std::thread& pusher : pushers)
        {
            pusher.join();
        }
        EXPECT_FALSE(queue.pop(holder));
    }
    // Each pusher's events arrive in the order it pushed them.
    std::uint32_t next[3] = {0, per_thread, 2 * per_thread};
    for (std::uint32_t value : received)
    {
        const std::uint32_t t = value / per_thread;
        EXPECT_EQ(value, next[t]);
        next[t] = value + 1;
    }
}

} // namespace
