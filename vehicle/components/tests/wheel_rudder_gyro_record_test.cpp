// Records of the wheel, the rudder and the gyro: both forms round trip, defaults stay out of XML,
// and values from hostile files read their defaults or clamp.
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_gyro.h"
#include "vehicle/components/c_scene_vehicle_component_rudder.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace
{

// Every read in these tests passes this full set and writes default to it, so no field is missed
// because writer and reader disagree on the flags.
constexpr std::uint32_t record_all_flags = 1u | 2u | 4u;

// Three port layouts come out of one function: four inputs for type 4, two inputs for type 18, and
// ten nodes for any other type. The gyro (14) and the advanced wheel (41) both land in that last
// branch.
c_component_definition record_definition(std::int32_t type)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(type, type == 4 ? 1u : 0u);
    builder.file_name("record_test").mass(2.0f);
    if (type == 4)
    {
        builder.logic_node({0, 0, 0}, m::input, t::on_off)
            .logic_node({0, 0, 0}, m::input, t::power)
            .logic_node({0, 0, 0}, m::input, t::number)
            .logic_node({0, 0, 0}, m::input, t::number);
    }
    else if (type == 18)
    {
        builder.logic_node({0, 0, 0}, m::input, t::number).logic_node({0, 0, 0}, m::input, t::electric);
    }
    else
    {
        // Inputs and outputs share x 0 to 3 and are told apart by z, 0 against 1, so the ten nodes
        // here have distinct positions. The layouts above put all their nodes at the origin.
        for (int i = 0; i < 4; ++i)
        {
            builder.logic_node({i, 0, 0}, m::input, t::number);
        }
        builder.logic_node({4, 0, 0}, m::input, t::on_off);
        for (int i = 0; i < 4; ++i)
        {
            builder.logic_node({i, 0, 1}, m::output, t::number);
        }
        builder.logic_node({4, 0, 1}, m::input, t::electric);
    }
    c_component_definition definition = builder.take();
    // These limits are set after take() because they are plain fields of the finished definition.
    // The round trip gives the rudder a rotation of 0.7, exactly the upper limit, so holding it to
    // this range leaves it unchanged.
    definition.dynamic_min_rotation = -0.7f;
    definition.dynamic_max_rotation = 0.7f;
    definition.wheel_radius = 0.25f;
    definition.voxels.emplace_back();
    return definition;
}

// The part is given the address of the definition beside it, so definition is declared first: it
// is built before the part and destroyed after it. Keep that member order, and don't copy the
// struct, since the copied part would have been set up with the other object's definition.
template <typename Component>
struct record_part
{
    explicit record_part(std::int32_t type) : definition(record_definition(type))
    {
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
    }
    c_component_definition definition;
    Component part;
};

// Serialises the part into a child "c" of the archive root and returns the bytes. A failed
// copy_output is recorded as a test failure but does not stop the caller, which then goes on with
// whatever output holds.
template <typename T>
vx_array<std::uint8_t> record_write(e_archive_mode mode, T& part, std::uint32_t flags = record_all_flags)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { part.serialise(flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// The result says just whether reading stayed inside the input: true does not mean that the values
// were sensible, which the callers check field by field. A failed load_input is reported
// separately and reading still goes on.
template <typename T>
bool record_read(e_archive_mode mode, const vx_array<std::uint8_t>& input, T& part)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    // The child name has to match the one record_write uses and the element in the literal XML
    // texts of the tests, such as "<c/>".
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element)
                            { part.serialise(record_all_flags, archive, element); });
    return !archive.overrun();
}

std::string record_text(const vx_array<std::uint8_t>& bytes)
{
    return component_test::text_of(bytes);
}

// The hinge angle a wheel's record gives, read by the wheel of the type.
template <typename Wheel>
float prev_rotation_read(std::int32_t type, const char* value)
{
    record_part<Wheel> wheel(type);
    const std::string text = std::string("<c prev_rotation=\"") + value + "\"/>";
    EXPECT_TRUE(record_read(e_archive_mode::xml, component_test::bytes_of(text), wheel.part));
    return wheel.part.prev_rotation;
}

