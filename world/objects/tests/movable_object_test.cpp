/*
 * Spawns movable objects in a real physics world and checks their size, mass and collision setup,
 * their motion in the sea and in a flooded hold, and how non-finite values are handled. The
 * fixture holds the objects and the water context, which a test adjusts before it ticks. A whole
 * tick lets each object take its water impulse, steps the physics scene, then reads the bodies
 * back into the objects. Some tests call single steps instead, after executing the queued physics
 * commands.
 */
#include "effects_audio/effects/c_water_effects.h"
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"
#include "world/objects/c_scene_object_movable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace
{

class line_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// A vehicle compartment flooded to y = 5 over x in 90..110, moving at 1 m/s along x.
class flooded_hold final : public movable_vehicle_water
{
public:
    // The bounds are inclusive and only x counts. Outside them level and velocity are left
    // untouched, so they may be used only when this returns true.
    bool flooded_at(const vx_vec3d& point, double& level, vx_vec3& velocity) const override
    {
        if (point.x < 90.0 || point.x > 110.0)
            return false;
        level = 5.0;
        velocity = {1.0f, 0.0f, 0.0f};
        return true;
    }
};

// A real physics world with a still sea at 0 (no ocean), far from the world's unit box.
class MovableWater : public ::testing::Test
{
protected:
    void SetUp() override { physics.init_world(); }
    void TearDown() override
    {
        // The bodies must be given back while the scene still exists.
        for (c_scene_object_movable& m : props)
            m.destroy_physics(physics);
    }

    c_scene_object_movable& spawn(std::int32_t type, const vx_vec3d& at, float scale = 1.0f,
                                  std::uint32_t segments = 1)
    {
        props.emplace_back();
        c_scene_object_movable& m = props.back();
        m.construct(nullptr, static_cast<std::uint32_t>(props.size()), physics, at, type, scale, segments);
        return m;
    }

    void run(std::uint32_t ticks)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
        {
            for (c_scene_object_movable& m : props)
                m.tick(physics, water);
            physics.tick_synchronous(nullptr, 60, true);
            for (c_scene_object_movable& m : props)
                m.take_body_state(physics, nullptr);
        }
    }

    vx_physics_scene physics;
    // A deque, because spawn hands out references that must survive later spawns; a vector would
    // move its elements when it grows.
    std::deque<c_scene_object_movable> props;
    // Used as it stands for the still sea. Tests switch authority off, or point it at a hold or an
    // effects object that must outlive the ticks.
    movable_water_context water;
};

} // namespace

TEST_F(MovableWater, ADrillRodOfFourSegmentsIsALongHeavyCylinder)
{
    for (const float scale : {1.0f, 2.0f})
    {
        c_scene_object_movable& rod = spawn(movable_object_type_drill_rod, {50.0, 20.0, 0.0}, scale, 4);
        // Four segments of 10 m each. At scale 2 the size doubles to 0.5 x 0.5 x 80 and the mass
        // grows with the volume: 400 * 8 = 3200.
        EXPECT_EQ(rod.size, vx_vec3(0.25f, 0.25f, 40.0f) * scale);
        EXPECT_FLOAT_EQ(rod.mass, 400.0f * scale * scale * scale);
        EXPECT_NE(rod.cylinder_body, nullptr);
        EXPECT_EQ(rod.box_body, nullptr);
        EXPECT_EQ(rod.body, rod.cylinder_body);
    }
    const c_scene_object_movable& rod = props.front();
    // At scale 1 the rod reaches 20 m either way, so the limit lies 0.2 to 0.3 m short of its
    // tips. An object that is not a rod counts as outside even at its centre.
    EXPECT_FALSE(rod.drill_rod_outside({0.0f, 0.0f, 19.7f}));
    EXPECT_TRUE(rod.drill_rod_outside({0.0f, 0.0f, 19.8f}));
    EXPECT_TRUE(rod.drill_rod_outside({0.0f, 0.0f, -19.8f}));
    EXPECT_TRUE(spawn(0, {60.0, 5.0, 0.0}).drill_rod_outside({}));
}

