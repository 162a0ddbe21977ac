// The vehicle body's record: start values, network target, per-peer entries and breach sides.

#include "vehicle/bodies/c_scene_vehicle_body.h"

#include <gtest/gtest.h>

namespace
{

// Builds a transform that differs from another only in its x translation, so an equality check on
// the whole matrix shows which call's value was stored.
vx_mat4d at(double x)
{
    vx_mat4d m;
    m.set_translation({x, 0.0, 0.0});
    return m;
}

TEST(SceneVehicleBody, FirstTargetAlsoBecomesTheSmoothedTransform)
{
    c_scene_vehicle_body body;
    body.set_target_transform(3, at(1.0));
    EXPECT_TRUE(body.motion.is_smoothed_set);
    EXPECT_EQ(body.motion.target_tick, 3);
    EXPECT_EQ(body.motion.target_transform, at(1.0));
    EXPECT_EQ(body.motion.smoothed_transform, at(1.0));
    // The smoothed flag is already set, so this call moves only the target and its tick. Copying
    // again would make the smoothed transform jump from 1.0 to 2.0.
    body.set_target_transform(4, at(2.0));
    EXPECT_EQ(body.motion.target_tick, 4);
    EXPECT_EQ(body.motion.target_transform, at(2.0));
    EXPECT_EQ(body.motion.smoothed_transform, at(1.0));
}

TEST(SceneVehicleBody, RemovePeerEntryTakesTheFirstMatchAndKeepsTheOrder)
{
    c_scene_vehicle_body body;
    for (std::uint16_t id : {5, 7, 5, 9})
    {
        body_peer_entry entry;
        entry.peer_id = id;
        // The size is read before the push, so the entries get intervals 0, 1, 2 and 3. That tells
        // the two entries of peer 5 apart: 0 and 2.
        entry.interval = body.motion.peer_entries.size();
        body.motion.peer_entries.push_back(entry);
    }
    // Leaves peers 7, 5, 9. Interval 2 on the remaining 5 shows that the earlier duplicate went,
    // and 9 staying last rules out filling the gap with the last entry.
    body.motion.remove_peer_entry(5);
    ASSERT_EQ(body.motion.peer_entries.size(), 3u);
    EXPECT_EQ(body.motion.peer_entries.at(0).peer_id, 7);
    EXPECT_EQ(body.motion.peer_entries.at(1).peer_id, 5);
    EXPECT_EQ(body.motion.peer_entries.at(1).interval, 2u);
    EXPECT_EQ(body.motion.peer_entries.at(2).peer_id, 9);
    // An id without an entry leaves the list as it is.
    body.motion.remove_peer_entry(42);
    EXPECT_EQ(body.motion.peer_entries.size(), 3u);
}

TEST(SceneVehicleBody, NewBodyHasItsStartValues)
{
    c_scene_vehicle_body body(77);
    EXPECT_EQ(body.unique_id, 77);
    EXPECT_EQ(body.motion.transform, vx_mat4d());
    EXPECT_EQ(body.motion.smoothed_transform, vx_mat4d());
    EXPECT_EQ(body.motion.target_transform, vx_mat4d());
    // This must start false, or the first target would not be copied into the smoothed transform.
    EXPECT_FALSE(body.motion.is_smoothed_set);
    EXPECT_EQ(body.local_transform, vx_mat4());
    EXPECT_EQ(body.initial_local_transform, vx_mat4());
    EXPECT_EQ(body.previous_local_transform, vx_mat4());
    EXPECT_FLOAT_EQ(body.mass_ratio, 10.0f);
    EXPECT_FLOAT_EQ(body.host_water_level, -1000.0f);
    EXPECT_EQ(body.host_compartment, nullptr);
    EXPECT_EQ(body.physics_object, nullptr);
    EXPECT_EQ(body.vehicle, nullptr);
    EXPECT_EQ(body.tick_task, nullptr);
    EXPECT_TRUE(body.components.empty());
    EXPECT_TRUE(body.dynamic_components.empty());
    EXPECT_EQ(body.occupied_voxel_count(), 0u);
    EXPECT_TRUE(body.fires.empty());
    EXPECT_EQ(body.collision_identity.kind, 0);
    EXPECT_EQ(body.collision_cooldown, 0);
    EXPECT_FLOAT_EQ(body.mass, 0.0f);
    EXPECT_EQ(body.voxel_bounds, vx_aabbd());
    EXPECT_EQ(body.trail.min_segment_count, 50u);
    EXPECT_FLOAT_EQ(body.trail.max_owner_size, 25.0f);
    EXPECT_FLOAT_EQ(body.trail.min_owner_size, 15.0f);
    EXPECT_TRUE(body.bubbles.bubbles.empty());
    EXPECT_FLOAT_EQ(body.particle_strips.margin, 1.0f);
}

TEST(SceneVehicleBody, BreachSideIsFoundOrAddedOnce)
{
    vx_ring_array<vehicle_body_breach_side> sides;
    // Use this reference only until more sides are added, since growth may move the elements; the
    // later checks look the side up again.
    vehicle_body_breach_side& outside = vehicle_body_breach::find_or_add_side(sides, -1);
    EXPECT_EQ(outside.compartment_key, -1);
    EXPECT_TRUE(outside.holes.empty());
    EXPECT_EQ(sides.capacity(), 32u);
    outside.holes.push_back({{1, 2, 3}, {}});
    vehicle_body_breach::find_or_add_side(sides, 4);
    // The same key again gives the same side, with what it holds.
    EXPECT_EQ(vehicle_body_breach::find_or_add_side(sides, -1).holes.size(), 1u);
    EXPECT_EQ(vehicle_body_breach::find_or_add_side(sides, 4).compartment_key, 4);
    ASSERT_EQ(sides.size(), 2u);
    // Keys 10 to 49 add 40 sides to the two present. The total of 42 exceeds the capacity of 32,
    // which grows to 64.
    for (std::int32_t key = 10; key < 50; ++key)
    {
        vehicle_body_breach::find_or_add_side(sides, key);
    }
    EXPECT_EQ(sides.size(), 42u);
    EXPECT_EQ(sides.capacity(), 64u);
    // Key -1 was added first, so it is still at index 0, and its hole survived the growth.
    EXPECT_EQ(sides.at(0).holes.size(), 1u);
}

} // namespace
