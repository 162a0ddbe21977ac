// Clouds, precipitation and flare smoke: seeded clouds that agree, the clock's rate, the swirl's
// edge cases, the precipitation box and its index layouts, the splash cap and the smoke's puffs.

#include "world/environment/c_clouds.h"
#include "world/environment/c_flare_smoke.h"
#include "world/environment/c_precipitation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_value = std::numeric_limits<float>::infinity();

// ---- clouds

bool same_clouds(const c_clouds& a, const c_clouds& b)
{
    // The state field counts as well, so two sets whose clouds match now but whose state has
    // parted are already unequal.
    if (a.clouds.size() != b.clouds.size() || a.state != b.state)
        return false;
    for (std::uint32_t i = 0; i < a.clouds.size(); ++i)
    {
        const cloud_record& x = a.clouds.at(i);
        const cloud_record& y = b.clouds.at(i);
        // A NaN in any compared float makes this true, since NaN differs from itself; two sets
        // broken in the same way therefore do not pass as equal. Height is not compared.
        if (x.position.x != y.position.x || x.position.z != y.position.z || x.age != y.age ||
            x.scale != y.scale || x.heading != y.heading || x.mesh_index != y.mesh_index)
            return false;
    }
    return true;
}

// Runs two sets through the same calls and compares them after every tick, so a draw or step that
// depends on anything but the seed and the arguments is caught on the tick where it happens.
TEST(Clouds, TwoSetsFromOneSeedStayEqual)
{
    c_clouds a;
    c_clouds b;
    a.init(777, 40);
    b.init(777, 40);
    const std::vector<cloud_swirl_source> tornadoes{{{200.0, 900.0, -300.0}, 0.8f},
                                                    {{-1500.0, 700.0, 40.0}, 0.3f}};
    vx_vec3d observer{0.0, 0.0, 0.0};
    for (int t = 0; t < 10000; ++t)
    {
        // Covers 5 km over the run, so clouds fall behind the observer and the fading and
        // replacing of clouds is compared too.
        observer.x += 0.5;
        // Ten ticks in every thousand run at the fast rate. One burst starts at tick 5000,
        // together with the cut of the target count below.
        const float rate = t % 1000 < 10 ? 400.0f : 1.0f;
        if (t == 5000)
            a.target_count = b.target_count = 20;
        a.tick(rate, tornadoes, observer);
        b.tick(rate, tornadoes, observer);
        if (!same_clouds(a, b))
            FAIL() << "clouds differ at tick " << t;
    }
    for (const cloud_record& cloud : a.clouds)
    {
        EXPECT_TRUE(std::isfinite(cloud.position.x) && std::isfinite(cloud.position.z));
        EXPECT_GE(cloud.position.y, 300.0);
        EXPECT_LE(cloud.position.y, 1000.0);
        EXPECT_LT(cloud.mesh_index, 7u);
        for (float axis : cloud.scale)
            EXPECT_GE(axis, 0.0f);
    }
    // The bound is the larger of the two targets, so the test does not require the surplus to be
    // gone after the cut to 20.
    EXPECT_LE(a.clouds.size(), 40u);
}

// A server's clouds rebuild no transforms: they move, grow and draw as a drawn set does, and the
// places lightning strikes from are the drawn set's translations.
TEST(Clouds, AnUndrawnSetMovesAsADrawnOneAndItsPositionsAreTheDrawnTranslations)
{
    c_clouds drawn;
    c_clouds undrawn;
    // Set before init, so that the placing of the first clouds is also done undrawn.
    undrawn.drawn = false;
    drawn.init(4242, 30);
    undrawn.init(4242, 30);
    vx_vec3d observer{0.0, 0.0, 0.0};
    for (int t = 0; t < 3000; ++t)
    {
        observer.z -= 0.7;
        drawn.tick(t % 500 < 5 ? 400.0f : 1.0f, {}, observer);
        undrawn.tick(t % 500 < 5 ? 400.0f : 1.0f, {}, observer);
        ASSERT_TRUE(same_clouds(drawn, undrawn)) << "clouds differ at tick " << t;
    }
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(drawn.clouds.empty());
    for (std::uint32_t i = 0; i < drawn.clouds.size(); ++i)
    {
        const vx_vec3d place = drawn.clouds.at(i).transform.translation();
        const vx_vec3d& position = undrawn.clouds.at(i).position;
        // Exact equality is meant: the translation has to be the position itself, not a value
        // worked out in another way.
        EXPECT_EQ(place.x, position.x);
        EXPECT_EQ(place.y, position.y);
        EXPECT_EQ(place.z, position.z);
    }
}