TEST_F(MovableWater, HostileSizesNeverReachTheBody)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and negative scales fall back to 1, while a scale or segment count that is merely too
    // large is cut to its maximum.
    c_scene_object_movable& bad_scale = spawn(0, {50.0, 5.0, 0.0}, nan);
    EXPECT_EQ(bad_scale.scale, 1.0f);
    EXPECT_EQ(spawn(0, {52.0, 5.0, 0.0}, -3.0f).scale, 1.0f);
    EXPECT_EQ(spawn(0, {54.0, 5.0, 0.0}, 1e9f).scale, movable_scale_max);
    c_scene_object_movable& long_rod = spawn(movable_object_type_drill_rod, {56.0, 5.0, 0.0}, 1.0f, 1000000u);
    EXPECT_EQ(long_rod.segment_count, movable_drill_segments_max);
    EXPECT_EQ(long_rod.size.z, 10.0f * movable_drill_segments_max);
    EXPECT_TRUE(std::isfinite(long_rod.mass));

    c_scene_object_movable& crate = spawn(0, {58.0, 5.0, 0.0}, 2.0f);
    const vx_vec3 before = crate.size;
    // One bad component, be it zero, NaN or infinite, rejects the whole size; the crate keeps its
    // old one instead of mixing the two.
    crate.set_size(physics, {0.0f, 1.0f, 1.0f});
    crate.set_size(physics, {1.0f, nan, 1.0f});
    crate.set_size(physics, {1.0f, 1.0f, -std::numeric_limits<float>::infinity()});
    EXPECT_EQ(crate.size, before);
    // Scale 2: twice the size stored, the given size in the shape.
    crate.set_size(physics, {0.5f, 1.0f, 1.5f});
    EXPECT_EQ(crate.size, vx_vec3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(crate.box_body, nullptr);
    EXPECT_EQ(crate.box_body->half_extents, vx_vec3(0.25f, 0.5f, 0.75f));
}

TEST_F(MovableWater, CollisionFilterAndContinuousCollisionByType)
{
    c_scene_object_movable& flare = spawn(movable_object_type_small_flare, {50.0, 5.0, 0.0});
    EXPECT_EQ(flare.body->collision_group, 33);
    // The flare's mask lacks both bit 32 and bit 256, while a type 0 object has both.
    EXPECT_EQ(flare.body->collision_mask & (32 | 256), 0);
    EXPECT_EQ(spawn(0, {52.0, 5.0, 0.0}).body->collision_mask & (32 | 256), 32 | 256);

    // Type 11 is a 0.25 m cube: at scale 0.8 it is 0.2 m.
    c_scene_object_movable& small = spawn(11, {54.0, 5.0, 0.0}, 0.8f);
    c_scene_object_movable& edge = spawn(11, {56.0, 5.0, 0.0}, 1.0f);
    physics.execute_events();
    // The threshold is 0.4 of the 0.2 m edge. For the 0.25 m cube it is 0, which turns Bullet's
    // continuous collision detection off, so that size already counts as large enough.
    EXPECT_FLOAT_EQ(static_cast<float>(small.body->body->getCcdMotionThreshold()), 0.08f);
    EXPECT_NEAR(small.body->body->getCcdSweptSphereRadius(), small.size.length() + 0.1f, 1e-5);
    EXPECT_EQ(edge.body->body->getCcdMotionThreshold(), 0.0);
}

TEST_F(MovableWater, AtRestInStillWaterThereIsNoImpulse)
{
    c_scene_object_movable& crate = spawn(0, {50.0, 0.0, 0.0});
    physics.execute_events();
    crate.tick(physics, water);
    EXPECT_EQ(crate.last_water_impulse, vx_vec3());
    // Sinking a little, it is lifted.
    physics.set_linear_velocity(crate.body, {0.0f, -0.5f, 0.0f});
    // No step has run in between, so the position is the same and the lift comes from the downward
    // velocity alone.
    crate.tick(physics, water);
    EXPECT_GT(crate.last_water_impulse.y, 0.0f);
    // Not on a client.
    water.authority = false;
    crate.tick(physics, water);
    // The upward impulse of the tick before must be cleared, not kept.
    EXPECT_EQ(crate.last_water_impulse, vx_vec3());
}

