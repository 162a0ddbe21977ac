// Buoyancy, hull and air forces of a compartment set, and the commands they become.

#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/tests/hull_water_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Log sink that counts the lines it receives and keeps the latest text, so a test can tell one
// report from one report per tick.
struct counting_log final : vx_log_output
{
    void write(const char* text) override
    {
        ++lines;
        last = text;
    }
    [[nodiscard]] const char* name() const override { return "test"; }
    int lines = 0;
    std::string last;
};

// A physics object outside any scene: prepare only reads its cached fields.
std::unique_ptr<vx_physics_scene_object_box> loose_object(float mass)
{
    return std::make_unique<vx_physics_scene_object_box>(vx_vec3d(), vx_vec3(1, 1, 1), mass, 0, 0, false,
                                                         false);
}

// Fills the inputs the tests share. Being inside a host with level 0 makes the sea a flat plane at
// world y = 0, so no ocean object is needed. Tests that want another sea, wind or role change the
// returned struct before they hand it to prepare_tick.
compartment_water_prepare prepare_at(vx_physics_scene_object* object, const vx_mat4d& world,
                                     const vx_aabbd& bounds)
{
    compartment_water_prepare in;
    in.physics_object = object;
    in.world_transform = world;
    in.local_bounds = bounds;
    in.inside_host = true;
    in.host_water_level = 0.0f;
    return in;
}

// Checks each component of every lever arm and force for infinity and NaN. An empty list passes
// too, which is why the tests check emptiness on a separate line.
bool all_finite(const c_vehicle_compartment_set& set)
{
    for (const water_force_record& record : set.force_list)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (!std::isfinite(record.r[k]) || !std::isfinite(record.f[k]))
                return false;
        }
    }
    return true;
}

// Adds the vertical part of all records, because the lift of a larger hull may be spread over
// several of them.
double summed_y(const c_vehicle_compartment_set& set)
{
    double y = 0.0;
    for (const water_force_record& record : set.force_list)
        y += record.f.y;
    return y;
}

// ---- mass terms ---------------------------------------------------------------------------

struct mass_case
{
    float mass;
    // Expected L in the buoyancy formula g x 1000 x V / L; a larger L means less lift for the same
    // submerged volume.
    float divisor;
    float mass_factor;
};

// The expected values fit a straight line between 2000 kg and 25000 kg and are held at both ends.
// 13500 kg lies halfway, which gives 10 + 0.5 x 10 = 15 and 1 + 0.5 x 4 = 3. A NaN mass has to
// land on the low end, or it would spread into every force.
TEST(HullWaterForces, MassGivesBuoyancyDivisorAndSkinFrictionFactor)
{
    const mass_case cases[] = {
        {500.0f, 10.0f, 1.0f},   {2000.0f, 10.0f, 1.0f},
        {13500.0f, 15.0f, 3.0f}, {25000.0f, 20.0f, 5.0f},
        {90000.0f, 20.0f, 5.0f}, {std::numeric_limits<float>::quiet_NaN(), 10.0f, 1.0f},
    };
    for (const mass_case& c : cases)
    {
        c_vehicle_compartment_set set;
        fill_box_hull(set, {0, 0, 0}, {1, 1, 1}, 8);
        auto object = loose_object(c.mass);
        set.prepare_tick(prepare_at(object.get(), vx_mat4d(), vx_aabbd({0, 0, 0}, {0.5, 0.5, 0.5})));
        set.simulate_water(nullptr);
        // The free function and the value stored by the set are both checked, so the two cannot
        // drift apart.
        EXPECT_FLOAT_EQ(hull_buoyancy_divisor(c.mass), c.divisor) << c.mass;
        EXPECT_FLOAT_EQ(set.buoyancy_divisor, c.divisor) << c.mass;
        EXPECT_FLOAT_EQ(set.drag.mass_factor, c.mass_factor) << c.mass;
    }
}

// ---- buoyancy of one cell ---------------------------------------------------------------

struct leaf_case
{
    const char* name;
    // World height of the cell's centre; the sea is at 0.
    double centre_y;
    // Expected submerged volume in cubic metres. A whole cell with an edge of 0.25 m holds 0.25^3
    // = 0.015625.
    double volume;
};

