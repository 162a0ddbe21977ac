// Interaction segments on the authority, on a real vehicle of our own loaded through the vehicle
// pipeline: a segment presses a button within its reach, lets it go when the vehicle moves away,
// never touches its own component, and works a manual door open, then closed.
#include "game/logic/interaction_segments.h"

#include "definitions/geometry/c_definition_surface.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_1_52.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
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
        if (m_door_cell != nullptr)
            m_door_cell->component = m_button;
        m_door.reset();
        segment.reset();
        scene_vehicle_pipeline_fixture::TearDown();
    }

    // A manual door of the factory's class in the button's place: it answers the segment in the
    // button's voxel and the button no longer takes a press (until the test ends). Null when the
    // button or the door cannot be had.
    c_scene_vehicle_component_door_manual* door_in_button_place()
    {
        m_button = vehicle->bodies.at(0)->get_component_at_voxel({0, 0, 0});
        m_door = create_component_by_type(50);
        c_scene_vehicle_component_door_manual* door = m_door ? m_door->as_door_manual() : nullptr;
        c_vehicle_voxel* cell = vehicle->bodies.at(0)->component_voxels.find({0, 0, 0});
        if (m_button == nullptr || door == nullptr || cell == nullptr)
            return nullptr;
        door->set_definition(m_button->definition);
        door->voxel_position = m_button->voxel_position;
        door->body = m_button->body;
        m_door_cell = cell;
        cell->component = door;
        return door;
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

private:
    c_scene_vehicle_component_base* m_button = nullptr;
    std::unique_ptr<c_scene_vehicle_component_base> m_door;
    c_vehicle_voxel* m_door_cell = nullptr;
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

// A tool kind other than repair and interact is active, but the pass sends nothing for it.
TEST_F(InteractionSegments, AnUnknownToolKindWorksOnNothing)
{
    aim(0.3);
    segment->action = 5;
    segment->wanted = true;
    step();
    EXPECT_TRUE(segment->applied);
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(segment->has_held);
}

// Letting go releases the held button whether the segment still touches it or has turned away
// (nothing within its reach); a button left pressed would stay on.
TEST_F(InteractionSegments, LettingGoReleasesTheHeldButtonWhereverTheSegmentPoints)
{
    struct let_go_case
    {
        const char* what;
        double gap_when_let_go;
    };
    for (const let_go_case c : {let_go_case{"still on the button", 0.3}, let_go_case{"turned away", 3.0}})
    {
        SCOPED_TRACE(c.what);
        requests.clear();
        segment->has_held = false;
        segment->applied = false;
        aim(0.3);
        segment->wanted = true;
        step();
        ASSERT_TRUE(segment->has_held);
        aim(c.gap_when_let_go);
        segment->wanted = false;
        step();
        const auto buttons = sent<c_client_to_server_request_use_vehicle_button>();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_FALSE(buttons[1]->is_pressed);
        EXPECT_FALSE(buttons[1]->flag_b);
        EXPECT_EQ(buttons[1]->voxel, (vx_vec3i{0, 0, 0}));
        EXPECT_FALSE(segment->has_held);
    }
}

TEST_F(InteractionSegments, ADoorOpensThenStaysThenCloses)
{
    c_scene_vehicle_component_door_manual* door = door_in_button_place();
    ASSERT_NE(door, nullptr);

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
}

// Our own hand-worked doors on one static vehicle: a hinged door, a sliding hatch, and a second
// hinged door whose lock input a constant gate holds on.
const std::string door_vehicle = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" bodies_id="1">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="door_hinged"><o r="1,0,0,0,1,0,0,0,1" sc="6"/></c>
				<c d="door_hinged_sliding"><o r="1,0,0,0,1,0,0,0,1" sc="6"><vp x="8"/></o></c>
				<c d="door_hinged"><o r="1,0,0,0,1,0,0,0,1" sc="6"><vp x="16"/></o></c>
				<c d="gate_bool_constant"><o r="1,0,0,0,1,0,0,0,1" sc="6"><vp x="16" y="-3"/></o></c>
			</components>
		</body>
	</bodies>
	<logic_node_links>
		<logic_node_link type="0"><voxel_pos_0 x="16" y="-3"/><voxel_pos_1 x="16"/></logic_node_link>
	</logic_node_links>
</vehicle>
)";