TEST_F(MovableWater, CratesFloatWhileCoalAndDrillRodsSink)
{
    c_scene_object_movable& crate = spawn(0, {50.0, 2.0, 0.0});
    c_scene_object_movable& barrel = spawn(19, {60.0, 2.0, 0.0});
    c_scene_object_movable& coal = spawn(movable_object_type_coal_lump, {70.0, 2.0, 0.0});
    c_scene_object_movable& rod = spawn(movable_object_type_drill_rod, {80.0, 2.0, 0.0}, 1.0f, 1);
    run(600);
    EXPECT_NEAR(crate.get_position().y, 0.0, 1.0);
    EXPECT_NEAR(barrel.get_position().y, 0.0, 1.0);
    EXPECT_LT(coal.get_position().y, -5.0);
    EXPECT_LT(rod.get_position().y, -5.0);
    // Still water: nothing drifts far.
    EXPECT_NEAR(crate.get_position().x, 50.0, 1.0);
}

TEST_F(MovableWater, ACrateInAFloodedHoldFloatsOnItsWaterAndDriftsWithIt)
{
    const flooded_hold hold;
    water.vehicles = &hold;
    // Starts 2 m above the hold's level and inside its x range. The sea alone would let it settle
    // near 0, so ending near 5 shows that the hold's water is used and that the drift has not
    // carried the crate out past x = 110.
    c_scene_object_movable& crate = spawn(0, {95.0, 7.0, 0.0});
    run(300);
    EXPECT_NEAR(crate.get_position().y, 5.0, 1.0);
    EXPECT_GT(crate.get_position().x, 96.0);
    EXPECT_GT(crate.body->linear_velocity.x, 0.5f);
}

TEST_F(MovableWater, ASplashOnlyAfterThirtyDryTicks)
{
    c_water_effects effects;
    water.water_effects = &effects;
    // Already wet and pushed down fast: no splash.
    c_scene_object_movable& wet = spawn(0, {50.0, 0.0, 0.0});
    physics.set_linear_velocity(wet.body, {0.0f, -6.0f, 0.0f});
    // Dropped from 12 m: over a second in the air, then into the sea at about 15 m/s.
    c_scene_object_movable& dropped = spawn(0, {60.0, 12.0, 0.0});
    // Long enough for the 12 m fall and the plunge; bobbing afterwards must not count as a second
    // splash.
    run(150);
    EXPECT_EQ(wet.splashes, 0u);
    EXPECT_EQ(dropped.splashes, 1u);
    EXPECT_EQ(effects.dropped, 0u);
}

TEST_F(MovableWater, ANonFiniteBodyIsPutBackAndStopped)
{
    line_log sink;
    rate_limited_log lines(sink);
    c_scene_object_movable& crate = spawn(0, {50.0, 3.0, 0.0});
    physics.execute_events();
    const vx_mat4d before = crate.transform;
    // Element 13 is the y translation, written straight into the body so that only the read-back
    // can notice it.
    crate.body->transform[13] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(crate.take_body_state(physics, &lines));
    // The last finite transform is what gets put back, so the object must check the body's values
    // before storing them.
    EXPECT_EQ(crate.transform.translation().y, before.translation().y);
    EXPECT_TRUE(std::isfinite(crate.body->transform[13]));
    EXPECT_EQ(crate.body->linear_velocity, vx_vec3());
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_NE(sink.lines[0].find("not finite"), std::string::npos);
    // Nor does the water step act on a non-finite velocity.
    crate.body->linear_velocity = {std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
    crate.tick(physics, water);
    EXPECT_EQ(crate.last_water_impulse, vx_vec3());
}