TEST(Clouds, RateFourHundredAgesAndDriftsFourHundredTimesFaster)
{
    c_clouds slow;
    c_clouds fast;
    slow.init(99, 8);
    fast.init(99, 8);
    slow.wind_x = fast.wind_x = 2.0f;
    slow.wind_z = fast.wind_z = -1.0f;
    // None fades for being far: the clouds keep their places in the list.
    slow.radius = fast.radius = 1.0e7f;
    const vx_vec3d observer{};
    // Copied because tick moves the clouds in place. The copy is matched by index, which works
    // only while no cloud is removed.
    std::vector<cloud_record> before(slow.clouds.begin(), slow.clouds.end());
    slow.tick(1.0f, {}, observer);
    fast.tick(400.0f, {}, observer);
    ASSERT_EQ(slow.clouds.size(), fast.clouds.size());
    for (std::uint32_t i = 0; i < slow.clouds.size(); ++i)
    {
        const double slow_dx = slow.clouds.at(i).position.x - before[i].position.x;
        const double fast_dx = fast.clouds.at(i).position.x - before[i].position.x;
        // The tolerance grows with the distance, as rounding does, and the small constant keeps it
        // above zero for a cloud that hardly moved.
        EXPECT_NEAR(fast_dx, 400.0 * slow_dx, 1e-6 * std::abs(fast_dx) + 1e-9) << i;
        EXPECT_NEAR(fast.clouds.at(i).age - before[i].age, 400.0f * (slow.clouds.at(i).age - before[i].age),
                    0.05f);
    }
}

TEST(Clouds, FiniteEdgeCases)
{
    // No wind: heading 0, not NaN.
    c_clouds calm;
    calm.wind_x = 0.0f;
    calm.wind_z = 0.0f;
    // The wind is set first because init already gives each cloud its heading. With both parts
    // zero there is no direction to take.
    calm.init(5, 4);
    for (const cloud_record& cloud : calm.clouds)
        EXPECT_EQ(cloud.heading, 0.0f);
    // A cloud exactly under a tornado's top takes no swirl from it; a non-finite rate reads 1.
    c_clouds swirled;
    swirled.init(6, 1);
    c_clouds plain;
    plain.init(6, 1);
    const cloud_record& cloud = swirled.clouds.at(0);
    // Same x and z as the cloud, so the horizontal offset is zero and dividing by its length would
    // give NaN.
    const std::vector<cloud_swirl_source> over{{{cloud.position.x, 1500.0, cloud.position.z}, 1.0f}};
    // NaN is compared with a plain set at rate 1. Both hold the same single cloud from seed 6, so
    // the results must be equal bit for bit.
    swirled.tick(nan_value, over, {});
    plain.tick(1.0f, {}, {});
    EXPECT_EQ(swirled.clouds.at(0).position.x, plain.clouds.at(0).position.x);
    EXPECT_EQ(swirled.clouds.at(0).heading, plain.clouds.at(0).heading);
    EXPECT_EQ(swirled.clouds.at(0).age, plain.clouds.at(0).age);
    swirled.tick(inf_value, over, {});
    EXPECT_TRUE(std::isfinite(swirled.clouds.at(0).position.x));
}

