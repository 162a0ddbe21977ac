/*
 * Exercises what a scene vehicle answers and changes without a physics scene: voxel and frame
 * bounds, ray casts, lookups, removal, merging and the touch test between bodies. The tests build
 * a vehicle in memory, add bodies by id, put one-voxel blocks in them and shift bodies through
 * local_transform before calling the vehicle. Voxel coordinates are each body's own, so two bodies
 * can both hold (0, 0, 0). The expected lengths rest on voxels 0.25 m wide, centred on their
 * coordinates. The order of the body list matters too, since lookups and removals depend on it.
 */
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A component of the fixture block placed at the voxel of the body.
c_scene_vehicle_component_base* place(c_scene_vehicle_body& body, const vx_vec3i& voxel,
                                      const char* name = "01_block")
{
    // The result is dereferenced below without a check, so the name must exist in the fixture
    // definitions.
    c_component_definition* definition = fixture_vehicles::definitions().find_variant(name, 0);
    std::unique_ptr<c_scene_vehicle_component_base> component =
        create_component(*definition, {voxel, &body}, static_cast<std::uint32_t>(body.unique_id));
    // Taken before add_component, which receives the owning pointer itself and can empty it. The
    // returned pointer is good only while the body keeps the component.
    c_scene_vehicle_component_base* placed = component.get();
    EXPECT_TRUE(body.add_component(component));
    return placed;
}

// Gives each test an empty vehicle at the default transform. The vehicle holds its bodies through
// owning pointers, so a reference from body() stays good when further bodies are added, and ends
// when that body is removed.
class SceneVehicleQueries : public ::testing::Test
{
protected:
    c_scene_vehicle_body& body(std::int32_t id)
    {
        c_scene_vehicle_body& added = vehicle.add_body(id);
        // Links the new body back to the fixture's vehicle before components are placed in it.
        added.vehicle = &vehicle;
        return added;
    }

    c_scene_vehicle vehicle{vx_mat4d()};
};

TEST_F(SceneVehicleQueries, BoundsStayAsPassedWithoutABody)
{
    // The corners are the wrong way round, min above max, so a call that reordered, reset or grew
    // the box would be noticed.
    const vx_aabbd given({1.0, 2.0, 3.0}, {-4.0, -5.0, -6.0});
    vx_aabbd indices = given;
    vx_aabbd frame = given;
    vehicle.compute_voxel_index_bounds(indices);
    vehicle.compute_vehicle_frame_bounds(frame);
    EXPECT_EQ(indices, given);
    EXPECT_EQ(frame, given);

    // One fresh body that never held a voxel counts as the origin.
    body(1);
    // The box still holds the given corners here, so the result shows that the bounds replace the
    // passed box instead of growing it.
    vehicle.compute_voxel_index_bounds(indices);
    EXPECT_EQ(indices, vx_aabbd());
}

TEST_F(SceneVehicleQueries, FrameBoundsTurnEachBodysBoxByItsLocalTransform)
{
    c_scene_vehicle_body& first = body(1);
    place(first, {0, 0, 0});
    place(first, {3, 0, 0});
    first.local_transform.set_translation({0.0f, 10.0f, 0.0f});
    vx_aabbd bounds;
    vehicle.compute_vehicle_frame_bounds(bounds);
    // Voxels 0 and 3 have their centres at 0 and 0.75 m. Half a voxel, 0.125 m, on either side
    // gives -0.125 to 0.875, and the 10 m shift puts the lower y at 9.875.
    EXPECT_DOUBLE_EQ(bounds.min.x, -0.125);
    EXPECT_DOUBLE_EQ(bounds.max.x, 0.875);
    EXPECT_DOUBLE_EQ(bounds.min.y, 9.875);

    // A transform that is not finite leaves the box as it was.
    first.local_transform.m[12] = std::numeric_limits<float>::quiet_NaN();
    // The copy holds the good result from above, so a box reset to its default would fail as well
    // as one filled with NaN.
    const vx_aabbd before = bounds;
    vehicle.compute_vehicle_frame_bounds(bounds);
    EXPECT_EQ(bounds, before);
}

