// The animal tick: water, splashes, probes, steering errors and the animation it picks, on a
// flat, still sea at height 0 (no ocean given).

#include "effects_audio/effects/c_water_effects.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/animals/tests/animal_test_support.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{

// The capsule's y (the animal's forward) along world +x and its x (up) along world +y.
vx_mat4d facing_east(const vx_vec3d& at)
{
    // The columns are the world directions of the local axes. Column 2 is the cross product of the
    // first two, (0,1,0) x (1,0,0) = (0,0,-1); with +1 the matrix would mirror instead of rotate.
    vx_mat3 r;
    r.set_column(0, {0.0f, 1.0f, 0.0f});
    r.set_column(1, {1.0f, 0.0f, 0.0f});
    r.set_column(2, {0.0f, 0.0f, -1.0f});
    vx_mat4d m;
    m.set_rotation(r);
    m.set_translation(at);
    return m;
}

struct tick_rig
{
    tick_rig() { physics.init_world(); }

    std::unique_ptr<c_scene_object_animal> make(std::int32_t kind, float size, const vx_vec3d& at)
    {
        auto animal = std::make_unique<c_scene_object_animal>(&record, facing_east(at), kind, size);
        animal_setup_context context;
        context.physics = &physics;
        context.meshes = &meshes;
        context.log = &log;
        animal->setup(context);
        physics.execute_events();
        return animal;
    }

    // Without an argument the tick number is 0, which puts the tick's own probe at (-0.75, -0.75)
    // for a small shark. The steering cases count on that probe.
    animal_tick_context context(std::uint32_t tick = 0)
    {
        animal_tick_context c;
        c.physics = &physics;
        c.water_effects = &water;
        c.tick = tick;
        return c;
    }

    // One world tick: the animal's tick, the physics step, the animal following its body.
    void run(c_scene_object_animal& animal, std::uint32_t ticks, std::uint32_t first = 0)
    {
        // The order matters: the animal's tick applies its pushes, the physics step moves the
        // body, and sync_after_physics copies the result back. Tests that read the animal's
        // transform after run would see the starting place without the last call.
        for (std::uint32_t t = 0; t < ticks; ++t)
        {
            animal.tick(context(first + t));
            physics.tick_synchronous(nullptr, 60, true);
            animal.sync_after_physics(true);
        }
    }

    vx_physics_scene physics;
    c_object_record record;
    animal_source_meshes meshes;
    animal_test_log log;
    c_water_effects water;
};

TEST(AnimalTick, OutOfTheWaterThereIsNoThrustAndTheBeachedSlotPlays)
{
    tick_rig rig;
    auto shark = rig.make(animal_kind_shark, 1.0f, {0.0, 10.0, 0.0});
    // Starts at 5 rather than 0, so that counting on to 6 can be told from starting again at 1.
    shark->water_contact.ticks_out_of_water = 5;
    shark->tick(rig.context());
    EXPECT_EQ(shark->submersion, 0.0f);
    EXPECT_TRUE(shark->probes.empty());
    EXPECT_EQ(shark->anim_current, 3u);
    EXPECT_EQ(shark->water_contact.ticks_out_of_water, 6u);
    EXPECT_EQ(shark->water_contact.ticks_in_water, 0u);
    shark->release(&rig.physics, nullptr);
}

// Ticks spent dry and downward speed before the tick, and the number of splashes expected.
struct splash_case
{
    std::uint32_t dry_ticks;
    float fall_speed;
    std::uint32_t splashes;
};

TEST(AnimalTick, FallingBackAfterThirtyDryTicksSplashesOnce)
{
    // At y = 0 the sample point is 0.25 above the sea: s = 0.25, e = 2 s x speed = 0.5 x speed.
    const splash_case cases[] = {{31, 10.0f, 1}, {30, 10.0f, 0}, {31, 4.0f, 0}, {200, 6.0f, 1}};
    // A splash needs more than 30 dry ticks and an e above 2. A speed of 10 gives e = 5 and 60
    // droplets, 6 gives e = 3 and 20 droplets, and 4 gives exactly 2 and no splash.
    for (const splash_case& c : cases)
    {
        tick_rig rig;
        auto shark = rig.make(animal_kind_shark, 1.0f, {0.0, 0.0, 0.0});
        shark->water_contact.ticks_out_of_water = c.dry_ticks;
        // The speed is set just before the tick with no physics step between, so gravity cannot
        // change the e worked out above.
        rig.physics.set_linear_velocity(shark->body, {0.0f, -c.fall_speed, 0.0f});
        shark->tick(rig.context());
        EXPECT_EQ(shark->splashes_spawned, c.splashes) << c.dry_ticks << " " << c.fall_speed;
        EXPECT_EQ(rig.water.effects.size(), c.splashes);
        // Touching the water restarts the dry count whether or not a splash came of it.
        EXPECT_EQ(shark->water_contact.ticks_out_of_water, 0u);
        EXPECT_EQ(shark->water_contact.ticks_in_water, 1u);
        if (c.splashes != 0)
        {
            ASSERT_TRUE(shark->splash_effect);
            // Size e - 2: 20 droplets per unit.
            const float e = 0.5f * c.fall_speed;
            EXPECT_EQ(shark->splash_effect->droplets.size(), static_cast<std::uint32_t>((e - 2.0f) * 20.0f));
            EXPECT_FALSE(shark->splash_effect->bubbles.empty());
        }
        shark->release(&rig.physics, nullptr);
        // The animal shares the effect with the water effects; after release it must no longer
        // hold it.
        EXPECT_FALSE(shark->splash_effect);
    }
}

