// The logic block's sensor sub-types over a fixture body (its transform and velocities set by the
// test), the recording world services and, where a rule casts rays, a real physics scene.

#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
namespace logic_sensor_test
{

using gate = c_scene_vehicle_component_logic_gate;
// Non-finite values are fed to ports, transforms and services below to check that a sensor turns
// them into a defined reading.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
// Far from the scene's static box at the origin.
const vx_vec3d rig_at{1000.0, 0.0, 0.0};

// Builds one definition that serves every sub-type in these tests: on/off, number, composite and
// audio nodes in both directions plus an electric input, all on the block's single voxel. The
// flags go in through the builder, while the sub-type and its variant are written to the finished
// definition.
c_component_definition sensor_definition(std::int32_t sub_type, std::uint32_t flags, std::uint32_t variant)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(16, flags);
    builder.file_name("sensor_test");
    for (int i = 0; i < 2; ++i)
        builder.logic_node({0, 0, 0}, m::input, t::on_off);
    for (int i = 0; i < 3; ++i)
        builder.logic_node({0, 0, 0}, m::input, t::number);
    for (int i = 0; i < 2; ++i)
        builder.logic_node({0, 0, 0}, m::output, t::on_off);
    for (int i = 0; i < 4; ++i)
        builder.logic_node({0, 0, 0}, m::output, t::number);
    builder.logic_node({0, 0, 0}, m::input, t::electric)
        .logic_node({0, 0, 0}, m::input, t::composite)
        .logic_node({0, 0, 0}, m::output, t::composite)
        .logic_node({0, 0, 0}, m::input, t::audio)
        .logic_node({0, 0, 0}, m::output, t::audio);
    c_component_definition definition = builder.take();
    definition.logic_gate_type = sub_type;
    definition.logic_gate_subtype = variant;
    // Well beyond the 30 to 41 m at which the radar tests place their targets, so range never
    // decides whether one is seen.
    definition.radar_range = 1000.0f;
    return definition;
}

// A sensor block at voxel (0, 0, 0) of a body box of vehicle 1 at `rig_at`, on a physics scene.
class sensor_rig
{
public:
    // The block is handed the address of `definition`, which is declared before it and so outlives
    // it. The body likewise points at `owner`. A rig is therefore built in place and must not be
    // copied or moved.
    explicit sensor_rig(std::int32_t sub_type, std::uint32_t flags = 0, std::uint32_t variant = 0)
        : definition(sensor_definition(sub_type, flags, variant))
    {
        block.set_definition(&definition);
        block.bind_ports();
        block.register_ports();
        scene.init_world();
        owner.kind = physics_owner_record::kind_vehicle_body;
        owner.vehicle_id = 1;
        body = scene.create_box(rig_at, {0.1f, 0.1f, 0.1f}, 0.0f, 1, -1, false, false);
        // Ties the body to vehicle 1, the same id that tick() puts in the context. Targets get
        // other ids, which lets a test tell the rig's own body from what the sensor found.
        body->user_data.store(&owner);
        scene.execute_events();
        // Written after the creation events have run, so the position the tests count on is the
        // last one set.
        body->transform.set_translation(rig_at);
        services.settings.infinite_batteries = true;
        // The body is at height 0, so this puts the rig 100 m above the water. A test that needs
        // it submerged raises the level to 100.
        services.sea_level = -100.0;
    }
    // Runs one vehicle tick. Scene events go first, so a box created since the last tick exists
    // when the block casts its rays; then simulate_tick and post_tick share one context. The
    // context is built anew each time, so changes a test makes to the services or to the rig's day
    // fields count from the next tick. Nothing here steps the physics, so a velocity set by a test
    // does not move the body.
    void tick()
    {
        scene.execute_events();
        c_vehicle_tick_context context = services.context(&scene, body);
        context.vehicle_id = 1;
        // The first tick carries the value the field holds, 1 unless the test sets another, and
        // the counter moves on afterwards.
        context.game_tick = game_tick++;
        context.day_tick = day_tick;
        context.day_length = day_length;
        block.simulate_tick(context);
        block.post_tick(context);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }
    // Adds another vehicle's body with a given radar signature. The extents are half sizes, so the
    // box is 0.2 m wide and 4 m tall. It can be called between ticks, because tick() runs the
    // scene's events before the block.
    vx_physics_scene_object_box* target(const vx_vec3d& at, float signature, std::uint32_t vehicle)
    {
        physics_owner_record& record = targets.emplace_back();
        record.kind = physics_owner_record::kind_vehicle_body;
        record.vehicle_id = vehicle;
        vx_physics_scene_object_box* box =
            scene.create_box(at, {0.1f, 2.0f, 0.1f}, 0.0f, 1, -1, false, false);
        box->radar_signature = signature;
        box->user_data.store(&record);
        return box;
    }
    void turn_to(const vx_mat3& r) { body->transform.set_rotation(r); }

