// The vehicle body's network target and its per-peer entries.

#include "vehicle/bodies/c_scene_vehicle_body.h"

#include <gtest/gtest.h>

namespace
{

vx_mat4d at(double x)
{
    vx_mat4d m;
    m.set_translation({x, 0.0, 0.0});
    return m;
}

TEST(SceneVehicleBody, FirstTargetAlsoBecomesThePreviousTransform)
{
    c_scene_vehicle_body body;
    body.set_target_transform(3, at(1.0));
    EXPECT_TRUE(body.is_target_initialised);
    EXPECT_EQ(body.target_value, 3);
    EXPECT_EQ(body.previous_transform, at(1.0));
    body.set_target_transform(4, at(2.0));
    EXPECT_EQ(body.target_transform, at(2.0));
    EXPECT_EQ(body.previous_transform, at(1.0));
}

TEST(SceneVehicleBody, RemovePeerEntryTakesTheFirstMatchAndKeepsTheOrder)
{
    c_scene_vehicle_body body;
    for (std::uint16_t id : {5, 7, 5, 9})
    {
        body_peer_entry entry;
        entry.peer_id = id;
        entry.interval = body.peer_entries.size();
        body.peer_entries.push_back(entry);
    }
    body.remove_peer_entry(5);
    ASSERT_EQ(body.peer_entries.size(), 3u);
    EXPECT_EQ(body.peer_entries.at(0).peer_id, 7);
    EXPECT_EQ(body.peer_entries.at(1).peer_id, 5);
    EXPECT_EQ(body.peer_entries.at(1).interval, 2u);
    EXPECT_EQ(body.peer_entries.at(2).peer_id, 9);
    body.remove_peer_entry(42);
    EXPECT_EQ(body.peer_entries.size(), 3u);
}

} // namespace
