// What all add-ons may send one player: a burst, then the rate, each player on its own.

#include "scripting/addon_player_output_budget.h"

#include <gtest/gtest.h>

namespace
{

using budget = addon_player_output_budget;

TEST(AddonPlayerOutputBudget, ABurstThenTheRateForEachPlayerApart)
{
    budget output;
    // The burst goes at once; a byte more waits until the bucket leaks.
    EXPECT_TRUE(output.take(3, budget::burst_bytes, 1000));
    EXPECT_FALSE(output.take(3, 1, 1000));
    // Another player is untouched.
    EXPECT_TRUE(output.take(4, budget::burst_bytes, 1000));
    // A second later the rate's bytes fit again, and no more.
    EXPECT_TRUE(output.take(3, budget::bytes_per_second, 2000));
    EXPECT_FALSE(output.take(3, 64, 2000));
    EXPECT_EQ(output.room(3, 2000), 0u);
    EXPECT_EQ(output.room(3, 2500), budget::bytes_per_second / 2);
    // More than the burst never goes; an idle player has its whole burst again.
    EXPECT_FALSE(output.take(5, budget::burst_bytes + 1, 0));
    EXPECT_EQ(output.room(4, 1000 + 60'000), budget::burst_bytes);
    // A clock that goes back leaks nothing and breaks nothing.
    EXPECT_FALSE(output.take(3, 1, 10));
}

TEST(AddonPlayerOutputBudget, OverManyTicksThePlayerGetsTheRate)
{
    budget output;
    std::uint64_t sent = 0;
    // 60 ticks a second for ten seconds, each offering 16 KiB.
    for (std::uint64_t tick = 0; tick < 600; ++tick)
    {
        const std::uint64_t now = tick * 1000 / 60;
        for (int call = 0; call < 16; ++call)
            sent += output.take(7, 1024, now) ? 1024 : 0;
    }
    const std::uint64_t most = budget::burst_bytes + 10 * budget::bytes_per_second;
    EXPECT_LE(sent, most);
    EXPECT_GE(sent, most - 2 * 1024);
}

TEST(AddonPlayerOutputBudget, FullBucketsOfPlayersWhoLeftAreSwept)
{
    budget output;
    for (std::uint16_t peer = 1; peer <= 1000; ++peer)
        EXPECT_TRUE(output.take(peer, 1024, peer * 100u));
    // Those still spending keep their state after the sweeps.
    EXPECT_LT(output.room(1000, 100'000), budget::burst_bytes);
}

} // namespace