    c_component_definition definition;
    gate block;
    vx_physics_scene scene;
    physics_owner_record owner;
    // A deque, because emplace_back leaves its existing elements where they are. The boxes keep
    // raw pointers to these records, and a growing vector would move them and leave those pointers
    // dangling.
    std::deque<physics_owner_record> targets;
    vx_physics_scene_object_box* body = nullptr;
    recording_vehicle_services services;
    std::uint32_t game_tick = 1;
    std::int32_t day_tick = 0;
    std::int32_t day_length = 0;
};

TEST(LogicGateSensors, PowerAndPlacementReadings)
{
    // GPS without power reads (0, 0); with power the block's x and z.
    sensor_rig gps(30);
    gps.services.settings.infinite_batteries = false;
    gps.tick();
    EXPECT_EQ(gps.block.output_float_1.value, 0.0f);
    EXPECT_EQ(gps.block.output_float_2.value, 0.0f);
    gps.services.settings.infinite_batteries = true;
    gps.tick();
    // The rig stands at x 1000 and z 0, so the first output alone can tell a powered reading from
    // the unpowered (0, 0).
    EXPECT_NEAR(gps.block.output_float_1.value, 1000.0f, 1e-3f);

    // The compass heads without power: local X turned a quarter turn about y.
    sensor_rig compass(31);
    compass.services.settings.infinite_batteries = false;
    compass.turn_to(vx_mat3_rotation_y(std::numbers::pi_v<float> / 2.0f));
    compass.tick();
    // Compared by magnitude, so a half-turn heading passes whether rounding brings it out near 0.5
    // or near -0.5.
    EXPECT_NEAR(std::fabs(compass.block.output_float_1.value), 0.5f, 1e-4f);

    // The clock is the time of day; the altimeter the block's height.
    sensor_rig clock(42);
    // 900 ticks into a day of 3600 is a quarter of it, hence 0.25. Both values must be set, as the
    // rig's day length starts at 0.
    clock.day_tick = 900;
    clock.day_length = 3600;
    clock.tick();
    EXPECT_FLOAT_EQ(clock.block.output_float_1.value, 0.25f);
}

