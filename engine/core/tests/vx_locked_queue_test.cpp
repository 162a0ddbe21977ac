#include "engine/core/vx_locked_queue.h"

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// A record with a data block of its own that counts the live records (from either thread).
struct counted_record
{
    explicit counted_record(int value, std::atomic<int>& live) : value(value), live(live)
    {
        ++live;
        block.set_count(16);
    }
    counted_record(const counted_record&) = delete;
    counted_record& operator=(const counted_record&) = delete;
    ~counted_record() { --live; }

    int value;
    std::atomic<int>& live;
    vx_array<std::uint8_t> block;
};

template <typename Mutex>
class VxLockedQueue : public ::testing::Test
{
protected:
    using queue_type = vx_locked_queue<counted_record, Mutex>;

    void push_values(queue_type& queue, int from, int to)
    {
        for (int v = from; v < to; ++v)
        {
            queue.push(vx_make_owned<counted_record>(v, live));
        }
    }

    std::atomic<int> live{0};
};

using lock_types = ::testing::Types<std::mutex, vx_fair_mutex>;
TYPED_TEST_SUITE(VxLockedQueue, lock_types);

TYPED_TEST(VxLockedQueue, EmptyPopKeepsTheHoldersRecord)
{
    typename TestFixture::queue_type queue;
    vx_owned_ptr<counted_record> holder = vx_make_owned<counted_record>(7, this->live);
    EXPECT_FALSE(queue.pop(holder));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->value, 7);
    EXPECT_EQ(this->live.load(), 1);
}

TYPED_TEST(VxLockedQueue, VisitWalksAndFillsTheRingInPlace)
{
    typename TestFixture::queue_type queue;
    this->push_values(queue, 0, 3);
    const int sum = queue.visit_items(
        [this](vx_ring_array<vx_owned_ptr<counted_record>>& records)
        {
            int total = 0;
            for (const auto& record : records)
            {
                total = total * 10 + record->value;
            }
            records.push_back(vx_make_owned<counted_record>(3, this->live));
            return total;
        });
    EXPECT_EQ(sum, 12);
    EXPECT_EQ(queue.size(), 4u);
    vx_owned_ptr<counted_record> holder;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(queue.pop(holder));
        EXPECT_EQ(holder->value, i);
    }
}

TYPED_TEST(VxLockedQueue, RingGrowsAndShrinksByHalvesAndIsFreedWhenEmpty)
{
    typename TestFixture::queue_type queue;
    vx_owned_ptr<counted_record> holder;
    EXPECT_EQ(queue.capacity(), 0u);
    this->push_values(queue, 0, 64);
    EXPECT_EQ(queue.capacity(), 64u);

    // Popping replaces (deletes) the holder's previous record each time.
    for (int i = 0; i < 32; ++i)
    {
        ASSERT_TRUE(queue.pop(holder));
        EXPECT_EQ(holder->value, i);
    }
    EXPECT_EQ(queue.size(), 32u);
    EXPECT_EQ(queue.capacity(), 64u);
    EXPECT_EQ(this->live.load(), 33);

    ASSERT_TRUE(queue.pop(holder));
    EXPECT_EQ(queue.size(), 31u);
    EXPECT_EQ(queue.capacity(), 32u);

    // 32 slots are never halved, down to the last record.
    for (int i = 33; i < 63; ++i)
    {
        ASSERT_TRUE(queue.pop(holder));
        EXPECT_EQ(holder->value, i);
        EXPECT_EQ(queue.capacity(), 32u);
    }
    ASSERT_TRUE(queue.pop(holder));
    EXPECT_EQ(holder->value, 63);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.capacity(), 0u);
    EXPECT_EQ(this->live.load(), 1);
}

TYPED_TEST(VxLockedQueue, KeepsPushOrderAcrossGrowthAndShrink)
{
    typename TestFixture::queue_type queue;
    vx_owned_ptr<counted_record> holder;
    std::vector<int> popped;
    auto pop_n = [&](int n)
    {
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE(queue.pop(holder));
            popped.push_back(holder->value);
        }
    };
    // Wrap the ring before it grows, then shrink it while it is wrapped.
    this->push_values(queue, 0, 20);
    pop_n(15);
    this->push_values(queue, 20, 47); // 32 queued, head in the middle of the block
    this->push_values(queue, 47, 100);
    EXPECT_EQ(queue.capacity(), 128u);
    pop_n(40);
    EXPECT_EQ(queue.capacity(), 64u);
    this->push_values(queue, 100, 110);
    pop_n(55);
    EXPECT_FALSE(queue.pop(holder));

    std::vector<int> expected;
    for (int v = 0; v < 110; ++v)
    {
        expected.push_back(v);
    }
    EXPECT_EQ(popped, expected);
}

TYPED_TEST(VxLockedQueue, RecordsStillQueuedAreDeletedWithTheQueue)
{
    {
        typename TestFixture::queue_type queue;
        this->push_values(queue, 0, 40);
        vx_owned_ptr<counted_record> holder;
        ASSERT_TRUE(queue.pop(holder));
        EXPECT_EQ(this->live.load(), 40);
    }
    EXPECT_EQ(this->live.load(), 0);
}

TYPED_TEST(VxLockedQueue, OnePusherAndOnePopperSeeEveryRecordInOrder)
{
    constexpr int count = 20000;
    typename TestFixture::queue_type queue;
    std::thread pusher([&] { this->push_values(queue, 0, count); });

    std::vector<int> popped;
    vx_owned_ptr<counted_record> holder;
    while (static_cast<int>(popped.size()) < count)
    {
        if (queue.pop(holder))
        {
            popped.push_back(holder->value);
        }
        else
        {
            std::this_thread::yield();
        }
    }
    pusher.join();
    holder.destroy();

    bool in_order = true;
    for (int i = 0; i < count; ++i)
    {
        in_order = in_order && popped[static_cast<std::size_t>(i)] == i;
    }
    EXPECT_TRUE(in_order);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(this->live.load(), 0);
}

} // namespace
