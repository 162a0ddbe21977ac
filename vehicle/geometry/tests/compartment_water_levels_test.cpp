// The water task's per-compartment walk on a turning, moving body: the heights it gives every
// compartment and the levels it leaves for the snapshot, against the eight transformed corners
// and the whole copy taken after the task.

#include "engine/core/math/geometry.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/tests/hull_water_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

// Rooms of several sizes, some below the origin, two joined by an open wall and one with a hole
// to the sea, some holding water; a body that turns about a slanted axis and drifts.
struct drifting_rooms
{
    drifting_rooms()
    {
        fill_box_hull(set, {-6, -4, -3}, {9, 5, 7}, 1500);
        c_vehicle_compartment& a = add_box_compartment(set, {0, 0, 0}, {3, 3, 3});
        c_vehicle_compartment& b = add_box_compartment(set, {4, 0, 0}, {7, 3, 3});
        c_vehicle_compartment& low = add_box_compartment(set, {-5, -3, -2}, {-1, 4, 6});
        (void)add_box_compartment(set, {8, 5, 7}, {8, 5, 7});
        (void)add_box_compartment(set, {-6, 1, 4}, {-6, 1, 4});
        (void)add_box_compartment(set, {0, -4, 4}, {9, -4, 7});
        hold(a, 0.6f);
        hold(b, 0.1f);
        hold(low, 0.3f);
        add_opening(set, rects, &a, &b, 4, 4,
                    {vx_vec3(0.9375f, 0.0f, 0.0f), vx_vec3(0.9375f, 0.0f, 0.75f),
                     vx_vec3(0.9375f, 0.75f, 0.0f), vx_vec3(0.9375f, 0.75f, 0.75f)});
        add_opening(set, rects, &low, nullptr, 4, 4,
                    {vx_vec3(-1.25f, -0.75f, -0.5f), vx_vec3(-0.25f, -0.75f, -0.5f),
                     vx_vec3(-1.25f, -0.75f, 0.5f), vx_vec3(-0.25f, -0.75f, 0.5f)});
    }

    static void hold(c_vehicle_compartment& room, float fill)
    {
        room.contents.init();
        room.contents.vol_total = room.volume * fill;
        room.contents.volumes.at(6) = room.volume * fill;
        room.fill = fill;
    }

    // The pose of tick `t`: a turn about a slanted axis, drifting and sinking through the sea.
    static vx_mat4d pose(std::uint32_t t)
    {
        vx_vec3d axis(0.3, 0.8, -0.52);
        axis.normalise();
        vx_mat4d m;
        m.set_rotation_axis_angle(0.37 * t, axis);
        m.set_translation({1.7 * t - 3.0, 0.6 - 0.21 * t, -0.9 * t});
        return m;
    }

    // One task as the body runs it: prepare, the mark, the worker's steps, the wait.
    void task(const vx_mat4d& world)
    {
        compartment_water_prepare in;
        in.world_transform = world;
        in.local_bounds = vx_aabbd(vx_vec3d(-2.0, -2.0, -2.0), vx_vec3d(3.0, 2.0, 2.0));
        in.tick_count = tick++;
        set.prepare_tick(in);
        set.mark_in_flight(true);
        set.simulate_water(nullptr);
        levels_from_the_walk = set.flow_levels_ready;
        set.prepare_snapshot_levels();
        set.mark_in_flight(false);
    }

    c_vehicle_compartment_set set;
    std::vector<std::unique_ptr<c_vehicle_opening_rect>> rects;
    std::uint32_t tick = 0;
    bool levels_from_the_walk = false;
};

bool same_level(const compartment_level_snapshot& p, const compartment_level_snapshot& q)
{
    return p.bottom_height == q.bottom_height && p.top_height == q.top_height && p.fill == q.fill &&
           p.capacity == q.capacity && p.contents.vol_total == q.contents.vol_total &&
           p.contents.temp == q.contents.temp && p.contents.rad == q.contents.rad &&
           p.contents.volumes == q.contents.volumes;
}

