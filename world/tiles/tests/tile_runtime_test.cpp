#include "engine/core/folders.h"
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "tile_folder.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

const vx_string runtime_island12_path("data/tiles/island12.xml");

bool read_runtime_text(c_scene_tile_definition& definition, const std::string& content)
{
    vx_xml_document document(false);
    if (!document.parse_text("<definition>" + content + "</definition>"))
    {
        return false;
    }
    serialise_child_definition(document, document.root(), definition);
    return true;
}

std::string at(double x, double y, double z)
{
    return "<transform 30=\"" + std::to_string(x) + "\" 31=\"" + std::to_string(y) + "\" 32=\"" +
           std::to_string(z) + "\"/>";
}

// The world a tile is placed in: records the weather zones, fire nodes and the activation call.
struct fake_world final : c_tile_world_hooks
{
    void on_tile_activated(c_simulating_tile& tile) override { activated.push_back(&tile); }
    void add_tile_weather_zone(std::uint64_t key, const c_scene_object_tile_zone&) override
    {
        zones.push_back(key);
    }
    void remove_tile_weather_zones(std::uint64_t key) override { std::erase(zones, key); }
    vx_shared_ptr<world_fire_node> add_fire_node(world_fire_node& node) override
    {
        fires.push_back(&node);
        return {};
    }
    void remove_fire_node(world_fire_node& node) override { std::erase(fires, &node); }

    std::vector<c_simulating_tile*> activated;
    std::vector<std::uint64_t> zones;
    std::vector<world_fire_node*> fires;
};

std::vector<std::uint8_t> runtime_bytes_of(const vx_array<std::uint8_t>& array)
{
    return {array.begin(), array.end()};
}

TEST(TileDefinitionRuntime, PlacingNumbersAndMovesObjects)
{
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(
        definition, "<meshes><mesh id=\"a\">" + at(10, 5, 20) +
                        "</mesh><mesh id=\"b\"/></meshes>"
                        "<lights_omni><light id=\"l\"/></lights_omni>"
                        "<door_logic_nodes><logic id=\"d\" target_a=\"a\"/></door_logic_nodes>"));
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    definition.place_objects(2, -3, physics, ladders);

    EXPECT_EQ(definition.meshes.at(0)->index, 1);
    EXPECT_EQ(definition.meshes.at(1)->index, 2);
    EXPECT_EQ(definition.lights_omni.at(0)->index, 3);
    EXPECT_EQ(definition.door_logic_nodes.at(0)->index, 4);
    EXPECT_EQ(definition.find_object_by_id(3), definition.lights_omni.at(0).get());
    EXPECT_EQ(definition.find_object_by_id(99), nullptr);

    const vx_vec3d moved = definition.meshes.at(0)->transform.translation();
    EXPECT_DOUBLE_EQ(moved.x, 2010.0);
    EXPECT_DOUBLE_EQ(moved.y, 5.0);
    EXPECT_DOUBLE_EQ(moved.z, -2980.0);
    EXPECT_EQ(definition.meshes.at(0)->tile_x, 2);
    EXPECT_EQ(definition.meshes.at(0)->tile_z, -3);
    // Linking after placement: the door takes its found end's placed position; with one end
    // missing it has no ends and moves nothing.
    definition.link_logic_objects(physics, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(definition.door_logic_nodes.at(0)->position_a.x, 2010.0);
    EXPECT_DOUBLE_EQ(definition.door_logic_nodes.at(0)->position_a.z, -2980.0);
    EXPECT_FALSE(definition.door_logic_nodes.at(0)->has_ends);
}

TEST(TileDefinitionRuntime, DuplicateTextIdsFindTheEarlierList)
{
    c_scene_tile_definition definition;
    // The lookup scans physics objects before lights, and a list from its front.
    ASSERT_TRUE(read_runtime_text(definition,
                                  "<meshes><mesh/></meshes><lights_omni><light id=\"x\"/></lights_omni>"
                                  "<physics_objects><physics_object id=\"x\"/><physics_object id=\"x\"/>"
                                  "</physics_objects>"));
    EXPECT_EQ(definition.find_object("x"), definition.physics_objects.at(0).get());
    EXPECT_EQ(definition.find_object("x "), nullptr);
    // An empty name never finds the objects without an id.
    EXPECT_EQ(definition.find_object(""), nullptr);
}

TEST(TileDefinitionRuntime, RemovingClearsReferences)
{
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(
        definition,
        "<meshes><mesh id=\"door\"/><mesh id=\"other\"/></meshes>"
        "<door_logic_nodes><logic id=\"d\" target_movable=\"door\"/></door_logic_nodes>"
        "<ladders><ladder id=\"up\" height=\"250\"/></ladders>"
        "<interactables><interactable target_object_id=\"other\"/></interactables>"
        "<train_tracks><track id=\"a\"><links><link id=\"b\"/><link id=\"c\"/></links></track>"
        "<track id=\"b\"><links><link id=\"a\"/></links></track>"
        "<track id=\"c\"><links><link id=\"b\"/><link id=\"a\"/></links></track></train_tracks>"));
    vx_physics_scene physics;
    physics.init_world();
    physics.execute_events();
    const std::uint32_t boxes = physics.registry().list<e_physics_list::boxes>().size();
    vx_ring_array<ladder_segment*> ladders;
    definition.place_objects(0, 0, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
    ASSERT_EQ(definition.door_logic_nodes.at(0)->movable_object, definition.meshes.at(0).get());
    ASSERT_EQ(ladders.size(), 1u);
    // The ladder's height from the file is kept to 100 m, and the tile says so.
    EXPECT_FLOAT_EQ(ladders.at(0)->reach, 102.0f);
    ASSERT_EQ(definition.warnings.size(), 1u);
    EXPECT_NE(std::string(definition.warnings.at(0).view())
                  .find("ladder \"up\" has a height that is not a number "
                        "from 0 to 100 m; it stands 100 m tall"),
              std::string::npos)
        << definition.warnings.at(0).view();

    c_scene_object_static_mesh stranger;
    EXPECT_FALSE(definition.remove_object(&stranger, physics, ladders));
    EXPECT_EQ(definition.meshes.size(), 2u);

    EXPECT_TRUE(definition.remove_object(definition.meshes.at(0).get(), physics, ladders));
    EXPECT_EQ(definition.door_logic_nodes.at(0)->movable_object, nullptr);
    // The last entry took the removed one's place.
    ASSERT_EQ(definition.meshes.size(), 1u);
    EXPECT_EQ(definition.meshes.at(0)->id, vx_string("other"));

    EXPECT_TRUE(definition.remove_object(definition.ladders.at(0).get(), physics, ladders));
    EXPECT_EQ(ladders.size(), 0u);
    physics.execute_events();
    EXPECT_EQ(physics.registry().list<e_physics_list::boxes>().size(), boxes) << "the ladder's box went too";

    // The interactable's target goes; so does every link to a removed track.
    ASSERT_EQ(definition.interactables.at(0)->target_object, definition.meshes.at(0).get());
    EXPECT_TRUE(definition.remove_object(definition.meshes.at(0).get(), physics, ladders));
    EXPECT_EQ(definition.interactables.at(0)->target_object, nullptr);
    const c_scene_object_train_track* b = definition.train_tracks.at(1).get();
    EXPECT_TRUE(definition.remove_object(b, physics, ladders));
    ASSERT_EQ(definition.train_tracks.size(), 2u);
    const c_scene_object_train_track& a = *definition.train_tracks.at(0);
    const c_scene_object_train_track& c = *definition.train_tracks.at(1);
    ASSERT_EQ(a.links.size(), 1u);
    EXPECT_EQ(a.links.at(0).track, &c);
    ASSERT_EQ(c.links.size(), 1u);
    EXPECT_EQ(c.links.at(0).track, &a);
}

