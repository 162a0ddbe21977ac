/*
 * Compares thread names, ids, priorities and core counts with what Linux itself reports through
 * /proc, getpid, getpriority and CPU masks. Names, priority and affinity are changed only inside
 * short-lived threads, so the test runner's own thread keeps its state. Those threads write their
 * results to captured locals, which are read only after join; that order is what makes the plain
 * variables free of races.
 */
#include "engine/platform/threads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{

std::string comm_of_current_thread()
{
    // The kernel ends the name with a newline, which getline drops; a file that cannot be opened
    // gives an empty string.
    std::ifstream in("/proc/self/task/" + std::to_string(platform::current_thread_id()) + "/comm");
    std::string line;
    std::getline(in, line);
    return line;
}

struct name_case
{
    const char* given;
    const char* kept;
};

TEST(PlatformThreads, NamesAreVisibleAndCutToTheSystemLimit)
{
    // The limit is 15 bytes. In the last row the text before the accented character takes 14, so
    // its two bytes would be the 15th and 16th, and a plain cut would keep half of it.
    const name_case cases[] = {
        {"network", "network"},
        {"vehicle_save", "vehicle_save"},
        {"exactly_15_char", "exactly_15_char"},
        {"a_name_longer_than_fifteen", "a_name_longer_t"},
        // A two-byte character across the limit is dropped whole.
        {"fourteen_bytes\xC3\xA9", "fourteen_bytes"},
    };
    for (const auto& c : cases)
    {
        std::string seen_comm;
        std::string seen_name;
        bool ok = false;
        std::thread t(
            [&]
            {
                ok = platform::set_current_thread_name(c.given);
                seen_comm = comm_of_current_thread();
                seen_name = platform::current_thread_name();
            });
        t.join();
        EXPECT_TRUE(ok) << c.given;
        EXPECT_EQ(seen_comm, c.kept) << c.given;
        EXPECT_EQ(seen_name, c.kept) << c.given;
    }
}

TEST(PlatformThreads, FallbackNamingAlsoNamesTheThread)
{
    std::string seen;
    std::thread t(
        [&]
        {
            // This call returns nothing, so the kernel's own record is the evidence that it
            // worked.
            platform::set_current_thread_name_fallback("fallback_name_too_long");
            seen = comm_of_current_thread();
        });
    t.join();
    EXPECT_EQ(seen, "fallback_name_t");
}

TEST(PlatformThreads, ThreadIdsDifferAndMatchTheSystem)
{
    const auto main_id = platform::current_thread_id();
    std::uint64_t other = 0;
    std::thread t([&] { other = platform::current_thread_id(); });
    t.join();
    EXPECT_NE(main_id, other);
    EXPECT_EQ(main_id, static_cast<std::uint64_t>(getpid())) << "the test runs on the process's first thread";
}

TEST(PlatformThreads, RaisingPriorityTouchesOnlyTheCallingThread)
{
    const auto main_tid = static_cast<id_t>(platform::current_thread_id());
    // Linux takes a thread id here and gives that thread's nice value, not one for the whole
    // process.
    const int main_before = getpriority(PRIO_PROCESS, main_tid);
    int before = 0;
    int after = 0;
    bool raised = false;
    std::thread t(
        [&]
        {
            const auto tid = static_cast<id_t>(platform::current_thread_id());
            before = getpriority(PRIO_PROCESS, tid);
            raised = platform::raise_current_thread_priority();
            after = getpriority(PRIO_PROCESS, tid);
        });
    t.join();
    if (raised)
    {
        // A lower nice value means a higher priority, so a raise must make the number smaller.
        // Whether it is granted depends on the rights of the process, so both outcomes are
        // accepted.
        EXPECT_LT(after, before);
    }
    else
    {
        EXPECT_EQ(after, before) << "a refused request changes nothing";
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, main_tid), main_before);
}

// A thread held to fewer cores than the machine has counts only those (what the pools size
// themselves by when the server runs on a share of the machine).
TEST(PlatformThreads, UsableCoresFollowTheThreadsAffinity)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(platform::usable_core_count(), static_cast<unsigned>(CPU_COUNT(&all)));
    // Core 0 may be outside the mask when the tests themselves run on a share of the machine, so
    // the thread is pinned to the first core that is allowed.
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    unsigned held = 0;
    bool pinned = false;
    std::thread t(
        [&]
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(first, &one);
            // Id 0 means the calling thread, so only this thread is pinned.
            pinned = sched_setaffinity(0, sizeof one, &one) == 0;
            held = platform::usable_core_count();
        });
    t.join();
    // Asserted after the join: leaving the test with a joinable std::thread would end the process.
    ASSERT_TRUE(pinned);
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(platform::usable_core_count(), static_cast<unsigned>(CPU_COUNT(&all)))
        << "the other thread's affinity is its own";
}

} // namespace
