// Water effects and bubble lists: droplet and bubble counts, trails, the end of an effect once
// its owner lets go, the list's cap, and the drawn bubble sizes.

#include "effects_audio/effects/bubble_list.h"
#include "effects_audio/effects/c_water_effects.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace
{

using vertex_event = c_resource_manager_deferred::event_update_object_geometry_vertex;

// The first quad's corners of the last vertex update queued on the manager; empty when none is
// queued or it holds fewer than four positions.
std::optional<std::array<vx_vec3, 4>> last_queued_quad(c_resource_manager_deferred& manager)
{
    const vertex_event* update = nullptr;
    manager.for_each_queued(
        [&](const c_resource_manager_deferred::event& e)
        {
            if (auto* v = dynamic_cast<const vertex_event*>(&e))
                update = v;
        });
    std::array<vx_vec3, 4> corners{};
    if (update == nullptr || update->vertex_bytes.size() < sizeof corners)
        return std::nullopt;
    std::memcpy(corners.data(), update->vertex_bytes.data(), sizeof corners);
    return corners;
}

TEST(WaterEffects, SplashAndBubbleCounts)
{
    struct count_case
    {
        const char* name;
        float droplet_size;
        std::uint32_t present_bubbles;
        float bubble_amount;
        std::uint32_t droplets;
        std::uint32_t bubbles;
    };
    const count_case cases[] = {
        {"trunc(0.8) droplets and bubbles", 0.04f, 0, 0.4f, 0, 0},
        {"size 3, amount 7.5", 3.0f, 0, 7.5f, 60, 15},
        {"size 20 limited, amount 10 near full", 20.0f, 1020, 10.0f, 128, 1024},
        {"not finite", std::numeric_limits<float>::quiet_NaN(), 0, std::numeric_limits<float>::infinity(), 0,
         20},
    };
    for (const count_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_water_effects effects;
        water_effect_handle effect = effects.spawn(nullptr, {1, 0, 2}, c.droplet_size);
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->droplets.size(), c.droplets);
        for (std::uint32_t i = 0; i < c.present_bubbles; ++i)
            effect->bubbles.push_back({});
        effect->add_bubbles({1, -1, 2}, c.bubble_amount, 0.5f);
        EXPECT_EQ(effect->bubbles.size(), c.bubbles);
    }
}

TEST(WaterEffects, BubbleTrailAlongTheSegment)
{
    c_water_effects effects;
    water_effect_handle effect = effects.spawn(nullptr, {0, 0, 0}, 0.0f);
    // max(5 x 2, 5 x 2 x 0.5) x 2 = 20 bubbles between the ends.
    effect->add_bubble_trail({0, -1, 0}, {2, -1, 0}, 0.5f, 0.0f);
    ASSERT_EQ(effect->bubbles.size(), 20u);
    for (const water_bubble& b : effect->bubbles)
    {
        EXPECT_GE(b.position.x, 0.0);
        EXPECT_LE(b.position.x, 2.0);
        EXPECT_GE(b.life, 120);
        EXPECT_LT(b.life, 240);
    }
}

TEST(WaterEffects, AnEffectEndsOnlyOnceItsOwnerLetsGoAndItIsEmpty)
{
    c_water_effects effects;
    water_effect_handle kept = effects.spawn(nullptr, {0, 0, 0}, 3.0f);
    water_effect_handle dropped = effects.spawn(nullptr, {0, 0, 0}, 3.0f);
    ASSERT_EQ(effects.effects.size(), 2u);
    const c_water_effect* dropped_effect = dropped.get();
    dropped.reset();
    EXPECT_EQ(dropped_effect->finished, 1);
    // Droplets live at most 29 ticks; the tick after the last one left, the effect goes.
    for (int t = 0; t < 29; ++t)
        effects.tick();
    ASSERT_EQ(effects.effects.size(), 2u);
    EXPECT_TRUE(effects.effects.at(1)->droplets.empty() || effects.effects.at(1)->droplets.at(0).life == 0);
    effects.tick();
    ASSERT_EQ(effects.effects.size(), 1u);
    EXPECT_EQ(effects.effects.at(0).get(), kept.get());
    // An owner that never lets go keeps its empty effect.
    EXPECT_TRUE(kept->droplets.empty());
    effects.tick();
    EXPECT_EQ(effects.effects.size(), 1u);
}

