// The surface queries on a fixture field (a flat sea at a known height and velocity) and on the
// real field: the event shapes, the depth factors, the amplitude map, the render bounds and
// positions from outside.

#include "world/environment/c_scene_ocean.h"
#include "world/environment/ocean_event.h"
#include "world/environment/ocean_surface.h"
#include "world/environment/ocean_wave_field.h"
#include "world/environment/tests/flat_ocean_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

// Asks for the sea's surface at chosen points and compares height, velocity and bounds with values
// worked out by hand. The fixture points a view at a flat grid, a profile table and an event, and
// each test then changes only what it needs: an event started at time 0, a wave map, a null grid
// or another time. With the flat sea the field's part is known, and with no grid only the event's
// part remains. The last test uses a computed field instead, to check the lookup on real
// triangles.
constexpr float fixture_height = 2.0f;
const vx_vec3 fixture_velocity{1.0f, 0.5f, -1.0f};

// Every cell holds the two triangles of its square at the fixture height.
class OceanSurface : public ::testing::Test
{
protected:
    OceanSurface()
    {
        ocean_build_profile_table(profile);
        fill_flat_ocean_grid(*grid, fixture_height, fixture_velocity);
        view.grid = grid.get();
        view.profile = &profile;
        view.event = &event;
        view.wave_map_scale = 1.0f / 256000.0f;
    }

    ocean_surface_sample at(double x, double y, double z) const { return ocean_surface_at(view, {x, y, z}); }

    void start(e_ocean_event_type type, float magnitude)
    {
        // Centred on the origin and started at time 0, so the view's ocean_time is the event's
        // age.
        start_event(event, {0.0f, 0.0f}, type, 1.0f, magnitude, 0);
    }

    std::unique_ptr<ocean_lookup_grid> grid = std::make_unique<ocean_lookup_grid>();
    ocean_profile_table profile{};
    ocean_event event;
    ocean_surface_view view;
};

TEST_F(OceanSurface, TheProfileSolvesTheKeplerEquation)
{
    for (std::uint32_t a = 0; a < ocean_profile_size; a += 37)
    {
        // Entry a stands for the angle a / 512 of a turn, counted from minus pi. Entry 256 gives t
        // = 0, where the solution is x = 0, and the last check pins it more tightly than the
        // others.
        const float t = static_cast<float>(a) / 512.0f * 6.2831853f - 3.1415927f;
        const float x = profile[a];
        EXPECT_NEAR(x - 0.8f * std::sin(x), t, 2e-4f) << a;
    }
    EXPECT_NEAR(profile[256], 0.0f, 1e-6f);
}

TEST_F(OceanSurface, TheFieldAndItsDepthFactor)
{
    struct field_case
    {
        const char* what;
        double x, y, z;
        // The share of the fixture velocity left at the asked height: 1 at the surface and above,
        // 0 from 10 m below. The last case asks at y = 0 under a surface at 2, so 1 - 2 / 10 = 0.8
        // remains.
        float velocity_share;
    };
    // The last two cases are about the 208 m repeat. x = -104 is the patch's near edge and z =
    // 103.99 lies just inside its far one; 208 * 1000 + 3 and -208 * 77 - 1 come back to 3 and -1
    // inside the patch.
    const field_case cases[] = {
        {"above the surface", 10.0, 50.0, -30.0, 1.0f},
        {"at the surface", 10.0, 2.0, -30.0, 1.0f},
        {"5 m below", 10.0, -3.0, -30.0, 0.5f},
        {"10 m below", 10.0, -8.0, -30.0, 0.0f},
        {"on the patch edge", -104.0, 2.0, 103.99, 1.0f},
        {"far off in the patch grid", 208.0 * 1000 + 3.0, 0.0, -208.0 * 77 - 1.0, 0.8f},
    };
    for (const field_case& c : cases)
    {
        const ocean_surface_sample s = at(c.x, c.y, c.z);
        EXPECT_NEAR(s.wave_height, fixture_height, 1e-5f) << c.what;
        EXPECT_NEAR(s.point.y, fixture_height, 1e-5) << c.what;
        EXPECT_NEAR(s.water_velocity.x, fixture_velocity.x * c.velocity_share, 1e-5f) << c.what;
        EXPECT_NEAR(s.water_velocity.z, fixture_velocity.z * c.velocity_share, 1e-5f) << c.what;
    }
}