struct spread_case
{
    const char* name;
    double distance;
    float other_magnitude;
    float expected;
};

class TileFireSpread : public ::testing::TestWithParam<spread_case>
{
};

TEST_P(TileFireSpread, LightsCloseUnlitFires)
{
    const spread_case& c = GetParam();
    vx_physics_scene physics;
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(definition, "<fires><fire id=\"a\" magnitude=\"0.6\" size=\"2\"/>"
                                              "<fire id=\"b\" size=\"3\">" +
                                                  at(0, 0, c.distance) + "</fire></fires>"));
    definition.fires.at(1)->magnitude = c.other_magnitude;
    definition.update_objects(physics, 0.0f);
    EXPECT_FLOAT_EQ(definition.fires.at(1)->magnitude, c.expected);
    EXPECT_FLOAT_EQ(definition.fires.at(0)->magnitude, 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TileFireSpread,
                         ::testing::Values(spread_case{"Close", 9.9, 0.0f, 0.001f},
                                           spread_case{"AtReach", 10.0, 0.0f, 0.0f},
                                           spread_case{"AlreadyBurning", 1.0, 0.2f, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a fire node held when it was handed over (nodes themselves are not copied).
struct fire_node_seen
{
    vx_vec3d position;
    float intensity = 0.0f;
    float radius = 0.0f;
    float ignition = 0.0f;
    bool armed = false;
    bool explosive = false;
};

// The vehicles the fires act on: records each node it is handed.
struct recording_vehicles final : c_tile_fire_vehicles
{
    void fire_acts_on_vehicles(const world_fire_node& node) override
    {
        nodes.push_back(
            {node.position, node.intensity, node.radius, node.ignition, node.armed, node.explosive});
    }
    std::vector<fire_node_seen> nodes;
};

TEST(TileDefinitionRuntime, EachFireNodeActsOnTheVehiclesEveryTick)
{
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(definition, "<fires><fire id=\"a\" magnitude=\"0.6\" size=\"2\">" +
                                                  at(5, 1, 7) +
                                                  "</fire><fire id=\"b\" size=\"3\"/></fires>"));
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    definition.place_objects(1, 0, physics, ladders);
    definition.fires.at(0)->armed = true;
    recording_vehicles vehicles;
    definition.update_objects(physics, 0.0f, &vehicles);
    definition.update_objects(physics, 0.0f, &vehicles);
    ASSERT_EQ(vehicles.nodes.size(), 4u);
    const fire_node_seen& a = vehicles.nodes[0];
    EXPECT_DOUBLE_EQ(a.position.x, 1005.0);
    EXPECT_DOUBLE_EQ(a.position.z, 7.0);
    EXPECT_FLOAT_EQ(a.intensity, 0.6f);
    EXPECT_FLOAT_EQ(a.radius, 2.0f);
    EXPECT_TRUE(a.armed);
    EXPECT_EQ(a.ignition, 0.0f);
    EXPECT_FALSE(a.explosive);
    // The second fire caught from the first in the first fire's step, before its own node step.
    EXPECT_FLOAT_EQ(vehicles.nodes[1].intensity, 0.001f);
    EXPECT_DOUBLE_EQ(vehicles.nodes[3].position.x, 1000.0);
}

TEST(TileDefinitionRuntime, LinkedLogicMovesAndSwitchesTheTilesObjects)
{
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(
        definition,
        "<meshes><mesh id=\"gate\"/><mesh id=\"open\">" + at(0, 4, 0) +
            "</mesh><mesh id=\"shut\"/></meshes>"
            "<lights_omni><light id=\"lamp\"/></lights_omni>"
            "<door_logic_nodes><logic id=\"d\" target_a=\"shut\" target_b=\"open\" "
            "target_movable=\"gate\" target_triggered=\"lamp_logic\" anim_duration=\"2\"/>"
            "</door_logic_nodes>"
            "<light_logic_nodes><logic id=\"lamp_logic\" target=\"lamp\" is_on=\"false\"/>"
            "</light_logic_nodes>"
            "<hangar_door_logic_nodes><logic id=\"h\" target_id_0=\"d\"/></hangar_door_logic_nodes>"));
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    definition.place_objects(0, 0, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
    EXPECT_FALSE(definition.lights_omni.at(0)->is_on);

    // The switch triggers the door on its first update; the door tells the light logic, which
    // switches its lamp on.
    definition.hangar_door_logic_nodes.at(0)->trigger();
    definition.update_objects(physics, 0.0f);
    EXPECT_TRUE(definition.lights_omni.at(0)->is_on);
    definition.update_objects(physics, 0.0f);
    EXPECT_DOUBLE_EQ(definition.meshes.at(0)->transform.translation().y, 2.0);
    definition.update_objects(physics, 0.0f);
    EXPECT_DOUBLE_EQ(definition.meshes.at(0)->transform.translation().y, 4.0);
}

std::string mesh(const std::string& id, const std::string& parent, double x, double y, double z)
{
    return "<mesh id=\"" + id + "\" parent_id=\"" + parent + "\">" + at(x, y, z) + "</mesh>";
}

// A door lifting "gate" from "shut" (the origin) to "open" (4 m up) in one tick, over `extra`
// meshes; the tile placed at (1, 0) and linked.
void place_gate_tile(c_scene_tile_definition& definition, const std::string& extra, vx_physics_scene& physics,
                     vx_ring_array<ladder_segment*>& ladders)
{
    ASSERT_TRUE(
        read_runtime_text(definition, "<meshes>" + mesh("shut", "", 0, 0, 0) + mesh("open", "", 0, 4, 0) +
                                          mesh("gate", "", 0, 0, 0) + extra +
                                          "</meshes><door_logic_nodes><logic target_a=\"shut\" "
                                          "target_b=\"open\" target_movable=\"gate\" anim_duration=\"1\"/>"
                                          "</door_logic_nodes>"));
    definition.place_objects(1, 0, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
}

double height_of(c_scene_tile_definition& definition, const char* id)
{
    return definition.find_object(id)->transform.translation().y;
}

TEST(TileDefinitionRuntime, ChildrenMoveWithTheObjectTheyBelongTo)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    // A handle on the gate and a knob on the handle; a mesh naming itself; two meshes naming each
    // other in a loop, one of them under the gate.
    place_gate_tile(definition,
                    mesh("handle", "gate", 2, 1, 0) + mesh("knob", "handle", 2, 1, 1) +
                        mesh("self", "self", 5, 0, 0) + mesh("ring_a", "ring_b", 0, 2, 0) +
                        mesh("ring_b", "gate", 0, 3, 0) + mesh("ring_a", "", 0, 9, 0),
                    physics, ladders);
    definition.door_logic_nodes.at(0)->trigger();
    definition.update_objects(physics, 0.0f);

    EXPECT_DOUBLE_EQ(height_of(definition, "gate"), 4.0);
    // Placed at the tile with their parent, then moved by the same change.
    const vx_vec3d knob = definition.find_object("knob")->transform.translation();
    EXPECT_DOUBLE_EQ(knob.x, 1002.0);
    EXPECT_DOUBLE_EQ(knob.y, 5.0);
    EXPECT_DOUBLE_EQ(knob.z, 1.0);
    EXPECT_DOUBLE_EQ(height_of(definition, "handle"), 5.0);
    EXPECT_DOUBLE_EQ(height_of(definition, "self"), 0.0);
    // The loop: ring_b moves once and takes the first ring_a along, which does not move it again.
    EXPECT_DOUBLE_EQ(height_of(definition, "ring_b"), 7.0);
    EXPECT_DOUBLE_EQ(definition.meshes.at(6)->transform.translation().y, 6.0);
    EXPECT_DOUBLE_EQ(definition.meshes.at(8)->transform.translation().y, 9.0);

    // The door closes: everything comes back.
    definition.door_logic_nodes.at(0)->trigger();
    definition.update_objects(physics, 0.0f);
    EXPECT_DOUBLE_EQ(height_of(definition, "knob"), 1.0);
    EXPECT_DOUBLE_EQ(height_of(definition, "ring_b"), 3.0);
}

TEST(TileDefinitionRuntime, ChildChainsMoveWhole)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    std::string chain;
    const int levels = 40;
    for (int i = 1; i <= levels; ++i)
    {
        chain += mesh("c" + std::to_string(i), i == 1 ? "gate" : "c" + std::to_string(i - 1), 0, 0, 0);
    }
    place_gate_tile(definition, chain, physics, ladders);
    definition.door_logic_nodes.at(0)->trigger();
    definition.update_objects(physics, 0.0f);
    for (int i = 1; i <= levels; ++i)
    {
        const std::string id = "c" + std::to_string(i);
        EXPECT_DOUBLE_EQ(height_of(definition, id.c_str()), 4.0) << id;
    }
}

TEST(TileDefinitionRuntime, RemovedChildrenAreNoLongerMoved)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    place_gate_tile(definition, mesh("handle", "gate", 2, 1, 0) + mesh("bolt", "gate", 2, 2, 0), physics,
                    ladders);
    ASSERT_TRUE(definition.remove_object(definition.find_object("handle"), physics, ladders));
    EXPECT_EQ(definition.find_object("gate")->children.size(), 1u);
    // Under ASan a pointer left to the deleted handle fails here.
    definition.door_logic_nodes.at(0)->trigger();
    definition.update_objects(physics, 0.0f);
    EXPECT_DOUBLE_EQ(height_of(definition, "bolt"), 6.0);
}