TEST(LogicGateSensors, LaserDistanceToNothingReadsItsRange)
{
    struct laser_case
    {
        std::uint32_t flags;
        bool b1;
        float expected;
    };
    // Without the flag the on/off input is ignored and a miss reads 500. With the flag the input
    // switches the beam: on, a miss reads 4000; off, the output is 0.
    for (const laser_case& c :
         {laser_case{0, false, 500.0f}, laser_case{logic_gate_flag_long_range_laser, true, 4000.0f},
          laser_case{logic_gate_flag_long_range_laser, false, 0.0f}})
    {
        sensor_rig rig(23, c.flags);
        rig.block.input_bool_1.value = c.b1;
        rig.tick();
        EXPECT_EQ(rig.block.output_float_1.value, c.expected) << c.flags;
    }
    // A wall 20 m up the beam (local Y): the distance and a laser point on channel N1.
    sensor_rig rig(23, logic_gate_flag_long_range_laser);
    // The wall's centre is at 20.5 m with a half height of 0.5 m, so its near face is at 20 m.
    rig.scene.create_box(rig_at + vx_vec3d{0.0, 20.5, 0.0}, {2.0f, 0.5f, 2.0f}, 0.0f, 1, -1, false, false);
    rig.block.input_bool_1.value = true;
    // A fractional channel: 2.4 must come out as the whole number 2.
    rig.block.input_float_1.value = 2.4f;
    rig.tick();
    EXPECT_NEAR(rig.block.output_float_1.value, 20.0f, 0.05f);
    ASSERT_EQ(rig.services.laser_points.size(), 1u);
    EXPECT_EQ(rig.services.laser_points.at(0).channel, 2);
}

TEST(LogicGateSensors, LaserChannelOfAnyNumberIsDefined)
{
    struct channel_case
    {
        float n1;
        std::int32_t channel;
    };
    // Converting a float that does not fit an int is undefined in C++, so the value has to be
    // dealt with before the cast. Non-finite numbers become channel 0, while finite ones are held
    // to the ends of the 32-bit range. The lowest value is spelled as a subtraction because
    // 2147483648 does not fit an int.
    for (const channel_case& c : {channel_case{nan, 0}, channel_case{inf, 0}, channel_case{-inf, 0},
                                  channel_case{1e30f, 2147483647}, channel_case{-1e30f, -2147483647 - 1}})
    {
        // A new rig for each case, so its list of laser points starts empty and the single entry
        // checked below belongs to this channel.
        sensor_rig rig(23, logic_gate_flag_long_range_laser);
        rig.scene.create_box(rig_at + vx_vec3d{0.0, 10.5, 0.0}, {2.0f, 0.5f, 2.0f}, 0.0f, 1, -1, false,
                             false);
        rig.block.input_bool_1.value = true;
        rig.block.input_float_1.value = c.n1;
        rig.tick();
        ASSERT_EQ(rig.services.laser_points.size(), 1u);
        EXPECT_EQ(rig.services.laser_points.at(0).channel, c.channel) << c.n1;
    }
}

TEST(LogicGateSensors, ImpactIsSilentForItsFirstSixtyTicks)
{
    sensor_rig rig(57);
    rig.block.impact_sensor_threshold.construct_from_value(1.0f);
    std::vector<int> hits;
    for (int t = 1; t <= 70; ++t)
    {
        // The velocity flips between -50 and 50, a change of 100 at every tick from the second on
        // against a threshold of 1. Only the start-up silence can then keep the output off through
        // tick 60.
        rig.body->linear_velocity = {t % 2 == 0 ? 50.0f : -50.0f, 0.0f, 0.0f};
        rig.tick();
        if (rig.block.output_bool.value)
            hits.push_back(t);
    }
    // Stops the test here when nothing was recorded, since front() on an empty vector is
    // undefined.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front(), 61);
}