struct probe_case
{
    std::int32_t kind;
    float size;
    std::uint32_t tick;
    float side;
    float up;
};

TEST(AnimalTick, ProbeOffsetsRepeatEverySixteenTicks)
{
    // The ticks walk a 4 x 4 grid: with n = tick % 16, the side column is n % 4 and the up row is
    // n / 4. Columns start at -0.75 and step by 0.5. Tick 18 gives n = 2, column 2, row 0: (0.25,
    // -0.75). The kraken and the shark of size 11 use a grid a fifth as wide, from -0.15 in steps
    // of 0.1, so tick 9 gives (-0.05, 0.05).
    const probe_case cases[] = {
        {animal_kind_shark, 1.0f, 0, -0.75f, -0.75f},  {animal_kind_shark, 1.0f, 5, -0.25f, -0.25f},
        {animal_kind_shark, 1.0f, 15, 0.75f, 0.75f},   {animal_kind_shark, 1.0f, 16, -0.75f, -0.75f},
        {animal_kind_shark, 1.0f, 18, 0.25f, -0.75f},  {animal_kind_whale, 1.0f, 7, 0.75f, -0.25f},
        {animal_kind_shark, 11.0f, 0, -0.15f, -0.15f}, {animal_kind_shark, 11.0f, 9, -0.05f, 0.05f},
        {animal_kind_kraken, 1.0f, 15, 0.15f, 0.15f},  {animal_kind_kraken, 1.0f, 34, 0.05f, -0.15f},
    };
    for (const probe_case& c : cases)
    {
        tick_rig rig;
        auto animal = rig.make(c.kind, c.size, {0.0, -200.0, 0.0});
        // Probes are cast in the water only, as the beached test shows, so the animal starts fully
        // submerged and deep.
        animal->submersion = 1.0f;
        animal->tick(rig.context(c.tick));
        ASSERT_EQ(animal->probes.size(), 1u) << c.kind << " " << c.tick;
        EXPECT_NEAR(animal->probes.at(0).side_offset, c.side, 1e-6f) << c.kind << " " << c.tick;
        EXPECT_NEAR(animal->probes.at(0).up_offset, c.up, 1e-6f) << c.kind << " " << c.tick;
        animal->release(&rig.physics, nullptr);
    }
}

TEST(AnimalTick, AtMostTenProbesAreKeptAndAHitOnAnotherAnimalIsNoObstacle)
{
    tick_rig rig;
    auto shark = rig.make(animal_kind_shark, 1.0f, {0.0, -50.0, 0.0});
    // A second animal's capsule ahead: the probes reach it but ignore it.
    auto other = rig.make(animal_kind_whale, 1.0f, {8.0, -50.0, 0.0});
    // A plain wall further ahead on another line is an obstacle.
    for (std::uint32_t t = 0; t < 25; ++t)
        shark->tick(rig.context(t));
    // Twenty-five ticks add one probe each, so the list has passed its limit and must have been
    // cut back to ten.
    EXPECT_EQ(shark->probes.size(), c_scene_object_animal::probe_limit);
    for (const animal_probe& probe : shark->probes)
        EXPECT_EQ(probe.hit, 0);
    shark->release(&rig.physics, nullptr);
    other->release(&rig.physics, nullptr);
}

// A yaw of 0 in a row means that the yaw is not checked. With pitch_below set, pitch is an upper
// bound and the error must also be above 0.
struct steer_case
{
    const char* name;
    // Held probes before the tick: (side offset, up offset), all hits.
    std::vector<std::pair<float, float>> hits;
    std::uint32_t misses;
    double depth;
    vx_vec3 swim_direction;
    float yaw;
    float pitch;
    // Bounds on the pitch error instead of a value, when set.
    bool pitch_below;
};

