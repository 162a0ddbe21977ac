// The vital step over a record and a live character, without a world.

#include "game/logic/character_vitals.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Holds everything one call of update_character_vitals() takes, so a test changes one input and
// reads the outcome from the record. It must not be copied once seated: character.seat would still
// point at the seat of the first fixture.
struct vital_fixture
{
    // Sits it in the fixture's seat.
    void seat_character() { character.seat = &seat; }

    vital_fixture()
    {
        record.char_type = 1;
        record.time_alive = 1000;
        record.pseudo_temp = 5.0f;
        character.logic_state.object_id = record.id;
        character.char_type = 1;
        // Dry land, 10 m above the sea.
        character.set_position({0.0, 10.0, 0.0});
    }

    // Eyes `depth` metres under a sea at 0, head under water.
    void submerge(double depth)
    {
        // The eyes sit eye_height above the position, so that height is taken off as well: for a
        // depth of 10 the position lies at -10 - eye_height and the eyes at -10.
        character.set_position({0.0, -depth - c_scene_object_character::eye_height, 0.0});
        character.submersion = 1.0f;
    }

    vital_step_result run(std::uint32_t ticks = 1)
    {
        // Only the last tick's result comes back; whatever an earlier tick reported is dropped,
        // and run(0) gives a default result. A test for something reported on a single tick
        // therefore runs one tick at a time.
        vital_step_result last;
        for (std::uint32_t i = 0; i < ticks; ++i)
        {
            if (before_each)
                before_each(*this);
            last = update_character_vitals(record, character, environment, settings);
        }
        return last;
    }

    c_scene_vehicle_component_seat seat;
    c_object_record record{7, vx_mat4d{}, dynamic_object_type_character};
    c_scene_object_character character;
    character_environment_sample environment;
    vital_step_settings settings;
    std::function<void(vital_fixture&)> before_each;
};

TEST(CharacterVitals, FirstSecondDiscardsDamage)
{
    vital_fixture f;
    f.record.time_alive = 60;
    f.character.logic_state.hit_damage = 50.0f;
    f.character.logic_state.fire_damage_rate = -100.0f;
    // The step does not run for so young a record, yet it still clears the gathered damage. Left
    // standing, the 50 points would land on the first tick that counts.
    const vital_step_result result = f.run();
    EXPECT_FALSE(result.has_run);
    EXPECT_EQ(f.record.pseudo_health, 100.0f);
    EXPECT_EQ(f.character.logic_state.hit_damage, 0.0f);
    EXPECT_EQ(f.character.logic_state.fire_damage_rate, 0.0f);
}

// Rates over one second of 60 ticks.
struct rate_case
{
    std::string name;
    std::function<void(vital_fixture&)> setup;
    float health;
    float oxygen;
    float tank;
};

