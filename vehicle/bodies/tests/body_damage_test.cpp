// Collision damage, repair and blade breaks: the edge cases as tables, hostile numbers, and a box
// hull hit below the waterline that floods through its breach until repaired.

#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_tick_fixture.h"
#include "vehicle/bodies/vehicle_body_fire_map_steps.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <thread>

namespace
{

// Ordinary comparisons with NaN come out false, so a plain range check can let it through; the
// tables below pass it in as radius and as impulse.
constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();

// A body with a loose physics object, recording its reports.
struct damage_world
{
    // The body borrows the object, which the unique_ptr member owns. The destructor clears the
    // pointer again before any member is destroyed, so the body is torn down without it.
    damage_world() { body.physics_object = object.get(); }
    ~damage_world() { body.physics_object = nullptr; }

    // Blocks along x from -20 to 20 at y = z = 0.
    void line_of_blocks()
    {
        // 41 blocks, longer on both sides than the widest scan, so the end of the damage is set by
        // the scan and not by the end of the line.
        for (std::int32_t x = -20; x <= 20; ++x)
        {
            place_component(body, 0, block, {x, 0, 0});
        }
    }

    // Queues one cold contact and processes the queue at once. The 77 and 2 are the vehicle id and
    // body index that must come back in the damage reports. Calling it again adds to the damage
    // already there.
    void hit(float impulse, float radius, const vx_vec3& position = {})
    {
        body.add_physics_contact(0, impulse, position, {}, false, radius);
        body.process_physics_results(nullptr, &services, vx_mat4d(), &fires, &scripts, 77, 2);
    }

    // Damage level by x along the line.
    std::map<std::int32_t, std::uint32_t> damage_by_x() const
    {
        // Intact blocks are left out, so a comparison with an expected map also checks that
        // nothing else was damaged.
        std::map<std::int32_t, std::uint32_t> levels;
        for (std::int32_t x = -20; x <= 20; ++x)
        {
            if (const c_scene_vehicle_component_base* component = body.get_component_at_voxel({x, 0, 0}))
            {
                if (component->damage != 0)
                {
                    levels[x] = component->damage;
                }
            }
        }
        return levels;
    }