TEST(CompartmentWaterLevels, HeightsAreTheRangeOfTheEightTransformedCorners)
{
    drifting_rooms rooms;
    std::vector<vx_mat4d> poses;
    for (std::uint32_t t = 0; t < 12; ++t)
        poses.push_back(drifting_rooms::pose(t));
    // Turns about many axes, with positions of many magnitudes.
    for (std::uint32_t t = 1; t < 300; ++t)
    {
        vx_vec3d axis(std::sin(0.7 * t), std::cos(1.3 * t), 0.4 - 0.003 * t);
        axis.normalise();
        vx_mat4d m;
        m.set_rotation_axis_angle(0.011 * t * t, axis);
        m.set_translation({std::sin(0.1 * t) * t * t, std::cos(0.17 * t) * 3.3 * t, 0.01 * t});
        poses.push_back(m);
    }
    // Far from the origin, and a height row too large for the sums (the corners are taken).
    vx_mat4d far = drifting_rooms::pose(5);
    far.set_translation({4.0e6, -3.5e5, 1.0e7});
    poses.push_back(far);
    vx_mat4d huge;
    huge.m[5] = 1e120;
    poses.push_back(huge);
    for (std::size_t p = 0; p < poses.size(); ++p)
    {
        rooms.task(poses[p]);
        for (std::uint32_t i = 0; i < rooms.set.compartments.size(); ++i)
        {
            const c_vehicle_compartment& room = *rooms.set.compartments.at(i);
            const vx_aabbd cells(vx_vec3d(room.bounds_min.x, room.bounds_min.y, room.bounds_min.z) * 0.25,
                                 vx_vec3d(room.bounds_max.x, room.bounds_max.y, room.bounds_max.z) * 0.25);
            const vx_aabbd world = vx_aabbd_transform(poses[p], cells);
            EXPECT_EQ(room.bottom_height, static_cast<float>(world.min.y)) << "pose " << p << " room " << i;
            EXPECT_EQ(room.top_height, static_cast<float>(world.max.y)) << "pose " << p << " room " << i;
        }
    }
}

TEST(CompartmentWaterLevels, LevelsLeftByTheWalkEqualTheWholeCopyWhileWaterFlows)
{
    drifting_rooms rooms;
    const float first_a = rooms.set.compartments.at(0)->contents.vol_total;
    const float first_low = rooms.set.compartments.at(2)->contents.vol_total;
    for (std::uint32_t t = 0; t < 20; ++t)
    {
        rooms.task(drifting_rooms::pose(t));
        ASSERT_TRUE(rooms.levels_from_the_walk) << t;
        rooms.set.take_water_snapshot_after_task();
        const std::vector<compartment_level_snapshot> left = rooms.set.water_snapshot.compartments;
        rooms.set.take_water_snapshot();
        ASSERT_EQ(left.size(), rooms.set.water_snapshot.compartments.size());
        for (std::size_t i = 0; i < left.size(); ++i)
            EXPECT_TRUE(same_level(left[i], rooms.set.water_snapshot.compartments[i])) << t << " room " << i;
    }
    // Both flows ran: through the wall and through the hole.
    EXPECT_NE(rooms.set.compartments.at(0)->contents.vol_total, first_a);
    EXPECT_NE(rooms.set.compartments.at(2)->contents.vol_total, first_low);
}

TEST(CompartmentWaterLevels, AChangeAfterTheWalkIsNotMissed)
{
    // A set changed between its walk and the levels (the mark cleared and set again, or a new
    // preparation) leaves the whole copy.
    drifting_rooms rooms;
    rooms.set.prepare_tick({});
    rooms.set.simulate_water(nullptr);
    rooms.set.mark_in_flight(false);
    drifting_rooms::hold(*rooms.set.compartments.at(3), 0.5f);
    rooms.set.mark_in_flight(true);
    rooms.set.prepare_snapshot_levels();
    rooms.set.mark_in_flight(false);
    rooms.set.take_water_snapshot_after_task();
    EXPECT_EQ(rooms.set.water_snapshot.compartments.at(3).fill, 0.5f);
}

} // namespace
