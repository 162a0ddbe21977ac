// Particle strips against a real physics scene: the nozzle sequence, flight and gravity, hits
// and their reports, the fade of hit points, dousing a fire, the billboard counts and the end of
// every finished strip.

#include "effects_audio/effects/particle_strip_set.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Holds the scene, the strip set and the geometry manager for one test. Members are destroyed in
// reverse order of declaration, so the handles are released before the set, and the set before the
// physics scene.
class StripFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        physics.init_world();
        // A box carrying a vehicle body's record, and a plain one.
        body_box = physics.create_box({100, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
        plain_box = physics.create_box({200, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
        physics.execute_events();
        // The record's address in user_data is how a hit can report vehicle 7 and body 2. The
        // other box gets none, so a hit on it stops the point without a report.
        body_box->user_data.store(&body_record);
    }

    // A strip holding one flying point at `position` with `velocity`.
    particle_strip& flying_point(const vx_vec3d& position, const vx_vec3& velocity, std::uint8_t collides = 1)
    {
        handles.push_back(particle_strip_set_add_strip(set, collides));
        particle_strip& strip = *handles.back();
        // The strip stores half the velocity it is given, hence the doubling. The first call
        // leaves the point attached to the nozzle; the second, at the same place, releases it, so
        // the strip ends with one flying point.
        particle_strip_extend(strip, position, velocity * 2.0f, 1.0f, 0, 0xFFFFFFFFu);
        particle_strip_extend(strip, position, velocity * 2.0f, 1.0f, 0, 0xFFFFFFFFu);
        return strip;
    }

    // Reports pile up in hits; a test that counts those of one step has to empty it first.
    void update() { particle_strip_set_update(set, &physics, hits); }

    vx_physics_scene physics;
    vx_physics_scene_object_box* body_box = nullptr;
    vx_physics_scene_object_box* plain_box = nullptr;
    particle_strip_body_record body_record{particle_strip_body_record::kind_vehicle_body, 7, 2};
    // Outlives the set's geometry.
    c_resource_manager_deferred manager;
    particle_strip_set set;
    std::vector<particle_strip_handle> handles;
    vx_ring_array<particle_strip_hit> hits;
};

TEST_F(StripFixture, TheNozzleReleasesPointsThreeMetresApart)
{
    particle_strip_handle handle = particle_strip_set_add_strip(set, 0);
    particle_strip& strip = *handle;
    particle_strip_extend(strip, {0, 5, 0}, {2, 0, 0}, 1.0f, 0, 0xFFFFFFFFu);
    ASSERT_EQ(strip.points.size(), 1u);
    EXPECT_EQ(strip.points.at(0).state, particle_strip_point_attached);
    EXPECT_FLOAT_EQ(strip.points.at(0).velocity.x, 1.0f);
    EXPECT_EQ(strip.points.at(0).life, 300);
    // A single point is always released.
    particle_strip_extend(strip, {0, 5, 0}, {2, 0, 0}, 1.0f, 0, 0xFFFFFFFFu);
    ASSERT_EQ(strip.points.size(), 1u);
    EXPECT_EQ(strip.points.at(0).state, particle_strip_point_flying);
    // The nozzle moves 1 m a tick while the released point stays: a new point rides along
    // until it is more than 3 m from the one before (3 m exactly still rides).
    std::vector<std::uint32_t> counts;
    std::vector<std::int32_t> newest_states;
    for (int t = 1; t <= 5; ++t)
    {
        // The released point stays at x = 0 because no update runs. A second point appears at t =
        // 1 and rides along at distances 1, 2 and 3; at t = 4 the distance is 4, so it turns
        // flying there, still two points. The third appears at t = 5. In the states, 0 is attached
        // and 1 is flying.
        particle_strip_extend(strip, {static_cast<double>(t), 5, 0}, {}, 1.0f, 0, 0xFFFFFFFFu);
        counts.push_back(strip.points.size());
        newest_states.push_back(strip.points.back().state);
    }
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{2, 2, 2, 2, 3}));
    EXPECT_EQ(newest_states, (std::vector<std::int32_t>{0, 0, 0, 1, 0}));
    // Values that are not finite change nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The newest point is attached at x = 5, so an accepted call would have carried it to 6 or
    // made it NaN.
    particle_strip_extend(strip, {nan, 5, 0}, {}, 1.0f, 0, 0xFFFFFFFFu);
    particle_strip_extend(strip, {6, 5, 0}, {nan, 0, 0}, 1.0f, 0, 0xFFFFFFFFu);
    particle_strip_extend(strip, {6, 5, 0}, {}, nan, 0, 0xFFFFFFFFu);
    EXPECT_EQ(strip.points.back().position.x, 5.0);
}

