#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct flat_sea final : world_sea_surface
{
    double height = 0.0;
    double surface_height_at(const vx_vec3d&) const override { return height; }
};

// One compartment: the box below y = 0 within 10 m of the origin, water up to `level`.
struct box_compartment final : world_vehicle_water_query
{
    // Its address is what the query hands out as the compartment's identity.
    int tag = 0;
    float level = -1.0f;
    bool water_level_at(const vx_vec3d& point, const void*& compartment, float& out) const override
    {
        // The shape is a round column: x² + z² up to 100 and y up to 0, with no lower end. Outside
        // it the two outputs are left untouched.
        if (point.y > 0.0 || point.x * point.x + point.z * point.z > 100.0)
            return false;
        compartment = &tag;
        out = level;
        return true;
    }
};

struct recording_effects final : world_layers_effects
{
    std::uint32_t fires = 0;
    std::uint32_t flares = 0;
    std::vector<vx_vec3d> points;
    void emit_fire(world_fire_node&) override { ++fires; }
    void show_flare(world_fire_node&) override { ++flares; }
    void emit_point(const vx_vec3d& position) override { points.push_back(position); }
};

struct recording_peers final : world_layers_peers
{
    std::vector<std::uint32_t> removed;
    void announce_remove_drill_rod_data(std::uint32_t pseudo_id) override { removed.push_back(pseudo_id); }
};

struct recording_explosions final : world_explosion_requests
{
    std::vector<world_explosion_request> pending;
    void request_explosion(const world_explosion_request& request) override { pending.push_back(request); }
};

struct layers_fixture
{
    c_world_layers layers;
    flat_sea sea;
    box_compartment vehicles;
    recording_effects effects;
    recording_explosions explosions;
    recording_peers peers;
    // Holds the addresses of the members above, so it is declared after them. A copied fixture's
    // context would still point into the fixture it was copied from.
    world_layers_tick_context context{&vehicles, &sea, &effects, &explosions, &peers, true};

    void ticks(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            layers.tick(context);
    }
};

struct fire_case
{
    std::string name;
    float intensity;
    bool spreads;
    double y;
    std::uint32_t ticks;
    float expected;
};

TEST(WorldLayersTick, FireIntensityFollowsSpreadAndWater)
{
    // Intensity moves by 0.0001 a tick, so 10 ticks make 0.001. 0.21 + 8000 x 0.0001 = 1.01 is
    // held at 1, and 0.0005 - 20 x 0.0001 is held at 0. The sea lies at height 0, so y = -5 is
    // under water, and the 0.1 loss comes on top of the growth.
    const std::vector<fire_case> cases{
        {"lone spreading node at 0.2 fades", 0.2f, true, 10.0, 10, 0.2f - 0.001f},
        {"lone spreading node at 0.21 grows", 0.21f, true, 10.0, 10, 0.21f + 0.001f},
        {"growth stops at 1", 0.21f, true, 10.0, 8000, 1.0f},
        {"fading stops at 0", 0.0005f, true, 10.0, 20, 0.0f},
        {"a node that does not spread grows", 0.1f, false, 10.0, 10, 0.1f + 0.001f},
        {"under water: no loss before the 61st tick", 0.5f, false, -5.0, 60, 0.5f + 0.006f},
        {"under water: 0.1 lost on the 61st tick", 0.5f, false, -5.0, 61, 0.5f + 0.0061f - 0.1f},
        {"under water: once per 61 ticks", 0.5f, false, -5.0, 122, 0.5f + 0.0122f - 0.2f},
    };
    for (const fire_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        layers_fixture f;
        // With no vehicles to ask, the sea alone decides whether the node is under water.
        f.context.vehicles = nullptr;
        vx_shared_ptr<world_fire_node> node = f.layers.add_fire();
        node->position = {500.0, c.y, 0.0};
        node->radius = 1.0f;
        node->intensity = c.intensity;
        node->spreads = c.spreads;
        f.ticks(c.ticks);
        // The tolerance takes up float rounding over thousands of ticks but is smaller than one
        // tick's 0.0001, so a change one tick early or late still fails.
        EXPECT_NEAR(node->intensity, c.expected, 2e-5f);
    }
}

TEST(WorldLayersTick, CompartmentWaterComesBeforeTheSea)
{
    // The sea is above the node, but the compartment around it holds water below it: no loss.
    layers_fixture f;
    f.sea.height = 100.0;
    f.vehicles.level = -10.0f;
    vx_shared_ptr<world_fire_node> node = f.layers.add_fire();
    node->position = {0.0, -5.0, 0.0};
    node->intensity = 0.5f;
    node->spreads = false;
    // Reaches the tick on which a node under water would lose 0.1, so plain growth to 0.5061 shows
    // that the sea at 100 was not used.
    f.ticks(61);
    EXPECT_NEAR(node->intensity, 0.5061f, 2e-5f);
    // The compartment's water now stands above the node at y = -5, so the next loss, at tick 122
    // in all, does take place.
    f.vehicles.level = 0.0f;
    f.ticks(61);
    EXPECT_NEAR(node->intensity, 0.5122f - 0.1f, 2e-5f);
}