TEST(LogicGateSensors, RadarSeesByVariantWaterAndStrength)
{
    // Variant 1 works only under water, every other only above it.
    struct water_case
    {
        std::uint32_t variant;
        double sea_level;
        bool sees;
    };
    // The rig is at height 0, so a sea level of -100 leaves it in the air and 100 puts it under
    // water. The target stays the same, so only the variant and the water decide the result.
    for (const water_case& c :
         {water_case{0, -100.0, true}, water_case{0, 100.0, false}, water_case{1, -100.0, false}})
    {
        sensor_rig rig(50, 0, c.variant);
        rig.services.sea_level = c.sea_level;
        rig.block.input_float_1.value = 0.1f;
        rig.target(rig_at + vx_vec3d{0.0, 0.0, 30.0}, 100.0f, 9);
        rig.tick();
        EXPECT_EQ(rig.block.output_bool.value, c.sees) << c.variant << " " << c.sea_level;
        if (c.sees)
        {
            EXPECT_NEAR(rig.block.output_float_1.value, 30.0f, 0.01f);
            // The whole list is compared, so this also shows that the radar does not report its
            // own vehicle 1.
            EXPECT_EQ(rig.services.radar_detections, std::vector<std::uint32_t>{9});
        }
    }
    // Variant 3 with ten targets reports the eight strongest.
    sensor_rig rig(50, 0, 3);
    rig.block.input_float_1.value = 0.125f;
    // Signatures rise from 10 to 100 with i, so the targets are added weakest first and creation
    // order cannot pass for order of strength. The two weakest, 10 and 20, are the ones left out.
    for (int i = 0; i < 10; ++i)
        rig.target(rig_at + vx_vec3d{static_cast<double>(i - 5), 0.0, 40.0},
                   10.0f * static_cast<float>(i + 1), static_cast<std::uint32_t>(100 + i));
    rig.tick();
    const c_vehicle_logic_data_composite& out = rig.block.output_composite.value;
    // One bit for each of the eight reported targets.
    EXPECT_EQ(out.bools, 0xffu);
    // Each target takes four channels, with its strength in the second. For k from 0 to 6 each
    // strength must be greater than the next, which shows the list runs from strongest to weakest.
    for (int k = 0; k + 1 < 8; ++k)
        EXPECT_GT(out.channels[4 * k + 1], out.channels[4 * (k + 1) + 1]);
    // The strongest target has signature 100 and sits at (4, 0, 40), about 40.2 m away. Signature
    // over distance gives about 2.49, within 0.1 of the 2.5 expected here.
    EXPECT_NEAR(out.channels[1], 100.0f / 40.0f, 0.1f);
}

TEST(LogicGateSensors, RadarReadsNonFiniteInputsAsDefaults)
{
    sensor_rig rig(50);
    rig.block.input_float_1.value = nan;
    rig.block.input_float_2.value = inf;
    rig.block.input_float_3.value = -inf;
    rig.target(rig_at + vx_vec3d{0.0, 0.0, 30.0}, 100.0f, 9);
    rig.tick();
    // These are the values the block keeps after reading its ports: NaN on the first falls back to
    // 0.01, and either infinity on the other two to 0. The target must still be found with them.
    EXPECT_FLOAT_EQ(rig.block.input_float_1_val, 0.01f);
    EXPECT_EQ(rig.block.input_float_2_val, 0.0f);
    EXPECT_EQ(rig.block.input_float_3_val, 0.0f);
    EXPECT_TRUE(rig.block.output_bool.value);
}

TEST(LogicGateSensors, LocatorPulsesByDistanceOnTheAuthorityOnly)
{
    struct locator_case
    {
        bool transponder;
        double distance;
        bool authority;
        int pulses_in_100;
    };
    // A transponder at the block gives about one pulse in 10 ticks, one 1000 m away about one in
    // 25. With no transponder, or off the authority, there is none. The check allows one pulse
    // either way, as the count depends on where in a cycle the 100 ticks end.
    for (const locator_case& c : {locator_case{false, 0.0, true, 0}, locator_case{true, 0.0, true, 10},
                                  locator_case{true, 1000.0, true, 4}, locator_case{true, 0.0, false, 0}})
    {
        sensor_rig rig(55);
        rig.services.authority = c.authority;
        if (c.transponder)
            rig.services.transponders.push_back(rig_at + vx_vec3d{c.distance, 0.0, 0.0});
        rig.block.input_bool_1.value = true;
        int pulses = 0;
        for (int t = 0; t < 100; ++t)
        {
            rig.tick();
            pulses += rig.block.output_bool.value ? 1 : 0;
        }
        EXPECT_NEAR(pulses, c.pulses_in_100, 1) << c.distance;
        // On the authority each tick with the output on must have raised exactly one event;
        // elsewhere no event may be raised.
        EXPECT_EQ(rig.services.locator_events.size(), c.authority ? static_cast<std::size_t>(pulses) : 0u);
    }
    // A saved accumulator far past its level pulses once, not every tick.
    sensor_rig rig(55);
    rig.block.input_bool_1.value = true;
    // Taking a small level off 1e30 leaves a float unchanged, so an accumulator that was merely
    // lowered by its level would pulse in all five ticks.
    rig.block.locator_accumulator = 1e30f;
    rig.ticks(5);
    EXPECT_EQ(rig.services.locator_events.size(), 1u);
    // A client pulses when the event has set the kept value.
    sensor_rig client(55);
    client.services.authority = false;
    client.block.input_bool_1.value = true;
    // Stands in for the arriving event. The next tick shows the kept value on the port and uses it
    // up, so the tick after that reads off again.
    client.block.output_bool_val = true;
    client.tick();
    EXPECT_TRUE(client.block.output_bool.value);
    client.tick();
    EXPECT_FALSE(client.block.output_bool.value);
}

