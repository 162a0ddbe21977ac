/*
 * Exercises the fixed lamp and the swinging lamp through a small rig that wires one part to a
 * definition, a charge network and recorded services. Tests set inputs, damage or definition
 * fields on the rig, then either tick the part or call one of its update methods, and compare the
 * public state with values worked out by hand. The groups run from switching, aiming and error
 * text through the render transform and bounds to the motor and the saved record. Definition
 * fields must be set before the call that reads them, because the part works through a pointer to
 * the rig's definition.
 */
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/c_scene_vehicle_component_light_dynamic.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/component_flicker.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/testing/test_sound_binding.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace
{

// Shared by lamp_write and lamp_read, so a record is read back under the same flags it was written
// with.
constexpr std::uint32_t lamp_record_flags = 1u | 4u;
constexpr float lamp_half_pi = 1.5707964f;
constexpr float lamp_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float lamp_inf = std::numeric_limits<float>::infinity();

// Builds the definition for both lamp kinds. Type 11 gets one more input, the number that sets its
// angle. The range of a quarter turn each way means that an angle input of -1 stands for -pi/2 and
// +1 for +pi/2, which the motor test relies on.
std::unique_ptr<c_component_definition> lamp_definition(std::int32_t type, std::uint32_t flags)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(type, flags);
    builder.file_name("lamp_test")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "On")
        .logic_node({0, 0, 0}, m::input, t::composite, 0, "Aim")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Electric");
    if (type == 11)
        builder.logic_node({0, 0, 0}, m::input, t::number, 0, "Angle");
    auto definition = std::make_unique<c_component_definition>(builder.take());
    definition->dynamic_min_rotation = -lamp_half_pi;
    definition->dynamic_max_rotation = lamp_half_pi;
    return definition;
}

// A lamp of the class on a network with a full store, bound and registered.
template <class Lamp>
struct lamp_rig
{
    // The plain lamp class gets definition type 10, and another class gets 11. The definition goes
    // in before the ports are bound, since the ports come from its logic nodes. The network is
    // handed the addresses of the slot and the store, so a rig has to stay where it was
    // constructed.
    explicit lamp_rig(std::uint32_t flags = 0, const vx_vec3i& voxel = {0, 0, 0})
        : definition(lamp_definition(std::is_same_v<Lamp, c_scene_vehicle_component_light> ? 10 : 11, flags))
    {
        part.voxel_position = voxel;
        part.set_definition(definition.get());
        part.bind_ports();
        part.register_ports();
        network.add_slot(&part.electric);
        network.store = &store;
        part.electric.charge_fraction = 1.0f;
    }
    // Sets the slot's charge fraction by hand before the part runs, so a test chooses the power of
    // each tick directly: 1 is full power and 0 is none. The context is fetched anew for each
    // tick.
    void tick(float level = 1.0f)
    {
        part.electric.charge_fraction = level;
        c_vehicle_tick_context context = services.context();
        part.simulate_tick(context);
    }

    // Declared ahead of the part, which holds a raw pointer to it. Members are destroyed in
    // reverse order, so the definition outlives the part.
    std::unique_ptr<c_component_definition> definition;
    Lamp part;
    recording_vehicle_services services;
    // The charge has to last through the longest lit run, 45 ticks in the switching test, because
    // each lit tick there must still lower it.
    c_vehicle_charge_store store{10.0f, 10.0f};
    c_vehicle_link_network network;
};

template <class Lamp>
vx_array<std::uint8_t> lamp_write(e_archive_mode mode, Lamp& part)
{
    return component_test::write_record(mode, part, lamp_record_flags);
}

template <class Lamp>
bool lamp_read(e_archive_mode mode, const vx_array<std::uint8_t>& input, Lamp& part)
{
    return component_test::read_record(mode, input, part, lamp_record_flags);
}

// The path lies inside the source tree, so a seed that is written afresh replaces the checked-in
// one. The name is given without its extension.
std::string lamp_seed_path(const char* name)
{
    return std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" + name + ".bin";
}

