/*
 * Drives a pair of jointed vehicle parts, a primary and its secondary, against a real physics
 * scene and checks what they queue, output and save. A definition describes the part, the rig
 * wires two parts and two boxes from it, attaching makes the joint, and a tick turns inputs into
 * motor commands that the tests read back from the scene's queue. The scene is not stepped here,
 * so each test writes the joint position by hand before ticking. The network role is shared by the
 * whole process, so tests that need a joint set it before attaching. The record helpers pass a
 * part through an archive in XML or binary, including damaged input.
 */
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_multibody.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/testing/test_sound_binding.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace
{

using multibody = c_scene_vehicle_component_multibody;
using mb_hinge_power = vx_physics_scene::event_set_constraint_hinge_power;
using mb_slider_power = vx_physics_scene::event_set_constraint_slider_power;
using mb_hinge_limits = vx_physics_scene::event_set_constraint_hinge_angular_limits;
using mb_slider_linear_limits = vx_physics_scene::event_set_constraint_silder_linear_limits;
using mb_slider_angular_limits = vx_physics_scene::event_set_constraint_silder_angular_limits;
using mb_threshold_event = vx_physics_scene::event_set_activate_threshold;
constexpr float mb_two_pi = 2.0f * std::numbers::pi_v<float>;
// Both record helpers use these bits by default, and the full round trip depends on them. The
// checks for omitted XML defaults and for a record without the speed pass 1u alone.
constexpr std::uint32_t mb_record_flags = 1u | 4u;

// Clears the roles left by an earlier test before setting both arguments to the same value. Call
// it before creating a joint, because joint creation depends on the role.
void mb_set_authority(bool authority)
{
    network_roles_reset_for_tests();
    (void)set_network_roles(authority, authority);
}

// Kind 0 is a hinge and 1 a slider; axis 0, 1 and 2 are x, y and z. Mirror is a bit mask with 1
// for x, 2 for y and 4 for z, so 5 mirrors x and z.
c_component_definition multibody_definition(std::int32_t kind, std::uint32_t flags, std::int32_t axis = 2,
                                            std::uint8_t mirror = 0, float range = 1.0f)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(7, flags);
    builder.file_name("multibody_test")
        .mirror(mirror)
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Drive")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "A")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "B")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Position")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Power")
        .logic_node({0, 0, 0}, m::input, t::power, 0, "Shaft");
    c_component_definition definition = builder.take();
    definition.constraint_type = kind;
    definition.constraint_axis = axis;
    definition.constraint_range_of_motion = range;
    // Force 100 and speed 2 are the base of the expected motor values. A slider at gear 1:32 with
    // input 0.5 gives 100 * 32 = 3200 force and 0.5 * 2 / 32 = 0.03125 speed.
    definition.max_motor_force = 100.0f;
    definition.max_motor_speed = 2.0f;
    definition.voxel_location_child = {0, 1, 0};
    return definition;
}