// A cell reaches 0.125 m above and below its centre, and its share falls linearly as it rises.
// With the centre at 0.0625 the bottom is at -0.0625, so 0.0625 / 0.25 = a quarter is under water:
// 0.015625 / 4 = 0.00390625. At 0.125 the bottom just touches the sea and the share is exactly
// zero.
TEST(HullWaterForces, LeafCellAddsItsSubmergedShare)
{
    const leaf_case cases[] = {
        {"deep", -3.0, 0.015625},        {"just_under", -0.125, 0.015625}, {"at_surface", 0.0, 0.0078125},
        {"quarter", 0.0625, 0.00390625}, {"touching", 0.125, 0.0},         {"above", 2.0, 0.0},
    };
    for (const leaf_case& c : cases)
    {
        c_vehicle_compartment_set set;
        fill_box_hull(set, {0, 0, 0}, {0, 0, 0}, 1);
        auto object = loose_object(1000.0f);
        vx_mat4d world;
        world.set_translation({0.0, c.centre_y, 0.0});
        // The object stands at the cell's centre, so the lever arm of a force acting at that
        // centre is zero.
        object->transform = world;
        set.prepare_tick(
            prepare_at(object.get(), world, vx_aabbd({-0.125, -0.125, -0.125}, {0.125, 0.125, 0.125})));
        double volume = 0.0;
        vx_vec3d centre;
        // This direct call works right after prepare_tick because the host sea is flat; a sampled
        // ocean needs build_sea_grid first, as the last test in the file shows.
        set.accumulate_submerged_volume(set.volume_tree.root(), set.volume_tree.edge(), 0, 10, volume,
                                        centre);
        EXPECT_NEAR(volume, c.volume, 1e-9) << c.name;
        // Buoyancy: g x 1000 x V / L, applied at the submerged centre.
        set.simulate_water(nullptr);
        const double expected = 10.0 * 1000.0 * c.volume / 10.0;
        if (c.volume > 0.0)
        {
            // Stops the test here when the list is empty, since the lines below read its first
            // record.
            ASSERT_FALSE(set.force_list.empty()) << c.name;
            EXPECT_NEAR(set.force_list.at(0).f.y, expected, 1e-6) << c.name;
            // The arm is zero for the half and quarter submerged cells as well: a leaf counts with
            // its own centre, however little of it is under water.
            EXPECT_NEAR(set.force_list.at(0).r.y, 0.0, 1e-9) << c.name;
        }
    }
}

// The draughts cover a box resting on the surface, cuts on a cell border (0.5), cuts inside a row
// of cells (0.3, 0.77) and a box wholly under water. At 0.77 three rows of 0.25 m are full and the
// fourth adds only its lowest 0.02 m.
TEST(HullWaterForces, SubmergedVolumeOfABoxFollowsItsDraught)
{
    // 2 x 1 x 3 m of cells, bottom at local y = -0.125; coarse nodes above and below the sea are
    // taken whole and must agree with the cell-by-cell sum.
    for (const double draught : {0.0, 0.3, 0.5, 0.77, 1.0, 1.5})
    {
        c_vehicle_compartment_set set;
        // The last argument is the number of cells in the box: 8 x 4 x 12 = 384.
        fill_box_hull(set, {0, 0, 0}, {7, 3, 11}, 384);
        auto object = loose_object(1000.0f);
        vx_mat4d world;
        // Puts the underside at world y = (0.125 - draught) - 0.125 = -draught. The x and z
        // offsets must not change the result on a flat sea.
        world.set_translation({40.0, 0.125 - draught, -7.0});
        set.prepare_tick(prepare_at(object.get(), world, vx_aabbd({0, 0, 0}, {1.75, 0.75, 2.75})));
        double volume = 0.0;
        vx_vec3d centre;
        set.accumulate_submerged_volume(set.volume_tree.root(), set.volume_tree.edge(), 0, 10, volume,
                                        centre);
        // The footprint is 2 x 3 = 6 square metres, so 0.3 gives 1.8. Beyond a draught of 1.0 the
        // whole box is under and the volume stays at 6.
        EXPECT_NEAR(volume, 6.0 * std::min(draught, 1.0), 1e-6) << draught;
    }
}

// ---- depth limits ---------------------------------------------------------------------------

struct depth_case
{
    double extent;
    std::int32_t volume;
    std::int32_t surface;
    std::int32_t whole_node;
};

