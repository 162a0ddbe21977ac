/*
 * Checks how c_world_layers takes in, sums and drops contamination, radiation sources, counted
 * records, rig spheres and fires. Each test builds its own layers, so no state passes from one to
 * the next. Adding a shared record puts it in a list and hands back a handle. Letting go of that
 * handle leaves the list as it is until the next tick, so the tests that expect a record to leave
 * run a tick before they look.
 */
#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

TEST(WorldLayers, ContaminationMergesWithTheNearestPointWithin100Metres)
{
    c_world_layers layers;
    // The first three lie within 100 m of the origin and join up: 1 + 2 + 0.5 = 3.5. The fourth is
    // at least 151 m from them and starts a second point.
    layers.add_contamination({0.0, 0.0, 0.0}, 1.0f);
    layers.add_contamination({60.0, 0.0, 0.0}, 2.0f);
    layers.add_contamination({99.0, 0.0, 0.0}, 0.5f);
    layers.add_contamination({250.0, 0.0, 0.0}, 4.0f);
    ASSERT_EQ(layers.contamination_count(), 2u);
    EXPECT_FLOAT_EQ(layers.contamination_at(0).rad, 3.5f);
    EXPECT_EQ(layers.contamination_at(1).position, (vx_vec3d{250.0, 0.0, 0.0}));

    // Amounts and places that are not finite or not positive are dropped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN taken into the sum would turn the whole amount into NaN, and -1 would bring 3.5 down
    // to 2.5, so the unchanged 3.5 shows that both were refused.
    layers.add_contamination({0.0, 0.0, 0.0}, nan);
    layers.add_contamination({0.0, 0.0, 0.0}, -1.0f);
    layers.add_contamination({std::numeric_limits<double>::infinity(), 0.0, 0.0}, 1.0f);
    ASSERT_EQ(layers.contamination_count(), 2u);
    EXPECT_FLOAT_EQ(layers.contamination_at(0).rad, 3.5f);
}

TEST(WorldLayers, RadiationSourcesLeaveOnceTheirHolderLetsGo)
{
    c_world_layers layers;
    world_layers_tick_context context;
    auto held = layers.add_radiation_source();
    auto released = layers.add_radiation_source();
    held->strength = 2.0f;
    released.reset();
    // The list still holds its own reference to the released source, so the size stays 2 until the
    // tick.
    ASSERT_EQ(layers.radiation_sources.size(), 2u);
    layers.tick(context);
    ASSERT_EQ(layers.radiation_sources.size(), 1u);
    EXPECT_EQ(layers.radiation_sources.at(0).get(), held.get());
    held.reset();
    layers.tick(context);
    EXPECT_TRUE(layers.radiation_sources.empty());
}

TEST(WorldLayers, RadiationAddsTheSiteTheSourcesInReachAndTheFalloutAround)
{
    c_world_layers layers;
    // Only the address is used, as the identity of a compartment; the value plays no part.
    const int compartment = 0;
    // Strength 20: no reach for others (10 x 20 - 200), 200 m for its own compartment.
    auto sealed = layers.add_radiation_source({0.0, 0.0, 0.0}, 20.0f, &compartment);
    // Strength 30: 100 m for others.
    auto open = layers.add_radiation_source({1000.0, 0.0, 0.0}, 30.0f);
    // Shares its place with the open source, so the 15 expected 50 m away also shows that an
    // infinite strength adds nothing.
    auto broken = layers.add_radiation_source({1000.0, 0.0, 0.0}, std::numeric_limits<float>::infinity());
    layers.add_contamination({5000.0, 0.0, 0.0}, 4.0f);
    const vx_vec3d site = c_world_layers::radiation_site_centre;

    struct radiation_case
    {
        const char* name;
        vx_vec3d position;
        const void* asker;
        float asker_contamination;
        float level;
    };
    // The expected levels fit a linear fall from the centre to the reach. Site: 3 x (1 - 100 /
    // 200) = 1.5. Strength 20 for its own compartment: 20 x (1 - 100 / 200) = 10. Strength 30: 30
    // x (1 - 50 / 100) = 15. Fallout: 4 x (1 - 100 / 200) = 2. The corner case is 190 m off on
    // both axes, about 269 m in a straight line, so it is past the 200 m radius.
    const radiation_case cases[] = {
        {"the site's centre", site, nullptr, 0.0f, 3.0f},
        {"half way out of the site", site + vx_vec3d(100.0, 0.0, 0.0), nullptr, 0.0f, 1.5f},
        {"beyond the site", site + vx_vec3d(0.0, 0.0, 200.0), nullptr, 0.0f, 0.0f},
        {"on a strength-20 source, not its compartment", {0.0, 0.0, 0.0}, nullptr, 0.0f, 0.0f},
        {"100 m from it, its own compartment asking", {100.0, 0.0, 0.0}, &compartment, 0.0f, 10.0f},
        {"50 m from a strength-30 source", {1050.0, 0.0, 0.0}, nullptr, 0.0f, 15.0f},
        {"fallout 100 m away", {5100.0, 0.0, 0.0}, nullptr, 0.0f, 2.0f},
        {"fallout in its box's corner, beyond its radius", {5190.0, 190.0, 0.0}, nullptr, 0.0f, 0.0f},
        {"an asker feels its own value, not the fallout", {5100.0, 0.0, 0.0}, &compartment, 0.5f, 0.5f},
        {"an asker's value that is no number",
         {5100.0, 0.0, 0.0},
         &compartment,
         std::numeric_limits<float>::quiet_NaN(),
         0.0f},
        {"a position that is no number",
         {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0},
         nullptr,
         0.0f,
         0.0f},
    };
    for (const radiation_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(layers.radiation_at(c.position, c.asker, c.asker_contamination), c.level, 1e-4f);
    }
}