// A primary and its secondary, two boxes in a real physics scene, and the tick services.
class multibody_rig
{
public:
    // Both parts are fully wired before they are linked to each other. No joint exists yet, which
    // lets a test change the definition, damage or gear first and then call attach.
    explicit multibody_rig(c_component_definition made) : definition(std::move(made))
    {
        for (multibody* part : {&primary, &secondary})
        {
            // The definition is passed by address and read again later, so a test can edit
            // rig.definition after construction and the part sees the change. It has to be set
            // before bind_ports, which works from its nodes.
            part->set_definition(part == &primary ? &definition : &secondary_definition);
            part->bind_ports();
            part->register_ports();
            part->build_parts();
        }
        primary.secondary_part = &secondary;
        secondary.primary_part = &primary;
        // One voxel up on y, the same offset as voxel_location_child in the definition.
        secondary.voxel_position = {0, 1, 0};
        body_a = scene.create_box({0.0, 0.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
        body_b = scene.create_box({0.0, 1.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
        // Without this a part that has no electric supply gets a power factor of 0, as the supply
        // test shows, and the drive rows could not expect full force.
        services.settings.infinite_batteries = true;
    }

    void attach() { primary.create_joint(scene, body_a, body_b, {}, {}); }
    // Runs one simulate and post pair with a fresh context, in that order. Motor commands are only
    // queued, so the joint stays at whatever position the test wrote until the test writes
    // another.
    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body_a);
        context.settings = services.settings;
        primary.simulate_tick(context);
        primary.post_tick(context);
    }
    // Returns the newest queued command of one type, or null if there is none. The zero check
    // matters because count is unsigned, and count - 1 would wrap to a huge index. Callers should
    // assert on null before reading fields.
    template <typename Command>
    [[nodiscard]] const Command* last() const
    {
        const std::uint32_t count = queued_command_count<Command>(scene);
        return count == 0 ? nullptr : queued_command<Command>(scene, count - 1);
    }

    // Declared ahead of the parts that point to the definitions, so they are constructed first and
    // destroyed last.
    c_component_definition definition;
    c_component_definition secondary_definition = component_definition_builder(7, 0).take();
    multibody primary;
    multibody secondary;
    vx_physics_scene scene;
    vx_physics_scene_object* body_a = nullptr;
    vx_physics_scene_object* body_b = nullptr;
    recording_vehicle_services services;
};

// Writes the part as a child element "c" of the archive root, the same name the reader and the
// literal XML records use.
vx_array<std::uint8_t> mb_write_record(e_archive_mode mode, multibody& part,
                                       std::uint32_t flags = mb_record_flags)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { part.serialise(flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Returns false when the archive ran past the end of its input, which is how the cut record is
// detected. The mode must match the one used for writing. A load failure is reported here as a
// test failure, separately from the result.
bool mb_read_record(e_archive_mode mode, const vx_array<std::uint8_t>& input, multibody& part,
                    std::uint32_t flags = mb_record_flags)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { part.serialise(flags, archive, element); });
    return !archive.overrun();
}

// Compares a double vector with float expectations, so the tolerance absorbs rounding in the
// rotated frame. The name is added to each message because the callers loop over tables.
void mb_expect_near_vec(const vx_vec3d& actual, const vx_vec3& expected, const std::string& name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-6) << name;
}

struct mb_joint_case
{
    const char* name;
    std::int32_t kind;
    std::int32_t axis;
    std::uint8_t mirror;
    std::uint32_t flags;
    // Expected flip_direction. In these rows a slider flips when mirrored along its own axis, and
    // a hinge when mirrored across its axis. The y hinge is already flipped without a mirror, and
    // its two mirrors in x and z cancel out, leaving it flipped.
    bool flip;
    // The hinge's turning axis (frame z) or the slider's travel (frame x), vehicle frame.
    vx_vec3 axis_direction;
    // Hinge angular limits queued (count), and their values.
    std::uint32_t hinge_limit_count;
    // The lower and upper values are compared only when hinge_limit_count is not zero, so rows
    // without limits fill them with zeros.
    float lower;
    float upper;
};

} // namespace

