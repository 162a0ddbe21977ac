// Birds: which kinds a tile's bird value spawns, one bird to a perch and at most 256, the perch
// freed by a scare, a removal or the tile going, take-off, flight, landing on a free perch or on
// the water (and riding it), the same flock from the same draws, and values that are not finite.

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/environment/wildlife/c_wildlife_manager.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/tiles/c_simulating_tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr double bird_nan = std::numeric_limits<double>::quiet_NaN();

// ---- scripted_bird_draw draws: the listed values first, then a fixed generator.

std::vector<std::uint32_t> g_bird_script;
std::size_t g_bird_cursor = 0;
std::uint32_t g_bird_state = 1;

std::uint32_t scripted_bird_draw()
{
    if (g_bird_cursor < g_bird_script.size())
        return g_bird_script[g_bird_cursor++];
    g_bird_state = g_bird_state * 214013u + 2531011u;
    return (g_bird_state >> 16) & 0x7fffu;
}

std::uint32_t zero_bird_draw()
{
    return 0;
}

void script_bird_draws(std::vector<std::uint32_t> values)
{
    g_bird_script = std::move(values);
    g_bird_cursor = 0;
    g_bird_state = 1;
}

// ---- fixtures

struct bird_sea final : wildlife_sea
{
    double height = 0.0;
    ocean_surface_sample surface_at(const vx_vec3d& position) const override
    {
        ocean_surface_sample s;
        s.point = {position.x, height, position.z};
        s.wave_height = static_cast<float>(height);
        return s;
    }
};

// One tile's content under every position.
struct bird_tiles final : wildlife_tiles
{
    c_simulating_tile* content = nullptr;
    bool tile_at(const vx_vec3d&, bool& open_sea, float& floor_height) const override
    {
        open_sea = true;
        floor_height = -6.0f;
        return true;
    }
    c_simulating_tile* content_at(const vx_vec3d&) const override { return content; }
};

struct bird_log_lines final : vx_log_output
{
    std::vector<std::string> written;
    void write(const char* text) override { written.emplace_back(text); }
    const char* name() const override { return "captured"; }
};

c_scene_object_perch& add_perch(c_simulating_tile& tile, const vx_vec3d& at,
                                std::int32_t type = c_scene_object_perch::perch_bird)
{
    c_scene_object_perch& perch = *tile.definition.perches.push_back(vx_make_owned<c_scene_object_perch>());
    perch.transform.set_translation(at);
    perch.perch_type = type;
    return perch;
}

struct flock
{
    flock()
    {
        manager.active = true;
        manager.bird_random = scripted_bird_draw;
        manager.log = &log;
        context.sea = &sea;
        context.tiles = &tiles;
        tiles.content = &tile;
        script_bird_draws({});
    }
    void run(std::uint32_t ticks)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
            manager.tick_birds(sources, context);
    }
    // Ticks until the first bird reaches the behaviour; false after the limit.
    bool run_until(std::int32_t behaviour, std::uint32_t limit = 20000)
    {
        for (std::uint32_t i = 0; i < limit; ++i)
        {
            if (manager.birds.at(0)->behaviour == behaviour)
                return true;
            manager.tick_birds(sources, context);
        }
        return manager.birds.at(0)->behaviour == behaviour;
    }
    c_scene_bird& bird(std::uint32_t i = 0) { return *manager.birds.at(i); }
    // A flying bird at the position, its timer run out so that the next tick draws.
    c_scene_bird& flying_bird(const vx_vec3d& at)
    {
        c_scene_bird& made = *manager.birds.push_back(vx_make_owned<c_scene_bird>(at));
        made.random = scripted_bird_draw;
        made.setup(5, nullptr);
        made.heading = {1.0f, 0.0f};
        made.set_behaviour(c_scene_bird::flying);
        made.timer = 0;
        return made;
    }

    bird_log_lines lines;
    rate_limited_log log{lines};
    c_wildlife_manager manager;
    bird_sea sea;
    bird_tiles tiles;
    c_simulating_tile tile{0, 0};
    vx_ring_array<wildlife_scare_source> sources;
    wildlife_tick_context context;
};

wildlife_scare_source standing_character(const vx_vec3d& at)
{
    return {wildlife_scare_source::kind_character, at, 5.0f, 0.0f};
}

} // namespace