// The expected limits lose one level for each started doubling of the extent beyond 8. An extent
// of 20 is 2.5 times 8, which starts a second doubling: 10 - 2 = 8 and 7 - 2 = 5. At 2000 eight
// levels are lost, but surface stops at 4 and whole_node at 2. An infinite or NaN extent gets the
// full depth, like a small hull.
TEST(HullWaterForces, DepthLimitsShrinkWithTheLargestExtent)
{
    const depth_case cases[] = {
        {1.0, 10, 10, 7},
        {8.0, 10, 10, 7},
        {8.5, 9, 9, 6},
        {20.0, 8, 8, 5},
        {2000.0, 2, 4, 2},
        {std::numeric_limits<double>::infinity(), 10, 10, 7},
        {std::numeric_limits<double>::quiet_NaN(), 10, 10, 7},
    };
    for (const depth_case& c : cases)
    {
        const hull_depth_limits limits = hull_depth_limits_for(c.extent);
        EXPECT_EQ(limits.volume, c.volume) << c.extent;
        EXPECT_EQ(limits.surface, c.surface) << c.extent;
        EXPECT_EQ(limits.whole_node, c.whole_node) << c.extent;
    }
}

// ---- one face in water ------------------------------------------------------------------

struct face_case
{
    const char* name;
    float mass;
    float area;
    // Expected upward force on the bottom face.
    double force_y;
};

// At 3 m/s the face gets 17 x 9 + 15 x 3 = 198 from pressure and about 5.06 from friction. The cap
// is speed x mass x 0.5 / 60, about 250000 for the heavy hull, so only the 2000 kg case reaches
// it.
TEST(HullWaterForces, FaceDrivenIntoStillWaterIsPushedBackThenCapped)
{
    // Friction with a long hull: (20 / huge + 1.5) x 7.5e-4 x 500 x A x 9.
    const double friction = 1.5 * 7.5e-4 * 500.0 * 9.0;
    const face_case cases[] = {
        {"heavy_unit_face", 1e7f, 1.0f, (17.0 * 9 + 45) + friction},
        {"heavy_small_face", 1e7f, 0.0625f, ((17.0 * 9 + 45) + friction) * 0.0625},
        // 3 m/s x 2000 kg x 0.5 / 60 = 50.
        {"capped", 2000.0f, 1.0f, 50.0},
    };
    for (const face_case& c : cases)
    {
        c_vehicle_compartment_set set;
        // These fields are set by hand because the test skips prepare_tick and calls the face
        // function directly. The huge length makes the 20 / length part of the friction vanish
        // next to 1.5.
        set.mass = c.mass;
        set.hull_length = 1e6f;
        set.drag.mass_factor = 1.0f;
        set.linear_velocity = vx_vec3(0.0f, -3.0f, 0.0f);
        // The 1.0 near the end is the submerged share of the face; the next test passes 0.5 for a
        // face that cuts the surface.
        set.hull_water_face_force(vx_vec3(0.0f, -1.0f, 0.0f), vx_vec3d(0.0, -1.0, 0.0), c.area, 0.0f,
                                  vx_vec3(0.0f, 1.0f, 0.0f), 1.0f, vx_vec3());
        ASSERT_EQ(set.force_list.size(), 1u) << c.name;
        // The tolerance is 0.1 percent, while friction makes up about 2.5 percent of the uncapped
        // force, so a missing friction term would still show.
        EXPECT_NEAR(set.force_list.at(0).f.y, c.force_y, 1e-3 * std::fabs(c.force_y)) << c.name;
        EXPECT_NEAR(set.force_list.at(0).f.x, 0.0, 1e-9) << c.name;
        // Fully under water: no splash.
        EXPECT_TRUE(set.splash_points.empty()) << c.name;
    }
}

// Without motion relative to the water there is neither pressure nor friction, and no record is
// added at all, not even a zero one.
TEST(HullWaterForces, StillFaceInStillWaterGetsNoForce)
{
    c_vehicle_compartment_set set;
    set.mass = 5000.0f;
    set.hull_water_face_force(vx_vec3(0.0f, -1.0f, 0.0f), vx_vec3d(), 1.0f, 0.0f, vx_vec3(0.0f, 1.0f, 0.0f),
                              0.5f, vx_vec3());
    EXPECT_TRUE(set.force_list.empty());
    // A face cutting the surface still leaves a splash point (strength 0).
    ASSERT_EQ(set.splash_points.size(), 1u);
    EXPECT_EQ(set.splash_points.at(0).strength, 0.0f);
}

// ---- air -------------------------------------------------------------------------------

struct air_case
{
    const char* name;
    vx_vec3 velocity;
    vx_vec3 wind;
    bool force;
};

