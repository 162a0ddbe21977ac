/*
 * Takes tile definitions from XML through placing, linking, ticking and release, and checks what
 * the stages leave behind. The release tests use a deferred resource manager and count the destroy
 * events in its queue, which shows that the render objects made for the tile are given back. The
 * door and island tests pass no such manager and watch positions, factors and tick counters while
 * update_objects runs.
 */
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/serialise/vx_xml_document.h"
#include "tile_folder.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/tests/tile_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using deferred = c_resource_manager_deferred;

// Wraps the content in a root element and fills the definition from it; false means the text did
// not parse and the definition is untouched. Nothing is placed yet.
bool read_machinery_text(c_scene_tile_definition& definition, const std::string& content)
{
    vx_xml_document document(false);
    if (!document.parse_text("<definition>" + content + "</definition>"))
    {
        return false;
    }
    serialise_child_definition(document, document.root(), definition);
    return true;
}

// Tells destroy events from the other queued kinds by dynamic_cast and leaves the queue as it is,
// so counts add up until discard_all.
std::size_t destroys_queued(const deferred& resources)
{
    std::size_t count = 0;
    resources.for_each_queued(
        [&](const deferred::event& e)
        { count += dynamic_cast<const deferred::event_destroy_object*>(&e) != nullptr; });
    return count;
}

using tile_test::quiet_world;

// The spot light and the screen each bring two render objects, so releasing this tile queues 2 + 2
// = 4 destroys.
const std::string drawn_tile =
    "<lights_spot><light id=\"spot\" range=\"20\" fov=\"0.5\" texture=\"graphics/ies/a.txtr\"/>"
    "</lights_spot><screens><screen id=\"screen\" resolution_x=\"512\" "
    "resolution_y=\"256\"/></screens>";

} // namespace

TEST(TileMachineryRelease, ActivationsAndUnloadsLeaveNoRenderObject)
{
    vx_resource_manager manager;
    deferred resources;
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    // The same manager serves all rounds, so a destroy missed or left over in one round shows as a
    // count other than 4 there or in the next.
    for (int i = 0; i < 1000; ++i)
    {
        c_scene_tile_definition definition;
        ASSERT_TRUE(read_machinery_text(definition, drawn_tile));
        // The cell varies from round to round, with x from 0 to 6 and z from -4 to 0; round 9 is
        // placed in cell (2, -4).
        definition.place_objects(i % 7, -(i % 5), physics, ladders, nullptr, &resources);
        definition.link_logic_objects(physics, nullptr, nullptr);
        ASSERT_FALSE(definition.lights_spot.at(0)->shadow_target.empty());
        ASSERT_FALSE(definition.screens.at(0)->target.empty());
        definition.update_objects(physics, 0.0f);
        definition.release_objects(physics, ladders, &resources);
        // Spot: texture and target; screen: target and quad.
        ASSERT_EQ(destroys_queued(resources), 4u);
        // The frame ends with the queue discarded; the destroys still run.
        resources.discard_all(manager);
    }
    EXPECT_EQ(resources.queued_count(), 0u);
}

TEST(TileMachineryRelease, ActivationContextCarriesTheManager)
{
    vx_resource_manager manager;
    deferred resources;
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    physics.init_world();
    quiet_world world;
    c_sound_bank bank;
    c_simulating_tile tile(0, 0);
    ASSERT_TRUE(read_machinery_text(tile.definition,
                                    drawn_tile + "<audio_logic_nodes><logic id=\"bell\" "
                                                 "start_filename=\"audio/bell.ogg\"/></audio_logic_nodes>"));
    tile_activation_context context{physics, ladders, world};
    // Unlike in the test above, the manager and the sound bank reach the tile only through these
    // context members, so they are set before activate.
    context.resources = &resources;
    context.sound_bank = &bank;
    tile.activate(context);
    EXPECT_FALSE(tile.definition.lights_spot.at(0)->ies_texture.empty());
    EXPECT_FALSE(tile.definition.screens.at(0)->quad.empty());
    EXPECT_EQ(bank.find(vx_string("audio/bell.ogg")), 0);
    tile.deactivate(context);
    EXPECT_EQ(destroys_queued(resources), 4u);
    resources.discard_all(manager);
    physics.execute_events();
}