TEST(CharacterVitals, RatesOverOneSecond)
{
    const auto scuba = [](vital_fixture& f, float tank)
    {
        f.record.inventory_data.slots[c_character_inventory::outfit_slot] =
            c_inventory_slot::construct_item(outfit_scuba_gear);
        f.record.inventory_data.slots[c_character_inventory::outfit_slot].oxygen = tank;
    };
    const std::vector<rate_case> cases = {
        {"scuba with a full tank breathes",
         [&](vital_fixture& f)
         {
             scuba(f, 100.0f);
             // Oxygen climbs from 20 to 70, so breathing from the tank gives back 50 a second,
             // while the tank itself loses 100 / 300 = 0.33 and would last 300 seconds.
             f.record.pseudo_oxygen = 20.0f;
             f.submerge(10.0);
         },
         100.0f, 70.0f, 100.0f - 100.0f / 300.0f},
        {"scuba with an empty tank runs out",
         [&](vital_fixture& f)
         {
             scuba(f, 0.0f);
             f.record.pseudo_oxygen = 50.0f;
             f.submerge(10.0);
         },
         100.0f, 40.0f, 0.0f},
        {"no oxygen left costs health",
         [&](vital_fixture& f)
         {
             scuba(f, 0.0f);
             // Health starts to go only with oxygen at 0: 10 a second, from 100 to 90. The case
             // above, which ends at 40 oxygen, loses none.
             f.record.pseudo_oxygen = 0.0f;
             f.submerge(10.0);
         },
         90.0f, 0.0f, 0.0f},
        {"20 m deep is within the limit", [](vital_fixture& f) { f.submerge(20.0); }, 100.0f, 90.0f, 0.0f},
        {"70 m deep costs 10 a second", [](vital_fixture& f) { f.submerge(70.0); }, 90.0f, 90.0f, 0.0f},
        {"diving equipment reaches 250 m",
         [](vital_fixture& f)
         {
             f.record.inventory_data.slots[c_character_inventory::outfit_slot] =
                 c_inventory_slot::construct_item(outfit_diving_equipment);
             f.record.inventory_data.slots[c_character_inventory::outfit_slot].oxygen = 100.0f;
             // Without this outfit 70 m already costs 10 health a second; here 200 m costs
             // nothing. The tank drains a quarter as fast as the scuba one: 100 / 1200 = 0.083 in
             // the second.
             f.submerge(200.0);
         },
         100.0f, 100.0f, 100.0f - 100.0f / 1200.0f},
        {"seat healing",
         [](vital_fixture& f)
         {
             f.record.pseudo_health = 50.0f;
             f.seat_character();
             f.settings.seat_health_per_sec = 5.0f;
         },
         55.0f, 100.0f, 0.0f},
    };
    for (const rate_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vital_fixture f;
        c.setup(f);
        f.run(60);
        // At a rate of 10 a second one tick is worth 10 / 60 = 0.17, so a tolerance of 0.05 also
        // catches a run that counts one tick too many or too few.
        EXPECT_NEAR(f.record.pseudo_health, c.health, 0.05f);
        EXPECT_NEAR(f.record.pseudo_oxygen, c.oxygen, 0.05f);
        EXPECT_NEAR(f.record.inventory_data.slots[c_character_inventory::outfit_slot].oxygen, c.tank, 0.01f);
    }
}

TEST(CharacterVitals, FastForwardScalesEveryRate)
{
    vital_fixture slow;
    slow.submerge(70.0);
    slow.run(400);
    vital_fixture fast;
    fast.submerge(70.0);
    // One tick at rate 400 has to equal 400 ticks at the normal rate: 10 x 400 / 60 = 66.7 health
    // lost, 33.3 left. Oxygen falls by the same amount and stays above 0, so suffocation adds
    // nothing in either run.
    fast.settings.rate = 400.0f;
    fast.run(1);
    EXPECT_NEAR(fast.record.pseudo_health, slow.record.pseudo_health, 0.05f);
    EXPECT_NEAR(fast.record.pseudo_health, 100.0f - 10.0f * 400.0f / 60.0f, 0.05f);
}

// One speed change between two ticks.
struct impact_case
{
    std::string name;
    float speed_change;
    bool is_seated;
    float damage;
};

TEST(CharacterVitals, ImpactsByThreshold)
{
    // Past the threshold the scale starts at 10 and not at 0: 21 lies halfway between 12 and 30
    // and costs 55, halfway between 10 and 100. A seat moves the threshold up to 50, where 55
    // costs 10.
    const std::vector<impact_case> cases = {
        {"below the threshold", 12.0f, false, 0.0f},
        {"a 30 m/s fall", 30.0f, false, 100.0f},
        {"halfway", 21.0f, false, 55.0f},
        {"seated at 40", 40.0f, true, 0.0f},
        {"seated above 50", 55.0f, true, 10.0f},
    };
    for (const impact_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vital_fixture f;
        if (c.is_seated)
            f.seat_character();
        f.character.velocity = {0.0f, -c.speed_change, 0.0f};
        const vital_step_result result = f.run();
        EXPECT_NEAR(100.0f - f.record.pseudo_health, c.damage, 0.01f);
        EXPECT_EQ(result.blood_size > 0.0f, c.damage > 0.0f);
    }
}