// What counts is the speed relative to the wind: 30 m/s in a 30 m/s tail wind is 0, while 10 m/s
// against a 10 m/s headwind is 20. The limit itself is excluded, so exactly 15 gives nothing.
TEST(HullAirForces, NoneAtOrBelowFifteenMetresASecond)
{
    const air_case cases[] = {
        {"still", {0, 0, 0}, {0, 0, 0}, false},    {"ten", {10, 0, 0}, {0, 0, 0}, false},
        {"fifteen", {15, 0, 0}, {0, 0, 0}, false}, {"with_the_wind", {30, 0, 0}, {30, 0, 0}, false},
        {"sixteen", {16, 0, 0}, {0, 0, 0}, true},  {"headwind", {10, 0, 0}, {-10, 0, 0}, true},
    };
    for (const air_case& c : cases)
    {
        c_vehicle_compartment_set set;
        fill_box_hull(set, {0, 0, 0}, {3, 3, 3}, 64);
        auto object = loose_object(3000.0f);
        object->linear_velocity = c.velocity;
        compartment_water_prepare in =
            prepare_at(object.get(), vx_mat4d(), vx_aabbd({0, 0, 0}, {0.75, 0.75, 0.75}));
        // The sea far below: only air.
        in.host_water_level = -500.0f;
        // Wind has to be set before prepare_tick, which takes its inputs from this struct.
        in.wind = c.wind;
        set.prepare_tick(in);
        set.simulate_water(nullptr);
        EXPECT_EQ(!set.force_list.empty(), c.force) << c.name;
        EXPECT_TRUE(all_finite(set)) << c.name;
    }
}

// ---- who gets commands ------------------------------------------------------------------

struct command_case
{
    const char* name;
    bool is_static;
    bool authority;
    bool has_hull;
    // Number of events that apply_forces adds to a scene that starts empty.
    std::uint32_t commands;
    float linear_damping;
};

// The role decides whether the hull is simulated and whether commands are queued, but not whether
// water flows between compartments: the room must lose water in all four cases. The case without a
// hull still queues its three commands, so queueing does not depend on hull forces.
TEST(HullWaterForces, CommandsOnlyForADynamicBodyOnTheAuthority)
{
    const command_case cases[] = {
        // Damping command, impulse and torque.
        {"dynamic_authority", false, true, true, 3, 0.2f},
        {"static", true, true, true, 0, 0.4f},
        {"client", false, false, true, 0, 0.4f},
        // Without a hull nothing is simulated: the plain damping, still applied.
        {"not_simulated", false, true, false, 3, 0.4f},
    };
    for (const command_case& c : cases)
    {
        vx_physics_scene scene;
        c_vehicle_compartment_set set;
        if (c.has_hull)
            fill_box_hull(set, {0, 0, 0}, {3, 3, 3}, 64);
        set.reference_area = set.outer_area + 1.0f;
        auto object = loose_object(2000.0f);
        compartment_water_prepare in =
            prepare_at(object.get(), vx_mat4d(), vx_aabbd({0, 0, 0}, {0.75, 0.75, 0.75}));
        // Above the sea: no buoyancy, so the damping is the bare 0.2.
        in.host_water_level = -10.0f;
        in.is_static = c.is_static;
        in.is_authority = c.authority;
        // A compartment filling through a bottom hole: the flow runs everywhere.
        c_vehicle_compartment& room = add_box_compartment(set, {1, 1, 1}, {2, 2, 2});
        // Total, per-slot volume and fill describe the same water and are set together. All 5
        // units go into slot 6, and fill is the share of the room's volume they take.
        room.contents.vol_total = 5.0f;
        room.contents.volumes.at(6) = 5.0f;
        room.fill = 5.0f / room.volume;
        // Holds owning pointers, so whatever add_opening stores here lives to the end of the case,
        // past simulate_water and apply_forces.
        std::vector<std::unique_ptr<c_vehicle_opening_rect>> rects;
        add_opening(set, rects, &room, nullptr, 1, 1,
                    {vx_vec3(0.25f, 0.0f, 0.25f), vx_vec3(0.5f, 0.0f, 0.25f), vx_vec3(0.25f, 0.0f, 0.5f),
                     vx_vec3(0.5f, 0.0f, 0.5f)});
        // The order matters: prepare_tick takes in the inputs, simulate_water computes damping,
        // flow and forces from them, and apply_forces turns the result into scene events.
        set.prepare_tick(in);
        set.simulate_water(nullptr);
        EXPECT_FLOAT_EQ(set.linear_damping, c.linear_damping) << c.name;
        EXPECT_LT(room.contents.vol_total, 5.0f) << c.name;
        set.apply_forces(scene, object.get(), c.is_static, c.authority);
        EXPECT_EQ(scene.events().size(), c.commands) << c.name;
    }
}

