// The grouping of opening faces built directly into a set: a plain rectangle, whose walk ends on
// its one rim loop, and a ring of faces, whose walk is left with two loops that cannot move and
// ends with a warning. Free-standing sheets: the far side's walk wraps round them.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/rebuild/tests/text_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using rebuild_test::text_sink;

struct opening_case
{
    const char* name;
    bool ring;
    std::uint32_t faces;
};

TEST(OpeningWalk, RectangleAndRingEnd)
{
    const opening_case cases[] = {{"3 x 3 rectangle", false, 9}, {"ring of 8", true, 8}};
    for (const opening_case& row : cases)
    {
        SCOPED_TRACE(row.name);
        c_vehicle_opening_rect rect;
        rect.normal = {0, 0, 1};
        rect.side = {1, 0, 0};
        rect.up = {0, 1, 0};
        rect.side_extent = 2;
        rect.up_extent = 2;
        c_vehicle_compartment_set set;
        for (std::int32_t x = 0; x < 3; ++x)
        {
            for (std::int32_t y = 0; y < 3; ++y)
            {
                if (row.ring && x == 1 && y == 1)
                {
                    continue;
                }
                set.add_face_piece({x, y, 0}, 4, true, &rect);
                set.add_face_piece({x, y, 1}, 5, true, &rect);
                set.record_contact({x, y, 0}, 4, nullptr);
            }
        }
        text_sink sink;
        rate_limited_log log(sink);
        vehicle_surface_walk_context context{&log, 5, 2, 100000};
        set.group_openings(context);
        EXPECT_TRUE(set.contacts.empty());
        ASSERT_FALSE(set.openings.empty());
        const c_vehicle_compartment_opening& o = *set.openings.at(0);
        EXPECT_EQ(o.near_faces.size(), row.faces);
        EXPECT_EQ(o.far_faces.size(), row.faces);
        EXPECT_EQ(o.rect, &rect);
        for (const vx_owned_ptr<c_vehicle_compartment_opening>& each : set.openings)
        {
            EXPECT_TRUE(each->resolved);
        }
        // The far side was never walked: it is settled with a compartment of its own.
        ASSERT_FALSE(set.compartments.empty());
        EXPECT_EQ(o.far_compartment, set.compartments.at(0).get());
        EXPECT_EQ(context.budget_ends, 0u);
        EXPECT_EQ(sink.lines.find("opening walk") != std::string::npos, row.ring) << sink.lines;
        if (row.ring)
        {
            EXPECT_NE(sink.lines.find("vehicle 5 body 2: opening walk left 2 loops open"), std::string::npos);
        }
    }
}

} // namespace
