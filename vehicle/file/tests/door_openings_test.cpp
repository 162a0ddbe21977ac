// Door openings and panels of bodies read from small vehicle files of our own, with definitions
// of custom door pieces (types 0-5), doors, a docking door and turret rings.

#include "definitions/c_component_definition_library.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "vehicle/bodies/door_openings.h"
#include "vehicle/bodies/vehicle_body_tick_services.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/c_scene_vehicle_component_door_custom.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_load_fixups.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"
#include "vehicle/geometry/c_vehicle_opening_seal.h"

#include "vehicle/file/tests/rom_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using rom_test::text_log;

const std::string door_fixture_folder =
    std::string(MV_SOURCE_DIR) + "/vehicle/file/tests/fixtures/door_openings/";

class DoorOpenings : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = new c_component_definition_library;
        text_log log;
        library->load_all(file_lock, nullptr, {}, bank, &log,
                          vx_string((door_fixture_folder + "definitions/").c_str()));
        ASSERT_EQ(log.lines, "");
    }
    static void TearDownTestSuite()
    {
        delete library;
        library = nullptr;
    }

    // Reads the fixture vehicle through the vehicle file reader; its one body's openings are
    // built for vehicle id 77.
    static c_scene_vehicle_body& load(c_vehicle_record& vehicle, const char* name)
    {
        read(vehicle, name);
        EXPECT_EQ(vehicle.bodies.size(), 1u);
        c_scene_vehicle_body& body = *vehicle.bodies.at(0);
        EXPECT_TRUE(body.overlap_tally.entries.empty()) << name;
        body.build_door_openings(77);
        return body;
    }

    static void read(c_vehicle_record& vehicle, const char* name)
    {
        std::ifstream in(door_fixture_folder + name + ".xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        text_log log;
        const vx_serialise_context context(library, nullptr, 1);
        vx_archive archive(e_archive_mode::xml, false);
        EXPECT_TRUE(archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
        EXPECT_FALSE(vehicle.load_failed);
        EXPECT_EQ(log.lines, "");
    }

    // The components of a definition, in list order.
    static std::vector<c_scene_vehicle_component_base*> components_of(c_scene_vehicle_body& body,
                                                                      const char* name)
    {
        std::vector<c_scene_vehicle_component_base*> found;
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
        {
            if (component->definition != nullptr && component->definition->file_name == name)
            {
                found.push_back(component.get());
            }
        }
        return found;
    }

    static inline vx_fair_mutex file_lock;
    static inline c_sound_bank bank;
    static inline c_component_definition_library* library = nullptr;
};

struct rect_expectation
{
    vx_vec3i normal;
    vx_vec3i side;
    vx_vec3i up;
    std::int32_t side_extent;
    std::int32_t up_extent;
    vx_vec3i base;
};

struct frame_case
{
    const char* file;
    // Openings of frames; empty when the loop must not close.
    std::vector<rect_expectation> openings;
};

// A W x H frame gives W - 3 by H - 3 from one cell inside its least corner; one opening however
// many corners it has.
TEST_F(DoorOpenings, FrameLoops)
{
    const frame_case cases[] = {
        {"frame_6x5", {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 3, 2, {-2, 1, 2}}}},
        {"frame_two_controllers", {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 5, 3, {1, 1, 0}}}},
        {"frame_with_hinge", {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 3, 4, {1, 1, 0}}}},
        {"frame_open_u", {}},
        {"frame_turned_piece", {}},
    };
    for (const frame_case& c : cases)
    {
        SCOPED_TRACE(c.file);
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, c.file);
        ASSERT_EQ(body.openings.size(), c.openings.size());
        EXPECT_TRUE(body.door_seals.empty());
        for (std::uint32_t i = 0; i < c.openings.size(); ++i)
        {
            const c_vehicle_opening_rect& rect = *body.openings.at(i);
            const rect_expectation& e = c.openings[i];
            EXPECT_EQ(rect.normal, e.normal);
            EXPECT_EQ(rect.side, e.side);
            EXPECT_EQ(rect.up, e.up);
            EXPECT_EQ(rect.side_extent, e.side_extent);
            EXPECT_EQ(rect.up_extent, e.up_extent);
            EXPECT_EQ(rect.base, e.base);
            EXPECT_TRUE(rect.check_blocking);
            EXPECT_FALSE(rect.dock_or_turret);
            EXPECT_TRUE(rect.open);
            EXPECT_EQ(rect.vehicle_id, 77u);
            EXPECT_EQ(rect.panel, nullptr);
            EXPECT_EQ(rect.partner, nullptr);
        }
    }
}