TEST(Clouds, FarCloudsFadeAndOldOnesGo)
{
    c_clouds clouds;
    clouds.init(11, 16);
    // The observer leaps away: every cloud is beyond the radius, fades and is replaced.
    const vx_vec3d far{1.0e6, 0.0, 0.0};
    // The loop ends once all clouds are near; the tick limit only keeps a failure from running
    // without end.
    for (int t = 0; t < 200000 && clouds.clouds.size() > 0; ++t)
    {
        clouds.tick(400.0f, {}, far);
        bool all_near = true;
        // Only x is looked at, because the observer leapt along x alone.
        for (const cloud_record& cloud : clouds.clouds)
            all_near = all_near && std::abs(cloud.position.x - far.x) < 4000.0;
        if (all_near)
            break;
    }
    // Checked again outside the loop, which may also have ended by running out of ticks.
    for (const cloud_record& cloud : clouds.clouds)
        EXPECT_LT(std::abs(cloud.position.x - far.x), 4000.0);
    // Spawned before the tick's removals: one short of the target at most.
    EXPECT_GE(clouds.clouds.size(), 15u);
    EXPECT_LE(clouds.clouds.size(), 16u);
}

// ---- precipitation

TEST(Precipitation, WrapToCamera)
{
    // The expected value is the one that differs from value by whole box widths and lies within
    // half a width of centre.
    struct wrap_case
    {
        double value;
        double centre;
        float size;
        double expected;
    };
    // With size 75 the half width is 37.5, so 40 wraps to 40 - 75 = -35. 100012 needs 1333 widths
    // taken off and ends at 37. A NaN or infinite size, or a negative one, counts as 75, which
    // takes 50 to -25; a NaN value lands on the centre.
    const wrap_case cases[] = {
        {10.0, 0.0, 75.0f, 10.0},
        {40.0, 0.0, 75.0f, -35.0},
        {-40.0, 0.0, 75.0f, 35.0},
        {100000.0 + 12.0, 0.0, 75.0f, 100000.0 + 12.0 - 1333.0 * 75.0},
        {5.0, 100000.0, 75.0f, 100000.0 - 20.0},
        {30.0, 0.0, 0.0f, 30.0},
        {50.0, 0.0, nan_value, -25.0},
        {50.0, 0.0, inf_value, -25.0},
        {50.0, 0.0, -10.0f, -25.0},
        {nan_value, 7.0, 75.0f, 7.0},
    };
    for (const wrap_case& c : cases)
    {
        const double got = c_precipitation::wrap_to_camera(c.value, c.centre, c.size);
        EXPECT_NEAR(got, c.expected, 1e-6) << c.value << " around " << c.centre << " size " << c.size;
        // Holds for the rows with an unusable size too, since those wrap in a box of 75.
        EXPECT_LE(std::abs(got - c.centre), 37.5);
    }
}

TEST(Precipitation, ParticlesStayInTheBoxWhateverTheWind)
{
    c_precipitation precipitation;
    precipitation.init(4242);
    ASSERT_EQ(precipitation.sets[0].size(), 4000u);
    ASSERT_EQ(precipitation.sets[1].size(), 16000u);
    ASSERT_EQ(precipitation.sets[2].size(), 16000u);
    const vx_vec3 winds[] = {{0.0f, 0.0f, 0.0f}, {30.0f, 0.0f, -12.0f}, {-500.0f, 80.0f, 1000.0f}};
    vx_vec3d camera{0.0, 10.0, 0.0};
    for (const vx_vec3& wind : winds)
    {
        precipitation.wind = wind;
        for (int t = 0; t < 30; ++t)
        {
            camera.x += 3.0;
            // The leap is about 1333 box widths, so wrapping by a single width would leave the
            // particles far behind. The camera is not put back between winds, so each wind starts
            // from further out.
            if (t == 15)
                camera = {camera.x + 100000.0, camera.y, camera.z - 100000.0};
            precipitation.tick(camera);
            for (const auto& set : precipitation.sets)
                for (const precipitation_particle& p : set)
                {
                    ASSERT_LE(std::abs(p.position.x - camera.x), 37.5);
                    ASSERT_LE(std::abs(p.position.y - camera.y), 37.5);
                    ASSERT_LE(std::abs(p.position.z - camera.z), 37.5);
                }
        }
    }
}

