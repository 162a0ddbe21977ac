/*
 * Exercises the registry's typed object lists against a live Bullet world: adding, removing one
 * object and emptying a whole list. Destroy callbacks append to a log the test owns, so each test
 * can compare the order of the calls and see whether the body was still in the world at that
 * moment. Counts of collision objects before and after show that the lists and the world change
 * together.
 */
#include "engine/physics/tests/physics_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// What a destroy listener saw when it was called.
struct listener_log
{
    // One entry per call, so a callback registered twice on an object leaves that object here
    // twice.
    std::vector<vx_physics_scene_object*> objects;
    // Runs parallel to `objects`: the same index belongs to the same call.
    std::vector<bool> body_in_world;
};

void on_destroyed(void* user, vx_physics_scene& scene, vx_physics_scene_object& object)
{
    auto& log = *static_cast<listener_log*>(user);
    log.objects.push_back(&object);
    const btCollisionObjectArray& all = scene.simulation().world().getCollisionObjectArray();
    // Bullet's findLinearSearch returns the array's size when nothing matches, so a smaller index
    // means the body is present. The null check comes first because an object may have no body.
    log.body_in_world.push_back(object.body && all.findLinearSearch(object.body.get()) < all.size());
}

using ListsFixture = PhysicsSceneFixture;

TEST_F(ListsFixture, AddCapsuleListsAndBuildsIt)
{
    scene.execute_events();
    const int before = scene.simulation().world().getNumCollisionObjects();
    auto* first =
        scene.registry().add_capsule<e_physics_list::capsules>(vx_make_owned<vx_physics_scene_object_capsule>(
            vx_vec3d(0, 20, 0), 0.0f, 1.0f, 1.0f, 0, 0, false, false, 0));
    auto* tree = scene.registry().add_capsule<e_physics_list::capsule_trees>(
        vx_make_owned<vx_physics_scene_object_capsule>(vx_vec3d(5, 20, 0), 0.5f, 4.0f, 0.0f, 0, 0, false,
                                                       false, 0));
    ASSERT_EQ(scene.registry().list<e_physics_list::capsules>().size(), 1u);
    EXPECT_EQ(scene.registry().list<e_physics_list::capsules>().at(0).get(), first);
    ASSERT_EQ(scene.registry().list<e_physics_list::capsule_trees>().size(), 1u);
    EXPECT_EQ(scene.registry().list<e_physics_list::capsule_trees>().at(0).get(), tree);
    // Both bodies count without another execute_events: adding through the registry puts them into
    // the world at once.
    EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), before + 2);
    // The radius is clamped when the shape is made.
    EXPECT_EQ(first->radius, vx_physics_scene_object_capsule::min_radius);
    ASSERT_TRUE(first->body);
    EXPECT_EQ(first->body->getUserPointer(), first);
}

TEST_F(ListsFixture, RemoveObjectRunsListenersBeforeTheBodyLeaves)
{
    auto* a = scene.create_capsule({0, 20, 0}, 0.5f, 1.0f, 1.0f, 0, 0, false, false, 0);
    auto* b = scene.create_capsule({2, 20, 0}, 0.5f, 1.0f, 1.0f, 0, 0, false, false, 0);
    // The bodies enter the world here; counting earlier would miss them and the later `before - 1`
    // would not hold.
    scene.execute_events();
    listener_log log;
    a->add_destroy_callback(&log, &on_destroyed);
    // The same pair is registered twice on purpose: it is not merged, and removal must call it
    // twice.
    a->add_destroy_callback(&log, &on_destroyed);
    const int before = scene.simulation().world().getNumCollisionObjects();

    // Not in this list: left alone.
    scene.registry().remove_object<e_physics_list::capsule_trees>(a);
    EXPECT_TRUE(log.objects.empty());
    EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), before);

    scene.registry().remove_object<e_physics_list::capsules>(a);
    EXPECT_EQ(log.objects, (std::vector<vx_physics_scene_object*>{a, a}));
    EXPECT_EQ(log.body_in_world, (std::vector<bool>{true, true}));
    EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), before - 1);
    ASSERT_EQ(scene.registry().list<e_physics_list::capsules>().size(), 1u);
    // With `a` gone, `b` has to be found at index 0.
    EXPECT_EQ(scene.registry().list<e_physics_list::capsules>().at(0).get(), b);

    // The only object gone: the list's block is released.
    scene.registry().remove_object<e_physics_list::capsules>(b);
    EXPECT_EQ(scene.registry().list<e_physics_list::capsules>().size(), 0u);
    EXPECT_EQ(scene.registry().list<e_physics_list::capsules>().capacity(), 0u);
}

TEST_F(ListsFixture, DestroyObjectListEmptiesTheListInOrder)
{
    listener_log log;
    std::vector<vx_physics_scene_object*> made;
    for (int i = 0; i < 3; ++i)
    {
        auto* sphere = scene.create_sphere({i * 3.0, 20, 0}, 0.5f, 1.0f, 0, 0, false);
        sphere->add_destroy_callback(&log, &on_destroyed);
        made.push_back(sphere);
    }
    scene.execute_events();
    const int before = scene.simulation().world().getNumCollisionObjects();
    scene.registry().destroy_object_list<e_physics_list::spheres>();
    // `made` holds creation order, so this fixes the order of destruction as well as the number of
    // calls.
    EXPECT_EQ(log.objects, made);
    EXPECT_EQ(log.body_in_world, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), before - 3);
    EXPECT_EQ(scene.registry().list<e_physics_list::spheres>().size(), 0u);
    EXPECT_EQ(scene.registry().list<e_physics_list::spheres>().capacity(), 0u);
}

} // namespace
