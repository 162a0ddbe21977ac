// Two free rafts of our own (mirror images), each with a powered connector, facing across a gap on
// the water: the pull closes them, couples them and they stay coupled and upright, never thrown
// apart or over by the pull swinging through the overlap.

#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "world/scene/tests/debris_text.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class SceneFreeCouplerPair : public scene_vehicle_pipeline_fixture
{
};

bool coupled(c_scene_vehicle& vehicle)
{
    auto* connector = pipeline_find_component<c_scene_vehicle_component_connector>(vehicle);
    return connector != nullptr && connector->partner != nullptr;
}

double anchor_gap(c_scene_vehicle& a, c_scene_vehicle& b)
{
    // Raft a's anchor is 0.875 m out along its x, raft b's 0.125 m in along its own.
    const vx_vec3d pa = a.vehicle_transform_of_body(0).transform_point(vx_vec3d{0.875, 0.25, 0.25});
    const vx_vec3d pb = b.vehicle_transform_of_body(0).transform_point(vx_vec3d{0.125, 0.25, 0.25});
    return (pa - pb).length();
}

TEST_F(SceneFreeCouplerPair, CoupleWithinTenSecondsAndStayCoupled)
{
    struct gap_case
    {
        double gap;
        double offset_z;
    };
    // Close, and near the edge of the pull's one metre; straight across and off line.
    const gap_case cases[] = {{0.6, 0.0}, {0.95, 0.0}, {0.95, 0.1}};
    std::uint32_t id = 71;
    for (const gap_case& c : cases)
    {
        SCOPED_TRACE(c.gap);
        const vx_vec3d at{40.0 + 30.0 * (id - 71), 0.5, 40.0};
        c_scene_vehicle& a = add(id++, debris_text("coupler_pair_a.xml"), at, false, 1);
        // b's anchor (0.125 m along its x) stands `gap` beyond a's (0.875 m).
        c_scene_vehicle& b = add(id++, debris_text("coupler_pair_b.xml"),
                                 {at.x + 0.75 + c.gap, at.y, at.z + c.offset_z}, false, 1);
        int ticks = 0;
        while (ticks < 600 && !coupled(a))
        {
            tick();
            ++ticks;
        }
        EXPECT_TRUE(coupled(a)) << "anchors " << anchor_gap(a, b) << " m apart after 10 s";
        // Held for 30 s: still coupled, the anchors together, both rafts upright on the water.
        for (int i = 0; i < 1800; ++i)
            tick();
        EXPECT_TRUE(coupled(a));
        EXPECT_TRUE(coupled(b));
        EXPECT_LT(anchor_gap(a, b), 0.1);
        for (c_scene_vehicle* raft : {&a, &b})
        {
            const vx_vec3 up = raft->vehicle_transform_of_body(0).to_mat3() * vx_vec3{0.0f, 1.0f, 0.0f};
            EXPECT_GT(up.y, 0.9f) << "raft " << raft->vehicle_id << " tipped";
        }
    }
}

} // namespace
