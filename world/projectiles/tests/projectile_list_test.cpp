/*
 * Checks how projectiles are spawned, flown, turned into hits and cleared, using the list's free
 * functions and real physics scenes. The plain tests call functions on a local list, while the
 * `ProjectileFlight` tests share a fixture whose `tick()` runs the list first and the physics step
 * second. Small fakes for sea, vehicle water, wind, peers and log reach the code through pointers,
 * so a test steers a flight by changing a fake between ticks. Speeds are in m/s and a tick is 1/60
 * s, which is where the expected distances come from.
 */
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/world_layers_tick_context.h"
#include "world/projectiles/c_projectile_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Ignores the position, so the sea is flat. The fixture's context points at one instance, and
// writing `height` takes effect on the next tick.
struct sea_at final : world_sea_surface
{
    double height = 0.0;
    double surface_height_at(const vx_vec3d&) const override { return height; }
};

// A compartment filling the slab |x| < 50, |z| < 50, -20 < y < 20, water up to `level`.
struct slab_compartment final : world_vehicle_water_query
{
    // Its address serves as the compartment's identity; the value is not read.
    int tag = 0;
    float level = 0.0f;
    bool water_level_at(const vx_vec3d& p, const void*& compartment, float& out) const override
    {
        // The bounds are exclusive: x = 49.9 is inside and x = 50 is outside. On a false return
        // both outputs stay as the caller left them.
        if (std::abs(p.x) >= 50.0 || std::abs(p.z) >= 50.0 || std::abs(p.y) >= 20.0)
            return false;
        compartment = &tag;
        out = level;
        return true;
    }
};

struct steady_wind final : projectile_wind
{
    vx_vec3 wind;
    vx_vec3 wind_at(const vx_vec3d&) const override { return wind; }
};

// Peer `peer_id`'s character is `object`.
struct one_peer final : projectile_peer_characters
{
    std::uint16_t peer_id = 5;
    const vx_physics_scene_object* object = nullptr;
    bool is_peer_character(std::uint16_t id, const vx_physics_scene_object& o) const override
    {
        // Id and address must both match, so the right peer with another body, or the right body
        // with another peer, is refused.
        return id == peer_id && &o == object;
    }
};

struct recording_output final : vx_log_output
{
    std::vector<std::string> lines;
    // Copies the text, so a line stays readable after the logger's buffer is reused. One entry per
    // call lets tests count log lines.
    void write(const char* text) override { lines.emplace_back(text); }
    const char* name() const override { return "test"; }
};

// A physics world, a flat sea at 0 and no vehicles. The default box sits at the origin, so the
// flights happen far from it.
class ProjectileFlight : public ::testing::Test
{
protected:
    void SetUp() override { physics.init_world(); }
    // Runs before the fixture's members are destroyed, so the list can still take its ghosts out
    // of a living scene.
    void TearDown() override { list.clear(&physics); }

    void tick(std::uint32_t n = 1)
    {
        for (std::uint32_t i = 0; i < n; ++i)
        {
            projectile_list_tick(list, context);
            // The ghosts' new places reach Bullet's broadphase in the step.
            physics.tick_synchronous(nullptr, 60, true);
        }
    }

    // Returns a reference into the list's own storage. It is good while that projectile stays in
    // place, so tests that remove projectiles index the list again instead.
    c_projectile_list::projectile& spawn(std::int32_t kind, const vx_vec3d& at, const vx_vec3d& velocity,
                                         std::int32_t ammo = 0, std::uint16_t owner = projectile_no_owner)
    {
        vx_vec3 direction{static_cast<float>(velocity.x), static_cast<float>(velocity.y),
                          static_cast<float>(velocity.z)};
        direction.normalise();
        // EXPECT rather than ASSERT, because the fatal gtest macros need a function that returns
        // void.
        EXPECT_TRUE(projectile_list_spawn(list, kind, ammo, at, velocity, direction, owner));
        return list.projectiles.back();
    }