// The last item of each small batch is compared, because its indices show the vertex offset that
// the first item, starting at 0, would hide.
TEST(Precipitation, IndexLayouts)
{
    std::vector<std::uint16_t> streaks;
    c_precipitation::build_streak_indices(2, streaks);
    // Streak 1 owns vertices 6 to 11: four form a ring, 6 to 9, and 10 and 11 are the two tips.
    // Four triangles meet at each tip, and the second four run along the ring the other way, so
    // both halves face the same side. That makes 24 indices a streak.
    const std::vector<std::uint16_t> second{6, 7, 10, 7, 8, 10, 8, 9, 10, 9, 6, 10,
                                            7, 6, 11, 8, 7, 11, 9, 8, 11, 6, 9, 11};
    ASSERT_EQ(streaks.size(), 48u);
    EXPECT_EQ(std::vector<std::uint16_t>(streaks.begin() + 24, streaks.end()), second);
    std::vector<std::uint16_t> quads;
    c_precipitation::build_quad_indices_b(3, quads);
    // Quad 2 owns vertices 8 to 11, split into two triangles along the diagonal from 8 to 10. Two
    // quads of six indices come before it.
    EXPECT_EQ(std::vector<std::uint16_t>(quads.begin() + 12, quads.end()),
              (std::vector<std::uint16_t>{8, 9, 10, 10, 11, 8}));
    std::vector<std::uint16_t> c_quads;
    c_precipitation::build_quad_indices_c(3, c_quads);
    EXPECT_EQ(c_quads, quads);
    std::vector<std::uint16_t> splash;
    c_precipitation::build_splash_geometry(3, splash);
    EXPECT_EQ(splash, quads);
    // Set A's 4000 streaks stay within 16-bit indices.
    c_precipitation::build_streak_indices(4000, streaks);
    // The highest index is 23999, below the 65535 that 16 bits can hold; a wrapped value would not
    // match.
    EXPECT_EQ(streaks.back(), 4000 * 6 - 1);
}

TEST(Precipitation, SplashGroupsLiveTwentyTicksAndStayCapped)
{
    c_precipitation precipitation;
    precipitation.init(1);
    // A rate of 60 makes one group in one tick.
    precipitation.splash_rate = 60.0f;
    precipitation.tick({});
    ASSERT_EQ(precipitation.splashes.size(), 1u);
    // Stops new groups, so the later counts follow the first group alone.
    precipitation.splash_rate = 0.0f;
    std::vector<splash_vertex> vertices;
    // The expression comes to 16, the vertices of one group.
    EXPECT_EQ(precipitation.fill_splash_vertices(vertices), 15u * 0 + 16u);
    // With the tick that made the group, 19 have run after this loop; the group is still there,
    // and the twentieth removes it.
    for (int t = 0; t < 18; ++t)
        precipitation.tick({});
    ASSERT_EQ(precipitation.splashes.size(), 1u);
    EXPECT_GT(precipitation.splashes[0].droplets[0].offset.y, 0.0);
    precipitation.tick({});
    EXPECT_TRUE(precipitation.splashes.empty());
    // A flood of splashes stops at 1,024 groups.
    precipitation.splash_rate = 60.0f * 5000.0f;
    // At one group for each 60 of the rate this asks for 5000 in a single tick. The list stops at
    // the cap and the counter records that groups were refused.
    precipitation.tick({});
    EXPECT_EQ(precipitation.splashes.size(), c_precipitation::max_splash_groups);
    EXPECT_GT(precipitation.splash_cap_hits, 0u);
    precipitation.splash_rate = nan_value;
    precipitation.tick({});
    EXPECT_LE(precipitation.splashes.size(), c_precipitation::max_splash_groups);
}