TEST_F(OceanSurface, TheWaveMapScalesTheFieldButNotTheEvent)
{
    // Cells are 1000 m wide and x = 0 is where column 128 begins, so x = 2500 falls in column 128
    // + 2 = 130.
    vx_array<std::uint8_t> map(ocean_wave_map_side * ocean_wave_map_side);
    for (std::uint8_t& b : map)
        b = 0;
    // Column 130 (x from 2000 to 3000 m) at 255; the map's rows run along z.
    for (std::uint32_t row = 0; row < ocean_wave_map_side; ++row)
        map.data()[row * ocean_wave_map_side + 130] = 255;
    EXPECT_EQ(ocean_get_wave_scale(view, {2500.0, 0.0, 0.0}), 1.0f) << "no map: scale 1";
    view.wave_map = &map;
    struct map_case
    {
        const char* what;
        double x;
        float scale;
    };
    // A byte counts at its cell's centre and is blended in between. From 2500 (scale 1) to 3500
    // (scale 0), x = 2750 is a quarter of the way and gives 0.75.
    const map_case cases[] = {
        {"cell centre", 2500.0, 1.0f},       {"next cell's centre", 3500.0, 0.0f},
        {"edge between them", 3000.0, 0.5f}, {"quarter into the edge", 2750.0, 0.75f},
        {"beyond the map", 1.0e9, 0.0f},
    };
    // The z of 777 has no influence: column 130 is filled in every row, so blending along z
    // changes nothing.
    for (const map_case& c : cases)
        EXPECT_NEAR(ocean_get_wave_scale(view, {c.x, 0.0, 777.0}), c.scale, 1e-4f) << c.what;
    // Byte 0: the field's height is gone and only the event's remains.
    start(e_ocean_event_type::rogue_wave, 0.5f);
    // x = 3500 is far outside the event's wave and the map gives 0 there. The map is 0 at the
    // origin too, so the 45 m found there come from the event alone.
    const ocean_surface_sample s = at(3500.0, 0.0, 0.0);
    EXPECT_NEAR(s.wave_height, 0.0f, 1e-4f);
    const ocean_surface_sample crest = at(0.0, 0.0, 0.0);
    EXPECT_NEAR(crest.wave_height, 0.0f + 90.0f * 0.5f, 1e-3f);
    // The out point's y is the unscaled field plus the event.
    EXPECT_NEAR(crest.point.y, fixture_height + 45.0, 1e-3);
}

TEST_F(OceanSurface, RogueWaveShape)
{
    // Without a grid the field adds nothing, and the heights below are the event's own.
    view.grid = nullptr;
    start(e_ocean_event_type::rogue_wave, 0.8f);
    struct wave_case
    {
        const char* what;
        double r;
        // In ticks of 1/60 s: 600 is 10 s, in which the front travels 200 m.
        std::uint32_t age;
        float height;
    };
    // The height follows t = (r - 20 * seconds) / 100. At age 912 (15.2 s) the front is 304 m out,
    // so the origin has t = -3.04, just inside the range; 305 m at age 0 has t = 3.05 and is
    // outside it.
    const wave_case cases[] = {
        {"crest at the origin, t = 0", 0.0, 0, 90.0f * 0.8f},
        {"the front 20 m/s out after 10 s", 200.0, 600, 90.0f * 0.8f},
        {"near the range's end", 304.15, 0, -0.245f * 0.8f},
        {"behind the front, t = -3.04", 0.0, 912, -0.2359f * 0.8f},
        {"beyond the range", 305.0, 0, 0.0f},
    };
    for (const wave_case& c : cases)
    {
        view.ocean_time = c.age;
        EXPECT_NEAR(at(0.0, 0.0, c.r).wave_height, c.height, 2e-3f) << c.what;
    }
    view.ocean_time = 0;
    // Direction (1, 0) at the origin: the push goes along +x.
    const ocean_surface_sample centre = at(0.0, 500.0, 0.0);
    EXPECT_GT(centre.water_velocity.x, 0.0f);
    EXPECT_EQ(centre.water_velocity.z, 0.0f);
    // No push 100 m below the crest.
    const ocean_surface_sample deep = at(0.0, 72.0 - 100.0, 0.0);
    // The crest is at 90 * 0.8 = 72 m, so this point lies at y = -28. The event's push reaches far
    // deeper than the field's velocity, which ends 10 m down.
    EXPECT_EQ(deep.water_velocity.x, 0.0f);
    EXPECT_EQ(deep.water_velocity.y, 0.0f);
}