TEST(TileMachineryRelease, RemovingAScreenQueuesBothDestroys)
{
    vx_resource_manager manager;
    deferred resources;
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_machinery_text(definition, drawn_tile));
    definition.place_objects(0, 0, physics, ladders, nullptr, &resources);
    // remove_object isn't given the manager, so the destroys must go to the one handed to
    // place_objects.
    ASSERT_TRUE(definition.remove_object(definition.find_object("screen"), physics, ladders));
    EXPECT_EQ(destroys_queued(resources), 2u);
    ASSERT_TRUE(definition.remove_object(definition.find_object("spot"), physics, ladders));
    EXPECT_EQ(destroys_queued(resources), 4u);
    resources.discard_all(manager);
}

// Only gate_shut exists, since target_b names gate_opn, so the door has one end and nothing to
// move the gate between; the logic still has to signal its triggered object.
TEST(TileMachineryDoors, AMistypedEndLeavesTheGateInPlace)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_machinery_text(
        definition,
        "<meshes><mesh id=\"gate\"><transform 30=\"70\" 31=\"1\" 32=\"-20\"/></mesh></meshes>"
        "<door_logic_nodes><logic id=\"door\" target_a=\"gate_shut\" target_b=\"gate_opn\" "
        "target_movable=\"gate\" target_triggered=\"told\" anim_duration=\"2\" is_on=\"true\" "
        "behavior=\"1\"/></door_logic_nodes>"
        "<audio_logic_nodes><logic id=\"told\" play_duration=\"5\"/></audio_logic_nodes>"
        "<dynamic_markers><dynamic_marker id=\"gate_shut\"><transform 30=\"70\" 31=\"1\" 32=\"-20\"/>"
        "</dynamic_marker></dynamic_markers>"));
    definition.place_objects(3, 4, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
    // Cells are 1000 apart: 3 * 1000 + 70 = 3070 and 4 * 1000 - 20 = 3980.
    const vx_vec3d placed{3070.0, 1.0, 3980.0};
    EXPECT_EQ(definition.meshes.at(0)->get_position(), placed);
    bool told = false;
    for (int i = 0; i < 20; ++i)
    {
        definition.update_objects(physics, 0.0f);
        told = told || definition.audio_logic_nodes.at(0)->play_ticks != 0;
        ASSERT_EQ(definition.meshes.at(0)->get_position(), placed) << "tick " << i;
    }
    // The triggered object is still told.
    EXPECT_TRUE(told);
}

class TileMachineryIsland : public tile_folder
{
protected:
    void SetUp() override
    {
        tile_folder::SetUp();
        physics.init_world();
    }
    void TearDown() override
    {
        // Pending physics events run while the scene, the ladders and the world are still there;
        // members are destroyed only after TearDown.
        physics.execute_events();
        tile_folder::TearDown();
    }

    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    quiet_world world;
    c_sound_bank bank;
};