TEST(CharacterVitals, SecondImpactWithinTenTicksTakesNothing)
{
    vital_fixture f;
    f.record.pseudo_max_health = 1000.0f;
    f.record.pseudo_health = 1000.0f;
    f.before_each = [](vital_fixture& g)
    {
        // A fresh hit every tick: 0 -> 30 -> 0 -> 30 ...
        g.character.previous_velocity = g.character.velocity;
        // The old velocity was saved just above; the other way round, both would be equal and no
        // impact would be seen. The speed flips between 0 and 30, so each tick changes it by the
        // full 30.
        g.character.velocity = {0.0f, g.character.velocity.y == 0.0f ? -30.0f : 0.0f, 0.0f};
    };
    // The hit of tick 1 counts and those of ticks 2 to 10 do not: 1000 - 100 = 900. Tick 11 is the
    // first to count again, which leaves 800.
    f.run(10);
    EXPECT_NEAR(f.record.pseudo_health, 900.0f, 0.01f);
    f.run(1);
    EXPECT_NEAR(f.record.pseudo_health, 800.0f, 0.01f);
}

struct rain_case
{
    std::string name;
    float temperature;
    bool sheltered;
    bool wets;
};

TEST(CharacterVitals, RainWetsOnlyAboveFreezingAndUnsheltered)
{
    const std::vector<rain_case> cases = {
        {"warm rain", 10.0f, false, true},
        {"rain at -5 is snow", -5.0f, false, false},
        {"colder still", -20.0f, false, false},
        {"sheltered", 10.0f, true, false},
    };
    for (const rain_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vital_fixture f;
        f.environment.rain = 1.0f;
        f.environment.air_temperature = c.temperature;
        f.character.logic_state.sheltered = c.sheltered;
        f.run(60);
        EXPECT_EQ(f.record.pseudo_dryness < 100.0f, c.wets);
        // Wetness shows only once dryness has fallen below 80; between 80 and 100 the record is
        // already drying out less than fully while wetness still reads 0.
        EXPECT_EQ(f.character.logic_state.wetness > 0.0f, f.record.pseudo_dryness < 80.0f);
    }
}

TEST(CharacterVitals, SyncsHealthAtOnceAndOxygenOnlyWhenDue)
{
    vital_fixture f;
    f.submerge(5.0);
    // Oxygen alone changes.
    EXPECT_FALSE(f.run().needs_sync);
    // The caller decides when a sync is due; the character step does so with a countdown of 61
    // ticks.
    f.settings.is_sync_due = true;
    const vital_step_result due = f.run();
    EXPECT_TRUE(due.needs_sync);
    EXPECT_EQ(due.sync.oxygen, f.record.pseudo_oxygen);
    f.settings.is_sync_due = false;
    // A change of health does not wait for the due flag. The 5 m depth costs nothing, so 100 - 1 =
    // 99 is the hit alone.
    f.character.logic_state.hit_damage = 1.0f;
    const vital_step_result hit = f.run();
    EXPECT_TRUE(hit.needs_sync);
    EXPECT_TRUE(hit.sync.is_damaged);
    EXPECT_NEAR(hit.sync.health, 99.0f, 0.001f);
}

struct down_case
{
    std::string name;
    std::function<void(vital_fixture&)> setup;
    bool ragdoll;
    bool detaches;
};