// The doors' own ticks run between the segment's changes; the door's event, applied by the
// server's own client, sets the open flag the request carries. A door whose wanted state goes
// true opens, false again leaves it, true once more closes it; the locked door stays shut but,
// once open, closes.
TEST_F(InteractionSegments, RealDoorsOpenStayOpenAndCloseAndALockedDoorOnlyCloses)
{
    c_scene_vehicle& doors = add(9, door_vehicle, {0.0, 20.0, 40.0}, true);
    ASSERT_EQ(doors.bodies.size(), 1u);
    c_scene_vehicle_body& body = *doors.bodies.at(0);
    const auto door_flags = [&](const vx_vec3i& voxel) -> std::pair<bool*, bool*>
    {
        c_scene_vehicle_component_base* component = body.get_component_at_voxel(voxel);
        if (component == nullptr)
            return {nullptr, nullptr};
        if (auto* hinged = component->as_door_manual())
            return {&hinged->is_open, &hinged->is_on};
        if (auto* sliding = component->as_door_manual_sliding())
            return {&sliding->is_open, &sliding->is_on};
        return {nullptr, nullptr};
    };
    // The gate's signal reaches the lock within a few ticks.
    for (int i = 0; i < 20 && !(door_flags({16, 0, 0}).second != nullptr && *door_flags({16, 0, 0}).second);
         ++i)
        tick();

    struct door_case
    {
        const char* what;
        vx_vec3i voxel;
        bool sliding;
        bool locked;
    };
    const door_case cases[] = {
        {"hinged door", {0, 0, 0}, false, false},
        {"sliding hatch", {8, 0, 0}, true, false},
        {"locked hinged door", {16, 0, 0}, false, true},
    };
    for (const door_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto [is_open, is_on] = door_flags(c.voxel);
        ASSERT_NE(is_open, nullptr);
        ASSERT_EQ(*is_on, c.locked);
        ASSERT_FALSE(*is_open);
        const vx_vec3& centre = body.centre_of_mass;
        const vx_vec3d at = doors.body_world_transform(0).transform_point(vx_vec3d(
            c.voxel.x * 0.25 - centre.x, c.voxel.y * 0.25 - centre.y, c.voxel.z * 0.25 - centre.z + 0.425));
        segment->start = at;
        segment->end = at - vx_vec3d(0.0, 0.0, 2.0);
        segment->has_held = false;
        segment->wanted = false;
        segment->applied = false;
        // Wanted true, false, true; the door's requests after each change.
        std::vector<std::vector<bool>> opened;
        for (const bool wanted : {true, false, true})
        {
            requests.clear();
            segment->wanted = wanted;
            step();
            opened.emplace_back();
            for (const auto* request : sent<c_client_to_server_request_set_manual_door>())
            {
                EXPECT_EQ(request->vehicle_id, 9u);
                EXPECT_EQ(request->voxel, c.voxel);
                EXPECT_EQ(request->flag_b, c.sliding);
                EXPECT_EQ(request->flag_a, *is_open);
                opened.back().push_back(request->flag_a);
            }
            EXPECT_TRUE(sent<c_client_to_server_request_use_vehicle_button>().empty());
            for (int i = 0; i < 3; ++i)
                tick();
            EXPECT_EQ(*is_on, c.locked);
        }
        if (!c.locked)
        {
            EXPECT_EQ(opened, (std::vector<std::vector<bool>>{{true}, {}, {false}}));
            continue;
        }
        EXPECT_EQ(opened, (std::vector<std::vector<bool>>{{}, {}, {}}));
        EXPECT_FALSE(*is_open);
        // Opened before the lock came on: the segment closes it.
        *is_open = true;
        requests.clear();
        segment->wanted = false;
        step();
        segment->wanted = true;
        step();
        const auto closing = sent<c_client_to_server_request_set_manual_door>();
        ASSERT_EQ(closing.size(), 1u);
        EXPECT_FALSE(closing[0]->flag_a);
        EXPECT_FALSE(*is_open);
    }
}

// A wedge alone on a static vehicle.
const std::string wedge_vehicle = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" bodies_id="1">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="02_wedge"><o r="1,0,0,0,1,0,0,0,1" sc="6"/></c>
			</components>
		</body>
	</bodies>
</vehicle>
)";