// Where nothing draws, the particles stay put while the splashes step as on a drawing process, and
// the shared generator ends where it would have.
TEST(Precipitation, AnUndrawnSetKeepsItsParticlesAndStepsItsSplashesAlike)
{
    std::array<c_precipitation, 2> both;
    std::array<int, 2> next_draw{};
    for (std::size_t k = 0; k < 2; ++k)
    {
        // Both runs start the shared generator from the same seed, so any difference afterwards
        // comes from the drawn flag alone.
        std::srand(77);
        c_precipitation& p = both[k];
        p.init(5);
        // Switched off only after init, so the undrawn set does have starting positions to keep.
        p.drawn = k == 0;
        p.wind = {0.3f, 0.0f, -0.2f};
        p.splash_rate = 150.0f;
        for (int t = 0; t < 100; ++t)
            p.tick({40.0 * t, 0.0, 0.0});
        next_draw[k] = std::rand();
    }
    // Equal next numbers show that both runs left the shared generator at the same place, so other
    // users of it are not thrown off by the drawn flag.
    EXPECT_EQ(next_draw[0], next_draw[1]);
    ASSERT_EQ(both[0].splashes.size(), both[1].splashes.size());
    for (std::size_t g = 0; g < both[0].splashes.size(); ++g)
    {
        EXPECT_EQ(both[0].splashes[g].origin.x, both[1].splashes[g].origin.x);
        EXPECT_EQ(both[0].splashes[g].droplets[3].velocity.y, both[1].splashes[g].droplets[3].velocity.y);
    }
    // Built with the same seeds but never ticked, this holds the starting positions: the undrawn
    // set must still match them, and the drawn one must not.
    c_precipitation fresh;
    std::srand(77);
    fresh.init(5);
    for (std::size_t set = 0; set < 3; ++set)
        for (std::size_t i : {std::size_t{0}, std::size_t{1999}})
        {
            EXPECT_EQ(both[1].sets[set].data()[i].position.x, fresh.sets[set].data()[i].position.x);
            EXPECT_NE(both[0].sets[set].data()[i].position.x, fresh.sets[set].data()[i].position.x);
        }
}

// ---- flare smoke

c_flare_smoke make_plume(std::uint32_t maximum)
{
    c_flare_smoke plume;
    plume.maximum_puffs = maximum;
    plume.colour = {255, 64, 0};
    // The height of 5 puts the source above a sea at 0 and below one at 10, which the underwater
    // test uses.
    plume.source_position = {0.0, 5.0, 0.0};
    return plume;
}

TEST(FlareSmoke, RateFourHundredRisesAtTheSameSpeedAndDriftsFaster)
{
    c_clouds clouds;
    clouds.wind_x = 1.0f;
    clouds.wind_z = 1.0f;
    c_flare_smoke slow = make_plume(4);
    std::srand(3);
    slow.tick(1.0f, clouds, {});
    // Long-lived enough to outlast a tick at rate 400.
    slow.puffs.at(0).lifetime = 1000.0f;
    // A copy, so both plumes continue from the same puff and differ only in the rate.
    c_flare_smoke fast = slow;
    const puff_record start = slow.puffs.at(0);
    // No new puffs are added, so index 0 stays the puff being compared.
    slow.emitting = fast.emitting = false;
    slow.tick(1.0f, clouds, {});
    fast.tick(400.0f, clouds, {});
    const puff_record& s = slow.puffs.at(0);
    const puff_record& f = fast.puffs.at(0);
    // Time along the puff's path: a share of its lifetime, doubled, plus 0.1. From age 0, 400
    // ticks of 1000 give 0.9 and a single tick gives 0.102.
    const double t_slow = s.age / s.lifetime * 2.0 + 0.1;
    const double t_fast = f.age / f.lifetime * 2.0 + 0.1;
    EXPECT_NEAR(s.position.y - start.position.y, t_slow * start.values[1], 1e-9);
    EXPECT_NEAR(f.position.y - start.position.y, t_fast * start.values[1], 1e-9);
    // The rise depends on the rate only through age, but the drift is also multiplied by the rate,
    // hence 400 times the drift for the same path time.
    EXPECT_NEAR((f.position.x - start.position.x) / t_fast,
                400.0 * (s.position.x - start.position.x) / t_slow, 1e-6);
    EXPECT_EQ(f.age - start.age, 400.0f);
}