// Fills a part, writes it, reads it into a second, fresh part and compares. The comparisons are
// exact, so the XML form has to keep enough digits for 0.2f or 0.7f to come back as the same
// float.
TEST(wheel_rudder_gyro_record, round_trips_in_both_forms)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        record_part<c_scene_vehicle_component_wheel> wheel(4);
        // These values sit inside the ranges that reading enforces: grip 0.01 to 1, steering -1 to
        // 1, hinge angle within half a turn. A value outside them would come back clamped and fail
        // the comparison.
        wheel.part.grip_factor = 0.5f;
        wheel.part.is_on = 1;
        wheel.part.steering_rotation = -0.25f;
        wheel.part.prev_rotation = 2.5f;
        wheel.part.rotation_speed = 7.0f;
        wheel.part.input_torque.flow = 7.0f;
        wheel.part.input_float_2.value = -0.25f;
        record_part<c_scene_vehicle_component_wheel> wheel_read(4);
        ASSERT_TRUE(record_read(mode, record_write(mode, wheel.part), wheel_read.part));
        EXPECT_EQ(wheel_read.part.grip_factor, 0.5f);
        EXPECT_EQ(wheel_read.part.is_on, 1);
        EXPECT_EQ(wheel_read.part.steering_rotation, -0.25f);
        EXPECT_EQ(wheel_read.part.prev_rotation, 2.5f);
        EXPECT_EQ(wheel_read.part.rotation_speed, 7.0f);
        EXPECT_EQ(wheel_read.part.input_torque.flow, 7.0f);
        EXPECT_EQ(wheel_read.part.input_float_2.value, -0.25f);

        record_part<c_scene_vehicle_component_rudder> rudder(18);
        rudder.part.input_rotation = 1.0f;
        rudder.part.rotation = 0.7f;
        rudder.part.input_value.value = 1.0f;
        rudder.part.input_electric.p_charge = 0.5f;
        record_part<c_scene_vehicle_component_rudder> rudder_read(18);
        ASSERT_TRUE(record_read(mode, record_write(mode, rudder.part), rudder_read.part));
        EXPECT_EQ(rudder_read.part.input_rotation, 1.0f);
        EXPECT_EQ(rudder_read.part.rotation, 0.7f);
        EXPECT_EQ(rudder_read.part.input_value.value, 1.0f);
        EXPECT_EQ(rudder_read.part.input_electric.p_charge, 0.5f);

        record_part<c_scene_vehicle_component_gyro> gyro(14);
        gyro.part.throttle_min = 0.2f;
        gyro.part.throttle_max = 0.9f;
        gyro.part.delta_damping = {0.5f, 1.0f, 1.0f};
        // Deliberately not of unit length: the squares add up to 0.01 + 0.04 + 0.09 + 0.16 = 0.3.
        // Reading w back as exactly 0.4 therefore also shows that the record is not normalised on
        // the way, which would give about 0.73.
        gyro.part.axis_value = {0.1f, 0.2f, 0.3f, 0.4f};
        gyro.part.vel_value = {1.0f, 2.0f, 3.0f};
        gyro.part.damage_counter = 12;
        gyro.part.outputs[2].value = -0.5f;
        gyro.part.input_bool_value.value = true;
        record_part<c_scene_vehicle_component_gyro> gyro_read(14);
        ASSERT_TRUE(record_read(mode, record_write(mode, gyro.part), gyro_read.part));
        EXPECT_EQ(gyro_read.part.throttle_min, 0.2f);
        EXPECT_EQ(gyro_read.part.throttle_max, 0.9f);
        EXPECT_EQ(gyro_read.part.delta_damping.x, 0.5f);
        EXPECT_EQ(gyro_read.part.axis_value.w, 0.4f);
        EXPECT_EQ(gyro_read.part.vel_value.z, 3.0f);
        EXPECT_EQ(gyro_read.part.damage_counter, 12u);
        EXPECT_EQ(gyro_read.part.outputs[2].value, -0.5f);
        EXPECT_TRUE(gyro_read.part.input_bool_value.value);
    }
}