struct moved_ladder_case
{
    const char* name;
    // Extra attributes of the ladder, and of the door's logic.
    const char* ladder;
    const char* door;
    vx_vec3d bottom;
    vx_vec3d top;
};

class TileLadderMoves : public ::testing::TestWithParam<moved_ladder_case>
{
};

// The ladder's segment in the world's list follows the ladder when a door lifts its parent or the
// ladder itself 4 m (tile at (1, 0)).
TEST_P(TileLadderMoves, SegmentInTheWorldListFollows)
{
    const moved_ladder_case& c = GetParam();
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(
        definition, "<meshes>" + mesh("shut", "", 0, 0, 0) + mesh("open", "", 0, 4, 0) +
                        mesh("gate", "", 0, 0, 0) +
                        "</meshes><door_logic_nodes><logic target_a=\"shut\" "
                        "target_b=\"open\" anim_duration=\"1\" " +
                        c.door + "/></door_logic_nodes><ladders><ladder id=\"up\" height=\"3\" " + c.ladder +
                        ">" + at(2, 1, 0) + "</ladder></ladders>"));
    definition.place_objects(1, 0, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
    ASSERT_EQ(ladders.size(), 1u);
    const ladder_segment* segment = ladders.at(0);

    definition.door_logic_nodes.at(0)->trigger();
    definition.update_objects(physics, 0.0f);
    ASSERT_EQ(ladders.size(), 1u);
    EXPECT_EQ(ladders.at(0), segment);
    EXPECT_EQ(segment->source, definition.ladders.at(0).get());
    // The ends are in the carrier box's frame; the box follows the ladder.
    const vx_mat4d box = segment->owner_transform();
    for (const auto& [got, want] : {std::pair{vx_mat4d::transformed_point(box, segment->bottom), c.bottom},
                                    std::pair{vx_mat4d::transformed_point(box, segment->top), c.top}})
    {
        EXPECT_DOUBLE_EQ(got.x, want.x);
        EXPECT_DOUBLE_EQ(got.y, want.y);
        EXPECT_DOUBLE_EQ(got.z, want.z);
    }
    definition.release_objects(physics, ladders);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileLadderMoves,
    ::testing::Values(
        moved_ladder_case{"AsAChild",
                          "parent_id=\"gate\"",
                          "target_movable=\"gate\"",
                          {1002.0, 5.0, 0.5},
                          {1002.0, 8.0, 0.5}},
        // The door puts the ladder at its "open" pose.
        moved_ladder_case{"ByTheLogic", "", "target_movable=\"up\"", {1000.0, 4.0, 0.5}, {1000.0, 7.0, 0.5}},
        moved_ladder_case{"NotMoved", "", "target_movable=\"gate\"", {1002.0, 1.0, 0.5}, {1002.0, 4.0, 0.5}}),
    [](const ::testing::TestParamInfo<moved_ladder_case>& info) { return info.param.name; });

// Every kind of logic reference: a door with both markers, its movable and the object it tells; a
// light logic and its light; a rotation and its target; a switch with two targets.
const std::string every_reference =
    "<meshes><mesh id=\"gate\"/><mesh id=\"wheel\"/><mesh id=\"shut\"/><mesh id=\"open\">" + at(0, 4, 0) +
    "</mesh></meshes><lights_omni><light id=\"lamp\"/></lights_omni>"
    "<interactables><interactable id=\"desk\"/></interactables>"
    "<door_logic_nodes><logic id=\"door\" target_a=\"shut\" target_b=\"open\" target_movable=\"gate\" "
    "target_triggered=\"lamp\" anim_duration=\"2\"/></door_logic_nodes>"
    "<light_logic_nodes><logic id=\"lamp_logic\" target=\"lamp\" flash_on_duration=\"1\" "
    "flash_off_duration=\"1\"/></light_logic_nodes>"
    "<rotation_logic_nodes><logic id=\"spin\" target=\"wheel\" is_on=\"true\"><delta_rotation y=\"0.1\"/>"
    "</logic></rotation_logic_nodes>"
    "<hangar_door_logic_nodes><logic id=\"switch\" target_id_0=\"gate\" target_id_1=\"lamp\" "
    "target_id_2=\"door\"/></hangar_door_logic_nodes>";

