// Interaction segments on the authority, on a real vehicle of our own loaded through the vehicle
// pipeline: a segment presses a button within its reach, lets it go when the vehicle moves away,
// never touches its own component, and works a manual door open, then closed.
#include "game/logic/interaction_segments.h"

#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_1_52.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/component_factory.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

// A button on a block, on a static vehicle.
const std::string button_vehicle = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" bodies_id="1">
	<authors/>
	<bodies>
		<body unique_id="1">
			<components>
				<c d="01_block">
					<o r="1,0,0,0,1,0,0,0,1" sc="6">
						<vp z="-1"/>
					</o>
				</c>
				<c d="button_push">
					<o r="1,0,0,0,1,0,0,0,1" sc="6"/>
				</c>
			</components>
		</body>
	</bodies>
	<logic_node_links/>
</vehicle>
)";

class InteractionSegments : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        vehicle = &add(7, button_vehicle, {0.0, 20.0, 0.0}, true);
        ASSERT_EQ(vehicle->bodies.size(), 1u);
        ASSERT_NE(vehicle->bodies.at(0)->physics_object, nullptr);
        button_centre = voxel_centre({0, 0, 0});
        segment = scene.layers.add_interaction_segment();
        segment->action = 1;
        // Owned by a component of another vehicle.
        segment->own_vehicle_id = 99;
    }
    void TearDown() override
    {
        segment.reset();
        scene_vehicle_pipeline_fixture::TearDown();
    }

    vx_vec3d voxel_centre(const vx_vec3i& voxel) const
    {
        const vx_vec3& centre = vehicle->bodies.at(0)->centre_of_mass;
        return vehicle->body_world_transform(0).transform_point(
            vx_vec3d(voxel.x * 0.25 - centre.x, voxel.y * 0.25 - centre.y, voxel.z * 0.25 - centre.z));
    }

    // The segment points down -z at the button from its +z side, its start `gap` metres from
    // the button's face.
    void aim(double gap, double length = 2.0)
    {
        segment->start = button_centre + vx_vec3d(0.0, 0.0, 0.125 + gap);
        segment->end = segment->start - vx_vec3d(0.0, 0.0, length);
    }

    void step()
    {
        interaction_segment_context context{scene.layers, scene.vehicles,
                                            [this](vx_owned_ptr<c_client_to_server_request> r)
                                            { requests.push_back(std::move(r)); }};
        update_interaction_segments(pass, context);
    }

    template <typename Kind>
    std::vector<const Kind*> sent() const
    {
        std::vector<const Kind*> found;
        for (const auto& request : requests)
        {
            if (request->type == Kind::kind_id)
                found.push_back(static_cast<const Kind*>(request.get()));
        }
        return found;
    }

    c_scene_vehicle* vehicle = nullptr;
    vx_vec3d button_centre;
    vx_shared_ptr<interaction_segment> segment;
    interaction_segment_pass pass;
    std::vector<vx_owned_ptr<c_client_to_server_request>> requests;
};

TEST_F(InteractionSegments, TheReachIsThreeQuartersOfAMetre)
{
    struct reach_case
    {
        const char* what;
        double gap;
        double length;
        bool pressed;
    };
    const reach_case cases[] = {
        {"0.8 m away", 0.8, 2.0, false},
        {"0.7 m away", 0.7, 2.0, true},
        {"0.7 m away, a 10 cm segment: the reach is the same", 0.7, 0.1, true},
        {"0.7 m away, the segment's end not finite", 0.7, std::numeric_limits<double>::infinity(), false},
    };
    for (const reach_case& c : cases)
    {
        requests.clear();
        segment->wanted = false;
        segment->applied = false;
        segment->has_held = false;
        aim(c.gap, c.length);
        segment->wanted = true;
        step();
        const auto presses = sent<c_client_to_server_request_use_vehicle_button>();
        ASSERT_EQ(presses.size(), c.pressed ? 1u : 0u) << c.what;
        EXPECT_TRUE(segment->applied) << c.what;
        if (!c.pressed)
            continue;
        EXPECT_EQ(presses[0]->vehicle_id, 7u);
        EXPECT_EQ(presses[0]->body_index, 0u);
        EXPECT_EQ(presses[0]->voxel, (vx_vec3i{0, 0, 0}));
        EXPECT_TRUE(presses[0]->is_pressed);
        EXPECT_FALSE(presses[0]->flag_b);
        EXPECT_TRUE(segment->has_held);
    }
}

