/*
 * Checks how a burning world fire node spreads into vehicle compartments. The parameterised test
 * calls tile_fire_ignite_body on a single turned and moved body, giving the fire's place in the
 * body's frame and moving it into the world first. The second test goes through
 * c_vehicle_tile_fires, which has to find the vehicles to light by way of the physics scene. In
 * both, a lit compartment shows as a cell in the body's fire map for that compartment.
 */
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle_fixtures.h"
#include "world/objects/world_fire_node.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/vehicle_tile_fires.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

struct tile_fire_case
{
    const char* name;
    // The fire in the body's frame, metres.
    vx_vec3d local;
    bool armed;
    float magnitude;
    // The voxel lit, when one is.
    bool lit;
    vx_vec3i voxel;
};

// A body turned a quarter about y and moved to (100, 20, -50), with one compartment voxel at
// (4, 0, 0) (1 m along its x).
class TileFireOnABody : public ::testing::TestWithParam<tile_fire_case>
{
protected:
    void SetUp() override
    {
        // The map entry below names compartment 0, so the fires need a slot for that index before
        // anything is lit.
        fires.resize_compartments(1);
        compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), {4, 0, 0});
        // With a quarter turn, a lookup that skipped the change back into the body's frame would
        // search the wrong column.
        body.set_rotation(vx_mat3_from_euler(0.0f, 1.5707964f, 0.0f));
        body.set_translation({100.0, 20.0, -50.0});
    }

    vx_mat4d body;
    c_vehicle_compartment_set compartments;
    c_vehicle_body_fires fires;
};

TEST_P(TileFireOnABody, LightsTheCompartmentBelowTheFire)
{
    const tile_fire_case& c = GetParam();
    world_fire_node node;
    node.position = vx_mat4d_transform_point(body, c.local);
    node.armed = c.armed;
    node.intensity = c.magnitude;
    node.radius = 2.0f;
    EXPECT_EQ(tile_fire_ignite_body(node, body, compartments, fires), c.lit);
    if (c.lit)
    {
        ASSERT_EQ(fires.compartment_maps.at(0)->cell_count(), 1u);
        EXPECT_NE(fires.compartment_maps.at(0)->find(c.voxel), nullptr);
        // Burning already: the same fire makes no second node.
        EXPECT_FALSE(tile_fire_ignite_body(node, body, compartments, fires));
    }
    else
    {
        EXPECT_EQ(fires.count_cells(), 0);
    }
}

// At four voxels to the metre, 1e30 m is 4e30 voxels, beyond any 64-bit integer, and a NaN
// compares false with everything. Both cases expect a plain refusal.
const double tile_fire_far_metres = 1e30;
const double tile_fire_nan = std::numeric_limits<double>::quiet_NaN();

// A voxel is 0.25 m, so the reach upward is pinned from both sides: 2.0 m is 8 voxels and lights,
// 2.25 m is 9 and does not. The search goes straight down one column: at x = 1.25 the fire stands
// over voxel 5, not 4, and finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileFireOnABody,
    ::testing::Values(tile_fire_case{"InTheCompartment", {1.0, 0.0, 0.0}, true, 1.0f, true, {4, 0, 0}},
                      tile_fire_case{"OneMetreAbove", {1.0, 1.0, 0.0}, true, 0.5f, true, {4, 0, 0}},
                      tile_fire_case{"EightVoxelsAbove", {1.0, 2.0, 0.0}, true, 1.0f, true, {4, 0, 0}},
                      tile_fire_case{"NineVoxelsAbove", {1.0, 2.25, 0.0}, true, 1.0f, false, {}},
                      tile_fire_case{"Below", {1.0, -0.5, 0.0}, true, 1.0f, false, {}},
                      tile_fire_case{"BesideIt", {1.25, 1.0, 0.0}, true, 1.0f, false, {}},
                      tile_fire_case{"NotArmed", {1.0, 1.0, 0.0}, false, 1.0f, false, {}},
                      tile_fire_case{"Unlit", {1.0, 1.0, 0.0}, true, 0.0f, false, {}},
                      tile_fire_case{"FarAway", {tile_fire_far_metres, 1.0, 0.0}, true, 1.0f, false, {}},
                      tile_fire_case{"NotANumber", {tile_fire_nan, 1.0, 0.0}, true, 1.0f, false, {}}),
    [](const ::testing::TestParamInfo<tile_fire_case>& info) { return std::string(info.param.name); });

// Three one-block vehicles, each with a compartment voxel 1 m above its block: 1 and 3 at the
// same spot, only 1 in the physics scene, 2 40 m away. A fire 1.5 m above the block lights 1 only.
TEST(VehicleTileFires, AFireReachesTheVehiclesInTheSceneBelowIt)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    add_ready_vehicle(vehicles, 1, {0.0, 5.0, 0.0})->vehicle->attach_to_scene(physics);
    add_ready_vehicle(vehicles, 2, {40.0, 5.0, 0.0})->vehicle->attach_to_scene(physics);
    // Vehicle 3 shares vehicle 1's position but is not attached, so only its absence from the
    // scene can keep it unlit.
    add_ready_vehicle(vehicles, 3, {0.0, 5.0, 0.0});
    for (std::uint32_t id = 1; id <= 3; ++id)
    {
        c_scene_vehicle_body* body = vehicles.get_body(id, 0);
        ASSERT_NE(body, nullptr);
        body->fires.resize_compartments(1);
        body->compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), {0, 4, 0});
    }
    physics.execute_events();

    c_vehicle_tile_fires tile_fires(vehicles);
    world_fire_node node;
    // The block is at y = 5 and voxel 4 lies 1 m higher, at y = 6, so the fire is 0.5 m, or 2
    // voxels, above the compartment.
    node.position = {0.0, 6.5, 0.0};
    node.intensity = 1.0f;
    node.armed = true;
    tile_fires.fire_acts_on_vehicles(node);
    EXPECT_NE(vehicles.get_body(1, 0)->fires.compartment_maps.at(0)->find({0, 4, 0}), nullptr);
    EXPECT_EQ(vehicles.get_body(2, 0)->fires.count_cells(), 0);
    EXPECT_EQ(vehicles.get_body(3, 0)->fires.count_cells(), 0);

    vehicles.remove_all(physics);
    physics.execute_events();
}

} // namespace