TEST(CharacterVitals, GoingDownOnce)
{
    // Ragdoll and detaching are decided apart. Carried, or in a seat of pose 3, the body stays
    // where it is; from another seat it is detached and falls; held by a creature, it is detached
    // but starts no ragdoll.
    const std::vector<down_case> cases = {
        {"free", [](vital_fixture&) {}, true, true},
        {"carried", [](vital_fixture& f) { f.settings.is_carried = true; }, false, false},
        {"in a pose-3 seat",
         [](vital_fixture& f)
         {
             f.seat_character();
             f.settings.seat_pose = 3;
         },
         false, false},
        {"in another seat",
         [](vital_fixture& f)
         {
             f.seat_character();
             f.settings.seat_pose = 1;
         },
         true, true},
        {"held by a creature", [](vital_fixture& f) { f.settings.is_held = true; }, false, true},
    };
    for (const down_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vital_fixture f;
        c.setup(f);
        // 150 against 100 health: the record must stop at 0 and not go on to -50.
        f.character.logic_state.hit_damage = 150.0f;
        const vital_step_result first = f.run();
        EXPECT_TRUE(first.has_gone_down);
        EXPECT_TRUE(first.is_down);
        EXPECT_EQ(first.starts_ragdoll, c.ragdoll);
        EXPECT_EQ(first.detaches, c.detaches);
        EXPECT_EQ(f.record.pseudo_health, 0.0f);
        f.character.logic_state.hit_damage = 5.0f;
        const vital_step_result second = f.run();
        EXPECT_TRUE(second.is_down);
        EXPECT_FALSE(second.has_gone_down);
    }
}

TEST(CharacterVitals, DamageWhileDownShortensTheBleedOut)
{
    vital_fixture f;
    f.record.pseudo_health = 0.0f;
    f.record.pseudo_previous_health = 0.0f;
    // A hit on a downed character is paid in ticks: 20 x 10 = 200, and 10000 becomes exactly 9800.
    // The vital step takes off nothing for the tick that passed; that drain belongs to the
    // character step.
    f.record.pseudo_incapacitated_ticks = 10000;
    f.character.logic_state.hit_damage = 20.0f;
    const vital_step_result result = f.run();
    // -20 x 10 for a character without a player.
    EXPECT_EQ(f.record.pseudo_incapacitated_ticks, 9800);
    EXPECT_TRUE(result.needs_sync);
    // 5000 x 10 = 50000 is far more than the 9800 left, so the timer stops at the floor.
    f.character.logic_state.hit_damage = 5000.0f;
    f.run();
    EXPECT_EQ(f.record.pseudo_incapacitated_ticks, bleed_out_damage_floor);
}

struct outfit_case
{
    std::string name;
    std::function<void(vital_fixture&)> setup;
    std::function<void(const vital_fixture&)> check;
};