struct ray_case
{
    // Becomes the last part of the generated test name, so it has to be unique and use only
    // letters, digits and underscores.
    const char* name;
    vx_vec3d start;
    vx_vec3d end;
    bool include_flag2;
    // Expected (body id, voxel x) in order.
    std::vector<std::pair<std::int32_t, std::int32_t>> hits;
    // Squared, and in voxels instead of metres: 3.5 voxels give 12.25. It is not read when no hit
    // is expected.
    float first_distance;
};

class SceneVehicleRays : public SceneVehicleQueries, public ::testing::WithParamInterface<ray_case>
{
};

// Body 1 holds voxels x 0 and 1 (x 1 only bit 2), body 2 is moved 2 m along x and holds voxel x 0.
TEST_P(SceneVehicleRays, HitsNearestFirst)
{
    const ray_case& test = GetParam();
    c_scene_vehicle_body& near = body(1);
    place(near, {0, 0, 0});
    // The value 4 is bit 2 alone. It replaces the flags the block came with, so the cast reports
    // this voxel only when include_flag2 is set.
    place(near, {1, 0, 0})->body->find_component_at_voxel({1, 0, 0})->flags = 4;
    c_scene_vehicle_body& far = body(2);
    place(far, {0, 0, 0});
    // A shift of 2 m is 8 voxels, yet the hit is still expected at voxel x 0, because hits carry
    // the coordinates of the body they belong to.
    far.local_transform.set_translation({2.0f, 0.0f, 0.0f});

    vx_ring_array<vehicle_voxel_hit> hits;
    // The return value must agree with the list: true exactly when a hit is expected.
    EXPECT_EQ(vehicle.raycast_voxels(test.start, test.end, hits, test.include_flag2), !test.hits.empty());
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(hits.size(), test.hits.size()) << test.name;
    for (std::uint32_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_EQ(hits.at(i).body->unique_id, test.hits[i].first) << test.name << " " << i;
        EXPECT_EQ(hits.at(i).voxel.x, test.hits[i].second) << test.name << " " << i;
        EXPECT_EQ(hits.at(i).component, hits.at(i).body->get_component_at_voxel(hits.at(i).voxel))
            << test.name;
    }
    if (!hits.empty())
    {
        EXPECT_FLOAT_EQ(hits.at(0).distance_sq, test.first_distance) << test.name;
    }
}

// The backwards ray starts at 3 m, which is voxel 12. Body 2's block reaches up to 8.5, so it is
// again 3.5 voxels away. The start at 0.05 m is 0.2 voxels from the centre, within the half voxel,
// so it lies inside and its distance is 0. The missing ray passes 1 m, or four voxels, above the
// blocks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneVehicleRays,
    ::testing::Values(
        // From x = -1 m: body 1's voxel 0 (entered at -0.5 voxels, 3.5 voxels from the start), then body 2's.
        ray_case{"ThroughBoth", {-1.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, false, {{1, 0}, {2, 0}}, 12.25f},
        ray_case{"ThroughBothWithFlag2",
                 {-1.0, 0.0, 0.0},
                 {3.0, 0.0, 0.0},
                 true,
                 {{1, 0}, {1, 1}, {2, 0}},
                 12.25f},
        ray_case{"BackwardsNearestFirst", {3.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}, false, {{2, 0}, {1, 0}}, 12.25f},
        ray_case{"StartsInside", {0.05, 0.0, 0.0}, {0.05, 0.0, -1.0}, false, {{1, 0}}, 0.0f},
        ray_case{"Misses", {-1.0, 1.0, 0.0}, {3.0, 1.0, 0.0}, true, {}, 0.0f},
        ray_case{"NotFinite", {std::nan(""), 0.0, 0.0}, {3.0, 0.0, 0.0}, true, {}, 0.0f}),
    [](const ::testing::TestParamInfo<ray_case>& info) { return std::string(info.param.name); });

