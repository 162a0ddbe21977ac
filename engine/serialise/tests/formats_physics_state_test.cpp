/*
 * Stores a physics object's transform and two velocities in an archive and applies them again
 * through a fake scene that records the setters called. Writing must call no setter. Reading
 * applies either the whole state, transform first and then linear and angular velocity, or nothing
 * at all. XML fills absent parts with defaults, whereas binary data that is cut short or not
 * finite leaves the object alone.
 */
#include "engine/serialise/formats/physics_object_state.h"

#include "engine/serialise/tests/fake_physics_state_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The values are non-zero and differ between the two velocities, so swapped or dropped fields show
// up in a comparison.
fake_object moving_object()
{
    fake_object object;
    object.transform.set_rotation_y(0.75);
    object.transform.set_translation({12.5, -3.0, 400.25});
    object.linear_velocity = {1.0f, 2.0f, 3.0f};
    object.angular_velocity = {0.0f, -0.5f, 0.0f};
    return object;
}

vx_array<std::uint8_t> write_state(e_archive_mode mode, fake_object& object)
{
    fake_scene scene;
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "object",
        [&](vx_xml_node* node) { serialise_object_state(scene, archive, node, "physics", object); }, false);
    // Writing only looks at the object, so the scene must have recorded nothing.
    EXPECT_TRUE(scene.calls.empty());
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Reads into `object`; gives the setters called.
std::vector<std::string> read_state(e_archive_mode mode, std::span<const std::uint8_t> input,
                                    fake_object& object)
{
    fake_scene scene;
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "object",
                            [&](vx_xml_node* node)
                            { serialise_object_state(scene, archive, node, "physics", object); });
    return scene.calls;
}

// The span does not own the text, so the string must outlive it.
std::span<const std::uint8_t> span_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The transform's 16 entries are stored in 40 bytes, so the matrix is rebuilt on reading and need
// not match bit for bit. Velocities are stored as they are and compared exactly.
void expect_near(const vx_mat4d& a, const vx_mat4d& b)
{
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(a[i], b[i], 1e-5) << i;
    }
}

// The order matters as well as the set: comparing with this list fails if a velocity is set before
// the transform.
const std::vector<std::string> applied_in_order = {"transform", "linear", "angular"};

TEST(FormatsPhysicsState, BinaryIsSixtyFourBytes)
{
    fake_object object = moving_object();
    EXPECT_EQ(write_state(e_archive_mode::binary, object).size(), 40u + 12u + 12u);
    fake_object resting;
    // Binary has no names to show that a field was left out, so zero velocities still take their
    // 12 bytes each, unlike in XML.
    EXPECT_EQ(write_state(e_archive_mode::binary, resting).size(), 64u);
}

TEST(FormatsPhysicsState, RoundTripAppliesTransformThenVelocities)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        fake_object source = moving_object();
        const vx_array<std::uint8_t> bytes = write_state(mode, source);
        fake_object target;
        EXPECT_EQ(read_state(mode, {bytes.data(), bytes.size()}, target), applied_in_order);
        expect_near(target.transform, source.transform);
        EXPECT_EQ(target.linear_velocity, source.linear_velocity);
        EXPECT_EQ(target.angular_velocity, source.angular_velocity);
    }
}

TEST(FormatsPhysicsState, XmlLeavesZeroVelocitiesOut)
{
    fake_object object = moving_object();
    // Only the linear velocity is cleared, so the angular one shows that the omission is decided
    // per field.
    object.linear_velocity = {};
    const vx_array<std::uint8_t> bytes = write_state(e_archive_mode::xml, object);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(text.find("lin_vel"), std::string::npos) << text;
    EXPECT_NE(text.find("ang_vel"), std::string::npos) << text;
    EXPECT_NE(text.find("<transform>"), std::string::npos) << text;
}

