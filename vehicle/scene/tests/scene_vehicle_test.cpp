/*
 * Takes a scene vehicle through its life: loading from XML text, attaching to a physics scene and
 * detaching, saving and restoring its state, and being destroyed while attached. Most tests load
 * one of the two texts below, and the numbers they expect come from the voxels written there.
 * Bodies must be loaded before attach_to_scene, which gives each of them a physics object. The
 * last test goes the other way and works out the vehicle's transform from the object of a body.
 */
#include "vehicle/scene/c_scene_vehicle.h"

#include "engine/physics/vx_physics_scene.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{

// The declaration follows the opening bracket at once, because XML allows nothing before it.
const char one_block[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" is_static="true">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="01_block">
					<o r="1,0,0,0,1,0,0,0,1" sc="6">
						<vp x="0" y="0" z="0"/>
					</o>
				</c>
			</components>
		</body>
	</bodies>
</vehicle>
)";

// Body 1 is a single block at x 4, and body 2 a cube of 2 by 2 by 2 blocks whose middle lies half
// a voxel, 0.125 m, along each axis. Coordinates left out count as 0. Changing a voxel here
// changes the numbers in several tests.
const char two_bodies[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="01_block"><o><vp x="4"/></o></c>
			</components>
		</body>
		<body unique_id="2">
			<components>
				<c d="01_block"><o><vp/></o></c>
				<c d="01_block"><o><vp x="1"/></o></c>
				<c d="01_block"><o><vp y="1"/></o></c>
				<c d="01_block"><o><vp x="1" y="1"/></o></c>
				<c d="01_block"><o><vp z="1"/></o></c>
				<c d="01_block"><o><vp x="1" z="1"/></o></c>
				<c d="01_block"><o><vp y="1" z="1"/></o></c>
				<c d="01_block"><o><vp x="1" y="1" z="1"/></o></c>
			</components>
		</body>
	</bodies>
</vehicle>
)";

TEST(SceneVehicle, ReadsBodiesWithTheirVoxelCountsAndBounds)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, two_bodies);
    ASSERT_FALSE(vehicle.load_failed);
    // The text has no is_static attribute, and the vehicle is then not static.
    EXPECT_FALSE(vehicle.is_static);
    ASSERT_EQ(vehicle.body_count(), 2u);
    EXPECT_EQ(vehicle.bodies.at(0)->voxel_count, 1u);
    EXPECT_EQ(vehicle.bodies.at(0)->voxel_min.x, 4);
    // Eight blocks of one voxel each, with coordinates 0 and 1 on each axis.
    EXPECT_EQ(vehicle.bodies.at(1)->voxel_count, 8u);
    EXPECT_EQ(vehicle.bodies.at(1)->voxel_min.x, 0);
    EXPECT_EQ(vehicle.bodies.at(1)->voxel_max.z, 1);

    c_scene_vehicle single{vx_mat4d()};
    fixture_vehicles::load_text(single, one_block);
    EXPECT_FALSE(single.load_failed);
    EXPECT_TRUE(single.is_static);
    EXPECT_EQ(single.body_count(), 1u);
}

TEST(SceneVehicle, TextThatIsNotAVehicleFails)
{
    // The second text is well-formed and even holds a body, but its root is not a vehicle, so
    // nothing of it may be kept.
    for (const char* text : {"this is not xml <", "<ship><bodies><body/></bodies></ship>", ""})
    {
        c_scene_vehicle vehicle{vx_mat4d()};
        fixture_vehicles::load_text(vehicle, text);
        EXPECT_TRUE(vehicle.load_failed) << text;
        EXPECT_EQ(vehicle.body_count(), 0u) << text;
    }
}

