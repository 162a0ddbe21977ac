// Wake particles and the wake trail: emission by speed and room, impact counts, the size of a
// drawn particle, trail sizing, respawn within a tick and collapsed segments.

#include "effects_audio/effects/wake_particles.h"
#include "effects_audio/effects/wake_trail.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using vertex_event = c_resource_manager_deferred::event_update_object_geometry_vertex;

// Only the strength varies between tests. The direction is straight up and the velocity is a small
// 1 m/s, so a result that follows the body velocity can't be mistaken for one that follows the
// point.
wake_source_point source(float strength)
{
    wake_source_point p;
    p.position = {10, 0, 20};
    p.velocity = {1, 0, 0};
    p.direction = {0, 1, 0};
    p.strength = strength;
    return p;
}

// `n` live particles of a long life.
void fill(wake_particle_set& set, std::uint32_t n)
{
    // With a life of 1000 none of them dies in the ageing that opens a tick, so emission finds
    // exactly 1024 - n free places.
    for (std::uint32_t i = 0; i < n; ++i)
        set.particles.push_back({{}, {}, 1000, 0, 0, 0});
}

// Each match overwrites the one before, so the last update visited wins and earlier ones, such as
// any from creating the geometry, are ignored. Returns null when there is none. The pointer refers
// to the event in the manager's queue, so use it while the event is still queued.
const vertex_event* last_vertex_update(const c_resource_manager_deferred& manager)
{
    const vertex_event* found = nullptr;
    manager.for_each_queued(
        [&](const c_resource_manager_deferred::event& e)
        {
            if (auto* v = dynamic_cast<const vertex_event*>(&e))
                found = v;
        });
    return found;
}

// The expected counts are exact although points, speeds and lives are random, because the number
// emitted depends only on list sizes, body speed, impact strength and free room.
TEST(WakeParticles, EmissionFollowsSpeedAndRoom)
{
    const std::vector<wake_source_point> many(400, source(1.0f));
    // 0.75 x 2 = 1.5 must give one particle: the fraction is dropped, not rounded up.
    const std::vector<wake_source_point> impact_075 = {source(0.75f)};
    // Strength counts only up to 10 for the number emitted, so 50 gives 10 x 2 = 20 particles.
    const std::vector<wake_source_point> impact_big = {source(50.0f)};
    const std::vector<wake_source_point> none;
    struct wake_case
    {
        const char* name;
        std::uint32_t live;
        float speed;
        const std::vector<wake_source_point>* contact;
        const std::vector<wake_source_point>* drag;
        const std::vector<wake_source_point>* impact;
        std::uint32_t added;
    };
    // In the last row the three steps would like 30, 150 and 20 particles. Each is cut to its
    // share of the room left by the step before, and the set ends exactly full at 1024.
    const wake_case cases[] = {
        // Below 5 m/s only impacts emit.
        {"slow hull", 0, 4.9f, &many, &many, &none, 0},
        {"slow hull with an impact", 0, 4.9f, &many, &many, &impact_075, 1},
        {"impact above 10", 0, 0.0f, &none, &none, &impact_big, 20},
        // 400 x 15 / 200 = 30 contact, then 400 x 15 / 40 = 150 drag.
        {"fast hull", 0, 20.0f, &many, &many, &none, 180},
        // (1024 - 1000) / 3 = 8, then (1024 - 1008) / 2 = 8, then the rest: 8.
        {"1000 live", 1000, 20.0f, &many, &many, &impact_big, 24},
    };
    for (const wake_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wake_particle_set set;
        fill(set, c.live);
        wake_particles_tick_vehicle(set, *c.contact, *c.drag, *c.impact, {c.speed, 0, 0});
        EXPECT_EQ(set.particles.size(), c.live + c.added);
    }
}

// The first tick runs at 20 m/s with 400 points, so emission is attempted and each drawn point is
// rejected. An empty set therefore proves the check on the points, not a lack of speed.
TEST(WakeParticles, NothingComesOfValuesThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    wake_source_point bad = source(1.0f);
    bad.position.x = std::numeric_limits<double>::infinity();
    const std::vector<wake_source_point> bad_list(400, bad);
    wake_particle_set set;
    wake_particles_tick_vehicle(set, bad_list, bad_list, bad_list, {20, 0, 0});
    EXPECT_TRUE(set.particles.empty());
    // A body velocity that is not finite counts as zero: no speed, no contact spray.
    const std::vector<wake_source_point> good(400, source(1.0f));
    // The points are good here, so only the zeroed body speed can keep the set empty. The impact
    // list is empty because impacts would emit at any speed.
    wake_particles_tick_vehicle(set, good, good, {}, {nan, 0, 0});
    EXPECT_TRUE(set.particles.empty());
}

