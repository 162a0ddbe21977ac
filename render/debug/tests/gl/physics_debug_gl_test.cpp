// The physics debug view on a real context: the test scene (a static plate, a dynamic box put to
// sleep, an awake sphere) drawn through the render pass into 256 x 256 pixels from 10 m, with and
// without static objects. Both pictures stay in the output folder as physics_debug_dynamic.png and
// physics_debug_static.png.

#include "engine/platform/gpu/vx_camera.h"
#include "render/debug/physics_debug_pass.h"
#include "render/debug/tests/gl/debug_gl_context.h"
#include "render/debug/tests/physics_debug_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr int view_side = 256;
// The bytes of view_clear_pixel packed with red lowest; change the two together, or untouched
// pixels count as stray.
constexpr std::uint32_t view_clear = 0xFF201810u;
constexpr rgba_pixel view_clear_pixel{16, 24, 32, 255};
constexpr rgba_pixel red{255, 0, 0, 255};
constexpr rgba_pixel green{0, 255, 0, 255};
constexpr rgba_pixel blue{0, 0, 255, 255};
constexpr rgba_pixel white{255, 255, 255, 255};

// A rectangle of pixels, both ends included.
struct pixel_box
{
    // Starts inside out, low ends at 256 and high ends at -1, so an untouched box holds no pixel
    // and the first projected point sets all four sides.
    int x0 = view_side;
    int y0 = view_side;
    int x1 = -1;
    int y1 = -1;

    [[nodiscard]] bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

class PhysicsDebugGl : public ::testing::Test
{
protected:
    // Maps -1 to 0, 0 to 128 and 1 to 256, with y upwards to match the picture's bottom-first
    // rows. The result is left unrounded for the caller to floor.
    [[nodiscard]] std::array<float, 2> to_pixel(const vx_vec3d& point) const
    {
        const vx_vec2 ndc = camera.world_to_screen(point);
        return {(ndc.x + 1.0f) * 0.5f * view_side, (ndc.y + 1.0f) * 0.5f * view_side};
    }
    // The projected square of the box between the corners: their eight projections, one pixel wider.
    [[nodiscard]] pixel_box square(const std::array<vx_vec3d, 2>& bounds) const
    {
        pixel_box box;
        for (int corner = 0; corner < 8; ++corner)
        {
            // The three bits of `corner` choose low or high for x, y and z: corner 5 is binary
            // 101, so high x, low y and high z.
            const vx_vec3d p((corner & 1) != 0 ? bounds[1].x : bounds[0].x,
                             (corner & 2) != 0 ? bounds[1].y : bounds[0].y,
                             (corner & 4) != 0 ? bounds[1].z : bounds[0].z);
            const std::array<float, 2> q = to_pixel(p);
            // Floor, not a bare cast, keeps points left of or below the picture correct: -0.4
            // becomes -1, where a cast would give 0. The extra pixel takes up rasterisation
            // rounding; a projection at 100.7 alone gives 99 to 101.
            box.x0 = std::min(box.x0, static_cast<int>(std::floor(q[0])) - 1);
            box.y0 = std::min(box.y0, static_cast<int>(std::floor(q[1])) - 1);
            box.x1 = std::max(box.x1, static_cast<int>(std::floor(q[0])) + 1);
            box.y1 = std::max(box.y1, static_cast<int>(std::floor(q[1])) + 1);
        }
        return box;
    }
    // A box with no thickness: its eight corners fall on the two ends of the axis, so the result
    // is the rectangle that has the projected axis as its diagonal.
    [[nodiscard]] pixel_box axis_box(const vx_vec3d& end) const { return square({vx_vec3d(), end}); }

    // Clears, runs the pass and reads back. The last argument of the pass keeps its default of
    // false, so the scene must have no step posted or the picture stays empty. The file is written
    // on success as well, for comparing by eye.
    debug_picture draw(bool static_objects, const char* file)
    {
        debug_gl::begin_target(view_side, view_clear);
        physics_debug_pass(debug_gl::platform(), camera, fixture.scene, physics_debug_range_simulation,
                           static_objects);
        const debug_picture picture = debug_gl::read_target(view_side);
        std::printf("picture: %s\n", debug_gl::write_png(file, picture).c_str());
        return picture;
    }