TEST_F(OceanSurface, AWhirlpoolLowersItsCentreAndPullsInward)
{
    view.grid = nullptr;
    start(e_ocean_event_type::whirlpool, 0.5f);
    EXPECT_NEAR(at(0.0, 0.0, 0.0).wave_height, -96.7f * 0.5f, 1e-3f);
    // Outside 2 pi * 100 m nothing acts; within, the water turns and sinks.
    EXPECT_EQ(at(700.0, 0.0, 0.0).wave_height, 0.0f);
    // At (50, 0) inward is -x and the turning runs along z, so each velocity component shows one
    // of the two motions.
    const ocean_surface_sample ring = at(50.0, 0.0, 0.0);
    EXPECT_LT(ring.wave_height, 0.0f);
    EXPECT_LT(ring.water_velocity.x, 0.0f) << "pulled toward the centre";
    EXPECT_NE(ring.water_velocity.z, 0.0f) << "turning";
}

TEST_F(OceanSurface, RenderBounds)
{
    const vx_aabbd box{{-10.0, -5.0, -10.0}, {10.0, 5.0, 10.0}};
    EXPECT_EQ(ocean_event_render_bounds(event, box), box) << "no event";
    start(e_ocean_event_type::rogue_wave, 0.5f);
    // A rogue wave widens the box by 80 m on each side and raises its top by 50 m, but leaves the
    // bottom where it was.
    EXPECT_EQ(ocean_event_render_bounds(event, box), (vx_aabbd{{-90.0, -5.0, -90.0}, {90.0, 55.0, 90.0}}));
    start(e_ocean_event_type::whirlpool, 0.5f);
    // 800 is 20 * 20 + 20 * 20, the squared horizontal diagonal of the box. The reach comes to
    // about 28.28 + 113.14 = 141.43 m.
    const double e = std::sqrt(800.0);
    const double reach = e + 0.0 + 113.144;
    const vx_aabbd near = ocean_event_render_bounds(event, box);
    EXPECT_NEAR(near.min.x, -reach, 1e-9);
    EXPECT_NEAR(near.max.z, reach, 1e-9);
    EXPECT_NEAR(near.min.y, -50.0, 1e-9);
    EXPECT_EQ(near.max.y, 0.0);
    const vx_aabbd far_box{{5000.0, -5.0, 5000.0}, {5020.0, 5.0, 5020.0}};
    EXPECT_EQ(ocean_event_render_bounds(event, far_box), far_box) << "a whirlpool far away";
}

TEST_F(OceanSurface, PositionsFromOutside)
{
    start(e_ocean_event_type::rogue_wave, 1.0f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One bad coordinate on any axis is enough to make the whole answer zero, so that no NaN
    // reaches the caller.
    for (const vx_vec3d& p : {vx_vec3d{nan, 0.0, 0.0}, vx_vec3d{0.0, nan, 0.0}, vx_vec3d{0.0, 0.0, -inf}})
    {
        const ocean_surface_sample s = ocean_surface_at(view, p);
        EXPECT_EQ(s.wave_height, 0.0f);
        EXPECT_EQ(s.point.y, 0.0);
        EXPECT_EQ(s.water_velocity, vx_vec3{});
    }
    // Finite but huge. 3.0e38 still fits in a float, whose largest value is about 3.4e38, but its
    // square does not, so a squared distance in float would become infinite.
    for (const vx_vec3d& p : {vx_vec3d{1.0e12, 0.0, -1.0e12}, vx_vec3d{-3.0e38, 1.0e30, 3.0e38}})
    {
        const ocean_surface_sample s = ocean_surface_at(view, p);
        EXPECT_TRUE(std::isfinite(s.wave_height));
        EXPECT_TRUE(std::isfinite(s.water_velocity.x) && std::isfinite(s.water_velocity.y));
    }
}

// The real field: the patch repeats every 208 m and the queries find its triangles.
TEST(OceanSurfaceField, TheRealFieldRepeatsEvery208Metres)
{
    const auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start_without_thread(12345);
    ocean->wave_thread->compute_field(3.5f);
    // The loop asks at 35 points. A lookup that found no triangle would read 0 on both sides and
    // pass the comparison, so most points must show a wave.
    std::uint32_t wavy = 0;
    for (double x = -300.0; x < 300.0; x += 17.3)
    {
        const double z = x * 0.37 + 5.0;
        const ocean_surface_sample here = ocean_get_surface(*ocean, {x, 0.0, z});
        const ocean_surface_sample there = ocean_get_surface(*ocean, {x + 208.0, 0.0, z - 208.0});
        EXPECT_NEAR(here.wave_height, there.wave_height, 1e-4f) << x;
        wavy += here.wave_height != 0.0f ? 1u : 0u;
    }
    EXPECT_GT(wavy, 30u) << "the lookup finds the field's triangles";
    EXPECT_EQ(ocean->surface_height_at({10.0, 0.0, 20.0}),
              ocean_get_surface(*ocean, {10.0, 0.0, 20.0}).wave_height);
}

} // namespace