// Steps, triggers and queries every object left, several ticks: under ASan a pointer left to a
// deleted object fails here.
void exercise_logic(c_scene_tile_definition& definition)
{
    vx_physics_scene physics;
    for (int tick = 0; tick < 4; ++tick)
    {
        definition.for_each_list(
            [tick](const char*, const char*, auto& list)
            {
                for (std::uint32_t i = 0; i < list.size(); ++i)
                {
                    list.at(i)->trigger();
                    list.at(i)->trigger_alt();
                    list.at(i)->set_logic_state(tick % 2 == 1 ? 1 : 0);
                }
            });
        definition.update_objects(physics, 30.0f);
    }
    std::vector<std::uint8_t> bytes;
    vx_binary_stream stream(vx_binary_output{bytes, 1u << 20});
    definition.sync_object_states(physics, stream);
    vx_binary_stream back(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    definition.sync_object_states(physics, back);
    EXPECT_NE(definition.find_object("switch"), nullptr);
}

struct removed_target_case
{
    const char* name;
    const char* removed;
};

class TileRemovedTarget : public ::testing::TestWithParam<removed_target_case>
{
};

TEST_P(TileRemovedTarget, NoLogicObjectKeepsIt)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(definition, every_reference));
    definition.place_objects(0, 0, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
    c_scene_object* removed = definition.find_object(GetParam().removed);
    ASSERT_NE(removed, nullptr);
    ASSERT_TRUE(definition.remove_object(removed, physics, ladders));

    std::vector<const c_scene_object*> references{definition.light_logic_nodes.at(0)->target_light,
                                                  definition.rotation_logic_nodes.at(0)->target_object};
    for (std::uint32_t i = 0; i < definition.door_logic_nodes.size(); ++i)
    {
        const c_scene_object_logic_two_pos& door = *definition.door_logic_nodes.at(i);
        references.insert(references.end(), {door.movable_object, door.triggered_object});
    }
    const auto& targets = definition.hangar_door_logic_nodes.at(0)->target_objects;
    references.insert(references.end(), targets.begin(), targets.end());
    EXPECT_EQ(std::count(references.begin(), references.end(), removed), 0);
    exercise_logic(definition);
}

INSTANTIATE_TEST_SUITE_P(Cases, TileRemovedTarget,
                         ::testing::Values(removed_target_case{"DoorsMovable", "gate"},
                                           removed_target_case{"DoorsMarker", "open"},
                                           removed_target_case{"TriggeredAndSwitched", "lamp"},
                                           removed_target_case{"RotationTarget", "wheel"},
                                           removed_target_case{"SwitchedDoor", "door"}),
                         [](const ::testing::TestParamInfo<removed_target_case>& info)
                         { return info.param.name; });

TEST(TileDefinitionRuntime, LogicObjectsKeptAfterReleaseReachNothingFreed)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(definition, every_reference));
    definition.place_objects(0, 0, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
    definition.hangar_door_logic_nodes.at(0)->trigger();
    definition.update_objects(physics, 0.0f);
    definition.release_objects(physics, ladders);

    const c_scene_object_logic_two_pos& door = *definition.door_logic_nodes.at(0);
    EXPECT_EQ(door.movable_object, nullptr);
    EXPECT_EQ(door.triggered_object, nullptr);
    EXPECT_EQ(definition.light_logic_nodes.at(0)->target_light, nullptr);
    EXPECT_EQ(definition.rotation_logic_nodes.at(0)->target_object, nullptr);
    // The switch's target door is kept: no logic object is deleted by the release.
    const auto& targets = definition.hangar_door_logic_nodes.at(0)->target_objects;
    EXPECT_EQ(std::count(targets.begin(), targets.end(), nullptr), static_cast<long>(targets.size()));
    exercise_logic(definition);
}

TEST(TileDefinitionRuntime, ObjectsKeptAfterReleaseHoldNoDeletedChildren)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(definition,
                                  "<meshes>" + mesh("sign", "shop", 0, 3, 0) +
                                      "</meshes><interactables><interactable id=\"shop\"/></interactables>"));
    definition.place_objects(0, 0, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
    c_scene_object& shop = *definition.interactables.at(0);
    ASSERT_EQ(shop.children.size(), 1u);
    definition.release_objects(physics, ladders);
    EXPECT_EQ(shop.children.size(), 0u);
    // Under ASan a child left behind fails here.
    vx_mat4d moved;
    moved.set_translation({0.0, 10.0, 0.0});
    shop.set_transform(physics, moved);
    EXPECT_DOUBLE_EQ(shop.transform.translation().y, 10.0);
}

TEST(TileDefinitionRuntime, ChildrenWithoutAStateFollowTheirRestoredParent)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    const std::string children = mesh("handle", "gate", 2, 1, 0) +
                                 "</meshes><tile_markers><markers id=\"spot\" parent_id=\"gate\">" +
                                 at(0, 1, 0) + "</markers></tile_markers><meshes>";
    c_scene_tile_definition first;
    place_gate_tile(first, children, physics, ladders);
    first.door_logic_nodes.at(0)->trigger();
    first.update_objects(physics, 0.0f);
    ASSERT_DOUBLE_EQ(height_of(first, "spot"), 5.0);
    std::vector<std::uint8_t> bytes;
    {
        vx_binary_stream out(vx_binary_output{bytes, 1u << 16});
        first.sync_object_states(physics, out);
    }

    c_scene_tile_definition second;
    place_gate_tile(second, children, physics, ladders);
    vx_binary_stream in(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    second.sync_object_states(physics, in);
    EXPECT_DOUBLE_EQ(height_of(second, "gate"), 4.0);
    // The handle has its own record; the marker has none and follows at the gate's next update.
    EXPECT_DOUBLE_EQ(height_of(second, "handle"), 5.0);
    second.update_objects(physics, 0.0f);
    EXPECT_DOUBLE_EQ(height_of(second, "handle"), 5.0);
    EXPECT_DOUBLE_EQ(height_of(second, "spot"), 5.0);
}