    std::unique_ptr<vx_physics_scene_object_box> object = loose_physics_object({0.0, 0.0, 0.0});
    c_scene_vehicle_body body{1};
    recording_vehicle_services services;
    recording_scripts scripts;
    recording_fires fires;
    c_component_definition block = one_voxel_definition(0);
};

// Each case runs in its own world, since damage adds up. The blocks start at 0, so the level after
// one hit equals the amount in its report, and one report is expected per damaged block.
TEST(BodyDamage, ImpulsePatterns)
{
    struct pattern_case
    {
        const char* name;
        float impulse;
        float radius;
        std::map<std::int32_t, std::uint32_t> levels;
    };
    // The first case pairs a huge impulse with radius 0: the level stops at 50 and the neighbours
    // stay intact. The other two share a radius and differ in impulse, which changes both the
    // level near the contact and how far the damage spreads.
    const pattern_case cases[] = {
        {"radius 0 scans only the contact's voxel", 200000.0f, 0.0f, {{0, 50}}},
        {"below 2000: +1 within a rounded distance of 2",
         1999.0f,
         2.0f,
         {{-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}}},
        {"3000: +2 within 1, +1 from 2 to 6",
         3000.0f,
         2.0f,
         {{-6, 1},
          {-5, 1},
          {-4, 1},
          {-3, 1},
          {-2, 1},
          {-1, 2},
          {0, 2},
          {1, 2},
          {2, 1},
          {3, 1},
          {4, 1},
          {5, 1},
          {6, 1}}},
    };
    for (const pattern_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        damage_world world;
        world.line_of_blocks();
        world.hit(c.impulse, c.radius);
        EXPECT_EQ(world.damage_by_x(), c.levels);
        ASSERT_EQ(world.scripts.reports.size(), c.levels.size());
        for (const recorded_damage& report : world.scripts.reports)
        {
            // The lookup throws for a block outside the expected pattern, so a report for a wrong
            // voxel fails as well.
            EXPECT_EQ(report.amount, static_cast<std::int32_t>(c.levels.at(report.voxel.x)));
            EXPECT_EQ(report.vehicle_id, 77u);
            EXPECT_EQ(report.body_index, 2);
        }
    }
}

// A radius of 0.5 is two cells of 0.25 and damages x from -2 to 2. A radius of 5 would be 20
// cells, yet 5 and 10 both end at 15, so the scan has an upper limit. The line runs to 20 and has
// blocks beyond that limit to show it.
TEST(BodyDamage, RadiusGivesTheScanReach)
{
    struct reach_case
    {
        float radius;
        // Cells reached along x: -R + 1 .. R - 1 (|o| below R).
        std::int32_t reach;
    };
    for (const reach_case c :
         {reach_case{0.0f, 1}, reach_case{0.5f, 3}, reach_case{5.0f, 16}, reach_case{10.0f, 16}})
    {
        SCOPED_TRACE(c.radius);
        damage_world world;
        world.line_of_blocks();
        // Large enough that every scanned block is damaged.
        world.hit(1e6f, c.radius);
        const std::map<std::int32_t, std::uint32_t> levels = world.damage_by_x();
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels.begin()->first, -c.reach + 1);
        EXPECT_EQ(levels.rbegin()->first, c.reach - 1);
        // One contact leaves one breach, and its voxel box spans the same cells as the damage.
        ASSERT_EQ(world.body.breaches.size(), 1u);
        EXPECT_EQ(world.body.breaches.at(0).voxel_min.x, -c.reach + 1);
        EXPECT_EQ(world.body.breaches.at(0).voxel_max.x, c.reach - 1);
    }
}

// The definition's dampening is taken off the impulse: 100 - 100 leaves nothing and 100 - 150 must
// not turn into damage either, while 100 - 99 leaves 1, which is enough to damage the block and
// open a breach.
TEST(BodyDamage, DampeningCanAbsorbTheWholeImpulse)
{
    struct dampen_case
    {
        float impulse;
        float dampen;
        bool damages;
    };
    for (const dampen_case c : {dampen_case{100.0f, 100.0f, false}, dampen_case{100.0f, 150.0f, false},
                                dampen_case{100.0f, 99.0f, true}})
    {
        SCOPED_TRACE(c.dampen);
        damage_world world;
        world.block.phys_collision_dampen = c.dampen;
        world.line_of_blocks();
        world.hit(c.impulse, 0.0f);
        EXPECT_EQ(world.scripts.reports.size(), c.damages ? 1u : 0u);
        EXPECT_EQ(world.body.breaches.size(), c.damages ? 1u : 0u);
        // The contact is used up even when it did no damage, so it cannot strike again on the next
        // call.
        EXPECT_TRUE(world.body.physics_contacts.empty());
    }
}

TEST(BodyDamage, HotContactsIgniteEverySurfaceKindThere)
{
    damage_world world;
    world.line_of_blocks();
    // Three kinds are reported as present, but bit 63 must not ignite: the test expects 0 and 57,
    // in rising order. The contact at x = 0.25 falls on voxel 1. Services and scripts are null
    // here, so lighting fires must work without them.
    world.fires.surface_kinds = (1ull << 0) | (1ull << 57) | (1ull << 63);
    world.body.add_physics_contact(0, 10.0f, {0.25f, 0.0f, 0.0f}, {}, true, 0.0f);
    world.body.process_physics_results(nullptr, nullptr, vx_mat4d(), &world.fires, nullptr, 1, 0);
    ASSERT_EQ(world.fires.ignited.size(), 2u);
    EXPECT_EQ(world.fires.ignited[0], std::make_pair(vx_vec3i{1, 0, 0}, 0));
    EXPECT_EQ(world.fires.ignited[1], std::make_pair(vx_vec3i{1, 0, 0}, 57));
}