TEST(FlareSmoke, UnderwaterFlareAddsNoPuffsAndItsPuffsFinish)
{
    c_clouds clouds;
    c_flare_smoke plume = make_plume(50);
    flare_smoke_owner owner;
    plume.owner = &owner;
    for (int t = 0; t < 10; ++t)
        plume.tick(1.0f, clouds, [](const vx_vec3d&) { return 0.0f; });
    // One puff a tick while the source is above the sea and the cap of 50 is not reached.
    EXPECT_EQ(plume.puffs.size(), 10u);
    EXPECT_GE(owner.per_tick_value, 4.5f);
    EXPECT_LE(owner.per_tick_value, 7.5f);
    EXPECT_EQ(owner.source_position.y, 5.0);
    // The sea rises over the source.
    const auto flooded = [](const vx_vec3d&) { return 10.0f; };
    plume.tick(1.0f, clouds, flooded);
    // Taken after the first flooded tick; from here the number may only fall.
    const std::size_t count = plume.puffs.size();
    EXPECT_TRUE(plume.under_water);
    for (int t = 0; t < 2000 && !plume.puffs.empty(); ++t)
    {
        plume.tick(1.0f, clouds, flooded);
        ASSERT_LE(plume.puffs.size(), count);
    }
    EXPECT_TRUE(plume.puffs.empty());
    // Being under water holds puffs back without clearing emitting, so the plume is finished only
    // once emitting is switched off and no puffs are left.
    EXPECT_TRUE(plume.emitting);
    plume.emitting = false;
    EXPECT_TRUE(plume.finished());
}

TEST(FlareSmoke, SmallPuffGoesOnTheFirstTickAfterItsLifetimeAndTimedPlumesStop)
{
    c_clouds clouds;
    c_flare_smoke plume = make_plume(1);
    plume.emitting = false;
    // The reference is used only until the ticking starts, since tick may remove the puff from the
    // list; later checks go through puffs again.
    puff_record& puff = plume.puffs.emplace_back();
    plume.spawn_puff(puff, plume.source_position);
    puff.lifetime = 10.0f;
    // Ten ticks bring the age to 10, equal to the lifetime but not past it, so the puff is still
    // there; the eleventh tick removes it.
    for (int t = 0; t < 10; ++t)
        plume.tick(1.0f, clouds, {});
    ASSERT_EQ(plume.puffs.size(), 1u);
    EXPECT_LT(plume.puffs[0].scale[0], 0.2f);
    plume.tick(1.0f, clouds, {});
    EXPECT_TRUE(plume.puffs.empty());
    // A timed plume emits for its remaining ticks, then stops.
    c_flare_smoke timed = make_plume(100);
    timed.timed = true;
    timed.remaining_ticks = 3;
    for (int t = 0; t < 5; ++t)
        timed.tick(1.0f, clouds, {});
    EXPECT_FALSE(timed.emitting);
    // Three remaining ticks give four puffs: the count runs down to zero before emission stops,
    // and the fifth tick adds nothing.
    EXPECT_EQ(timed.puffs.size(), 4u);
}

} // namespace
