// The scene's lists: positions kept in the records, destroys that name a record twice or in the
// wrong list, and the record of who ignores whom.

#include "engine/physics/tests/physics_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using RegistryFixture = PhysicsSceneFixture;

const vx_physics_list<vx_physics_scene_object_box>& boxes(const vx_physics_scene& scene)
{
    return scene.registry().list<e_physics_list::boxes>();
}

// Every listed record names its own position.
template <typename T>
void expect_positions_match(const vx_physics_list<T>& list)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list.at(i)->list_index(), i);
        EXPECT_EQ(list.find(list.at(i).get()), i);
    }
}

TEST_F(RegistryFixture, PositionsFollowSwapRemovesInAnyOrder)
{
    std::vector<vx_physics_scene_object_box*> made;
    for (int i = 0; i < 40; ++i)
    {
        made.push_back(scene.create_box({3.0 * i, 20, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false));
    }
    scene.execute_events();
    // First, last and middle records, over two batches.
    for (int i : {0, 39, 17, 5})
    {
        scene.destroy_box(made[static_cast<std::size_t>(i)]);
    }
    scene.execute_events();
    expect_positions_match(boxes(scene));
    for (int i = 6; i < 39; i += 3)
    {
        scene.destroy_box(made[static_cast<std::size_t>(i)]);
    }
    scene.execute_events();
    expect_positions_match(boxes(scene));
    // The default box and the 40 made, less 4, less the 11 of the second batch.
    EXPECT_EQ(boxes(scene).size(), 1u + 40u - 4u - 11u);
    EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), static_cast<int>(boxes(scene).size()));
}

