// Heat sources held by vehicle parts: what one adds at a distance, the strongest winning over the
// sum, and records leaving once their holder lets go.
#include "engine/core/math/vx_mat.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_heat_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Checks how warm a heat source makes a point, first through the free functions for one source,
// then through the layers, which pick the strongest. Inside its shape a source gives its full
// value; outside, the value falls in a straight line to 0 over a fade length, 5 m in these cases.
// The field named temperature acts as the falloff too: without a positive finite value there is no
// fade, only inside or outside. Inputs that are not finite must end as 0, since the result goes
// into a maximum over all sources.
TEST(WorldHeatSource, WarmthFadesBeyondTheRadius)
{
    struct term_case
    {
        const char* name;
        double distance;
        float intensity;
        float radius;
        float temperature;
        float term;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With radius 10 the fade runs from 10 to 15 m, so 12.5 m leaves half of 40. Intensity scales
    // the result: 0.5 x 40 = 20.
    const term_case cases[] = {
        {"inside", 3.0, 1.0f, 10.0f, 40.0f, 40.0f},
        {"at the radius", 10.0, 1.0f, 10.0f, 40.0f, 40.0f},
        {"halfway through the fade", 12.5, 1.0f, 10.0f, 40.0f, 20.0f},
        {"at the end of the fade", 15.0, 1.0f, 10.0f, 40.0f, 0.0f},
        {"far away", 500.0, 1.0f, 10.0f, 40.0f, 0.0f},
        {"half intensity", 0.0, 0.5f, 10.0f, 40.0f, 20.0f},
        {"no radius yet", 0.0, 1.0f, 0.0f, 40.0f, 40.0f},
        {"no fade length", 0.0, 1.0f, 10.0f, 0.0f, 0.0f},
        {"intensity not a number", 0.0, nan, 10.0f, 40.0f, 0.0f},
    };
    for (const term_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world_heat_source source;
        // Away from the origin, so that a distance measured from the world's origin would fail.
        source.position = {100.0, 5.0, -20.0};
        source.intensity = c.intensity;
        source.radius = c.radius;
        source.temperature = c.temperature;
        EXPECT_FLOAT_EQ(world_heat_source_term(source, {100.0 + c.distance, 5.0, -20.0}), c.term);
    }
}

TEST(WorldHeatSource, HeatFallsOffOutsideSpheresAndBoxes)
{
    world_heat_source sphere;
    sphere.position = {10.0, 0.0, 0.0};
    sphere.radius = 2.0f;
    sphere.intensity = 100.0f;
    EXPECT_FLOAT_EQ(heat_source_distance_falloff(sphere, {11.0, 0.0, 0.0}), 100.0f);
    // 4.5 m from the centre is 2.5 m beyond the surface, half of the fade, so 100 becomes 50.
    EXPECT_FLOAT_EQ(heat_source_distance_falloff(sphere, {10.0, 4.5, 0.0}), 50.0f);
    EXPECT_FLOAT_EQ(heat_source_distance_falloff(sphere, {10.0, 0.0, 17.0}), 0.0f);

    // A box 4 x 2 x 2 turned a quarter about y: its long side lies along z.
    world_heat_source box;
    vx_mat4d transform;
    transform.set_rotation(vx_mat3_rotation_y(1.5707963267948966f));
    transform.set_translation({0.0, 5.0, 0.0});
    // The sizes are full lengths, so the half sizes are 2, 1 and 1 in the box's own axes. After
    // the turn the 2 lies along z and a 1 along x.
    world_heat_source_set_box(box, transform, {4.0f, 2.0f, 2.0f});
    box.intensity = 80.0f;
    EXPECT_FLOAT_EQ(heat_source_distance_falloff(box, {0.0, 5.0, 1.9}), 80.0f);
    // 4.5 is 2.5 m past the face at z = 2, and 3.5 below is 2.5 m past the face at x = 1; both
    // leave half of 80. The tolerance absorbs the rounding of the turn.
    EXPECT_NEAR(heat_source_distance_falloff(box, {0.0, 5.0, 4.5}), 40.0f, 0.01f);
    EXPECT_NEAR(heat_source_distance_falloff(box, {3.5, 5.0, 0.0}), 40.0f, 0.01f)
        << "the short side is across x";
    EXPECT_EQ(heat_source_distance_falloff(box, {0.0, 5.0, 8.0}), 0.0f);
}

TEST(WorldHeatSource, AFalloffThatIsNoPositiveNumberNeverGivesInfinity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float falloff : {0.0f, -1.0f, nan, inf})
    {
        SCOPED_TRACE(falloff);
        world_heat_source sphere;
        sphere.radius = 2.0f;
        sphere.intensity = 100.0f;
        // Dividing the distance d by a falloff of 0 would give infinity, or NaN at d = 0 exactly,
        // so the surface is tested as well as both sides of it.
        sphere.temperature = falloff;
        // d = -1, 0 and 1.
        EXPECT_EQ(heat_source_distance_falloff(sphere, {1.0, 0.0, 0.0}), 100.0f);
        EXPECT_EQ(heat_source_distance_falloff(sphere, {2.0, 0.0, 0.0}), 100.0f);
        EXPECT_EQ(heat_source_distance_falloff(sphere, {3.0, 0.0, 0.0}), 0.0f);
        EXPECT_TRUE(std::isfinite(world_heat_source_term(sphere, {1.0, 0.0, 0.0})));
    }
    world_heat_source source;
    source.radius = 2.0f;
    source.intensity = inf;
    EXPECT_EQ(heat_source_distance_falloff(source, {1.0, 0.0, 0.0}), 0.0f) << "strength";
    // Finite again, so that only the point is bad in the next check.
    source.intensity = 100.0f;
    EXPECT_EQ(heat_source_distance_falloff(source, {nan, 0.0, 0.0}), 0.0f) << "point";
    world_heat_source box;
    vx_mat4d broken;
    // This entry is on the diagonal whether the matrix is stored by rows or by columns, so the NaN
    // spoils the transform either way.
    broken.m[5] = nan;
    world_heat_source_set_box(box, broken, {1.0f, 1.0f, 1.0f});
    box.intensity = 100.0f;
    EXPECT_EQ(heat_source_distance_falloff(box, {0.0, 0.0, 0.0}), 0.0f) << "inverse transform";
}

TEST(WorldHeatSource, TheStrongestSourceCountsNotTheSum)
{
    c_world_layers layers;
    EXPECT_EQ(layers.strongest_heat_term({0.0, 0.0, 0.0}), 0.0f);
    auto full = layers.add_heat_source();
    auto half = layers.add_heat_source();
    full->radius = 10.0f;
    full->intensity = 1.0f;
    half->position = {1.0, 0.0, 0.0};
    half->radius = 10.0f;
    half->intensity = 0.5f;
    // The terms are 40 and 20, so a sum would give 60. The 40 rests on the record's default
    // temperature, which is not set here.
    EXPECT_FLOAT_EQ(layers.strongest_heat_term({0.5, 0.0, 0.0}), 40.0f);
    // Now 10 against 20: the winner is chosen by its term at the point, not by its place in the
    // list.
    full->intensity = 0.25f;
    EXPECT_FLOAT_EQ(layers.strongest_heat_term({0.5, 0.0, 0.0}), 20.0f);

    // Both stay listed until the layers' next tick prunes what only the list holds.
    full.reset();
    half.reset();
    EXPECT_EQ(layers.heat_sources.size(), 2u);
    // No tick has run, so a source without a holder still warms.
    EXPECT_FLOAT_EQ(layers.strongest_heat_term({0.5, 0.0, 0.0}), 20.0f);
}

} // namespace