TEST_F(DoorOpenings, LastControllerMetPointsAtTheOpening)
{
    c_vehicle_record vehicle;
    c_scene_vehicle_body& body = load(vehicle, "frame_two_controllers");
    ASSERT_EQ(body.openings.size(), 1u);
    const std::vector<c_scene_vehicle_component_base*> controllers =
        components_of(body, "door_frame_controller");
    ASSERT_EQ(controllers.size(), 2u);
    // The walk meets the bottom piece first and the right-hand one last.
    EXPECT_EQ(controllers[0]->as_door_custom()->opening, nullptr);
    EXPECT_EQ(controllers[1]->as_door_custom()->opening, body.openings.at(0).get());
}

TEST_F(DoorOpenings, PanelLoops)
{
    struct panel_case
    {
        const char* file;
        vx_vec3i side;
        vx_vec3i up;
        std::int32_t side_extent;
        std::int32_t up_extent;
        vx_vec3i min_cell;
    };
    // A W x H panel gives W - 1 by H - 1 at its least corner, without shift.
    const panel_case cases[] = {
        {"panel_4x3", {1, 0, 0}, {0, 1, 0}, 3, 2, {2, 5, -1}},
        {"panel_with_hinge", {1, 0, 0}, {0, 1, 0}, 4, 4, {0, 0, 0}},
    };
    for (const panel_case& c : cases)
    {
        SCOPED_TRACE(c.file);
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, c.file);
        EXPECT_TRUE(body.openings.empty());
        ASSERT_EQ(body.door_seals.size(), 1u);
        const c_vehicle_opening_seal& seal = *body.door_seals.at(0);
        EXPECT_EQ(seal.body, &body);
        EXPECT_EQ(seal.opening, nullptr);
        EXPECT_EQ(seal.normal, (vx_vec3i{0, 0, 1}));
        EXPECT_EQ(seal.side, c.side);
        EXPECT_EQ(seal.up, c.up);
        EXPECT_EQ(seal.side_extent, c.side_extent);
        EXPECT_EQ(seal.up_extent, c.up_extent);
        EXPECT_EQ(seal.min_cell, c.min_cell);
        EXPECT_FALSE(seal.sealed);
    }
}

// The 6 x 5 frame on one body and a 4 x 3 panel lying in its opening on another.
TEST_F(DoorOpenings, AFrameTakesThePanelOfAnotherBodyLyingInIt)
{
    c_vehicle_record vehicle;
    read(vehicle, "frame_with_panel");
    ASSERT_EQ(vehicle.bodies.size(), 2u);
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        EXPECT_TRUE(body->overlap_tally.entries.empty());
        body->build_door_openings(77);
    }
    c_scene_vehicle_body& frame = *vehicle.bodies.at(0);
    c_scene_vehicle_body& panel = *vehicle.bodies.at(1);
    ASSERT_EQ(frame.openings.size(), 1u);
    ASSERT_EQ(panel.door_seals.size(), 1u);
    ASSERT_TRUE(frame.openings.at(0)->open);

    pair_door_openings(vehicle);

    EXPECT_EQ(frame.openings.at(0)->panel, panel.door_seals.at(0).get());
    EXPECT_EQ(panel.door_seals.at(0)->opening, frame.openings.at(0).get());
    EXPECT_FALSE(frame.openings.at(0)->open);

    // The frame's body gets one seal record for the pair: the panel's body, corner and axes as
    // the partner; the frame's base, axes and extents as its own.
    ASSERT_EQ(frame.sealing_doors.size(), 1u);
    EXPECT_TRUE(panel.sealing_doors.empty());
    const vehicle_door_seal& record = frame.sealing_doors.at(0);
    const c_vehicle_opening_rect& opening = *frame.openings.at(0);
    EXPECT_EQ(record.partner.body, &panel);
    EXPECT_EQ(record.partner.position, panel.door_seals.at(0)->min_cell);
    EXPECT_EQ(record.partner.axis_a, panel.door_seals.at(0)->side);
    EXPECT_EQ(record.partner.axis_b, panel.door_seals.at(0)->up);
    EXPECT_EQ(record.position, opening.base);
    EXPECT_EQ(record.axis_a, opening.side);
    EXPECT_EQ(record.axis_b, opening.up);
    EXPECT_EQ(record.size_a, opening.side_extent);
    EXPECT_EQ(record.size_b, opening.up_extent);
    EXPECT_TRUE(record.misaligned);
}