TEST(SceneVehicle, AttachMakesOneTaggedObjectPerBodyAndDetachRemovesThem)
{
    // Declared before the vehicle, so the scene outlives it and the objects it points to.
    vx_physics_scene physics;
    vx_mat4d transform;
    transform.set_translation({10.0, 20.0, 30.0});
    c_scene_vehicle vehicle(transform);
    // Set before attaching, since the tag read back below has to carry it.
    vehicle.vehicle_id = 7;
    fixture_vehicles::load_text(vehicle, two_bodies);
    vehicle.attach_to_scene(physics);
    ASSERT_NE(vehicle.bodies.at(1)->physics_object, nullptr);
    const auto* tag =
        static_cast<const vehicle_body_tag*>(vehicle.bodies.at(1)->physics_object->user_data.load());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->kind, 1);
    EXPECT_EQ(tag->vehicle_id, 7u);
    EXPECT_EQ(tag->body_index, 1u);
    const vx_vec3d centre = vehicle.body_world_transform(1).translation();
    // The vehicle's 10 m plus the 0.125 m to the middle of the cube: the body's world transform
    // sits at its centre, not at voxel 0.
    EXPECT_DOUBLE_EQ(centre.x, 10.125);
    EXPECT_DOUBLE_EQ(centre.y, 20.125);
    vx_aabbd bounds;
    ASSERT_TRUE(vehicle.compute_world_bounds(bounds));
    // Body 1 reaches furthest along x: voxel 4 is centred at 1 m and ends at 1.125 m, plus the
    // vehicle's 10 m.
    EXPECT_DOUBLE_EQ(bounds.max.x, 11.125);
    vehicle.detach_from_scene(physics);
    EXPECT_EQ(vehicle.bodies.at(0)->physics_object, nullptr);
    EXPECT_EQ(vehicle.bodies.at(1)->physics_object, nullptr);
}

TEST(SceneVehicle, StateRoundTripsInBothModes)
{
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        vx_mat4d transform;
        transform.set_translation({1.0, 2.0, 3.0});
        c_scene_vehicle source(transform);
        fixture_vehicles::load_text(source, two_bodies);
        source.bodies.at(1)->motion.transform.set_translation({5.0, 6.0, 7.0});
        vx_archive writer(mode, true);
        vx_xml_node* node = writer.child_node(writer.root(), "state");
        // The same method writes and reads, depending on how the archive was opened, so both sides
        // have to use the same node name and the same state flag.
        source.serialise_state(writer, node, vehicle_state_transform);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(writer.copy_output(bytes));

        c_scene_vehicle target{vx_mat4d()};
        // Loaded from the same text as the source, so the state finds a matching second body. The
        // target starts at the default transform, so the values checked below can only come from
        // the archive.
        fixture_vehicles::load_text(target, two_bodies);
        vx_archive reader(mode, false);
        ASSERT_TRUE(reader.load_input(bytes));
        target.serialise_state(reader, reader.child_node(reader.root(), "state"), vehicle_state_transform);
        EXPECT_DOUBLE_EQ(target.transform.translation().y, 2.0);
        EXPECT_DOUBLE_EQ(target.bodies.at(1)->motion.transform.translation().z, 7.0);
    }
}

// The scene vehicle is a vehicle record: a new one has the record's defaults and the given
// transform; one destroyed while attached leaves its objects to the physics scene.
TEST(SceneVehicle, IsAVehicleRecordAndLeavesItsObjectsToTheSceneWhenDestroyedAttached)
{
    vx_mat4d transform;
    transform.set_translation({1.0, 2.0, 3.0});
    vx_physics_scene physics;
    {
        c_scene_vehicle vehicle(transform);
        EXPECT_EQ(vehicle.transform, transform);
        // Only the current transform takes the given value; the previous one keeps its default.
        EXPECT_EQ(vehicle.previous_transform, vx_mat4d());
        EXPECT_EQ(vehicle.data_version, 3u);
        EXPECT_EQ(vehicle.container_mode, 2u);
        EXPECT_EQ(vehicle.name.view(), "Error");
        fixture_vehicles::load_text(vehicle, one_block);
        vehicle.attach_to_scene(physics);
        ASSERT_NE(vehicle.bodies.at(0)->physics_object, nullptr);
        // Starts at a wrong value, so the 0 below must have been written by the call.
        std::uint32_t index = 9;
        EXPECT_TRUE(vehicle.find_body_index(vehicle.bodies.at(0).get(), index));
        EXPECT_EQ(index, 0u);
    }
}

