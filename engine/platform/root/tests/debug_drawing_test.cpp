// Immediate debug drawing through the recording GL table: the calls each operation makes, the line
// geometry they carry, and the guards against bad counts and non-finite input.

#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/gpu/tests/recorded_lines.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/root/vx_platform_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace
{

constexpr vx_color red{255, 0, 0, 255};
constexpr double nan_d = std::numeric_limits<double>::quiet_NaN();
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// Gives each test a platform with its line resources made and an empty recording, so the counts
// cover only what the test itself draws. Members are destroyed in reverse order, so the recorder
// outlives the platform.
class DebugDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Makes relative file paths resolve against the source tree, wherever the test program is
        // started.
        std::filesystem::current_path(MV_SOURCE_DIR);
        ASSERT_TRUE(platform.create_line_resources(file_lock));
        // Drops the calls made while creating the resources; without this the exact call lists
        // below would not match.
        recorder.calls.clear();
    }

    [[nodiscard]] std::vector<recorded_line> lines() const
    {
        // The locations tell the decoder which uniform uploads carry a line's matrix and which its
        // colour.
        return recorded_lines(recorder, platform.line_handles().world->location,
                              platform.line_handles().colour->location);
    }
    // Each line is one glDrawArrays and each filled triangle one glBegin, so these two counts tell
    // outlines from fills.
    [[nodiscard]] std::size_t line_draws() const { return recorder.count("glDrawArrays"); }
    [[nodiscard]] std::size_t triangle_draws() const { return recorder.count("glBegin"); }

    gl_recorder recorder;
    vx_fair_mutex file_lock;
    vx_platform_api platform;
    vx_camera_perspective camera;
    vx_mat4d identity;
};

// A NaN in either point makes its comparison false, so broken coordinates fail the test instead of
// slipping through.
bool near(const std::array<double, 3>& a, const std::array<double, 3>& b, double tolerance = 1e-5)
{
    return std::fabs(a[0] - b[0]) < tolerance && std::fabs(a[1] - b[1]) < tolerance &&
           std::fabs(a[2] - b[2]) < tolerance;
}

} // namespace

TEST_F(DebugDrawing, TheLineProgramIsOursWithItsFourHandles)
{
    // A second platform is needed because the recording of the fixture's own creation has been
    // cleared.
    vx_platform_api other;
    recorder.calls.clear();
    ASSERT_TRUE(other.create_line_resources(file_lock));
    const auto sources = recorder.only("glShaderSource");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_NE(sources[0].text.find("in vec3 line_position;"), std::string::npos);
    EXPECT_NE(sources[1].text.find("uniform vec4 line_colour;"), std::string::npos);
    const vx_line_handles& handles = other.line_handles();
    for (const vx_program_binding* binding :
         {handles.position, handles.view_projection, handles.world, handles.colour})
    {
        ASSERT_NE(binding, nullptr);
        EXPECT_GE(binding->location, 0) << binding->name;
    }
    // The two-vertex buffer: 24 bytes.
    const auto uploads = recorder.only("glBufferData");
    ASSERT_EQ(uploads.size(), 1u);
    // Two vertices of three 4-byte floats make the 24.
    EXPECT_EQ(uploads[0].args[1], 24);
}

TEST_F(DebugDrawing, ALineIsOneDrawOfTheUnitSegmentStretchedOntoIt)
{
    platform.draw_line(camera, {1.0, 2.0, 3.0}, {4.0, -2.0, 3.5}, {255, 51, 0, 255});
    // The order matters as much as the calls: the program comes before its uniforms, the buffer
    // before the pointer into it, and after the draw the buffer, the attribute array and the
    // program are all undone.
    const std::vector<std::string> expected = {"glUseProgram",          "glEnableVertexAttribArray",
                                               "glUniformMatrix4fv",    "glUniform4f",
                                               "glUniformMatrix4fv",    "glBindBuffer",
                                               "glVertexAttribPointer", "glDrawArrays",
                                               "glBindBuffer",          "glDisableVertexAttribArray",
                                               "glUseProgram"};
    EXPECT_EQ(recorder.names(), expected);
    const auto draw = recorder.only("glDrawArrays");
    EXPECT_EQ(draw[0].args, (std::vector<std::int64_t>{gl_const::lines, 0, 2}));
    const auto pointer = recorder.only("glVertexAttribPointer");
    EXPECT_EQ(pointer[0].args, (std::vector<std::int64_t>{platform.line_handles().position->location, 3,
                                                          gl_const::float_type, 0, 12, 0}));
    EXPECT_EQ(recorder.only("glUseProgram").back().args[0], 0);

    // The world matrix takes (0, 0, 0) to `from` and (1, 1, 1) to `to`.
    const std::vector<recorded_line> drawn = lines();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(near(drawn[0].from, {1.0, 2.0, 3.0}));
    EXPECT_TRUE(near(drawn[0].to, {4.0, -2.0, 3.5}));
    // The recorder holds colour values in thousandths: 255 is 1000, and 51 / 255 = 0.2 is 200.
    EXPECT_EQ(drawn[0].colour, (std::array<std::int64_t, 4>{1000, 200, 0, 1000}));
    const auto matrices = recorder.only("glUniformMatrix4fv");
    // The first matrix upload is the view-projection, the second the world matrix.
    const std::vector<double>& world = matrices[1].values;
    // Leaves out 0, 5 and 10, which hold the stretch, 12 to 14, which hold the start point, and
    // 15, which is checked below. Anything else other than zero would shear the line.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11})
    {
        EXPECT_EQ(world[static_cast<std::size_t>(i)], 0.0) << i;
    }
    EXPECT_EQ(world[15], 1.0);
}