TEST_F(DoorOpenings, DoorsAndTurretRingsFromTheirDefinitions)
{
    c_vehicle_record vehicle;
    c_scene_vehicle_body& body = load(vehicle, "doors");
    ASSERT_EQ(body.openings.size(), 3u);
    const c_vehicle_opening_rect& door = *body.openings.at(0);
    const c_vehicle_opening_rect& dock = *body.openings.at(1);
    const c_vehicle_opening_rect& ring = *body.openings.at(2);

    // Turned by a quarter turn about z; "door_side_dist" 4000000000 stops at the body grid.
    EXPECT_EQ(door.base, (vx_vec3i{0, 1, 5}));
    EXPECT_EQ(door.normal, (vx_vec3i{0, 0, 1}));
    EXPECT_EQ(door.side, (vx_vec3i{0, 1, 0}));
    EXPECT_EQ(door.up, (vx_vec3i{-1, 0, 0}));
    EXPECT_EQ(door.side_extent, door_opening_extent_limit);
    EXPECT_EQ(door.side_extent, 510);
    EXPECT_EQ(door.up_extent, 3);
    EXPECT_FALSE(door.check_blocking);
    EXPECT_FALSE(door.dock_or_turret);
    EXPECT_FALSE(door.open);

    EXPECT_EQ(dock.base, (vx_vec3i{4, 0, 0}));
    EXPECT_EQ(dock.side_extent, 2);
    EXPECT_TRUE(dock.dock_or_turret);
    EXPECT_FALSE(dock.open);

    EXPECT_EQ(ring.base, (vx_vec3i{-2, 9, -2}));
    EXPECT_EQ(ring.normal, (vx_vec3i{0, 1, 0}));
    EXPECT_EQ(ring.up, (vx_vec3i{0, 0, 1}));
    EXPECT_EQ(ring.side_extent, 4);
    EXPECT_FALSE(ring.check_blocking);
    EXPECT_TRUE(ring.dock_or_turret);
    EXPECT_TRUE(ring.open);
    for (const vx_owned_ptr<c_vehicle_opening_rect>& rect : body.openings)
    {
        EXPECT_EQ(rect->vehicle_id, 77u);
    }

    EXPECT_EQ(components_of(body, "door_plain")[0]->as_door()->opening, &door);
    EXPECT_EQ(components_of(body, "door_docking")[0]->as_door()->opening, &dock);
    EXPECT_EQ(components_of(body, "fixture_multibody_turret_ring")[0]->as_multibody()->opening, &ring);
    EXPECT_EQ(components_of(body, "fixture_multibody_arm")[0]->as_multibody()->opening, nullptr);

    // A second build replaces the lists and the pointers.
    body.build_door_openings(78);
    ASSERT_EQ(body.openings.size(), 3u);
    EXPECT_EQ(body.openings.at(0)->vehicle_id, 78u);
    EXPECT_EQ(components_of(body, "door_plain")[0]->as_door()->opening, body.openings.at(0).get());
}

// Frame rows for types 0, 1, 4 and 5, panel rows for 2, 3 and 5; the other half leaves its
// outputs as they were.
TEST_F(DoorOpenings, PieceEndsOfTheOtherHalfLeaveTheOutputs)
{
    const custom_door_piece_ends marker{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}, {2, 2, 2}};
    for (const char* file : {"frame_6x5", "panel_4x3"})
    {
        c_vehicle_record vehicle;
        c_scene_vehicle_body& body = load(vehicle, file);
        const bool frame = std::string(file) == "frame_6x5";
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
        {
            custom_door_piece_ends out = marker;
            EXPECT_EQ(custom_door_frame_piece_ends(*component, out), frame) << file;
            EXPECT_EQ(out.a == marker.a, !frame) << file;
            out = marker;
            EXPECT_EQ(custom_door_panel_piece_ends(*component, out), !frame) << file;
            EXPECT_EQ(out.a == marker.a && out.b == marker.b && out.da == marker.da && out.db == marker.db &&
                          out.n == marker.n,
                      frame)
                << file;
        }
    }
}

// What the frame's body tells the players of its seal.
class seal_event_log final : public vehicle_body_network_host
{
public:
    [[nodiscard]] bool is_authority() const override { return true; }
    [[nodiscard]] std::uint32_t peer_count() const override { return 1; }
    void push_to_joined_peers(const c_server_to_client_event_update_door_seal_state& event) override
    {
        // Sealed, misaligned.
        events.emplace_back(event.flag_a, event.flag_b);
    }
    std::vector<std::pair<bool, bool>> events;
};