// ---- spawning

TEST(BirdSpawn, TheTilesBirdValueChoosesTheKinds)
{
    struct row
    {
        float value;
        std::set<std::int32_t> kinds;
    };
    const std::vector<row> rows{
        {0.5f, {4, 5, 6, 7, 8, 9}},
        {0.1f, {0}},
        {0.3f, {0, 1, 2}},
        {0.44f, {3, 4}},
        // No range holds it: kind 0.
        {1.5f, {0}},
        {std::numeric_limits<float>::quiet_NaN(), {0}},
    };
    for (const row& r : rows)
    {
        flock f;
        f.manager.bird_random = bird_rand;
        std::srand(7);
        f.tile.bird_noise = r.value;
        for (int i = 0; i < 200; ++i)
            add_perch(f.tile, {i * 2.0, 5.0, 0.0});
        f.manager.spawn_birds_on_tile(f.tile);
        std::set<std::int32_t> seen;
        for (const vx_owned_ptr<c_scene_bird>& bird : f.manager.birds)
            seen.insert(bird->kind);
        EXPECT_EQ(seen, r.kinds) << "bird value " << r.value;
    }
}

TEST(BirdSpawn, KindFourIsDrawnAtHalfTheScale)
{
    for (std::int32_t kind = 0; kind < 10; ++kind)
        EXPECT_EQ(bird_render_scale(kind), kind == 4 ? 0.5f : 1.0f) << kind;
}

TEST(BirdSpawn, OneBirdToAFreeBirdPerch)
{
    flock f;
    f.manager.bird_random = zero_bird_draw;
    c_scene_object_perch& free_perch = add_perch(f.tile, {10.0, 4.0, 20.0});
    c_scene_object_perch& other_kind = add_perch(f.tile, {12.0, 4.0, 20.0}, 3);
    c_scene_object_perch& held = add_perch(f.tile, {14.0, 4.0, 20.0});
    held.occupied = true;
    add_perch(f.tile, {bird_nan, 4.0, 20.0});

    f.manager.spawn_birds_on_tile(f.tile);
    ASSERT_EQ(f.manager.birds.size(), 1u);
    c_scene_bird& bird = f.bird();
    EXPECT_EQ(bird.perch, &free_perch);
    EXPECT_TRUE(free_perch.occupied);
    EXPECT_FALSE(other_kind.occupied);
    EXPECT_EQ(bird.position().x, 10.0);
    EXPECT_EQ(bird.behaviour, c_scene_bird::resting);
    EXPECT_EQ(bird.animation, bird_animation_slot::sitting_idle);
    EXPECT_GE(bird.cruise_height, 300.0f);
    EXPECT_LE(bird.cruise_height, 500.0f);

    // The tile built again adds nobody to the held perch.
    f.manager.spawn_birds_on_tile(f.tile);
    EXPECT_EQ(f.manager.birds.size(), 1u);

    // Nothing while the manager is inactive.
    f.manager.active = false;
    free_perch.occupied = false;
    f.manager.spawn_birds_on_tile(f.tile);
    EXPECT_EQ(f.manager.birds.size(), 1u);
}

TEST(BirdSpawn, AtMost256BirdsAndTheCapIsLogged)
{
    flock f;
    f.manager.bird_random = zero_bird_draw;
    for (int i = 0; i < 300; ++i)
        add_perch(f.tile, {i * 1.0, 5.0, 0.0});
    f.manager.spawn_birds_on_tile(f.tile);
    EXPECT_EQ(f.manager.birds.size(), c_wildlife_manager::bird_limit);
    ASSERT_EQ(f.lines.written.size(), 1u);
    EXPECT_NE(f.lines.written[0].find("256"), std::string::npos) << f.lines.written[0];

    // Streamed in again and again: the count holds and the log does not flood.
    c_simulating_tile other(1, 0);
    for (int i = 0; i < 50; ++i)
        add_perch(other, {1000.0 + i, 5.0, 0.0});
    for (int build = 0; build < 100; ++build)
        f.manager.spawn_birds_on_tile(other);
    EXPECT_EQ(f.manager.birds.size(), c_wildlife_manager::bird_limit);
    EXPECT_LE(f.lines.written.size(), 5u);
}

// ---- perches

