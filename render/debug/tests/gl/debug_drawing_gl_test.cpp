// Immediate debug drawing on a real context, 128 x 128 pixels read back: lines, filled boxes,
// billboards, and the world's own debug outline through the platform's debug drawer.

#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_camera.h"
#include "render/debug/c_platform_debug_drawer.h"
#include "render/debug/tests/gl/debug_gl_context.h"
#include "render/debug/tests/physics_debug_scene.h"
#include "world/characters/animals/c_scene_object_animal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

// Must be a side that debug_gl has a target for; 128 picks the small one.
constexpr int side = 128;
// (16, 24, 32), red in the lowest byte.
constexpr std::uint32_t clear_colour = 0xFF201810u;
// The same colour as clear_colour, byte by byte: 0x10 is 16, 0x18 is 24, 0x20 is 32, and the top
// byte 0xFF is the alpha.
constexpr rgba_pixel clear_pixel{16, 24, 32, 255};

// The tests mostly count offending pixels rather than stop at the first, so one failure tells how
// far the picture is off. Row 0 is the bottom of the picture.
std::size_t count(const debug_picture& picture, const std::function<bool(int, int, const rgba_pixel&)>& test)
{
    std::size_t n = 0;
    for (int y = 0; y < picture.side; ++y)
    {
        for (int x = 0; x < picture.side; ++x)
        {
            n += test(x, y, picture.at(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// Alpha is left out, for checks where only the visible colour matters.
bool same_rgb(const rgba_pixel& a, const rgba_pixel& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Fails and writes the picture when `bad` pixels were found.
void expect_none(const std::string& name, const debug_picture& picture, std::size_t bad, const char* what)
{
    if (bad != 0)
    {
        ADD_FAILURE() << name << ": " << bad << " pixels " << what << "; see "
                      << debug_gl::write_png(name + "_got.png", picture);
    }
}

} // namespace

TEST(DebugDrawingGl, ARedLineAcrossTheViewIsExactlyRedOnItsRowAndNothingElse)
{
    vx_camera_orthographic camera;
    camera.near_plane = -1.0f;
    camera.far_plane = 1.0f;
    // One unit is one pixel with these extents, so y = 64.5 is the centre of row 64 and doesn't
    // fall on the border between two rows.
    camera.set_extents(0.0f, static_cast<float>(side), 0.0f, static_cast<float>(side));
    camera.update(1.0f);
    debug_gl::begin_target(side, clear_colour);
    // The line runs from -1 to 129, past both edges, because GL may leave out the last pixel of a
    // line; ending at 128 could lose a column.
    debug_gl::platform().draw_line(camera, {-1.0, 64.5, 0.0}, {side + 1.0, 64.5, 0.0}, {255, 0, 0, 255});
    const debug_picture got = debug_gl::read_target(side);
    const rgba_pixel red{255, 0, 0, 255};
    // Alpha is compared too, over all 16384 pixels: row 64 must be red and every other row
    // untouched.
    const std::size_t bad =
        count(got, [&](int, int y, const rgba_pixel& p) { return p != (y == 64 ? red : clear_pixel); });
    expect_none("line", got, bad, "differ from a red row 64 on the clear colour");
}

TEST(DebugDrawingGl, AFilledBoxOfSizeTwoSeenFaceOnFillsItsFace)
{
    // The face at z = 1 is 4 m from the eye; half the view's height there is 2 m, so the face spans
    // the middle half of the picture: pixels 32 to 95.
    const vx_camera_perspective camera =
        camera_looking_at({0.0, 0.0, 5.0}, {0.0, 0.0, 0.0}, 2.0f * std::atan(0.5f));
    debug_gl::begin_target(side, clear_colour);
    const vx_color colour{40, 200, 90, 255};
    // The back face at z = -1 is 6 m away and projects to about 21 pixels either side of the
    // middle, against 32 for the front, so the front face hides the rest of the box.
    debug_gl::platform().draw_box_filled(camera, vx_mat4d(), 2.0f, 2.0f, 2.0f, colour);
    const debug_picture got = debug_gl::read_target(side);
    const rgba_pixel filled{40, 200, 90, 255};
    const std::size_t bad = count(got,
                                  [&](int x, int y, const rgba_pixel& p)
                                  {
                                      // Columns and rows 31, 32, 95 and 96 belong to neither test:
                                      // rounding at the face's edge may fall either way there.
                                      // Inside that band the colour must be exact, outside it the
                                      // clear colour must be.
                                      const bool in = x >= 33 && x <= 94 && y >= 33 && y <= 94;
                                      const bool out = x < 31 || x > 96 || y < 31 || y > 96;
                                      return (in && p != filled) || (out && p != clear_pixel);
                                  });
    expect_none("filled_box", got, bad, "are not the face's colour inside or the clear colour outside");
}

TEST(DebugDrawingGl, ABillboardDiscFacesTheCameraFromAnySide)
{
    // With culling on, a disc wound the wrong way for some eye would vanish, so each view checks
    // the winding as well as the orientation.
    vx_platform_api::set_culling(true);
    vx_platform_api::set_cull_face(1);
    // The eyes lie 5 m from the origin, the last about 5.1 m, so one pair of area bounds fits them
    // all. They include both sides of the x and z axes and oblique views from above and below.
    const vx_vec3d eyes[] = {{0, 0, 5}, {0, 0, -5}, {5, 0, 0},    {-5, 0, 0},
                             {3, 4, 0}, {0, -4, 3}, {-2, 3, -3.6}};
    for (const vx_vec3d& eye : eyes)
    {
        SCOPED_TRACE(testing::Message() << eye.x << " " << eye.y << " " << eye.z);
        const vx_camera_perspective camera = camera_looking_at(eye, {0.0, 0.0, 0.0}, 2.0f * std::atan(0.5f));
        debug_gl::begin_target(side, clear_colour);
        draw_circle_billboard(camera, {0.0, 0.0, 0.0}, 1.0f, {250, 250, 0, 255});
        const debug_picture got = debug_gl::read_target(side);
        // A disc of about 25 pixels' radius round the middle.
        const std::size_t disc = count(got,
                                       [](int, int, const rgba_pixel& p) {
                                           return same_rgb(p, {250, 250, 0, 255});
                                       });
        EXPECT_TRUE(same_rgb(got.at(64, 64), {250, 250, 0, 255}));
        // Half the view's height at 5 m is 2.5 m, so a radius of 1 m covers 25.6 pixels and a full
        // circle about 2059. The lower bound leaves room for a disc built from straight edges; a
        // disc seen at a slant would fall below it.
        EXPECT_GT(disc, 1500u);
        EXPECT_LT(disc, 2200u);
    }
    // The context is shared by all tests of the executable, so culling goes off again. The checks
    // above are EXPECTs, which don't return early, so this line is reached after a failure too.
    vx_platform_api::set_culling(false);
}

TEST(DebugDrawingGl, ThePlatformDrawerShowsAnAnimalsDebugOutline)
{
    const c_scene_object_animal shark(nullptr, vx_mat4d(), animal_kind_shark, 1.0f);
    const vx_camera_perspective camera = camera_looking_at({5.0, 4.0, 7.0}, {0.0, 1.0, 0.0}, 0.8f);
    debug_gl::begin_target(side, clear_colour);
    c_platform_debug_drawer drawer(debug_gl::platform(), camera);
    shark.draw_debug(drawer);
    const debug_picture got = debug_gl::read_target(side);

    // Its three axes from its origin, and its state box 2 m above it in the colour of state 0.
    for (const rgba_pixel& colour : {rgba_pixel{255, 0, 0, 255}, rgba_pixel{0, 0, 255, 255}})
    {
        // Green isn't counted here, since the y axis and the state box share it; the box is
        // checked by position below.
        EXPECT_GE(count(got, [&](int, int, const rgba_pixel& p) { return same_rgb(p, colour); }), 20u);
    }
    const vx_vec2 box_low = camera.world_to_screen({0.0, 1.75, 0.0});
    const vx_vec2 box_high = camera.world_to_screen({0.0, 2.25, 0.0});
    // Maps -1 to 0, 0 to 64 and 1 to 128. Rows need no flip because pictures start at the bottom,
    // as normalised coordinates do.
    const auto pixel = [](float ndc) { return static_cast<int>((ndc + 1.0f) * 0.5f * side); };
    // Looks for green only round the projected box: its centre line from 1.75 to 2.25 m, widened
    // by 12 pixels up and down and 14 to the sides for the box's width and the oblique view.
    const std::size_t box_green =
        count(got,
              [&](int x, int y, const rgba_pixel& p)
              {
                  return same_rgb(p, {0, 255, 0, 255}) && y >= pixel(box_low.y) - 12 &&
                         y <= pixel(box_high.y) + 12 && std::abs(x - pixel(box_low.x)) <= 14;
              });
    EXPECT_GE(box_green, 40u);
    // Colours must match exactly, so a blended or smoothed edge pixel would count as foreign.
    const std::size_t other = count(got,
                                    [](int, int, const rgba_pixel& p)
                                    {
                                        return p != clear_pixel && !same_rgb(p, {255, 0, 0, 255}) &&
                                               !same_rgb(p, {0, 255, 0, 255}) &&
                                               !same_rgb(p, {0, 0, 255, 255});
                                    });
    expect_none("animal_outline", got, other, "are neither the outline's colours nor the clear colour");
    // expect_none writes the picture only for foreign pixels; this also keeps it when one of the
    // counts above fell short.
    if (HasFailure())
    {
        debug_gl::write_png("animal_outline_got.png", got);
    }
}
