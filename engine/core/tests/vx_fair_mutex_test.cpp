#include "engine/core/vx_fair_mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

TEST(VxFairMutex, ServesWaitersInTheOrderTheyDrewTickets)
{
    constexpr int waiters = 6;
    vx_fair_mutex mutex;
    std::vector<int> order;

    vx_fair_mutex::guard holder = mutex.lock();
    std::vector<std::thread> threads;
    for (int id = 0; id < waiters; ++id)
    {
        threads.emplace_back(
            [&mutex, &order, id]
            {
                vx_fair_mutex::guard guard = mutex.lock();
                order.push_back(id);
            });
        // Start the next thread only once this one has drawn its ticket.
        while (mutex.queue_length() != static_cast<std::uint32_t>(id + 2))
        {
            std::this_thread::yield();
        }
    }
    holder.unlock();
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mutex.queue_length(), 0u);
}

TEST(VxFairMutex, ExcludesOtherHolders)
{
    constexpr int threads_count = 4;
    constexpr int rounds = 5000;
    vx_fair_mutex mutex;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_count; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < rounds; ++i)
                {
                    vx_fair_mutex::guard guard = mutex.lock();
                    counter = counter + 1;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(counter, threads_count * rounds);
}

TEST(VxFairMutex, GuardReleasesOnce)
{
    vx_fair_mutex mutex;
    vx_fair_mutex::guard guard = mutex.lock();
    vx_fair_mutex::guard moved = std::move(guard);
    EXPECT_FALSE(guard.holds_lock()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved.holds_lock());
    guard.unlock();
    EXPECT_EQ(mutex.queue_length(), 1u);
    moved.unlock();
    moved.unlock();
    EXPECT_EQ(mutex.queue_length(), 0u);

    // Still usable: a double release did not skip a ticket.
    vx_fair_mutex::guard again = mutex.lock();
    EXPECT_EQ(mutex.queue_length(), 1u);
}

} // namespace