TEST(WorldLayersTick, IgnitionSpreadsOnlyWithinReach)
{
    struct spread_case
    {
        std::string name;
        double distance;
        bool reached;
    };
    // The burning node reaches 2 x 0.5 + 1 = 2 m.
    for (const spread_case& c :
         std::vector<spread_case>{{"within reach", 1.5, true}, {"out of reach", 2.5, false}})
    {
        SCOPED_TRACE(c.name);
        layers_fixture f;
        vx_shared_ptr<world_fire_node> burning = f.layers.add_fire();
        // At x = 500 and y = 10 both nodes are outside the compartment and above the sea, so water
        // takes nothing from them.
        burning->position = {500.0, 10.0, 0.0};
        burning->radius = 2.0f;
        burning->intensity = 0.5f;
        vx_shared_ptr<world_fire_node> cold = f.layers.add_fire();
        // Even if the burning node gains 0.0001 a tick and nears 0.7 by the time it spreads, 2 x
        // 0.7 + 1 = 2.4 m still falls short of 2.5.
        cold->position = {500.0 + c.distance, 10.0, 0.0};
        cold->radius = 1.0f;
        cold->ignited = false;
        // Spreading is not tried on every tick: nothing has happened after 1999 ticks, and two
        // more take in the one that does it.
        f.ticks(1999);
        EXPECT_FLOAT_EQ(cold->intensity, 0.0f);
        EXPECT_FALSE(cold->ignited);
        f.ticks(2);
        EXPECT_EQ(cold->ignited, c.reached);
        EXPECT_NEAR(cold->ignition, c.reached ? 1.0f : 0.0f, 1e-6f);
        if (c.reached)
        {
            EXPECT_GT(cold->intensity, 0.0f);
        }
        else
        {
            EXPECT_EQ(cold->intensity, 0.0f);
        }
    }
}

TEST(WorldLayersTick, ExplosiveNodeExplodesOnce)
{
    layers_fixture f;
    vx_shared_ptr<world_fire_node> node = f.layers.add_fire();
    node->position = {500.0, 10.0, 0.0};
    node->intensity = 0.85f;
    node->spreads = false;
    node->explosive = true;
    node->explosion_size = 3.0f;
    // 0.85 + 700 x 0.0001 = 0.92, which is past the flare's 0.9 but not yet at full intensity.
    f.ticks(700);
    EXPECT_TRUE(f.explosions.pending.empty());
    EXPECT_GT(f.effects.flares, 0u) << "the flare shows from 0.9 on";
    // Full intensity is reached about 1500 ticks from the start, so many ticks follow it in which
    // a second explosion would show up.
    f.ticks(2000);
    ASSERT_EQ(f.explosions.pending.size(), 1u);
    EXPECT_TRUE(node->exploded);
    EXPECT_EQ(f.explosions.pending.at(0).position, node->position);
    EXPECT_EQ(f.explosions.pending.at(0).size, 3.0f);
    EXPECT_EQ(f.explosions.pending.at(0).magnitude, 1.0f);
    EXPECT_EQ(f.explosions.pending.at(0).ticks, 1);
    const std::uint32_t flares = f.effects.flares;
    f.ticks(10);
    EXPECT_EQ(f.effects.flares, flares) << "an exploded node shows no flare";
}

TEST(WorldLayersTick, ListsAgeAndEmpty)
{
    layers_fixture f;
    f.layers.add_noise({1.0, 2.0, 3.0}, 10.0f);
    f.layers.add_particle_point({0.0, 0.0, 0.0}, 3.0f);
    // A life of 3 lasts three ticks: one point is emitted on each, and the entry is then gone.
    f.ticks(3);
    EXPECT_EQ(f.effects.points.size(), 3u);
    EXPECT_TRUE(f.layers.particle_points.empty());
    for (const vx_vec3d& p : f.effects.points)
    {
        // Three offsets of at most 5 m each, accumulated.
        EXPECT_LE(std::abs(p.x), 15.0);
        EXPECT_LE(std::abs(p.y), 15.0);
    }
    // 3 + 62 = 65 ticks is the last age at which a noise point stays; the 66th tick removes it.
    f.ticks(62);
    ASSERT_EQ(f.layers.noise_points.size(), 1u);
    EXPECT_EQ(f.layers.noise_points.at(0).age, 65);
    EXPECT_FLOAT_EQ(f.layers.noise_points.at(0).reach_squared, 100.0f);
    f.ticks(1);
    EXPECT_TRUE(f.layers.noise_points.empty());
}