TEST(BirdPerch, AScaredPercherFreesItsPerchForTheNextBird)
{
    flock f;
    f.manager.bird_random = zero_bird_draw;
    c_scene_object_perch& perch = add_perch(f.tile, {0.0, 8.0, 0.0});
    f.manager.spawn_birds_on_tile(f.tile);
    ASSERT_EQ(f.manager.birds.size(), 1u);

    // A character standing 4 m off does not scare it; at 2 m it does.
    f.sources.push_back(standing_character({4.0, 8.0, 0.0}));
    f.run(1);
    EXPECT_EQ(f.bird().behaviour, c_scene_bird::resting);
    f.sources.push_back(standing_character({2.0, 8.0, 0.0}));
    f.run(1);
    EXPECT_EQ(f.bird().behaviour, c_scene_bird::taking_off);
    EXPECT_EQ(f.bird().perch, nullptr);
    EXPECT_FALSE(perch.occupied);
    // It flees away from the character (towards -x, within the random spread).
    EXPECT_LT(f.bird().heading.x, 0.0f);

    f.manager.spawn_birds_on_tile(f.tile);
    ASSERT_EQ(f.manager.birds.size(), 2u);
    EXPECT_EQ(f.bird(1).perch, &perch);
}

TEST(BirdPerch, ABirdLeavingRangeFreesItsPerch)
{
    flock f;
    f.manager.bird_random = zero_bird_draw;
    c_scene_object_perch& near_perch = add_perch(f.tile, {100.0, 8.0, 0.0});
    c_scene_object_perch& far_perch = add_perch(f.tile, {2900.0, 8.0, 0.0});
    f.manager.spawn_birds_on_tile(f.tile);
    ASSERT_EQ(f.manager.birds.size(), 2u);
    f.run(1);
    ASSERT_EQ(f.manager.birds.size(), 1u);
    EXPECT_EQ(f.bird().perch, &near_perch);
    EXPECT_FALSE(far_perch.occupied);
    EXPECT_TRUE(near_perch.occupied);
}

TEST(BirdPerch, ATileGoingTakesItsPerchesFromTheBirds)
{
    flock f;
    f.manager.bird_random = zero_bird_draw;
    auto going = std::make_unique<c_simulating_tile>(0, 0);
    add_perch(*going, {0.0, 8.0, 0.0});
    c_scene_object_perch& staying = add_perch(f.tile, {30.0, 8.0, 0.0});
    f.manager.spawn_birds_on_tile(*going);
    f.manager.spawn_birds_on_tile(f.tile);
    ASSERT_EQ(f.manager.birds.size(), 2u);

    f.manager.forget_tile_perches(*going);
    going.reset();
    EXPECT_EQ(f.bird(0).perch, nullptr);
    EXPECT_EQ(f.bird(1).perch, &staying);

    // The bird that sat on the freed tile floats on the sea; scared there, it writes nowhere (the
    // sanitizer would see it).
    f.run(1);
    EXPECT_EQ(f.bird(0).position().y, 0.0);
    f.sources.push_back(standing_character({0.5, 0.0, 0.0}));
    f.run(1);
    EXPECT_EQ(f.bird(0).behaviour, c_scene_bird::taking_off);
    EXPECT_TRUE(staying.occupied);
}

// ---- flight

TEST(BirdFlight, TakesOffClimbsToItsCruiseHeightAndGlides)
{
    flock f;
    f.manager.bird_random = zero_bird_draw;
    add_perch(f.tile, {0.0, 8.0, 0.0});
    f.manager.spawn_birds_on_tile(f.tile);
    f.bird().random = scripted_bird_draw;
    f.sources.push_back(standing_character({1.0, 8.0, 0.0}));
    f.run(1);
    f.sources.clear_keeping_storage();
    ASSERT_EQ(f.bird().behaviour, c_scene_bird::taking_off);
    const double start = f.bird().position().y;
    f.run(10);
    EXPECT_NEAR(f.bird().position().y - start, 1.4, 1e-9);
    ASSERT_TRUE(f.run_until(c_scene_bird::flying));
    EXPECT_GT(f.bird().position().y, static_cast<double>(f.bird().cruise_height));
    EXPECT_EQ(f.bird().animation, bird_animation_slot::gliding);
    EXPECT_GE(f.bird().timer, 199);
}

