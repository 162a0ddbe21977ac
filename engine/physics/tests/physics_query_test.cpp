/*
 * Checks the scene's ray casts and sphere overlap on small hand-placed scenes and on seeded random
 * ones. The sorted list from ray_cast_all or ray_cast_all_solid acts as the reference: the first
 * and last casts must give the hit that walking this list with the same filter gives, and the any
 * cast must give the same yes or no as the first cast. Objects are created first and become
 * visible to queries once execute_events has run, so each test runs the events before it casts.
 * Failed casts are also checked for leaving their outputs untouched.
 */
#include "engine/physics/tests/physics_test_util.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_query.h"
#include "engine/physics/vx_physics_solid.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

// The low seven bits. A hit needs the ray's group to meet the object's mask and the object's group
// to meet the ray's mask; with a static box (group 2, mask 125), 127 & 125 and 2 & 255 are both
// nonzero, so it is hit.
constexpr std::int32_t all_groups = 127;
constexpr std::int32_t all_masks = 255;

class QueryFixture : public PhysicsSceneFixture
{
protected:
    // Three static unit boxes on the line y = 10, z = 0 at x = 5, 10 and 15.
    void SetUp() override
    {
        PhysicsSceneFixture::SetUp();
        // Created out of order along the line, so a cast that returned creation order instead of
        // sorting by distance would fail.
        for (double x : {10.0, 5.0, 15.0})
        {
            boxes.push_back(scene.create_box({x, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false));
        }
        scene.execute_events();
    }

    [[nodiscard]] vx_physics_scene_object* box_at(double x) const
    {
        // Exact comparison works because the centres are small whole numbers, which a double holds
        // exactly. An x with no box gives null.
        for (vx_physics_scene_object_box* box : boxes)
        {
            if (box->transform.translation().x == x)
            {
                return box;
            }
        }
        return nullptr;
    }

    // Plain pointers in creation order (10, 5, 15), so an index says nothing about the place on
    // the line; look boxes up with box_at.
    std::vector<vx_physics_scene_object_box*> boxes;
};

TEST_F(QueryFixture, AllHitsComeNearestFirst)
{
    struct ray_case
    {
        const char* name;
        vx_physics_segment segment;
        // Centres of the boxes in the order the ray meets them.
        std::vector<double> box_order;
        // Entry faces, half a unit before the centre as seen from the start: 5 - 0.5 = 4.5 going
        // forward, 5 + 0.5 = 5.5 going backward. The segment from 7 to 12 enters the box at 10 and
        // ends before the face at 14.5.
        std::vector<double> hit_x;
    };
    const std::vector<ray_case> cases = {
        {"forward", {{0, 10, 0}, {20, 10, 0}}, {5, 10, 15}, {4.5, 9.5, 14.5}},
        {"backward", {{20, 10, 0}, {0, 10, 0}}, {15, 10, 5}, {15.5, 10.5, 5.5}},
        {"stops short", {{7, 10, 0}, {12, 10, 0}}, {10}, {9.5}},
    };
    for (const ray_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_ring_array<vx_physics_ray_hit> hits;
        ASSERT_TRUE(scene.ray_cast_all(c.segment, hits, all_groups, all_masks));
        // Has to be fatal: the loop below indexes the expected vectors by the number of hits.
        ASSERT_EQ(hits.size(), c.box_order.size());
        for (std::uint32_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_EQ(hits.at(i).object, box_at(c.box_order[i]));
            EXPECT_NEAR(hits.at(i).point.x, c.hit_x[i], 1e-6);
            // The segments run along x alone, so the x difference is the whole distance. For the
            // first forward hit it is 4.5, squared 20.25.
            const double d = hits.at(i).point.x - c.segment.start.x;
            EXPECT_NEAR(hits.at(i).distance_squared, d * d, 1e-3);
            // The normal faces the ray's start, so its sign flips between the forward and backward
            // cases; only its size is compared.
            EXPECT_NEAR(std::fabs(hits.at(i).normal.x), 1.0f, 1e-6f);
        }

        // All three boxes are solid, so leaving out non-solid objects must not change the count.
        vx_ring_array<vx_physics_ray_hit> solid;
        ASSERT_TRUE(scene.ray_cast_all_solid(c.segment, solid, all_groups, all_masks));
        EXPECT_EQ(solid.size(), hits.size());

        vx_vec3d point;
        vx_physics_scene_object* object = nullptr;
        ASSERT_TRUE(scene.ray_cast_closest(c.segment, point, object, all_groups, all_masks));
        EXPECT_EQ(object, box_at(c.box_order[0]));
        EXPECT_NEAR(point.x, c.hit_x[0], 1e-6);
    }
}

TEST_F(QueryFixture, HitsMergeIntoAnAlreadySortedList)
{
    vx_ring_array<vx_physics_ray_hit> hits;
    vx_physics_ray_hit far_hit;
    far_hit.distance_squared = 100.0f;
    vx_physics_ray_hit near_hit;
    near_hit.distance_squared = 1.0f;
    // The list has to be in order before the cast, near entry first, since the new hits are merged
    // into it.
    hits.push_back(near_hit);
    hits.push_back(far_hit);

    ASSERT_TRUE(scene.ray_cast_all({{0, 10, 0}, {20, 10, 0}}, hits, all_groups, all_masks));
    ASSERT_EQ(hits.size(), 5u);
    // The new squares are 20.25, 90.25 and 210.25: two fall between the old entries 1 and 100, one
    // comes after them.
    const std::vector<float> expected = {1.0f, 4.5f * 4.5f, 9.5f * 9.5f, 100.0f, 14.5f * 14.5f};
    for (std::uint32_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_NEAR(hits.at(i).distance_squared, expected[i], 1e-3f) << i;
    }
}

TEST_F(QueryFixture, EqualDistancesKeepBulletsOrder)
{
    // Two boxes in the same place: both hit at the same distance.
    auto* twin = scene.create_box({5, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    scene.execute_events();
    // Ends at 7, before the face of the next box at 9.5, so only the two coinciding boxes can be
    // hit.
    const vx_physics_segment segment{{0, 10, 0}, {7, 10, 0}};

    // Bullet's own callback records hits in the order they are reported, without sorting. It is
    // the reference for ties: sorting by distance must leave equal hits in this order.
    btCollisionWorld::AllHitsRayResultCallback bullet(to_bt(segment.start), to_bt(segment.end));
    scene.simulation().world().rayTest(to_bt(segment.start), to_bt(segment.end), bullet);
    ASSERT_EQ(bullet.m_collisionObjects.size(), 2);

    vx_ring_array<vx_physics_ray_hit> hits;
    ASSERT_TRUE(scene.ray_cast_all(segment, hits, all_groups, all_masks));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits.at(0).object, vx_physics_scene_object::from_bullet(bullet.m_collisionObjects[0]));
    EXPECT_EQ(hits.at(1).object, vx_physics_scene_object::from_bullet(bullet.m_collisionObjects[1]));
    // Which of the two comes first is Bullet's choice, so only the twin's presence is required.
    EXPECT_TRUE(hits.at(0).object == twin || hits.at(1).object == twin);
}

// A filter that refuses the boxes listed in its context (a null-terminated array).
bool refuse_listed(const vx_physics_scene_object* object, const void* context)
{
    // The walk stops at the null entry alone, so an array passed without one would be read past
    // its end.
    for (auto* const* refused = static_cast<vx_physics_scene_object* const*>(context); *refused != nullptr;
         ++refused)
    {
        if (object == *refused)
        {
            return false;
        }
    }
    // A hit that carries no scene object is refused even when the list is empty.
    return object != nullptr;
}

TEST_F(QueryFixture, FirstCastTakesTheNearestHitTheFilterAccepts)
{
    struct first_case
    {
        const char* name;
        vx_physics_segment segment;
        std::vector<double> refused_x;
        // No box stands at x = 0, which leaves 0 free to mean that no hit is expected.
        double expected_x; // 0: nothing taken
    };
    const std::vector<first_case> cases = {
        {"nearest", {{0, 10, 0}, {20, 10, 0}}, {}, 5},
        {"nearest refused", {{0, 10, 0}, {20, 10, 0}}, {5}, 10},
        {"two refused", {{0, 10, 0}, {20, 10, 0}}, {5, 10}, 15},
        {"backward", {{20, 10, 0}, {0, 10, 0}}, {15}, 10},
        {"all refused", {{0, 10, 0}, {20, 10, 0}}, {5, 10, 15}, 0},
        {"accepted box out of reach", {{0, 10, 0}, {7, 10, 0}}, {5}, 0},
    };
    for (const first_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<vx_physics_scene_object*> refused;
        for (double x : c.refused_x)
            refused.push_back(box_at(x));
        // Ends the array for refuse_listed; with no refused boxes it is the only entry.
        refused.push_back(nullptr);

        vx_physics_ray_hit hit;
        // A squared distance cannot be negative, so finding -1 afterwards shows that a failed cast
        // did not write to the hit.
        hit.distance_squared = -1.0f;
        const bool taken =
            scene.ray_cast_first(c.segment, all_groups, all_masks, refuse_listed, refused.data(), hit);
        if (c.expected_x == 0)
        {
            EXPECT_FALSE(taken);
            EXPECT_EQ(hit.object, nullptr);
            EXPECT_EQ(hit.distance_squared, -1.0f);
            continue;
        }
        ASSERT_TRUE(taken);
        EXPECT_EQ(hit.object, box_at(c.expected_x));

        // The same hit as the first accepted one of the whole list.
        vx_ring_array<vx_physics_ray_hit> hits;
        ASSERT_TRUE(scene.ray_cast_all(c.segment, hits, all_groups, all_masks));
        const vx_physics_ray_hit* first = nullptr;
        // The list is sorted nearest first, so the first entry the filter accepts is by definition
        // what the first cast has to return.
        for (const vx_physics_ray_hit& each : hits)
        {
            if (refuse_listed(each.object, refused.data()))
            {
                first = &each;
                break;
            }
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(hit.object, first->object);
        EXPECT_LT(hit.point.distance(first->point), 1e-8);
        EXPECT_NEAR(hit.normal.x, first->normal.x, 1e-6f);
        EXPECT_NEAR(hit.normal.y, first->normal.y, 1e-6f);
        EXPECT_NEAR(hit.normal.z, first->normal.z, 1e-6f);
        EXPECT_NEAR(hit.distance_squared, first->distance_squared, 1e-6f);
    }
}

TEST_F(QueryFixture, FirstCastCutsBoxesAsTheFullCastDoes)
{
    // A turned static box (1, 0.5, 2) at (30, 10, 0), beside the unit boxes.
    auto* turned = scene.create_box({30, 10, 0}, {1.0f, 0.5f, 2.0f}, 0.0f, 0, 0, false, false);
    vx_mat4d place;
    vx_vec3d axis(0.3, 1.0, 0.2);
    axis.normalise();
    place.set_rotation_axis_angle(0.6, axis);
    place.set_translation({30, 10, 0});
    // The transform replaces the whole placement, so it carries the centre as well as the turn.
    scene.set_transform(turned, place);
    // A wide flat ground far below, as the vehicle benchmarks stand on.
    auto* ground = scene.create_box({500, -100.5, 500}, {600.0f, 0.5f, 600.0f}, 0.0f, 0, 0, false, false);
    scene.execute_events();

    struct cut_case
    {
        const char* name;
        vx_physics_segment segment;
        vx_physics_scene_object* expected; // null: no hit
    };
    // The box at 10 has its top at y = 10.5. A ray running exactly in that plane still hits, one
    // that starts on it or inside the box does not, and one that ends at 10.6 stays 0.1 above it.
    const std::vector<cut_case> cases = {
        {"onto a top face", {{10.1, 12, 0.2}, {10.1, 9, 0.2}}, box_at(10)},
        {"slanted onto a side face", {{8, 10.2, -0.4}, {11, 9.9, 0.3}}, box_at(10)},
        {"along the plane of a face", {{8, 10.5, 0.1}, {12, 10.5, 0.1}}, box_at(10)},
        {"starting inside", {{10.1, 10.1, 0}, {10.1, 8, 0}}, nullptr},
        {"starting on the surface", {{10.1, 10.5, 0}, {10.1, 8, 0}}, nullptr},
        {"stopping short", {{10.1, 12, 0}, {10.1, 10.6, 0}}, nullptr},
        {"a turned box from above", {{30.3, 14, 0.5}, {29.8, 6, -0.2}}, turned},
        {"a turned box from the side", {{34, 10.1, 1}, {26, 9.8, -0.5}}, turned},
        {"a turned box from below", {{29.5, 6, -0.5}, {30.2, 14, 0.4}}, turned},
        {"a short ray onto a wide ground", {{151.25, -99.9, 100.5}, {151.25, -100.15, 100.5}}, ground},
        {"a slanted ray onto a wide ground", {{120.5, -99.7, 300.25}, {120.9, -100.3, 300.0}}, ground},
    };
    // Looks at neither argument, so the null context passed below is never read.
    const auto accept_all = [](const vx_physics_scene_object*, const void*) { return true; };
    for (const cut_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_physics_ray_hit hit;
        const bool taken = scene.ray_cast_first(c.segment, all_groups, all_masks, accept_all, nullptr, hit);
        vx_ring_array<vx_physics_ray_hit> hits;
        const bool found = scene.ray_cast_all(c.segment, hits, all_groups, all_masks);
        // This and the next check are fatal so that the list is known to hold a hit before its
        // first entry is read.
        ASSERT_EQ(taken, c.expected != nullptr);
        ASSERT_EQ(found, taken);
        if (!taken)
            continue;
        const vx_physics_ray_hit& first = hits.at(0);
        EXPECT_EQ(hit.object, c.expected);
        EXPECT_EQ(first.object, c.expected);
        // Bullet's iterative cast lands within its tolerance of the exact cut.
        EXPECT_LT(hit.point.distance(first.point), 1e-8);
        EXPECT_NEAR(hit.normal.x, first.normal.x, 1e-6f);
        EXPECT_NEAR(hit.normal.y, first.normal.y, 1e-6f);
        EXPECT_NEAR(hit.normal.z, first.normal.z, 1e-6f);
        EXPECT_NEAR(hit.distance_squared, first.distance_squared, 1e-6f);
    }
}

TEST_F(QueryFixture, FirstCastHonoursGroupsAndRefusesNothingToCast)
{
    // An empty refusal list, just the terminator: refuse_listed then accepts any real object, so
    // the failures below come from the cast's other arguments.
    vx_physics_scene_object* none[] = {nullptr};
    vx_physics_ray_hit hit;
    // A mask that no box's group passes.
    EXPECT_FALSE(scene.ray_cast_first({{0, 10, 0}, {20, 10, 0}}, all_groups, 0, refuse_listed, none, hit));
    // Start and end are the same point, so there is no direction to cast along.
    EXPECT_FALSE(
        scene.ray_cast_first({{5, 10, 0}, {5, 10, 0}}, all_groups, all_masks, refuse_listed, none, hit));
    // A missing filter makes the cast fail; it does not mean that everything is accepted.
    EXPECT_FALSE(scene.ray_cast_first({{0, 10, 0}, {20, 10, 0}}, all_groups, all_masks, nullptr, none, hit));
    EXPECT_EQ(hit.object, nullptr);
}

// Solid objects other than the one in the context, as a camera's ray sees them.
bool stops_past_own(const vx_physics_scene_object* object, const void* own)
{
    // The ray's owner is compared by address first, so a ray starting inside it or passing through
    // it is not stopped by it.
    return object != own && vx_physics_is_solid(object);
}

// Whether a hit on a box lies on the box. Bullet's iterative cast can report a ray grazing an
// edge as hitting the face's plane centimetres beside the box; the exact cut takes no such hit.
bool on_its_box(const vx_physics_ray_hit& hit)
{
    const btCollisionObject* object = hit.object != nullptr ? hit.object->collision_object() : nullptr;
    // Only boxes are judged. Other shapes, and hits without an object, count as lying on their
    // shape.
    if (object == nullptr || object->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return true;
    // In the box's own frame the test is one comparison per axis, however the box is turned.
    const btVector3 local = object->getWorldTransform().invXform(to_bt(hit.point));
    // Bullet keeps a box's half extents reduced by the collision margin; this call adds the margin
    // back, giving the full size.
    const btVector3 extent =
        static_cast<const btBoxShape*>(object->getCollisionShape())->getHalfExtentsWithMargin();
    for (int axis = 0; axis < 3; ++axis)
    {
        // One axis beyond its extent is enough: with half extent 0.5, a local coordinate of 0.52
        // is beside the box. The small allowance keeps rounding on the face itself from counting.
        if (std::fabs(local[axis]) > extent[axis] + 1e-6)
            return false;
    }
    return true;
}

// The farthest solid hit past `own` on its object by walking the whole sorted list; counts the
// hits passed over as off their box.
const vx_physics_ray_hit* last_of_walk(const vx_ring_array<vx_physics_ray_hit>& hits,
                                       const vx_physics_scene_object* own, int& off_box)
{
    // Overwritten by each hit that passes. As the list is sorted nearest first, what remains at
    // the end is the farthest one, and null means that none passed.
    const vx_physics_ray_hit* last = nullptr;
    for (const vx_physics_ray_hit& each : hits)
    {
        if (each.object != nullptr && each.object == own)
            continue;
        if (!on_its_box(each))
        {
            // Added to the caller's running total, which is not reset here, so it sums over all
            // rays and seeds.
            ++off_box;
            continue;
        }
        last = &each;
    }
    return last;
}

// A scene of turned boxes of every size, spheres and boxes without contact response, overlapping
// at random, crossed by random segments (some starting inside objects), each with one object
// taken for the caster's own.
TEST(LastCast, MatchesTheWalkOverEverySolidHitOnRandomScenes)
{
    int compared = 0;
    int off_box = 0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        // The generator restarts from the seed for each scene, so the seed and ray in a failure's
        // trace are enough to find the case again with the same build.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> place(-10.0, 10.0);
        std::uniform_real_distribution<float> size(0.1f, 2.5f);
        std::uniform_real_distribution<double> turn(0.0, 6.28);
        vx_physics_scene scene;
        (void)scene.init_world();
        std::vector<vx_physics_scene_object*> objects;
        for (int i = 0; i < 40; ++i)
        {
            const vx_vec3d at{place(random), place(random), place(random)};
            // Of 40 objects, 8 are spheres (remainder 0), 8 are boxes without contact response
            // (remainder 1) and 24 are solid turned boxes.
            if (i % 5 == 0)
            {
                objects.push_back(scene.create_sphere(at, size(random), 0.0f, 1, -1, false));
                continue;
            }
            auto* box =
                scene.create_box(at, {size(random), size(random), size(random)}, 0.0f, 1, -1, false, false);
            vx_mat4d transform;
            // The offset keeps a draw of three zeros from giving an axis without length, which
            // could not be normalised.
            vx_vec3d axis(place(random), place(random), place(random) + 0.01);
            axis.normalise();
            transform.set_rotation_axis_angle(turn(random), axis);
            transform.set_translation(at);
            scene.set_transform(box, transform);
            if (i % 5 == 1)
                scene.set_collision_flags(box, btCollisionObject::CF_STATIC_OBJECT |
                                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
            objects.push_back(box);
        }
        scene.execute_events();
        for (int ray = 0; ray < 60; ++ray)
        {
            SCOPED_TRACE(ray);
            // The end point's range is doubled to -20 .. 20, so many rays leave the region where
            // the centres lie, while the starts stay within it.
            const vx_physics_segment segment{{place(random), place(random), place(random)},
                                             {place(random) * 2.0, place(random) * 2.0, place(random) * 2.0}};
            const vx_physics_scene_object* own = objects[random() % objects.size()];
            vx_ring_array<vx_physics_ray_hit> hits;
            (void)scene.ray_cast_all_solid(segment, hits, all_groups, all_masks);
            // Own object and off-box hits are dropped here, non-solid ones already by the solid
            // cast. Together that equals what stops_past_own filters during the last cast.
            const vx_physics_ray_hit* walked = last_of_walk(hits, own, off_box);

            vx_physics_ray_hit hit;
            const bool taken = scene.ray_cast_last(segment, all_groups, all_masks, stops_past_own, own, hit);
            // Fatal, because `walked` is dereferenced below and is null when nothing was hit.
            ASSERT_EQ(taken, walked != nullptr);
            if (!taken)
                continue;
            ++compared;
            EXPECT_EQ(hit.object, walked->object);
            // Bullet's iterative cast stops within its tolerance of the exact cut.
            EXPECT_LT(hit.point.distance(walked->point), 1e-6);
            EXPECT_NEAR(hit.normal.x, walked->normal.x, 1e-6f);
            EXPECT_NEAR(hit.normal.y, walked->normal.y, 1e-6f);
            EXPECT_NEAR(hit.normal.z, walked->normal.z, 1e-6f);
            // The allowance grows with the value, since a small error in position weighs more in
            // the square of a long distance. At 400 it is 1e-5 * 401, about 0.004.
            EXPECT_NEAR(hit.distance_squared, walked->distance_squared,
                        1e-5f * (1.0f + walked->distance_squared));
        }
    }
    // Most segments hit something: the comparison is not empty; Bullet's off-box hits are rare.
    EXPECT_GT(compared, 80);
    // Off-box hits must stay under a twentieth of the compared rays; with 200 compared that is at
    // most 9. More would mean the walk skips too much to serve as a reference.
    EXPECT_LT(off_box, compared / 20) << compared;
}

TEST_F(QueryFixture, LastCastTakesTheLastOfEqualDistancesAndRefusesNothingToCast)
{
    // A twin of the farthest box: both hit at the same distance.
    (void)scene.create_box({15, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    scene.execute_events();
    const vx_physics_segment segment{{0, 10, 0}, {20, 10, 0}};
    vx_ring_array<vx_physics_ray_hit> hits;
    ASSERT_TRUE(scene.ray_cast_all(segment, hits, all_groups, all_masks));
    // Boxes at 5 and 10 and the two at 15; the tie takes indices 2 and 3.
    ASSERT_EQ(hits.size(), 4u);
    vx_physics_scene_object* none[] = {nullptr};
    vx_physics_ray_hit hit;
    ASSERT_TRUE(scene.ray_cast_last(segment, all_groups, all_masks, refuse_listed, none, hit));
    // On a tie the last cast must return the later entry of the sorted list, where the first cast
    // returns the earlier one.
    EXPECT_EQ(hit.object, hits.at(3).object);
    EXPECT_NE(hit.object, hits.at(2).object);

    // Refusing the farthest two leaves the middle box.
    vx_physics_scene_object* refused[] = {hits.at(2).object, hits.at(3).object, nullptr};
    ASSERT_TRUE(scene.ray_cast_last(segment, all_groups, all_masks, refuse_listed, refused, hit));
    EXPECT_EQ(hit.object, box_at(10));
    // The last cast still reports where the ray enters the object, 10 - 0.5, not where it leaves.
    EXPECT_NEAR(hit.point.x, 9.5, 1e-8);

    vx_physics_ray_hit untouched;
    untouched.distance_squared = -1.0f;
    // One hit is passed through all three refusals (a mask of 0, no length, no filter), so a write
    // by any of them would show in the final check.
    EXPECT_FALSE(scene.ray_cast_last(segment, all_groups, 0, refuse_listed, none, untouched));
    EXPECT_FALSE(
        scene.ray_cast_last({{5, 10, 0}, {5, 10, 0}}, all_groups, all_masks, refuse_listed, none, untouched));
    EXPECT_FALSE(scene.ray_cast_last(segment, all_groups, all_masks, nullptr, none, untouched));
    EXPECT_EQ(untouched.distance_squared, -1.0f);
}

TEST_F(QueryFixture, NothingToCastLeavesTheOutputsAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first three cannot be cast at all and the fourth is an ordinary ray that finds nothing;
    // callers must see the same result from both kinds. The product 1e308 * 10 overflows a double
    // to infinity.
    const std::vector<vx_physics_segment> segments = {
        {{5, 10, 0}, {5, 10, 0}},          // no length
        {{0, 10, 0}, {nan, 10, 0}},        // not a number
        {{0, 10, 0}, {1e308 * 10, 10, 0}}, // infinite
        {{0, 50, 0}, {20, 50, 0}},         // misses everything
    };
    for (const vx_physics_segment& segment : segments)
    {
        // Recognisable values instead of defaults, so that a cast which resets its outputs on
        // failure is caught too.
        vx_vec3d point(1, 2, 3);
        vx_physics_scene_object* object = default_box;
        EXPECT_FALSE(scene.ray_cast_closest(segment, point, object, all_groups, all_masks));
        EXPECT_EQ(point, vx_vec3d(1, 2, 3));
        EXPECT_EQ(object, default_box);

        vx_ring_array<vx_physics_ray_hit> hits;
        // With an entry already present, false shows that the result tells whether this cast added
        // a hit, not whether the list holds any. overlap_sphere below reports differently.
        hits.push_back({});
        EXPECT_FALSE(scene.ray_cast_all(segment, hits, all_groups, all_masks));
        EXPECT_FALSE(scene.ray_cast_all_solid(segment, hits, all_groups, all_masks));
        EXPECT_EQ(hits.size(), 1u);
    }
}

TEST_F(QueryFixture, GroupsAndMasksFilterTheRay)
{
    // Static boxes are group 2 with mask 125: a ray of group 2 passes, one that lacks group 2 in
    // its mask passes too.
    const vx_physics_segment segment{{0, 10, 0}, {20, 10, 0}};
    vx_ring_array<vx_physics_ray_hit> hits;
    // The ray's group 2 is not in the box's mask: 125 is 1111101 in binary, and 2 & 125 is 0.
    EXPECT_FALSE(scene.ray_cast_all(segment, hits, 2, 255));
    // Here the other half fails: the group is fine (1 & 125 is 1), but the ray's mask 125 lacks
    // the box's group 2.
    EXPECT_FALSE(scene.ray_cast_all(segment, hits, 1, 125));
    // Both halves hold: 1 & 125 is 1 and 2 & 2 is 2.
    EXPECT_TRUE(scene.ray_cast_all(segment, hits, 1, 2));
}

TEST_F(QueryFixture, BodyIsFoundOnlyOnceItsCreateCommandRan)
{
    const vx_physics_segment segment{{30, 0, 0}, {30, 20, 0}};
    // The object pointer is valid straight away, but the body is not yet in the world, so the cast
    // below passes through its place.
    auto* pending = scene.create_box({30, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    vx_ring_array<vx_physics_ray_hit> hits;
    EXPECT_FALSE(scene.ray_cast_all(segment, hits, all_groups, all_masks));
    scene.execute_events();
    ASSERT_TRUE(scene.ray_cast_all(segment, hits, all_groups, all_masks));
    EXPECT_EQ(hits.at(0).object, pending);
}

TEST_F(QueryFixture, BackFacesOfTrianglesAreNotHit)
{
    vx_physics_mesh_part floor = make_floor_part(100, 0, 5, 0);
    scene.create_triangle_meshes_prebuilt(make_mesh_group({&floor}));
    scene.execute_events();

    vx_vec3d point;
    vx_physics_scene_object* object = nullptr;
    ASSERT_TRUE(scene.ray_cast_closest({{100, 5, 0}, {100, -5, 0}}, point, object, all_groups, all_masks));
    EXPECT_NEAR(point.y, 0.0, 1e-6);
    EXPECT_EQ(object, scene.registry().list<e_physics_list::triangle_meshes>().at(0).get());

    // The same line from below meets the triangles from behind and goes through, in the closest
    // cast and in the full one.
    EXPECT_FALSE(scene.ray_cast_closest({{100, -5, 0}, {100, 5, 0}}, point, object, all_groups, all_masks));
    vx_ring_array<vx_physics_ray_hit> hits;
    EXPECT_FALSE(scene.ray_cast_all({{100, -5, 0}, {100, 5, 0}}, hits, all_groups, all_masks));
}

TEST_F(QueryFixture, SolidCastSkipsSensorsAndNonSolidObjects)
{
    // On the line x = 0 .. 20, y = 20: a ghost sphere at 4, a box without contact response at 8,
    // a solid box at 12.
    vx_physics_ghost_object* ghost = scene.create_ghost(vx_make_owned<btSphereShape>(0.5), 2, 127);
    vx_mat4d at;
    at.set_translation({4, 20, 0});
    // The ghost is created without a position, so it has to be moved onto the line separately.
    scene.set_transform_ghost(ghost, at);
    auto* soft = scene.create_box({8, 20, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    scene.set_collision_flags(soft, btCollisionObject::CF_STATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
    auto* solid = scene.create_box({12, 20, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    // The ghost's bounds follow its new place in the step.
    run_ticks(1);

    const vx_physics_segment segment{{0, 20, 0}, {20, 20, 0}};
    vx_ring_array<vx_physics_ray_hit> all;
    ASSERT_TRUE(scene.ray_cast_all(segment, all, all_groups, all_masks));
    // The plain cast reports sensors and non-solid objects too, which proves that all three are in
    // the ray's way before the solid cast is checked.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at(0).object, ghost);
    EXPECT_EQ(all.at(1).object, soft);
    EXPECT_EQ(all.at(2).object, solid);

    // Stays filled for the last cast of this test, which must return false although an older hit
    // is in the list.
    vx_ring_array<vx_physics_ray_hit> solid_hits;
    ASSERT_TRUE(scene.ray_cast_all_solid(segment, solid_hits, all_groups, all_masks));
    ASSERT_EQ(solid_hits.size(), 1u);
    EXPECT_EQ(solid_hits.at(0).object, solid);
    EXPECT_NEAR(solid_hits.at(0).point.x, 11.5, 1e-6);

    // Only sensors on the way: nothing solid is hit.
    EXPECT_FALSE(scene.ray_cast_all_solid({{0, 20, 0}, {9, 20, 0}}, solid_hits, all_groups, all_masks));
}

TEST_F(QueryFixture, OverlapSphereReportsDynamicBodiesByTheirBounds)
{
    // The probe is filtered as a static object (group 2, mask 125): it finds dynamic bodies
    // (group 1), not static ones.
    auto* touching = scene.create_sphere({50, 10, 0}, 0.5f, 1.0f, 0, 0, true);
    // Bounds corner reaches into the probe's box, the sphere itself stays outside the probe.
    auto* corner = scene.create_sphere({51.8, 11.8, 0}, 1.0f, 1.0f, 0, 0, true);
    auto* far = scene.create_sphere({60, 10, 0}, 0.5f, 1.0f, 0, 0, true);
    // The box's top at y = 9.5 lies within the probe, which reaches down to 9, so only the filter
    // keeps it out.
    auto* fixed = scene.create_box({50, 9, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    scene.execute_events();

    vx_ring_array<vx_physics_scene_object*> found;
    ASSERT_TRUE(scene.overlap_sphere({50, 10, 0}, 1.0f, found));
    const auto has = [&](vx_physics_scene_object* o)
    {
        for (vx_physics_scene_object* f : found)
        {
            if (f == o)
            {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(touching));
    EXPECT_TRUE(has(corner));
    EXPECT_FALSE(has(far));
    EXPECT_FALSE(has(fixed));
    // Exactly two: neither the probe itself nor a duplicate may be in the list.
    EXPECT_EQ(found.size(), 2u);
    // The probe is gone again.
    const int objects = scene.simulation().world().getNumCollisionObjects();
    scene.overlap_sphere({50, 10, 0}, 1.0f, found);
    EXPECT_EQ(scene.simulation().world().getNumCollisionObjects(), objects);
}

TEST_F(QueryFixture, OverlapSphereReportsOnTheWholeList)
{
    vx_ring_array<vx_physics_scene_object*> found;
    EXPECT_FALSE(scene.overlap_sphere({200, 200, 200}, 1.0f, found));
    found.push_back(default_box);
    // True although this call finds nothing: the result says whether the list holds anything. A
    // caller who wants to know about one query has to pass an empty list.
    EXPECT_TRUE(scene.overlap_sphere({200, 200, 200}, 1.0f, found));
    EXPECT_EQ(found.size(), 1u);
    // A sphere without a finite place or size finds nothing.
    found.destroy();
    auto* near = scene.create_sphere({0, 30, 0}, 0.5f, 1.0f, 0, 0, true);
    scene.execute_events();
    // The same place succeeds with a valid radius, so the failures below are due to the bad values
    // and not to an empty spot.
    EXPECT_TRUE(scene.overlap_sphere({0, 30, 0}, 1.0f, found));
    found.destroy();
    EXPECT_FALSE(scene.overlap_sphere({0, std::numeric_limits<double>::quiet_NaN(), 0}, 1.0f, found));
    EXPECT_FALSE(scene.overlap_sphere({0, 30, 0}, std::numeric_limits<float>::infinity(), found));
    EXPECT_FALSE(scene.overlap_sphere({0, 30, 0}, -1.0f, found));
    (void)near;
}

} // namespace

namespace
{

// The objects an any-cast filter accepts (kept sorted) and whether it accepts ropes.
struct any_cast_accepted
{
    // std::binary_search relies on the order, so sort after filling and before the first cast;
    // otherwise accepted objects may be reported as refused.
    std::vector<const vx_physics_scene_object*> objects;
    bool ropes = false;
};

bool any_cast_accepts(const vx_physics_scene_object* object, const void* context)
{
    const auto& accepted = *static_cast<const any_cast_accepted*>(context);
    // Rope hits reach the filter with a null object, so they are decided by the flag and never
    // looked up.
    if (object == nullptr)
        return accepted.ropes;
    return std::binary_search(accepted.objects.begin(), accepted.objects.end(), object);
}

// A scene of every shape: turned static boxes (some without contact response), spheres,
// capsules, cylinders, compounds, a triangle floor, falling boxes and a rope. Stepped until
// resting objects have left the broadphase's moving tree, so both of its trees hold leaves.
std::vector<vx_physics_scene_object*> any_cast_scene(vx_physics_scene& scene, std::mt19937& random)
{
    std::uniform_real_distribution<double> place(-12.0, 12.0);
    std::uniform_real_distribution<float> size(0.2f, 2.5f);
    std::uniform_real_distribution<double> turn(0.0, 6.28);
    std::vector<vx_physics_scene_object*> objects;
    // Eight kinds, six objects of each. The default branch covers three of them: aligned boxes
    // (5), turned boxes without contact response (6) and turned solid boxes (7).
    for (int i = 0; i < 48; ++i)
    {
        const vx_vec3d at{place(random), place(random), place(random)};
        switch (i % 8)
        {
        case 0:
            objects.push_back(scene.create_sphere(at, size(random), 0.0f, 1, -1, false));
            break;
        case 1:
            objects.push_back(
                scene.create_capsule(at, size(random), size(random), 0.0f, 1, -1, false, false, i % 3));
            break;
        case 2:
            objects.push_back(
                scene.create_cylinder(at, size(random), size(random), 0.0f, 1, -1, false, i % 3));
            break;
        case 3:
        {
            auto* compound = scene.create_compound_shape(at, 0.0f, 1, -1, false, false);
            vx_mat4d left;
            // Child placements are relative to the compound, one to each side of its origin, so
            // the centre of the object can lie outside both children.
            left.set_translation({-1.5, 0.3, 0});
            compound->add_box(left, {size(random), size(random), size(random)});
            vx_mat4d right;
            right.set_translation({1.5, 0, -0.4});
            compound->add_sphere(right, size(random));
            objects.push_back(compound);
            break;
        }
        case 4:
            // Falls: stays in the moving tree.
            objects.push_back(
                scene.create_box(at, {size(random), size(random), size(random)}, 1.0f, 1, -1, false, true));
            break;
        default:
        {
            auto* box =
                scene.create_box(at, {size(random), size(random), size(random)}, 0.0f, 1, -1, false, false);
            if (i % 8 == 5)
            {
                // Axis-aligned: rays along its faces' planes graze it.
                objects.push_back(box);
                break;
            }
            vx_mat4d transform;
            vx_vec3d axis(place(random), place(random), place(random) + 0.01);
            axis.normalise();
            transform.set_rotation_axis_angle(turn(random), axis);
            transform.set_translation(at);
            scene.set_transform(box, transform);
            if (i % 8 == 6)
                scene.set_collision_flags(box, btCollisionObject::CF_STATIC_OBJECT |
                                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
            objects.push_back(box);
        }
        }
    }
    vx_physics_mesh_part floor = make_floor_part(0, 0, 14, -13);
    scene.create_triangle_meshes_prebuilt(make_mesh_group({&floor}));
    // The rope is not among the returned objects, so a filter can accept it only through its
    // `ropes` flag.
    vx_ring_array<vx_physics_rope_anchor> anchors;
    (void)scene.create_rope({-10, 11, -3}, {}, {10, 11, 4}, {}, 8, 1.0f, anchors, 21.0f);
    scene.execute_events();
    // Read after the events have run, and added last so that random segments and filters can pick
    // the mesh as well.
    objects.push_back(scene.registry().list<e_physics_list::triangle_meshes>().at(0).get());
    for (int i = 0; i < 8; ++i)
        scene.tick_synchronous(nullptr, 60, true);
    return objects;
}

// A random segment of one of the kinds that reach the walk's corners: anywhere, along the axes
// (zero direction components), from inside an object, along an axis-aligned box's face plane.
vx_physics_segment any_cast_segment(std::mt19937& random,
                                    const std::vector<vx_physics_scene_object*>& objects)
{
    // Wider than the -12 .. 12 used for placing objects, so rays can also start outside the crowd.
    std::uniform_real_distribution<double> place(-16.0, 16.0);
    const vx_vec3d a{place(random), place(random), place(random)};
    const vx_vec3d b{place(random), place(random), place(random)};
    const vx_physics_scene_object* object = objects[random() % objects.size()];
    const vx_vec3d centre = object->get_transform().translation();
    // Kinds 1 and 2 copy coordinates from the start, which makes direction components exactly
    // zero: two of them for kind 1, one for kind 2. Code that divides by the direction meets its
    // special case there.
    switch (random() % 5)
    {
    case 0:
        return {a, b};
    case 1:
        return {a, {b.x, a.y, a.z}};
    case 2:
        return {a, {b.x, b.y, a.z}};
    case 3:
        return {centre, b};
    default:
    {
        const btCollisionObject* bullet = object->collision_object();
        // Without a box there is no face to follow, so this becomes another ray starting at the
        // object's centre.
        if (bullet == nullptr || bullet->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
            return {centre, a};
        const btVector3 half =
            static_cast<const btBoxShape*>(bullet->getCollisionShape())->getHalfExtentsWithMargin();
        // On the top face's plane, across the box along x.
        const double y = centre.y + half.y();
        // The offset of 0.1 in z is below the smallest half extent of 0.2, so on an axis-aligned
        // box the line runs over the face, not past it. For a turned box it is just another ray
        // along x.
        return {{centre.x - 20.0, y, centre.z + 0.1}, {centre.x + 20.0, y, centre.z + 0.1}};
    }
    }
}

} // namespace

// The early-ending walk answers exactly as the nearest-hit cast does, on every kind of shape,
// in both broadphase trees, with filters that accept some objects and not others.
TEST(AnyCast, AnswersAsTheFirstCastOnRandomScenes)
{
    int hits = 0;
    int misses = 0;
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        vx_physics_scene scene;
        (void)scene.init_world();
        const std::vector<vx_physics_scene_object*> objects = any_cast_scene(scene, random);
        const btDbvtBroadphase& broadphase = scene.simulation().broadphase();
        // Bullet keeps moving proxies in set 0 and resting ones in set 1. If either were empty,
        // the walk over that tree would go untested, so the test stops.
        ASSERT_GT(broadphase.m_sets[0].m_leaves, 0);
        ASSERT_GT(broadphase.m_sets[1].m_leaves, 0);
        for (int filter = 0; filter < 4; ++filter)
        {
            SCOPED_TRACE(filter);
            any_cast_accepted accepted;
            // Ropes are accepted by filters 0 and 2. Filter 0 also takes every object, the others
            // roughly one in three.
            accepted.ropes = filter % 2 == 0;
            for (const vx_physics_scene_object* object : objects)
            {
                if (filter == 0 || random() % 3 == 0)
                    accepted.objects.push_back(object);
            }
            std::sort(accepted.objects.begin(), accepted.objects.end());
            for (int ray = 0; ray < 120; ++ray)
            {
                SCOPED_TRACE(ray);
                const vx_physics_segment segment = any_cast_segment(random, objects);
                vx_physics_ray_hit hit;
                const bool first =
                    scene.ray_cast_first(segment, all_groups, all_masks, any_cast_accepts, &accepted, hit);
                // The any cast returns no hit, so only the yes or no can be compared with the
                // first cast.
                ASSERT_EQ(scene.ray_cast_any(segment, all_groups, all_masks, any_cast_accepts, &accepted),
                          first);
                (first ? hits : misses) += 1;
            }
        }
        // Groups and masks: a mask no group passes hits nothing.
        any_cast_accepted everything;
        // Accepting every object leaves the mask of 0 as the only reason for the cast to fail.
        everything.objects.assign(objects.begin(), objects.end());
        std::sort(everything.objects.begin(), everything.objects.end());
        EXPECT_FALSE(
            scene.ray_cast_any({{-16, 0, 0}, {16, 0, 0}}, all_groups, 0, any_cast_accepts, &everything));
    }
    // There are 8 * 4 * 120 = 3840 rays. Requiring many of both outcomes keeps a cast that always
    // gives the same answer from passing.
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 500);
}

// Boxes added one by one along a line, growing, make a tree deeper than the walk's first stack:
// the stack grows in the middle of a walk and the answers stay the first cast's.
TEST(AnyCast, WalksATreeDeeperThanItsFirstStack)
{
    vx_physics_scene scene;
    (void)scene.init_world();
    std::vector<vx_physics_scene_object*> objects;
    for (int i = 0; i < 400; ++i)
    {
        // Half sizes grow from 0.3 to 0.699. Two neighbours reach less than 1.4 together, under
        // the spacing of 1.5, so the boxes never touch.
        const float half = 0.3f + 0.001f * static_cast<float>(i);
        objects.push_back(
            scene.create_box({1.5 * i, 0.0, 0.0}, {half, half, half}, 0.0f, 1, -1, false, false));
    }
    scene.execute_events();
    // No step has run since the boxes were added, so their leaves are all still in set 0.
    const btDbvt& tree = scene.simulation().broadphase().m_sets[0];
    // Guards the premise: in a shallower tree the stack would not have to grow and the cases below
    // would prove nothing about it.
    ASSERT_GT(btDbvt::maxdepth(tree.m_root), 70);
    any_cast_accepted last_only;
    last_only.objects.push_back(objects.back());
    // Accepts nothing, so the walk cannot end early and has to go through all the boxes along the
    // ray.
    any_cast_accepted none;
    struct deep_case
    {
        const char* name;
        vx_physics_segment segment;
        const any_cast_accepted* accepted;
    };
    const std::vector<deep_case> cases = {
        {"along the line onto the last box", {{-5, 0.01, 0.02}, {700, 0.01, 0.02}}, &last_only},
        {"along the line, nothing accepted", {{-5, 0.01, 0.02}, {700, 0.01, 0.02}}, &none},
        {"back along the line onto the last box", {{700, 0.01, 0.02}, {-5, 0.01, 0.02}}, &last_only},
        {"along the line, stopping short of it", {{-5, 0.01, 0.02}, {590, 0.01, 0.02}}, &last_only},
    };
    for (const deep_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_physics_ray_hit hit;
        const bool first =
            scene.ray_cast_first(c.segment, all_groups, all_masks, any_cast_accepts, c.accepted, hit);
        // The last box is centred at 1.5 * 399 = 598.5 and begins near 597.8. A ray ending at 590
        // misses it, while the two that pass right through must find it.
        EXPECT_EQ(first, c.accepted == &last_only && c.segment.end.x != 590);
        EXPECT_EQ(scene.ray_cast_any(c.segment, all_groups, all_masks, any_cast_accepts, c.accepted), first);
    }
}