TEST(MultibodyComponent, JointCreationByKindAxisAndMirror)
{
    mb_set_authority(true);
    constexpr std::uint32_t base = multibody_flag_primary;
    constexpr std::uint32_t powered = base | multibody_flag_powered;
    const float half_turn = 0.5f * mb_two_pi;
    // Only a powered hinge driven by position gets angular limits; the velocity and unpowered rows
    // expect none. A range of 1.0 stands for half a turn each way, and the lower-limit flag
    // replaces the negative end with 0.
    const mb_joint_case cases[] = {
        {"hinge x, position drive", 0, 0, 0, powered, false, {1, 0, 0}, 1, -half_turn, half_turn},
        {"hinge y, lower limit 0",
         0,
         1,
         0,
         powered | multibody_flag_lower_limit_zero,
         true,
         {0, -1, 0},
         1,
         0.0f,
         half_turn},
        {"hinge z mirrored x, velocity drive",
         0,
         2,
         1,
         powered | multibody_flag_velocity,
         true,
         {0, 0, 1},
         0,
         0,
         0},
        {"hinge x mirrored y, unpowered", 0, 0, 2, base, true, {1, 0, 0}, 0, 0, 0},
        {"hinge y mirrored x and z", 0, 1, 5, powered, true, {0, -1, 0}, 1, -half_turn, half_turn},
        {"slider x mirrored x", 1, 0, 1, powered, true, {1, 0, 0}, 0, 0, 0},
        {"slider y", 1, 1, 0, powered, false, {0, 1, 0}, 0, 0, 0},
        {"slider z mirrored z", 1, 2, 4, powered, true, {0, 0, -1}, 0, 0, 0},
    };
    for (const mb_joint_case& c : cases)
    {
        // A new rig for each row gives an empty command queue, so the exact counts below belong to
        // this row alone.
        multibody_rig rig(multibody_definition(c.kind, c.flags, c.axis, c.mirror, 1.0f));
        rig.definition.constraint_pos_parent = {0.0f, 0.5f, 0.0f};
        // The parent offset of 1.0 passed below and voxel x 4 cancel out in the expected frame,
        // whose x is 0. That fits a voxel of 0.25: 4 * 0.25 - 1.0 = 0. Only the 0.5 on y from
        // constraint_pos_parent remains.
        rig.primary.voxel_position = {4, 0, 0};
        rig.primary.create_joint(rig.scene, rig.body_a, rig.body_b, {1.0f, 0.0f, 0.0f}, {});
        ASSERT_NE(rig.primary.joint, nullptr) << c.name;
        EXPECT_EQ(rig.primary.flip_direction, c.flip) << c.name;
        EXPECT_EQ(rig.primary.partner_body_object, rig.body_b) << c.name;
        const vx_mat4d& frame = rig.primary.joint->frame_a;
        // A hinge turns about the frame's z column and a slider travels along its x column, so the
        // column to compare depends on the kind.
        mb_expect_near_vec(frame.column3(c.kind == 0 ? 2 : 0), c.axis_direction, c.name);
        mb_expect_near_vec(frame.translation(), {0.0f, 0.5f, 0.0f}, c.name);
        EXPECT_EQ(queued_command_count<mb_hinge_limits>(rig.scene), c.hinge_limit_count) << c.name;
        if (c.hinge_limit_count != 0)
        {
            EXPECT_FLOAT_EQ(queued_command<mb_hinge_limits>(rig.scene)->lower, c.lower) << c.name;
            EXPECT_FLOAT_EQ(queued_command<mb_hinge_limits>(rig.scene)->upper, c.upper) << c.name;
        }
        // Used as an expected count, so each check also proves that the other kind of joint queued
        // nothing: a hinge row expects 0 slider limits, a slider row exactly 1.
        const std::uint32_t slider = c.kind == 1 ? 1u : 0u;
        EXPECT_EQ(queued_command_count<mb_slider_linear_limits>(rig.scene), slider) << c.name;
        EXPECT_EQ(queued_command_count<mb_slider_angular_limits>(rig.scene), slider) << c.name;
        if (slider != 0)
        {
            // Half the range on each side of the middle: range 1.0 gives -0.5 to 0.5.
            EXPECT_FLOAT_EQ(queued_command<mb_slider_linear_limits>(rig.scene)->lower, -0.5f);
            EXPECT_FLOAT_EQ(queued_command<mb_slider_linear_limits>(rig.scene)->upper, 0.5f);
            // An angular limit of zero keeps the slider from twisting about its travel.
            EXPECT_FLOAT_EQ(queued_command<mb_slider_angular_limits>(rig.scene)->upper, 0.0f);
        }
        // Release must queue the destroy command that fits the joint's kind and also clear both
        // pointers, so that later ticks see no joint or partner.
        rig.primary.release_joint(rig.scene);
        EXPECT_EQ(rig.primary.joint, nullptr);
        EXPECT_EQ(rig.primary.partner_body_object, nullptr);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_constraint_hinge>(rig.scene),
                  1u - slider);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_constraint_slider>(rig.scene), slider);
    }
}

