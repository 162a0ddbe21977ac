// Rudders and gyro stabilisers over hand-made bodies, networks and seas: the rudder's movement
// under power, its water and air forces with the lift term, and the gyro's outputs, fault cycle
// and velocity hold.
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_gyro.h"
#include "vehicle/components/c_scene_vehicle_component_rudder.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using gyro_impulse_event = vx_physics_scene::event_set_impulse;
// Feeds the rows that check a command which is not a number. One such value left in the arithmetic
// would spread to the outputs, and a comparison with it fails.
constexpr float rudder_nan = std::numeric_limits<float>::quiet_NaN();

// The defaults give a hinge along y, a normal along x and a range symmetric about 0, so a centred
// rudder pushes along x alone. Cases that need another shape change the returned definition before
// they hand it to a rig, because the rig's constructor already binds the rudder to it.
c_component_definition rudder_definition(std::uint32_t flags = 0, float min = -0.7f, float max = 0.7f)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(18, flags);
    builder.file_name("rudder_test")
        .logic_node({0, 0, 0}, m::input, t::number, 2, "Steering")
        .logic_node({0, 0, 0}, m::input, t::electric, 2, "Electric");
    c_component_definition definition = builder.take();
    definition.dynamic_rotation_axes = {0.0f, 1.0f, 0.0f};
    definition.dynamic_side_axis = {1.0f, 0.0f, 0.0f};
    definition.dynamic_min_rotation = min;
    definition.dynamic_max_rotation = max;
    definition.rudder_surface_area = 0.5f;
    definition.voxels.emplace_back();
    return definition;
}

// A rudder on a free box of the given mass at the given height, with an electric network whose
// charge fraction the case sets (none when negative).
struct rudder_rig
{
    // Takes the definition by value and moves it in, so every rig has its own copy and a case may
    // alter its definition beforehand. A negative charge fraction leaves the rudder off the
    // network altogether, which differs from a fraction of 0 on a wired port.
    explicit rudder_rig(c_component_definition def, float charge_fraction = 1.0f, double height = -1.0,
                        float mass = 1000.0f)
        : definition(std::move(def))
    {
        // The rudder is given the address of the rig's member, not of the argument. The member is
        // declared before the rudder, so it is built first and destroyed after it.
        rudder.set_definition(&definition);
        rudder.bind_ports();
        rudder.register_ports();
        rudder.reset_runtime();
        body = scene.create_box({0.0, height, 0.0}, {1.0f, 1.0f, 1.0f}, mass, 1, -1, false, false);
        network.own_store = {100.0f, 100.0f};
        // The network points into itself here and at the rudder's port below, so a rig has to stay
        // where it was built; a copy would still point into the first one.
        network.store = &network.own_store;
        if (charge_fraction >= 0.0f)
        {
            network.add_slot(&rudder.input_electric);
            // The rig runs no network update, so the fraction is written straight to the port and
            // does not follow from the store's 100 units.
            rudder.input_electric.charge_fraction = charge_fraction;
        }
    }

    // Builds a new context for the tick, so settings, authority and body velocity may be changed
    // up to this call. The physics scene is not stepped: the velocity stays as the case set it,
    // and impulses stay queued for impulses() to count.
    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body);
        rudder.simulate_tick(context);
    }

    // Counts over the whole queue since the rig was built. The force cases tick a new rig once, so
    // there the total is the impulses of that one tick.
    [[nodiscard]] std::uint32_t impulses() const { return queued_command_count<gyro_impulse_event>(scene); }

    c_component_definition definition;
    c_scene_vehicle_component_rudder rudder;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body = nullptr;
    c_vehicle_link_network network;
    recording_vehicle_services services;
};