// Two kinds of bad input are covered: a NaN transform, which must produce no forces, and an
// infinite force, which must not reach the scene as an impulse or torque.
TEST(HullWaterForces, NotFiniteTransformOrForceQueuesNothingAndLogsOnce)
{
    vx_physics_scene scene;
    c_vehicle_compartment_set set;
    fill_box_hull(set, {0, 0, 0}, {3, 3, 3}, 64);
    auto object = loose_object(2000.0f);
    vx_mat4d world;
    // One NaN coordinate is enough, because every world position computed from this transform gets
    // a NaN x.
    world.set_translation({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0});
    compartment_water_prepare in = prepare_at(object.get(), world, vx_aabbd({0, 0, 0}, {0.75, 0.75, 0.75}));
    set.prepare_tick(in);
    set.simulate_water(nullptr);
    // The walks skip every node with a centre that is not a number.
    EXPECT_TRUE(set.force_list.empty());
    EXPECT_TRUE(all_finite(set));

    counting_log log;
    // Three ticks on the same set and log tell a report made once from one repeated per tick.
    for (int tick = 0; tick < 3; ++tick)
    {
        set.prepare_tick(prepare_at(object.get(), vx_mat4d(), vx_aabbd({0, 0, 0}, {0.75, 0.75, 0.75})));
        set.simulate_water(nullptr);
        set.force_list.push_back({vx_vec3d(), vx_vec3d(0.0, std::numeric_limits<double>::infinity(), 0.0)});
        // simulate_water has already summed the list, so the sums must be made again for the added
        // infinite force to count.
        set.sum_force_list();
        // The scene keeps the events of earlier ticks; starting from this index checks only those
        // queued by the call below.
        const std::uint32_t before = scene.events().size();
        set.apply_forces(scene, object.get(), false, true, &log);
        for (std::uint32_t i = before; i < scene.events().size(); ++i)
        {
            EXPECT_EQ(
                dynamic_cast<const vx_physics_scene::event_set_impulse_threshold*>(scene.events().at(i)),
                nullptr);
            EXPECT_EQ(dynamic_cast<const vx_physics_scene::event_set_torque*>(scene.events().at(i)), nullptr);
        }
    }
    // The set has to remember that it has reported, since the bad force returns on every tick.
    EXPECT_EQ(log.lines, 1);
}

TEST(HullWaterForces, SumsBecomeOneImpulseAndOneTorque)
{
    vx_physics_scene scene;
    c_vehicle_compartment_set set;
    auto object = loose_object(2000.0f);
    set.force_list.push_back({vx_vec3d(1, 0, 0), vx_vec3d(0, 10, 0)});
    set.force_list.push_back({vx_vec3d(-1, 0, 0), vx_vec3d(0, 30, 0)});
    set.force_list.push_back({vx_vec3d(0, 0, 2), vx_vec3d(5, 0, 0)});
    // The worker's last step sums the list; the update thread only queues the sums.
    set.sum_force_list();
    set.apply_forces(scene, object.get(), false, true);
    EXPECT_FLOAT_EQ(set.total_force.x, 5.0f);
    EXPECT_FLOAT_EQ(set.total_force.y, 40.0f);
    // (1,0,0)x(0,10,0) + (-1,0,0)x(0,30,0) + (0,0,2)x(5,0,0) = (0,0,10) + (0,0,-30) + (0,10,0)
    EXPECT_FLOAT_EQ(set.total_torque.y, 10.0f);
    EXPECT_FLOAT_EQ(set.total_torque.z, -20.0f);
    std::uint32_t impulses = 0;
    std::uint32_t torques = 0;
    for (std::uint32_t i = 0; i < scene.events().size(); ++i)
    {
        // Adds 1 when the event has the tested type: dynamic_cast gives null for any other, and
        // the comparison turns that into 0 or 1.
        impulses += dynamic_cast<const vx_physics_scene::event_set_impulse_threshold*>(
                        scene.events().at(i)) != nullptr;
        torques += dynamic_cast<const vx_physics_scene::event_set_torque*>(scene.events().at(i)) != nullptr;
    }
    EXPECT_EQ(impulses, 1u);
    EXPECT_EQ(torques, 1u);
    // Damping floors: 0.1 each.
    EXPECT_FLOAT_EQ(object->linear_damping, 0.1f);
    EXPECT_FLOAT_EQ(object->angular_damping, 0.1f);
}