TEST_F(InteractionSegments, AHeldButtonIsLetGoWhenItsVehicleMovesAway)
{
    aim(0.5);
    segment->wanted = true;
    step();
    ASSERT_EQ(sent<c_client_to_server_request_use_vehicle_button>().size(), 1u);
    struct move_case
    {
        double offset;
        bool released;
    };
    const vx_mat4d original = vehicle->body_world_transform(0);
    for (const move_case c : {move_case{0.5, false}, move_case{0.75, false}, move_case{0.85, true}})
    {
        requests.clear();
        vx_mat4d at = original;
        at.set_translation(original.translation() + vx_vec3d(c.offset, 0.0, 0.0));
        scene.physics.set_transform(vehicle->bodies.at(0)->physics_object, at);
        scene.physics.execute_events();
        step();
        const auto releases = sent<c_client_to_server_request_use_vehicle_button>();
        ASSERT_EQ(releases.size(), c.released ? 1u : 0u) << c.offset;
        if (c.released)
        {
            EXPECT_FALSE(releases[0]->is_pressed);
            EXPECT_TRUE(releases[0]->flag_b);
            EXPECT_FALSE(segment->has_held);
        }
    }
}

TEST_F(InteractionSegments, ASegmentNeverTouchesItsOwnComponent)
{
    struct own_case
    {
        const char* what;
        std::uint32_t vehicle_id;
        std::uint32_t body_id;
        vx_vec3i voxel;
        bool pressed;
    };
    const std::uint32_t body_id = static_cast<std::uint32_t>(vehicle->bodies.at(0)->unique_id);
    const own_case cases[] = {
        {"its own voxel", 7, body_id, {0, 0, 0}, false},
        {"another body of its vehicle", 7, body_id + 1, {0, 0, 0}, true},
        {"another voxel of its body", 7, body_id, {0, 0, -1}, true},
    };
    for (const own_case& c : cases)
    {
        requests.clear();
        segment->own_vehicle_id = c.vehicle_id;
        segment->own_body_id = c.body_id;
        segment->own_voxel = c.voxel;
        segment->has_held = false;
        segment->applied = false;
        aim(0.3);
        segment->wanted = true;
        step();
        EXPECT_EQ(sent<c_client_to_server_request_use_vehicle_button>().size(), c.pressed ? 1u : 0u)
            << c.what;
    }
}

TEST_F(InteractionSegments, ReleasingAndRepairing)
{
    aim(0.3);
    segment->wanted = true;
    step();
    segment->wanted = false;
    step();
    auto buttons = sent<c_client_to_server_request_use_vehicle_button>();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(buttons[1]->is_pressed);
    EXPECT_FALSE(buttons[1]->flag_b);
    // Nothing changes: nothing is sent.
    step();
    EXPECT_EQ(requests.size(), 2u);

    segment->action = 0;
    segment->wanted = true;
    step();
    const auto repairs = sent<c_client_to_server_request_repair_vehicle>();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0]->vehicle_id, 7u);
    EXPECT_EQ(repairs[0]->value, 2u);
}

TEST_F(InteractionSegments, ADoorOpensThenStaysThenCloses)
{
    // A manual door of the factory's class takes the button's place.
    c_scene_vehicle_component_base* button = vehicle->bodies.at(0)->get_component_at_voxel({0, 0, 0});
    ASSERT_NE(button, nullptr);
    std::unique_ptr<c_scene_vehicle_component_base> made = create_component_by_type(50);
    ASSERT_NE(made, nullptr);
    c_scene_vehicle_component_door_manual* door = made->as_door_manual();
    ASSERT_NE(door, nullptr);
    // The door answers the segment in the button's voxel; the button no longer takes a press.
    door->set_definition(button->definition);
    door->voxel_position = button->voxel_position;
    door->body = button->body;
    c_vehicle_voxel* cell = vehicle->bodies.at(0)->component_voxels.find({0, 0, 0});
    ASSERT_NE(cell, nullptr);
    cell->component = door;

    aim(0.3);
    segment->wanted = true;
    step();
    auto doors = sent<c_client_to_server_request_set_manual_door>();
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_TRUE(doors[0]->flag_a);
    EXPECT_FALSE(doors[0]->flag_b);
    // The door's event, applied by the server's own client.
    door->is_open = true;
    segment->wanted = false;
    step();
    EXPECT_EQ(sent<c_client_to_server_request_set_manual_door>().size(), 1u);
    segment->wanted = true;
    step();
    doors = sent<c_client_to_server_request_set_manual_door>();
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_FALSE(doors[1]->flag_a);
    cell->component = button;
}