// Points made on different ticks: those past their age leave and the others keep their order
// and ages.
TEST(WorldLayersTick, NoisePointsPastTheirAgeLeaveTheRestInOrder)
{
    layers_fixture f;
    for (int i = 0; i < 3; ++i)
        f.layers.add_noise({static_cast<double>(i), 0.0, 0.0}, 1.0f);
    // The first three points reach 20 + 46 = 66 ticks and leave, while the later three stand at
    // 46. Each x holds the order in which the point was made, so 3, 4, 5 shows that the order was
    // kept.
    f.ticks(20);
    for (int i = 3; i < 6; ++i)
        f.layers.add_noise({static_cast<double>(i), 0.0, 0.0}, 1.0f);
    f.ticks(46);
    ASSERT_EQ(f.layers.noise_points.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(f.layers.noise_points.at(i).position.x, static_cast<double>(i + 3));
        EXPECT_EQ(f.layers.noise_points.at(i).age, 46);
    }
}

TEST(WorldLayersTick, SoundPointsOnlyOnTheSamplingTick)
{
    layers_fixture f;
    std::uint32_t added = 0;
    for (std::uint32_t i = 0; i < 130; ++i)
    {
        // Counted around the add alone, because the tick also removes old noise points and the
        // final size would miss those.
        const std::uint32_t before = f.layers.noise_points.size();
        f.layers.add_sound_point({0.0, 0.0, 0.0}, 5.0f);
        added += f.layers.noise_points.size() - before;
        f.layers.tick(f.context);
    }
    EXPECT_EQ(added, 2u);
}

TEST(WorldLayersTick, DrillRodDataLeavesAndOnlyTheAuthorityTells)
{
    for (const bool authority : {true, false})
    {
        SCOPED_TRACE(authority ? "authority" : "client");
        layers_fixture f;
        f.context.authority = authority;
        auto kept = f.layers.add_drill_rod_data(7);
        auto flagged = f.layers.add_drill_rod_data(9);
        // The flag is enough to remove the rod, even though this handle still holds it.
        flagged->destroy = true;
        f.ticks(1);
        ASSERT_EQ(f.layers.drill_rods.size(), 1u);
        EXPECT_EQ(f.layers.drill_rods.at(0)->pseudo_id, 7u);
        // The rod leaves the list either way; only the message to the peers depends on the
        // authority.
        EXPECT_EQ(f.peers.removed, authority ? std::vector<std::uint32_t>{9} : std::vector<std::uint32_t>{});
    }
}

TEST(WorldLayersTick, RecordsHeldOnlyByTheListArePruned)
{
    layers_fixture f;
    auto fire = f.layers.add_fire();
    auto heat = f.layers.add_heat_source();
    auto logic = f.layers.add_logic_record();
    (void)f.layers.add_fire();
    (void)f.layers.add_heat_source();
    (void)f.layers.add_logic_record();
    f.ticks(1);
    EXPECT_EQ(f.layers.fires.size(), 1u);
    EXPECT_EQ(f.layers.heat_sources.size(), 1u);
    EXPECT_EQ(f.layers.logic_records.size(), 1u);
    EXPECT_EQ(heat->temperature, 40.0f);
    fire.reset();
    heat.reset();
    logic.reset();
    f.ticks(1);
    EXPECT_TRUE(f.layers.fires.empty());
    EXPECT_TRUE(f.layers.heat_sources.empty());
    EXPECT_TRUE(f.layers.logic_records.empty());
}

TEST(WorldLayersTick, ContaminationDecaysOutOfTheListAndTheIndex)
{
    layers_fixture f;
    f.layers.add_contamination({0.0, 0.0, 0.0}, 0.0011f);
    f.layers.add_contamination({1000.0, 0.0, 0.0}, 1.0f);
    // 0.0011 x 0.9999^n < 0.001 from n = 954 on.
    f.ticks(940);
    EXPECT_EQ(f.layers.contamination_count(), 2u);
    // 960 ticks in all is past the 954 needed, while the point of 1.0 has only come down to about
    // 0.91.
    f.ticks(20);
    ASSERT_EQ(f.layers.contamination_count(), 1u);
    EXPECT_EQ(f.layers.contamination_at(0).position.x, 1000.0);
    // Gone from the index too: a new amount there makes a new point rather than merging.
    f.layers.add_contamination({1.0, 0.0, 0.0}, 0.5f);
    ASSERT_EQ(f.layers.contamination_count(), 2u);
    EXPECT_FLOAT_EQ(f.layers.contamination_at(1).rad, 0.5f);
}

TEST(WorldLayersTick, RadiationSourceCompartmentFollowsTheVehicles)
{
    layers_fixture f;
    auto source = f.layers.add_radiation_source({0.0, -1.0, 0.0}, 2.0f);
    // The tick looks the compartment up from the source's position; it is not set when the source
    // is added.
    f.ticks(1);
    EXPECT_EQ(source->compartment, &f.vehicles.tag);
    source->position = {50.0, -1.0, 0.0};
    f.ticks(1);
    EXPECT_EQ(source->compartment, nullptr);
    // Back inside the column, so the null that follows comes from having no vehicles to ask and
    // not from the position.
    source->position = {0.0, -1.0, 0.0};
    f.context.vehicles = nullptr;
    f.ticks(1);
    EXPECT_EQ(source->compartment, nullptr);
}

} // namespace