    // Members are destroyed in reverse order, so the list goes before the scene that its ghosts
    // live in.
    vx_physics_scene physics;
    c_world_layers layers;
    sea_at sea;
    projectile_effects effects;
    c_projectile_list list;
    // Tests that need wind, vehicles or peers set those pointers by name to local fakes, which
    // must live until the test's last `tick()`.
    projectile_tick_context context{&physics, &layers, &sea, nullptr, nullptr, nullptr, &effects};
};

TEST(ProjectileDamage, FollowsTheAmmunitionRule)
{
    struct damage_case
    {
        std::string name;
        std::int32_t kind;
        e_projectile_damage ammo;
        double speed;
        float expected;
    };
    // The rows for kind 9 at 1000 m/s share a base of 0.6: armour piercing gives three quarters of
    // it (0.45) and incendiary 0.65 of it (0.39). Kind 13 fragmentation expects 0.8 = 0.4 x 2 at a
    // mere 10 m/s, so speed plays no part there.
    const std::vector<damage_case> cases{
        {"kinetic kind 9 at 1000 m/s", 9, e_projectile_damage::kinetic, 1000.0, 0.6f},
        {"armour piercing kind 9 at 1000 m/s", 9, e_projectile_damage::armor_piercing, 1000.0, 0.45f},
        {"high explosive of kind 6 scales with speed", 6, e_projectile_damage::high_explosive, 500.0, 0.05f},
        {"high explosive of kind 7 is fixed", 7, e_projectile_damage::high_explosive, 123.0, 0.2f},
        {"fragmentation of kind 13 is 0.4 x damage", 13, e_projectile_damage::fragmentation, 10.0, 0.8f},
        {"fragmentation of kind 5 scales with speed", 5, e_projectile_damage::fragmentation, 800.0, 0.08f},
        {"incendiary", 9, e_projectile_damage::incendiary, 1000.0, 0.39f},
        {"at rest", 9, e_projectile_damage::kinetic, 0.0, 0.0f},
    };
    for (const damage_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_projectile_list::projectile p;
        p.kind = c.kind;
        p.ammo_type = static_cast<std::int32_t>(c.ammo);
        p.velocity = {0.0, 0.0, c.speed};
        EXPECT_NEAR(projectile_hit_damage(p), c.expected, 1e-5f);
    }
}