TEST(wheel_rudder_gyro_record, defaults_stay_out_of_xml)
{
    record_part<c_scene_vehicle_component_wheel> wheel(4);
    const std::string wheel_text = record_text(record_write(e_archive_mode::xml, wheel.part));
    EXPECT_EQ(wheel_text.find("grip_factor"), std::string::npos);
    EXPECT_EQ(wheel_text.find("rotation_speed"), std::string::npos);
    // No create_physics has run on this wheel, so it has no body to record. The test of the wheel
    // body state covers the other case.
    EXPECT_EQ(wheel_text.find("<body"), std::string::npos);

    record_part<c_scene_vehicle_component_gyro> gyro(14);
    std::string gyro_text = record_text(record_write(e_archive_mode::xml, gyro.part));
    EXPECT_EQ(gyro_text.find("delta_damping"), std::string::npos);
    // One gain that differs writes all three.
    gyro.part.delta_damping.z = 0.25f;
    gyro_text = record_text(record_write(e_archive_mode::xml, gyro.part));
    EXPECT_NE(gyro_text.find("delta_damping"), std::string::npos);

    // "axis_value" absent reads (0, 0, 0, 1).
    record_part<c_scene_vehicle_component_gyro> absent(14);
    // Starting from fives shows that a missing element actively resets the value; a reader that
    // merely skipped it would leave 5 in place.
    absent.part.axis_value = {5.0f, 5.0f, 5.0f, 5.0f};
    ASSERT_TRUE(record_read(e_archive_mode::xml, component_test::bytes_of("<c/>"), absent.part));
    EXPECT_EQ(absent.part.axis_value.x, 0.0f);
    EXPECT_EQ(absent.part.axis_value.w, 1.0f);
}

// Two rules are at work: a value that is not finite is replaced by the field's default, while a
// finite value out of range moves to the nearest bound.
TEST(wheel_rudder_gyro_record, hostile_values_read_defaults_or_clamp)
{
    struct wheel_case
    {
        const char* attributes;
        float grip;
        float steering;
        float prev;
        float speed;
    };
    // Infinity counts as unusable, not as very large, so prev_rotation "inf" gives 0 and not the
    // upper bound. In the finite rows grip 5 becomes 1 and grip 0 becomes 0.01, as its lower bound
    // is above zero, while steering 3 and -3 become 1 and -1. Grip 1 in the first row is the
    // default, in the second the bound.
    const wheel_case wheel_cases[] = {
        {R"(grip_factor="nan" steering_rotation="nan" prev_rotation="inf" rotation_speed="-inf")", 1.0f, 0.0f,
         0.0f, 0.0f},
        {R"(grip_factor="5" steering_rotation="3")", 1.0f, 1.0f, 0.0f, 0.0f},
        {R"(grip_factor="0" steering_rotation="-3")", 0.01f, -1.0f, 0.0f, 0.0f},
    };
    for (const wheel_case& c : wheel_cases)
    {
        SCOPED_TRACE(c.attributes);
        record_part<c_scene_vehicle_component_wheel> wheel(4);
        const std::string text = std::string("<c ") + c.attributes + "/>";
        ASSERT_TRUE(record_read(e_archive_mode::xml, component_test::bytes_of(text), wheel.part));
        EXPECT_EQ(wheel.part.grip_factor, c.grip);
        EXPECT_EQ(wheel.part.steering_rotation, c.steering);
        EXPECT_EQ(wheel.part.prev_rotation, c.prev);
        EXPECT_EQ(wheel.part.rotation_speed, c.speed);
    }

    record_part<c_scene_vehicle_component_rudder> rudder(18);
    ASSERT_TRUE(record_read(e_archive_mode::xml,
                            component_test::bytes_of(R"(<c input_rotation="nan" rotation="inf"/>)"),
                            rudder.part));
    EXPECT_EQ(rudder.part.input_rotation, 0.0f);
    EXPECT_EQ(rudder.part.rotation, 0.0f);
    // Read into the same rudder: the finite 4 is clamped to 1, where the "nan" before it gave the
    // default 0.
    ASSERT_TRUE(record_read(e_archive_mode::xml, component_test::bytes_of(R"(<c input_rotation="4"/>)"),
                            rudder.part));
    EXPECT_EQ(rudder.part.input_rotation, 1.0f);

    record_part<c_scene_vehicle_component_gyro> gyro(14);
    ASSERT_TRUE(record_read(e_archive_mode::xml,
                            component_test::bytes_of(R"(<c throttle_min="nan" throttle_max="inf">)"
                                                     R"(<delta_damping x="nan" y="0.5" z="1"/>)"
                                                     R"(<axis_value x="nan" y="0" z="0" w="nan"/>)"
                                                     R"(<vel_value x="inf" y="1" z="0"/></c>)"),
                            gyro.part));
    // Each component is repaired by itself: the bad x of delta_damping becomes 1 while its y keeps
    // 0.5, and the bad x of vel_value becomes 0 while its y keeps 1. The two bad parts of
    // axis_value take 0 and 1, which completes (0, 0, 0, 1).
    EXPECT_EQ(gyro.part.throttle_min, 0.01f);
    EXPECT_EQ(gyro.part.throttle_max, 1.0f);
    EXPECT_EQ(gyro.part.delta_damping.x, 1.0f);
    EXPECT_EQ(gyro.part.delta_damping.y, 0.5f);
    EXPECT_EQ(gyro.part.axis_value.x, 0.0f);
    EXPECT_EQ(gyro.part.axis_value.w, 1.0f);
    EXPECT_EQ(gyro.part.vel_value.x, 0.0f);
    EXPECT_EQ(gyro.part.vel_value.y, 1.0f);
}

