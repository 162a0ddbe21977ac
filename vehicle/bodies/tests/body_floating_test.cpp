// Bodies on a still, flat sea in a real physics scene, their water step on a real "vehicle_tick"
// worker: a closed box hull and a raft float still at their draught, a hull with a hole in its
// bottom floods and sinks, and every body's water level is asked for while the tasks run.

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/geometry/tests/hull_water_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <vector>

namespace
{

struct floating_hull
{
    const char* name = "";
    std::unique_ptr<c_scene_vehicle_body> body;
    vx_physics_scene_object_box* object = nullptr;
    // Centre of mass in body metres, and the body's local bounds.
    vx_vec3 centre;
    vx_aabbd bounds;
    std::vector<std::unique_ptr<c_vehicle_opening_rect>> rects;
    // Vertical speeds of the last second.
    std::vector<float> recent_vy;
    bool saw_nan = false;
};

class BodyFloating : public ::testing::Test
{
protected:
    void SetUp() override { scene.init_world(); }

    void TearDown() override
    {
        for (floating_hull& hull : hulls)
            hull.body->wait_tick_task();
    }

    // A hull of cells lo..hi with its centre of mass in the middle of the box, placed so that
    // its bottom sits `draught` below the sea.
    floating_hull& add_hull(const char* name, const vx_vec3i& lo, const vx_vec3i& hi, std::uint32_t voxels,
                            float mass, double x, double draught)
    {
        floating_hull& hull = hulls.emplace_back();
        hull.name = name;
        hull.body = std::make_unique<c_scene_vehicle_body>();
        fill_box_hull(hull.body->compartments, lo, hi, voxels);
        hull.bounds = vx_aabbd(vx_vec3d(lo.x, lo.y, lo.z) * 0.25 - vx_vec3d(0.125, 0.125, 0.125),
                               vx_vec3d(hi.x, hi.y, hi.z) * 0.25 + vx_vec3d(0.125, 0.125, 0.125));
        const vx_vec3d middle = (hull.bounds.min + hull.bounds.max) * 0.5;
        hull.centre = vx_vec3_from_vec3d(middle);
        const vx_vec3d half = (hull.bounds.max - hull.bounds.min) * 0.5;
        const vx_vec3d position(x, half.y - draught, 0.0);
        hull.object = scene.create_box(position, vx_vec3_from_vec3d(half), mass, 0, 0, false, true);
        hull.body->physics_object = hull.object;
        return hull;
    }

    compartment_water_prepare prepare_of(const floating_hull& hull) const
    {
        compartment_water_prepare in;
        in.physics_object = hull.object;
        in.world_transform =
            vx_mat4d::product(hull.object->transform, hull_world_transform(vx_vec3d(), hull.centre));
        in.local_bounds = hull.bounds;
        in.mass_centre_offset = hull.centre;
        in.tick_count = tick_count;
        return in;
    }

    // One world tick: prepare and post every body, ask every body's water level for every other
    // body's centre while the tasks run (the carrier search), wait and apply, step the physics.
    void run_tick()
    {
        for (floating_hull& hull : hulls)
            ASSERT_TRUE(hull.body->post_water_task(worker, prepare_of(hull), nullptr));
        // Every body's centre against every body, its own included: a centre lies inside its own
        // hull, so the query reaches the compartment lookup while that body's task writes the
        // compartments.
        for (const floating_hull& carried : hulls)
            for (const floating_hull& carrier : hulls)
                (void)carrier.body->query_water_level(carried.object->transform.translation());
        for (floating_hull& hull : hulls)
            hull.body->finish_water_task(scene, true, nullptr);
        scene.tick_synchronous(nullptr, 60, true);
        ++tick_count;
        for (floating_hull& hull : hulls)
        {
            const vx_vec3d p = hull.object->transform.translation();
            hull.saw_nan = hull.saw_nan || !std::isfinite(p.x) || !std::isfinite(p.y) ||
                           !std::isfinite(p.z) || !std::isfinite(hull.body->compartments.total_force.y);
            hull.recent_vy.push_back(hull.object->linear_velocity.y);
            if (hull.recent_vy.size() > 60)
                hull.recent_vy.erase(hull.recent_vy.begin());
        }
    }