    // Exact matches including alpha, in the whole picture when `within` is null. Green means both
    // a sleeping body and the y axis, so callers asking for green pass a rectangle.
    static std::size_t count(const debug_picture& picture, const rgba_pixel& colour,
                             const pixel_box* within = nullptr)
    {
        std::size_t n = 0;
        for (int y = 0; y < view_side; ++y)
        {
            for (int x = 0; x < view_side; ++x)
            {
                n += picture.at(x, y) == colour && (within == nullptr || within->holds(x, y)) ? 1 : 0;
            }
        }
        return n;
    }

    // Each axis: at least 20 pixels of its pure colour along it, the nearest within 1 pixel of the
    // origin.
    void expect_axes(const debug_picture& picture) const
    {
        const std::array<std::pair<rgba_pixel, const pixel_box*>, 3> axes = {
            {{red, &red_axis}, {green, &green_axis}, {blue, &blue_axis}}};
        const std::array<float, 2> origin = to_pixel({0.0, 0.0, 0.0});
        const int ox = static_cast<int>(std::floor(origin[0]));
        const int oy = static_cast<int>(std::floor(origin[1]));
        for (const auto& [colour, along] : axes)
        {
            // If no pixel of the colour is found this stays at 256, which fails the distance check
            // below.
            int nearest = view_side;
            for (int y = 0; y < view_side; ++y)
            {
                for (int x = 0; x < view_side; ++x)
                {
                    if (picture.at(x, y) == colour && along->holds(x, y))
                    {
                        // The larger of the column and row distances, so a diagonal neighbour of
                        // the origin's pixel is 1 away and still passes.
                        nearest = std::min(nearest, std::max(std::abs(x - ox), std::abs(y - oy)));
                    }
                }
            }
            const std::size_t n = count(picture, colour, along);
            std::printf("axis (%d, %d, %d): %zu pixels, nearest %d px from the origin\n", colour[0],
                        colour[1], colour[2], n, nearest);
            EXPECT_GE(n, 20u);
            EXPECT_LE(nearest, 1);
        }
    }

    // Pixels that are not the clear colour nor allowed where they are.
    template <typename Allowed>
    static std::size_t stray(const debug_picture& picture, Allowed allowed)
    {
        // `allowed` is asked only about pixels that differ from the clear colour. It can also be
        // turned round: allowing whatever lies outside a rectangle makes the result the number of
        // drawn pixels inside it.
        std::size_t n = 0;
        for (int y = 0; y < view_side; ++y)
        {
            for (int x = 0; x < view_side; ++x)
            {
                const rgba_pixel& p = picture.at(x, y);
                n += p != view_clear_pixel && !allowed(x, y, p) ? 1 : 0;
            }
        }
        return n;
    }

    // GoogleTest makes a new fixture object per test, so each one starts with its own scene.
    physics_debug_scene fixture;
    // 10 m from the origin, above and to the right of it.
    vx_camera_perspective camera =
        camera_looking_at(vx_vec3d(5.5, 5.0, 6.7) * (10.0 / std::sqrt(5.5 * 5.5 + 5.0 * 5.0 + 6.7 * 6.7)),
                          {0.0, 0.0, 0.0}, 0.55f);
    // These initialisers project through `camera`, and members are initialised in the order they
    // are declared, so the camera must stay above the rectangles. They aren't updated if a test
    // moves the camera later.
    pixel_box sphere = square(physics_debug_scene::sphere_bounds());
    pixel_box box = square(physics_debug_scene::box_bounds());
    pixel_box plate = square(physics_debug_scene::plate_bounds());
    pixel_box red_axis = axis_box({1.0, 0.0, 0.0});
    pixel_box green_axis = axis_box({0.0, 1.0, 0.0});
    pixel_box blue_axis = axis_box({0.0, 0.0, 1.0});
};

} // namespace

