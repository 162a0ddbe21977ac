// The latching swarm: spawning, homing, latching only onto owned objects, pulling, and the
// release of flyers whose object is destroyed.

#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/scene/latching_swarm.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A swarm over a physics world with at most one owned object. Physics work is queued as events, so
// the helpers run execute_events before a test relies on what they created.
class LatchingSwarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        physics.init_world();
        physics.execute_events();
    }

    // A free flyer at the position with the velocity.
    swarm_flyer& add_flyer(const vx_vec3d& position, const vx_vec3& velocity = {})
    {
        swarm_flyer flyer;
        flyer.transform.set_translation(position);
        flyer.velocity = velocity;
        return swarm.flyers.push_back(flyer);
    }

    // Makes a box with half extents of 1 and hands it to owner_id as the owned object. A second
    // call would move the ownership to the newer box, since one pointer is remembered.
    vx_physics_scene_object_box* owned_box(const vx_vec3d& position)
    {
        vx_physics_scene_object_box* box =
            physics.create_box(position, {1.0f, 1.0f, 1.0f}, 0.0f, 0, 0, false, false);
        physics.execute_events();
        owned = box;
        return box;
    }

    void step(const vx_vec3d& target) { swarm.step(physics, target, owner_id); }

    vx_physics_scene physics;
    latching_swarm swarm;
    const vx_physics_scene_object* owned = nullptr;
    // An owner id of 0 stands for no owner. Objects are compared by address, so the world's own
    // box yields 0 and the box from owned_box yields 17.
    latching_swarm::owner_id_fn owner_id = [this](const vx_physics_scene_object& object)
    { return &object == owned ? 17u : 0u; };
};

// The first flyer appears on step 241 and the second on step 482: each spawn is preceded by 240
// steps without one, and both edges of that wait are checked.
TEST_F(LatchingSwarmTest, SpawnsOnThe241stStepAnd241StepsLater)
{
    const vx_vec3d target(1000.0, 50.0, -2000.0);
    for (int i = 1; i <= 240; ++i)
    {
        step(target);
    }
    EXPECT_TRUE(swarm.flyers.empty());
    step(target);
    ASSERT_EQ(swarm.flyers.size(), 1u);
    const vx_vec3d spawned = swarm.flyers.at(0).transform.translation();
    // Spawned at 500 around the target, 100 below; then one step of flight.
    EXPECT_NEAR(std::hypot(spawned.x - target.x, spawned.z - target.z), 500.0, 0.1);
    EXPECT_NEAR(spawned.y, target.y - 100.0, 0.1);
    for (int i = 1; i <= 240; ++i)
    {
        step(target);
    }
    EXPECT_EQ(swarm.flyers.size(), 1u);
    step(target);
    EXPECT_EQ(swarm.flyers.size(), 2u);
}

// The level flyer's speed of 1.0 is damped to 0.995 and pulled 0.05 towards the target, giving
// 0.945; its position then moves by a tenth of the new speed, to 500.0945. The flyer below starts
// at rest and gains 0.05 for homing plus 0.4 for being under the target.
TEST_F(LatchingSwarmTest, FreeFlyersHomeWithTheFixedGains)
{
    // The height of 5000 keeps the flyers far from the world's default box at the origin, so
    // nothing but the homing acts on them.
    const vx_vec3d target(0.0, 5000.0, 0.0);
    swarm_flyer& level = add_flyer({500.0, 5000.0, 0.0}, {1.0f, 0.0f, 0.0f});
    swarm_flyer& below = add_flyer({0.0, 4900.0, 0.0});
    step(target);
    EXPECT_FLOAT_EQ(level.velocity.x, 0.995f - 0.05f);
    EXPECT_FLOAT_EQ(level.velocity.y, 0.0f);
    EXPECT_NEAR(below.velocity.y, 0.05f + 0.4f, 1e-6f);
    EXPECT_NEAR(level.transform.translation().x, 500.0 + 0.1 * (0.995 - 0.05), 1e-6);
    EXPECT_EQ(level.phase, 8192);
    EXPECT_EQ(level.latched, 0);
}