TEST(TileDefinitionRuntime, ChildrenTurnWithARotatingTarget)
{
    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_runtime_text(
        definition, "<meshes>" + mesh("rotor", "", 0, 10, 0) + mesh("blade", "rotor", 3, 10, 0) +
                        "</meshes><rotation_logic_nodes><logic target=\"rotor\" is_on=\"true\">"
                        "<delta_rotation x=\"0\" y=\"1.5707964\" z=\"0\"/></logic>"
                        "</rotation_logic_nodes>"));
    definition.place_objects(0, 0, physics, ladders);
    definition.link_logic_objects(physics, nullptr, nullptr);
    definition.update_objects(physics, 0.0f);
    const vx_vec3d blade = definition.find_object("blade")->transform.translation();
    EXPECT_NEAR(blade.x, 0.0, 1e-5);
    EXPECT_NEAR(blade.y, 10.0, 1e-9);
    EXPECT_NEAR(std::abs(blade.z), 3.0, 1e-5);
}

TEST(TileDefinitionRuntime, RotationsTakeTheWind)
{
    vx_physics_scene physics;
    c_scene_tile_definition definition;
    ASSERT_TRUE(
        read_runtime_text(definition, "<rotation_logic_nodes><logic id=\"r\"/></rotation_logic_nodes>"));
    definition.update_objects(physics, 0.0f);
    EXPECT_EQ(definition.rotation_logic_nodes.at(0)->wind_factor, 0.0f);
    definition.update_objects(physics, 30.0f);
    EXPECT_FLOAT_EQ(definition.rotation_logic_nodes.at(0)->wind_factor, 0.5f);
}

class SimulatingTile : public tile_folder
{
protected:
    void SetUp() override
    {
        tile_folder::SetUp();
        physics.init_world();
    }

    void TearDown() override
    {
        physics.execute_events();
        tile_folder::TearDown();
    }

    // A tile of the file loaded as the streaming step would, with the cell's state file.
    std::unique_ptr<c_simulating_tile> load(const vx_string& path, std::int32_t x = 0, std::int32_t z = 0)
    {
        auto tile = std::make_unique<c_simulating_tile>(x, z);
        tile->path = path;
        tile->definition.load_from_file(file_lock, tile_state_file_path(x, z), path,
                                        tile_load_settings{0, true});
        return tile;
    }

    tile_activation_context context(bool unlock = false)
    {
        return {physics, ladders, world, &inventories, unlock};
    }

    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    vx_ring_array<vx_owned_ptr<tile_inventory>> inventories;
    fake_world world;
};

TEST_F(SimulatingTile, StatesSurviveTheStateFile)
{
    auto first = load(runtime_island12_path);
    first->activate(context());
    physics.execute_events();
    ASSERT_FALSE(first->definition.initial_state.size() == 0);
    EXPECT_EQ(world.activated, std::vector<c_simulating_tile*>{first.get()});

    // Something happens on the island.
    c_scene_tile_definition& d = first->definition;
    d.door_logic_nodes.at(0)->pos_index = 1;
    d.door_logic_nodes.at(0)->is_on = true;
    d.light_logic_nodes.at(0)->is_on = false;
    d.lights_omni.at(0)->is_on = false;
    d.fires.at(0)->magnitude = 0.75f;
    first->hide_purchase_objects(physics, *d.interactables.at(1));
    const vx_string state_path = tile_state_file_path(0, 0);
    ASSERT_TRUE(first->save_object_states(file_lock, state_path));

    // The file: u16 length, the path, then the states the size of the initial state.
    vx_array<std::uint8_t> file;
    ASSERT_TRUE(read_user_file(file_lock, state_path, file));
    const std::uint32_t n = runtime_island12_path.length();
    ASSERT_EQ(file.size(), 2 + n + d.initial_state.size());
    EXPECT_EQ(file.data()[0] | (file.data()[1] << 8), static_cast<int>(n));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 2, n),
              std::string(runtime_island12_path.view()));
    std::vector<std::uint8_t> written(file.begin() + 2 + n, file.end());
    const double hangar_y = d.meshes.at(1)->transform.translation().y;
    EXPECT_LT(hangar_y, -900.0);

    first->deactivate(context());
    EXPECT_EQ(ladders.size(), 0u);

    // The reader of the tile file gives back exactly those states, and activation restores them.
    auto second = load(runtime_island12_path);
    EXPECT_EQ(runtime_bytes_of(second->definition.saved_state), written);
    second->activate(context());
    c_scene_tile_definition& e = second->definition;
    EXPECT_EQ(e.door_logic_nodes.at(0)->pos_index, 1u);
    EXPECT_TRUE(e.door_logic_nodes.at(0)->is_on);
    EXPECT_FALSE(e.light_logic_nodes.at(0)->is_on);
    EXPECT_FALSE(e.lights_omni.at(0)->is_on);
    EXPECT_FLOAT_EQ(e.fires.at(0)->magnitude, 0.75f);
    EXPECT_TRUE(e.interactables.at(1)->is_purchased);
    EXPECT_FALSE(e.interactables.at(1)->is_enabled);
    EXPECT_DOUBLE_EQ(e.meshes.at(1)->transform.translation().y, hangar_y);
    second->deactivate(context());
}

TEST_F(SimulatingTile, ATileNeverActivatedWritesNoFile)
{
    auto tile = load(runtime_island12_path);
    EXPECT_FALSE(tile->save_object_states(file_lock, tile_state_file_path(0, 0)));
    vx_array<std::uint8_t> file;
    EXPECT_FALSE(read_user_file(file_lock, tile_state_file_path(0, 0), file));
}

TEST_F(SimulatingTile, AChangedTileFileLoadsInitialStates)
{
    // A state file whose states are one byte short of the tile's.
    auto first = load(runtime_island12_path);
    first->activate(context());
    first->definition.fires.at(0)->magnitude = 0.75f;
    ASSERT_TRUE(first->save_object_states(file_lock, tile_state_file_path(0, 0)));
    first->deactivate(context());

    auto second = load(runtime_island12_path);
    ASSERT_FALSE(second->definition.saved_state.size() == 0);
    // The tile gained a stateful object since the save.
    second->definition.fires.push_back(vx_make_owned<c_scene_object_fire>());
    second->activate(context());
    // The file's magnitude, not the saved one.
    EXPECT_FLOAT_EQ(second->definition.fires.at(0)->magnitude, 2.0f);
    second->deactivate(context());
}

TEST_F(SimulatingTile, RemovingAPlacedFireTakesItsNodeOut)
{
    c_simulating_tile tile(0, 0);
    ASSERT_TRUE(read_runtime_text(tile.definition,
                                  "<fires><fire id=\"a\"/><fire id=\"b\"/></fires>"
                                  "<physics_objects><physics_object id=\"rock\" physics_material_type=\"1\"/>"
                                  "<physics_object id=\"wall\"/></physics_objects>"));
    tile_inventory_find_or_add(inventories, make_tile_key(0, 0));
    tile.activate(context());
    EXPECT_EQ(tile.definition.physics_objects.at(0)->inventory, inventories.at(0).get());
    EXPECT_EQ(tile.definition.physics_objects.at(1)->inventory, nullptr);
    ASSERT_EQ(world.fires.size(), 2u);
    EXPECT_TRUE(tile.definition.remove_object(tile.definition.fires.at(0).get(), physics, ladders, &world));
    EXPECT_EQ(world.fires, std::vector<world_fire_node*>{&tile.definition.fires.at(0)->node});
    tile.deactivate(context());
    EXPECT_TRUE(world.fires.empty());
}

