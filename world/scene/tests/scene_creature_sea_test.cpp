// Many creatures on a real ocean through whole world ticks and the physics step, their sea read
// ahead side by side against each reading its own in the upkeep: after the run every creature's
// surface, submersion and body are the same to the bit.

#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/environment/ocean_event.h"
#include "world/environment/ocean_surface.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t sea_creatures = 300;
constexpr int sea_ticks = 120;

struct sea_outcome
{
    std::vector<float> surfaces;
    std::vector<float> submersions;
    std::vector<std::string> bodies;
    // Creatures whose sea was read ahead in the last tick.
    std::uint32_t taken = 0;
    bool pool = false;
    // Creature ticks made ahead of the upkeep loop over the run.
    std::uint64_t ticked_apart = 0;
};

std::string sea_body_bytes(const vx_physics_scene_object& body)
{
    std::string bytes(sizeof(body.transform) + sizeof(body.linear_velocity), '\0');
    std::memcpy(bytes.data(), &body.transform, sizeof(body.transform));
    std::memcpy(bytes.data() + sizeof(body.transform), &body.linear_velocity, sizeof(body.linear_velocity));
    return bytes;
}

// A grid of creatures over the open sea, from a metre under it to two above.
std::vector<c_scene_object_creature*> add_sea_creatures(c_scene& scene)
{
    std::vector<c_scene_object_creature*> creatures;
    for (std::uint32_t i = 0; i < sea_creatures; ++i)
    {
        vx_mat4d at;
        at.set_translation({40.0 + (i % 20) * 6.0, -1.0 + (i % 4), (i / 20) * 6.0});
        c_object_record* record =
            scene.objects.create_creature_record(at, static_cast<std::int32_t>(i % 20), 1.0f);
        auto live = vx_make_owned<c_scene_object_creature>(
            record, at, static_cast<c_scene_object_creature::e_creature_type>(i % 20), 1.0f, record->id);
        creatures.push_back(live.get());
        record->live_object = std::move(live);
        creatures.back()->create_body(scene.physics, network_is_authority());
        scene.objects.add_live(*record);
    }
    return creatures;
}

sea_outcome run_creatures(std::uint32_t side_by_side_from, bool ticks_apart = true)
{
    sea_outcome outcome;
    auto scene = std::make_unique<c_scene>();
    scene->physics.init_world();
    scene->ocean.start(4242, &scene->tiles.island_mask);
    scene->creature_sea.side_by_side_from = side_by_side_from;
    scene->creature_apart.enabled = ticks_apart;
    outcome.pool = scene->physics.idle_threads() != nullptr;
    const std::vector<c_scene_object_creature*> creatures = add_sea_creatures(*scene);
    scene->physics.execute_events();
    c_scene_tick_arguments arguments;
    for (int t = 0; t < sea_ticks; ++t)
    {
        arguments.network_tick = static_cast<std::uint64_t>(t + 1);
        scene->tick(arguments);
        scene->physics.tick_synchronous(nullptr, 60, true);
        scene->apply_physics_results();
    }
    outcome.taken = scene->creature_sea.last_taken();
    outcome.ticked_apart = scene->creature_apart.ticked_apart;
    for (c_scene_object_creature* creature : creatures)
    {
        outcome.surfaces.push_back(creature->surface_height);
        outcome.submersions.push_back(creature->submersion);
        outcome.bodies.push_back(creature->body != nullptr ? sea_body_bytes(*creature->body) : std::string());
    }
    return outcome;
}

class SceneCreatureSea : public ::testing::Test
{
protected:
    void SetUp() override
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
    }
    void TearDown() override { network_roles_reset_for_tests(); }
};

TEST_F(SceneCreatureSea, SeaReadAheadSideBySideGivesEveryCreatureWhatItsOwnReadGives)
{
    const sea_outcome ahead = run_creatures(1);
    const sea_outcome own = run_creatures(std::numeric_limits<std::uint32_t>::max());
    if (ahead.pool)
    {
        EXPECT_EQ(ahead.taken, sea_creatures);
    }
    EXPECT_EQ(own.taken, 0u);
    ASSERT_EQ(ahead.surfaces.size(), sea_creatures);
    ASSERT_EQ(own.surfaces.size(), sea_creatures);
    std::uint32_t wet = 0;
    for (std::uint32_t i = 0; i < sea_creatures; ++i)
    {
        EXPECT_EQ(std::memcmp(&ahead.surfaces[i], &own.surfaces[i], sizeof(float)), 0) << "creature " << i;
        EXPECT_EQ(std::memcmp(&ahead.submersions[i], &own.submersions[i], sizeof(float)), 0)
            << "creature " << i;
        EXPECT_TRUE(ahead.bodies[i] == own.bodies[i]) << "creature " << i;
        if (own.submersions[i] > 0.0f)
            ++wet;
    }
    // The sea moves them: a run where nothing floats shows nothing.
    EXPECT_GT(wet, sea_creatures / 4);
}