// A caller's kept working lists give the same list as a cast of its own, time after time, and hits
// already listed are sorted in with the new ones (before new ones at the same distance).
TEST_F(SceneVehicleQueries, KeptWorkingListsGiveTheSameHits)
{
    c_scene_vehicle_body& near = body(1);
    place(near, {0, 0, 0});
    place(near, {1, 0, 0});
    c_scene_vehicle_body& far = body(2);
    place(far, {0, 0, 0});
    far.local_transform.set_translation({2.0f, 0.0f, 0.0f});
    vehicle_voxel_hit earlier;
    earlier.voxel = {7, 7, 7};
    // Equal to the distance of the first new hit, 3.5 voxels squared, so the order of equal
    // distances is put to the test.
    earlier.distance_sq = 12.25f;

    vx_ring_array<vehicle_voxel_hit> own;
    own.push_back(earlier);
    ASSERT_TRUE(vehicle.raycast_voxels({-1.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, own, false));
    // The earlier entry plus three new hits: body 1's voxels at 3.5 and 4.5 voxels and body 2's at
    // 11.5. Unlike in the ray cases, voxel 1 keeps its own flags and so counts without
    // include_flag2.
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(own.at(0).voxel, earlier.voxel) << "listed first at the same distance";
    // Lives across the rounds, so the second and third cast start with whatever the one before
    // left in it. The hit list is made afresh each time.
    vehicle_voxel_cast_scratch scratch;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        vx_ring_array<vehicle_voxel_hit> kept;
        kept.push_back(earlier);
        ASSERT_TRUE(vehicle.raycast_voxels({-1.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, kept, false, scratch));
        ASSERT_EQ(kept.size(), own.size());
        for (std::uint32_t i = 0; i < kept.size(); ++i)
        {
            EXPECT_EQ(kept.at(i).voxel, own.at(i).voxel) << i;
            EXPECT_EQ(kept.at(i).body, own.at(i).body) << i;
            // Compared exactly, without a tolerance: the kept lists must not change the arithmetic
            // of the cast.
            EXPECT_EQ(kept.at(i).distance_sq, own.at(i).distance_sq) << i;
        }
    }
}

TEST_F(SceneVehicleQueries, AStartInsideHitsAtZeroWithTheCellAboveInFront)
{
    place(body(1), {0, 0, 0});
    vx_ring_array<vehicle_voxel_hit> hits;
    ASSERT_TRUE(vehicle.raycast_voxels({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, hits, false));
    EXPECT_EQ(hits.at(0).distance_sq, 0.0f);
    // The ray runs along z, but no face was crossed to get in, so the cell in front is the one
    // above, at y + 1, and does not follow from the ray's direction.
    EXPECT_EQ(hits.at(0).adjacent_voxel, vx_vec3i(0, 1, 0));
}

TEST_F(SceneVehicleQueries, ASingularTransformGivesNoHit)
{
    place(body(1), {0, 0, 0});
    // With the diagonal zeroed the matrix has no inverse, so the ray cannot be carried into the
    // vehicle's space.
    vehicle.transform.m[0] = vehicle.transform.m[5] = vehicle.transform.m[10] = 0.0;
    vx_ring_array<vehicle_voxel_hit> hits;
    EXPECT_FALSE(vehicle.raycast_voxels({-1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, hits, true));
    // Restored first, so that the second cast can fail only through the body's transform. One zero
    // on that diagonal is enough to make it singular.
    vehicle.transform = vx_mat4d();
    vehicle.bodies.at(0)->local_transform.m[0] = 0.0f;
    EXPECT_FALSE(vehicle.raycast_voxels({-1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, hits, true));
}

TEST_F(SceneVehicleQueries, RemovingTheLastComponentRemovesItsBody)
{
    c_scene_vehicle_body& first = body(1);
    place(first, {0, 0, 0});
    c_scene_vehicle_component_base* lonely = place(body(2), {5, 0, 0});
    vx_ring_array<c_vehicle_logic_node_link> wires;
    bool removed = false;
    // Starts at a live body, so the null expected below must have been written by the call.
    c_scene_vehicle_body* partner = &first;
    ASSERT_TRUE(vehicle.remove_component(lonely, &partner, removed, wires));
    EXPECT_TRUE(removed);
    EXPECT_EQ(partner, nullptr);
    ASSERT_EQ(vehicle.body_count(), 1u);
    EXPECT_EQ(vehicle.bodies.at(0)->unique_id, 1);
    // A null component is refused with false, and a null partner is accepted.
    EXPECT_FALSE(vehicle.remove_component(nullptr, nullptr, removed, wires));
}

TEST_F(SceneVehicleQueries, RemovingAComponentTakesItsWiresInOrderAndTellsTheOtherEnds)
{
    c_scene_vehicle_body& first = body(1);
    c_scene_vehicle_component_base* hub = place(first, {0, 0, 0});
    place(first, {1, 0, 0});
    place(first, {2, 0, 0});
    const auto wire = [](vx_vec3i a, vx_vec3i b, e_logic_node_type type)
    {
        c_vehicle_logic_node_link link;
        link.voxel_pos_0 = a;
        link.voxel_pos_1 = b;
        link.type = type;
        return link;
    };
    // The hub sits at (0, 0, 0). The first wire does not touch it, the second has it at end 0 and
    // the third at end 1, so both ends have to be searched.
    vehicle.logic_node_links.push_back(wire({1, 0, 0}, {2, 0, 0}, e_logic_node_type::on_off));
    vehicle.logic_node_links.push_back(wire({0, 0, 0}, {1, 0, 0}, e_logic_node_type::on_off));
    vehicle.logic_node_links.push_back(wire({2, 0, 0}, {0, 0, 0}, e_logic_node_type::number));
    vx_ring_array<c_vehicle_logic_node_link> wires;
    // Starts as true so that the false below shows the flag is written even when the body stays.
    bool removed = true;
    ASSERT_TRUE(vehicle.remove_component(hub, nullptr, removed, wires));
    EXPECT_FALSE(removed);
    ASSERT_EQ(wires.size(), 2u);
    // The two wires come out in the order they had in the vehicle's list, and the untouched one
    // stays behind.
    EXPECT_EQ(wires.at(0).voxel_pos_0, vx_vec3i(0, 0, 0));
    EXPECT_EQ(wires.at(1).voxel_pos_0, vx_vec3i(2, 0, 0));
    EXPECT_EQ(wires.at(1).type, e_logic_node_type::number);
    ASSERT_EQ(vehicle.logic_node_links.size(), 1u);
    EXPECT_EQ(vehicle.logic_node_links.at(0).voxel_pos_0, vx_vec3i(1, 0, 0));
    EXPECT_EQ(first.components.size(), 2u);
}

TEST_F(SceneVehicleQueries, RemovingTheFirstOfThreeBodiesPutsTheThirdFirst)
{
    for (std::int32_t id = 1; id <= 3; ++id)
        place(body(id), {id, 0, 0});
    // The last body fills the gap: ids 1, 2, 3 become 3, 2. An index kept across a removal can
    // therefore mean another body.
    vehicle.remove_body(vehicle.bodies.at(0).get());
    ASSERT_EQ(vehicle.body_count(), 2u);
    EXPECT_EQ(vehicle.bodies.at(0)->unique_id, 3);
    EXPECT_EQ(vehicle.bodies.at(1)->unique_id, 2);

    // A body of another vehicle changes nothing.
    c_scene_vehicle_body stranger;
    vehicle.remove_body(&stranger);
    EXPECT_EQ(vehicle.body_count(), 2u);
}

TEST_F(SceneVehicleQueries, MergingMovesEveryComponentOrNone)
{
    c_scene_vehicle_body& target = body(1);
    place(target, {0, 0, 0});
    c_scene_vehicle_body& source = body(2);
    place(source, {0, 0, 0});
    place(source, {1, 0, 0});
    c_scene_vehicle_body& third = body(3);
    place(third, {4, 0, 0});

    // The source's voxel 0 is taken in the target: refused, both bodies unchanged.
    EXPECT_FALSE(vehicle.merge_bodies(&target, &source));
    EXPECT_EQ(target.components.size(), 1u);
    EXPECT_EQ(source.components.size(), 2u);
    EXPECT_EQ(vehicle.body_count(), 3u);

    // The third body leaves the vehicle here, so its reference is not used again. It was last in
    // the list, so the other two keep their places.
    EXPECT_TRUE(vehicle.merge_bodies(&target, &third));
    ASSERT_EQ(vehicle.body_count(), 2u);
    EXPECT_EQ(vehicle.bodies.at(0)->unique_id, 1);
    EXPECT_EQ(vehicle.bodies.at(1)->unique_id, 2);
    EXPECT_EQ(target.components.size(), 2u);
    c_scene_vehicle_component_base* moved = target.get_component_at_voxel({4, 0, 0});
    ASSERT_NE(moved, nullptr);
    // The moved component keeps its voxel, but its body pointer and body_id must both change to
    // the target's.
    EXPECT_EQ(moved->body, &target);
    EXPECT_EQ(moved->body_id, 1u);
}

TEST_F(SceneVehicleQueries, LookupsWalkTheBodiesInOrder)
{
    // The ids 4 and 9 differ from the list positions 0 and 1, so a lookup that mixed up id and
    // index would fail.
    c_scene_vehicle_body& first = body(4);
    c_scene_vehicle_component_base* a = place(first, {0, 0, 0});
    c_scene_vehicle_body& second = body(9);
    place(second, {0, 0, 0});
    c_scene_vehicle_component_base* b = place(second, {0, 2, 0});
    // Both bodies hold this voxel, and the one added first wins.
    EXPECT_EQ(vehicle.find_component_at_voxel({0, 0, 0}), a);
    EXPECT_EQ(vehicle.component_at_voxel({0, 2, 0}), b);
    EXPECT_EQ(vehicle.find_component_at_voxel({0, 1, 0}), nullptr);
    EXPECT_EQ(vehicle.find_body_at_voxel({0, 2, 0}), &second);
    EXPECT_EQ(vehicle.find_body_by_id(9), &second);
    EXPECT_EQ(vehicle.find_body_by_id(5), nullptr);
}

} // namespace

namespace
{

struct touch_case
{
    const char* name;
    // Body b's local translation along x, metres.
    float offset;
    // Shape of every face of the blocks.
    std::int32_t shape;
    bool touch;
};

class SceneVehicleTouch : public ::testing::TestWithParam<touch_case>
{
};

// One block with six faces in each body; body b is moved along x.
TEST_P(SceneVehicleTouch, FacesAgainstOppositeFaces)
{
    const touch_case& test = GetParam();
    component_definition_builder builder(0);
    builder.file_name("touch_block");
    // All six faces get the same shape, so whichever pair ends up facing each other is of the
    // tested kind.
    for (std::int32_t face = 0; face < 6; ++face)
        builder.surface({0, 0, 0}, face, test.shape);
    c_definition_voxel voxel;
    voxel.flags = 1;
    builder.get().voxels.push_back(voxel);
    // Declared ahead of the vehicle, so it is destroyed after the components made from it.
    c_component_definition definition = builder.take();

    c_scene_vehicle vehicle{vx_mat4d()};
    c_scene_vehicle_body& a = vehicle.add_body(1);
    c_scene_vehicle_body& b = vehicle.add_body(2);
    for (c_scene_vehicle_body* body : {&a, &b})
    {
        std::unique_ptr<c_scene_vehicle_component_base> block =
            create_component(definition, {vx_vec3i(), body}, static_cast<std::uint32_t>(body->unique_id));
        ASSERT_TRUE(body->add_component(block));
    }
    b.local_transform.set_translation({test.offset, 0.0f, 0.0f});
    // Asked both ways round, because the answer must not depend on which body comes first.
    EXPECT_EQ(c_scene_vehicle::bodies_touch(a, b), test.touch) << test.name;
    EXPECT_EQ(c_scene_vehicle::bodies_touch(b, a), test.touch) << test.name;
}

// An offset of 0.25 m is one voxel, so the blocks share a face plane, while 0.5 m leaves one empty
// voxel between them. Shapes 6 and 30 do not count as touching even at one voxel, and an infinite
// offset must give false.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneVehicleTouch,
    ::testing::Values(touch_case{"Neighbours", 0.25f, 1, true},
                      touch_case{"NeighboursBelow", -0.25f, 1, true},
                      touch_case{"GapBetween", 0.5f, 1, false}, touch_case{"SlopedFaces", 0.25f, 6, false},
                      touch_case{"CutFaces", 0.25f, 30, false},
                      touch_case{"NotFinite", std::numeric_limits<float>::infinity(), 1, false}),
    [](const ::testing::TestParamInfo<touch_case>& info) { return std::string(info.param.name); });

} // namespace