// A flyer on the target has no direction to it, and one straight above has a purely vertical one.
// Both are degenerate inputs for building a rotation, where a division by a zero length would put
// NaN into the matrix.
TEST_F(LatchingSwarmTest, FlyerAtOrStraightAboveTheTargetStaysFinite)
{
    const vx_vec3d target(0.0, 5000.0, 0.0);
    swarm_flyer& at = add_flyer(target);
    swarm_flyer& above = add_flyer({0.0, 5010.0, 0.0});
    step(target);
    for (const swarm_flyer* flyer : {&at, &above})
    {
        for (double v : flyer->transform.m)
        {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
    // With no direction to face, the rotation stays the default one.
    EXPECT_EQ(at.transform.to_mat3(), vx_mat3());
}

TEST_F(LatchingSwarmTest, OwnerlessGeometryLeavesTheFlyerFree)
{
    // The world's default box at the origin has no owner.
    add_flyer({3.0, 0.0, 0.0}, {-5.0f, 0.0f, 0.0f});
    // The target lies beyond the box, and the flyer has the same offset and velocity as in the
    // latching tests below, so the missing owner is what keeps it free.
    step({-100.0, 0.0, 0.0});
    EXPECT_EQ(swarm.flyers.at(0).latched, 0);
}

TEST_F(LatchingSwarmTest, LatchedFlyerFollowsItsObjectAndPullsItDown)
{
    vx_physics_scene_object_box* box = owned_box({20.0, 0.0, 0.0});
    swarm_flyer& flyer = add_flyer({23.0, 0.0, 0.0}, {-5.0f, 0.0f, 0.0f});
    step({-100.0, 0.0, 0.0});
    ASSERT_EQ(flyer.latched, 1);
    EXPECT_EQ(swarm.latched_object(flyer), box);
    // Latched where the probe met the box's face.
    const vx_vec3d local = flyer.relative_transform.translation();
    // The box centre is at 20 and its half extent is 1, so the face towards the flyer is at 21,
    // which is 1.0 in the box's own frame.
    EXPECT_NEAR(local.x, 1.0, 1e-6);

    vx_mat4d moved;
    moved.set_translation({50.0, 10.0, 0.0});
    physics.set_transform(box, moved);
    // Counted after the move, so that the one further event can come from the swarm's step alone.
    const std::uint32_t queued = physics.events().size();
    step({-100.0, 0.0, 0.0});
    // The latch offset of 1.0 is applied to the moved box: 50 + 1 = 51.
    EXPECT_NEAR(flyer.transform.translation().x, 51.0, 1e-6);
    EXPECT_NEAR(flyer.transform.translation().y, 10.0, 1e-6);
    ASSERT_EQ(physics.events().size(), queued + 1);
    const auto* impulse = dynamic_cast<const vx_physics_scene::event_set_impulse*>(physics.events().back());
    ASSERT_NE(impulse, nullptr);
    EXPECT_EQ(impulse->force, (vx_vec3{0.0f, -6000.0f, 0.0f}));
    // The point is relative to the box, not to the world, where it would be 51.
    EXPECT_NEAR(impulse->point.x, 1.0f, 1e-5f);
    EXPECT_TRUE(impulse->activate);
}

TEST_F(LatchingSwarmTest, DestroyedObjectFreesItsFlyers)
{
    vx_physics_scene_object_box* box = owned_box({20.0, 0.0, 0.0});
    swarm_flyer& first = add_flyer({23.0, 0.0, 0.0}, {-5.0f, 0.0f, 0.0f});
    swarm_flyer& second = add_flyer({23.0, 0.5, 0.0}, {-5.0f, 0.0f, 0.0f});
    step({-100.0, 0.0, 0.0});
    ASSERT_EQ(first.latched, 1);
    ASSERT_EQ(second.latched, 1);

    physics.destroy_box(box);
    physics.execute_events();
    // The box is gone, so owner_id must not go on comparing against its old address.
    owned = nullptr;
    // The lookup yields null as soon as the box is destroyed; the latched flag itself is cleared
    // by the next step.
    EXPECT_EQ(swarm.latched_object(first), nullptr);
    step({-100.0, 0.0, 0.0});
    EXPECT_EQ(first.latched, 0);
    EXPECT_EQ(second.latched, 0);
    EXPECT_FALSE(first.object.is_set());
}

// A latched swarm has a listener on its object. Were it left behind when the swarm ends,
// destroying the box would call into a swarm that no longer exists; the destruction at the end
// runs that path.
TEST_F(LatchingSwarmTest, SwarmDroppedBeforeItsObjectUnregistersItself)
{
    vx_physics_scene_object_box* box = owned_box({20.0, 0.0, 0.0});
    {
        latching_swarm local;
        swarm_flyer flyer;
        flyer.transform.set_translation({23.0, 0.0, 0.0});
        flyer.velocity = {-5.0f, 0.0f, 0.0f};
        local.flyers.push_back(flyer);
        local.step(physics, {-100.0, 0.0, 0.0}, owner_id);
        ASSERT_EQ(local.flyers.at(0).latched, 1);
        EXPECT_EQ(box->destroy_listeners.size(), 1u);
    }
    EXPECT_EQ(box->destroy_listeners.size(), 0u);
    physics.destroy_box(box);
    physics.execute_events();
}

} // namespace