TEST(BirdFlight, LandsOnAFreePerchOfTheTileBelow)
{
    flock f;
    c_scene_object_perch& held = add_perch(f.tile, {10.0, 5.0, 0.0});
    held.occupied = true;
    c_scene_object_perch& free_perch = add_perch(f.tile, {-60.0, 12.0, 80.0});
    c_scene_bird& bird = f.flying_bird({0.0, 400.0, 0.0});
    // Timer draw, odd, even: land; then the perch among the free ones.
    script_bird_draws({0, 1, 2, 0});
    f.run(1);
    EXPECT_EQ(bird.behaviour, c_scene_bird::landing);
    EXPECT_EQ(bird.perch, &free_perch);
    EXPECT_TRUE(free_perch.occupied);
    EXPECT_NEAR(bird.heading.x, -0.6f, 1e-5f);
    EXPECT_NEAR(bird.heading.y, 0.8f, 1e-5f);
    EXPECT_EQ(bird.animation, bird_animation_slot::flapping);

    ASSERT_TRUE(f.run_until(c_scene_bird::resting));
    const vx_vec3d at = bird.position();
    EXPECT_NEAR(at.y, 12.0, 0.01);
    EXPECT_LT(std::hypot(at.x + 60.0, at.z - 80.0), 0.5);
    EXPECT_EQ(bird.perch, &free_perch);
    // Slot 5 played and at once replaced by slot 0: the landing is only blended out.
    EXPECT_EQ(bird.animation, bird_animation_slot::sitting_idle);
    EXPECT_EQ(bird.previous_animation, bird_animation_slot::landing);
}

TEST(BirdFlight, WithoutAFreePerchItHeadsFor500MetresOffTheGrid)
{
    struct row
    {
        vx_vec3d at;
        double target_x;
        double target_z;
    };
    const std::vector<row> rows{
        {{1200.0, 400.0, 300.0}, 1500.0, 500.0},
        {{1700.0, 400.0, -1700.0}, 1500.0, -2500.0},
        {{-300.0, 400.0, 0.0}, 500.0, 500.0},
        // West of the origin the remainder is negative: 600 m from the line, -3000 - 500.
        {{-2600.0, 400.0, 4499.0}, -3500.0, 4500.0},
    };
    for (const row& r : rows)
    {
        flock f;
        // Every perch of the tile below is held.
        add_perch(f.tile, r.at).occupied = true;
        f.context.viewer = r.at;
        c_scene_bird& bird = f.flying_bird(r.at);
        script_bird_draws({0, 1, 2});
        f.run(1);
        ASSERT_EQ(bird.behaviour, c_scene_bird::landing);
        EXPECT_EQ(bird.perch, nullptr);
        const double dx = r.target_x - r.at.x;
        const double dz = r.target_z - r.at.z;
        const double length = std::hypot(dx, dz);
        EXPECT_NEAR(bird.heading.x, dx / length, 1e-5) << r.at.x << ", " << r.at.z;
        EXPECT_NEAR(bird.heading.y, dz / length, 1e-5) << r.at.x << ", " << r.at.z;
    }
}

TEST(BirdFlight, APerchlessBirdLandsOnTheWaterAndRidesIt)
{
    flock f;
    f.tiles.content = nullptr;
    f.sea.height = 0.5;
    c_scene_bird& bird = f.flying_bird({0.0, 30.0, 0.0});
    script_bird_draws({0, 1, 2});
    f.run(1);
    ASSERT_EQ(bird.behaviour, c_scene_bird::landing);
    ASSERT_TRUE(f.run_until(c_scene_bird::resting));
    EXPECT_EQ(bird.position().y, 0.5);
    for (const double wave : {1.5, -0.75, 0.25})
    {
        f.sea.height = wave;
        f.run(1);
        EXPECT_EQ(bird.position().y, wave);
    }
}