TEST_F(StripFixture, FlightGravityAndHits)
{
    // Expected values after one update. The point moves before gravity takes 0.01 off its
    // velocity: 0.5 + 0.2 = 0.7, then 0.2 - 0.01 = 0.19. Below the surface the velocity stays as
    // it was: -0.1 + 0.01 = -0.09, with 0.01 kept.
    struct flight_case
    {
        const char* name;
        vx_vec3d start;
        vx_vec3 velocity;
        std::int32_t state;
        vx_vec3d position;
        float velocity_y;
        bool reported;
    };
    const flight_case cases[] = {
        {"above the sea", {0, 0.5, 0}, {0, 0.2f, 0}, particle_strip_point_flying, {0, 0.7, 0}, 0.19f, false},
        {"below the surface",
         {0, -0.1, 0},
         {0, 0.01f, 0},
         particle_strip_point_flying,
         {0, -0.09, 0},
         0.01f,
         false},
        // The ray reaches 4 steps ahead; a hit puts the point at the ray's end.
        {"a vehicle body", {100, 12, 0}, {0, -1, 0}, particle_strip_point_hit, {100, 8, 0}, -1.0f, true},
        {"anything else", {200, 12, 0}, {0, -1, 0}, particle_strip_point_hit, {200, 8, 0}, -1.0f, false},
    };
    for (const flight_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hits.destroy();
        particle_strip& strip = flying_point(c.start, c.velocity);
        update();
        const particle_strip_point& p = strip.points.at(0);
        EXPECT_EQ(p.state, c.state);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-6);
        EXPECT_NEAR(p.velocity.y, c.velocity_y, 1e-6f);
        EXPECT_EQ(p.life, 299);
        ASSERT_EQ(hits.size(), c.reported ? 1u : 0u);
        if (c.reported)
        {
            EXPECT_EQ(hits.at(0).vehicle_id, 7);
            EXPECT_EQ(hits.at(0).body_index, 2);
            // The report gives the place where the ray met the box, its top face at 10 + 0.5,
            // while the point itself sits at 12 - 4 = 8.
            EXPECT_NEAR(hits.at(0).point.y, 10.5, 1e-6);
        }
        handles.back().reset();
    }
    // A strip that does not collide flies through.
    particle_strip& through = flying_point({100, 12, 0}, {0, -1, 0}, 0);
    // Start and velocity are those of the vehicle body case, so collides = 0 is what keeps this
    // point flying.
    update();
    EXPECT_EQ(through.points.at(0).state, particle_strip_point_flying);
}

TEST_F(StripFixture, HitPointsFadeEightTimesAsFast)
{
    particle_strip& strip = flying_point({0, 5, 0}, {});
    // State and life are set by hand to begin near the end. Each update takes 8 off: 20, 12, 4,
    // then 0 rather than -4. A point at 0 is still in the strip and goes at the next update.
    strip.points.at(0).state = particle_strip_point_hit;
    strip.points.at(0).life = 20;
    std::vector<std::int32_t> lives;
    for (int t = 0; t < 3; ++t)
    {
        update();
        lives.push_back(strip.points.at(0).life);
    }
    EXPECT_EQ(lives, (std::vector<std::int32_t>{12, 4, 0}));
    update();
    EXPECT_TRUE(strip.points.empty());
}