TEST(WorldLayers, CountedRecordsLeaveOnceTheirHolderLetsGoAndRigSpheresNeedBothParts)
{
    c_world_layers layers;
    world_layers_tick_context context;
    auto held = layers.add_point_source({1.0, 2.0, 3.0}, 0.25f, 40.0f);
    auto released = layers.add_point_source({}, 1.0f, 1.0f);
    auto emitter = layers.add_shaped_emitter();
    auto steam = layers.add_steam_record(vx_mat4(), {1, 2, 3, 4, 5, 6}, 9);
    auto gone = layers.add_steam_record(vx_mat4(), {}, 10);
    auto zone = layers.add_hopper_zone();
    auto dropped_zone = layers.add_hopper_zone();
    // One reference is the list's and the other is this handle's; a record whose handle is gone is
    // left with the list's alone.
    EXPECT_EQ(emitter.count(), 2u);
    EXPECT_EQ(emitter->radius, 1.0f);
    EXPECT_EQ(steam->parameters[5], 6.0f);
    counted_handle_reset(released);
    counted_handle_reset(gone);
    counted_handle_reset(dropped_zone);
    EXPECT_FALSE(gone);
    layers.tick(context);
    ASSERT_EQ(layers.point_sources.size(), 1u);
    EXPECT_EQ(layers.point_sources.at(0).get(), held.get());
    EXPECT_EQ(layers.shaped_emitters.size(), 1u);
    ASSERT_EQ(layers.steam_records.size(), 1u);
    EXPECT_EQ(layers.steam_records.at(0)->id, 9);
    ASSERT_EQ(layers.hopper_zones.size(), 1u);
    EXPECT_EQ(layers.hopper_zones.at(0).get(), zone.get());

    const vx_vec3d a{0.0, -10.0, 0.0};
    const vx_vec3d b{0.0, 30.0, 0.0};
    // With either end missing there is no centre or radius to work out, so no sphere is added.
    layers.add_first_oil_rig_sphere(&a, nullptr);
    layers.add_oil_rig_sphere_from_rod(nullptr, &b);
    EXPECT_TRUE(layers.oil_rig_spheres.empty());
    // The centre is the midpoint, (-10 + 30) / 2 = 10, and the radius half the distance, 40 / 2 =
    // 20. The second call, with the ends swapped, leaves the list at one sphere.
    layers.add_first_oil_rig_sphere(&a, &b);
    layers.add_first_oil_rig_sphere(&b, &a);
    ASSERT_EQ(layers.oil_rig_spheres.size(), 1u);
    EXPECT_EQ(layers.oil_rig_spheres.at(0).position, (vx_vec3d{0.0, 10.0, 0.0}));
    EXPECT_EQ(layers.oil_rig_spheres.at(0).radius, 20.0f);
    EXPECT_EQ(layers.oil_rig_spheres.at(0).radius_squared, 400.0f);
    // This call does add to a list that already has a sphere, while a centre that is no number is
    // dropped.
    layers.add_oil_rig_sphere({5.0, 0.0, 5.0}, 500.0f);
    layers.add_oil_rig_sphere({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0}, 500.0f);
    EXPECT_EQ(layers.oil_rig_spheres.size(), 2u);
}

TEST(WorldLayers, AFireNodeTakesItsRadius)
{
    c_world_layers layers;
    // Both handles die at the end of their statements, yet the list keeps the two nodes because no
    // tick runs here.
    EXPECT_EQ(layers.add_fire(3.5f)->radius, 3.5f);
    // A radius that is not finite becomes 0 and the node is still added.
    EXPECT_EQ(layers.add_fire(std::numeric_limits<float>::infinity())->radius, 0.0f);
    EXPECT_EQ(layers.fires.size(), 2u);
}

} // namespace