// Lift is 10 x 1000 x 20 / 10 = 20000, the weight of 2000 kg at g = 10. The body is at rest, so no
// drag or air force disturbs the balance. At this draught three rows of cells are full and the
// fourth is a third under water.
TEST(HullWaterForces, FloatingBoxForcesBalanceItsWeightAtItsDraught)
{
    // 4 x 2 x 6 m of cells, 2000 kg: L = 10, so it floats with 20 m^3 under water (0.8333 m).
    c_vehicle_compartment_set set;
    fill_box_hull(set, {0, 0, 0}, {15, 7, 23}, 3072);
    auto object = loose_object(2000.0f);
    // Middle of the box in hull coordinates: the cells span -0.125 to 3.875 in x, for example,
    // which gives 1.875.
    const vx_vec3 centre(1.875f, 0.875f, 2.875f);
    const double bottom_to_centre = 1.0;
    // Height of the object's centre: 1 - 20 / 24 = 0.1667, which puts the underside at -0.8333.
    object->transform.set_translation({60.0, bottom_to_centre - 20.0 / 24.0, 0.0});
    set.prepare_tick(prepare_at(object.get(), hull_world_transform(object->transform.translation(), centre),
                                vx_aabbd({-0.125, -0.125, -0.125}, {3.875, 1.875, 5.875})));
    set.simulate_water(nullptr);
    EXPECT_NEAR(summed_y(set), 2000.0 * 10.0, 1e-3 * 20000.0);
}

// ---- which sea --------------------------------------------------------------------------

struct raised_sea final : vehicle_ocean
{
    ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        // The surface lies straight above or below the queried point at one height everywhere, so
        // the expected volumes can be worked out by hand.
        return {{position.x, height, position.z}, {}, static_cast<float>(height)};
    }
    double height = 0.0;
};

struct which_sea_case
{
    const char* name;
    bool inside_host;
    float host_level;
    double ocean_height;
    // The cell's centre sits at 1.0.
    double volume;
};

// The host level and the ocean height disagree in each case, so taking the wrong one changes the
// volume. In "host_level_at_the_centre" the ocean at 5 would give the whole cell, while the host
// level of 1 gives half.
TEST(HullWaterForces, HostCompartmentGivesAFlatSeaAtItsLevel)
{
    const which_sea_case cases[] = {
        {"ocean_over_the_cell", false, 0.0f, 2.0, 0.015625},
        {"ocean_below_the_cell", false, 5.0f, -1.0, 0.0},
        {"host_level_over_the_cell", true, 3.0f, -1.0, 0.015625},
        {"host_level_at_the_centre", true, 1.0f, 5.0, 0.0078125},
        {"host_level_below", true, -2.0f, 5.0, 0.0},
    };
    for (const which_sea_case& c : cases)
    {
        c_vehicle_compartment_set set;
        fill_box_hull(set, {0, 0, 0}, {0, 0, 0}, 1);
        auto object = loose_object(1000.0f);
        vx_mat4d world;
        world.set_translation({10.0, 1.0, 10.0});
        object->transform = world;
        raised_sea ocean;
        ocean.height = c.ocean_height;
        compartment_water_prepare in =
            prepare_at(object.get(), world, vx_aabbd({-0.125, -0.125, -0.125}, {0.125, 0.125, 0.125}));
        // The set gets only a pointer, so the ocean must outlive the sampling in build_sea_grid.
        in.ocean = &ocean;
        in.inside_host = c.inside_host;
        in.host_water_level = c.host_level;
        set.prepare_tick(in);
        // prepare_tick alone already settles which sea is used, before anything is sampled.
        EXPECT_EQ(set.sea_grid.flat, c.inside_host) << c.name;
        // The worker's first step samples the ocean; the sum below is one of its parts.
        set.build_sea_grid();
        double volume = 0.0;
        vx_vec3d centre;
        set.accumulate_submerged_volume(set.volume_tree.root(), set.volume_tree.edge(), 0, 10, volume,
                                        centre);
        EXPECT_NEAR(volume, c.volume, 1e-9) << c.name;
    }
}

} // namespace
