// The strength rule on plain endpoints: distance, the sea, and reaches that are no reach at all.

#include "vehicle/components/radio_links_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Both ends of a link come from here, so they share the present flag and channel 1 and differ just
// in position, range and power.
link_endpoint endpoint(const vx_vec3d& position, float range, float power)
{
    link_endpoint e;
    e.position = position;
    e.flags = link_endpoint_flag_present;
    e.channel = 1;
    e.range = range;
    e.power = power;
    return e;
}

// Strength falls off in a straight line, 1 - distance / r: 500 m of a 1000 m reach leaves 0.5.
// Under water r shrinks to 250, so about 100.5 m leaves roughly 0.6. A range of inf counts as 0,
// which gives r = 500 and 0.5 at 250 m.
TEST(radio_links_update, strength_keeps_to_finite_reaches)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct strength_case
    {
        const char* name;
        vx_vec3d other;
        float range;
        float power;
        float strength;
    };
    // The listener at the origin with range 500 and power 1; r = (500 + range) x power.
    const std::vector<strength_case> cases{
        {"r 1000 at 500 m", {500.0, 0.0, 0.0}, 500.0f, 1.0f, 0.5f},
        {"r 1000 at 900 m", {900.0, 0.0, 0.0}, 500.0f, 1.0f, 0.1f},
        {"r 1000 at 1000 m: none", {1000.0, 0.0, 0.0}, 500.0f, 1.0f, 0.0f},
        {"10 m under water: a quarter of the reach",
         {0.0, -10.0, 100.0},
         500.0f,
         1.0f,
         1.0f - static_cast<float>(std::sqrt(10100.0)) / 250.0f},
        {"power 0: no reach", {1.0, 0.0, 0.0}, 500.0f, 0.0f, 0.0f},
        {"power above 1 reads 1", {500.0, 0.0, 0.0}, 500.0f, 3.0f, 0.5f},
        {"power not a number reads 0", {1.0, 0.0, 0.0}, 500.0f, nan, 0.0f},
        {"range not finite reads 0", {250.0, 0.0, 0.0}, inf, 1.0f, 0.5f},
        {"both at one place with no reach", {0.0, 0.0, 0.0}, -500.0f, 1.0f, 0.0f},
    };
    for (const strength_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const link_endpoint listener = endpoint({}, 500.0f, 1.0f);
        const link_endpoint source = endpoint(c.other, c.range, c.power);
        const float strength = link_endpoint_strength(listener, source);
        // This has to come before the clamp below. With a reach of 0 a plain division could give
        // minus infinity, which std::max would turn into the expected 0.
        ASSERT_TRUE(std::isfinite(strength));
        // Past the reach the raw value may be negative, and the clamp counts that as no link.
        EXPECT_NEAR(std::max(strength, 0.0f), c.strength, 1e-5f);
    }
}

} // namespace