TEST_F(DebugDrawing, ALineFromAPointToItselfIsStillDrawnWithAZeroSegment)
{
    // The stretch is zero on all three axes here, and draw_line has no special case for it, so one
    // draw is still expected.
    platform.draw_line(camera, {5.0, 5.0, 5.0}, {5.0, 5.0, 5.0}, red);
    const std::vector<recorded_line> drawn = lines();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(near(drawn[0].from, drawn[0].to));
}

TEST_F(DebugDrawing, BoxesDrawTwelveEdgesAndFilledBoxesTwelveTrianglesMore)
{
    // Three different sizes, so that swapped axes would show: the corners must lie at 1, 2 and 3
    // from the centre.
    platform.draw_box(camera, identity, 2.0f, 4.0f, 6.0f, red);
    EXPECT_EQ(line_draws(), 12u);
    EXPECT_EQ(triangle_draws(), 0u);
    for (const recorded_line& line : lines())
    {
        for (const auto& p : {line.from, line.to})
        {
            EXPECT_NEAR(std::fabs(p[0]), 1.0, 1e-6);
            EXPECT_NEAR(std::fabs(p[1]), 2.0, 1e-6);
            EXPECT_NEAR(std::fabs(p[2]), 3.0, 1e-6);
        }
    }
    // Cleared between the two boxes, or the second count of lines would include the first twelve.
    recorder.calls.clear();
    platform.draw_box_min_max_filled(camera, identity, {0, 0, 0}, {1, 1, 1}, red);
    EXPECT_EQ(line_draws(), 12u);
    EXPECT_EQ(triangle_draws(), 12u);
    EXPECT_EQ(recorder.count("glEnd"), 12u);
}

TEST_F(DebugDrawing, AFilledCubeOfSizeTwoHasTheCubesEdgesAndFaces)
{
    platform.draw_box_filled(camera, identity, 2.0f, 2.0f, 2.0f, red);
    // Every edge joins two corners of the cube that differ in exactly one axis; all 12 distinct.
    std::set<std::pair<std::array<double, 3>, std::array<double, 3>>> edges;
    for (const recorded_line& line : lines())
    {
        int differing = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(std::fabs(line.from[axis]), 1.0, 1e-6);
            EXPECT_NEAR(std::fabs(line.to[axis]), 1.0, 1e-6);
            // The cube's edges are 2 long, so along each axis the ends differ by 2 or by nothing,
            // and 1.0 separates the two cases.
            differing += std::fabs(line.from[axis] - line.to[axis]) > 1.0 ? 1 : 0;
        }
        EXPECT_EQ(differing, 1);
        // Ordering the two ends makes an edge drawn from either side the same entry, so a repeated
        // edge would leave fewer than twelve.
        edges.insert(std::minmax(line.from, line.to));
    }
    EXPECT_EQ(edges.size(), 12u);
    // Two triangles on each of the six faces, half the face each.
    std::map<std::pair<int, int>, double> face_area;
    for (const recorded_triangle& triangle : recorded_triangles(recorder))
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const double v = triangle.corners[0][static_cast<std::size_t>(axis)];
            // A triangle lies on a face when all three corners share one coordinate. Exact
            // comparison works because the corners come from the same two values through an
            // identity transform.
            if (triangle.corners[1][static_cast<std::size_t>(axis)] == v &&
                triangle.corners[2][static_cast<std::size_t>(axis)] == v)
            {
                // The area is not measured: half of a 2 by 2 face is 2, so a face reaches 4 only
                // with exactly two triangles. The sign of the shared coordinate tells opposite
                // faces apart.
                face_area[{axis, v > 0 ? 1 : -1}] += 2.0;
            }
        }
        EXPECT_EQ(triangle.colour, (std::array<std::int64_t, 4>{1000, 0, 0, 1000}));
    }
    EXPECT_EQ(face_area.size(), 6u);
    for (const auto& [face, area] : face_area)
    {
        EXPECT_EQ(area, 4.0) << face.first << " " << face.second;
    }
}