TEST(MultibodyComponent, JointsOnlyOnTheAuthorityExceptPumpjacksAndNeverForOtherKinds)
{
    struct authority_case
    {
        const char* name;
        bool authority;
        std::int32_t kind;
        std::uint32_t flags;
        bool made;
    };
    const authority_case cases[] = {
        {"client hinge", false, 0, multibody_flag_primary | multibody_flag_powered, false},
        {"client pumpjack", false, 1, multibody_flag_primary | multibody_flag_pumpjack, true},
        {"authority kind 2", true, 2, multibody_flag_primary | multibody_flag_powered, false},
    };
    for (const authority_case& c : cases)
    {
        // The role has to be in place before attach, since create_joint decides by it whether to
        // make a joint.
        mb_set_authority(c.authority);
        multibody_rig rig(multibody_definition(c.kind, c.flags));
        rig.attach();
        EXPECT_EQ(rig.primary.joint != nullptr, c.made) << c.name;
        bind_test_sound(rig.primary.sound);
        rig.tick();
        // Without a joint the drive queues no motor and stops the sound.
        if (!c.made)
        {
            // The two counts are added so that a motor of either type fails the check, whatever
            // kind the row uses.
            EXPECT_EQ(queued_command_count<mb_hinge_power>(rig.scene) +
                          queued_command_count<mb_slider_power>(rig.scene),
                      0u)
                << c.name;
            EXPECT_EQ(rig.primary.sound.volume, 0.0f) << c.name;
        }
    }
    // The last row already leaves authority set; this keeps it so for later tests if the rows are
    // reordered.
    mb_set_authority(true);
}

namespace
{

struct mb_drive_case
{
    const char* name;
    std::int32_t kind;
    std::uint32_t flags;
    std::uint32_t damage;
    std::uint32_t gear;
    float axis_input;
    bool button_0;
    bool button_1;
    // Written to both the joint position and prev_rotation, so the tick starts with no apparent
    // movement.
    float position;
    bool motor_on;
    float maximum;
    float target;
    // Comes last with a default so that only rows with another range need to give it.
    float range = 1.0f;
};

} // namespace