// The contact is where the segment meets the component: on the triangle of a half face when it
// enters through one, else on the component's surface meshes, else on its definition's meshes;
// where none of them is met, the voxel's centre.
TEST_F(InteractionSegments, TheContactIsWhereTheSegmentMeetsTheComponent)
{
    c_scene_vehicle& wedge = add(8, wedge_vehicle, {0.0, 20.0, 10.0}, true);
    // The same wedge turned a quarter about y: its +x face looks down -z.
    std::string turned_text = wedge_vehicle;
    turned_text.replace(turned_text.find("1,0,0,0,1,0,0,0,1"), 17, "0,0,-1,0,1,0,1,0,0");
    c_scene_vehicle& turned = add(10, turned_text, {0.0, 20.0, 20.0}, true);
    const auto turn = [](const vx_vec3d& v) { return vx_vec3d{v.z, v.y, -v.x}; };
    const auto world_of = [](const c_scene_vehicle& on, const vx_vec3d& local)
    {
        const vx_vec3& centre = on.bodies.at(0)->centre_of_mass;
        return on.body_world_transform(0).transform_point(local - vx_vec3d(centre.x, centre.y, centre.z));
    };
    // The wedge's +x face is a triangle: a point inside it, and its mirror through the face's
    // centre, in the other half.
    const c_component_definition* wedge_definition = library->find_variant("02_wedge", 0);
    ASSERT_NE(wedge_definition, nullptr);
    const c_definition_surface* half = nullptr;
    for (const vx_owned_ptr<c_definition_surface>& surface : wedge_definition->surfaces)
    {
        if (surface->shape == 2 && surface->orientation == 0)
            half = surface.get();
    }
    ASSERT_NE(half, nullptr);
    ASSERT_GE(half->meshes[0].indices.size(), 3u);
    vx_vec3d inside;
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        const vx_vec3& p = half->meshes[0].vertices.at(half->meshes[0].indices.at(k)).position;
        inside = inside + vx_vec3d(p.x, p.y, p.z) * (1.0 / 3.0);
    }
    const vx_vec3d mirrored_inside{inside.x, -inside.y, -inside.z};

    // The button with a definition of its own: a surface without a mesh and one triangle (both
    // sides) 0.1 m in front of its centre, across +z.
    c_component_definition meshed = component_definition_builder(8).surface({0, 0, 0}, 3).take();
    const vx_vec3 corners[3] = {{-0.2f, -0.2f, 0.1f}, {0.3f, -0.2f, 0.1f}, {-0.2f, 0.3f, 0.1f}};
    meshed.mesh_data.vertices.set_count(3);
    for (std::uint32_t k = 0; k < 3; ++k)
        meshed.mesh_data.vertices.at(k).position = corners[k];
    const std::uint16_t both_sides[6] = {0, 1, 2, 0, 2, 1};
    meshed.mesh_data.indices.set_count(6);
    for (std::uint32_t k = 0; k < 6; ++k)
        meshed.mesh_data.indices.at(k) = both_sides[k];
    // One triangle facing +z only, 0.1 m in front of the centre: the unmirrored variant of a
    // definition mirrored in x, which has no meshes of its own.
    c_component_definition plain = component_definition_builder(8).surface({0, 0, 0}, 3).take();
    plain.mesh_data.vertices.set_count(3);
    for (std::uint32_t k = 0; k < 3; ++k)
        plain.mesh_data.vertices.at(k).position = corners[k];
    const std::uint16_t facing_up[3] = {0, 2, 1};
    plain.mesh_data.indices.set_count(3);
    for (std::uint32_t k = 0; k < 3; ++k)
        plain.mesh_data.indices.at(k) = facing_up[k];
    c_component_definition mirrored = component_definition_builder(8).surface({0, 0, 0}, 3).take();
    mirrored.mirror_variants[0] = &plain;
    mirrored.part_matrix.at(0, 0) = -1.0f;
    mirrored.mirror_parity = 1;
    // The same triangle as the second mesh alone, which sits one voxel up (+z) at the
    // definition's dynamic body position.
    c_component_definition second = component_definition_builder(8).surface({0, 0, 0}, 3).take();
    second.mesh_0.vertices.set_count(3);
    for (std::uint32_t k = 0; k < 3; ++k)
        second.mesh_0.vertices.at(k).position = corners[k];
    second.mesh_0.indices.set_count(3);
    for (std::uint32_t k = 0; k < 3; ++k)
        second.mesh_0.indices.at(k) = facing_up[k];
    second.dynamic_body_position = {0, 0, 1};

    c_scene_vehicle_component_base* button = vehicle->bodies.at(0)->get_component_at_voxel({0, 0, 0});
    ASSERT_NE(button, nullptr);
    c_component_definition* const button_definition = button->definition;

    struct contact_case
    {
        const char* what;
        const c_scene_vehicle* on;
        // The button's definition for the case; its own when null.
        c_component_definition* definition;
        vx_vec3d start;
        vx_vec3d direction;
        vx_vec3d expected;
    };
    const contact_case cases[] = {
        {"a whole face from below: on its mesh",
         vehicle,
         nullptr,
         vx_vec3d{0.05, -0.5, 0.02},
         {0.0, 1.0, 0.0},
         vx_vec3d{0.05, -0.125, 0.02}},
        {"from the side, no face met: the voxel's centre",
         vehicle,
         nullptr,
         vx_vec3d{0.02, 0.03, 0.5},
         {0.0, 0.0, -1.0},
         vx_vec3d{}},
        {"the half face's triangle",
         &wedge,
         nullptr,
         inside + vx_vec3d{0.4, 0.0, 0.0},
         {-1.0, 0.0, 0.0},
         inside},
        {"the half face's empty half: the voxel's centre",
         &wedge,
         nullptr,
         mirrored_inside + vx_vec3d{0.4, 0.0, 0.0},
         {-1.0, 0.0, 0.0},
         vx_vec3d{}},
        {"no surface mesh: the definition's mesh",
         vehicle,
         &meshed,
         vx_vec3d{0.05, 0.02, 0.5},
         {0.0, 0.0, -1.0},
         vx_vec3d{0.05, 0.02, 0.1}},
        {"a turned wedge: the triangle turned with it", &turned, nullptr,
         turn(inside + vx_vec3d{0.4, 0.0, 0.0}), turn({-1.0, 0.0, 0.0}), turn(inside)},
        {"a turned wedge: its empty half", &turned, nullptr, turn(mirrored_inside + vx_vec3d{0.4, 0.0, 0.0}),
         turn({-1.0, 0.0, 0.0}), vx_vec3d{}},
        {"a mirrored variant: the unmirrored mesh mirrored, its winding turned",
         vehicle,
         &mirrored,
         vx_vec3d{0.1, 0.05, 0.5},
         {0.0, 0.0, -1.0},
         vx_vec3d{0.1, 0.05, 0.1}},
        {"a mirrored variant: where only the unmirrored mesh lies, the voxel's centre",
         vehicle,
         &mirrored,
         vx_vec3d{-0.1, 0.05, 0.5},
         {0.0, 0.0, -1.0},
         vx_vec3d{}},
        {"the second mesh at the dynamic body position",
         vehicle,
         &second,
         vx_vec3d{0.05, 0.02, 0.5},
         {0.0, 0.0, -1.0},
         vx_vec3d{0.05, 0.02, 0.35}},
    };
    for (const contact_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        button->set_definition(c.definition != nullptr ? c.definition : button_definition);
        interaction_segment probe;
        probe.own_vehicle_id = 99;
        probe.start = world_of(*c.on, c.start);
        const vx_vec3d ahead = world_of(*c.on, c.start + c.direction) - probe.start;
        probe.end = probe.start + ahead;
        pass.collect_boxes(scene.vehicles);
        const std::optional<segment_contact> contact = find_segment_contact(probe, pass, scene.vehicles);
        ASSERT_TRUE(contact.has_value());
        EXPECT_EQ(contact->vehicle_id, c.on == vehicle ? 7u : (c.on == &wedge ? 8u : 10u));
        const vx_vec3d expected = world_of(*c.on, c.expected);
        EXPECT_LT((contact->world_point - expected).length(), 1e-4)
            << contact->world_point.x << " " << contact->world_point.y << " " << contact->world_point.z;
        EXPECT_LT((contact->local_point - c.expected).length(), 1e-4);
        // In the component's own space the turned wedge is met where the unturned one is.
        const vx_vec3d own =
            c.on == &turned ? vx_vec3d{-c.expected.z, c.expected.y, c.expected.x} : c.expected;
        EXPECT_LT((vx_vec3d_from_vec3(contact->component_point) - own).length(), 1e-4);
    }
    button->set_definition(button_definition);
}