TEST_F(DebugDrawing, ACircleIsAClosedLoopOnTheEllipse)
{
    vx_mat4d at;
    // The offset and the unequal radii reveal a swapped radius or a missed transform: angle 0 must
    // land at 10 + 2 = 12 on x.
    at.set_translation({10.0, 0.0, 0.0});
    platform.draw_circle(camera, at, 2.0f, 1.0f, 16, red);
    const std::vector<recorded_line> drawn = lines();
    // The seventeenth line appears when the sixteenth step does not pass 2 pi, so both counts are
    // accepted.
    ASSERT_GE(drawn.size(), 16u);
    ASSERT_LE(drawn.size(), 17u);
    EXPECT_TRUE(near(drawn.front().from, {12.0, 0.0, 0.0}));
    EXPECT_TRUE(near(drawn.back().to, drawn.front().from));
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
        // Undoes the offset and the x radius, which brings the ellipse back to a unit circle; y
        // needs no scaling as its radius is 1.
        const double x = (drawn[i].from[0] - 10.0) / 2.0;
        const double y = drawn[i].from[1];
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-5) << i;
        EXPECT_EQ(drawn[i].from[2], 0.0);
        if (i + 1 < drawn.size())
        {
            // Each line must start where the one before ended. Together with the check on the last
            // end above, this proves that the loop has no gap.
            EXPECT_TRUE(near(drawn[i].to, drawn[i + 1].from)) << i;
        }
    }
}

TEST_F(DebugDrawing, ASphereOfTwoRingsDrawsEachOfItsThreeCirclesTwice)
{
    platform.draw_circle(camera, identity, 1.0f, 1.0f, 8, red);
    // Measured instead of written down, because the rounding of the angle decides whether 8
    // segments draw one extra line.
    const std::size_t circle = line_draws();
    recorder.calls.clear();
    platform.draw_sphere(camera, identity, 1.0f, 2, 8, red);
    // g = 0, pi / 2 and pi (the single-precision sum of two steps reaches pi exactly).
    EXPECT_EQ(line_draws(), 6 * circle);
    for (const recorded_line& line : lines())
    {
        const auto& p = line.from;
        // Whichever way a circle is turned, its points must stay on the unit sphere; a rotation
        // that also scaled would fail here.
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0, 1e-5);
    }
}

TEST_F(DebugDrawing, ACylinderIsItsSideQuads)
{
    platform.draw_cylinder(camera, identity, 1.0f, 2.0f, 6, red);
    // Each side quad is four lines, so a remainder would mean a cap or a stray line. The counts
    // below allow for a seventh quad that repeats the first.
    ASSERT_EQ(line_draws() % 4, 0u);
    EXPECT_GE(line_draws() / 4, 6u);
    EXPECT_LE(line_draws() / 4, 7u);
    for (const recorded_line& line : lines())
    {
        EXPECT_NEAR(line.from[0] * line.from[0] + line.from[1] * line.from[1], 1.0, 1e-5);
        // Height 2 centred on the origin puts the ends of every line at z = 1 or -1.
        EXPECT_NEAR(std::fabs(line.from[2]), 1.0, 1e-9);
    }
}