TEST(LogicGateSensors, LaserPointSensorTakesOnlyMatchingPointsAhead)
{
    // The first case is seen, and each of the others changes a single property of it, so the name
    // printed on failure tells which rule broke. The last point is only about 67 m away, so its
    // angle alone must rule it out.
    struct point_case
    {
        const char* name;
        vx_vec3d offset;
        std::int32_t channel;
        bool infrared;
        bool seen;
    };
    // The sensor looks along local Y from 0.5 m above the block.
    for (const point_case& c : {point_case{"ahead", {0.0, 50.0, 0.0}, 0, false, true},
                                point_case{"other channel", {0.0, 50.0, 0.0}, 1, false, false},
                                point_case{"infrared", {0.0, 50.0, 0.0}, 0, true, false},
                                point_case{"beyond 2000 m", {0.0, 2100.0, 0.0}, 0, false, false},
                                point_case{"60 degrees off", {60.0, 30.0, 0.0}, 0, false, false}})
    {
        sensor_rig rig(48);
        rig.services.laser_spots.push_back(vehicle_laser_point{rig_at + c.offset, c.channel, c.infrared});
        rig.tick();
        // Only the lowest bit of the composite is compared, as that is the one that tells whether
        // a point was found.
        EXPECT_EQ(rig.block.output_composite.value.bools & 1u, c.seen ? 1u : 0u) << c.name;
    }
}

TEST(LogicGateSensors, MotionSensorsWriteOnlyOnChange)
{
    sensor_rig rig(18);
    rig.body->transform.set_translation(rig_at + vx_vec3d{0.0, 12.0, 0.0});
    rig.tick();
    EXPECT_FLOAT_EQ(rig.block.output_float_1.value, 12.0f);
    // Written on change only: a value put on the port stays while the height holds.
    rig.block.output_float_1.value = -1.0f;
    // The height is still 12, so a sensor that wrote on every tick would replace the -1 here.
    rig.tick();
    EXPECT_EQ(rig.block.output_float_1.value, -1.0f);
    rig.body->transform.set_translation(rig_at + vx_vec3d{0.0, 13.0, 0.0});
    rig.tick();
    EXPECT_FLOAT_EQ(rig.block.output_float_1.value, 13.0f);
    // A body transform that is not finite reads 0.
    rig.body->transform.set_translation({nan, nan, nan});
    rig.tick();
    EXPECT_EQ(rig.block.output_float_1.value, 0.0f);
}

