// A character's health after a hit stays within 0 and its maximum, whatever the hit; a press point
// that is not finite is refused before it is relayed.

#include "server/requests/request_value_ranges.h"

#include "net/messages/client_to_server_requests.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

// Runs two functions of the range code on small tables of values, with no server or session: the
// health left after a hit, and the check on a vehicle button's press point.
TEST(HealthAfterDamage, SaturatesWithinNoHealthAndTheMaximum)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Health is first brought into 0 to the maximum, then reduced: 250 of 100 hit for 10 gives 90.
    // A NaN health counts as 0, a NaN maximum sets no cap, and a negative, infinite or NaN amount
    // takes nothing off.
    const struct
    {
        float health, max_health, amount, expected;
    } cases[] = {
        {100.0f, 100.0f, 30.0f, 70.0f},    {100.0f, 100.0f, 3.0e38f, 0.0f},
        {-3.0e38f, 100.0f, 3.0e38f, 0.0f}, {100.0f, 100.0f, inf, 100.0f},
        {100.0f, 100.0f, nan, 100.0f},     {100.0f, 100.0f, -50.0f, 100.0f},
        {250.0f, 100.0f, 10.0f, 90.0f},    {-inf, 100.0f, 1.0f, 0.0f},
        {nan, 100.0f, 1.0f, 0.0f},         {40000.0f, 40000.0f, 100.0f, 39900.0f},
        {50.0f, nan, 10.0f, 40.0f},
    };
    // Exact comparison works as these results are whole numbers; a NaN result would fail, being
    // equal to nothing.
    for (const auto& c : cases)
        EXPECT_EQ(health_after_damage(c.health, c.max_health, c.amount), c.expected)
            << c.health << " " << c.max_health << " " << c.amount;
}

TEST(PressPointRange, APointNotFiniteIsRefused)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const c_request_value_range_row* row =
        request_value_range_row(c_client_to_server_request_use_vehicle_button::kind_id);
    ASSERT_NE(row, nullptr);
    // The 5000 case is finite, so the row must check distance as well as finiteness.
    const struct
    {
        vx_vec3 point;
        bool refused;
    } cases[] = {
        {{0.25f, 0.1f, 0.125f}, false}, {{nan, 0.0f, 0.0f}, true},     {{0.0f, inf, 0.0f}, true},
        {{0.0f, 0.0f, -inf}, true},     {{0.0f, 0.0f, 5000.0f}, true},
    };
    for (const auto& c : cases)
    {
        c_client_to_server_request_use_vehicle_button request;
        request.position = c.point;
        EXPECT_EQ(row->problem(request) != nullptr, c.refused)
            << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

} // namespace