TEST(AnimalTick, SteeringErrorsFollowTheProbesAndTheWantedDirection)
{
    // The steering turns by up to a quarter of pi, 45 degrees, scaled by the sums of the hits.
    const float q = std::numbers::pi_v<float> / 4.0f;
    const std::vector<std::pair<float, float>> six_left(6, {-0.75f, 0.0f});
    std::vector<std::pair<float, float>> even = {{-0.75f, 0.0f}, {-0.75f, 0.0f}, {-0.75f, 0.0f},
                                                 {0.75f, 0.0f},  {0.75f, 0.0f},  {0.75f, 0.0f}};
    std::vector<std::pair<float, float>> few = {
        {-0.75f, 0.0f}, {-0.75f, 0.0f}, {0.75f, 0.0f}, {0.75f, 0.0f}, {0.75f, 0.0f}};
    std::vector<std::pair<float, float>> below = {{-0.75f, -0.75f}, {-0.75f, -0.75f}, {-0.75f, -0.75f},
                                                  {0.75f, -0.75f},  {0.75f, -0.75f},  {0.75f, -0.75f}};
    // Each hit adds 0.1 to its side's sum, as ten probes are held. Six left hits give 0.6 x 45 =
    // 27 degrees and a yaw of sin 27 = 0.454. With more than half the probes hitting, the right
    // side is ignored, so three on each side still turn by 0.3. At five of ten, two left and three
    // right give 0.2 - 0.3 = -0.1. With no hits, the 0.8 upward part of the swim direction gives a
    // pitch of 0.5, and a direction behind gives 0.5 and -0.5.
    const steer_case cases[] = {
        // Held probes of ten, the tick's own probe (a miss) among them.
        {"left only, ratio above 0.5: yaw = left",
         six_left,
         3,
         -50.0,
         {1, 0, 0},
         std::sin(0.6f * q),
         0.0f,
         false},
        {"equal sums, ratio above 0.5: yaw = left",
         even,
         3,
         -50.0,
         {1, 0, 0},
         std::sin(0.3f * q),
         0.0f,
         false},
        {"ratio 0.5: yaw = left - right", few, 4, -50.0, {1, 0, 0}, -std::sin(0.1f * q), 0.0f, false},
        {"no hits: the swim direction", {}, 9, -50.0, {0.6f, 0.8f, 0.0f}, 0.0f, 0.5f, false},
        {"behind: full strength", {}, 9, -50.0, {-1.0f, 0.0f, -0.001f}, 0.5f, -0.5f, false},
        {"far below, an upward turn stays",
         below,
         3,
         -50.0,
         {1, 0, 0},
         std::cos(0.6f * q) * std::sin(0.3f * q),
         std::sin(0.6f * q),
         false},
        // D.y = 0.1 before normalising: 0.1 / 0.8967 after.
        {"near the surface, up at most 0.1", below, 3, -2.0, {1, 0, 0}, 0.0f, 0.12f, true},
    };
    for (const steer_case& c : cases)
    {
        tick_rig rig;
        auto shark = rig.make(animal_kind_shark, 1.0f, {0.0, c.depth, 0.0});
        shark->submersion = 1.0f;
        shark->swim_direction = c.swim_direction;
        // Hits, misses and the tick's own probe add up to ten in each row, which is the limit, so
        // none of the prepared probes is pushed out and the ratios hold.
        for (const auto& [side, up] : c.hits)
            shark->probes.push_back({side, up, 1, {}, {}});
        for (std::uint32_t i = 0; i < c.misses; ++i)
            shark->probes.push_back({0.75f, 0.75f, 0, {}, {}});
        shark->tick(rig.context());
        if (c.pitch_below)
        {
            EXPECT_GT(shark->last_pitch_error, 0.0f) << c.name;
            EXPECT_LT(shark->last_pitch_error, c.pitch) << c.name;
        }
        else
        {
            if (c.yaw != 0.0f)
            {
                EXPECT_NEAR(shark->last_yaw_error, c.yaw, 2e-3f) << c.name;
            }
            EXPECT_NEAR(shark->last_pitch_error, c.pitch, 2e-3f) << c.name;
        }
        shark->release(&rig.physics, nullptr);
    }
}

// behaviour_state and alive go in as they stand; slot is the animation slot that should be current
// after one tick.
struct slot_case
{
    const char* name;
    std::int32_t kind;
    std::int32_t state;
    bool alive;
    vx_vec3 swim_direction;
    // Probes that make the obstacle-steered direction turn the other way.
    bool left_hits;
    std::uint32_t slot;
};