// ---- switching, flicker, power ------------------------------------------------------------------

TEST(LightComponent, SwitchesFlickersAndDrawsOnlyWhileLit)
{
    struct lamp_case
    {
        const char* name;
        std::uint32_t damage;
        bool input;
        // Ticks 1.. that are lit, as a string of '1' and '0'.
        std::string lit;
    };
    // Voxel (0, 0, 0): phase 4, lit while the counter runs 1-9, dark 10-35, restart at 35.
    const std::string flicker = std::string(9, '1') + std::string(26, '0') + std::string(9, '1') + "0";
    // Damage 0 leaves the lamp steady, 1 makes it flicker and 2 keeps it dark whatever the input
    // says. The flicker string covers 9 + 26 + 9 + 1 = 45 ticks, one full period of 35 and the
    // start of the next, so a restart that is off by one tick shows up.
    const lamp_case cases[] = {
        {"intact and on", 0, true, std::string(45, '1')},
        {"intact and off", 0, false, std::string(45, '0')},
        {"flickering", 1, true, flicker},
        {"flickering but off", 1, false, std::string(45, '0')},
        {"destroyed", 2, true, std::string(45, '0')},
    };
    for (const lamp_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lamp_rig<c_scene_vehicle_component_light> rig;
        // The flicker string holds for phase 4 alone. If the phase changes, this stops the test
        // here instead of giving a puzzling mismatch of strings.
        ASSERT_EQ(rig.part.flicker_phase, 4u);
        rig.part.damage = c.damage;
        rig.part.input_on_off.value = c.input;
        std::string seen;
        for (std::size_t i = 0; i < c.lit.size(); ++i)
        {
            // Taken before the tick so that the drop in charge can be matched with is_on: a lit
            // tick must draw from the store and a dark one must not, including the dark stretch of
            // a flicker.
            const float before = rig.store.charge;
            rig.tick();
            seen += rig.part.is_on ? '1' : '0';
            EXPECT_EQ(rig.store.charge < before, rig.part.is_on) << "tick " << i + 1;
        }
        EXPECT_EQ(seen, c.lit);
    }
}

TEST(LightComponent, FlickerPhaseIsSharedAndUnsigned)
{
    struct phase_case
    {
        vx_vec3i voxel;
        std::uint32_t phase;
    };
    // Negative voxels are here because a signed remainder could come out negative. The part's
    // stored phase and the free function are both checked, so they can't drift apart.
    const phase_case cases[] = {{{0, 0, 0}, 4u}, {{8, 0, 0}, 0u}, {{-5000, 0, 0}, 0u}, {{-1, -1, -1}, 3u}};
    for (const phase_case& c : cases)
    {
        lamp_rig<c_scene_vehicle_component_light> rig(0, c.voxel);
        EXPECT_EQ(rig.part.flicker_phase, c.phase);
        EXPECT_EQ(component_flicker_phase(c.voxel), c.phase);
    }
}

TEST(LightComponent, AimFollowsChannelsOneAndTwoClampedAndFinite)
{
    struct aim_case
    {
        const char* name;
        float a;
        float b;
        std::uint32_t damage;
        vx_vec2 expected;
    };
    // Finite values are clamped to -1..1, even 1e30, while NaN and infinity become 0 and are not
    // clamped to an end. With damage the inputs are ignored and the old pivot stays.
    const aim_case cases[] = {
        {"clamped", 3.0f, -2.0f, 0, {1.0f, -1.0f}},
        {"inside", 0.25f, -0.5f, 0, {0.25f, -0.5f}},
        {"non-finite counts as 0", lamp_nan, lamp_inf, 0, {0.0f, 0.0f}},
        {"huge", 1e30f, -1e30f, 0, {1.0f, -1.0f}},
        {"damaged keeps its aim", 0.5f, 0.5f, 1, {0.1f, 0.2f}},
    };
    for (const aim_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lamp_rig<c_scene_vehicle_component_light> rig(c_scene_vehicle_component_light::flag_aim);
        // A start value that is neither 0 nor one of the inputs, so that the damaged case can tell
        // a kept aim from one that was reset or recomputed.
        rig.part.pivot = {0.1f, 0.2f};
        rig.part.damage = c.damage;
        rig.part.input_composite.value.channels[0] = c.a;
        rig.part.input_composite.value.channels[1] = c.b;
        rig.part.update_aim();
        EXPECT_FLOAT_EQ(rig.part.pivot.x, c.expected.x);
        EXPECT_FLOAT_EQ(rig.part.pivot.y, c.expected.y);
    }
    // Without the flag the lamp is never aimed.
    lamp_rig<c_scene_vehicle_component_light> fixed;
    fixed.part.input_composite.value.channels[0] = 1.0f;
    fixed.part.update_aim();
    EXPECT_EQ(fixed.part.pivot.x, 0.0f);
}