// The body's own fire maps behind the seam: a hot contact lights the wall kinds at its voxel and
// only there; a cold one lights nothing.
TEST(BodyDamage, HotContactsLightTheBodysFireMaps)
{
    struct hot_case
    {
        bool hot;
        vx_vec3 position;
        std::int32_t cells;
    };
    // The position 0.25 is voxel 1, where the wall stands; 2.5 is voxel 10, which has a block but
    // no wall surface to burn. The impulse is 0 in each case, so heat alone is what lights the
    // fire.
    const hot_case cases[] = {
        {true, {0.25f, 0.0f, 0.0f}, 1},
        {false, {0.25f, 0.0f, 0.0f}, 0},
        {true, {2.5f, 0.0f, 0.0f}, 0},
    };
    for (const hot_case& c : cases)
    {
        damage_world world;
        world.line_of_blocks();
        // The node carries its own cell and is also stored under that cell as key, so the two must
        // agree. The map takes ownership, and the local pointer is empty afterwards.
        auto wall = vx_make_owned<c_vehicle_face_piece_node>();
        wall->cell = {1, 0, 0};
        wall->present = (1ull << 0) | (1ull << 3);
        world.body.compartments.face_map.insert(std::move(wall), vx_vec3i{1, 0, 0});
        vehicle_body_fire_map_steps fires(7, true, nullptr);
        world.body.add_physics_contact(0, 0.0f, c.position, {}, c.hot, 0.0f);
        world.body.process_physics_results(nullptr, nullptr, vx_mat4d(), &fires, nullptr, 7, 0);
        // Cells are counted, not kinds: the wall has two kinds present and still gives one.
        EXPECT_EQ(world.body.fires.count_cells(), c.cells) << c.hot << ' ' << c.position.x;
        // Being alight does not change which kinds the wall reports.
        EXPECT_EQ(fires.surface_kinds_at(world.body, {1, 0, 0}), (1ull << 0) | (1ull << 3));
        if (c.cells != 0)
        {
            EXPECT_TRUE(world.body.fires.fire_near({1, 0, 0}));
        }
    }
}

// ---- blades ------------------------------------------------------------------------------------

struct rotor_world : damage_world
{
    // Type 2 makes the factory return a force emitter. One bit of the mask stands for one blade,
    // set while the blade is there. The emitter borrows the rotor's physics object, and without
    // one it cannot be struck.
    explicit rotor_world(std::uint32_t blades, std::uint32_t mask)
    {
        emitter = place_component(body, 2, rotor_definition, {0, 0, 0})->as_force_emitter();
        emitter->blade_count = blades;
        emitter->active_rotors = mask;
        emitter->rotor_body = rotor_object.get();
    }

    // A strike at the rotor's +z side: the blade at angle 0, blade 1 of 4.
    void strike(const vx_vec3& second = {0.0f, 0.0f, 1.0f})
    {
        // The first argument is 1 here and 0 in hit: this contact is with the rotor's object and
        // not the hull's. The second position is where the rotor was struck, and its direction
        // from the hub selects the blade.
        body.add_physics_contact(1, 5000.0f, {}, second, false, 1.0f);
        body.process_physics_results(nullptr, &services, vx_mat4d(), nullptr, &scripts, 77, 0);
    }

    c_component_definition rotor_definition = one_voxel_definition(2);
    std::unique_ptr<vx_physics_scene_object_box> rotor_object = loose_physics_object({0.0, 3.0, 0.0});
    c_scene_vehicle_component_force_emitter* emitter = nullptr;
};

