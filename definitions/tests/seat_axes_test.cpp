#include "definitions/c_component_definition.h"
#include "definitions/tests/captured_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Seat axes from a file: a singular frame falls back to the defaults with one line naming the
// file; usable axes are normalised.
TEST(SeatAxes, SingularAxesFallBackToTheDefaultsWithOneLine)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct row
    {
        const char* name;
        vx_vec3 up;
        vx_vec3 front;
        vx_vec3 want_up;
        vx_vec3 want_front;
        bool warned;
    };
    const row rows[] = {
        {"defaults", {0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, false},
        {"scaled, normalised", {0, 0, 3}, {0, 2, 0}, {0, 0, 1}, {0, 1, 0}, false},
        {"up not finite", {nan, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, true},
        {"front zero", {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, true},
        {"parallel", {0, 1, 0}, {0, -2, 0}, {0, 1, 0}, {0, 0, 1}, true},
        {"infinite", {0, std::numeric_limits<float>::infinity(), 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, true},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        captured_log log;
        c_component_definition definition;
        definition.file_name = "odd_chair";
        definition.seat_up = r.up;
        definition.seat_front = r.front;
        definition.check_seat_axes(&log);
        EXPECT_EQ(definition.seat_up, r.want_up);
        EXPECT_EQ(definition.seat_front, r.want_front);
        EXPECT_EQ(log.count("odd_chair.xml"), r.warned ? 1u : 0u) << log.lines;
        // Without a log the axes are still made sound.
        definition.seat_up = r.up;
        definition.seat_front = r.front;
        definition.check_seat_axes(nullptr);
        EXPECT_EQ(definition.seat_up, r.want_up);
    }
}

} // namespace