TEST(LightComponent, ErrorLinesNameTheUnwiredPorts)
{
    // The definition has no flags here, so the unwired "Aim" input is not reported. The lines are
    // joined by a newline with none at the end, electric first.
    lamp_rig<c_scene_vehicle_component_light> rig;
    EXPECT_TRUE(rig.part.has_error());
    EXPECT_EQ(std::string(rig.part.error_lines().c_str()), "Electric not connected\nMissing On/Off");
    rig.part.electric.editor_connected = 1;
    rig.part.input_on_off.editor_connected = 1;
    EXPECT_FALSE(rig.part.has_error());
    EXPECT_EQ(rig.part.error_lines().length(), 0u);
}

// ---- the renderer's transform and bounds ---------------------------------------------------------

// A quarter turn about z: x to y, y to -x.
vx_mat3i quarter_turn_z()
{
    // Elements are stored column by column: 0 to 2 hold the image of x and 3 to 5 the image of y.
    // Elements not set here keep their default, which has to be the identity for z to stay put.
    vx_mat3i o;
    o.m[0] = 0;
    o.m[1] = 1;
    o.m[3] = -1;
    o.m[4] = 0;
    return o;
}

// Variant 2 of a definition as its build leaves it: y mirrored in the place, forward and part matrix.
void mirror_lamp_in_y(c_component_definition& definition)
{
    // Bit 2 of the flags stands for y. This negates the values it finds, so a test must set
    // light_position first; assigning it afterwards would lose the mirroring.
    definition.mirror_flags = 2;
    definition.part_matrix.at(1, 1) = -1.0f;
    definition.light_position.y = -definition.light_position.y;
    definition.light_forward.y = -definition.light_forward.y;
}

// Compares by column, since each column is the world direction of one lamp axis and a failure then
// names the axis. The tolerance absorbs float rounding and the eight digits given for h.
void expect_frame(const vx_mat4d& m, const vx_vec3d (&columns)[3], const vx_vec3d& translation)
{
    for (int c = 0; c < 3; ++c)
    {
        const vx_vec3d got = m.column3(c);
        EXPECT_NEAR(got.x, columns[c].x, 1e-6) << "column " << c;
        EXPECT_NEAR(got.y, columns[c].y, 1e-6) << "column " << c;
        EXPECT_NEAR(got.z, columns[c].z, 1e-6) << "column " << c;
    }
    EXPECT_NEAR(m.translation().x, translation.x, 1e-6);
    EXPECT_NEAR(m.translation().y, translation.y, 1e-6);
    EXPECT_NEAR(m.translation().z, translation.z, 1e-6);
}

// Used by both transform tests. The swinging lamp's test does not read aim_x and leaves it 0.
struct transform_case
{
    const char* name;
    bool mirrored;
    float aim_x;
    vx_vec3d columns[3];
    vx_vec3d translation;
};