TEST(FormatsPhysicsState, XmlReadingOfPartialStates)
{
    struct partial_case
    {
        const char* name;
        std::string text;
        std::vector<std::string> calls;
        vx_vec3d position;
        vx_vec3 linear;
    };
    const std::vector<partial_case> cases = {
        // No element: the object is not touched.
        {"missing element", "<object/>", {}, {7.0, 7.0, 7.0}, {5.0f, 5.0f, 5.0f}},
        // No "lin_vel": linear velocity zero.
        {"missing lin_vel",
         "<object><physics><transform><pos x=\"1\" y=\"2\" z=\"3\"/></transform></physics></object>",
         applied_in_order,
         {1.0, 2.0, 3.0},
         {}},
        // No "transform": identity at the origin.
        {"missing transform",
         "<object><physics><lin_vel y=\"4\"/></physics></object>",
         applied_in_order,
         {},
         {0.0f, 4.0f, 0.0f}},
    };
    for (const partial_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fake_object object;
        // The object starts away from all defaults. A part missing from the XML must then end at
        // its default, not at the 7s and 5s set here; only a missing element keeps them.
        object.transform.set_rotation_x(1.0);
        object.transform.set_translation({7.0, 7.0, 7.0});
        object.linear_velocity = {5.0f, 5.0f, 5.0f};
        const vx_mat4d before = object.transform;
        EXPECT_EQ(read_state(e_archive_mode::xml, span_of(c.text), object), c.calls);
        EXPECT_EQ(object.transform.translation(), c.position);
        EXPECT_EQ(object.linear_velocity, c.linear);
        if (c.calls.empty())
        {
            // The position check alone would miss a changed rotation, so the whole matrix is
            // compared here.
            EXPECT_EQ(object.transform, before);
        }
        else
        {
            // Neither text gives a rotation, so the starting turn about x must be gone.
            EXPECT_EQ(object.transform.to_mat3(), vx_mat3());
        }
    }
}

TEST(FormatsPhysicsState, CutBinaryStateIsNotApplied)
{
    fake_object source = moving_object();
    const vx_array<std::uint8_t> bytes = write_state(e_archive_mode::binary, source);
    // The sizes are no data, one byte short of the transform, just after the transform, just after
    // the linear velocity, and one byte short of the full 64. At 40 the transform is complete and
    // still must not be applied.
    for (std::size_t size : {0u, 39u, 40u, 52u, 63u})
    {
        SCOPED_TRACE(size);
        fake_object target;
        target.linear_velocity = {9.0f, 9.0f, 9.0f};
        EXPECT_TRUE(read_state(e_archive_mode::binary, {bytes.data(), size}, target).empty());
        // The 9s would become 1, 2, 3 if the velocity were applied from the 52 bytes that do
        // contain it.
        EXPECT_EQ(target.linear_velocity, (vx_vec3{9.0f, 9.0f, 9.0f}));
    }
}

// The writer never writes a value that is not finite, so the bytes are altered after writing: the
// velocity's (1, 2, 3) becomes (1, NaN, 3).
TEST(FormatsPhysicsState, NonFiniteStateIsNotApplied)
{
    fake_object source = moving_object();
    vx_array<std::uint8_t> bytes = write_state(e_archive_mode::binary, source);
    const std::array<float, 3> velocity{1.0f, 2.0f, 3.0f};
    std::array<std::uint8_t, sizeof(velocity)> pattern{};
    std::memcpy(pattern.data(), velocity.data(), sizeof(velocity));
    // Finds the velocity by its 12 bytes, so the test does not depend on its offset in the record.
    const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(found, bytes.end());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One float past the match is the y component. The record keeps its full length, so only the
    // value can cause the refusal.
    std::memcpy(&*found + sizeof(float), &nan, sizeof(float));
    fake_object target;
    target.linear_velocity = {9.0f, 9.0f, 9.0f};
    // A single NaN in one velocity also holds back the transform and the other velocity, which are
    // finite.
    EXPECT_TRUE(read_state(e_archive_mode::binary, {bytes.data(), bytes.size()}, target).empty());
    EXPECT_EQ(target.linear_velocity, (vx_vec3{9.0f, 9.0f, 9.0f}));
}

} // namespace
