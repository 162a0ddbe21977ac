/*
 * Feeds c_physics_rate_chooser with waits and checks the rate it returns after each post. A post
 * is one add_wait_sample followed by one choose, and the chooser keeps its countdown and its
 * samples between posts, so the phases of a case build on each other. The table covers the
 * adaptive choice; the single tests cover a fixed setting, a setting that is none of the three
 * rates, a chooser without samples and the size of the sample window.
 */
#include "world/scene/c_physics_rate_chooser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace
{

// Milliseconds to the nanoseconds that add_wait_sample takes; a fraction of a nanosecond is
// dropped.
constexpr std::uint64_t ms(double milliseconds)
{
    return static_cast<std::uint64_t>(milliseconds * 1000000.0);
}

// A run of posts, each after one wait of `wait_ns`, and the rate expected before and after the
// last post of the run.
struct phase
{
    std::uint64_t wait_ns;
    int posts;
    std::uint32_t rate_before_last;
    std::uint32_t rate_after;
};

struct rate_case
{
    const char* name;
    std::vector<phase> phases;
};

// Lets GoogleTest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const rate_case& c)
{
    return out << c.name;
}

class PhysicsRateChooserTest : public testing::TestWithParam<rate_case>
{
};

TEST_P(PhysicsRateChooserTest, FollowsTheWaits)
{
    c_physics_rate_chooser chooser;
    int total = 0;
    for (const phase& p : GetParam().phases)
    {
        for (int i = 0; i < p.posts; ++i)
        {
            chooser.add_wait_sample(p.wait_ns);
            const std::uint32_t rate = chooser.choose(0.0f);
            ++total;
            // Together with the check of the last post this pins a change to the exact post: 180
            // after post 1799 and 120 after post 1800. A phase of a single post skips this check.
            if (i == p.posts - 2)
            {
                EXPECT_EQ(rate, p.rate_before_last) << "post " << total;
            }
            if (i == p.posts - 1)
            {
                EXPECT_EQ(rate, p.rate_after) << "post " << total;
            }
            ASSERT_TRUE(rate == 60 || rate == 120 || rate == 180) << rate;
        }
    }
}

// The first change can come after 1800 posts and later ones after 900 more, so 2700 slow posts
// lead from 180 over 120 to 60. A mean of 2.0 ms lowers the rate, 0.2 ms raises it, and 0.7 ms and
// exactly 1.0 ms leave it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRateChooserTest,
    testing::Values(rate_case{"slow_steps_fall_after_1800_then_900",
                              {{ms(2.0), 1800, 180, 120}, {ms(2.0), 900, 120, 60}}},
                    rate_case{"slow_steps_stay_at_the_bottom",
                              {{ms(2.0), 2700, 120, 60}, {ms(2.0), 1800, 60, 60}}},
                    rate_case{"fast_steps_climb_one_level_per_900",
                              {{ms(2.0), 2700, 120, 60}, {ms(0.2), 900, 60, 120}, {ms(0.2), 900, 120, 180}}},
                    rate_case{"fast_steps_stay_at_the_top", {{ms(0.2), 3600, 180, 180}}},
                    rate_case{"waits_between_the_bounds_keep_the_rate",
                              {{ms(2.0), 1800, 180, 120}, {ms(0.7), 1800, 120, 120}}},
                    rate_case{"one_millisecond_exactly_keeps_the_rate", {{ms(1.0), 1800, 180, 180}}}));

// Waits of 5 ms over 2000 posts would lower an adapting rate. With a fixed setting choose returns
// that setting, while the chooser's own rate and countdown stay at their starting values.
TEST(PhysicsRateChooser, FixedSettingWinsAndHoldsTheCountdown)
{
    for (const float setting : {60.0f, 120.0f, 180.0f})
    {
        c_physics_rate_chooser chooser;
        for (int i = 0; i < 2000; ++i)
        {
            chooser.add_wait_sample(ms(5.0));
            ASSERT_EQ(chooser.choose(setting), static_cast<std::uint32_t>(setting));
        }
        EXPECT_EQ(chooser.countdown(), c_physics_rate_chooser::first_countdown);
        EXPECT_EQ(chooser.rate(), 180u);
    }
}

TEST(PhysicsRateChooser, ASettingOutsideTheThreeRatesAdapts)
{
    c_physics_rate_chooser chooser;
    std::uint32_t rate = 0;
    for (int i = 0; i < 1800; ++i)
    {
        chooser.add_wait_sample(ms(2.0));
        rate = chooser.choose(90.0f);
    }
    EXPECT_EQ(rate, 120u);
}

// 5000 posts outlast the first countdown several times over. The mean of an empty window is 0
// rather than the result of a division by zero.
TEST(PhysicsRateChooser, NoSamplesChangeNoRate)
{
    c_physics_rate_chooser chooser;
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(chooser.choose(0.0f), 180u);
    EXPECT_EQ(chooser.mean_wait_ms(), 0.0);
}

TEST(PhysicsRateChooser, KeepsTheLast120Waits)
{
    c_physics_rate_chooser chooser;
    // The first 80 waits are long and the last 120 short. If even one long wait were left, the
    // mean would be (50 + 119 * 0.1) / 120, about 0.52, instead of 0.1.
    for (int i = 0; i < 200; ++i)
        chooser.add_wait_sample(i < 80 ? ms(50.0) : ms(0.1));
    EXPECT_EQ(chooser.samples().size(), c_physics_rate_chooser::sample_capacity);
    // Only the 120 short waits are left.
    EXPECT_NEAR(chooser.mean_wait_ms(), 0.1, 1e-9);
}

} // namespace