TEST_F(DebugDrawing, ZeroCountsDrawNothingAndCountsAboveTheCapAreClamped)
{
    struct count_case
    {
        const char* what;
        std::function<void(std::uint32_t)> draw;
    };
    // The sphere appears twice because its two counts are clamped separately; each case holds the
    // other count small.
    const std::vector<count_case> cases = {
        {"circle", [&](std::uint32_t n) { platform.draw_circle(camera, identity, 1.0f, 1.0f, n, red); }},
        {"cylinder", [&](std::uint32_t n) { platform.draw_cylinder(camera, identity, 1.0f, 1.0f, n, red); }},
        {"sphere rings", [&](std::uint32_t n) { platform.draw_sphere(camera, identity, 1.0f, n, 4, red); }},
        {"sphere segments",
         [&](std::uint32_t n) { platform.draw_sphere(camera, identity, 1.0f, 2, n, red); }},
        {"disc", [&](std::uint32_t n) { draw_disc_immediate(camera, identity, 1.0f, 1.0f, n, red); }},
    };
    const auto calls_for = [&](const count_case& c, std::uint32_t n)
    {
        recorder.calls.clear();
        c.draw(n);
        // Counts all GL calls, not just draws, so a zero count must not even touch state.
        return recorder.calls.size();
    };
    for (const count_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(calls_for(c, 0), 0u);
        const std::size_t at_cap = calls_for(c, vx_platform_api::max_debug_segments);
        // Without this the equalities below would also hold if nothing were drawn at all.
        EXPECT_GT(at_cap, 0u);
        EXPECT_EQ(calls_for(c, vx_platform_api::max_debug_segments + 1), at_cap);
        // The largest count there is. Unclamped, its step would be too small to move the
        // single-precision angle, and the loop would not finish.
        EXPECT_EQ(calls_for(c, 0xFFFFFFFFu), at_cap);
    }
}

TEST_F(DebugDrawing, NonFiniteInputDrawsNothing)
{
    vx_mat4d broken;
    // Element 13 is the y translation, so every point taken through this matrix gets a NaN in y
    // while the rest of the matrix stays valid.
    broken.m[13] = nan_d;
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"line from",
         [&] {
             platform.draw_line(camera, {nan_d, 0, 0}, {1, 1, 1}, red);
         }},
        {"line to",
         [&] {
             platform.draw_line(camera, {0, 0, 0}, {1, 1, std::numeric_limits<double>::infinity()}, red);
         }},
        {"line transform",
         [&] {
             // Has no check of its own in the drawing code; the NaN reaches the transformed ends
             // and is stopped there.
             platform.draw_line_transformed(camera, broken, {0, 0, 0}, {1, 1, 1}, red);
         }},
        {"box size", [&] { platform.draw_box(camera, identity, 1.0f, inf_f, 1.0f, red); }},
        {"box transform", [&] { platform.draw_box(camera, broken, 1.0f, 1.0f, 1.0f, red); }},
        {"box corner",
         [&] {
             // The filled box must drop its outline as well as its triangles, although they are
             // drawn by different routines.
             platform.draw_box_min_max_filled(camera, identity, {0, 0, 0}, {1, nan_d, 1}, red);
         }},
        {"circle radius", [&] { platform.draw_circle(camera, identity, nan_f, 1.0f, 8, red); }},
        {"circle transform", [&] { platform.draw_circle(camera, broken, 1.0f, 1.0f, 8, red); }},
        {"cylinder height", [&] { platform.draw_cylinder(camera, identity, 1.0f, inf_f, 8, red); }},
        {"sphere radius", [&] { platform.draw_sphere(camera, identity, nan_f, 2, 8, red); }},
        {"disc radius", [&] { draw_disc_immediate(camera, identity, 1.0f, inf_f, 8, red); }},
        {"triangle",
         [&] {
             draw_triangle_immediate({0, 0, 0}, {nan_d, 0, 0}, {0, 1, 0}, camera, red);
         }},
        {"billboard",
         [&] {
             // The centre becomes the translation of the disc's transform, and the disc's check on
             // that transform stops it.
             draw_circle_billboard(camera, {0, nan_d, 0}, 1.0f, red);
         }},
    };
    for (const auto& [what, draw] : cases)
    {
        recorder.calls.clear();
        draw();
        // Empty means that no state call was made either, so the input is rejected before GL is
        // touched.
        EXPECT_TRUE(recorder.calls.empty()) << what;
    }
}