TEST_F(PhysicsDebugGl, WithoutStaticObjectsTheAwakeSphereIsWhiteAndTheSleepingBoxGreen)
{
    const debug_picture picture = draw(false, "physics_debug_dynamic.png");
    expect_axes(picture);
    // The colour tells the state: white for the awake sphere, green for the sleeping box. Counting
    // inside the squares ties each colour to its object.
    const std::size_t white_in_sphere = count(picture, white, &sphere);
    const std::size_t green_in_box = count(picture, green, &box);
    std::printf("dynamic: %zu white pixels in the sphere's square, %zu green in the box's\n", white_in_sphere,
                green_in_box);
    EXPECT_GE(white_in_sphere, 200u);
    EXPECT_GE(green_in_box, 100u);
    // Every drawn pixel must be explained by its colour and its place together: white in the box's
    // square or red off the red axis is misplaced. Green has two permitted places, the box and the
    // y axis.
    const std::size_t misplaced =
        stray(picture,
              [&](int x, int y, const rgba_pixel& p)
              {
                  return (p == white && sphere.holds(x, y)) ||
                         (p == green && (box.holds(x, y) || green_axis.holds(x, y))) ||
                         (p == red && red_axis.holds(x, y)) || (p == blue && blue_axis.holds(x, y));
              });
    std::printf("dynamic: %zu pixels elsewhere\n", misplaced);
    EXPECT_EQ(misplaced, 0u);
    // Nothing of the plate.
    EXPECT_EQ(stray(picture, [&](int x, int y, const rgba_pixel&) { return !plate.holds(x, y); }), 0u);
}

// The counterpart of the test above, with the same scene and camera: now the sphere and box must
// be missing while the axes remain.
TEST_F(PhysicsDebugGl, WithStaticObjectsOnlyThePlatesOutlineIsDrawn)
{
    const debug_picture picture = draw(true, "physics_debug_static.png");
    expect_axes(picture);
    // The plate sleeps (static bodies do): its outline is green.
    const std::size_t plate_outline = count(picture, green, &plate);
    // Both colours are counted in both squares, so a body drawn here is found whether it is awake
    // or asleep.
    const std::size_t in_objects = count(picture, white, &sphere) + count(picture, green, &sphere) +
                                   count(picture, white, &box) + count(picture, green, &box);
    std::printf(
        "static: %zu green pixels of the plate's outline, %zu white or green in the sphere's or box's "
        "square\n",
        plate_outline, in_objects);
    EXPECT_GE(plate_outline, 100u);
    EXPECT_EQ(in_objects, 0u);
    // White isn't permitted anywhere in this picture, as the plate and the y axis are both green.
    const std::size_t misplaced =
        stray(picture,
              [&](int x, int y, const rgba_pixel& p)
              {
                  return (p == green && (plate.holds(x, y) || green_axis.holds(x, y))) ||
                         (p == red && red_axis.holds(x, y)) || (p == blue && blue_axis.holds(x, y));
              });
    std::printf("static: %zu pixels elsewhere\n", misplaced);
    EXPECT_EQ(misplaced, 0u);
}

// Checks the geometry the other two tests rest on and draws nothing. When the camera or the
// scene's bounds change, a failure here means their counts can no longer be put down to a single
// object.
TEST_F(PhysicsDebugGl, TheSquaresOfTheSceneDoNotOverlap)
{
    // The figures above read one object per square: the squares and the axes keep apart.
    const auto apart = [](const pixel_box& a, const pixel_box& b)
    { return a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0; };
    // Each object must lie wholly in the picture, or part of its outline would be cut off and
    // missing from the counts. The axes aren't compared with each other: they meet at the origin
    // and are told apart by colour.
    for (const pixel_box* object : {&sphere, &box, &plate})
    {
        EXPECT_GE(object->x0, 0);
        EXPECT_LT(object->x1, view_side);
        EXPECT_GE(object->y0, 0);
        EXPECT_LT(object->y1, view_side);
        for (const pixel_box* axis : {&red_axis, &green_axis, &blue_axis})
        {
            EXPECT_TRUE(apart(*object, *axis));
        }
    }
    // The ends of a rectangle are inclusive, so sharing a single column or row already counts as
    // touching: a right end of 100 and a left end of 100 are not apart, 100 and 101 are.
    EXPECT_TRUE(apart(sphere, box));
    EXPECT_TRUE(apart(sphere, plate));
    EXPECT_TRUE(apart(box, plate));
}