TEST(ProjectileDamage, HitRecordsAreNormalised)
{
    c_projectile_list list;
    c_projectile_list::projectile p;
    p.kind = 9;
    p.velocity = {0.0, 0.0, 1000.0};
    // Neither vector has unit length. The direction (0, 0, 4) must come out as (0, 0, 1), and the
    // normal (3, 0, 4), of length 5, as (0.6, 0, 0.8). The damage follows the projectile's 1000
    // m/s and not the length of the direction passed in.
    projectile_list_add_hit(list, p, nullptr, {1.0, 2.0, 3.0}, {0.0f, 0.0f, 4.0f}, {3.0f, 0.0f, 4.0f});
    ASSERT_EQ(list.hits.size(), 1u);
    EXPECT_EQ(list.hits.at(0).direction, (vx_vec3{0.0f, 0.0f, 1.0f}));
    EXPECT_NEAR(list.hits.at(0).normal.x, 0.6f, 1e-6f);
    EXPECT_NEAR(list.hits.at(0).normal.z, 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(list.hits.at(0).damage, 0.6f);
}

TEST(ProjectileSpawn, RefusesOutsideInputWithALogLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct spawn_case
    {
        std::string name;
        std::int32_t kind;
        std::int32_t ammo;
        vx_vec3d position;
        vx_vec3d velocity;
        vx_vec3 direction;
        bool accepted;
    };
    // The accepted row uses the highest kind and ammunition number, 14 and 4. The refused rows
    // have a single bad value, so a failure points at the check for that value.
    const std::vector<spawn_case> cases{
        {"valid", 14, 4, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, true},
        {"kind below 0", -1, 0, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, false},
        {"kind past 14", 15, 0, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, false},
        {"ammunition past 4", 9, 5, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, false},
        {"negative ammunition", 9, -1, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, false},
        {"position not a number", 9, 0, {nan, 0, 0}, {1, 0, 0}, {1, 0, 0}, false},
        {"velocity not a number", 9, 0, {0, 0, 0}, {0, nan, 0}, {1, 0, 0}, false},
        {"infinite direction", 9, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, inf}, false},
    };
    for (const spawn_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new output and a new log per case, so that rate limiting in one case cannot swallow
        // the line expected in the next.
        recording_output output;
        rate_limited_log log(output);
        c_projectile_list list;
        list.log = &log;
        EXPECT_EQ(projectile_list_spawn(list, c.kind, c.ammo, c.position, c.velocity, c.direction),
                  c.accepted);
        EXPECT_EQ(list.projectiles.size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(output.lines.size(), c.accepted ? 0u : 1u);
    }
}

TEST(ProjectileSpawn, TheListIsCapped)
{
    recording_output output;
    rate_limited_log log(output);
    c_projectile_list list;
    list.log = &log;
    // Fills the list to exactly its limit; the last of these spawns must still succeed.
    for (std::uint32_t i = 0; i < c_projectile_list::max_projectiles; ++i)
        ASSERT_TRUE(projectile_list_spawn(list, 4, 0, {0, 0, 0}, {700, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(projectile_list_spawn(list, 4, 0, {0, 0, 0}, {700, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(projectile_list_spawn(list, 4, 0, {0, 0, 0}, {700, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(list.projectiles.size(), c_projectile_list::max_projectiles);
    // Both refusals are counted, though the log is rate limited and may show fewer lines. That is
    // why the log is just checked for not being empty.
    EXPECT_EQ(list.refused_spawns, 2u);
    EXPECT_FALSE(output.lines.empty());
}

TEST(ProjectileSpawn, AnEmptyListGrowsTo32)
{
    c_projectile_list list;
    // A new list owns no storage, so the 32 below comes from the first spawn alone.
    ASSERT_EQ(list.projectiles.capacity(), 0u);
    ASSERT_TRUE(projectile_list_spawn(list, 6, 0, {0, 0, 0}, {800, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(list.projectiles.capacity(), 32u);
}

TEST(ProjectileSpawn, GunshotsAndSpentCasesAreBoundedPerTick)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    recording_output output;
    rate_limited_log log(output);
    c_projectile_list list;
    list.log = &log;
    for (std::uint32_t i = 0; i < c_projectile_list::max_gunshots; ++i)
        ASSERT_TRUE(projectile_list_add_gunshot(list, {0, 0, 0}, 100.0f, 1.0f, 499));
    EXPECT_FALSE(projectile_list_add_gunshot(list, {0, 0, 0}, 100.0f, 1.0f, 499));
    // Makes room again, so the next two refusals can come from the bad values and not from the
    // full list.
    list.gunshots.clear_keeping_storage();
    EXPECT_FALSE(projectile_list_add_gunshot(list, {nan, 0, 0}, 100.0f, 1.0f, 499));
    EXPECT_FALSE(
        projectile_list_add_gunshot(list, {0, 0, 0}, std::numeric_limits<float>::infinity(), 1.0f, 499));
    // One gunshot past the limit, one with a position that is not a number and one with an
    // infinite range.
    EXPECT_EQ(list.gunshots_dropped, 3u);
    for (std::uint32_t i = 0; i < c_projectile_list::max_spent_cases; ++i)
        ASSERT_TRUE(projectile_list_add_spent_case(list, 6, vx_mat4d{}, {1, 0, 0}));
    EXPECT_FALSE(projectile_list_add_spent_case(list, 6, vx_mat4d{}, {1, 0, 0}));
    vx_mat4d broken;
    // A single bad element is enough to refuse the whole matrix.
    broken.m[13] = nan;
    list.spent_cases.clear_keeping_storage();
    EXPECT_FALSE(projectile_list_add_spent_case(list, 6, broken, {1, 0, 0}));
    // One case past the limit and one with the broken matrix.
    EXPECT_EQ(list.spent_cases_refused, 2u);
    EXPECT_FALSE(output.lines.empty());
}

TEST(ProjectileWind, FactorFollowsTheDrag)
{
    struct wind_case
    {
        float drag;
        float factor;
    };
    // The rows fit (1.01 - drag) / 0.1 held between 0 and 1: drag 0.96 gives 0.5, 1.0 gives 0.1,
    // and 0.7 would give 3.1 but stops at 1.
    for (const wind_case& c : std::vector<wind_case>{
             {0.7f, 1.0f}, {0.91f, 1.0f}, {0.96f, 0.5f}, {1.0f, 0.1f}, {1.01f, 0.0f}, {1.2f, 0.0f}})
    {
        SCOPED_TRACE(c.drag);
        EXPECT_NEAR(projectile_wind_factor(c.drag), c.factor, 1e-5f);
    }
}

TEST_F(ProjectileFlight, WindPushesByTheKindsShare)
{
    steady_wind wind;
    // 60 m/s at a share of one half, over 1/60 s, adds 0.5 m/s in the tick; drag then leaves 0.48.
    wind.wind = {60.0f, 0.0f, 0.0f};
    context.wind = &wind;
    c_projectile_list::projectile& p = spawn(4, {1000, 500, 0}, {0, 0, 700});
    tick();
    // Half the wind (drag 0.96) for one tick, then the drag.
    EXPECT_NEAR(p.velocity.x, 0.5 * 0.96, 1e-4);
    EXPECT_NEAR(p.velocity.z, 700.0 * 0.96, 1e-3);
    // Gravity takes 0.5 m/s in one tick, and drag acts after it: -0.5 x 0.96 = -0.48.
    EXPECT_NEAR(p.velocity.y, -0.5 * 0.96, 1e-4);
}

TEST_F(ProjectileFlight, LifetimesAndCutOffs)
{
    // A kind-0 fragment moves on exactly one tick.
    spawn(0, {1000, 500, 0}, {800, 0, 0});
    tick();
    ASSERT_EQ(list.projectiles.size(), 1u);
    // The step uses the spawn velocity in full: 800 / 60 = 13.33 m, before drag has slowed the
    // fragment.
    EXPECT_NEAR(list.projectiles.at(0).position.x, 1000.0 + 800.0 / 60.0, 1e-9);
    tick();
    EXPECT_TRUE(list.projectiles.empty());

    // A kind-13 shell below 50 m/s flies on in air...
    spawn(13, {1000, 500, 0}, {10, 0, 0});
    tick(3);
    EXPECT_EQ(list.projectiles.size(), 1u);
    list.clear(&physics);
    // ...but goes once it is in water; a kind-9 shell goes at once even in air.
    spawn(13, {1000, -10, 0}, {10, 0, 0});
    spawn(9, {1000, 500, 0}, {10, 0, 0});
    tick();
    // The kind-9 shell is gone and the kind-13 shell is left. Its first tick marks it as in water
    // and counts one splash; the speed limit for water removes it on the tick after.
    ASSERT_EQ(list.projectiles.size(), 1u);
    EXPECT_TRUE(list.projectiles.at(0).in_water);
    EXPECT_EQ(effects.splashes, 1u);
    tick();
    EXPECT_TRUE(list.projectiles.empty());
    // Removal for being too slow leaves no hit, unlike a rocket that reaches the end of its life.
    EXPECT_TRUE(list.hits.empty());
}

TEST_F(ProjectileFlight, RocketsDetonateAtTheirLifetimeAndInWaterAfterThirtyTicks)
{
    struct rocket_case
    {
        std::string name;
        vx_vec3d start;
        std::uint32_t present_after;
    };
    // 3600 ticks are 60 s of flight. The start at 20000 m keeps the first rocket clear of the sea
    // at 0, where the shorter limit for water would end it early.
    for (const rocket_case& c : std::vector<rocket_case>{{"in the air", {1000, 20000, 0}, 3600},
                                                         {"in the water", {1000, -5, 0}, 31}})
    {
        SCOPED_TRACE(c.name);
        list.clear(&physics);
        spawn(10, c.start, {0, 1, 0}, static_cast<std::int32_t>(e_projectile_damage::high_explosive));
        // The rocket must still be there after this many ticks and gone after one more, which pins
        // the limit from both sides.
        tick(c.present_after);
        ASSERT_EQ(list.projectiles.size(), 1u);
        EXPECT_TRUE(list.hits.empty());
        // Copied now, because the rocket is no longer in the list after the tick that detonates
        // it.
        const vx_vec3 direction = list.projectiles.at(0).direction;
        tick();
        EXPECT_TRUE(list.projectiles.empty());
        ASSERT_EQ(list.hits.size(), 1u);
        // A null object marks a detonation without contact. Its normal points back against the
        // flight, hence a dot product of -1.
        EXPECT_EQ(list.hits.at(0).object, nullptr);
        EXPECT_NEAR(list.hits.at(0).normal.dot(direction), -1.0f, 1e-3f);
        EXPECT_FLOAT_EQ(list.hits.at(0).damage, 0.6f) << "explosive: fixed damage";
        list.hits.destroy();
    }
}

// Removals in the middle of the list leave the rest in their order, and every rocket's ghost,
// moved by the tick's one batch of ghost moves, stands where its rocket was before the move.
TEST_F(ProjectileFlight, RemovalsKeepTheOrderAndGhostsFollowTheirRockets)
{
    struct flight_case
    {
        std::int32_t kind;
        vx_vec3d velocity;
        bool stays;
    };
    // The kind-0 fragments go on their second tick and the kind-9 shell at 10 m/s goes for being
    // too slow. That takes out entries 1, 3 and 5 and leaves kinds 9, 10, 11, 13, 10.
    const flight_case cases[] = {
        {9, {600, 0, 0}, true}, {0, {800, 0, 0}, false}, {10, {0, 50, 0}, true},  {9, {10, 0, 0}, false},
        {11, {0, 0, 50}, true}, {0, {800, 0, 0}, false}, {13, {300, 0, 0}, true}, {10, {50, 0, 0}, true},
    };
    // Spaced 100 m apart along x. Two ticks at 800 m/s cover less than 27 m, so the x order still
    // shows the spawn order afterwards.
    for (std::uint32_t i = 0; i < std::size(cases); ++i)
        spawn(cases[i].kind, {1000.0 + 100.0 * i, 5000, 0}, cases[i].velocity);
    tick(2);
    std::vector<std::int32_t> expected;
    for (const flight_case& c : cases)
    {
        if (c.stays)
            expected.push_back(c.kind);
    }
    std::vector<std::int32_t> kinds;
    double last_x = 0.0;
    for (const c_projectile_list::projectile& p : list.projectiles)
    {
        kinds.push_back(p.kind);
        EXPECT_GT(p.position.x, last_x) << "in the order they were spawned";
        last_x = p.position.x;
        if (p.kind == 10 || p.kind == 11)
        {
            ASSERT_NE(p.ghost, nullptr);
            const btVector3 origin = p.ghost->ghost->getWorldTransform().getOrigin();
            // The place the ghost's own record holds must agree with the one Bullet holds, or rays
            // would test against a stale position.
            const vx_vec3d before = p.ghost->transform.translation();
            EXPECT_NEAR(origin.x(), before.x, 1e-9);
            EXPECT_NEAR(origin.y(), before.y, 1e-9);
            EXPECT_NEAR(origin.z(), before.z, 1e-9);
            // The margin of 20 m/s leaves room for the speed changing within the tick. At 50 m/s
            // the gap may be at most 70 / 60 = 1.17 m.
            EXPECT_LT((p.position - before).length(), (p.velocity.length() + 20.0) / 60.0)
                << "one tick's flight behind its rocket";
        }
    }
    EXPECT_EQ(kinds, expected);
}

TEST_F(ProjectileFlight, NonFiniteStateLeavesBeforeTheRay)
{
    c_projectile_list::projectile& p = spawn(9, {1000, 100, 0}, {600, 0, 0});
    // Written after the spawn, since spawning itself refuses such a velocity.
    p.velocity.y = std::numeric_limits<double>::quiet_NaN();
    tick();
    EXPECT_TRUE(list.projectiles.empty());
    EXPECT_TRUE(list.hits.empty());
}

TEST_F(ProjectileFlight, CompartmentWaterComesBeforeTheSea)
{
    slab_compartment compartment;
    context.vehicles = &compartment;
    struct entry_case
    {
        std::string name;
        float compartment_level;
        double sea;
        bool in_water;
    };
    // The shell flies at y = 3. Water at 5 covers it although the sea is at -100; water at -15
    // leaves it dry although the sea stands at 100.
    const std::vector<entry_case> cases{
        {"compartment water above the shell", 5.0f, -100.0, true},
        {"compartment dry though the sea is above", -15.0f, 100.0, false},
    };
    for (const entry_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        list.clear(&physics);
        compartment.level = c.compartment_level;
        sea.height = c.sea;
        // One tick covers 600 / 60 = 10 m along x, so the shell ends at x = 10, still within the
        // compartment.
        c_projectile_list::projectile& p = spawn(9, {0, 3, 0}, {600, 0, 0});
        tick();
        ASSERT_EQ(list.projectiles.size(), 1u);
        EXPECT_TRUE(p.started_in_compartment);
        EXPECT_EQ(p.in_water, c.in_water);
    }
    // Out of the compartment the sea decides again and the flag clears.
    list.clear(&physics);
    sea.height = -100.0;
    // The same 10 m now lead from x = 45 to 55, past the compartment's edge at 50.
    c_projectile_list::projectile& p = spawn(9, {45, 3, 0}, {600, 0, 0});
    tick();
    EXPECT_FALSE(p.started_in_compartment);
    EXPECT_FALSE(p.in_water);
}

TEST_F(ProjectileFlight, AShellLeavesOneHitAtTheFaceOfABox)
{
    physics.create_box({1000, 100, 0}, {1.0f, 1.0f, 1.0f}, 0.0f, 0, 0, false, false);
    // Comes after the box is made and before the first shot, so that the box is there for the ray.
    physics.execute_events();
    spawn(9, {990, 100, 0}, {600, 0, 0});
    // The first tick's 10 m path from 990 already crosses the box face at 999. The second tick
    // shows that the spent shell leaves no further hit.
    tick(2);
    EXPECT_TRUE(list.projectiles.empty());
    ASSERT_EQ(list.hits.size(), 1u);
    const c_projectile_list::hit& hit = list.hits.at(0);
    EXPECT_NE(hit.object, nullptr);
    // The box centre at 1000 less its half width of 1.
    EXPECT_NEAR(hit.position.x, 999.0, 1e-6);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(hit.direction.x, 1.0f, 1e-6f);
    // 600 m/s is 0.6 of the 1000 m/s that gives damage 0.6, so 0.36 is expected.
    EXPECT_NEAR(hit.damage, 0.6f * 0.6f, 1e-5f) << "the speed at the ray, before gravity and drag";
}

TEST_F(ProjectileFlight, ArmourPiercingPassesThroughBodies)
{
    // With a half width of 0.5 the faces lie at 999.5, 1004.5 and 1009.5.
    for (double x : {1000.0, 1005.0, 1010.0})
        physics.create_box({x, 100, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    physics.execute_events();
    // 1000 m/s halves at each box: 500, 250 and 125 go on.
    spawn(9, {998, 100, 0}, {1000, 0, 0}, 3);
    tick();
    ASSERT_EQ(list.hits.size(), 3u);
    EXPECT_EQ(list.projectiles.size(), 1u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(list.hits.at(i).position.x, 999.5 + 5.0 * i, 1e-6);
    // The first box halves the speed, so the second hit is made at 500 m/s: 0.5 x 0.6 x 0.75 =
    // 0.225.
    EXPECT_NEAR(list.hits.at(1).damage, 0.5f * 0.6f * 0.75f, 1e-5f) << "damage from the speed left";

    // Slowed below 50 m/s by a box: consumed there.
    list.clear(&physics);
    list.hits.destroy();
    // The face at 1004.5 lies within the 1.5 m of this tick. Halving 90 m/s leaves 45, under the
    // limit of 50, so the shell ends after one hit.
    spawn(9, {1004, 100, 0}, {90, 0, 0}, 3);
    tick();
    EXPECT_EQ(list.hits.size(), 1u);
    EXPECT_TRUE(list.projectiles.empty());
}

TEST_F(ProjectileFlight, HandHeldShotsSkipTheirShooter)
{
    projectile_collision_owner character{collision_owner_character};
    auto* body = physics.create_box({1000, 100, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
    body->user_data = &character;
    physics.execute_events();
    one_peer peers;
    // The fake compares addresses, so it must hold the very body that the ray will meet.
    peers.object = body;
    context.peers = &peers;
    struct owner_case
    {
        std::string name;
        std::int32_t kind;
        std::uint16_t owner;
        bool hits;
    };
    // The first and last rows have the same owner id and differ in kind, so the owner alone does
    // not exempt the shooter: the kind 9 shell still hits.
    const std::vector<owner_case> cases{
        {"the shooter's own shot", 4, 5, false},
        {"another player's shot", 4, 6, true},
        {"a fragment without owner", 0, projectile_no_owner, true},
        {"a vehicle shell with the peer's id", 9, 5, true},
    };
    for (const owner_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        list.clear(&physics);
        // 10 m of flight from 995 cross the whole box, which spans 999.5 to 1000.5.
        spawn(c.kind, {995, 100, 0}, {600, 0, 0}, 0, c.owner);
        tick();
        // Hits add up over ticks, so a count of 1 in three rows running also relies on
        // `list.clear` above emptying them.
        EXPECT_EQ(list.hits.size(), c.hits ? 1u : 0u);
    }
}

TEST_F(ProjectileFlight, ShellThroughARocketsGhostMakesItDetonate)
{
    const vx_vec3d at{2000, 100, 0};
    // A rocket held still at `at`; its ghost follows it.
    const auto hold = [&](c_projectile_list::projectile& rocket)
    {
        rocket.position = at;
        rocket.velocity = {};
        rocket.direction = {};
    };
    spawn(10, at, {0, 0, 0});
    // Leaves the ghost time to be made and to settle on the rocket's place, which it takes up one
    // tick late. The rocket's age is 12 afterwards.
    for (int i = 0; i < 12; ++i)
    {
        hold(list.projectiles.at(0));
        tick();
    }
    ASSERT_NE(list.projectiles.at(0).ghost, nullptr);
    EXPECT_EQ(list.projectiles.at(0).ghost->user_data.load(), &list.ghost_owner);
    hold(list.projectiles.at(0));

    // Another rocket's ray passes through the ghost.
    spawn(11, at - vx_vec3d{5, 0, 0}, {600, 0, 0});
    tick();
    EXPECT_TRUE(list.hits.empty());
    // Age 13 is the 12 held ticks plus this one, so the other rocket's passage did not bring on
    // its detonation.
    EXPECT_EQ(list.projectiles.at(0).age, 13u);
    // It goes (detonating far from the held rocket).
    list.projectiles.at(1).age = 3600;
    hold(list.projectiles.at(0));
    tick();
    ASSERT_EQ(list.projectiles.size(), 1u);
    // Drops the second rocket's detonation, so the count below covers the shell alone.
    list.hits.destroy();
    hold(list.projectiles.at(0));

    spawn(9, at - vx_vec3d{5, 0, 0}, {600, 0, 0});
    tick();
    ASSERT_EQ(list.hits.size(), 1u);
    // The hit names the ghost as its object, which is how a shell can strike a rocket.
    EXPECT_EQ(list.hits.at(0).object, list.projectiles.at(0).ghost);
    EXPECT_EQ(list.projectiles.size(), 1u) << "the shell is spent";
    // A struck rocket stays for the moment with its age set to 3600; its ordinary end of life then
    // detonates it on the next tick and adds the second hit.
    EXPECT_EQ(list.projectiles.at(0).age, 3600u);
    tick();
    EXPECT_TRUE(list.projectiles.empty());
    ASSERT_EQ(list.hits.size(), 2u);
    EXPECT_EQ(list.hits.at(1).object, nullptr) << "the rocket detonates where it is";
}

TEST_F(ProjectileFlight, FlightSoundsPlayWhileRocketsFly)
{
    spawn(10, {1000, 20000, 0}, {0, 1, 0});
    spawn(11, {1100, 20000, 0}, {0, 1, 0});
    spawn(9, {1200, 20000, 0}, {600, 0, 0});
    tick();
    EXPECT_EQ(list.playing_flight_sounds(), 2u);
    EXPECT_EQ(list.projectiles.at(2).flight_sound.get(), nullptr) << "no flight sound for kind 9";
    // The sound must move with the rocket, so its position equals the one after the tick exactly.
    EXPECT_EQ(list.projectiles.at(0).flight_sound->position, list.projectiles.at(0).position);
    // Detonating one rocket has to stop its sound and leave the other playing; clearing the list
    // then stops the rest.
    list.projectiles.at(0).age = 3600;
    tick();
    EXPECT_EQ(list.playing_flight_sounds(), 1u);
    list.clear(&physics);
    EXPECT_EQ(list.playing_flight_sounds(), 0u);
}

TEST_F(ProjectileFlight, NewProjectilesAreHeard)
{
    spawn(9, {1000, 500, 0}, {600, 0, 0});
    tick();
    ASSERT_EQ(layers.noise_points.size(), 1u);
    EXPECT_FLOAT_EQ(layers.noise_points.at(0).reach, 300.0f);
    tick();
    // The list's tick does not empty the noise points, so a repeated report would show up as a
    // second entry.
    EXPECT_EQ(layers.noise_points.size(), 1u) << "only on the first tick";
}

TEST_F(ProjectileFlight, GunshotsAreHeardOverTheirRangeOnce)
{
    // The range, 1000 x ln 3 or about 1098.6, must arrive unchanged as the reach of the noise
    // point.
    ASSERT_TRUE(projectile_list_add_gunshot(list, {10, 0, 0}, 1000.0f * std::log(3.0f), 2.8f, 57));
    tick();
    ASSERT_EQ(layers.noise_points.size(), 1u);
    EXPECT_NEAR(layers.noise_points.at(0).reach, 1000.0f * std::log(3.0f), 1e-2f);
    // The tick uses up the gunshot, which keeps the next tick from reporting it again.
    EXPECT_TRUE(list.gunshots.empty());
    tick();
    EXPECT_EQ(layers.noise_points.size(), 1u);
}

TEST(ProjectileTeardown, ClearingWithLiveGhostsLeavesNothingBehind)
{
    vx_physics_scene physics;
    physics.init_world();
    c_projectile_list list;
    // Everything but the physics scene is null: a tick has to work without layers, sea, wind or
    // effects.
    projectile_tick_context context{&physics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(projectile_list_spawn(list, 10, 1, {1000.0 + 10 * i, 500, 0}, {0, 1, 0}, {0, 1, 0}));
    projectile_list_tick(list, context);
    // This step runs with the ghosts in the scene, so clearing has to take out ghosts that physics
    // has already worked with.
    physics.tick_synchronous(nullptr, 60, true);
    for (const c_projectile_list::projectile& p : list.projectiles)
        ASSERT_NE(p.ghost, nullptr);
    list.clear(&physics);
    EXPECT_TRUE(list.projectiles.empty());
    // Steps the scene once more after the clear, when a ghost left behind would still be part of
    // the simulation.
    physics.tick_synchronous(nullptr, 60, true);
}

} // namespace