TEST_F(TileMachineryIsland, MachineryRunsByItsRulesFor600Ticks)
{
    c_simulating_tile tile(0, 0);
    tile.path = vx_string("data/tiles/island12.xml");
    tile.definition.load_from_file(file_lock, vx_string(), tile.path, tile_load_settings{0, true});
    tile_activation_context context{physics, ladders, world};
    // context.resources stays unset here, which is why the shadow and screen targets checked below
    // are empty.
    context.sound_bank = &bank;
    tile.activate(context);
    c_scene_tile_definition& d = tile.definition;

    // The areas keep their sizes: no preset is chosen.
    EXPECT_EQ(d.edit_areas.at(0)->size, (vx_vec3{17.0f, 10.0f, 17.0f}));
    EXPECT_EQ(d.edit_areas.at(1)->size, (vx_vec3{20.0f, 12.0f, 20.0f}));
    // Each light and the screen are in place; the server asks for no render object.
    ASSERT_EQ(d.lights_spot.size(), 1u);
    EXPECT_FLOAT_EQ(d.lights_spot.at(0)->shadow_camera.field_of_view, 1.0f);
    EXPECT_TRUE(d.lights_spot.at(0)->shadow_target.empty());
    EXPECT_TRUE(d.screens.at(0)->target.empty());
    EXPECT_EQ(bank.file_names.size(), 3u);

    c_scene_object* const vane = d.find_object("wind_vane");
    c_scene_object* const gate = d.find_object("gate");
    ASSERT_NE(vane, nullptr);
    ASSERT_NE(gate, nullptr);
    // These references and the pointers above lead into objects the definition holds, so they are
    // read only before tile.deactivate.
    const c_scene_object_logic_rotation& turner = *d.rotation_logic_nodes.at(0);
    const c_scene_object_logic_two_pos& door = *d.door_logic_nodes.at(1);
    const c_scene_object_logic_light& lamp_logic = *d.light_logic_nodes.at(0);
    const c_scene_object_light_omni& lamp = *d.lights_omni.at(0);
    const c_scene_object_logic_audio& bell = *d.audio_logic_nodes.at(0);
    ASSERT_EQ(door.id, "gate_logic");
    ASSERT_TRUE(door.has_ends);
    const vx_vec3d shut = d.find_object("gate_shut")->get_position();
    const vx_vec3d open = d.find_object("gate_open")->get_position();

    // Each starts at the opposite end, so the final 0 and 1 can only come from sampled factors.
    float min_factor = 1.0f;
    float max_factor = 0.0f;
    std::uint32_t bell_rings = 0;
    std::uint32_t lamp_changes = 0;
    bool lamp_was = lamp.is_on;
    std::uint32_t previous_play = 0;
    for (int tick = 0; tick < 600; ++tick)
    {
        d.update_objects(physics, 0.0f);
        ASSERT_LE(std::fabs(turner.angles.y), 6.2831855f) << tick;
        ASSERT_GE(door.pos_factor, 0.0f) << tick;
        ASSERT_LE(door.pos_factor, 1.0f) << tick;
        min_factor = std::min(min_factor, door.pos_factor);
        max_factor = std::max(max_factor, door.pos_factor);
        // The gate lies on the line between its ends.
        const vx_vec3d p = gate->get_position();
        const double f = static_cast<double>(door.pos_factor);
        // pos_factor 0 is shut and 1 is open, so at 0.25 the gate must be a quarter of the way
        // along z, while x keeps its shut value throughout.
        ASSERT_NEAR(p.z, shut.z + (open.z - shut.z) * f, 1e-6) << tick;
        ASSERT_NEAR(p.x, shut.x, 1e-9) << tick;
        ASSERT_LE(lamp_logic.flash_ticks, 60u) << tick;
        ASSERT_LE(bell.play_ticks, 90u) << tick;
        // Only a rise counts as a new ring: 0 to 90 does, 90 to 89 doesn't.
        bell_rings += bell.play_ticks > previous_play ? 1 : 0;
        previous_play = bell.play_ticks;
        lamp_changes += lamp.is_on != lamp_was ? 1 : 0;
        lamp_was = lamp.is_on;
    }
    // The vane turned 0.05 a tick about y (30 radians, folded back into range).
    EXPECT_NE(turner.angles.y, 0.0f);
    // Turning about y makes this entry the cosine of the angle, which is 1 only without rotation.
    EXPECT_NE(vane->transform.to_mat3().column(0).x, 1.0f);
    // 60 ticks of delay and 120 of travel a leg: shut, open and back within 600 ticks.
    EXPECT_EQ(min_factor, 0.0f);
    // A leg takes 60 + 120 = 180 ticks, so 600 ticks hold three whole legs, enough to reach both
    // ends; the ring count below rests on the same sum.
    EXPECT_EQ(max_factor, 1.0f);
    // The bell rang at each start of a leg, and the lamp flashed (61 + 30 ticks a period).
    EXPECT_GE(bell_rings, 3u);
    // A period is 91 ticks with two changes, so the six full periods in 600 ticks give 12.
    EXPECT_GE(lamp_changes, 12u);

    tile.deactivate(context);
}