TEST_F(SimulatingTile, NoStatefulObjectsWriteNoFile)
{
    c_simulating_tile tile(1, 1);
    tile.path = vx_string("data/tiles/empty.xml");
    ASSERT_TRUE(read_runtime_text(tile.definition, "<tile_markers><markers id=\"m\"/></tile_markers>"));
    tile.activate(context());
    EXPECT_EQ(tile.definition.initial_state.size(), 0u);
    EXPECT_FALSE(tile.save_object_states(file_lock, tile_state_file_path(1, 1)));
    vx_array<std::uint8_t> file;
    EXPECT_FALSE(read_user_file(file_lock, tile_state_file_path(1, 1), file));
    tile.deactivate(context());
}

// A 10 m square of two triangles at y = 0, as a group of one prebuilt triangle mesh.
vx_owned_ptr<vx_physics_mesh_group> square_group()
{
    auto group = vx_make_owned<vx_physics_mesh_group>();
    group->parts.set_count(1);
    vx_physics_mesh_part& part = group->parts.at(0);
    part.vertices.set_count(6);
    // Wound facing down, as parts are: the ground faces up.
    const vx_vec3 corners[] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        part.vertices.at(i) = corners[i];
    }
    auto object = vx_make_owned<vx_physics_scene_object_triangle_mesh>(vx_vec3d(), 0.0f, 0, 0, &part);
    object->build();
    group->add_object(std::move(object));
    group->update_bounds();
    return group;
}

// A static physics mesh of the tile holding the square group, placed at the world transform.
c_scene_object_physics_mesh_static& add_square_mesh(c_simulating_tile& tile, const vx_mat4d& world)
{
    auto object = vx_make_owned<c_scene_object_physics_mesh_static>();
    object->transform = world;
    object->transform[12] -= 1000.0 * tile.x;
    object->transform[14] -= 1000.0 * tile.z;
    object->pending_group = square_group();
    c_scene_object_physics_mesh_static& kept = *object;
    tile.definition.physics_meshes.push_back(std::move(object));
    return kept;
}

TEST_F(SimulatingTile, SeaFloorAndMeshGroupsEnterAndLeaveThePhysicsScene)
{
    c_simulating_tile tile(1, -2);
    tile.definition.sea_floor_height = -30.0f;
    vx_mat4d place;
    place.set_translation({1000.0, 5.0, -2000.0});
    c_scene_object_physics_mesh_static& object = add_square_mesh(tile, place);
    tile.activate(context());
    physics.execute_events();

    const auto& meshes = physics.registry().list<e_physics_list::triangle_meshes>();
    ASSERT_EQ(meshes.size(), 5u);
    EXPECT_FALSE(object.pending_group);
    ASSERT_EQ(tile.mesh_groups.size(), 1u);
    tile_physics_mesh_group& group = tile.mesh_groups.at(0);
    ASSERT_NE(group.created, nullptr);

    // Each quadrant is ground at the sea floor's height there (open sea: the noise 300 m down);
    // the corners of the tile are covered.
    for (const auto& [px, pz] : {std::pair{1200.0, -2100.0}, std::pair{501.0, -2499.0},
                                 std::pair{1499.0, -1501.0}, std::pair{700.0, -1700.0}})
    {
        vx_vec3d point;
        vx_physics_scene_object* hit = nullptr;
        ASSERT_TRUE(physics.ray_cast_closest({{px, -100.0, pz}, {px, -500.0, pz}}, point, hit, 127, 255))
            << px << " " << pz;
        EXPECT_NEAR(point.y, tile_terrain_height_at(tile, px, pz), 1e-3);
        EXPECT_LT(point.y, -290.0);
        EXPECT_TRUE(hit->body->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT);
    }
    // The group's square stands at its transform, with friction 0.8.
    vx_vec3d point;
    vx_physics_scene_object* hit = nullptr;
    ASSERT_TRUE(
        physics.ray_cast_closest({{1005.0, 50.0, -1995.0}, {1005.0, -50.0, -1995.0}}, point, hit, 127, 255));
    EXPECT_NEAR(point.y, 5.0, 1e-6);
    EXPECT_EQ(hit, group.created->objects.at(0));
    EXPECT_FLOAT_EQ(static_cast<float>(hit->body->getFriction()), 0.8f);

    tile.deactivate(context());
    physics.execute_events();
    EXPECT_EQ(meshes.size(), 0u);
    EXPECT_EQ(tile.mesh_groups.size(), 0u);
    EXPECT_FALSE(tile.cells[0].is_built());
}

struct mesh_index_case
{
    const char* name;
    vx_aabbd box;
    std::vector<std::uint32_t> groups;
};

// Tile (1, -2): group 0 a 10 m square at the tile's corner (500, 5, -2500), group 1 turned a
// quarter about y at the tile's centre, so it covers x 1000..1010 and z -2010..-2000, group 2
// 3 km beyond the tile.
class SimulatingTileMeshIndex : public SimulatingTile, public ::testing::WithParamInterface<mesh_index_case>
{
};

TEST_P(SimulatingTileMeshIndex, FindsTheGroupsAWorldBoxTouches)
{
    c_simulating_tile tile(1, -2);
    const vx_vec3d places[] = {{500.0, 5.0, -2500.0}, {1000.0, 0.0, -2000.0}, {4000.0, 0.0, -2000.0}};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        vx_mat4d place;
        if (i == 1)
        {
            place.set_rotation(vx_mat3_from_euler(0.0f, 1.5707964f, 0.0f));
        }
        place.set_translation(places[i]);
        add_square_mesh(tile, place);
    }
    tile.activate(context());
    physics.execute_events();

    std::vector<std::uint32_t> found;
    for (tile_physics_mesh_group* group : tile.find_mesh_groups(GetParam().box))
    {
        found.push_back(static_cast<std::uint32_t>(group->created == tile.mesh_groups.at(0).created   ? 0
                                                   : group->created == tile.mesh_groups.at(1).created ? 1
                                                                                                      : 2));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, GetParam().groups);

    tile.deactivate(context());
    physics.execute_events();
    EXPECT_EQ(tile.find_mesh_groups({{-1e6, -1e6, -1e6}, {1e6, 1e6, 1e6}}).size(), 0u);
}