    vx_physics_scene scene;
    vx_worker_thread worker{"vehicle_tick"};
    std::vector<floating_hull> hulls;
    std::uint32_t tick_count = 1;
};

TEST_F(BodyFloating, BoxHullAndRaftSettleStillAtTheirDraught)
{
    // 6 x 1.5 x 6 m box of 1416 shell voxels, 900 kg: 9 m^3 under water, 0.25 m. A 6 x 0.5 x 6 m
    // raft of 1000 kg: 10 m^3, 0.2778 m. Dropped from 2 and 3 cm higher. (A non-compact hull gets
    // only the damping floor: a deep, narrow one bobs for longer than 10 s.)
    add_hull("box", {0, 0, 0}, {23, 5, 23}, 1416, 900.0f, 60.0, 9.0 / 36.0 - 0.02);
    add_hull("raft", {0, 0, 0}, {23, 1, 23}, 1152, 1000.0f, 80.0, 10.0 / 36.0 - 0.03);
    const double expected_draught[] = {9.0 / 36.0, 10.0 / 36.0};
    for (int tick = 0; tick < 600; ++tick)
        run_tick();
    for (std::size_t i = 0; i < hulls.size(); ++i)
    {
        const floating_hull& hull = hulls[i];
        EXPECT_FALSE(hull.saw_nan) << hull.name;
        float fastest = 0.0f;
        for (const float vy : hull.recent_vy)
            fastest = std::max(fastest, std::fabs(vy));
        EXPECT_LT(fastest, 0.01f) << hull.name;
        const double half_height = (hull.bounds.max.y - hull.bounds.min.y) * 0.5;
        const double draught = half_height - hull.object->transform.translation().y;
        EXPECT_NEAR(draught, expected_draught[i], 0.02) << hull.name;
        // The water holds the body up: mass x gravity within 2 %.
        const double weight = hull.object->mass * hull.object->gravity;
        EXPECT_NEAR(hull.body->compartments.total_force.y, weight, 0.02 * weight) << hull.name;
        EXPECT_NEAR(hull.body->compartments.total_force.x, 0.0, 0.02 * weight) << hull.name;
    }
}

TEST_F(BodyFloating, HullWithABottomHoleFloodsAndSinks)
{
    floating_hull& hull = add_hull("open", {0, 0, 0}, {15, 7, 23}, 1224, 2000.0f, 100.0, 20.0 / 24.0);
    c_vehicle_compartment_set& set = hull.body->compartments;
    c_vehicle_compartment& room = add_box_compartment(set, {1, 1, 1}, {14, 6, 22});
    // A 4 x 4 cell hole in the bottom (stored extents 3 x 3), its corners in the bottom plate.
    add_opening(set, hull.rects, &room, nullptr, 3, 3,
                {vx_vec3(1.5f, 0.0f, 2.5f), vx_vec3(2.25f, 0.0f, 2.5f), vx_vec3(1.5f, 0.0f, 3.25f),
                 vx_vec3(2.25f, 0.0f, 3.25f)});
    // A closed box beside it must stay afloat.
    add_hull("closed", {0, 0, 0}, {15, 7, 23}, 1224, 2000.0f, 130.0, 20.0 / 24.0);
    floating_hull& open = hulls[0];

    const double start_y = open.object->transform.translation().y;
    bool reported_level = false;
    for (int tick = 0; tick < 60 * 40; ++tick)
    {
        run_tick();
        // While it floods, the query finds the compartment and its water level.
        const c_vehicle_compartment& flooding = *open.body->compartments.compartments.at(0);
        if (!reported_level && flooding.fill > 0.2f && flooding.fill < 0.9f)
        {
            const vx_vec3d inside = open.body->compartments.tick_transform.transform_point(
                vx_vec3d(flooding.centroid.x, flooding.centroid.y, flooding.centroid.z));
            const water_level_result found = open.body->query_water_level(inside);
            ASSERT_TRUE(found.found);
            EXPECT_EQ(found.compartment_index, 0u);
            const float level =
                flooding.bottom_height + (flooding.top_height - flooding.bottom_height) * flooding.fill;
            EXPECT_NEAR(found.level, level, 1e-4f);
            EXPECT_GT(found.level, flooding.bottom_height);
            reported_level = true;
        }
    }
    EXPECT_TRUE(reported_level);
    const c_vehicle_compartment& flooded = *open.body->compartments.compartments.at(0);
    EXPECT_GT(flooded.fill, 0.9f);
    EXPECT_NEAR(flooded.contents.vol(e_fluid_type::sea_water), flooded.contents.vol_total, 1e-3f);
    // Sunk: well below where it floated, its top under water.
    EXPECT_LT(open.object->transform.translation().y, start_y - 5.0);
    EXPECT_FALSE(open.saw_nan);
    // The closed neighbour still floats at its draught.
    const double neighbour_draught = 1.0 - hulls[1].object->transform.translation().y;
    EXPECT_NEAR(neighbour_draught, 20.0 / 24.0, 0.02);
    EXPECT_FALSE(hulls[1].saw_nan);
}

// Holds the worker until opened, so that a body's task stays queued.
class held_worker_task final : public vx_thread_task
{
public:
    ~held_worker_task() override { wait_while_in_flight(); }
    void run() override { opened.get_future().wait(); }
    std::promise<void> opened;
};

TEST_F(BodyFloating, SetIsMarkedInFlightFromPostToWait)
{
    floating_hull& hull = add_hull("box", {0, 0, 0}, {7, 3, 7}, 152, 500.0f, 150.0, 0.2);
    scene.execute_events();
    held_worker_task gate;
    ASSERT_TRUE(worker.post(&gate));
    ASSERT_TRUE(hull.body->post_water_task(worker, prepare_of(hull), nullptr));
    EXPECT_TRUE(hull.body->compartments.is_in_flight());
    // The query reads the snapshot only, so it is safe while the task is queued.
    (void)hull.body->query_water_level(hull.object->transform.translation());
    gate.opened.set_value();
    hull.body->finish_water_task(scene, true, nullptr);
    EXPECT_FALSE(hull.body->compartments.is_in_flight());
    // The task ran: its forces were summed into commands.
    EXPECT_GT(hull.body->compartments.total_force.y, 0.0f);
}

#ifndef NDEBUG
TEST(BodyFloatingDeathTest, UpdateThreadTouchingASetInFlightAsserts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    c_vehicle_compartment_set set;
    set.mark_in_flight(true);
    EXPECT_DEATH(set.prepare_tick(compartment_water_prepare{}), "");
    EXPECT_DEATH(set.take_water_snapshot(), "");
    EXPECT_DEATH((void)set.add_compartment(), "");
    set.mark_in_flight(false);
}
#endif

} // namespace