TEST(BodyDamage, BladeStrikes)
{
    struct blade_case
    {
        const char* name;
        std::uint32_t blades;
        std::uint32_t mask;
        vx_vec3 second;
        std::uint32_t mask_after;
        std::uint32_t rebuilds;
    };
    // With 4 blades the strike takes out blade 1, so 0xF becomes 0xD. With 40 the count is held to
    // 32, the number of bits in the mask, and the same strike takes out blade 15. The hub case is
    // offset by just 0.00001, too little to give a direction. When the mask does not change, no
    // rebuild may be counted.
    const blade_case cases[] = {
        {"a blade at the strike breaks", 4, 0xF, {0, 0, 1}, 0xD, 1},
        {"a missing blade is not hit again", 4, 0xD, {0, 0, 1}, 0xD, 0},
        {"a strike on the hub hits nothing", 4, 0xF, {0, 0.00001f, 0}, 0xF, 0},
        {"no blades, nothing to hit", 0, 0x0, {0, 0, 1}, 0x0, 0},
        {"40 blades count as 32", 40, 0xFFFFFFFF, {0, 0, 1}, 0xFFFFFFFF & ~(1u << 15), 1},
    };
    for (const blade_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rotor_world world(c.blades, c.mask);
        world.strike(c.second);
        EXPECT_EQ(world.emitter->active_rotors, c.mask_after);
        EXPECT_EQ(world.emitter->rotor_rebuilds, c.rebuilds);
        // Each broken blade makes two particle effects, and a miss makes none.
        EXPECT_EQ(world.services.particles.size(), c.rebuilds * 2);
        // Blade strikes damage nothing.
        EXPECT_TRUE(world.scripts.reports.empty());
    }
}

// The contact is the one that breaks blade 1 in the table above, so the missing rotor body alone
// accounts for the unchanged mask.
TEST(BodyDamage, ARotorWithoutItsOwnPhysicsIsNotStruck)
{
    rotor_world world(4, 0xF);
    world.emitter->rotor_body = nullptr;
    world.strike();
    EXPECT_EQ(world.emitter->active_rotors, 0xFu);
}

// ---- repair ------------------------------------------------------------------------------------

TEST(BodyRepair, FloorsAndReports)
{
    struct repair_case
    {
        const char* name;
        std::uint32_t level;
        std::uint32_t floor;
        std::int32_t amount;
        std::uint32_t level_after;
        std::int32_t reported;
    };
    // The floor decides whether a repair starts, not where it ends: at level 5 with floor 5
    // nothing happens, but 6 with floor 5 is repaired by 10 down to 0. The report holds the change
    // that took place, -6, not the 10 asked for. A negative amount must not act as damage.
    const repair_case cases[] = {
        {"at the floor nothing changes", 5, 5, 3, 5, 0},
        {"above the floor the level drops and reports negative", 10, 5, 3, 7, -3},
        {"repair may go below the floor but not below 0", 6, 5, 10, 0, -6},
        {"intact components report nothing", 0, 0, 3, 0, 0},
        {"a repair amount of -5 changes nothing", 10, 0, -5, 10, 0},
        {"a repair amount of 0 changes nothing", 10, 0, 0, 10, 0},
    };
    for (const repair_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        damage_world world;
        c_scene_vehicle_component_base* block = place_component(world.body, 0, world.block, {0, 0, 0});
        block->damage = c.level;
        // The field named damage_tolerance serves as the floor of the table.
        block->damage_tolerance = c.floor;
        world.body.apply_repair(nullptr, {0, 0, 0}, {}, c.amount, 0.5f, &world.scripts, 77, 1);
        EXPECT_EQ(block->damage, c.level_after);
        if (c.reported == 0)
        {
            EXPECT_TRUE(world.scripts.reports.empty());
        }
        else
        {
            ASSERT_EQ(world.scripts.reports.size(), 1u);
            EXPECT_EQ(world.scripts.reports[0].amount, c.reported);
            EXPECT_EQ(world.scripts.reports[0].body_index, 1);
        }
    }
}