// The door's lock (its control flag) keeps a closed door shut against the segment; an open door
// closes whatever its lock. The pass flips the door's open flag with its request.
TEST_F(InteractionSegments, ALockedDoorIsOnlyClosed)
{
    c_scene_vehicle_component_door_manual* door = door_in_button_place();
    ASSERT_NE(door, nullptr);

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
        {
            EXPECT_EQ(doors[0]->flag_a, !c.open);
        }
    }
}

// A crank (torque component of kind 3), a manual valve and a hand pump (fluid components of kinds
// 21 and 22) are held by the segment without a press request of their own; letting go still sends
// the release. A clutch and a tank take no press and are no doors: nothing is sent.
TEST_F(InteractionSegments, CranksValvesAndHandPumpsAreHeldWithoutAPressRequest)
{
    c_scene_vehicle_component_base* button = vehicle->bodies.at(0)->get_component_at_voxel({0, 0, 0});
    ASSERT_NE(button, nullptr);
    c_vehicle_voxel* cell = vehicle->bodies.at(0)->component_voxels.find({0, 0, 0});
    ASSERT_NE(cell, nullptr);
    c_component_definition* const definition = button->definition;
    const std::int32_t kept_torque = definition->torque_component_type;
    const std::int32_t kept_fluid = definition->water_component_type;
    struct held_case
    {
        const char* what;
        std::int32_t type;
        std::int32_t kind;
        bool held;
    };
    const held_case cases[] = {
        {"crank", 33, 3, true},      {"clutch", 33, 0, false}, {"manual valve", 24, 21, true},
        {"hand pump", 24, 22, true}, {"tank", 24, 8, false},
    };
    for (const held_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        requests.clear();
        segment->has_held = false;
        segment->applied = false;
        segment->wanted = false;
        std::unique_ptr<c_scene_vehicle_component_base> made = create_component_by_type(c.type);
        ASSERT_NE(made, nullptr);
        (c.type == 33 ? definition->torque_component_type : definition->water_component_type) = c.kind;
        made->set_definition(definition);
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
        definition->torque_component_type = kept_torque;
        definition->water_component_type = kept_fluid;
    }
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

// An instrument panel alone on a static vehicle, its face down.
const std::string panel_vehicle = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" bodies_id="1">
	<bodies>
		<body unique_id="1">
			<components>
				<c d="instrument_panel"><o r="1,0,0,0,1,0,0,0,1" sc="1"/></c>
			</components>
		</body>
	</bodies>
</vehicle>
)";