TEST_F(DebugDrawing, ATriangleUsesTheCamerasFixedFunctionMatrices)
{
    // Moves the camera off the origin so that the matrices are compared for a placed camera, not a
    // default one.
    camera.transform.set_translation({0.0, 0.0, 5.0});
    camera.update(1.0f);
    draw_triangle_immediate({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, camera, {0, 255, 0, 51});
    const std::vector<std::string> expected = {
        "glMatrixMode", "glLoadMatrixf", "glMatrixMode", "glLoadMatrixf", "glLineWidth", "glColor4f",
        "glBegin",      "glVertex3d",    "glVertex3d",   "glVertex3d",    "glEnd"};
    EXPECT_EQ(recorder.names(), expected);
    // Modes and matrices are checked in the same order, because a matrix loaded under the wrong
    // mode would replace the other one.
    const auto modes = recorder.only("glMatrixMode");
    EXPECT_EQ(modes[0].args[0], gl_const::projection);
    EXPECT_EQ(modes[1].args[0], gl_const::modelview);
    const auto matrices = recorder.only("glLoadMatrixf");
    EXPECT_EQ(matrices[0].values, std::vector<double>(camera.projection.m, camera.projection.m + 16));
    EXPECT_EQ(matrices[1].values, std::vector<double>(camera.view.m, camera.view.m + 16));
    // An alpha of 51 arrives as 200 thousandths, so the transparency is passed on and not forced
    // to opaque.
    EXPECT_EQ(recorder.only("glColor4f")[0].args, (std::vector<std::int64_t>{0, 1000, 0, 200}));
}

TEST_F(DebugDrawing, ABillboardIsAnEightSegmentDiscAroundItsCentre)
{
    camera.transform.set_translation({0.0, 0.0, 5.0});
    camera.update(1.0f);
    draw_circle_billboard(camera, {1.0, 2.0, 3.0}, 0.5f, red);
    const std::vector<recorded_triangle> triangles = recorded_triangles(recorder);
    // The ninth triangle is a thin one that appears when the eighth step ends just short of 2 pi.
    ASSERT_GE(triangles.size(), 8u);
    ASSERT_LE(triangles.size(), 9u);
    for (const recorded_triangle& triangle : triangles)
    {
        // Every triangle starts at the disc's centre, so corner 0 is the billboard's centre and
        // the other two lie on its rim.
        EXPECT_TRUE(near(triangle.corners[0], {1.0, 2.0, 3.0}));
        for (const auto& p : {triangle.corners[1], triangle.corners[2]})
        {
            // In the plane facing the camera (z = 3 here), at the radius.
            EXPECT_NEAR(p[2], 3.0, 1e-6);
            EXPECT_NEAR(std::hypot(p[0] - 1.0, p[1] - 2.0), 0.5, 1e-6);
        }
    }
}

TEST_F(DebugDrawing, WithoutLineResourcesNothingReachesGl)
{
    // create_line_resources is never called on this platform, so its handle pointers are unset.
    // The shapes are finite, which leaves the readiness test in draw_line as the one thing that
    // stops them.
    vx_platform_api bare;
    recorder.calls.clear();
    bare.draw_box(camera, identity, 1.0f, 1.0f, 1.0f, red);
    bare.draw_circle(camera, identity, 1.0f, 1.0f, 8, red);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(DebugDrawing, LineResourcesAreFreedOnlyOnTheThreadThatMadeThem)
{
    // Joined before the checks, so the recording is not read while the other thread could still be
    // adding to it.
    std::thread([&] { platform.release_line_resources(); }).join();
    EXPECT_EQ(recorder.count("glDeleteProgram"), 0u);
    EXPECT_EQ(recorder.count("glDeleteBuffers"), 0u);
    EXPECT_TRUE(platform.line_resources_ready());

    platform.release_line_resources();
    EXPECT_EQ(recorder.count("glDeleteProgram"), 1u);
    EXPECT_EQ(recorder.count("glDeleteBuffers"), 1u);
    // Releasing on the owning thread must also change the readiness, as the draw that follows
    // relies on it to make no GL calls with freed objects.
    EXPECT_FALSE(platform.line_resources_ready());
    recorder.calls.clear();
    platform.draw_line(camera, {0, 0, 0}, {1, 1, 1}, red);
    EXPECT_TRUE(recorder.calls.empty());

    // Made again on the context, with the same handles; once made, made once.
    vx_program_binding* position = platform.line_handles().position;
    ASSERT_TRUE(platform.create_line_resources(file_lock));
    // The second call finds everything ready and returns early, so the single glCreateProgram
    // below covers both calls.
    ASSERT_TRUE(platform.create_line_resources(file_lock));
    EXPECT_EQ(recorder.count("glCreateProgram"), 1u);
    EXPECT_EQ(platform.line_handles().position, position);
    // One attribute and three uniforms, as after the first creation: making the GPU objects again
    // must not register the variables a second time.
    EXPECT_EQ(platform.line_program().attribute_count(), 1u);
    EXPECT_EQ(platform.line_program().uniform_count(), 3u);
}