// The mask 0101 lacks blades 1 and 3. Four repairs only count; the fifth sets the lowest missing
// bit, giving 0111, returns the counter to 0 and asks for a rebuild. Five more restore blade 3.
// The emitter itself is undamaged throughout, so these repairs send no reports.
TEST(BodyRepair, AnEmitterRegainsItsFirstMissingBladeEveryFiveRepairs)
{
    rotor_world world(4, 0b0101);
    for (int repair = 1; repair <= 4; ++repair)
    {
        world.body.apply_repair(nullptr, {0, 0, 0}, {}, 1, 0.5f, &world.scripts, 77, 0);
    }
    EXPECT_EQ(world.emitter->active_rotors, 0b0101u);
    EXPECT_EQ(world.emitter->rotor_repair_ticks, 4);
    EXPECT_FALSE(world.emitter->rotor_rebuild_pending);
    world.body.apply_repair(nullptr, {0, 0, 0}, {}, 1, 0.5f, &world.scripts, 77, 0);
    EXPECT_EQ(world.emitter->active_rotors, 0b0111u);
    EXPECT_EQ(world.emitter->rotor_repair_ticks, 0);
    EXPECT_TRUE(world.emitter->rotor_rebuild_pending);
    for (int repair = 1; repair <= 5; ++repair)
    {
        world.body.apply_repair(nullptr, {0, 0, 0}, {}, 1, 0.5f, &world.scripts, 77, 0);
    }
    EXPECT_EQ(world.emitter->active_rotors, 0b1111u);
    // A whole rotor counts nothing more.
    world.body.apply_repair(nullptr, {0, 0, 0}, {}, 1, 0.5f, &world.scripts, 77, 0);
    // The counter stays at 0 on a complete rotor. If it kept counting, a blade lost later would
    // come back in fewer than five repairs.
    EXPECT_EQ(world.emitter->rotor_repair_ticks, 0);
    EXPECT_TRUE(world.scripts.reports.empty());
}

// Blade 3 is missing throughout, yet the first call goes into the damage alone, 3 to 2, and leaves
// the counter at 0. The blade step looks at the damage after the repair, so a call that brings it
// to 0 also counts.
TEST(BodyRepair, ADamagedEmitterIsRepairedBeforeItsBladesCount)
{
    rotor_world world(4, 0b0111);
    world.emitter->damage = 3;
    world.body.apply_repair(nullptr, {0, 0, 0}, {}, 1, 0.5f, &world.scripts, 77, 0);
    EXPECT_EQ(world.emitter->damage, 2u);
    EXPECT_EQ(world.emitter->rotor_repair_ticks, 0);
    world.body.apply_repair(nullptr, {0, 0, 0}, {}, 5, 0.5f, &world.scripts, 77, 0);
    // Repaired to 0 in this call: its blade step counts at once.
    EXPECT_EQ(world.emitter->damage, 0u);
    EXPECT_EQ(world.emitter->rotor_repair_ticks, 1);
}

// ---- hostile numbers ---------------------------------------------------------------------------