// A panel takes a press only on a button's quarter, judged at the point in its own space, and the
// press request carries that point (request 10's point is in component space).
TEST_F(InteractionSegments, APanelIsPressedOnlyOnAButtonsQuarterAtItsOwnPoint)
{
    c_scene_vehicle& holder = add(11, panel_vehicle, {0.0, 20.0, 30.0}, true);
    c_scene_vehicle_component_base* found = holder.bodies.at(0)->get_component_at_voxel({0, 0, 0});
    ASSERT_NE(found, nullptr);
    c_scene_vehicle_component_composite* panel = found->as_composite();
    ASSERT_NE(panel, nullptr);
    using e_type = c_scene_vehicle_component_composite::e_instrument_type;
    panel->instruments[0].type = e_type::dial;
    panel->instruments[3].type = e_type::flip_switch;
    const auto world_of = [&](const vx_vec3d& local)
    {
        const vx_vec3& centre = holder.bodies.at(0)->centre_of_mass;
        return holder.body_world_transform(0).transform_point(local - vx_vec3d(centre.x, centre.y, centre.z));
    };
    struct press_case
    {
        const char* what;
        double x;
        double z;
        bool pressed;
    };
    const press_case cases[] = {{"the dial's quarter", 0.06, 0.06, false},
                                {"the flip switch's quarter", -0.06, -0.06, true}};
    for (const press_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        requests.clear();
        segment->wanted = false;
        segment->applied = false;
        segment->has_held = false;
        // From below, up into the panel's face.
        segment->start = world_of({c.x, -0.5, c.z});
        segment->end = world_of({c.x, 1.5, c.z});
        segment->wanted = true;
        step();
        const auto presses = sent<c_client_to_server_request_use_vehicle_button>();
        ASSERT_EQ(presses.size(), c.pressed ? 1u : 0u);
        EXPECT_EQ(segment->has_held, c.pressed);
        if (!c.pressed)
            continue;
        EXPECT_EQ(presses[0]->vehicle_id, 11u);
        EXPECT_NEAR(presses[0]->position.x, c.x, 1e-4);
        EXPECT_NEAR(presses[0]->position.y, -0.125, 1e-4);
        EXPECT_NEAR(presses[0]->position.z, c.z, 1e-4);
        // Letting go names the same point.
        segment->wanted = false;
        step();
        const auto releases = sent<c_client_to_server_request_use_vehicle_button>();
        ASSERT_EQ(releases.size(), 2u);
        EXPECT_FALSE(releases[1]->is_pressed);
        EXPECT_EQ(releases[1]->position, presses[0]->position);
    }
}