TEST(WakeParticles, DrawnSizeFollowsLifeAndSizeLevel)
{
    c_resource_manager_deferred manager;
    wake_particle_set set;
    wake_particles_create_geometry(set, &manager);
    // A dead particle goes first: it must be skipped without leaving a gap, so the live one behind
    // it fills vertices 0 to 3.
    set.particles.push_back({{0, 0, 0}, {}, 0, 0, 0, 0});
    set.particles.push_back({{1, 2, 3}, {}, 12, 0.25f, -0.25f, 0});
    // Size level 10 is treated as 8, which makes the scale 2^(9 - 8) = 2.
    billboard_particles_build_vertices(set, &manager, {0, 1, 0}, {1, 0, 0}, 0xFFFFFFFFu, 10);
    ASSERT_EQ(set.geometry.built, 1u);
    // The builder writes alpha back into the particle: 12 / 40 = 0.3.
    EXPECT_FLOAT_EQ(set.particles.at(1).alpha, 0.3f);
    const vertex_event* update = last_vertex_update(manager);
    ASSERT_NE(update, nullptr);
    // The whole block of 4 x 1024 vertices is posted, however few particles are drawn.
    EXPECT_EQ(update->vertex_count, 4096u);
    effect_billboard_vertex v[4];
    std::memcpy(v, update->vertex_bytes.data(), sizeof v);
    // Size 12 x 2 / 20 = 1.2: offsets 0.24 along the camera axes.
    EXPECT_NEAR(v[0].position.x, 1.0f - 0.24f, 1e-5f);
    EXPECT_NEAR(v[1].position.y, 2.0f + 0.24f, 1e-5f);
    EXPECT_EQ(v[2].corner, (vx_vec2{0.5f, 0.5f}));
    EXPECT_EQ(v[3].attribute, (vx_vec3{0.25f, -0.25f, 0.3f}));

    // An empty frame posts nothing.
    const std::uint32_t queued = manager.queued_count();
    wake_particle_set empty;
    // This set never had geometry created. The builder returns before it uses the manager, so the
    // queue length must not change.
    billboard_particles_build_vertices(empty, &manager, {0, 1, 0}, {1, 0, 0}, 0xFFFFFFFFu, 10);
    EXPECT_EQ(empty.geometry.built, 0u);
    EXPECT_EQ(manager.queued_count(), queued);
}

// The first dead particle is dropped, but the live one then at the front stops the removal, so the
// dead one behind it stays and two remain.
TEST(WakeParticles, DeadParticlesLeaveOnlyFromTheFront)
{
    wake_particle_set set;
    set.particles.push_back({{}, {}, 0, 0, 0, 0});
    set.particles.push_back({{}, {1, 0, 0}, 2, 0, 0, 0});
    set.particles.push_back({{}, {}, 0, 0, 0, 0});
    // With no points nothing is emitted, so the tick is ageing alone. The particle moves by its
    // full velocity before that is slowed: x reaches 1.0 and only then does the velocity become
    // 0.995.
    wake_particles_tick_animal(set, {}, 1.0f);
    ASSERT_EQ(set.particles.size(), 2u);
    EXPECT_EQ(set.particles.at(0).life, 1);
    EXPECT_DOUBLE_EQ(set.particles.at(0).position.x, 1.0);
    EXPECT_FLOAT_EQ(set.particles.at(0).velocity.x, 0.995f);
}

TEST(WakeTrail, SizingByOwnerSize)
{
    struct size_case
    {
        std::uint32_t capacity;
        float size;
        std::uint32_t segments;
        float width;
    };
    // The rows fit a share of size / 25 of the capacity, held between a tenth and the whole: 10 /
    // 25 x 500 = 200, 40 gives all 500, and 2 would give 40 but is raised to 50. The width has a
    // floor of its own, 1.02, which is 0.6 x 1.7.
    const size_case cases[] = {
        {500, 10.0f, 200, 1.02f},
        {500, 40.0f, 500, 1.7f},
        {500, 2.0f, 50, 1.02f},
        {512, 25.0f, 512, 1.7f},
        // Capped at 512 whatever the caller asks; a size that is not finite counts as 0.
        {100000, 25.0f, 512, 1.7f},
        {500, std::numeric_limits<float>::quiet_NaN(), 50, 1.02f},
    };
    for (const size_case& c : cases)
    {
        SCOPED_TRACE(c.size);
        wake_trail trail;
        wake_trail_size(trail, c.capacity, c.size);
        EXPECT_EQ(trail.segment_count, c.segments);
        EXPECT_EQ(trail.segments.size(), c.segments);
        EXPECT_NEAR(trail.width_factor, c.width, 1e-5f);
    }
}