TEST(LightComponent, TransformPlacesTurnsMirrorsAndAimsTheBeam)
{
    // Body at (10, 20, 30); the lamp at voxel (4, 0, 0) turned a quarter about z, "light_position"
    // (0, 2, 0), forward +y. Columns of the expected 3x3; the beam is the third.
    constexpr double h = 0.70710678;
    // A voxel is 0.25 units wide. Voxel 4 puts the part at x = 10 + 1 = 11, and the place (0, 2,
    // 0) turns into (-2, 0, 0), or -0.5, giving 10.5. Mirrored, it turns into (2, 0, 0) and gives
    // 11.5. A full aim of 1 is 45 degrees, which swings the beam from -x halfway towards the
    // lamp's own x, here world +y.
    const transform_case cases[] = {
        {"unmirrored: beam along the turned +y",
         false,
         0.0f,
         {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
         {10.5, 20, 30}},
        {"y mirrored: place and beam mirrored once",
         true,
         0.0f,
         {{0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
         {11.5, 20, 30}},
        {"aimed right: 45 degrees about the lamp's y",
         false,
         1.0f,
         {{h, h, 0}, {0, 0, -1}, {-h, h, 0}},
         {10.5, 20, 30}},
    };
    for (const transform_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lamp_rig<c_scene_vehicle_component_light> rig(c_scene_vehicle_component_light::flag_aim, {4, 0, 0});
        rig.definition->light_position = {0, 2, 0};
        if (c.mirrored)
            mirror_lamp_in_y(*rig.definition);
        rig.part.orientation = quarter_turn_z();
        // Only the input is set; neither update_aim nor a tick is called. The aimed case therefore
        // needs update_light_transform to take in the aim itself.
        rig.part.input_composite.value.channels[0] = c.aim_x;
        vx_mat4d body;
        body.set_translation({10.0, 20.0, 30.0});
        // A first update at the identity gives the second one something to move into
        // transform_previous. The two body positions differ, so a previous transform that was
        // overwritten too early would be noticed.
        rig.part.update_light_transform(vx_mat4d());
        const vx_mat4d first = rig.part.transform_current;
        rig.part.update_light_transform(body);
        expect_frame(rig.part.transform_current, c.columns, c.translation);
        EXPECT_EQ(rig.part.transform_previous, first);
    }
}

TEST(LightDynamicComponent, TransformSwingsTheLampAboutItsAxis)
{
    // Voxel (4, 0, 0) turned a quarter about z, "light_position" (2, 0, 0), axis +y, rotation pi/2
    // (negated on the y-mirrored variant).
    const transform_case cases[] = {
        {"unmirrored", false, 0.0f, {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {11, 20, 29.5}},
        {"y mirrored", true, 0.0f, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {11, 20, 30.5}},
    };
    for (const transform_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lamp_rig<c_scene_vehicle_component_light_dynamic> rig(0, {4, 0, 0});
        rig.definition->light_position = {2, 0, 0};
        if (c.mirrored)
            mirror_lamp_in_y(*rig.definition);
        rig.part.orientation = quarter_turn_z();
        rig.part.rotation = lamp_half_pi;
        vx_mat4d body;
        body.set_translation({10.0, 20.0, 30.0});
        rig.part.update_light_transform(body);
        expect_frame(rig.part.transform_current, c.columns, c.translation);
    }
    // At rotation 0 the swing is nothing: the plain lamp's transform.
    lamp_rig<c_scene_vehicle_component_light_dynamic> still(0, {4, 0, 0});
    lamp_rig<c_scene_vehicle_component_light> plain(0, {4, 0, 0});
    still.part.rotation = 0.0f;
    still.part.update_light_transform(vx_mat4d());
    plain.part.update_light_transform(vx_mat4d());
    // Compared exactly, without a tolerance: a swing of 0 must not bring in even a rounding
    // difference.
    EXPECT_EQ(still.part.transform_current, plain.part.transform_current);
}

TEST(LightDynamicComponent, SwingAngleFollowsTheMirrorFlags)
{
    struct swing_case
    {
        vx_vec3 axis;
        std::uint8_t mirror;
        float expected;
    };
    // Flag bits are 1 for x, 2 for y and 4 for z. About +z, the x flag turns 0.5 into -0.5 - pi,
    // while the z flag changes nothing. With flags 3 the y flag reverses the sign once more but
    // the half turn remains, hence 0.5 - pi. About +y, flags 5 have no effect because the cross
    // product is zero.
    constexpr float pi = 3.1415927f;
    // cross(axis, +y): +z gives -x (the x flag flips), +x gives +z (the z flag flips), +y nothing.
    const swing_case cases[] = {
        {{0, 1, 0}, 0, 0.5f},       {{0, 1, 0}, 2, -0.5f}, {{0, 1, 0}, 5, 0.5f},
        {{0, 0, 1}, 1, -0.5f - pi}, {{0, 0, 1}, 4, 0.5f},  {{0, 0, 1}, 3, 0.5f - pi},
        {{1, 0, 0}, 4, -0.5f - pi}, {{1, 0, 0}, 1, 0.5f},
    };
    for (const swing_case& c : cases)
    {
        lamp_rig<c_scene_vehicle_component_light_dynamic> rig;
        rig.definition->dynamic_rotation_axes = c.axis;
        rig.definition->mirror_flags = c.mirror;
        rig.part.rotation = 0.5f;
        EXPECT_FLOAT_EQ(rig.part.swing_angle(), c.expected)
            << c.axis.x << c.axis.y << c.axis.z << " mirror " << int(c.mirror);
    }
}

TEST(LightComponent, BoundsOfOmniSpotAndOtherTypes)
{
    // Type 0 is a sphere's box, the position plus and minus the range: 10.5 - 10 = 0.5 to 20.5 in
    // x. Type 1 reaches 20 along -x, to -9.5, and spreads 20 * 0.5 = 10 in y and z. Another type,
    // or a range that is 0 or not finite, is expected to give a default box.
    struct bounds_case
    {
        const char* name;
        std::int32_t type;
        float range;
        vx_aabbd expected;
    };
    // The unmirrored lamp above: at (10.5, 20, 30), beam -x, its x along +y and y along -z; the cone
    // of fov 2 atan(0.5) spreads half the range each way.
    const bounds_case cases[] = {
        {"omni", 0, 10.0f, {{0.5, 10, 20}, {20.5, 30, 40}}},
        {"spot", 1, 20.0f, {{-9.5, 10, 20}, {10.5, 30, 40}}},
        {"other type", 2, 10.0f, {}},
        {"range not finite", 0, lamp_inf, {}},
        {"range 0", 1, 0.0f, {}},
    };
    for (const bounds_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lamp_rig<c_scene_vehicle_component_light> rig(0, {4, 0, 0});
        rig.definition->light_position = {0, 2, 0};
        rig.definition->light_type = c.type;
        rig.definition->light_range = c.range;
        rig.definition->light_fov = 2.0f * std::atan(0.5f);
        rig.part.orientation = quarter_turn_z();
        vx_mat4d body;
        body.set_translation({10.0, 20.0, 30.0});
        // The bounds are in world space and take the lamp's place and beam from this update, so it
        // has to come before get_world_bounds.
        rig.part.update_light_transform(body);
        const vx_aabbd box = rig.part.get_world_bounds();
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(box.min[k], c.expected.min[k], 1e-4) << k;
            EXPECT_NEAR(box.max[k], c.expected.max[k], 1e-4) << k;
        }
    }
    // A new lamp reports no bounds until a tick has lit it; setting the input alone isn't what is
    // tested.
    lamp_rig<c_scene_vehicle_component_light> rig;
    EXPECT_FALSE(rig.part.has_world_bounds());
    rig.part.input_on_off.value = true;
    rig.tick();
    EXPECT_TRUE(rig.part.has_world_bounds());
}

// ---- the dynamic lamp -----------------------------------------------------------------------------

TEST(LightDynamicComponent, MotorTurnsAtMostOneHundredthScaledByPower)
{
    // The full sweep is pi / 0.01 = 314.16 steps. After 314 ticks 0.0016 is left, which tick 315
    // covers while still counting as moving; tick 316 finds nothing to do, and the lamp rests and
    // falls silent. Half power for 100 ticks gives 100 * 0.01 * 0.5 = 0.5.
    struct motor_case
    {
        const char* name;
        float level;
        int ticks;
        float expected;
        bool moving;
    };
    // From -1 to +1 over pi radians: 315 ticks at full power.
    const motor_case cases[] = {
        {"one tick short", 1.0f, 314, -lamp_half_pi + 3.14f, true},
        {"arrives", 1.0f, 315, lamp_half_pi, true},
        {"then rests", 1.0f, 316, lamp_half_pi, false},
        {"half power", 0.5f, 100, -lamp_half_pi + 0.5f, true},
        {"no power", 0.0f, 50, -lamp_half_pi, false},
    };
    for (const motor_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lamp_rig<c_scene_vehicle_component_light_dynamic> rig;
        rig.part.input_rotation = -1.0f;
        // Binding again makes the part take its starting angle from input_rotation, so the sweep
        // begins at the lower stop. The constructor's bind ran before this value was set.
        rig.part.bind_ports();
        ASSERT_FLOAT_EQ(rig.part.rotation, -lamp_half_pi);
        rig.part.number_input.value = 1.0f;
        bind_test_sound(rig.part.sound);
        for (int i = 0; i < c.ticks; ++i)
            rig.tick(c.level);
        // The tolerance must stay below 0.0016, the gap between "one tick short" and "arrives", or
        // those two cases could no longer be told apart.
        EXPECT_NEAR(rig.part.rotation, c.expected, 1e-3f);
        EXPECT_EQ(rig.part.is_moving, c.moving);
        EXPECT_EQ(rig.part.sound.is_sounding(), c.moving);
        // The volume is all or nothing: the half power case also expects 1 while the lamp turns.
        EXPECT_EQ(rig.part.sound.volume, c.moving ? 1.0f : 0.0f);
    }
}

TEST(LightDynamicComponent, NonFiniteInputHoldsTheMiddle)
{
    // NaN and both infinities count as 0, the middle, whereas a huge finite input is clamped and
    // drives the lamp to a stop.
    for (float input : {lamp_nan, lamp_inf, -lamp_inf, 1e30f, -1e30f})
    {
        lamp_rig<c_scene_vehicle_component_light_dynamic> rig;
        rig.part.reset_runtime();
        rig.part.number_input.value = input;
        // A whole sweep takes 315 ticks at full power, so 400 are enough to settle from any angle
        // within the range.
        for (int i = 0; i < 400; ++i)
            rig.tick();
        ASSERT_TRUE(std::isfinite(rig.part.rotation));
        const float expected = std::isfinite(input) ? (input > 0 ? lamp_half_pi : -lamp_half_pi) : 0.0f;
        EXPECT_NEAR(rig.part.rotation, expected, 1e-4f) << input;
    }
}

// ---- records --------------------------------------------------------------------------------------

TEST(LightRecord, RoundTripsInBothModes)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        lamp_rig<c_scene_vehicle_component_light> source(c_scene_vehicle_component_light::flag_aim);
        source.part.is_infrared = true;
        source.part.is_on = true;
        // The fractions used here are exact in binary, so they can be compared for equality even
        // after passing through XML text.
        source.part.pivot = {0.5f, -0.25f};
        source.part.damage_counter = 17;
        source.part.input_on_off.value = true;
        source.part.input_composite.value.channels[3] = 2.5f;
        const vx_array<std::uint8_t> bytes = lamp_write(mode, source.part);

        // Built with the same flag as the source, so that reader and writer agree on what an aimed
        // lamp's record holds.
        lamp_rig<c_scene_vehicle_component_light> back(c_scene_vehicle_component_light::flag_aim);
        ASSERT_TRUE(lamp_read(mode, bytes, back.part));
        EXPECT_TRUE(back.part.is_infrared);
        EXPECT_TRUE(back.part.is_on);
        EXPECT_EQ(back.part.pivot.x, 0.5f);
        EXPECT_EQ(back.part.pivot.y, -0.25f);
        EXPECT_EQ(back.part.damage_counter, 17u);
        EXPECT_TRUE(back.part.input_on_off.value);
        EXPECT_EQ(back.part.input_composite.value.channels[3], 2.5f);
    }
}

TEST(LightRecord, AimedLampCarriesTheCompositeTwiceAndReadsTheFirst)
{
    lamp_rig<c_scene_vehicle_component_light> source(c_scene_vehicle_component_light::flag_aim);
    source.part.input_composite.value.channels[0] = 0.75f;
    const vx_array<std::uint8_t> bytes = lamp_write(e_archive_mode::xml, source.part);
    const std::string text = component_test::text_of(bytes);
    const std::size_t first = text.find("<input_composite");
    ASSERT_NE(first, std::string::npos);
    // The search starts one character past the first match, so it finds a second element and not
    // the same one again.
    EXPECT_NE(text.find("<input_composite", first + 1), std::string::npos) << text;

    // Binary: a second copy that differs is read past, and what follows still reads.
    lamp_rig<c_scene_vehicle_component_light_dynamic> dynamic(c_scene_vehicle_component_light::flag_aim);
    dynamic.part.input_composite.value.channels[0] = 0.75f;
    dynamic.part.rotation = 0.5f;
    const vx_array<std::uint8_t> binary = lamp_write(e_archive_mode::binary, dynamic.part);
    lamp_rig<c_scene_vehicle_component_light_dynamic> back(c_scene_vehicle_component_light::flag_aim);
    ASSERT_TRUE(lamp_read(e_archive_mode::binary, binary, back.part));
    EXPECT_EQ(back.part.input_composite.value.channels[0], 0.75f);
    // Rotation is checked as well as the composite: a reader that consumed just one copy could
    // take bytes of the other for later fields.
    EXPECT_EQ(back.part.rotation, 0.5f);
}

TEST(LightRecord, BadValuesReadTheirDefaultsOrClamps)
{
    struct bad_case
    {
        const char* name;
        const char* attributes;
        const char* children;
        float rotation;
        float input_rotation;
        float number;
        vx_vec2 pivot;
    };
    // The attribute input_light_pivot fills number_input, not the pivot, which comes from the
    // child element. Angles, input_rotation and pivot are clamped when read, 9 to pi/2 and -4 to
    // -1, but the number input keeps a finite 7 as it is. Values that aren't finite read as 0.
    const bad_case cases[] = {
        {"absent", "", "", 0.0f, 0.0f, 0.0f, {0.0f, 0.0f}},
        {"nan",
         R"(light_rotation="nan" input_rotation="nan" input_light_pivot="nan")",
         R"(<pivot x="nan" y="inf"/>)",
         0.0f,
         0.0f,
         0.0f,
         {0.0f, 0.0f}},
        {"beyond",
         R"(light_rotation="9" input_rotation="-4" input_light_pivot="7")",
         R"(<pivot x="3" y="-5"/>)",
         lamp_half_pi,
         -1.0f,
         7.0f,
         {1.0f, -1.0f}},
        {"infinite",
         R"(light_rotation="-inf" input_rotation="inf" input_light_pivot="-inf")",
         "",
         0.0f,
         0.0f,
         0.0f,
         {0.0f, 0.0f}},
    };
    for (const bad_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lamp_rig<c_scene_vehicle_component_light_dynamic> rig(c_scene_vehicle_component_light::flag_aim);
        // Values other than the default, so the "absent" case shows that reading resets a missing
        // field and doesn't leave the old value.
        rig.part.pivot = {0.3f, 0.3f};
        rig.part.rotation = 0.3f;
        ASSERT_TRUE(
            lamp_read(e_archive_mode::xml,
                      component_test::bytes_of(std::string("<c ") + c.attributes + ">" + c.children + "</c>"),
                      rig.part));
        EXPECT_FLOAT_EQ(rig.part.rotation, c.rotation);
        // Reading sets the previous angle to the same value as the current one, so a loaded lamp
        // starts without a jump between the two.
        EXPECT_FLOAT_EQ(rig.part.previous_rotation, c.rotation);
        EXPECT_FLOAT_EQ(rig.part.input_rotation, c.input_rotation);
        EXPECT_FLOAT_EQ(rig.part.number_input.value, c.number);
        EXPECT_FLOAT_EQ(rig.part.pivot.x, c.pivot.x);
        EXPECT_FLOAT_EQ(rig.part.pivot.y, c.pivot.y);
    }
}

TEST(LightRecord, CutBinaryStopsAtTheEnd)
{
    lamp_rig<c_scene_vehicle_component_light_dynamic> source(c_scene_vehicle_component_light::flag_aim);
    source.part.rotation = 1.0f;
    source.part.is_on = true;
    const vx_array<std::uint8_t> binary = lamp_write(e_archive_mode::binary, source.part);
    // Tries every shorter length from 0 up to one byte less than the whole record, so a cut falls
    // inside each field as well as between fields.
    for (std::uint32_t length = 0; length < binary.size(); ++length)
    {
        vx_array<std::uint8_t> cut;
        cut.set_count(length);
        // With length 0 the data pointer may be null, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (length > 0)
            std::memcpy(cut.data(), binary.data(), length);
        // A new rig for each length keeps values read from one cut out of the next. The result of
        // the read is ignored on purpose; what counts is that the angle stays finite and within
        // its range.
        lamp_rig<c_scene_vehicle_component_light_dynamic> back(c_scene_vehicle_component_light::flag_aim);
        (void)lamp_read(e_archive_mode::binary, cut, back.part);
        EXPECT_TRUE(std::isfinite(back.part.rotation));
        EXPECT_LE(std::fabs(back.part.rotation), lamp_half_pi);
    }
}

} // namespace