TEST_F(StripFixture, DousingAFire)
{
    // Nine fresh points within 3 m of a fire of magnitude 0.5 and size 1, one beyond.
    particle_strip_handle handle = particle_strip_set_add_strip(set, 0);
    for (int i = 0; i < 9; ++i)
    {
        // The points are pushed straight into the strip, without the nozzle. They lie between x =
        // 50 and x = 51.6, in reach of the fire at (50, 0, 0); the tenth is 3.5 m above it.
        handle->points.push_back({});
        handle->points.back().position = {50.0 + 0.2 * i, 0, 0};
        handle->points.back().state = particle_strip_point_flying;
        handle->points.back().life = 300;
    }
    handle->points.push_back({});
    handle->points.back().position = {50, 3.5, 0};
    handle->points.back().life = 300;
    update();
    float magnitude = 0.5f;
    float heat = 7.0f;
    vx_ring_array<vx_vec3d> doused;
    // Each point in reach takes 0.06 / 1 off the magnitude: 9 * 0.06 = 0.54, more than the 0.5
    // there is, so it stops at 0. Heat is cleared outright, and the fire's position is appended
    // once, not once per point.
    particle_strip_set_douse_fire(set, {50, 0, 0}, magnitude, heat, 1.0f, doused);
    EXPECT_EQ(magnitude, 0.0f);
    EXPECT_EQ(heat, 0.0f);
    ASSERT_EQ(doused.size(), 1u);
    EXPECT_EQ(doused.at(0), (vx_vec3d{50, 0, 0}));
    std::uint32_t used = 0;
    for (const particle_strip_point& p : handle->points)
        used += p.doused;
    EXPECT_EQ(used, 9u);
    EXPECT_EQ(handle->points.back().doused, 0);

    // Used points act once; a fire already out is not reported again.
    float again = 0.3f;
    particle_strip_set_douse_fire(set, {50, 0, 0}, again, heat, 1.0f, doused);
    EXPECT_FLOAT_EQ(again, 0.3f);
    // With the marks cleared the points could act again, so the unchanged size of doused comes
    // from the fire being at 0 already.
    for (particle_strip_point& p : handle->points)
        p.doused = 0;
    float out = 0.0f;
    particle_strip_set_douse_fire(set, {50, 0, 0}, out, heat, std::numeric_limits<float>::quiet_NaN(),
                                  doused);
    EXPECT_EQ(doused.size(), 1u);
    // The steps are 0.06 / size; a size that is not a positive number counts as 1.
    for (particle_strip_point& p : handle->points)
        p.doused = 0;
    float half = 0.5f;
    // Used as it stands, -2 would give a step of -0.03 and let the fire grow to 0.77; counted as 1
    // it puts the fire out as before.
    particle_strip_set_douse_fire(set, {50, 0, 0}, half, heat, -2.0f, doused);
    EXPECT_EQ(half, 0.0f);
}

TEST_F(StripFixture, SkippingStripsOutOfReachGivesTheFullWalksResult)
{
    // Strips along a line, fires all around: the result equals a walk over every point.
    for (int s = 0; s < 6; ++s)
    {
        // One strip spans up to 16 m and the next starts 10 m further on, so a fire can have
        // points of two strips in reach.
        handles.push_back(particle_strip_set_add_strip(set, 0));
        for (int i = 0; i < 5; ++i)
            particle_strip_extend(*handles.back(), {s * 10.0 + i * 4.0, 1, 0}, {0, 0, 0.5f}, 1.0f, 0, 0u);
    }
    update();
    for (double fx = -10; fx <= 80; fx += 3.7)
    {
        // After the one update the points lie close to z = 0. Fires at 0 and 2.9 can have points
        // in reach, while those at -4 and 8 have none and must keep magnitude and heat.
        for (double fz : {-4.0, 0.0, 2.9, 8.0})
        {
            const vx_vec3d fire{fx, 1, fz};
            float expected = 0.9f;
            std::uint32_t expected_used = 0;
            // This plain walk has to come before the call under test, which marks the points it
            // uses; they would then be passed over here.
            for (const particle_strip_handle& h : handles)
            {
                for (const particle_strip_point& p : h->points)
                {
                    const double dx = p.position.x - fire.x;
                    const double dy = p.position.y - fire.y;
                    const double dz = p.position.z - fire.z;
                    if (p.doused == 0 && static_cast<float>(dx * dx + dy * dy + dz * dz) < 9.0f)
                    {
                        expected = std::fmax(expected - 0.06f, 0.0f);
                        ++expected_used;
                    }
                }
            }
            float magnitude = 0.9f;
            float heat = 1.0f;
            vx_ring_array<vx_vec3d> doused;
            particle_strip_set_douse_fire(set, fire, magnitude, heat, 1.0f, doused);
            EXPECT_FLOAT_EQ(magnitude, expected) << fx << " " << fz;
            EXPECT_EQ(heat, expected_used > 0 ? 0.0f : 1.0f);
            // The same points serve every fire, so their marks are cleared before the next one.
            for (const particle_strip_handle& h : handles)
                for (particle_strip_point& p : h->points)
                    p.doused = 0;
        }
    }
}