TEST(CharacterVitals, OutfitsAndDebuffs)
{
    const auto wear = [](vital_fixture& f, std::int32_t item)
    {
        f.record.inventory_data.slots[c_character_inventory::outfit_slot] =
            c_inventory_slot::construct_item(item);
    };
    // environment.fires holds a pointer and a count, so this object has to outlive the runs of all
    // cases. The character stands at its centre, where a fire takes 20 health a second.
    const vital_fire fire{{0.0, 10.0, 0.0}, 2.0f, 1.0f, true};
    const std::vector<outfit_case> cases = {
        {"in a fire",
         [&](vital_fixture& f) {
             f.environment.fires = {&fire, 1};
         },
         [](const vital_fixture& f)
         {
             EXPECT_NEAR(f.record.pseudo_health, 80.0f, 0.05f);
             EXPECT_NE(f.record.pseudo_debuffs & debuff_burning, 0);
             EXPECT_NE(f.record.pseudo_debuffs & debuff_near_heat, 0);
         }},
        {"firefighting outfit in a fire",
         [&](vital_fixture& f)
         {
             wear(f, outfit_firefighting);
             f.environment.fires = {&fire, 1};
         },
         [](const vital_fixture& f) { EXPECT_NEAR(f.record.pseudo_health, 99.0f, 0.05f); }},
        {"radiation",
         [](vital_fixture& f)
         {
             f.record.pseudo_radiation = 50.0f;
             // The gain is 0.2 less than the surroundings give: 50 + 10.2 - 0.2 = 60 after one
             // second.
             f.environment.radiation = 10.2f;
         },
         [](const vital_fixture& f)
         {
             EXPECT_NEAR(f.record.pseudo_radiation, 60.0f, 0.05f);
             EXPECT_NE(f.record.pseudo_debuffs & debuff_irradiated, 0);
         }},
        {"hazmat intake",
         [&](vital_fixture& f)
         {
             wear(f, outfit_hazmat);
             f.environment.radiation = 20.0f;
         },
         [](const vital_fixture& f)
         {
             EXPECT_NEAR(f.record.pseudo_radiation, 0.8f, 0.01f);
             EXPECT_EQ(f.record.pseudo_debuffs & debuff_irradiated, 0);
         }},
        {"cold air", [](vital_fixture& f) { f.environment.felt_temperature = -30.0f; },
         [](const vital_fixture& f)
         {
             EXPECT_NEAR(f.record.pseudo_temp, 4.99f, 0.001f);
             EXPECT_NE(f.record.pseudo_debuffs & debuff_cold, 0);
             EXPECT_EQ(f.record.pseudo_debuffs & debuff_freezing, 0);
         }},
        {"freezing",
         [](vital_fixture& f)
         {
             f.record.pseudo_temp = 0.0f;
             // The same air as in the case before, which brings only the cold debuff at a body
             // temperature of 4.99. At 0 the freezing debuff comes in and costs 1 health a second.
             f.environment.felt_temperature = -30.0f;
         },
         [](const vital_fixture& f)
         {
             EXPECT_NE(f.record.pseudo_debuffs & debuff_freezing, 0);
             EXPECT_NEAR(f.record.pseudo_health, 99.0f, 0.05f);
         }},
        {"thermal clothing warms in the cold",
         [&](vital_fixture& f)
         {
             wear(f, outfit_thermal_clothing);
             f.record.pseudo_temp = 2.0f;
             f.environment.felt_temperature = 0.0f;
         },
         [](const vital_fixture& f) { EXPECT_NEAR(f.record.pseudo_temp, 2.2f, 0.001f); }},
        {"too deep", [](vital_fixture& f) { f.submerge(30.0); },
         [](const vital_fixture& f) { EXPECT_NE(f.record.pseudo_debuffs & debuff_too_deep, 0); }},
    };
    for (const outfit_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vital_fixture f;
        c.setup(f);
        f.run(60);
        c.check(f);
    }
}

TEST(CharacterVitals, BadValuesNeverSpread)
{
    vital_fixture f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    f.record.pseudo_temp = 37.0f;
    f.record.pseudo_oxygen = nan;
    f.character.logic_state.fire_damage_rate = nan;
    // An infinite hit is dropped, not cut down to a large one: at the end only the fire's 20 / 60
    // = 0.33 is gone from 100.
    f.character.logic_state.hit_damage = std::numeric_limits<float>::infinity();
    f.character.velocity = {nan, 0.0f, 0.0f};
    // The character is at the centre of a fire of radius 0, where distance over radius would be 0
    // / 0.
    const vital_fire tiny{{0.0, 10.0, 0.0}, 0.0f, 1.0f, true};
    f.environment.fires = {&tiny, 1};
    f.environment.felt_temperature = nan;
    f.run();
    EXPECT_TRUE(std::isfinite(f.record.pseudo_health));
    EXPECT_LE(f.record.pseudo_temp, 5.0f);
    EXPECT_TRUE(std::isfinite(f.record.pseudo_oxygen));
    EXPECT_TRUE(std::isfinite(f.record.pseudo_dryness));
    EXPECT_TRUE(std::isfinite(f.record.pseudo_radiation));
    // The tiny fire counts with radius 1: 20 a second at its centre.
    EXPECT_NEAR(f.record.pseudo_health, 100.0f - 20.0f / 60.0f, 0.01f);
}

} // namespace