const double nan_value = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatingTileMeshIndex,
    ::testing::Values(mesh_index_case{"CornerSquare", {{505, 0, -2495}, {506, 10, -2494}}, {0}},
                      mesh_index_case{"AboveTheCornerSquare", {{505, 6, -2495}, {506, 10, -2494}}, {}},
                      mesh_index_case{"TouchingItsEdge", {{510, 5, -2490}, {520, 6, -2480}}, {0}},
                      mesh_index_case{"TurnedSquareOnItsNewSide", {{1002, -1, -2005}, {1003, 1, -2004}}, {1}},
                      mesh_index_case{
                          "WhereTheTurnedSquareWasNot", {{1002, -1, -1995}, {1003, 1, -1994}}, {}},
                      mesh_index_case{"BeyondTheTile", {{4001, -1, -1999}, {4002, 1, -1998}}, {2}},
                      mesh_index_case{"WholeWorld", {{-1e6, -1e6, -1e6}, {1e6, 1e6, 1e6}}, {0, 1, 2}},
                      mesh_index_case{"NotANumber", {{nan_value, -1e6, -1e6}, {1e6, 1e6, 1e6}}, {}}),
    [](const ::testing::TestParamInfo<mesh_index_case>& info) { return std::string(info.param.name); });

// A tile whose three doors each lift one static body from "shut" (the origin) to "open" (4 m up)
// in two ticks: a static triangle mesh, a static hull and a kinematic hull.
const std::string carried_bodies_tile =
    "<meshes><mesh id=\"shut\"/><mesh id=\"open\">" + at(0, 4, 0) +
    "</mesh></meshes>"
    "<physics_objects><physics_object id=\"hull\"/>"
    "<physics_object id=\"lift\" is_kinematic=\"true\"/></physics_objects>"
    "<physics_meshes><physics_mesh id=\"ramp\"/></physics_meshes>"
    "<door_logic_nodes>"
    "<logic id=\"d0\" target_a=\"shut\" target_b=\"open\" target_movable=\"ramp\" anim_duration=\"2\"/>"
    "<logic id=\"d1\" target_a=\"shut\" target_b=\"open\" target_movable=\"hull\" anim_duration=\"2\"/>"
    "<logic id=\"d2\" target_a=\"shut\" target_b=\"open\" target_movable=\"lift\" anim_duration=\"2\"/>"
    "</door_logic_nodes>";

// A cube hull of half edge 0.5 at the origin; a kinematic one is a driven body (mass, no forces).
vx_physics_scene_object_convex_mesh* add_cube_hull(vx_physics_scene& physics, bool kinematic)
{
    auto hull = vx_make_owned<vx_physics_scene_object_convex_mesh>(vx_vec3d(), kinematic ? 1.0f : 0.0f, 0, 0);
    hull->pieces.set_count(1);
    vx_physics_mesh_part& piece = hull->pieces.at(0);
    piece.vertices.set_count(8);
    std::uint32_t i = 0;
    for (float x : {-0.5f, 0.5f})
    {
        for (float y : {-0.5f, 0.5f})
        {
            for (float z : {-0.5f, 0.5f})
            {
                piece.vertices.at(i++) = {x, y, z};
            }
        }
    }
    vx_physics_scene_object_convex_mesh* handle = hull.get();
    physics.create_convex_mesh(std::move(hull));
    if (kinematic)
    {
        physics.set_collision_flags(handle, physics_no_forces_flag);
    }
    return handle;
}

double hit_height(vx_physics_scene& physics, double x, double z, vx_physics_scene_object*& hit)
{
    vx_vec3d point;
    hit = nullptr;
    if (!physics.ray_cast_closest({{x, 50.0, z}, {x, -50.0, z}}, point, hit, 127, 255))
    {
        return -100.0;
    }
    return point.y;
}

struct carried_bodies
{
    c_scene_tile_definition definition;
    c_scene_object_physics_mesh_static* ramp = nullptr;
    c_scene_object_physics_static* hull = nullptr;
    c_scene_object_physics_static* lift = nullptr;
};

class DoorsCarryBodies : public SimulatingTile
{
protected:
    // The tile placed at the origin and linked, each body given to its object.
    void place()
    {
        ASSERT_TRUE(read_runtime_text(tile.definition, carried_bodies_tile));
        tile.definition.place_objects(0, 0, physics, ladders);
        tile.definition.link_logic_objects(physics, nullptr, nullptr);
        tile.ramp = tile.definition.physics_meshes.at(0).get();
        tile.hull = tile.definition.physics_objects.at(0).get();
        tile.lift = tile.definition.physics_objects.at(1).get();
        ASSERT_TRUE(tile.lift->is_kinematic);
        tile.ramp->physics_scene = tile.hull->physics_scene = tile.lift->physics_scene = &physics;
        tile.ramp->mesh_group = physics.create_triangle_meshes_prebuilt(square_group());
        tile.hull->body = add_cube_hull(physics, false);
        tile.lift->body = add_cube_hull(physics, true);
        physics.execute_events();
    }

    void open_doors()
    {
        for (std::uint32_t i = 0; i < tile.definition.door_logic_nodes.size(); ++i)
        {
            tile.definition.door_logic_nodes.at(i)->trigger();
        }
        tile.definition.update_objects(physics, 0.0f);
        tile.definition.update_objects(physics, 0.0f);
    }

    carried_bodies tile;
};

TEST_F(DoorsCarryBodies, StaticBodiesArePutAtTheDoorsPoseAndKinematicOnesTravelThere)
{
    place();
    open_doors();
    // Static bodies are put there at once; the kinematic one only gets its target.
    EXPECT_DOUBLE_EQ(tile.hull->body->transform.translation().y, 4.0);
    EXPECT_DOUBLE_EQ(tile.ramp->mesh_group->objects.at(0)->transform.translation().y, 4.0);
    EXPECT_DOUBLE_EQ(tile.lift->body->transform.translation().y, 0.0);
    physics.execute_events();

    vx_physics_scene_object* hit = nullptr;
    EXPECT_NEAR(hit_height(physics, 8.0, 8.0, hit), 4.0, 1e-6);
    EXPECT_EQ(hit, tile.ramp->mesh_group->objects.at(0));
    EXPECT_GT(hit_height(physics, 0.0, 0.0, hit), 4.4);
    EXPECT_TRUE(hit == tile.hull->body || hit == tile.lift->body);

    for (int i = 0; i < 4; ++i)
    {
        physics.tick_synchronous(nullptr, 60, true);
    }
    EXPECT_NEAR(tile.lift->body->transform.translation().y, 4.0, 0.01);
    EXPECT_NEAR(tile.hull->body->transform.translation().y, 4.0, 1e-9);
}

TEST_F(DoorsCarryBodies, ReleasingOrRemovingTheObjectsTakesTheirBodiesOut)
{
    place();
    const auto& hulls = physics.registry().list<e_physics_list::convex_meshes>();
    const auto& meshes = physics.registry().list<e_physics_list::triangle_meshes>();
    ASSERT_EQ(hulls.size(), 2u);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_TRUE(tile.definition.remove_object(tile.hull, physics, ladders));
    physics.execute_events();
    EXPECT_EQ(hulls.size(), 1u);
    tile.definition.release_objects(physics, ladders);
    physics.execute_events();
    EXPECT_EQ(hulls.size(), 0u);
    EXPECT_EQ(meshes.size(), 0u);
}