// The door's lock (its control flag) keeps a closed door shut against the segment; an open door
// closes whatever its lock. The pass flips the door's open flag with its request.
TEST_F(InteractionSegments, ALockedDoorIsOnlyClosed)
{
    c_scene_vehicle_component_base* button = vehicle->bodies.at(0)->get_component_at_voxel({0, 0, 0});
    ASSERT_NE(button, nullptr);
    std::unique_ptr<c_scene_vehicle_component_base> made = create_component_by_type(50);
    ASSERT_NE(made, nullptr);
    c_scene_vehicle_component_door_manual* door = made->as_door_manual();
    ASSERT_NE(door, nullptr);
    door->set_definition(button->definition);
    door->voxel_position = button->voxel_position;
    door->body = button->body;
    c_vehicle_voxel* cell = vehicle->bodies.at(0)->component_voxels.find({0, 0, 0});
    ASSERT_NE(cell, nullptr);
    cell->component = door;

    struct lock_case
    {
        const char* what;
        bool locked;
        bool open;
        bool sent;
    };
    const lock_case cases[] = {
        {"unlocked and closed: opens", false, false, true},
        {"unlocked and open: closes", false, true, true},
        {"locked and closed: stays shut", true, false, false},
        {"locked and open: closes", true, true, true},
    };
    aim(0.3);
    for (const lock_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        requests.clear();
        door->is_on = c.locked;
        door->is_open = c.open;
        segment->wanted = false;
        segment->applied = false;
        segment->wanted = true;
        step();
        const auto doors = sent<c_client_to_server_request_set_manual_door>();
        ASSERT_EQ(doors.size(), c.sent ? 1u : 0u);
        EXPECT_TRUE(segment->applied);
        EXPECT_EQ(door->is_open, c.sent ? !c.open : c.open);
        if (c.sent)
            EXPECT_EQ(doors[0]->flag_a, !c.open);
    }
    cell->component = button;
}

// A crank (torque component of kind 3) is held by the segment without a press request of its own;
// letting go still sends the release. A clutch takes no press and is not a door: nothing is sent.
TEST_F(InteractionSegments, ACrankIsHeldWithoutAPressRequest)
{
    c_scene_vehicle_component_base* button = vehicle->bodies.at(0)->get_component_at_voxel({0, 0, 0});
    ASSERT_NE(button, nullptr);
    c_vehicle_voxel* cell = vehicle->bodies.at(0)->component_voxels.find({0, 0, 0});
    ASSERT_NE(cell, nullptr);
    const std::int32_t kept_type = button->definition->torque_component_type;
    struct torque_case
    {
        const char* what;
        std::int32_t kind;
        bool held;
    };
    for (const torque_case& c : {torque_case{"crank", 3, true}, torque_case{"clutch", 0, false}})
    {
        SCOPED_TRACE(c.what);
        requests.clear();
        segment->has_held = false;
        segment->applied = false;
        segment->wanted = false;
        std::unique_ptr<c_scene_vehicle_component_base> made = create_component_by_type(33);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->as_torque(), nullptr);
        button->definition->torque_component_type = c.kind;
        made->set_definition(button->definition);
        made->voxel_position = button->voxel_position;
        made->body = button->body;
        cell->component = made.get();

        aim(0.3);
        segment->wanted = true;
        step();
        EXPECT_TRUE(requests.empty());
        EXPECT_EQ(segment->has_held, c.held);
        segment->wanted = false;
        step();
        const auto buttons = sent<c_client_to_server_request_use_vehicle_button>();
        ASSERT_EQ(buttons.size(), c.held ? 1u : 0u);
        if (c.held)
        {
            EXPECT_FALSE(buttons[0]->is_pressed);
            EXPECT_FALSE(buttons[0]->flag_b);
        }
        cell->component = button;
    }
    button->definition->torque_component_type = kept_type;
}

TEST_F(InteractionSegments, SegmentsTheirComponentLetGoLeaveTheList)
{
    vx_shared_ptr<interaction_segment> kept = scene.layers.add_interaction_segment();
    segment.reset();
    step();
    ASSERT_EQ(scene.layers.interaction_segments.size(), 1u);
    EXPECT_EQ(scene.layers.interaction_segments.at(0).get(), kept.get());
}

} // namespace