// The creatures' ticks made side by side ahead of the upkeep loop and handed on at their turns,
// against each ticking at its turn: the same bodies to the bit.
TEST_F(SceneCreatureSea, CreaturesTickedAheadOfTheLoopEndWhereTheyEndTickedAtTheirTurns)
{
    const sea_outcome ahead = run_creatures(1, true);
    const sea_outcome at_turns = run_creatures(1, false);
    if (ahead.pool)
    {
        EXPECT_GT(ahead.ticked_apart, std::uint64_t{sea_ticks} * sea_creatures / 2);
    }
    EXPECT_EQ(at_turns.ticked_apart, 0u);
    ASSERT_EQ(ahead.bodies.size(), sea_creatures);
    ASSERT_EQ(at_turns.bodies.size(), sea_creatures);
    for (std::uint32_t i = 0; i < sea_creatures; ++i)
    {
        EXPECT_TRUE(ahead.bodies[i] == at_turns.bodies[i]) << "creature " << i;
        EXPECT_EQ(std::memcmp(&ahead.submersions[i], &at_turns.submersions[i], sizeof(float)), 0)
            << "creature " << i;
    }
}

TEST_F(SceneCreatureSea, ASecondTakeKeepsOnlyTheSamplesOfCreaturesThatStayedOnTheSameSea)
{
    auto scene = std::make_unique<c_scene>();
    scene->physics.init_world();
    scene->ocean.start(4242, &scene->tiles.island_mask);
    scene->creature_sea.side_by_side_from = 1;
    if (scene->physics.idle_threads() == nullptr)
        GTEST_SKIP() << "no threads to read the sea ahead on";
    const std::vector<c_scene_object_creature*> creatures = add_sea_creatures(*scene);
    scene->physics.execute_events();
    c_scene_tick_arguments arguments;
    std::uint32_t kept_ticks = 0;
    for (int t = 0; t < 40; ++t)
    {
        arguments.network_tick = static_cast<std::uint64_t>(t + 1);
        scene->tick(arguments);
        // Between the tick's take and a second one: every seventh creature moves a millimetre, and
        // on every fifth tick a rogue wave starts or grows.
        for (std::uint32_t i = static_cast<std::uint32_t>(t) % 7; i < sea_creatures; i += 7)
        {
            vx_vec3d at = creatures[i]->transform.translation();
            at.x += 0.001;
            creatures[i]->transform.set_translation(at);
        }
        const bool sea_changed = t % 5 == 4;
        if (sea_changed)
            start_event(scene->ocean.event, {100.0f, 60.0f}, e_ocean_event_type::rogue_wave, 1.0f,
                        0.2f + 0.02f * static_cast<float>(t), scene->ocean.ocean_time - 60);
        const std::uint64_t pass = scene->creature_sea.take(creatures, scene->ocean, scene->physics);
        ASSERT_NE(pass, 0u);
        const std::uint32_t kept = scene->creature_sea.last_kept();
        if (sea_changed)
            EXPECT_EQ(kept, 0u) << "tick " << t;
        else
            EXPECT_LE(kept, sea_creatures - sea_creatures / 7) << "tick " << t;
        if (kept != 0)
            ++kept_ticks;
        for (std::uint32_t i = 0; i < sea_creatures; ++i)
        {
            const vx_vec3d at = creatures[i]->transform.translation();
            const ocean_surface_sample got =
                creature_sea_samples::read(*creatures[i], pass, &scene->ocean, at);
            const ocean_surface_sample want = ocean_surface_at(scene->ocean.surface_view(), at);
            ASSERT_EQ(std::memcmp(&got.point, &want.point, sizeof(want.point)), 0)
                << "tick " << t << " creature " << i;
            ASSERT_EQ(std::memcmp(&got.wave_height, &want.wave_height, sizeof(float)), 0)
                << "tick " << t << " creature " << i;
            ASSERT_EQ(std::memcmp(&got.water_velocity, &want.water_velocity, sizeof(want.water_velocity)), 0)
                << "tick " << t << " creature " << i;
        }
        scene->physics.tick_synchronous(nullptr, 60, true);
        scene->apply_physics_results();
    }
    // The second take of most ticks found the sea of the first.
    EXPECT_GT(kept_ticks, 20u);
}

} // namespace