TEST(BirdFlight, TheSameDrawsGiveTheSameFlock)
{
    const auto fly = []
    {
        flock f;
        for (int i = 0; i < 30; ++i)
            add_perch(f.tile, {i * 7.0, 5.0, -i * 3.0});
        f.tile.bird_noise = 0.5f;
        script_bird_draws({});
        f.manager.spawn_birds_on_tile(f.tile);
        std::vector<double> trace;
        for (int t = 0; t < 3000; ++t)
        {
            f.sources.clear_keeping_storage();
            // A walker crosses the perches once.
            f.sources.push_back(
                {wildlife_scare_source::kind_character, {t * 0.1, 5.0, -t * 0.04}, 5.0f, 64.0f});
            f.manager.tick_birds(f.sources, f.context);
        }
        for (const vx_owned_ptr<c_scene_bird>& bird : f.manager.birds)
        {
            const vx_vec3d at = bird->position();
            trace.insert(trace.end(), {at.x, at.y, at.z, static_cast<double>(bird->behaviour),
                                       static_cast<double>(bird->animation)});
        }
        return trace;
    };
    const std::vector<double> first = fly();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, fly());
}

TEST(BirdAnimation, SlotsFindTheirClipsByNameAndAPreeningLoopEndsInSitting)
{
    c_skinned_mesh_instance mesh;
    anim_mesh_description description;
    description.bones.emplace_back().name = "root";
    // No "flapping": that slot plays clip 0.
    for (const char* name : {"filler", "SITTING_IDLE", "Preening_Idle", "taking_off", "gliding", "landing"})
        description.clips.emplace_back().name = name;
    std::string reason;
    ASSERT_TRUE(mesh.build(nullptr, anim_file_write(description), reason)) << reason;

    bird_tiles tiles;
    bird_sea sea;
    bird_world world{&tiles, &sea, nullptr};
    c_scene_bird bird({0.0, 0.0, 0.0});
    bird.random = zero_bird_draw;
    bird.setup(5, &mesh);
    EXPECT_FALSE(bird.animations_resolved);
    bird.timer = 1;
    bird.update(world);
    ASSERT_TRUE(bird.animations_resolved);
    const std::vector<std::int32_t> expected{1, 2, 3, 0, 4, 5};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(bird.slots[i]->animation_index, expected[i]) << bird.slots[i]->name.view();

    // The idle timer ran out: preening plays until its clip wraps (164 steps of 400, the first in
    // the tick that started it), then sitting.
    ASSERT_EQ(bird.animation, bird_animation_slot::preening_idle);
    std::uint32_t ticks = 0;
    while (bird.animation == bird_animation_slot::preening_idle && ticks < 1000)
    {
        bird.update(world);
        ++ticks;
    }
    EXPECT_EQ(ticks, 163u);
    EXPECT_EQ(bird.animation, bird_animation_slot::sitting_idle);
    EXPECT_EQ(bird.previous_animation, bird_animation_slot::preening_idle);
}

// ---- values that are not finite

TEST(BirdSafety, ValuesThatAreNotFiniteLeaveTheBirdsFinite)
{
    flock f;
    f.manager.bird_random = zero_bird_draw;
    add_perch(f.tile, {0.0, 8.0, 0.0});
    f.manager.spawn_birds_on_tile(f.tile);
    f.manager.birds.at(0)->random = scripted_bird_draw;

    // A source at no number scares nobody; a viewer at no number removes nobody.
    f.sources.push_back(standing_character({bird_nan, 8.0, 0.0}));
    f.context.viewer = {bird_nan, 0.0, 0.0};
    f.run(5);
    ASSERT_EQ(f.manager.birds.size(), 1u);
    EXPECT_EQ(f.bird().behaviour, c_scene_bird::resting);

    // A sea at no number: the floating bird keeps its height.
    f.sources.clear_keeping_storage();
    f.bird().leave_perch();
    f.sea.height = bird_nan;
    f.run(5);
    EXPECT_EQ(f.bird().position().y, 8.0);

    // A perch at no number is never a landing place; a bird whose heading is no number stays
    // where it is until it picks a new one.
    f.tile.definition.perches.at(0)->transform.set_translation({bird_nan, 8.0, 0.0});
    c_scene_bird& flier = f.flying_bird({5.0, 400.0, 5.0});
    flier.heading = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    script_bird_draws({0, 1, 2});
    f.context.viewer = {};
    f.sea.height = 0.0;
    f.run(2000);
    for (const vx_owned_ptr<c_scene_bird>& bird : f.manager.birds)
    {
        const vx_vec3d at = bird->position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        EXPECT_EQ(bird->perch, nullptr);
    }
}