TEST(MultibodyComponent, DriveTable)
{
    mb_set_authority(true);
    constexpr std::uint32_t p = multibody_flag_primary | multibody_flag_powered;
    constexpr std::uint32_t velocity = p | multibody_flag_velocity;
    constexpr std::uint32_t buttons = p | multibody_flag_two_button;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Gears cut speed by their divisor, but force grows differently: a slider multiplies by the
    // divisor, a hinge by its square, so 1:4 gives 100 * 16 = 1600. Hinge speed counts in turns:
    // 0.5 * 2 is one turn per second, or two pi. A slider at 0.24 with target 0.5 * 0.5 = 0.25 is
    // off by 0.01 and expects 0.4, a gain of 40; larger errors stop at the speed 2. Damage 1
    // halves the force.
    const mb_drive_case cases[] = {
        {"slider gear 1:32", 1, velocity, 0, 5, 0.5f, false, false, 0.0f, true, 3200.0f, 0.03125f},
        {"slider stored gear 6", 1, velocity, 0, 6, 0.5f, false, false, 0.0f, true, 3200.0f, 0.03125f},
        {"slider damage 1 half force", 1, velocity, 1, 0, 1.0f, false, false, 0.0f, true, 50.0f, 2.0f},
        {"slider damage 2 no force", 1, velocity, 2, 0, 1.0f, false, false, 0.0f, true, 0.0f, 2.0f},
        {"slider velocity target clamped", 1, velocity, 0, 0, 1.0f, false, false, 0.0f, true, 100.0f, 2.0f},
        {"slider non-finite input", 1, velocity, 0, 0, nan, false, false, 0.0f, true, 100.0f, 0.0f},
        {"two-button out", 1, buttons, 0, 0, 0.0f, false, true, 0.0f, true, 100.0f, 2.0f},
        {"two-button in", 1, buttons, 0, 0, 0.0f, true, false, 0.0f, true, 100.0f, -2.0f},
        {"two-button both", 1, buttons, 0, 0, 0.0f, true, true, 0.0f, true, 100.0f, 0.0f},
        {"slider position", 1, p, 0, 0, 0.5f, false, false, 0.0f, true, 100.0f, 2.0f},
        {"slider position near target", 1, p, 0, 0, 0.5f, false, false, 0.24f, true, 100.0f, 0.4f},
        {"slider position range 0", 1, p, 0, 0, 0.05f, false, false, 0.3f, true, 100.0f, 1.0f, 0.0f},
        {"constant-speed slider", 1, multibody_flag_primary | multibody_flag_constant_speed, 0, 0, 0.0f,
         false, false, 0.25f, true, 75000.0f, 1.0f},
        {"pumpjack", 1, multibody_flag_primary | multibody_flag_pumpjack, 0, 0, 0.0f, false, false, 0.3f,
         true, 10000.0f, -1.0f},
        {"plain slider", 1, multibody_flag_primary, 0, 0, 1.0f, true, true, 0.0f, false, 0.0f, 0.0f},
        {"hinge velocity", 0, velocity, 0, 0, 0.5f, false, false, 0.0f, true, 100.0f, mb_two_pi},
        {"hinge velocity 1:4", 0, velocity, 0, 2, 0.5f, false, false, 0.0f, true, 1600.0f, mb_two_pi / 4.0f},
        {"hinge position", 0, p, 0, 0, 0.5f, false, false, 0.0f, true, 100.0f, 2.0f, 0.5f},
        {"hinge non-finite input", 0, velocity, 0, 0, nan, false, false, 0.0f, true, 100.0f, 0.0f},
        {"hinge damage 1 brakes", 0, velocity, 1, 0, 0.5f, true, false, 0.0f, true, 50.0f, 0.0f},
        {"hinge damage 1 released", 0, velocity, 1, 0, 0.5f, false, false, 0.0f, false, 0.0f, 0.0f},
        {"unpowered hinge brake", 0, multibody_flag_primary, 0, 0, 0.0f, true, false, 0.0f, true, 100.0f,
         0.0f},
    };
    for (const mb_drive_case& c : cases)
    {
        multibody_rig rig(multibody_definition(c.kind, c.flags, 2, 0, c.range));
        rig.primary.damage = c.damage;
        // The cast lets a row store a value outside the named gears; gear 6 is expected to drive
        // like 1:32.
        rig.primary.gear_ratio = static_cast<multibody::e_gear_ratio>(c.gear);
        rig.attach();
        ASSERT_NE(rig.primary.joint, nullptr) << c.name;
        // The joint exists only after attach, so its position cannot be set earlier.
        rig.primary.joint->position = c.position;
        rig.primary.prev_rotation = c.position;
        rig.primary.input_1_axis.value = c.axis_input;
        rig.primary.input_bool_0.value = c.button_0;
        rig.primary.input_bool_1.value = c.button_1;
        rig.tick();
        bool on = false;
        float maximum = 0.0f;
        float target = 0.0f;
        if (c.kind == 1)
        {
            // Rows with the motor off still need a command: the drive queues an explicit off, so a
            // null here is a failure and not another form of off.
            const mb_slider_power* motor = rig.last<mb_slider_power>();
            ASSERT_NE(motor, nullptr) << c.name;
            on = motor->on;
            maximum = motor->maximum;
            target = motor->target_velocity;
        }
        else
        {
            const mb_hinge_power* motor = rig.last<mb_hinge_power>();
            ASSERT_NE(motor, nullptr) << c.name;
            on = motor->on;
            maximum = motor->maximum;
            target = motor->target_velocity;
        }
        EXPECT_EQ(on, c.motor_on) << c.name;
        EXPECT_NEAR(maximum, c.maximum, 1e-3f) << c.name;
        EXPECT_NEAR(target, c.target, 1e-4f) << c.name;
        // Matters for the rows with a NaN input: the target must fall to 0, and neither the stored
        // axis nor the output may carry the NaN into later ticks.
        EXPECT_TRUE(std::isfinite(rig.primary.axis_value)) << c.name;
        EXPECT_TRUE(std::isfinite(rig.primary.output_float_0.value)) << c.name;
    }
}

