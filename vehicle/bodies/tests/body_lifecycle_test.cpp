// A two-body fixture vehicle of our own from its load to its release: built on "vehicle_save",
// attached as one compound per body, its networks linked, a deck fire that spreads, is saved and
// read back, drowns in the sea and ends with one request.

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "engine/core/data_file.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_worker_thread.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_test_support.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/component_factory.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The trailing slash belongs to the value, because the test appends the bare name and ".xml"
// directly to it.
const std::string fixture_folder = std::string(MV_SOURCE_DIR) + "/vehicle/bodies/tests/fixtures/networks/";

using body_test::side_facing;
using body_test::text_log;

// Stands in for the compartment rebuild: every plain surface of every component becomes a wall
// piece, so fire can walk the deck.
void fixture_rebuild(c_scene_vehicle_body& body, c_vehicle_block_shape_set&)
{
    for (const auto& held : body.components)
    {
        const c_scene_vehicle_component_base& component = *held;
        if (component.definition == nullptr)
        {
            continue;
        }
        for (const auto& surface : component.definition->surfaces)
        {
            // A component without a shape 1 surface adds no wall piece here.
            if (surface->shape != 1)
            {
                continue;
            }
            // The surface position is turned first and the component position added afterwards,
            // since the turn is about the component's own origin. With the half turn used below, a
            // surface at (1, 0, 0) of a component at (2, 1, 0) lands in cell (1, 1, 0).
            const vx_vec3i cell = component.orientation * surface->position + component.voxel_position;
            // The facing gets the same turn but no offset, because it is a direction and not a
            // place.
            const std::int32_t kind =
                side_facing(component.orientation * face_direction(surface->orientation));
            // Several surfaces can fall into one cell, so the node is looked up first and made
            // just once per cell.
            c_vehicle_face_piece_node* node = body.compartments.face_map.find(cell);
            if (node == nullptr)
            {
                auto fresh = vx_make_owned<c_vehicle_face_piece_node>();
                fresh->cell = cell;
                // The raw pointer is taken before the move, because fresh no longer owns the node
                // afterwards.
                node = fresh.get();
                body.compartments.face_map.insert(std::move(fresh), cell);
            }
            node->present |= piece_mask_bit(kind);
        }
    }
}

// Builds both bodies one after the other in a single posted task. The pointers are borrowed and
// run uses them without a check, so both arrays must be filled before the post.
class build_both final : public vx_thread_task
{
public:
    // The wait has to happen in this destructor: once it ends, the overridden run is gone, while
    // the worker might still be inside it.
    ~build_both() override { wait_while_in_flight(); }
    void run() override
    {
        for (int i = 0; i < 2; ++i)
        {
            bodies[i]->build(*loads[i], 31);
        }
    }
    c_scene_vehicle_body* bodies[2] = {};
    vehicle_body_load_data* loads[2] = {};
};

// Counts requests and ignores their arguments. The count is never reset, so a check reads the
// total since the object was made.
class counting_requests final : public vehicle_fire_requests
{
public:
    void push_extinguish(std::uint32_t, std::int32_t) override { ++count; }
    int count = 0;
};