// The frame of "frame_with_panel" with its bottom middle piece a lock piece (its definition read
// from its file, with its two ports): the load links the piece to the frame's seal record; while
// its lock input is on, the body tick welds the panel once it lines up and tells the players, and
// the piece's aligned output and the frame's opening follow.
TEST_F(DoorOpenings, ALockPieceFromAFileWeldsItsPanelOnceAligned)
{
    c_vehicle_record vehicle;
    read(vehicle, "frame_lock_with_panel");
    ASSERT_EQ(vehicle.bodies.size(), 2u);
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        body->build_door_openings(77);
    pair_door_openings(vehicle);
    c_scene_vehicle_body& frame = *vehicle.bodies.at(0);
    c_scene_vehicle_body& panel = *vehicle.bodies.at(1);
    ASSERT_EQ(frame.openings.size(), 1u);
    ASSERT_EQ(frame.sealing_doors.size(), 1u);
    vehicle_door_seal& seal = frame.sealing_doors.at(0);
    const std::vector<c_scene_vehicle_component_base*> locks = components_of(frame, "fixture_frame_lock");
    ASSERT_EQ(locks.size(), 1u);
    auto* lock = dynamic_cast<c_scene_vehicle_component_door_custom*>(locks[0]);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->seal_link, &seal);
    EXPECT_EQ(lock->opening, frame.openings.at(0).get());
    ASSERT_NE(lock->input_bool_1.node, nullptr) << "the lock input from the definition file";
    ASSERT_NE(lock->output_bool_1.node, nullptr) << "the aligned output from the definition file";

    // Small boxes held where they are as the bodies' objects, at their centres of mass (apart, so
    // the boxes never touch): the panel's body starts half a metre off.
    vx_physics_scene scene;
    scene.init_world();
    frame.centre_of_mass = {0.5f, 0.5f, 0.5f};
    panel.centre_of_mass = {-0.25f, 0.5f, 0.5f};
    const vx_vec3d at{0.0, 10.0, 0.0};
    frame.physics_object =
        scene.create_box(at + vx_vec3d{0.5, 0.5, 0.5}, {0.1f, 0.1f, 0.1f}, 1.0f, 0, 0, true, true);
    panel.physics_object =
        scene.create_box(at + vx_vec3d{-0.25, 0.5, 1.0}, {0.1f, 0.1f, 0.1f}, 1.0f, 0, 0, true, true);
    // The record never outlives the scene's objects.
    struct release_objects
    {
        c_scene_vehicle_body& a;
        c_scene_vehicle_body& b;
        ~release_objects()
        {
            a.physics_object = nullptr;
            b.physics_object = nullptr;
        }
    } release{frame, panel};
    seal_event_log players;
    c_vehicle_tick_context context;
    const auto tick = [&]
    {
        scene.tick_synchronous(nullptr, 60, true);
        lock->simulate_tick(context);
        frame.update_door_seals(&scene, &players);
        lock->simulate_tick(context);
    };

    lock->input_bool_1.value = true;
    tick();
    EXPECT_TRUE(seal.seal_wanted);
    EXPECT_FALSE(seal.sealed) << "not while the panel is off";
    EXPECT_EQ(seal.constraint, nullptr);
    EXPECT_TRUE(players.events.empty());
    EXPECT_FALSE(lock->output_bool_1.value);
    EXPECT_TRUE(frame.openings.at(0)->open);

    // Lined up: aligned, then welded, each told once.
    vx_mat4d lined_up;
    lined_up.set_translation(at + vx_vec3d{-0.25, 0.5, 0.5});
    scene.set_transform_kinematic(panel.physics_object, lined_up);
    tick();
    EXPECT_TRUE(seal.sealed);
    EXPECT_NE(seal.constraint, nullptr);
    ASSERT_EQ(players.events.size(), 2u);
    EXPECT_EQ(players.events[0], std::make_pair(false, false));
    EXPECT_EQ(players.events[1], std::make_pair(true, false));
    EXPECT_TRUE(lock->output_bool_1.value);
    EXPECT_FALSE(frame.openings.at(0)->open);
    tick();
    EXPECT_EQ(players.events.size(), 2u);

    // The lock let go: unwelded, still aligned.
    lock->input_bool_1.value = false;
    tick();
    EXPECT_FALSE(seal.sealed);
    EXPECT_EQ(seal.constraint, nullptr);
    ASSERT_EQ(players.events.size(), 3u);
    EXPECT_EQ(players.events[2], std::make_pair(false, false));
    EXPECT_TRUE(lock->output_bool_1.value);
}

} // namespace