TEST(MultibodyComponent, OutputsWakeUpsAndPumpStroke)
{
    mb_set_authority(true);
    // A velocity hinge counts whole turns through the wrap of its angle.
    {
        multibody_rig rig(multibody_definition(0, multibody_flag_primary | multibody_flag_powered |
                                                      multibody_flag_velocity));
        rig.attach();
        rig.primary.input_1_axis.value = 1.0f;
        float angle = 0.0f;
        // Thirty steps of 0.5 make 15 radians, about 2.387 turns. Step 7 is 3.5, which wraps to
        // about -2.783; the part must count that as 0.5 forward. Steps well under half a turn keep
        // the direction of the wrap unambiguous.
        for (int i = 1; i <= 30; ++i)
        {
            angle = std::remainder(0.5f * static_cast<float>(i), mb_two_pi);
            rig.primary.joint->position = angle;
            rig.tick();
        }
        EXPECT_NEAR(rig.primary.output_float_0.value, 15.0f / mb_two_pi, 1e-3f);
        EXPECT_GT(queued_command_count<vx_physics_scene::event_set_activate>(rig.scene), 0u);
    }
    // A position hinge reports its angle within half a turn and wakes both bodies by threshold.
    {
        multibody_rig rig(
            multibody_definition(0, multibody_flag_primary | multibody_flag_powered, 2, 0, 0.5f));
        rig.attach();
        rig.primary.input_1_axis.value = 0.5f;
        rig.primary.joint->position = 3.0f;
        rig.tick();
        // 3 radians is about 0.477 of a turn, just inside the half-turn limit of the output.
        EXPECT_NEAR(rig.primary.output_float_0.value, 3.0f / mb_two_pi, 1e-5f);
        // Asserted, since the checks below index commands 0 and 1.
        ASSERT_EQ(queued_command_count<mb_threshold_event>(rig.scene), 2u);
        // Range 0.5 ends at a quarter turn, and input 0.5 goes halfway there: an eighth of a turn,
        // about 0.785 radians.
        EXPECT_NEAR(queued_command<mb_threshold_event>(rig.scene)->value, 0.25f * mb_two_pi * 0.5f, 1e-5f);
        // Compares the pointers themselves: each command has to refer to its own part's cell, the
        // primary's first and the secondary's second.
        EXPECT_EQ(queued_command<mb_threshold_event>(rig.scene, 0)->last_value.get(),
                  rig.primary.activation_cell_primary.get());
        EXPECT_EQ(queued_command<mb_threshold_event>(rig.scene, 1)->last_value.get(),
                  rig.primary.activation_cell_secondary.get());
    }
    // A damaged powered hinge ignores its number input and writes no output.
    {
        multibody_rig rig(multibody_definition(0, multibody_flag_primary | multibody_flag_powered |
                                                      multibody_flag_velocity));
        rig.attach();
        rig.primary.damage = 1;
        // A marker value. If the tick wrote the output, 1 radian would replace it with about
        // 0.159.
        rig.primary.output_float_0.value = 7.0f;
        rig.primary.input_1_axis.value = 1.0f;
        rig.primary.joint->position = 1.0f;
        rig.tick();
        EXPECT_EQ(rig.primary.output_float_0.value, 7.0f);
        EXPECT_EQ(rig.primary.axis_value, 0.0f);
    }
    // The pumpjack keeps its stroke; its valve opens with the contained volume.
    {
        multibody_rig rig(
            multibody_definition(1, multibody_flag_primary | multibody_flag_pumpjack, 0, 0, 2.0f));
        rig.attach();
        // Two ticks are needed to see the stroke move along: the first position, 0.4, must become
        // the previous one when 0.6 arrives.
        rig.primary.joint->position = 0.4f;
        rig.tick();
        rig.primary.joint->position = 0.6f;
        rig.tick();
        EXPECT_FLOAT_EQ(rig.primary.pump_position_prev, 0.4f);
        EXPECT_FLOAT_EQ(rig.primary.pump_position, 0.6f);
        EXPECT_EQ(rig.primary.get_coupling_count(), 1u);
    }
    // The valve: open while the tank holds more than ten times the stroke, shut at the top.
    {
        struct valve_case
        {
            float volume;
            float pump_position;
            bool open;
        };
        // The rows fit a stroke measured from the bottom at -1.0. There it is 0, so 5.0 lies above
        // ten times the stroke and opens the valve, while an empty tank is not above it and stays
        // shut. At the top, 0.5 is too little.
        const valve_case valves[] = {{5.0f, -1.0f, true}, {0.5f, 1.0f, false}, {0.0f, -1.0f, false}};
        for (const valve_case& v : valves)
        {
            // No joint is attached, so the tick leaves the pump position to the value set by hand
            // below.
            multibody_rig rig(
                multibody_definition(1, multibody_flag_primary | multibody_flag_pumpjack, 0, 0, 2.0f));
            rig.definition.pump_pressure = 5.0f;
            c_vehicle_fluid_network network;
            network.add_slot(&rig.primary.fluid);
            rig.primary.contained_volume.volumes[1] = v.volume;
            // The total is stored apart from the single volumes, so it must be recomputed after
            // writing one directly.
            rig.primary.contained_volume.recompute_total();
            rig.primary.pump_position = v.pump_position;
            c_vehicle_tick_context context = rig.services.context(&rig.scene, rig.body_a);
            rig.primary.simulate_tick(context);
            // A negative demand asks the network to take fluid from the tank.
            EXPECT_EQ(rig.primary.fluid.demand < 0.0f, v.open) << v.volume;
            EXPECT_LE(rig.primary.fluid.demand, 0.0f) << v.volume;
        }
    }
}