TEST(WakeTrail, AnEndingSegmentRespawnsInTheSameTick)
{
    wake_trail trail;
    wake_trail_size(trail, 500, 2.0f);
    const std::vector<wake_source_point> contact = {source(1.0f)};
    wake_trail_tick_vehicle(trail, contact, {10, 0, 0});
    // This reference is kept over the later ticks, so the test relies on a tick leaving the
    // segment storage in place.
    wake_trail_segment& s = trail.segments.at(0);
    ASSERT_EQ(s.active, 1);
    EXPECT_GE(s.lifetime, 35);
    EXPECT_LT(s.lifetime, 100);
    // Metres per second become metres per tick at 60 ticks a second. The 10 is the body's speed;
    // the contact point's own velocity of 1 does not show up.
    EXPECT_FLOAT_EQ(s.velocity.x, 10.0f / 60.0f);
    EXPECT_EQ(s.current_a, 0.2f * s.base_a);
    // The last tick of its life: it ends and comes back at once, age 0.
    s.age = static_cast<std::uint16_t>(s.lifetime - 1);
    // The age goes from lifetime - 1 to the lifetime, which ends the segment. The contact point
    // lets it start again within the same call, so no tick is seen with it inactive.
    wake_trail_tick_vehicle(trail, contact, {10, 0, 0});
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.age, 0);
    // Without contact points ending segments stay inactive.
    s.age = static_cast<std::uint16_t>(s.lifetime - 1);
    wake_trail_tick_vehicle(trail, {}, {10, 0, 0});
    EXPECT_EQ(s.active, 0);
}

TEST(WakeTrail, CollapsedAndInactiveSegmentsDrawAtTheOrigin)
{
    c_resource_manager_deferred manager;
    wake_trail trail;
    // Size 2 gives 50 segments, hence the 200 vertices expected below.
    wake_trail_create_geometry(trail, &manager, 500, 2.0f);
    ASSERT_TRUE(trail.geometry.exists());
    // Segment 0 active but of zero half-sizes; segment 1 a real patch.
    trail.segments.at(0).active = 1;
    // The centre is away from the origin, so vertices at the origin can only come from the
    // collapse and not from the segment's place.
    trail.segments.at(0).centre = {5, 0, 5};
    trail.segments.at(0).lifetime = 50;
    trail.segments.at(1).active = 1;
    trail.segments.at(1).lifetime = 50;
    trail.segments.at(1).age = 25;
    trail.segments.at(1).base_a = trail.segments.at(1).base_b = 1.0f;
    trail.segments.at(1).centre = {5, 0, 5};
    // The tick is needed before the build: it moves segment 1 from age 25 to 26 and works out the
    // half-sizes that are drawn. The empty list keeps new segments from starting.
    wake_trail_tick_animal(trail, {});
    quad_list_build_vertices(trail, &manager);
    const vertex_event* update = last_vertex_update(manager);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->vertex_count, 200u);
    EXPECT_EQ(update->vertex_size, 44u);
    // Twelve vertices cover three segments of four: 0 to 3 the collapsed one, 4 to 7 the real
    // patch, 8 to 11 one never activated.
    std::vector<trail_vertex> v(12);
    std::memcpy(v.data(), update->vertex_bytes.data(), v.size() * sizeof(trail_vertex));
    EXPECT_EQ(v[0].position, vx_vec3{});
    EXPECT_EQ(v[1].uv, (vx_vec2{0, 1}));
    EXPECT_NE(v[4].position, vx_vec3{});
    // The patch lies flat, so its normal is vertical; either sign is accepted.
    EXPECT_NEAR(std::fabs(v[4].normal.y), 1.0f, 1e-5f);
    // Age 26 of 50 after the tick.
    EXPECT_NEAR(v[4].age_fraction, 0.1f + 0.9f * 26.0f / 50.0f, 1e-5f);
    // Its corners from the state the tick left: angle 0, half-sizes grown to 0.5 + 0.5 (26/50)^2.
    const float half = 0.5f + 0.5f * (26.0f / 50.0f) * (26.0f / 50.0f);
    // half is 0.5 + 0.5 x 0.2704 = 0.6352, so the corners lie at 4.3648 and 5.6352 on both axes.
    // Their order matters too, as each is compared by index.
    const vx_vec3 expected[4] = {
        {5 - half, 0, 5 - half}, {5 - half, 0, 5 + half}, {5 + half, 0, 5 + half}, {5 + half, 0, 5 - half}};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(v[4 + c].position.x, expected[c].x) << c;
        EXPECT_FLOAT_EQ(v[4 + c].position.z, expected[c].z) << c;
    }
    // Inactive segments too.
    EXPECT_EQ(v[8].position, vx_vec3{});
}

} // namespace