// Turns the fire state into text, so that two states can be compared as strings. The check inside
// is an EXPECT, since a gtest ASSERT cannot be used in a function that returns a value.
std::string fires_as_xml(c_vehicle_body_fires& fires)
{
    vx_archive archive(e_archive_mode::xml, true);
    vx_xml_node* element = archive.get_document()->append_element(archive.root(), "body");
    fires.serialise(archive, element, nullptr, 2);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(BodyLifecycle, AFixtureVehicleIsBuiltAttachedLinkedBurntSavedDrownedAndReleased)
{
    // Declared before the bodies and so destroyed after them, as components point to their
    // definitions. A std::map also leaves its elements in place when more names are added.
    std::map<std::string, c_component_definition> definitions;
    vx_fair_mutex lock;
    for (const char* name : {"fixture_tank", "fixture_pipe", "fixture_deck"})
    {
        text_log log;
        ASSERT_TRUE(component_definition_load_file(lock, vx_string((fixture_folder + name + ".xml").c_str()),
                                                   definitions[name], &log, data_location_path));
    }
    vx_mat3i half_y;
    const std::int32_t turn[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    std::copy(turn, turn + 9, half_y.m);

    c_scene_vehicle_body bodies[2];
    auto place = [&](int b, const char* name, const vx_vec3i& at, const vx_mat3i& r = vx_mat3i())
    {
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(definitions[name], {at, &bodies[b]}, 0);
        component->orientation = r;
        ASSERT_TRUE(bodies[b].add_component(component)) << name;
    };
    // Body 0: two tanks joined by a pipe on a 5 x 5 deck, and one raised deck voxel.
    place(0, "fixture_tank", {0, 1, 0});
    place(0, "fixture_pipe", {1, 1, 0});
    // Turned to face back along x, so that its port meets the pipe at x = 1 from the far side.
    place(0, "fixture_tank", {2, 1, 0}, half_y);
    for (std::int32_t x = 0; x < 5; ++x)
    {
        for (std::int32_t z = 0; z < 5; ++z)
        {
            place(0, "fixture_deck", {x, 0, z});
        }
    }
    place(0, "fixture_deck", {0, 8, 4});
    // Body 1: one tank.
    place(1, "fixture_tank", {0, 0, 0});
    for (int b = 0; b < 2; ++b)
    {
        bodies[b].unique_id = b + 1;
        bodies[b].mass = 10.0f;
        bodies[b].collision_identity = {1, 31, static_cast<std::uint32_t>(b)};
    }

    // Set before the post, because the builds run on the worker, and taken out only after the
    // wait, when neither build is running any more.
    set_vehicle_compartment_rebuild(fixture_rebuild);
    vehicle_body_load_data loads[2];
    {
        vx_worker_thread worker("vehicle_save");
        build_both task;
        for (int b = 0; b < 2; ++b)
        {
            task.bodies[b] = &bodies[b];
            task.loads[b] = &loads[b];
        }
        ASSERT_TRUE(worker.post(&task));
        // The worker writes to the bodies and loads until this returns, so nothing may read them
        // earlier.
        task.wait();
    }
    set_vehicle_compartment_rebuild(nullptr);

    vx_ring_array<vx_owned_ptr<c_vehicle_fluid_network>> fluid;
    vx_ring_array<vx_owned_ptr<c_vehicle_torque_network>> torque;
    for (c_scene_vehicle_body& body : bodies)
    {
        body.link_fluid_and_torque_networks(fluid, torque);
    }
    ASSERT_EQ(fluid.size(), 1u) << "the two tanks of body 0; the lone tank keeps none";
    EXPECT_EQ(fluid.at(0)->slots.size(), 2u);
    EXPECT_TRUE(torque.empty());

    vx_physics_scene scene;
    scene.init_world();
    scene.execute_events();
    // The baseline for the counts below, taken after the set-up events have run. Comparing against
    // it leaves out whatever shapes the scene holds itself.
    const std::uint32_t compounds_before = scene.registry().list<e_physics_list::compound_shapes>().size();
    text_log log;
    for (int b = 0; b < 2; ++b)
    {
        ASSERT_TRUE(bodies[b].attach(nullptr, scene, vx_mat4d(), loads[b], true, &log));
    }
    scene.execute_events();
    EXPECT_EQ(scene.registry().list<e_physics_list::compound_shapes>().size(), compounds_before + 2);
    EXPECT_EQ(log.lines, "");

    // The deck burns from one corner outwards.
    c_vehicle_body_fires& fires = bodies[0].fires;
    const std::int32_t up = side_facing({0, 1, 0});
    // The corner fire has neighbours to spread to; the raised one stands eight cells up and is the
    // one that outlasts the sea.
    ASSERT_TRUE(fires.ignite_surface(bodies[0].compartments, {4, 0, 4}, up));
    ASSERT_TRUE(fires.ignite_surface(bodies[0].compartments, {0, 8, 4}, up));
    counting_requests requests;
    vehicle_fire_tick_inputs inputs;
    // The inputs point into body 0 and at the counter and serve all the ticks below, so both must
    // stay in place until the last tick.
    inputs.compartments = &bodies[0].compartments;
    inputs.component_voxels = &bodies[0].component_voxels;
    inputs.physics_object = bodies[0].physics_object;
    inputs.centre_of_mass = bodies[0].centre_of_mass;
    inputs.requests = &requests;
    vx_ring_array<vehicle_fire_partner> partners;
    for (int i = 0; i < 900; ++i)
    {
        fires.tick(inputs, partners);
    }
    const std::uint32_t burning = fires.outer_map.cell_count();
    // Two cells were lit by hand, so five or more needs spreading. A lower bound keeps the check
    // free of the exact pace of the fire.
    EXPECT_GE(burning, 5u) << "spread over the deck";
    EXPECT_GE(fires.burnt_components.size(), 2u);

    // A save round trip keeps every cell and node.
    const std::string saved = fires_as_xml(fires);
    c_vehicle_body_fires reread;
    {
        vx_archive archive(e_archive_mode::xml, false);
        ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size())));
        // The element name and the final 2 must match those used for writing in fires_as_xml.
        reread.serialise(archive, vx_xml_document::first_child(archive.root(), "body"), nullptr, 2);
    }
    EXPECT_EQ(reread.outer_map.cell_count(), burning);
    EXPECT_EQ(reread.active_nodes.size(), fires.active_nodes.size());
    // Writing the reread fires again also compares values inside the cells, which the two counts
    // above would miss.
    EXPECT_EQ(fires_as_xml(reread), saved);

    // The sea at 0.5 m drowns the deck but not the raised voxel.
    const vehicle_fire_flat_sea sea(0.5f);
    fires.water_check(bodies[0].compartments, vx_mat4d(), sea);
    EXPECT_EQ(fires.outer_map.cell_count(), 1u);
    EXPECT_NE(fires.outer_map.find({0, 8, 4}), nullptr);
    fires.tick(inputs, partners);
    // One fire still burns, so no request is due. The total also covers the 900 ticks before the
    // save.
    EXPECT_EQ(requests.count, 0);
    fires.extinguish_around({0, 8, 4});
    fires.tick(inputs, partners);
    EXPECT_EQ(requests.count, 1) << "the last fire went out";

    for (c_scene_vehicle_body& body : bodies)
    {
        body.release(nullptr, scene);
    }
    // The events run before the count, so that queued removals are included in it.
    scene.execute_events();
    EXPECT_EQ(scene.registry().list<e_physics_list::compound_shapes>().size(), compounds_before);
    for (c_scene_vehicle_body& body : bodies)
    {
        body.clear();
        EXPECT_EQ(body.occupied_voxel_count(), 0u);
    }
}

} // namespace
