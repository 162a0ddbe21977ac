// The rebuild's limits on bodies of plain blocks made in code: the interior cell cap, and cells
// beyond the compartment index map's range.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/rebuild/tests/block_body.h"
#include "vehicle/geometry/rebuild/tests/text_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using rebuild_test::text_sink;

// A closed 5 x 5 x 5 shell of blocks from `origin`, with a door in its +x wall.
std::unique_ptr<block_body> shell(const vx_vec3i& origin, bool door)
{
    auto body = std::make_unique<block_body>();
    for (std::int32_t x = 0; x < 5; ++x)
    {
        for (std::int32_t y = 0; y < 5; ++y)
        {
            for (std::int32_t z = 0; z < 5; ++z)
            {
                const bool wall = x == 0 || y == 0 || z == 0 || x == 4 || y == 4 || z == 4;
                if (wall && !(door && x == 4 && y == 2 && z == 2))
                {
                    body->add(origin + vx_vec3i(x, y, z));
                }
            }
        }
    }
    if (door)
    {
        auto rect = vx_make_owned<c_vehicle_opening_rect>();
        rect->base = origin + vx_vec3i(4, 2, 2);
        rect->normal = {1, 0, 0};
        rect->side = {0, 1, 0};
        rect->up = {0, 0, 1};
        body->openings.push_back(std::move(rect));
    }
    return body;
}

struct cap_case
{
    const char* name;
    std::uint32_t cap;
    std::uint32_t compartments;
    std::uint32_t openings;
    bool logged;
};

// At the cap the body keeps no compartments or openings and the line names it.
TEST(CompartmentLimits, InteriorCellCap)
{
    const cap_case cases[] = {
        {"under the cap", 125, 1, 1, false},
        {"at the cap", 124, 0, 0, true},
        {"the named cap", compartment_interior_cell_cap, 1, 1, false},
    };
    for (const cap_case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<block_body> body = shell({0, 0, 0}, true);
        c_vehicle_compartment_set set;
        set.interior_cell_cap = row.cap;
        c_vehicle_block_shape_set shapes;
        text_sink sink;
        rate_limited_log log(sink);
        vehicle_surface_walk_context context{&log, 12, 4};
        set.rebuild(body->components, body->dynamic_components, body->occupied(), body->openings, body->seals,
                    shapes, context);
        EXPECT_EQ(set.compartments.size(), row.compartments);
        EXPECT_EQ(set.openings.size(), row.openings);
        EXPECT_TRUE(set.contacts.empty());
        EXPECT_EQ(sink.lines.find("vehicle 12 body 4: hull interior exceeds 124 cells") != std::string::npos,
                  row.logged)
            << sink.lines;
        if (row.logged)
        {
            EXPECT_EQ(set.voxel_compartment_map.find({2, 2, 2}), nullptr);
            EXPECT_EQ(set.volume_tree.root().weight, 0.0f);
        }
    }
}

// A room beyond x = 255 (past any body's grid): its cells are outside the index map, which stays
// empty, and it gets no compartment (nothing could find it there); the hull's volume samples,
// which reach 511, are taken.
TEST(CompartmentLimits, CellsBeyondTheIndexMapAreNeverInserted)
{
    const std::unique_ptr<block_body> body = shell({300, 0, 0}, false);
    c_vehicle_compartment_set set;
    c_vehicle_block_shape_set shapes;
    vehicle_surface_walk_context context;
    set.rebuild(body->components, body->dynamic_components, body->occupied(), body->openings, body->seals,
                shapes, context);
    EXPECT_EQ(set.interior_cells, 125u);
    EXPECT_TRUE(set.voxel_compartment_map.empty());
    EXPECT_EQ(set.voxel_compartment_map.find({302, 2, 2}), nullptr);
    EXPECT_TRUE(set.compartments.empty());
    EXPECT_NEAR(set.volume_tree.root().weight, 125 * 0.015625f, 1e-5);
    EXPECT_EQ(context.stalled_walks, 0u);
}

} // namespace