// A gone effect is kept and taken by the next splash as a new one: unfinished, its own droplets
// only, no bubbles of the last one; at most spare_limit are kept.
TEST(WaterEffects, AGoneEffectIsTakenAgainByTheNextSplash)
{
    c_water_effects effects;
    water_effect_handle first = effects.spawn(nullptr, {0, 0, 0}, 3.0f);
    first->add_bubbles({0, -1, 0}, 5.0f, 0.5f);
    ASSERT_FALSE(first->bubbles.empty());
    const c_water_effect* used = first.get();
    first.reset();
    for (int t = 0; t < 400 && !effects.effects.empty(); ++t)
        effects.tick();
    ASSERT_TRUE(effects.effects.empty());
    ASSERT_EQ(effects.spare.size(), 1u);

    water_effect_handle again = effects.spawn(nullptr, {10, 0, 0}, 1.0f);
    EXPECT_EQ(again.get(), used);
    EXPECT_EQ(again->finished, 0);
    EXPECT_EQ(again->droplets.size(), 20u);
    EXPECT_TRUE(again->bubbles.empty());
    EXPECT_NEAR(again->box_min.x, 9.0, 1e-9);
    EXPECT_TRUE(effects.spare.empty());
    // It lives on as any new effect: kept while held.
    for (int t = 0; t < 60; ++t)
        effects.tick();
    EXPECT_EQ(effects.effects.size(), 1u);
    again.reset();

    std::vector<water_effect_handle> many;
    for (std::uint32_t i = 0; i < c_water_effects::spare_limit + 10; ++i)
        many.push_back(effects.spawn(nullptr, {0, 0, 0}, 0.0f));
    many.clear();
    effects.tick();
    EXPECT_TRUE(effects.effects.empty());
    EXPECT_EQ(effects.spare.size(), c_water_effects::spare_limit);
}

// The spares made at world start have room for a full splash; a splash keeps the storage of its
// lists while its particles die (an emptied list would give its block back), so that it goes back
// to the spares with that room, and the lists of effects and spares keep theirs too.
TEST(WaterEffects, SparesMadeAtTheStartKeepTheirRoomThroughEverySplash)
{
    c_water_effects effects;
    effects.keep_spares(4);
    ASSERT_EQ(effects.spare.size(), 4u);
    for (const vx_shared_ptr<c_water_effect>& spare : effects.spare)
    {
        EXPECT_EQ(spare->droplets.capacity(), c_water_effect::droplet_limit);
        EXPECT_EQ(spare->bubbles.capacity(), c_water_effect::bubble_limit);
    }
    const std::uint32_t spare_room = effects.spare.capacity();
    const std::uint32_t effect_room = effects.effects.capacity();
    EXPECT_GE(effect_room, 4u);
    // No more spares than the limit, however many are asked for.
    c_water_effects capped;
    capped.keep_spares(c_water_effects::spare_limit + 5);
    EXPECT_EQ(capped.spare.size(), c_water_effects::spare_limit);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<water_effect_handle> splashes;
        for (int i = 0; i < 4; ++i)
        {
            splashes.push_back(effects.spawn(nullptr, {static_cast<double>(i), 0, 0}, 10.0f));
            splashes.back()->add_bubbles({0, -1, 0}, 5.0f, 0.5f);
        }
        EXPECT_TRUE(effects.spare.empty());
        // The droplets die well before the bubbles: each list empties on its own tick.
        for (int t = 0; t < 40; ++t)
            effects.tick();
        for (const water_effect_handle& splash : splashes)
        {
            EXPECT_TRUE(splash->droplets.empty());
            EXPECT_EQ(splash->droplets.capacity(), c_water_effect::droplet_limit);
        }
        splashes.clear();
        for (int t = 0; t < 400 && !effects.effects.empty(); ++t)
            effects.tick();
        ASSERT_TRUE(effects.effects.empty());
        ASSERT_EQ(effects.spare.size(), 4u);
        for (const vx_shared_ptr<c_water_effect>& spare : effects.spare)
        {
            EXPECT_EQ(spare->droplets.capacity(), c_water_effect::droplet_limit);
            EXPECT_EQ(spare->bubbles.capacity(), c_water_effect::bubble_limit);
        }
        EXPECT_EQ(effects.spare.capacity(), spare_room);
        EXPECT_EQ(effects.effects.capacity(), effect_room);
    }
}