struct follow_case
{
    // Shown only in the trace of a failure, so it may contain spaces.
    const char* name;
    // The body's physics object: its rotation about y (degrees) and position.
    double turn;
    vx_vec3d at;
    vx_vec3 centre_of_mass;
    vx_vec3 local_offset;
    bool singular_local;
    // Where the vehicle is expected to be.
    vx_vec3d origin;
};

// The vehicle transform found back from its first body's object: the object sits at the centre of
// mass, which sits at the body's local transform.
TEST(SceneVehicle, TheVehicleTransformIsFoundBackFromTheBodysObject)
{
    // The offsets are taken off the object's position: 20.5 less 0.5 gives 20, and 3 less 2 gives
    // 1. In the second case the quarter turn carries the centre of mass from (1, 0, 0) to (0, 0,
    // -1), and taking that from (5, 0, 0) gives (5, 0, 1).
    const follow_case cases[] = {
        {"centre of mass above the origin",
         0.0,
         {10.0, 20.5, 30.0},
         {0.0f, 0.5f, 0.0f},
         {},
         false,
         {10.0, 20.0, 30.0}},
        {"turned a quarter about y", 90.0, {5.0, 0.0, 0.0}, {1.0f, 0.0f, 0.0f}, {}, false, {5.0, 0.0, 1.0}},
        {"body moved along x in the vehicle",
         0.0,
         {3.0, 1.0, 0.0},
         {},
         {2.0f, 0.0f, 0.0f},
         false,
         {1.0, 1.0, 0.0}},
        {"singular local transform keeps the vehicle",
         0.0,
         {3.0, 1.0, 0.0},
         {},
         {},
         true,
         {-4.0, -5.0, -6.0}},
    };
    for (const follow_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_physics_scene physics;
        vx_mat4d kept;
        // Differs from the origin expected in each regular case, so falling back to the vehicle's
        // own transform cannot pass for a computed one.
        kept.set_translation({-4.0, -5.0, -6.0});
        c_scene_vehicle vehicle(kept);
        c_scene_vehicle_body& body = *vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(1));
        // Without a physics object there is nothing to work back from, so the vehicle's own
        // transform is returned.
        EXPECT_EQ(vehicle.vehicle_transform_of_body(0), kept);
        body.centre_of_mass = c.centre_of_mass;
        body.local_transform.set_translation(c.local_offset);
        if (c.singular_local)
        {
            // An all-zero matrix cannot be inverted, which must lead to the same fallback.
            for (float& v : body.local_transform.m)
                v = 0.0f;
        }
        body.physics_object = physics.create_box(c.at, {1.0f, 1.0f, 1.0f}, 1.0f, 0, 0, false, false);
        const double a = c.turn * std::numbers::pi / 180.0;
        vx_mat4d placed;
        placed.at(0, 0) = std::cos(a);
        placed.at(2, 0) = -std::sin(a);
        placed.at(0, 2) = std::sin(a);
        placed.at(2, 2) = std::cos(a);
        placed.set_translation(c.at);
        // The box was created with a position only, so the turn is applied here.
        physics.set_transform(body.physics_object, placed);
        const vx_vec3d origin = vehicle.vehicle_transform_of_body(0).translation();
        // Compared with a tolerance, because the cosine of a quarter turn comes out as a tiny
        // number instead of exactly 0.
        EXPECT_NEAR(origin.x, c.origin.x, 1e-6);
        EXPECT_NEAR(origin.y, c.origin.y, 1e-6);
        EXPECT_NEAR(origin.z, c.origin.z, 1e-6);
        // Index 1 is past the only body and also gives the vehicle's own transform.
        EXPECT_EQ(vehicle.vehicle_transform_of_body(1), kept);
        // The object belongs to the physics scene, so the body only drops its pointer before both
        // are destroyed.
        body.physics_object = nullptr;
    }
}

} // namespace