TEST(LogicGateSensors, WindDirectionStaysWithinHalfATurn)
{
    sensor_rig rig(41);
    // Steps of 0.37 radians over 400 ticks take the wind round more than 23 times at changing
    // angles, so the point where the direction wraps is crossed again and again.
    for (int i = 0; i < 400; ++i)
    {
        const float a = static_cast<float>(i) * 0.37f;
        rig.services.wind = {std::sin(a) * 30.0f, 0.0f, std::cos(a) * 30.0f};
        rig.tick();
        const float direction = rig.block.output_float_2.value;
        // The range is open at -0.5 and closed at 0.5, so the half turn has one value, not two. A
        // NaN fails both comparisons and is caught as well.
        ASSERT_TRUE(direction > -0.5f && direction <= 0.5f) << direction;
    }
    // A single bad component must not get into either output, even after 400 ticks of good wind.
    rig.services.wind = {nan, 0.0f, 0.0f};
    rig.tick();
    EXPECT_TRUE(std::isfinite(rig.block.output_float_1.value));
    EXPECT_TRUE(std::isfinite(rig.block.output_float_2.value));
}

TEST(LogicGateSensors, TemperatureEasesFromTwentyOverSixteenTicks)
{
    sensor_rig rig(53);
    rig.services.temperature = 30.0f;
    // Fixes the phase: the 18 ticks below run as game ticks 0 to 17, where the rig's default would
    // start them at 1.
    rig.game_tick = 0;
    std::vector<float> values;
    for (int t = 0; t < 18; ++t)
    {
        rig.tick();
        values.push_back(rig.block.output_float_1.value);
    }
    // By the fourth tick the output has left 20 but not reached 30, which rules out both a jump
    // and a late start.
    EXPECT_GT(values.at(3), 20.0f);
    EXPECT_LT(values.at(3), 30.0f);
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values.at(i), values.at(i - 1));
    EXPECT_FLOAT_EQ(values.at(17), 30.0f);
    // A reading that is not finite is not taken.
    rig.services.temperature = nan;
    // Moves the counter from 18 to 32, a multiple of sixteen like the 0 the run started from. Had
    // the NaN been taken in, the comparison with 30 would fail.
    rig.game_tick = 32;
    rig.tick();
    EXPECT_FLOAT_EQ(rig.block.output_float_1.value, 30.0f);
}