TEST(WaterEffects, TheListIsCappedAndRefusesWhatIsNotFinite)
{
    c_water_effects effects;
    // A place that is not finite is refused while the list has room.
    EXPECT_FALSE(effects.spawn(nullptr, {std::numeric_limits<double>::quiet_NaN(), 0, 0}, 1.0f));
    EXPECT_FALSE(effects.spawn(nullptr, {0, std::numeric_limits<double>::infinity(), 0}, 1.0f));
    EXPECT_TRUE(effects.effects.empty());
    std::vector<water_effect_handle> held;
    for (std::uint32_t i = 0; i < c_water_effects::effect_limit; ++i)
        held.push_back(effects.spawn(nullptr, {0, 0, 0}, 0.0f));
    EXPECT_FALSE(effects.spawn(nullptr, {0, 0, 0}, 1.0f));
    EXPECT_EQ(effects.dropped, 1u);
    // Letting go of every handle empties the list at the next tick.
    held.clear();
    effects.tick();
    EXPECT_TRUE(effects.effects.empty());
}

TEST(WaterEffects, GeometriesOnlyWithAManagerAndBubblesDrawSmall)
{
    c_resource_manager_deferred manager;
    c_water_effects effects;
    water_effect_handle effect = effects.spawn(&manager, {0, 0, 0}, 0.0f);
    ASSERT_TRUE(effect->droplet_geometry.exists());
    ASSERT_TRUE(effect->bubble_geometry.exists());
    effect->bubbles.push_back({{1, 1, 1}, {}, 200});
    const std::uint32_t queued = manager.queued_count();
    effect->build_vertices(&manager, {0, 1, 0}, {1, 0, 0}, 0xFFFFFFFFu);
    EXPECT_EQ(effect->droplet_geometry.built, 0u);
    EXPECT_EQ(effect->bubble_geometry.built, 1u);
    ASSERT_EQ(manager.queued_count(), queued + 1);
    const std::optional<std::array<vx_vec3, 4>> quad = last_queued_quad(manager);
    ASSERT_TRUE(quad.has_value());
    const std::array<vx_vec3, 4>& v = *quad;
    // Life 200: size 20, corner factor 0.001, offsets 0.02.
    EXPECT_NEAR(v[0].x, 1.0f - 0.02f, 1e-6f);
    EXPECT_NEAR(v[1].y, 1.0f + 0.02f, 1e-6f);

    c_water_effects server;
    water_effect_handle plain = server.spawn(nullptr, {0, 0, 0}, 1.0f);
    EXPECT_FALSE(plain->droplet_geometry.exists());
}

TEST(BubbleList, BoxCountsAgeingAndDrawnSize)
{
    // The manager outlives the geometries it made.
    c_resource_manager_deferred manager;
    bubble_list list;
    bubble_list_add_box(list, {0, 0, 0}, {0, 0.1f, 0}, 1.0f, {0.2f, 0.2f, 0.2f});
    EXPECT_EQ(list.bubbles.size(), 5u);
    // A count or a place that is not finite adds nothing while the list has room.
    bubble_list_add_box(list, {0, 0, 0}, {}, std::numeric_limits<float>::quiet_NaN(), {1, 1, 1});
    bubble_list_add_box(list, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {}, 1.0f, {1, 1, 1});
    EXPECT_EQ(list.bubbles.size(), 5u);
    for (std::uint32_t i = 0; i < 1200; ++i)
        bubble_list_add_box(list, {0, 0, 0}, {}, 1.0f, {1, 1, 1});
    EXPECT_EQ(list.bubbles.size(), 1024u);
    // Every bubble lives 15 to 29 ticks; 30 ticks empty the list.
    for (int t = 0; t < 30; ++t)
        bubble_list_tick(list);
    EXPECT_TRUE(list.bubbles.empty());

    bubble_list_create_geometry(list, &manager);
    list.bubbles.push_back({{0, 0, 0}, {}, 20});
    bubble_list_build_vertices(list, &manager, {0, 1, 0}, {1, 0, 0});
    ASSERT_EQ(list.geometry.built, 1u);
    const std::optional<std::array<vx_vec3, 4>> quad = last_queued_quad(manager);
    ASSERT_TRUE(quad.has_value());
    const std::array<vx_vec3, 4>& v = *quad;
    // Life 20: size 0.04, corner factor 0.5, offsets 0.02.
    EXPECT_NEAR(v[2].x, 0.02f, 1e-6f);
}

} // namespace
