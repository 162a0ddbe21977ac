/*
 * Checks two ways of drawing random numbers: functions that advance a seed the caller holds, and
 * functions that advance a state kept per thread. Both run the same sequence, so a scope over the
 * state 7 yields what random_lcg_next yields from the seed 7. The cases set a known seed, draw,
 * and compare with literal values, a replay or the extremes of many draws. Where another thread
 * writes results by reference, it is joined before they are read.
 */
#include "engine/core/random.h"
#include "engine/core/random_state_scope.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>

namespace
{

TEST(RandomLcg, FirstValuesFromSeedZero)
{
    std::uint32_t seed = 0;
    // One step turns the seed 0 into 2531011, and the value is its upper part: 2531011 / 65536 is
    // 38, remainder dropped.
    EXPECT_EQ(random_lcg_next(seed), 38u);
    EXPECT_EQ(seed, 2531011u);
    EXPECT_EQ(random_lcg_next(seed), 7719u);
    EXPECT_EQ(random_lcg_next(seed), 21238u);
}

std::array<std::uint32_t, 3> first_three()
{
    // A braced list evaluates its elements left to right, so the array holds the draws in sequence
    // order.
    return {random_next(), random_next(), random_next()};
}

TEST(RandomThread, EveryThreadStartsFromOne)
{
    const std::array<std::uint32_t, 3> expected = {41, 18467, 6334};
    random_seed(777); // this thread's state must not leak into new threads
    for (int i = 0; i < 2; ++i)
    {
        std::array<std::uint32_t, 3> values{};
        // A new thread in each round that never seeds itself, so its values show the state a
        // thread begins with.
        std::thread thread([&values] { values = first_three(); });
        thread.join();
        EXPECT_EQ(values, expected);
    }
    random_seed(1);
    EXPECT_EQ(first_three(), expected);
}

TEST(RandomThread, IntRange)
{
    struct Case
    {
        std::uint16_t lo;
        std::uint16_t hi;
        std::int32_t min;
        std::int32_t max;
    };
    // The upper bound is left out: 0 to 10 yields 0 to 9. A lo of 0xFFFF has to come back as
    // 65535, not as -1.
    const Case cases[] = {
        {0, 10, 0, 9},
        {100, 103, 100, 102},
        {5, 5, 5, 5}, // empty range: lo, no division by zero
        {9, 4, 9, 9}, // reversed: lo
        {0xFFFF, 0, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        random_seed(3);
        std::set<std::int32_t> seen;
        for (int i = 0; i < 2000; ++i)
        {
            seen.insert(random_int_range(c.lo, c.hi));
        }
        // The set is ordered, so its ends are the smallest and largest draw; both limits must be
        // reached and neither passed.
        EXPECT_EQ(*seen.begin(), c.min);
        EXPECT_EQ(*seen.rbegin(), c.max);
    }
}

TEST(RandomThread, EveryCallDrawsOneValue)
{
    random_seed(11);
    // The result is fixed at 5, yet one value must be used up, or a seeded sequence would shift
    // with the bounds a caller passes.
    random_int_range(5, 5);
    const std::uint32_t after_empty_range = random_next();
    random_seed(11);
    random_next();
    EXPECT_EQ(random_next(), after_empty_range);
}

// Work run on another thread takes this thread's state and hands back how many values it drew;
// skipping that many leaves this thread where drawing them here would have.
TEST(RandomThread, AStateTakenElsewhereAndItsDrawsSkippedHereContinueTheSameSequence)
{
    random_seed(29);
    (void)random_float(0.0f, 1.0f);
    const std::uint32_t start = random_state();
    std::uint64_t drawn = 0;
    std::uint32_t there = 0;
    std::thread other(
        [&]
        {
            random_seed(start);
            const std::uint64_t before = random_draws();
            (void)random_int_range(0, 9);
            (void)random_float(-1.0f, 1.0f);
            (void)random_next();
            drawn = random_draws() - before;
            // A fourth draw, after the count is taken: the value this thread must produce once it
            // has skipped three.
            there = random_next();
        });
    other.join();
    EXPECT_EQ(drawn, 3u);
    EXPECT_EQ(random_state(), start) << "the other thread's draws leave this one alone";
    random_skip(drawn);
    EXPECT_EQ(random_next(), there);
}

// Work with a state of its own draws from it in a scope and leaves the thread's sequence and
// count as they were; the next scope goes on from where the last one left the work's state.
TEST(RandomThread, AScopeDrawsFromItsOwnStateAndGivesTheThreadItsOwnBack)
{
    random_seed(41);
    (void)random_next();
    const std::uint32_t thread_state = random_state();
    const std::uint64_t thread_draws = random_draws();
    std::uint32_t own = 7;
    std::uint32_t expected = 7;
    std::array<std::uint32_t, 4> drawn{};
    for (int round = 0; round < 2; ++round)
    {
        // Built and destroyed in each round, so own has to carry the state across: round 0 fills
        // slots 0 and 1, round 1 slots 2 and 3.
        random_state_scope scope(own);
        drawn[round * 2] = random_next();
        drawn[round * 2 + 1] = random_next();
    }
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], random_lcg_next(expected)) << i;
    EXPECT_EQ(own, expected);
    EXPECT_EQ(random_state(), thread_state);
    EXPECT_EQ(random_draws(), thread_draws);
}

TEST(RandomLcg, InclusiveRanges)
{
    struct Case
    {
        bool is_signed;
        std::int32_t lo;
        std::int32_t hi;
        std::int32_t min;
        std::int32_t max;
    };
    // Here hi can be drawn, unlike in random_int_range: 0 to 3 yields 3 as well. Reversed bounds
    // give lo.
    const Case cases[] = {
        {false, 5, 5, 5, 5},
        {false, 0, 3, 0, 3},
        {false, 7, 2, 7, 7},
        {true, -3, 3, -3, 3},
        {true, -5, -5, -5, -5},
        {true, 2, -2, 2, 2},
        {true, -32768, -32767, -32768, -32767},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        std::uint32_t seed = 0;
        std::set<std::int32_t> seen;
        for (int i = 0; i < 2000; ++i)
        {
            seen.insert(c.is_signed ? random_lcg_i16_range(seed, static_cast<std::int16_t>(c.lo),
                                                           static_cast<std::int16_t>(c.hi))
                                    : random_lcg_u16_range(seed, static_cast<std::uint16_t>(c.lo),
                                                           static_cast<std::uint16_t>(c.hi)));
        }
        EXPECT_EQ(*seen.begin(), c.min);
        EXPECT_EQ(*seen.rbegin(), c.max);
    }
}

TEST(RandomLcg, FloatsStayBetweenTheirBounds)
{
    std::uint32_t seed = 0;
    EXPECT_EQ(random_float_lcg(seed, 2.5f, 2.5f), 2.5f);
    EXPECT_EQ(seed, 2531011u);
    for (int i = 0; i < 1000; ++i)
    {
        const float value = random_float_lcg(seed, -1.0f, 4.0f);
        EXPECT_GE(value, -1.0f);
        EXPECT_LE(value, 4.0f);
    }
    random_seed(1);
    // The first draw from seed 1 is 41, and a range 32767 wide returns it unscaled.
    EXPECT_EQ(random_float(0.0f, 32767.0f), 41.0f);
}

} // namespace