TEST(MultibodyComponent, SupplyGearsAndTorqueLinks)
{
    // A bare part with no definition or electric connection, so the power factor depends on the
    // setting alone.
    multibody part;
    recording_vehicle_services services;
    c_vehicle_tick_context context = services.context();
    context.settings.infinite_batteries = true;
    EXPECT_EQ(part.power_factor(context), 1.0f);
    context.settings.infinite_batteries = false;
    EXPECT_EQ(part.power_factor(context), 0.0f);

    EXPECT_EQ(multibody::gear_ratio_divisor(multibody::e_gear_ratio::one_to_thirtytwo), 32.0f);
    // Values outside the table divide by 32 like the largest gear, even at the top of the unsigned
    // range. The selection gives -1 for them instead, since no panel option matches.
    EXPECT_EQ(multibody::gear_ratio_divisor(static_cast<multibody::e_gear_ratio>(6)), 32.0f);
    EXPECT_EQ(multibody::gear_ratio_divisor(static_cast<multibody::e_gear_ratio>(0xFFFFFFFFu)), 32.0f);
    EXPECT_EQ(multibody::gear_ratio_selection(static_cast<multibody::e_gear_ratio>(6)), -1);
    EXPECT_EQ(multibody::gear_ratio_selection(multibody::e_gear_ratio::one_to_eight), 3);
    EXPECT_EQ(multibody::gear_ratio_text(multibody::e_gear_ratio::one_to_sixteen), "1:16");

    multibody_rig rig(multibody_definition(0, multibody_flag_primary | multibody_flag_powered));
    const std::vector<logic_gate_panel_row> rows = multibody_panel_rows(rig.primary);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(rows[0].label, "Speed");
    EXPECT_STREQ(rows[2].label, "Gear Ratio");
    ASSERT_EQ(rows[2].options.size(), 6u);
    EXPECT_STREQ(rows[2].options[5].label, "1:32");
    // A newly built hinge starts at 1:4, whereas the slider records below that lack a gear read as
    // 3, which is 1:8.
    EXPECT_EQ(rig.primary.gear_ratio, multibody::e_gear_ratio::one_to_four);

    // The secondary has no power node here: the limit is set but no pass-through partner.
    rig.primary.link_torque_ports();
    EXPECT_EQ(rig.primary.torque.coupling_limit, 1.0e6f);
    EXPECT_EQ(rig.primary.torque.partner, nullptr);
    // Assigned in place, so the secondary's pointer stays valid, but its ports must be bound again
    // to pick up the new power node. Linking then sets the partner on both sides.
    rig.secondary_definition = multibody_definition(0, 0);
    rig.secondary.bind_ports();
    rig.primary.link_torque_ports();
    EXPECT_EQ(rig.primary.torque.partner, &rig.secondary.torque);
    EXPECT_EQ(rig.secondary.torque.partner, &rig.primary.torque);
}