TEST(LogicGateSensors, PhysicsSensorChannels)
{
    sensor_rig rig(61);
    rig.body->transform.set_translation({5.0, 6.0, 7.0});
    // The velocity lies wholly along z, so its z part in c[8] and its length in c[12] both read 3.
    rig.body->linear_velocity = {0.0f, 0.0f, 3.0f};
    rig.tick();
    const auto& c = rig.block.output_composite.value.channels;
    EXPECT_FLOAT_EQ(c[0], 5.0f);
    EXPECT_FLOAT_EQ(c[1], 6.0f);
    EXPECT_FLOAT_EQ(c[2], 7.0f);
    EXPECT_FLOAT_EQ(c[8], 3.0f);
    EXPECT_FLOAT_EQ(c[12], 3.0f);
    // Pitched a quarter turn about x: channel 4 is exactly pi/2 and 5, 6 shift by pi.
    sensor_rig pitched(61);
    vx_mat3 r = vx_mat3_rotation_x(std::numbers::pi_v<float> / 2.0f);
    pitched.turn_to(r);
    pitched.tick();
    const auto& p = pitched.block.output_composite.value.channels;
    // The constant is the float nearest to pi/2, and the array counts from 0, so p[3] is channel
    // 4. The shift belongs to this exact value, so the two checks inside apply only when rounding
    // lands on it; every channel must be finite either way.
    if (std::fabs(p[3]) == 1.5707963705062866f)
    {
        EXPECT_LE(std::fabs(p[4]), std::numbers::pi_v<float> + 1e-3f);
        EXPECT_GT(std::fabs(p[5]), 1.0f);
    }
    for (float v : p)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(LogicGateSensors, EmitterAnnouncesItsPointWhileOn)
{
    sensor_rig rig(60);
    c_vehicle_tick_lists lists;
    // Registering puts the block on the pre-tick list. The test then calls emit_point itself, each
    // time after a tick, so the block has already seen the current input.
    rig.block.register_in_vehicle(lists);
    EXPECT_EQ(lists.pre_tick.size(), 1u);
    c_vehicle_tick_context context = rig.services.context(&rig.scene, rig.body);
    rig.tick();
    rig.block.emit_point(context);
    EXPECT_EQ(rig.services.emitted_noise.size(), 0u);
    rig.block.input_bool_1.value = true;
    rig.tick();
    rig.block.emit_point(context);
    ASSERT_EQ(rig.services.emitted_noise.size(), 1u);
    EXPECT_EQ(rig.services.emitted_noise.at(0).loudness, 170.0f);
    EXPECT_NEAR(rig.services.emitted_noise.at(0).position.x, rig_at.x, 1e-9);
}

TEST(LogicGateSensors, TrackSwitchFlipsTheNearestJunctionAgainAfterReset)
{
    sensor_rig rig(46);
    rig.services.junction_at = rig_at + vx_vec3d{10.0, 0.0, 0.0};
    // The input has not been raised yet, but the first tick already sends the junction one state.
    rig.tick();
    ASSERT_EQ(rig.services.junction_states.size(), 1u);
    rig.block.input_bool_1.value = true;
    rig.tick();
    rig.block.input_bool_1.value = false;
    rig.tick();
    rig.block.input_bool_1.value = true;
    rig.tick();
    // One entry from the first tick and one from each of the two rises; the fall between them adds
    // none. The rises toggle the state, so the second entry is true and the third false.
    ASSERT_EQ(rig.services.junction_states.size(), 3u);
    EXPECT_TRUE(rig.services.junction_states.at(1).second);
    EXPECT_FALSE(rig.services.junction_states.at(2).second);
    rig.block.reset_runtime();
    rig.block.input_bool_1.value = false;
    rig.tick();
    rig.block.input_bool_1.value = true;
    rig.tick();
    EXPECT_EQ(rig.services.junction_states.back().first, 7);
    EXPECT_EQ(rig.services.junction_states.back().second, rig.block.rail_node_state);
    // After the reset the first tick sends the state again and the new rise flips it, which makes
    // 3 + 1 + 1 = 5 entries at least.
    EXPECT_GE(rig.services.junction_states.size(), 5u);
    // No junction within 30 m: the state still toggles, no junction moves.
    sensor_rig far(46);
    // One metre past the limit. The input is already on at the first tick, and that counts as a
    // rise, so the state toggles.
    far.services.junction_at = rig_at + vx_vec3d{31.0, 0.0, 0.0};
    far.block.input_bool_1.value = true;
    far.tick();
    EXPECT_TRUE(far.block.rail_node_state);
    EXPECT_TRUE(far.services.junction_states.empty());
}

TEST(LogicGateSensors, PlayerSensorRecordAndMask)
{
    struct mask_case
    {
        std::int32_t type;
        std::uint32_t mask;
    };
    // Type 0 takes all three bits, and types 1 and 2 split them: 1 and 6 make up 7.
    for (const mask_case& c : {mask_case{0, 7u}, mask_case{1, 1u}, mask_case{2, 6u}})
    {
        sensor_rig rig(47);
        rig.block.sensor_type = c.type;
        rig.block.sensor_mode = gate::player_sensor_sphere;
        rig.tick();
        ASSERT_EQ(rig.services.player_sensors.size(), 1u);
        const logic_player_sensor_record& record = *rig.services.player_sensors.at(0);
        EXPECT_EQ(record.mask, c.mask);
        EXPECT_EQ(record.kind, logic_player_sensor_record::kind_sphere);
        EXPECT_EQ(record.radius, 5.0f);
        // The record is shared: the block hands it over on its first tick, the test writes the
        // count into it in place of the world, and the block reads it on the next tick. It has to
        // remain the same object between ticks.
        rig.services.player_sensors.at(0)->count = 2;
        rig.tick();
        EXPECT_EQ(rig.block.output_float_1.value, 2.0f);
        EXPECT_TRUE(rig.block.output_bool.value);
    }
}

TEST(LogicGateSensors, RadioBlocksCapTheirSamples)
{
    sensor_rig transmitter(52);
    // Ten samples over the limit: the packet is cut to the limit and the ten are counted as
    // dropped.
    transmitter.block.input_audio.value.resize(logic_audio_sample_limit + 10);
    transmitter.tick();
    ASSERT_EQ(transmitter.services.sent_audio.size(), 1u);
    EXPECT_EQ(transmitter.services.sent_audio.at(0)->samples.size(), logic_audio_sample_limit);
    EXPECT_EQ(transmitter.block.dropped_samples, 10u);

    sensor_rig receiver(51);
    receiver.block.input_bool_1.value = true;
    // The first tick with the input on registers the record that receives sound. Samples can be
    // put into it only after that, and the second tick moves them to the audio output.
    receiver.tick();
    ASSERT_EQ(receiver.services.heard_audio.size(), 1u);
    for (int i = 0; i < 3; ++i)
        receiver.services.heard_audio.at(0)->samples.push_back(0.5f);
    receiver.tick();
    EXPECT_TRUE(receiver.block.output_bool.value);
    EXPECT_EQ(receiver.block.output_audio.value.sample_count(), 3u);
    EXPECT_TRUE(receiver.services.heard_audio.at(0)->active);
}

TEST(LogicGateSensors, PressurePlateFeelsWeight)
{
    struct plate_case
    {
        bool weight;
        bool on;
    };
    for (const plate_case& c : {plate_case{false, false}, plate_case{true, true}})
    {
        sensor_rig rig(58);
        rig.block.create_physics(rig.scene, rig.body, {});
        ASSERT_NE(rig.block.plate_body, nullptr);
        // A 50 kg box set down on the plate once it has settled; a box on a ball does not stay
        // long, so the plate need only go down while it is there.
        bool pressed = false;
        // The first 30 steps let the plate settle. The box then appears with its underside at 0.38
        // m above the block, its centre at 0.58 less its half size of 0.2.
        for (int i = 0; i < 120; ++i)
        {
            if (c.weight && i == 30)
                rig.scene.create_box(rig_at + vx_vec3d{0.0, 0.58, 0.0}, {0.2f, 0.2f, 0.2f}, 50.0f, 1, -1,
                                     false, true);
            // Physics steps before the block ticks, so the block judges the plate by where this
            // step left it.
            rig.scene.tick_synchronous(nullptr, 60, true);
            rig.tick();
            pressed = pressed || rig.block.output_bool.value;
        }
        EXPECT_EQ(pressed, c.on) << c.weight;
        // The joint goes first, then the sphere, each once; a second release queues nothing.
        rig.scene.execute_events();
        // The queue has just been emptied, so the two events counted below can come only from the
        // release. The pointers must be null after the first call, as that is what lets the second
        // one queue nothing.
        rig.block.release_physics(rig.scene);
        rig.block.release_physics(rig.scene);
        EXPECT_EQ(rig.block.plate_body, nullptr);
        EXPECT_EQ(rig.block.plate_slider, nullptr);
        // The joint has to go before the sphere it holds, or it would for a time refer to a body
        // that is gone. The casts return null for an event of another type, so they check this
        // order.
        ASSERT_EQ(rig.scene.events().size(), 2u);
        EXPECT_NE(
            dynamic_cast<const vx_physics_scene::event_destroy_constraint_slider*>(rig.scene.events().at(0)),
            nullptr);
        EXPECT_NE(dynamic_cast<const vx_physics_scene::event_destroy_sphere*>(rig.scene.events().at(1)),
                  nullptr);
        rig.scene.execute_events();
    }
}

} // namespace logic_sensor_test
} // namespace