TEST_F(RegistryFixture, ARecordOfAnotherSceneIsLeftAloneWhateverItsPosition)
{
    auto* mine = scene.create_box({0, 20, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    vx_physics_scene other;
    other.init_world();
    auto* theirs = other.create_box({0, 20, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    scene.execute_events();
    other.execute_events();
    // Both sit at position 1 of their box lists.
    ASSERT_EQ(theirs->list_index(), mine->list_index());

    scene.destroy_box(theirs);
    scene.execute_events();
    EXPECT_EQ(boxes(scene).size(), 2u);
    EXPECT_EQ(boxes(other).size(), 2u);
    EXPECT_TRUE(theirs->body);
}

// A second destroy of a record in the same batch, or a destroy through the wrong kind first,
// finds it unlisted and does nothing; the right one still takes it out.
TEST_F(RegistryFixture, DestroysThatNameARecordTwiceOrInTheWrongListDoNothing)
{
    auto* box = scene.create_box({0, 20, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
    auto* sphere = scene.create_sphere({3, 20, 0}, 0.5f, 1.0f, 0, 0, false);
    vx_physics_constraint* hinge = scene.create_constraint_hinge(box, sphere, vx_mat4d(), vx_mat4d(), 0);
    vx_physics_rope* rope = [&]
    {
        vx_ring_array<vx_physics_rope_anchor> anchors;
        return scene.create_rope({0, 30, 0}, {}, {2, 30, 0}, {}, 2, 1.0f, anchors, 2.0f);
    }();
    scene.execute_events();
    ASSERT_EQ(scene.simulation().world().getNumConstraints(), 1);

    scene.destroy_constraint_slider(hinge);
    scene.destroy_constraint_hinge(hinge);
    scene.destroy_constraint_hinge(hinge);
    scene.destroy_rope(rope);
    scene.destroy_rope(rope);
    scene.destroy_box(box);
    scene.destroy_box(box);
    scene.execute_events();

    EXPECT_TRUE(scene.registry().list<e_physics_list::hinge_constraints>().empty());
    EXPECT_TRUE(scene.registry().list<e_physics_list::ropes>().empty());
    EXPECT_EQ(boxes(scene).size(), 1u);
    EXPECT_EQ(scene.registry().list<e_physics_list::spheres>().size(), 1u);
    EXPECT_EQ(scene.simulation().world().getNumConstraints(), 0);
    EXPECT_EQ(scene.simulation().world().getSoftBodyArray().size(), 0);
}

// ---- Who ignores whom ----

class IgnoreFixture : public PhysicsSceneFixture
{
protected:
    void SetUp() override
    {
        PhysicsSceneFixture::SetUp();
        a = scene.create_box({0, 50, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
        b = scene.create_box({5, 50, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
        c = scene.create_box({10, 50, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 0, 0, false, false);
        ghost = scene.create_ghost(vx_make_owned<btSphereShape>(1.0), 1, 127);
        scene.execute_events();
    }

    // Entries of `object`'s Bullet ignore list that name `other`.
    static int entries(btCollisionObject& object, const vx_physics_scene_object* other)
    {
        int n = 0;
        for (int k = 0; k < object.getNumObjectsWithoutCollision(); ++k)
        {
            n += object.getObjectWithoutCollision(k) == other->collision_object() ? 1 : 0;
        }
        return n;
    }

    vx_physics_scene_object_box* a = nullptr;
    vx_physics_scene_object_box* b = nullptr;
    vx_physics_scene_object_box* c = nullptr;
    vx_physics_ghost_object* ghost = nullptr;
};

TEST_F(IgnoreFixture, ADyingObjectLeavesExactlyTheListsThatNameIt)
{
    scene.set_ignore_collision_check(a, b, true);
    scene.set_ignore_collision_check(a, b, true);
    scene.set_ignore_collision_check(a, c, true);
    scene.set_ignore_collision_check(c, b, true);
    scene.set_ghost_ignore_collisions(ghost, b, true);
    scene.set_ghost_ignore_collisions(ghost, c, true);
    scene.execute_events();

    scene.destroy_box(b);
    scene.execute_events();
    EXPECT_EQ(a->body->getNumObjectsWithoutCollision(), 1);
    EXPECT_EQ(entries(*a->body, c), 1);
    EXPECT_EQ(c->body->getNumObjectsWithoutCollision(), 0);
    EXPECT_EQ(ghost->ghost->getNumObjectsWithoutCollision(), 1);
    EXPECT_EQ(entries(*ghost->ghost, c), 1);
}

// The ignorer dies first: the objects it named must forget it, so that their own death later
// does not reach for its freed list.
TEST_F(IgnoreFixture, AnIgnorerThatDiesFirstIsForgottenByWhatItIgnored)
{
    scene.set_ignore_collision_check(a, c, true);
    scene.set_ghost_ignore_collisions(ghost, c, true);
    scene.set_ignore_collision_check(b, c, true);
    scene.execute_events();

    scene.destroy_box(a);
    scene.destroy_ghost(ghost);
    scene.execute_events();
    scene.destroy_box(c);
    scene.execute_events();
    EXPECT_EQ(b->body->getNumObjectsWithoutCollision(), 0);
}

TEST_F(IgnoreFixture, EntriesTakenOffOrClearedAreNotTakenOffAgain)
{
    scene.set_ignore_collision_check(a, c, true);
    scene.set_ignore_collision_check(b, c, true);
    scene.set_ignore_collision_check(b, a, true);
    // Off for an entry that is not there changes nothing.
    scene.set_ignore_collision_check(a, b, false);
    scene.set_ignore_collision_check(a, c, false);
    scene.clear_ignore_collision_checks(b);
    scene.set_ignore_collision_check(b, c, true);
    scene.execute_events();

    scene.destroy_box(c);
    scene.execute_events();
    EXPECT_EQ(a->body->getNumObjectsWithoutCollision(), 0);
    EXPECT_EQ(b->body->getNumObjectsWithoutCollision(), 0);
    // `a` is named by nobody now: its death leaves `b` as it is.
    scene.set_ignore_collision_check(b, default_box, true);
    scene.destroy_box(a);
    scene.execute_events();
    EXPECT_EQ(entries(*b->body, default_box), 1);
}

} // namespace