TEST_F(StripFixture, BillboardsPerSegmentWithinTheCap)
{
    particle_quads_create_geometry_1024(set, &manager);
    ASSERT_TRUE(set.geometry.exists());
    struct draw_case
    {
        std::uint32_t strips;
        std::uint32_t points;
        std::uint32_t quads;
    };
    // Four billboards go to each segment: one point has no segment, three points have two and give
    // 8. Four strips of 300 points would need 4 * 299 * 4 = 4784, so the count stops at 1024.
    for (const draw_case c : {draw_case{1, 1, 0}, draw_case{1, 3, 8}, draw_case{4, 300, 1024}})
    {
        SCOPED_TRACE(c.points);
        // Handles and strips both go, so each count comes from the case's own points; the geometry
        // is reused.
        handles.clear();
        set.strips.destroy();
        for (std::uint32_t s = 0; s < c.strips; ++s)
        {
            handles.push_back(particle_strip_set_add_strip(set, 0));
            for (std::uint32_t i = 0; i < c.points; ++i)
            {
                handles.back()->points.push_back({});
                handles.back()->points.back().position = {static_cast<double>(i), 0, 0};
                handles.back()->points.back().life = 150;
                handles.back()->points.back().state = particle_strip_point_flying;
                handles.back()->points.back().size = 1.0f;
            }
        }
        const std::uint32_t queued = manager.queued_count();
        particle_strip_set_build_vertices(set, &manager, {0, 1, 0}, {1, 0, 0}, 0xFFFFFFFFu, 1.0f);
        EXPECT_EQ(set.geometry.built, c.quads);
        EXPECT_EQ(manager.queued_count(), queued + (c.quads > 0 ? 1u : 0u));
        if (c.points > 1)
        {
            // Life 150 is half of the starting 300, yet the fade is 0.25 and not 0.5, so it does
            // not follow life in a straight line.
            EXPECT_FLOAT_EQ(handles[0]->points.at(0).fade, 0.25f);
        }
    }
}

TEST_F(StripFixture, EveryFinishedStripEnds)
{
    // An owner that lets go of its strip mid-spray, and one whose strip was never extended.
    particle_strip_handle spraying = particle_strip_set_add_strip(set, 1);
    // The nozzle moves 4 m a tick, more than the 3 m at which a point is let go, so the strip
    // keeps gaining points. The 400 ticks outlast a point's 300 updates of life, so the oldest
    // ones expire while it still sprays.
    for (int t = 0; t < 400; ++t)
    {
        particle_strip_extend(*spraying, {0, 5, 4.0 * t}, {0, 0, 1}, 1.0f, 0, 0xFFFFFFFFu);
        update();
    }
    const std::uint32_t live = particle_strip_set_point_count(set);
    EXPECT_GT(live, 50u);
    EXPECT_LE(live, particle_strip::point_limit);
    particle_strip_handle idle = particle_strip_set_add_strip(set, 1);
    // An owned strip stays in the set even when it has no points.
    update();
    EXPECT_EQ(set.strips.size(), 2u);
    spraying.reset();
    idle.reset();
    // Without owners, a strip stays until its points run out: at most 300 updates of life, and one
    // more to remove the last.
    for (int t = 0; t < 301; ++t)
        update();
    EXPECT_TRUE(set.strips.empty());
    // An empty set leaves its bounds at the start values.
    EXPECT_GT(set.bounds_min.x, set.bounds_max.x);
}

TEST_F(StripFixture, TheSetIsCapped)
{
    for (std::uint32_t i = 0; i < particle_strip_set::strip_limit; ++i)
        handles.push_back(particle_strip_set_add_strip(set, 0));
    // Past the limit the call returns an empty handle, which tests as false, and counts the
    // refusal.
    EXPECT_FALSE(particle_strip_set_add_strip(set, 0));
    EXPECT_EQ(set.dropped, 1u);
}

} // namespace