// Checks one tick from a given start. The deflection runs from -1 to 1 and moves towards its
// target by the charge fraction; the angle is then derived from the deflection.
TEST(rudder_component, deflection_moves_by_the_served_share)
{
    struct movement_case
    {
        const char* name;
        float charge_fraction;
        bool infinite;
        std::uint32_t damage;
        float start;
        float command;
        float expected;
    };
    // Damage swaps the target for 0: from 1 at half charge the rudder ends at 0.5 although the
    // command is still 1. The row with the bad number starts at 0.5, so a rudder that merely
    // ignored the command would stay there and fail.
    const movement_case cases[] = {
        // g = f, not f / p: a quarter charge moves a quarter of the way.
        {"low charge", 0.25f, false, 0, 0.0f, 1.0f, 0.25f},
        {"full charge reaches the command at once", 1.0f, false, 0, 0.0f, 1.0f, 1.0f},
        {"infinite batteries reach it at once", 0.1f, true, 0, 0.0f, -1.0f, -1.0f},
        {"damaged centres at the served rate", 0.5f, false, 1, 1.0f, 1.0f, 0.5f},
        {"without a network it stays", -1.0f, false, 0, 0.3f, 1.0f, 0.3f},
        {"a command beyond 1 is clamped", 1.0f, false, 0, 0.0f, 7.0f, 1.0f},
        {"a command that is not a number counts as 0", 1.0f, false, 0, 0.5f, rudder_nan, 0.0f},
    };
    for (const movement_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rudder_rig rig(rudder_definition(), c.charge_fraction);
        rig.services.settings.infinite_batteries = c.infinite;
        rig.rudder.damage = c.damage;
        // Written after the constructor, whose reset_runtime has already run, so the start value
        // is still there when the tick begins.
        rig.rudder.input_rotation = c.start;
        rig.rudder.input_value.value = c.command;
        rig.tick();
        EXPECT_NEAR(rig.rudder.input_rotation, c.expected, 1e-5f);
        // Maps the deflection from -1..1 onto the range: half the span is 0.7, so 0.25 gives -0.7
        // + 1.25 x 0.7 = 0.175, and 1 gives 0.7.
        EXPECT_NEAR(rig.rudder.rotation, -0.7f + (c.expected + 1.0f) * 0.7f, 1e-5f);
    }
}

TEST(rudder_component, ranges_axes_and_errors)
{
    // min = max: constant whatever the input.
    rudder_rig fixed(rudder_definition(0, 0.3f, 0.3f));
    // Both ends of the command run through the same rig. With a span of 0 the mapping adds nothing
    // to the minimum, so the angle stays at 0.3.
    for (float command : {-1.0f, 1.0f})
    {
        fixed.rudder.input_value.value = command;
        fixed.tick();
        EXPECT_FLOAT_EQ(fixed.rudder.rotation, 0.3f);
    }
    // min above max: the clamp takes the bounds ordered.
    rudder_rig reversed(rudder_definition(0, 0.5f, -0.5f));
    reversed.rudder.input_value.value = 1.0f;
    reversed.tick();
    // A command of 1 still leads to the maximum field: 0.5 + 2 x -0.5 = -0.5. A clamp that tested
    // the stored minimum first would lift this to 0.5.
    EXPECT_FLOAT_EQ(reversed.rudder.rotation, -0.5f);
    reversed.rudder.reset_runtime();
    EXPECT_FLOAT_EQ(reversed.rudder.rotation, 0.0f);
    // An axis of zero gives no turn: the normal stays the side axis.
    c_component_definition flat = rudder_definition();
    // A zero axis has no direction to normalise. If that produced a value that is not a number,
    // both force checks below would fail, as such a value is neither near 0 nor less than 0.
    flat.dynamic_rotation_axes = {};
    rudder_rig no_axis(std::move(flat));
    no_axis.rudder.input_value.value = 1.0f;
    // Equal speed along x and z at full command. A normal turned about y would gain a z part and
    // push along z too; with the side axis unturned, the force opposes the x motion alone.
    no_axis.body->linear_velocity = {1.0f, 0.0f, 1.0f};
    no_axis.tick();
    EXPECT_NEAR(no_axis.rudder.force_record.z, 0.0f, 1e-3f);
    EXPECT_LT(no_axis.rudder.force_record.x, 0.0f);
    // Errors: an unwired electric node, then an unwired input.
    rudder_rig wired(rudder_definition(), -1.0f);
    EXPECT_TRUE(wired.rudder.has_error());
    EXPECT_EQ(std::string(wired.rudder.error_lines().c_str()), "Electric not connected\nMissing Input");
    // Clears the electric message without adding a network slot: the message follows this flag,
    // not the charge or the network.
    wired.rudder.input_electric.editor_connected = 1;
    EXPECT_EQ(std::string(wired.rudder.error_lines().c_str()), "Missing Input");
    // Mirrored across y with the hinge on y: the command is negated.
    c_component_definition mirrored = rudder_definition();
    // Has to be set before the rig is built, since reverse_rotation is already expected to be true
    // straight after construction, before a tick.
    mirrored.mirror_flags = 1;
    rudder_rig mirror(std::move(mirrored));
    EXPECT_TRUE(mirror.rudder.reverse_rotation);
    mirror.rudder.input_value.value = 1.0f;
    mirror.tick();
    EXPECT_FLOAT_EQ(mirror.rudder.input_rotation, -1.0f);
}