// The records fuzz target reads an aimed lamp and a swivel lamp as its lamp kind with low bits 0
// and 1; with MV_WRITE_FUZZ_SEEDS set their seeds are written afresh.
TEST(LightRecord, FuzzSeedsReadBackWhole)
{
    // The low two bits of the selector choose the lamp: (47 << 2) | 0 = 188 for the aimed one and
    // 189 for the swinging one. Both must keep matching the fuzz target's own choice of kind. The
    // callback hands back a whole rig on the heap, because the part needs its definition, store
    // and network alive at fixed addresses beside it.
    lamp_rig<c_scene_vehicle_component_light> lamp(c_scene_vehicle_component_light::flag_aim, {3, 1, 2});
    lamp.part.is_on = true;
    lamp.part.pivot = {0.5f, -0.25f};
    lamp.part.damage_counter = 7;
    lamp.part.input_composite.value.channels[0] = 0.5f;
    component_test::check_fuzz_seed(lamp_seed_path("lamp_aimed"), (47u << 2) | 0u, 3u, lamp.part,
                                    [&]
                                    {
                                        return std::make_unique<lamp_rig<c_scene_vehicle_component_light>>(
                                            c_scene_vehicle_component_light::flag_aim);
                                    });
    lamp_rig<c_scene_vehicle_component_light_dynamic> swivel;
    // The three values differ from their defaults, so a field dropped from the record would not go
    // unseen behind a 0.
    swivel.part.rotation = 1.0f;
    swivel.part.input_rotation = 0.5f;
    swivel.part.number_input.value = 0.5f;
    component_test::check_fuzz_seed(
        lamp_seed_path("lamp_swivel"), (47u << 2) | 1u, 3u, swivel.part,
        [&] { return std::make_unique<lamp_rig<c_scene_vehicle_component_light_dynamic>>(); });
}
