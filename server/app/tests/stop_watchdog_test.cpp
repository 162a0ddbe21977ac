// The stop watchdog: after a poke, the end gets its grace; an end that does not come in time
// expires it, one that comes does not, and without a poke nothing ever expires.

#include "server/app/c_stop_watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using std::chrono::milliseconds;

struct watchdog_case
{
    const char* name;
    bool poke;
    // When the end comes after the poke (or the start); none: only at the watchdog's destruction.
    int finish_after_ms;
    bool expires;
};

TEST(StopWatchdog, ExpiresOnlyWhenTheEndMissesItsGrace)
{
    const watchdog_case cases[] = {
        {"stalled end", true, -1, true},
        {"end in time", true, 20, false},
        {"no signal", false, -1, false},
    };
    for (const watchdog_case& c : cases)
    {
        std::atomic<int> expired{0};
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration expired_after{};
        {
            c_stop_watchdog watchdog(milliseconds(150),
                                     [&]
                                     {
                                         expired_after = std::chrono::steady_clock::now() - start;
                                         ++expired;
                                     });
            ASSERT_TRUE(watchdog.running()) << c.name;
            if (c.poke)
            {
                watchdog.poke();
                // A second signal does not start the grace again.
                watchdog.poke();
            }
            if (c.finish_after_ms >= 0)
            {
                std::this_thread::sleep_for(milliseconds(c.finish_after_ms));
                watchdog.finish();
            }
            else
                std::this_thread::sleep_for(milliseconds(400));
        }
        EXPECT_EQ(expired.load(), c.expires ? 1 : 0) << c.name;
        if (c.expires)
        {
            EXPECT_GE(expired_after, milliseconds(150)) << c.name;
            EXPECT_LT(expired_after, milliseconds(400)) << c.name;
        }
    }
}

} // namespace