TEST_F(DoorsCarryBodies, NonFinitePosesNeverReachTheBodies)
{
    place();
    // An end pose that is not a number: the door's moves are dropped.
    tile.definition.door_logic_nodes.at(1)->position_b = {std::nan(""), 4.0, 0.0};
    open_doors();
    physics.execute_events();
    EXPECT_DOUBLE_EQ(tile.hull->transform.translation().x, 0.0);
    EXPECT_DOUBLE_EQ(tile.hull->body->transform.translation().y, 0.0);

    // A state record with a transform that is not a number keeps the old transforms.
    std::vector<std::uint8_t> bytes;
    {
        vx_mat4d infinite;
        infinite.set_translation({0.0, std::numeric_limits<double>::infinity(), 0.0});
        vx_mat4d placed;
        vx_binary_stream out(vx_binary_output{bytes, 1024});
        out.serialise_transform(infinite);
        out.serialise_transform(placed);
    }
    for (c_scene_object* object :
         {static_cast<c_scene_object*>(tile.ramp), static_cast<c_scene_object*>(tile.hull)})
    {
        vx_binary_stream in(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        object->sync_state(physics, in);
        EXPECT_TRUE(c_scene_object::transform_is_finite(object->transform));
    }
    physics.execute_events();
    EXPECT_TRUE(std::isfinite(tile.hull->body->transform.translation().y));
    EXPECT_DOUBLE_EQ(tile.ramp->mesh_group->objects.at(0)->transform.translation().y, 4.0);
}

TEST_F(SimulatingTile, Island12EntersAndLeavesARealPhysicsScene)
{
    tile_inventory_find_or_add(inventories, make_tile_key(0, 0));
    auto tile = load(runtime_island12_path);
    ASSERT_TRUE(read_runtime_text(tile->definition, "<mission_zones><zone id=\"rain\" zone_type=\"0\"/>"
                                                    "<zone id=\"cargo\" zone_type=\"2\"/></mission_zones>"));
    world.zones.push_back(make_tile_key(1, 0));
    tile->activate(context(true));
    physics.execute_events();

    c_scene_tile_definition& d = tile->definition;
    ASSERT_NE(d.physics_dynamics.at(0)->body, nullptr);
    ASSERT_EQ(ladders.size(), d.ladders.size());
    EXPECT_EQ(ladders.at(0)->source, d.ladders.at(0).get());
    // The file's indoor zone, then the one read here.
    EXPECT_EQ(world.zones,
              (std::vector<std::uint64_t>{make_tile_key(1, 0), make_tile_key(0, 0), make_tile_key(0, 0)}));
    EXPECT_EQ(tile->inventory, inventories.at(0).get());
    // The fire's node is in the layer and follows the fire.
    ASSERT_EQ(world.fires, std::vector<world_fire_node*>{&d.fires.at(0)->node});
    d.fires.at(0)->magnitude = 0.25f;
    d.update_objects(physics, 0.0f);
    EXPECT_EQ(d.fires.at(0)->node.intensity, 0.25f);
    EXPECT_DOUBLE_EQ(d.fires.at(0)->node.position.x, d.fires.at(0)->transform.translation().x);
    // Every island unlocked: the purchase desk's meshes are 1000 m down.
    EXPECT_TRUE(d.interactables.at(1)->is_purchased);
    EXPECT_LT(d.meshes.at(1)->transform.translation().y, -900.0);

    tile->deactivate(context(true));
    physics.execute_events();
    EXPECT_EQ(ladders.size(), 0u);
    EXPECT_EQ(world.zones, std::vector<std::uint64_t>{make_tile_key(1, 0)});
    EXPECT_TRUE(world.fires.empty());
    EXPECT_EQ(tile->inventory, nullptr);
    EXPECT_EQ(d.physics_dynamics.size(), 0u);
}

struct height_case
{
    const char* name;
    double px;
    double pz;
    float expected;
};

class TileTerrainHeight : public ::testing::TestWithParam<height_case>
{
};

TEST_P(TileTerrainHeight, InterpolatesTheQuadrant)
{
    // Tile (1, 0): x from 500 to 1500. Quadrant k's samples are 100 k + the sample index.
    c_simulating_tile tile(1, 0);
    for (int q = 0; q < 4; ++q)
    {
        tile.cells[q].centre_offset = -10.0;
        // Quadrant 2 keeps its heights at 0.
        for (int s = 0; s < 9 && q != 2; ++s)
        {
            tile.cells[q].heights[s] = static_cast<float>(100 * q + s);
        }
    }
    const height_case& c = GetParam();
    const float height = tile_terrain_height_at(tile, c.px, c.pz);
    if (std::isnan(c.expected))
    {
        EXPECT_TRUE(std::isnan(height));
    }
    else
    {
        EXPECT_FLOAT_EQ(height, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TileTerrainHeight,
                         ::testing::Values(
                             // Centre: quadrant 3 at its first sample.
                             height_case{"Centre", 1000.0, 0.0, 300.0f - 10.0f},
                             // West edge, smaller z: quadrant 0, sample 3 (column 0, row 1).
                             height_case{"WestEdge", 500.0, -250.0, 3.0f - 10.0f},
                             // East edge at the smaller z corner: quadrant 1 at fraction 1 (sample 2).
                             height_case{"EastEdge", 1500.0, -500.0, 102.0f - 10.0f},
                             // South-east corner: quadrant 3, last sample.
                             height_case{"SouthEastCorner", 1500.0, 500.0, 308.0f - 10.0f},
                             // 2 km away clamps to the nearest edge.
                             height_case{"FarAway", 3500.0, -500.0, 102.0f - 10.0f},
                             // Quadrant 2 has no samples: its base height.
                             height_case{"NoSamples", 600.0, 400.0, -10.0f},
                             // Halfway between samples 0 and 1 of quadrant 0.
                             height_case{"Between", 625.0, -500.0, 0.5f - 10.0f},
                             height_case{"NaN", std::nan(""), 0.0, -10.0f},
                             height_case{"Infinite", 0.0, -INFINITY, -10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TileNoise, OriginIsTheWeightedLatticeValue)
{
    const float seed = 83547384.0f;
    const float v = std::fabs(std::sin(seed * 12.9898f + seed * 78.233f) * 43758.547f);
    const float lattice = v - std::floor(v);
    EXPECT_NEAR(tile_noise(0, 0, 83547384u), 0.96875f * lattice, 1e-6f);
    c_simulating_tile tile(0, 0);
    EXPECT_EQ(tile.noise, tile_noise(0, 0, 83547384u));
    EXPECT_EQ(tile.bird_noise, tile_noise(0, 0, 13454268u));
}

TEST(TileNoise, StaysInRangeAtTheEndsOfTheIntegers)
{
    for (const std::int32_t v : {INT32_MIN, -33, -1, 0, 31, 32, INT32_MAX})
    {
        const float n = tile_noise(v, ~v, 13454268u); // ~v: -v - 1 without overflow
        EXPECT_GE(n, 0.0f);
        EXPECT_LE(n, 1.0f);
    }
}

} // namespace