// A shortened stream still has to load, as record_read expects; the loss shows up later as an
// overrun, and the part must still end up with a finite value.
TEST(wheel_rudder_gyro_record, binary_reads_stop_at_the_end_of_the_stream)
{
    record_part<c_scene_vehicle_component_gyro> gyro(14);
    vx_array<std::uint8_t> bytes = record_write(e_archive_mode::binary, gyro.part);
    // Keeps the subtraction below from wrapping round, as sizes are unsigned, and leaves both cuts
    // with some bytes to read.
    ASSERT_GT(bytes.size(), 8u);
    // One cut loses half the record, the other just its last three bytes: a record of 100 bytes
    // would be read as 50 and as 97. The second shows that even a small shortage at the very end
    // is noticed.
    for (std::uint32_t cut : {bytes.size() / 2, bytes.size() - 3})
    {
        vx_array<std::uint8_t> shorter;
        shorter.set_count(cut);
        std::memcpy(shorter.data(), bytes.data(), cut);
        record_part<c_scene_vehicle_component_gyro> read(14);
        EXPECT_FALSE(record_read(e_archive_mode::binary, shorter, read.part));
        EXPECT_TRUE(std::isfinite(read.part.throttle_max));
    }
}

// The "<body" element depends on a live physics body: the same wheel type without one writes none,
// as the defaults test checks.
TEST(wheel_rudder_gyro_record, wheel_body_state_while_the_sphere_exists)
{
    record_part<c_scene_vehicle_component_wheel> wheel(4);
    vx_physics_scene scene;
    scene.init_world();
    vx_physics_scene_object_box* chassis =
        scene.create_box({50.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 0, 0, false, false);
    (void)wheel.part.get_sub_body_mass();
    wheel.part.body_gravity = 10.0f;
    wheel.part.create_physics(scene, chassis, {});
    ASSERT_NE(wheel.part.body, nullptr);
    const std::string text = record_text(record_write(e_archive_mode::xml, wheel.part));
    EXPECT_NE(text.find("<body"), std::string::npos);
    // The scene is declared after the wheel and so is destroyed first. The wheel has to give up
    // its body here, and execute_events then runs what the release queued while the scene still
    // exists.
    wheel.part.release_physics(scene);
    scene.execute_events();
}

} // namespace

TEST(wheel_rudder_gyro_record, both_wheels_read_the_hinge_angle_within_a_half_turn)
{
    constexpr float half_turn = std::numbers::pi_v<float>;
    struct angle_case
    {
        const char* value;
        float expected;
    };
    // An angle beyond the range is clamped, not wrapped: 1000 gives pi, where taking off whole
    // turns would leave about 0.97. The value -3.1 lies just inside the range and passes
    // unchanged.
    const angle_case cases[] = {
        {"1000", half_turn}, {"-1000", -half_turn}, {"2.5", 2.5f}, {"-3.1", -3.1f}, {"nan", 0.0f},
    };
    for (const angle_case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(prev_rotation_read<c_scene_vehicle_component_wheel>(4, c.value), c.expected);
        // Type 41 gets the ten-node layout of record_definition, unlike type 4, yet the angle has
        // to follow the same rule.
        EXPECT_EQ(prev_rotation_read<c_scene_vehicle_component_wheel_advanced>(41, c.value), c.expected);
    }
}