TEST(AnimalTick, TheTickChoosesTheSlot)
{
    // S (the animal's right) is world -z here.
    const slot_case cases[] = {
        {"calm", animal_kind_shark, 0, true, {1, 0, 0}, false, 0},
        {"agitated", animal_kind_shark, 2, true, {1, 0, 0}, false, 2},
        // The shark's turning slots play "swimming" as slot 0 does: the slot stays.
        {"shark turning", animal_kind_shark, 0, true, {0.5f, 0, -0.8f}, false, 0},
        {"holding turns nothing", animal_kind_shark, 4, true, {0.5f, 0, -0.8f}, false, 2},
        {"dead", animal_kind_shark, 0, false, {1, 0, 0}, false, 6},
        {"whale turning right", animal_kind_whale, 0, true, {0.5f, 0, -0.8f}, false, 4},
        {"whale turning left", animal_kind_whale, 0, true, {0.5f, 0, 0.8f}, false, 5},
        {"whale follows the swim direction", animal_kind_whale, 0, true, {0.5f, 0, 0.8f}, true, 5},
        {"whale straight on", animal_kind_whale, 0, true, {1, 0, 0}, true, 0},
        {"whale holds nothing", animal_kind_whale, 4, true, {0.5f, 0, -0.8f}, false, 4},
    };
    for (const slot_case& c : cases)
    {
        tick_rig rig;
        auto animal = rig.make(c.kind, 1.0f, {0.0, -100.0, 0.0});
        animal->submersion = 1.0f;
        animal->behaviour_state = c.state;
        animal->alive = c.alive ? 1 : 0;
        animal->swim_direction = c.swim_direction;
        // Six left hits bend the steered course, but the slot must still follow swim_direction:
        // the whale told to go straight stays on 0.
        if (c.left_hits)
        {
            for (int i = 0; i < 6; ++i)
                animal->probes.push_back({-0.75f, 0.0f, 1, {}, {}});
        }
        // One tick on a fresh animal is enough, and a second case on the same animal could be
        // ignored because a fade was still running.
        animal->tick(rig.context());
        EXPECT_EQ(animal->anim_current, c.slot) << c.name;
        animal->release(&rig.physics, nullptr);
    }
}

TEST(AnimalTick, ADeadSharkFloatsAndALiveOneSwimsAlongItsDirection)
{
    {
        tick_rig rig;
        auto shark = rig.make(animal_kind_shark, 1.0f, {0.0, -3.0, 0.0});
        shark->alive = 0;
        const vx_vec3d start = shark->transform.translation();
        // 600 steps are ten seconds. The lift of 82 x 60 = 4920 nearly equals the weight of 500 kg
        // at ordinary gravity, so the body may drift but not by 2 units.
        rig.run(*shark, 600);
        // Lift 82 x 60 against the weight of 500 kg: the per-tick pushes are worth 60 a second.
        EXPECT_LT((shark->transform.translation() - start).length(), 2.0);
        EXPECT_EQ(shark->anim_current, 6u);
        EXPECT_GT(shark->wake_updates, 0u);
        shark->release(&rig.physics, nullptr);
    }
    {
        tick_rig rig;
        auto shark = rig.make(animal_kind_shark, 1.0f, {0.0, -10.0, 0.0});
        shark->swim_direction = {1.0f, 0.0f, 0.0f};
        const vx_vec3d start = shark->transform.translation();
        rig.run(*shark, 600);
        const vx_vec3d moved = shark->transform.translation() - start;
        // Swimming along +x must cover more than 10 units with a sideways drift under a fifth of
        // that. The height is free to change and is tested just for being a finite number.
        EXPECT_GT(moved.x, 10.0);
        EXPECT_LT(std::fabs(moved.z), 0.2 * moved.x);
        EXPECT_TRUE(std::isfinite(moved.y));
        shark->release(&rig.physics, nullptr);
    }
}

TEST(AnimalTick, TheWakeGetsAtMostSixteenPointsAtTheSurface)
{
    tick_rig rig;
    auto shark = rig.make(animal_kind_shark, 1.0f, {0.0, -0.5, 0.0});
    // The sample point sits 0.25 above the body, so a body at -0.5 puts it at -0.25, close enough
    // to the surface for a wake.
    rig.physics.set_linear_velocity(shark->body, {0.0f, -2.0f, 0.0f});
    shark->tick(rig.context());
    // d = -0.25: w = (d - 1) / -2 = 0.625, f = 0.75: 12 points.
    EXPECT_EQ(shark->wake_trail_points.size(), 12u);
    for (const vx_vec3d& p : shark->wake_trail_points)
        EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(shark->wake_spray_points.size(), 12u);
    EXPECT_GT(shark->wake_strength, 20.0f);
    // Each tick near the surface updates the wake once, so the second brings the count to 2.
    shark->tick(rig.context(1));
    EXPECT_EQ(shark->wake_updates, 2u);
    shark->release(&rig.physics, nullptr);
}

} // namespace