TEST(MultibodyComponent, RecordsRoundTripAndReadTheirDefaults)
{
    c_component_definition definition =
        multibody_definition(1, multibody_flag_primary | multibody_flag_powered);
    multibody written;
    written.set_definition(&definition);
    written.bind_ports();
    written.register_ports();
    written.max_force_scalar = 0.25f;
    // Not a named gear on purpose: the record must keep the raw 6 and not replace it with 5,
    // although both drive alike.
    written.gear_ratio = static_cast<multibody::e_gear_ratio>(6);
    written.input_velocity = 2.5f;
    written.prev_rotation = 0.75f;
    written.total_rotation = -3.0f;
    written.axis_value = 0.5f;
    written.contained_volume.volumes[2] = 4.0f;
    written.contained_volume.recompute_total();
    written.output_float_0.value = 1.5f;
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        // A new part for each format, so that values read from XML cannot hide a field that binary
        // fails to restore.
        multibody read;
        read.set_definition(&definition);
        read.bind_ports();
        ASSERT_TRUE(mb_read_record(mode, mb_write_record(mode, written), read));
        EXPECT_EQ(read.max_force_scalar, 0.25f);
        EXPECT_EQ(static_cast<std::uint32_t>(read.gear_ratio), 6u);
        EXPECT_EQ(read.input_velocity, 2.5f);
        EXPECT_EQ(read.prev_rotation, 0.75f);
        EXPECT_EQ(read.total_rotation, -3.0f);
        EXPECT_EQ(read.axis_value, 0.5f);
        EXPECT_EQ(read.contained_volume.vol_total, 4.0f);
        EXPECT_EQ(read.output_float_0.value, 1.5f);
    }

    struct text_case
    {
        const char* record;
        std::uint32_t gear;
        float input_velocity;
        float max_force_scalar;
    };
    // Input speed is held within 0.1 to 5 and the force scalar within 0 to 1: 0 becomes 0.1, 50
    // becomes 5, 7 becomes 1 and -1 becomes 0. NaN counts as missing and gives the default 1.0
    // instead of a limit.
    const text_case texts[] = {
        {"<c/>", 3, 1.0f, 1.0f},
        {"<c input_velocity=\"0.5\" gear_ratio=\"2\"/>", 2, 0.5f, 1.0f},
        {"<c input_velocity=\"0\" max_force_scalar=\"7\"/>", 3, 0.1f, 1.0f},
        {"<c input_velocity=\"nan\" max_force_scalar=\"nan\"/>", 3, 1.0f, 1.0f},
        {"<c input_velocity=\"50\" max_force_scalar=\"-1\" prev_rotation=\"inf\"/>", 3, 5.0f, 0.0f},
    };
    for (const text_case& c : texts)
    {
        multibody read;
        read.set_definition(&definition);
        read.bind_ports();
        ASSERT_TRUE(mb_read_record(e_archive_mode::xml, component_test::bytes_of(c.record), read))
            << c.record;
        EXPECT_EQ(static_cast<std::uint32_t>(read.gear_ratio), c.gear) << c.record;
        EXPECT_EQ(read.input_velocity, c.input_velocity) << c.record;
        EXPECT_EQ(read.max_force_scalar, c.max_force_scalar) << c.record;
        // Zero in every row, whether the attribute is absent or infinite.
        EXPECT_EQ(read.prev_rotation, 0.0f) << c.record;
    }
    // XML leaves out the defaults: 1.0 speed and gear 3.
    multibody plain;
    plain.set_definition(&definition);
    plain.bind_ports();
    // Set by hand, because gear 3 is the value a missing attribute reads back as and therefore the
    // one that may be left out.
    plain.gear_ratio = multibody::e_gear_ratio::one_to_eight;
    const std::string text = component_test::text_of(mb_write_record(e_archive_mode::xml, plain, 1u));
    EXPECT_EQ(text.find("input_velocity"), std::string::npos) << text;
    EXPECT_EQ(text.find("gear_ratio"), std::string::npos) << text;

    // A record without the speed still drives a position slider.
    mb_set_authority(true);
    multibody_rig rig(multibody_definition(1, multibody_flag_primary | multibody_flag_powered));
    ASSERT_TRUE(mb_read_record(e_archive_mode::xml, component_test::bytes_of("<c/>"), rig.primary, 1u));
    rig.attach();
    rig.primary.input_1_axis.value = 1.0f;
    rig.tick();
    ASSERT_NE(rig.last<mb_slider_power>(), nullptr);
    // The absent speed must read as 1.0 and not 0. Input 1.0 aims for the positive end of the
    // range, so the motor has to push forward from position 0.
    EXPECT_GT(rig.last<mb_slider_power>()->target_velocity, 0.0f);

    // A binary record cut short stops at its end.
    const vx_array<std::uint8_t> bytes = mb_write_record(e_archive_mode::binary, written);
    vx_array<std::uint8_t> cut;
    // The array is sized first, as the copy writes into existing elements. Half the bytes still
    // load as input; the shortage shows only when the part reads past them, which makes the helper
    // return false.
    cut.set_count(bytes.size() / 2);
    std::copy(bytes.data(), bytes.data() + cut.size(), cut.data());
    multibody read;
    read.set_definition(&definition);
    read.bind_ports();
    EXPECT_FALSE(mb_read_record(e_archive_mode::binary, cut, read));
}
