// Playback of replicated kinematic objects: the clock, the dropped snapshots and the target
// handed to the physics scene.

#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/objects/replicated_object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class no_parents final : public replicated_parent_resolver
{
public:
    // Only kind 3 has a parent, placed at x = 100, whatever the id. The default kind 0 finds none,
    // so such snapshots use their own transform.
    bool find_parent_transform(std::uint32_t kind, std::uint32_t, vx_mat4d& transform) const override
    {
        if (kind != 3)
        {
            return false;
        }
        transform.set_translation({100.0, 0.0, 0.0});
        return true;
    }
};

class ReplicatedObjectTest : public ::testing::Test
{
protected:
    void add(std::uint32_t time, double x, std::uint32_t parent_kind = 0)
    {
        replicated_transform_snapshot s;
        s.time = time;
        s.transform.set_translation({x, 0.0, 0.0});
        s.parent_kind = parent_kind;
        // Matters only for a snapshot with a parent, where it takes the place of x.
        s.local_position = {1.0f, 0.0f, 0.0f};
        object.snapshots.push_back(s);
    }

    void smooth(bool authority = false)
    {
        replicated_object_smooth(parents, authority, physics, object, &body);
    }

    // The target of the last queued kinematic command, or null.
    const vx_mat4d* target() const
    {
        // The cast gives null when the newest command is of another type. The returned pointer
        // refers into the queued command and is valid only as long as that is.
        const auto* event =
            dynamic_cast<const vx_physics_scene::event_set_transform_kinematic*>(physics.events().back());
        return event == nullptr ? nullptr : &event->value;
    }

    no_parents parents;
    vx_physics_scene physics;
    vx_physics_scene_object_box body{{0.0, 0.0, 0.0}, {1.0f, 1.0f, 1.0f}, 1.0f, 0, 0, true, false};
    replicated_object object;
};

TEST_F(ReplicatedObjectTest, ThreeSnapshotsAdvanceTheClockAndDropTheOldest)
{
    add(0, 0.0);
    add(2, 10.0);
    add(4, 30.0);
    // The first gap is 2 long. The clock goes from 1.5 to 2.4925 and passes it, so the oldest
    // snapshot is dropped and 2 subtracted, which leaves 0.4925.
    object.clock = 1.5f;
    smooth();
    EXPECT_NEAR(object.clock, 0.4925f, 1e-6f);
    ASSERT_EQ(object.snapshots.size(), 2u);
    EXPECT_EQ(object.snapshots.at(0).time, 2u);
    ASSERT_NE(target(), nullptr);
    // The target lies 0.4925 / 2 = 0.24625 of the way from 10 to 30, at about 14.925.
    EXPECT_NEAR(target()->translation().x, 10.0 + 20.0 * (0.4925 / 2.0), 1e-4);
}

TEST_F(ReplicatedObjectTest, OneSnapshotPlacesTheObjectAndNoneLeavesIt)
{
    add(5, 7.0);
    object.clock = 3.0f;
    smooth();
    EXPECT_EQ(object.clock, 0.0f);
    ASSERT_NE(target(), nullptr);
    EXPECT_EQ(target()->translation().x, 7.0);

    object.snapshots.destroy();
    // Here target() would still return the earlier command, so the queue length has to show that
    // nothing was added.
    const std::uint32_t queued = physics.events().size();
    smooth();
    EXPECT_EQ(physics.events().size(), queued);
}

TEST_F(ReplicatedObjectTest, EqualTimesDropTheOlderSnapshotWithoutANotANumberTarget)
{
    add(4, 1.0);
    add(4, 2.0);
    add(4, 3.0);
    // Both gaps are 0, and interpolating over one would divide by zero. The older snapshots are
    // dropped until one is left, and its 3 is the target.
    smooth();
    ASSERT_EQ(object.snapshots.size(), 1u);
    ASSERT_NE(target(), nullptr);
    for (double v : target()->m)
    {
        EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(target()->translation().x, 3.0);
}

TEST_F(ReplicatedObjectTest, ParentRelativePositionsFollowTheParent)
{
    add(0, 0.0, 3);
    add(10, 0.0, 3);
    smooth();
    ASSERT_NE(target(), nullptr);
    // This is 100 from the parent plus the local 1. Both snapshots agree, so the clock plays no
    // part.
    EXPECT_NEAR(target()->translation().x, 101.0, 1e-9);
}

TEST_F(ReplicatedObjectTest, AuthorityDoesNothing)
{
    add(0, 0.0);
    add(2, 10.0);
    object.clock = 1.0f;
    // Two snapshots would be enough to move the clock and queue a target; authority alone prevents
    // both.
    smooth(true);
    EXPECT_EQ(object.clock, 1.0f);
    EXPECT_EQ(target(), nullptr);
}

} // namespace