// Each row ticks a new rig once and compares the recorded force and the number of queued impulses.
// The two are separate: the last two rows record the full -4000 yet queue nothing.
TEST(rudder_component, water_and_air_forces)
{
    struct force_case
    {
        const char* name;
        std::uint32_t flags;
        // Height of the body centre, not of the force point, which lies 0.5 higher: -0.25 puts
        // that point at 0.25 above the sea, -1.0 puts it at 0.5 below.
        double height;
        float mass;
        // The air row's (10, 0, 10) is a speed of about 14.1 m/s, just short of the 15 m/s that
        // its name gives as the limit.
        vx_vec3 velocity;
        // No command is set, so the rudder stays centred and its normal is the x axis. The force
        // therefore has an x part alone, with its sign against the motion.
        vx_vec3 expected;
        bool authority;
        bool sampled;
        std::uint32_t impulses;
    };
    // The force point is 0.5 above the body centre; the sea is at 0.
    const force_case cases[] = {
        {"a quarter unit above the surface: nothing",
         0,
         -0.25,
         1000.0f,
         {1.0f, 0.0f, 0.0f},
         {},
         true,
         false,
         0},
        {"a quarter unit below: the full water force",
         0,
         -1.0,
         1000.0f,
         {1.0f, 0.0f, 0.0f},
         {-4000.0f, 0.0f, 0.0f},
         true,
         false,
         1},
        {"the water force bound",
         0,
         -1.0,
         1.0e6f,
         {1000.0f, 0.0f, 0.0f},
         {-200000.0f, 0.0f, 0.0f},
         true,
         false,
         1},
        {"at rest in still air: no air force", 0, 10.0, 1000.0f, {}, {}, true, false, 0},
        {"air below 15 m/s: nothing", 0, 10.0, 1000.0f, {10.0f, 0.0f, 10.0f}, {}, true, false, 0},
        {"no impulse off the authority",
         0,
         -1.0,
         1000.0f,
         {1.0f, 0.0f, 0.0f},
         {-4000.0f, 0.0f, 0.0f},
         false,
         false,
         0},
        {"no impulse while the sample compartment is set",
         0,
         -1.0,
         1000.0f,
         {1.0f, 0.0f, 0.0f},
         {-4000.0f, 0.0f, 0.0f},
         true,
         true,
         0},
    };
    for (const force_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rudder_rig rig(rudder_definition(c.flags), 1.0f, c.height, c.mass);
        rig.services.authority = c.authority;
        int stand_in = 0;
        if (c.sampled)
        {
            // The tick may test this pointer but must not read through it, because an int lies
            // behind it. A change that makes the rudder use the compartment needs a real one here.
            rig.rudder.sample_compartment = reinterpret_cast<c_vehicle_compartment*>(&stand_in);
        }
        rig.body->linear_velocity = c.velocity;
        rig.tick();
        // The tolerance grows with the force, as float steps do: about 2 for the bound of 200000
        // and 0.04 for 4000. The fixed 1e-4 remains for rows that expect 0.
        EXPECT_NEAR(rig.rudder.force_record.x, c.expected.x, std::fabs(c.expected.x) * 1e-5f + 1e-4f);
        EXPECT_NEAR(rig.rudder.force_record.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(rig.rudder.force_record.z, c.expected.z, 1e-4f);
        EXPECT_EQ(rig.impulses(), c.impulses);
    }
}

TEST(rudder_component, lift_term_needs_its_flag)
{
    // An air surface: hinge along x, normal along y, area 1.5, flying along -x at 40 m/s.
    for (const bool lift : {false, true})
    {
        SCOPED_TRACE(lift ? "with the lift flag" : "without");
        c_component_definition definition = rudder_definition(lift ? rudder_lift_flag : 0u, -0.6f, 0.6f);
        definition.dynamic_rotation_axes = {1.0f, 0.0f, 0.0f};
        // The normal is at right angles to the flight along x, so a centred surface meets no flow
        // along its normal. A force along y can then come from the lift term alone.
        definition.dynamic_side_axis = {0.0f, 1.0f, 0.0f};
        definition.rudder_surface_area = 1.5f;
        // At a height of 100 the force point is far above the sea, and 40 m/s is well over the
        // limit of 15. The zero without the flag is thus due to the flag and not to low speed.
        rudder_rig rig(std::move(definition), 1.0f, 100.0);
        rig.body->linear_velocity = {-40.0f, 0.0f, 0.0f};
        rig.tick();
        // k = 0.03, e = 25, h = 1, t = 1: 3 x 0.03 x 25 x 36.
        EXPECT_NEAR(rig.rudder.force_record.y, lift ? -81.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(rig.rudder.force_record.x, 0.0f, 1e-4f);
        // A force of zero queues no impulse at all, rather than an impulse of size 0.
        EXPECT_EQ(rig.impulses(), lift ? 1u : 0u);
    }
}

// ---- gyro ----------------------------------------------------------------------------------

c_component_definition gyro_definition(std::int32_t gyro_type = 0, bool with_hold = true)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(14);
    builder.file_name("gyro_test");
    // The four number inputs share one label, as do the four outputs, so they differ by position
    // and order. The counts match the four entries of inputs and outputs that the tests use.
    for (int i = 0; i < 4; ++i)
    {
        builder.logic_node({i, 0, 0}, m::input, t::number, 2, "Command");
    }
    // Leaving the node out lets a test check that hold depends on the definition and not just on
    // the port's value.
    if (with_hold)
    {
        builder.logic_node({4, 0, 0}, m::input, t::on_off, 2, "Hold");
    }
    for (int i = 0; i < 4; ++i)
    {
        builder.logic_node({i, 0, 1}, m::output, t::number, 2, "Output");
    }
    builder.logic_node({4, 0, 1}, m::input, t::electric, 2, "Electric");
    c_component_definition definition = builder.take();
    definition.gyro_type = gyro_type;
    definition.voxels.emplace_back();
    return definition;
}

// Unlike the rudder rig it has no electric network. Power comes from the infinite batteries
// setting, and a test that turns this off has an unpowered gyro.
struct gyro_rig
{
    explicit gyro_rig(c_component_definition def, vx_vec3i voxel = {}) : definition(std::move(def))
    {
        // Must be in place before the setup calls, because the fault cycle test reads fault_phase
        // straight after construction and expects it to match the voxel.
        gyro.voxel_position = voxel;
        gyro.set_definition(&definition);
        gyro.bind_ports();
        gyro.register_ports();
        body = scene.create_box({0.0, 10.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
        services.settings.infinite_batteries = true;
    }

    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body);
        gyro.simulate_tick(context);
    }

    // Packs the outputs in index order: x, y and z are roll, pitch and yaw, and w is the throttle.
    [[nodiscard]] vx_vec4 outputs() const
    {
        return {gyro.outputs[0].value, gyro.outputs[1].value, gyro.outputs[2].value, gyro.outputs[3].value};
    }

    c_component_definition definition;
    c_scene_vehicle_component_gyro gyro;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body = nullptr;
    recording_vehicle_services services;
};

// Roll, pitch and yaw rest at 0, while the throttle rests in the middle of its range. Commands and
// the body's motion then shift them within a single tick.
TEST(gyro_component, outputs_from_commands_and_motion)
{
    struct gyro_case
    {
        const char* name;
        vx_vec4 commands;
        vx_vec3 velocity;
        vx_vec3 spin;
        vx_vec3 gains;
        bool hold;
        vx_vec4 expected;
    };
    // The throttle share 0..1 is mapped onto 0.01..1, so half gives 0.505. In the mixed row a
    // climb speed of 0.2 lowers the share from 0.5 to 0.4, which gives 0.406.
    const float mid = 0.01f + 0.5f * 0.99f;
    const gyro_case cases[] = {
        {"level at rest: mid throttle", {}, {}, {}, {1.0f, 1.0f, 1.0f}, false, {0.0f, 0.0f, 0.0f, mid}},
        {"climb 0.1 gives the full throttle",
         {0.0f, 0.0f, 0.0f, 0.1f},
         {},
         {},
         {1.0f, 1.0f, 1.0f},
         false,
         {0.0f, 0.0f, 0.0f, 1.0f}},
        {"commands and spin mix",
         {0.2f, 0.1f, 0.3f, 0.0f},
         {0.0f, 0.2f, 0.0f},
         {0.1f, 0.2f, 0.05f},
         {1.0f, 1.0f, 1.0f},
         false,
         {0.25f, 0.0f, 0.4f, 0.01f + 0.99f * 0.4f}},
        {"gains 0 give no roll, pitch or yaw",
         {1.0f, 1.0f, 1.0f, 0.0f},
         {},
         {3.0f, 2.0f, 1.0f},
         {},
         false,
         {0.0f, 0.0f, 0.0f, mid}},
        {"velocity hold tilts against the drift",
         {},
         {1.0f, 0.0f, -1.0f},
         {},
         {1.0f, 1.0f, 1.0f},
         true,
         {-0.2f, 0.4f, 0.0f, mid}},
        {"commands that are not numbers count as 0",
         {rudder_nan, rudder_nan, rudder_nan, rudder_nan},
         {},
         {},
         {1.0f, 1.0f, 1.0f},
         false,
         {0.0f, 0.0f, 0.0f, mid}},
    };
    for (const gyro_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gyro_rig rig(gyro_definition());
        // The gains scale the commands as well as the spin: with all three at 0, full commands and
        // a strong spin both leave roll, pitch and yaw at 0.
        rig.gyro.delta_damping = c.gains;
        rig.gyro.inputs[0].value = c.commands.x;
        rig.gyro.inputs[1].value = c.commands.y;
        rig.gyro.inputs[2].value = c.commands.z;
        rig.gyro.inputs[3].value = c.commands.w;
        rig.gyro.input_bool_value.value = c.hold;
        rig.body->linear_velocity = c.velocity;
        rig.body->angular_velocity = c.spin;
        rig.tick();
        const vx_vec4 out = rig.outputs();
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
        EXPECT_NEAR(out.w, c.expected.w, 1e-5f);
        // The velocity is recorded whether or not hold is on.
        EXPECT_FLOAT_EQ(rig.gyro.vel_value.x, c.velocity.x);
        EXPECT_FLOAT_EQ(rig.gyro.vel_value.z, c.velocity.z);
    }
}

TEST(gyro_component, power_damage_type_and_hold_without_a_node)
{
    // Unpowered: zeros and the error line.
    gyro_rig unpowered(gyro_definition());
    unpowered.services.settings.infinite_batteries = false;
    // Starts from a value other than 0, so a tick that left the outputs alone would fail. The
    // unpowered throttle falls to 0, below the 0.01 that a powered gyro keeps at least.
    unpowered.gyro.outputs[3].value = 0.7f;
    unpowered.tick();
    EXPECT_FLOAT_EQ(unpowered.outputs().w, 0.0f);
    EXPECT_EQ(std::string(unpowered.gyro.error_lines().c_str()), "Electric not connected");
    // Damage 2: zeros.
    gyro_rig broken(gyro_definition());
    // The batteries are still infinite in this rig, so the zeros come from the damage and not from
    // a lack of power.
    broken.gyro.damage = 2;
    broken.gyro.outputs[0].value = 0.5f;
    broken.tick();
    EXPECT_FLOAT_EQ(broken.outputs().x, 0.0f);
    // Type 1 keeps its outputs but still records the velocity.
    gyro_rig other(gyro_definition(1));
    other.gyro.outputs[2].value = 0.25f;
    other.body->linear_velocity = {0.0f, 3.0f, 0.0f};
    other.tick();
    EXPECT_FLOAT_EQ(other.outputs().z, 0.25f);
    EXPECT_FLOAT_EQ(other.gyro.vel_value.y, 3.0f);
    // Without an on/off node there is no hold, whatever the port's value.
    gyro_rig no_hold(gyro_definition(0, false));
    // Set directly on the port, with the body drifting, so a gyro that read the value without
    // asking for a node would tilt.
    no_hold.gyro.input_bool_value.value = true;
    no_hold.body->linear_velocity = {1.0f, 0.0f, 0.0f};
    no_hold.tick();
    EXPECT_FLOAT_EQ(no_hold.outputs().x, 0.0f);
}

TEST(gyro_component, light_damage_follows_the_fault_cycle)
{
    // Phase 4 at the origin; 27 at (-1, 0, 0), taken in unsigned arithmetic.
    struct cycle_case
    {
        vx_vec3i voxel;
        std::uint32_t phase;
    };
    for (const cycle_case& c : {cycle_case{{0, 0, 0}, 4u}, cycle_case{{-1, 0, 0}, 27u}})
    {
        SCOPED_TRACE(c.phase);
        gyro_rig rig(gyro_definition(), c.voxel);
        // Stops the row on a mismatch, because both tick counts below are derived from the phase.
        ASSERT_EQ(rig.gyro.fault_phase, c.phase);
        rig.gyro.damage = 1;
        // Phase 4 works for 9 ticks of a cycle of 4 + 20 + 11 = 35, leaving 26 faulty. Phase 27
        // works for 32 of 27 + 10 + 11 = 48, leaving 16 faulty.
        const std::uint32_t working = c.phase + 5;
        const std::uint32_t cycle = c.phase + 5 * (c.phase % 5) + 11;
        // The second round shows that the counter starts again on the exact tick; a cycle one tick
        // too long or too short would shift its results.
        for (std::uint32_t round = 0; round < 2; ++round)
        {
            for (std::uint32_t tick = 1; tick <= cycle; ++tick)
            {
                // A working gyro writes a throttle of 0.01 to 1, so -1 surviving the tick means
                // the output was not written. During the fault the outputs are left as they were,
                // unlike damage 2, which zeroes them.
                rig.gyro.outputs[3].value = -1.0f;
                rig.tick();
                EXPECT_EQ(rig.outputs().w != -1.0f, tick <= working) << "round " << round << " tick " << tick;
            }
        }
    }
}

} // namespace