TEST(BodyDamage, HostileNumbersAreHarmless)
{
    struct hostile_case
    {
        const char* name;
        vx_vec3 position;
        float impulse;
        float radius;
        std::size_t reports;
        std::int32_t largest_amount;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // Each row must end without damage or with damage in bounds. The row with 1e30 and radius 0.5
    // reaches x from -2 to 2, which makes five reports, each capped at 50. The far contact uses
    // finite numbers much too large for a voxel index, so they must be handled before they are
    // turned into one.
    const hostile_case cases[] = {
        {"a NaN radius is ignored", {}, 5000.0f, not_a_number, 0, 0},
        {"a NaN impulse is ignored", {}, not_a_number, 1.0f, 0, 0},
        {"an infinite position is ignored", {infinity, 0, 0}, 5000.0f, 1.0f, 0, 0},
        {"an impulse of 1e30 caps every report at 50", {}, 1e30f, 0.5f, 5, 50},
        {"a negative radius scans nothing", {}, 5000.0f, -3.0f, 0, 0},
        {"a contact far outside the grid finds nothing", {1e30f, -1e30f, 1e30f}, 5000.0f, 5.0f, 0, 0},
    };
    for (const hostile_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        damage_world world;
        world.line_of_blocks();
        world.hit(c.impulse, c.radius, c.position);
        ASSERT_EQ(world.scripts.reports.size(), c.reports);
        // Starts at 0, which is also the expected value for the rows without reports.
        std::int32_t largest = 0;
        for (const recorded_damage& report : world.scripts.reports)
        {
            EXPECT_NE(report.amount, 0);
            largest = std::max(largest, report.amount);
        }
        EXPECT_EQ(largest, c.largest_amount);
        for (const auto& [x, level] : world.damage_by_x())
        {
            EXPECT_LE(level, 50u) << x;
        }
    }
}

// An impulse of 2500 must choose an index of 4 or more and 500 one from 0 to 3, so the index also
// tells which group of crash sounds is meant. The exact index within a group is left open.
TEST(BodyDamage, CrashSoundsAndTheirCooldown)
{
    damage_world world;
    world.line_of_blocks();
    world.body.create_collision_sounds();
    EXPECT_EQ(world.body.door_open_sounds[0], vx_string("audio/fx2/marlinvale_door_open_03.ogg"));
    EXPECT_EQ(world.body.crash_large_sounds[3], vx_string("audio/fx2/marlinvale_crash_large_04.ogg"));
    world.hit(2500.0f, 0.0f);
    EXPECT_GE(world.body.collision_sound, 4);
    EXPECT_EQ(world.body.collision_cooldown, 10);
    // Set to -1 by hand so that the next hit can be seen to leave it alone; while the cooldown of
    // 10 is running, no new sound is chosen.
    world.body.collision_sound = -1;
    world.hit(500.0f, 0.0f);
    // Still cooling down: no new sound.
    EXPECT_EQ(world.body.collision_sound, -1);
    world.body.collision_cooldown = 0;
    world.hit(500.0f, 0.0f);
    EXPECT_GE(world.body.collision_sound, 0);
    EXPECT_LT(world.body.collision_sound, 4);
}

// Each thread works on its own world, so a difference between the two bodies could come only from
// state that the scans share behind them.
TEST(BodyDamage, ScansOnTwoThreadsKeepTheirOwnTables)
{
    // Each thread damages its own body at once; the results match a scan done alone.
    damage_world alone;
    alone.line_of_blocks();
    alone.hit(3000.0f, 4.0f);
    const std::map<std::int32_t, std::uint32_t> expected = alone.damage_by_x();
    damage_world first;
    damage_world second;
    first.line_of_blocks();
    second.line_of_blocks();
    std::thread other(
        [&]
        {
            for (int i = 0; i < 20; ++i)
            {
                second.hit(3000.0f, 4.0f);
            }
        });
    for (int i = 0; i < 20; ++i)
    {
        first.hit(3000.0f, 4.0f);
    }
    // The join comes before the first look at the second world, which the other thread writes
    // until then.
    other.join();
    EXPECT_EQ(first.body.breaches.size(), 20u);
    EXPECT_EQ(second.body.breaches.size(), 20u);
    EXPECT_EQ(first.damage_by_x(), second.damage_by_x());
    // Twenty equal hits leave twenty breaches with the same box, so the last is compared with the
    // single one of the lone scan.
    EXPECT_EQ(first.body.breaches.at(19).voxel_min, alone.body.breaches.at(0).voxel_min);
    // Compares the number of damaged blocks and not their levels, because twenty hits add up to
    // more damage than one.
    EXPECT_EQ(expected.size(), first.damage_by_x().size());
}

// ---- a hull hit below the waterline ------------------------------------------------------------

TEST(BodyBreach, AHullHitBelowTheWaterlineFloodsUntilRepaired)
{
    damage_world world;
    // A 6 x 6 x 6 box of blocks, its inside one compartment of 64 cells, 10 m under a flat sea.
    c_vehicle_compartment& room = build_box_hull(world.body, world.block, {0, 0, 0}, {5, 5, 5});
    world.object->transform.set_translation({0.0, -10.0, 0.0});
    // The inside starts at voxel 1 and ends at voxel 4, so its floor and ceiling lie 0.25 and 1.0
    // above the hull's origin at -10.
    room.bottom_height = -10.0f + 0.25f;
    room.top_height = -10.0f + 1.0f;
    world.services.sea_level = 0.0;
    recording_oil_map oil;
    recording_host host;

    // A hard knock on the x = 0 wall.
    world.hit(5000.0f, 0.3f, {0.0f, 0.5f, 0.5f});
    // The position (0, 0.5, 0.5) divided by the cell size of 0.25 is voxel (0, 2, 2), a block in
    // the middle of the wall with the sea on one side and the room on the other.
    c_scene_vehicle_component_base* wall = world.body.get_component_at_voxel({0, 2, 2});
    ASSERT_NE(wall, nullptr);
    EXPECT_GT(wall->damage, 0u);
    ASSERT_EQ(world.body.breaches.size(), 1u);
    const vehicle_body_breach& breach = world.body.breaches.at(0);
    ASSERT_EQ(breach.sides.size(), 2u);
    // The sides may come in either order, so they are told apart by key: -1 stands for the
    // outside, and 0 is the room's.
    const vehicle_body_breach_side* outside = nullptr;
    const vehicle_body_breach_side* inside = nullptr;
    for (const vehicle_body_breach_side& side : breach.sides)
    {
        (side.compartment_key == -1 ? outside : inside) = &side;
    }
    ASSERT_NE(outside, nullptr);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->compartment_key, 0);
    // The struck block is a hole on both sides, facing each.
    const auto has_hole = [](const vehicle_body_breach_side& side, const vx_vec3i& direction)
    {
        for (const vehicle_body_hole& hole : side.holes)
        {
            if (hole.cell == vx_vec3i{0, 2, 2} && hole.direction == direction)
            {
                return true;
            }
        }
        return false;
    };
    // The same block counts as a hole seen from both sides, with the direction pointing into the
    // space on that side: -x to the sea, +x into the room.
    EXPECT_TRUE(has_hole(*outside, {-1, 0, 0}));
    EXPECT_TRUE(has_hole(*inside, {1, 0, 0}));

    vehicle_body_tick_args args;
    // The recording services also play the ocean, which is why the sea level was set on them.
    args.ocean = &world.services;
    args.oil_map = &oil;
    args.host = &host;
    args.vehicle_id = 77;
    for (int tick = 0; tick < 60; ++tick)
    {
        world.body.tick(args);
    }
    EXPECT_GT(room.contents.vol(e_fluid_type::sea_water), 0.0f);
    EXPECT_GT(room.fill, 0.0f);
    // Read before the repair, as the value that the two ticks after it must not change.
    const float flooded = room.contents.vol_total;

    // Repairing every block of the wall closes the breach.
    for (std::int32_t y = 0; y <= 5; ++y)
    {
        for (std::int32_t z = 0; z <= 5; ++z)
        {
            // An amount of 50 matches the most that one hit can do, so a single call clears each
            // block.
            world.body.apply_repair(nullptr, {0, y, z}, {}, 50, 0.0f, &world.scripts, 77, 0);
        }
    }
    // This tick drops the breach and may let in no more water itself, since the final check
    // compares with the volume from before it. The water already inside stays: closing the hole
    // does not drain the room.
    world.body.tick(args);
    EXPECT_TRUE(world.body.breaches.empty());
    world.body.tick(args);
    EXPECT_FLOAT_EQ(room.contents.vol_total, flooded);
}

} // namespace
