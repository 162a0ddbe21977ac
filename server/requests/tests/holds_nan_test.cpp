// The scan the end-to-end suites run over saved files for numbers that are not finite.

#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

namespace
{

// Runs a table of texts through the scan: "nan" and "inf" count in either letter case beside a
// sign, quote, space or digit, but not when a letter or underscore touches them, so "v=1nan2" is
// found while "snan", "nan_" and "infinity" are not.
TEST(HoldsNan, FindsNanAndInfOnlyAsWordsOfTheirOwn)
{
    const struct
    {
        const char* text;
        bool holds;
    } cases[] = {
        {"", false},
        {"na", false},
        {"nan", true},
        {"inf", true},
        {"<a x=\"-nan\"/>", true},
        {"<a x=\"NaN\" y=\"1\"/>", true},
        {"<a x=\"-INF\"/>", true},
        {"v=1nan2", true},
        {"value inf", true},
        {"infinity", false},
        {"banana", false},
        {"snan", false},
        {"nan_", false},
        {"_inf", false},
        {"Nano inFo", false},
        {"<bin_infos nanny=\"1\"/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server_test::holds_nan(c.text), c.holds) << c.text;
}

} // namespace
