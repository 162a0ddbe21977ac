// The weapon's tick on hand-made pieces: guns firing from a steady belt at their class's rate, the
// rotary gun's spin-up, the cannon's light, blast and gunshot, breech loading under infinite
// ammunition, damage and heat, launchers, charges, a store's cook-off with the authority's own event
// coming back, the detonation's impact size, the vehicle's event budget and bodies that are not finite.
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/testing/weapon_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using weapon = c_scene_vehicle_component_weapon;

// Pieces ticked in order with the vehicle's shot counters and event count cleared each tick.
struct weapon_bench
{
    weapon_rig rig;
    recording_vehicle_services services;
    std::vector<weapon*> pieces;
    // Shared by the pieces of one bench, as by the weapons of one vehicle. The pieces hold a
    // pointer to this member, so a bench must stay where it was built.
    std::array<std::uint32_t, 8> shot_counters{};
    std::uint32_t events = 0;
    // Both stay null on benches that need no physics; charge_bench sets them before its first
    // tick.
    vx_physics_scene* scene = nullptr;
    vx_physics_scene_object* body = nullptr;

    // No bench here places a power source, so this setting stands in for one.
    weapon_bench() { services.settings.infinite_batteries = true; }

    // The order of the add calls is the order in which the pieces tick. A piece has to pass
    // through here before its first tick to get its shot counters.
    weapon& add(weapon& piece)
    {
        piece.shot_counters = &shot_counters;
        pieces.push_back(&piece);
        return piece;
    }
    // One tick; the rounds spawned in it.
    std::size_t tick(std::uint32_t events_used = 0)
    {
        shot_counters.fill(0);
        events = events_used;
        const std::size_t before = services.projectiles.size();
        c_vehicle_tick_context context = services.context(scene, body);
        context.weapon_events = &events;
        for (weapon* piece : pieces)
            piece->simulate_tick(context);
        // The pull and push guards are lifted after the last piece has ticked, so they hold across
        // all pieces of the tick.
        rig.end_tick();
        return services.projectiles.size() - before;
    }
    // For calling a weapon's method outside tick(). It shares the same event count and does not
    // reset it.
    c_vehicle_tick_context context()
    {
        c_vehicle_tick_context c = services.context(scene, body);
        c.weapon_events = &events;
        return c;
    }
};

// A full store, one belt link and a fed gun of the class, in tick order.
struct belt_gun : weapon_bench
{
    // The pieces land at fixed places: 0 is the store, 1 the link, 2 the gun. The link and the gun
    // start empty, so the first shot has to wait for a round to come down the belt.
    explicit belt_gun(std::int32_t weapon_class)
    {
        weapon& store = add(rig.make(e_weapon_type::ammo_store, weapon_class, 5000));
        store.ammo_storage[0] = store.store_capacity();
        weapon& link = add(rig.place(rig.define(e_weapon_type::ammo_feed, weapon_class)));
        c_component_definition& gun_definition = rig.define(e_weapon_type::gun, weapon_class);
        // The flag has to be on the definition before the gun is placed from it. A fed gun works
        // its own breech, while one without feed waits for its breech input.
        gun_definition.weapon_ammo_feed = true;
        weapon& g = add(rig.place(gun_definition));
        weapon_rig::chain(store, link);
        weapon_rig::chain(link, g);
    }
    weapon& store() { return *pieces[0]; }
    weapon& gun() { return *pieces[2]; }
    // The ticks (from 0) at which the gun fired over `ticks` ticks with the trigger as given.
    std::vector<int> shot_ticks(int ticks, bool trigger = true, int from = 0)
    {
        std::vector<int> fired;
        for (int t = 0; t < ticks; ++t)
        {
            gun().input_bool_0.value = trigger;
            if (tick() > 0)
                fired.push_back(from + t);
        }
        return fired;
    }
};

// Shots at 3, 7 and 11 give {4, 4}. No shots or a single one give an empty list, over which a loop
// of checks passes without testing anything, so callers first make sure that the gun fired.
std::vector<int> gaps(const std::vector<int>& ticks)
{
    std::vector<int> result;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        result.push_back(ticks[i] - ticks[i - 1]);
    return result;
}

TEST(WeaponFiring, FedGunsFireAtTheirClasssRateAndTheStoreFallsARoundAShot)
{
    struct rate_case
    {
        std::int32_t weapon_class;
        int interval;
    };
    // Twice the breech time; a heavy autocannon round also rests its 6 shift ticks in the gun
    // before the breech may close (2 x 16 + 6).
    for (const rate_case& c : {rate_case{0, 4}, rate_case{1, 8}, rate_case{3, 38}})
    {
        SCOPED_TRACE(c.weapon_class);
        belt_gun line(c.weapon_class);
        // Read before the first tick, since the link starts to draw on the store as soon as the
        // line runs.
        const std::uint64_t full = line.store().store_total();
        const std::vector<int> fired = line.shot_ticks(300);
        // Even the slowest case, one shot in 38 ticks, has room for seven in 300, so five leave
        // slack for the first load and still give four gaps to compare.
        ASSERT_GE(fired.size(), 5u);
        for (const int gap : gaps(fired))
            EXPECT_EQ(gap, c.interval);
        // Every shot is a round out of the line: the store, the link and the gun hold the rest (a
        // fired round stays in the breech as a case until it opens).
        const std::uint64_t live_in_gun = line.gun().is_detonated ? 0 : line.gun().ammo_loaded;
        const std::uint64_t held = line.store().store_total() + line.pieces[1]->ammo_loaded + live_in_gun;
        EXPECT_EQ(held + fired.size(), full);
        const recorded_projectile& round = line.services.projectiles.back();
        EXPECT_EQ(round.type, weapon_class_of(c.weapon_class).projectile_type);
        EXPECT_EQ(round.owner, 0xFFFF);
        EXPECT_NEAR(std::sqrt(round.direction.dot(round.direction)), 1.0f, 1e-4f);
        EXPECT_EQ(line.services.gunshots.size(), fired.size());
        // One case per shot, the last perhaps still in the breech.
        EXPECT_LE(line.services.spent_cases.size(), fired.size());
        // Shots and cases differ by one at most: a case leaves when the breech opens, some ticks
        // after its shot.
        EXPECT_GE(line.services.spent_cases.size() + 1, fired.size());
    }
}

TEST(WeaponFiring, TheRotaryGunSpinsUpBeforeItsFirstShotAndAfterAPause)
{
    belt_gun line(2);
    // A round already in the closed breech.
    line.gun().ammo_loaded = 1;
    line.gun().ammo_type = 8;
    line.gun().ammo_damage = 0;
    EXPECT_TRUE(line.shot_ticks(30, false).empty());
    const std::vector<int> first = line.shot_ticks(60);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 29) << "the 30th tick with the trigger held";
    for (const int gap : gaps(first))
        EXPECT_EQ(gap, 2);
    // These ten ticks without the trigger cost ten ticks of spin.
    EXPECT_TRUE(line.shot_ticks(10, false).empty());
    const std::vector<int> again = line.shot_ticks(20);
    ASSERT_FALSE(again.empty());
    // Ticks count from 0, so 9 is the tenth. Spin is lost as fast as it is gained and stops at its
    // full value: if the long burst before had stored more than the 30 ticks needed, the gun would
    // fire sooner here.
    EXPECT_EQ(again.front(), 9) << "ten ticks of trigger after ten off";
    EXPECT_GT(line.gun().barrel_angle, 0.0f);
}

TEST(WeaponFiring, ACannonShotLightsBlastsAndIsHeard)
{
    weapon_bench bench;
    weapon& cannon = bench.add(bench.rig.make(e_weapon_type::gun, 4));
    cannon.ammo_loaded = 1;
    cannon.ammo_damage = 0;
    // The trigger stays on to the end of the test, so the later silence cannot come from letting
    // it go.
    cannon.input_bool_0.value = true;
    ASSERT_EQ(bench.tick(), 1u);
    ASSERT_EQ(bench.services.timed_lights.size(), 1u);
    EXPECT_FLOAT_EQ(bench.services.timed_lights[0]->range, 100.0f);
    EXPECT_EQ(bench.services.timed_lights[0]->ticks_total, 3u);
    ASSERT_EQ(bench.services.gunshots.size(), 1u);
    const recorded_gunshot& shot = bench.services.gunshots[0];
    // The sound is one of three, 57 to 59, so the test accepts the range and not a fixed id.
    EXPECT_GE(shot.sound_id, 57);
    EXPECT_LE(shot.sound_id, 59);
    // The range grows with the logarithm: 1000 x ln 3 is about 1098.6.
    EXPECT_NEAR(shot.range, 1000.0f * std::log(3.0f), 1e-2f);
    ASSERT_EQ(bench.services.emitters.size(), 1u);
    EXPECT_EQ(bench.services.emitters[0]->kind(), 24);
    EXPECT_EQ(bench.services.emitters[0]->emitted, 1u);
    EXPECT_EQ(cannon.muzzle_flash_frames, 2);
    // A gun without feed waits for its breech input: no second shot.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(bench.tick(), 0u);
}

TEST(WeaponFiring, AGunMirroredInYFiresAndEjectsTheOtherWay)
{
    for (const bool mirrored : {false, true})
    {
        SCOPED_TRACE(mirrored);
        weapon_bench bench;
        c_component_definition& definition = bench.rig.define(e_weapon_type::gun, 4);
        // Bit value 2 mirrors the gun in y; 0 leaves it as it is.
        definition.mirror_flags = mirrored ? 2 : 0;
        weapon& cannon = bench.add(bench.rig.place(definition));
        cannon.ammo_loaded = 1;
        cannon.ammo_damage = 0;
        cannon.input_bool_0.value = true;
        ASSERT_EQ(bench.tick(), 1u);
        const float sign = mirrored ? -1.0f : 1.0f;
        // The unmirrored cannon fires along +y. Multiplying by the sign lets one comparison serve
        // both runs, for the direction and for the muzzle position.
        EXPECT_GT(bench.services.projectiles[0].direction.y * sign, 0.99f);
        EXPECT_GT(bench.services.projectiles[0].position.y * sign, 0.5);
        // The breech opens on its input and throws the case out.
        cannon.input_bool_0.value = false;
        cannon.input_bool_1.value = true;
        // Stops at the first case thrown out. Eighty ticks bound the wait, and the check below
        // fails if no case came by then.
        for (int i = 0; i < 80 && bench.services.spent_cases.empty(); ++i)
            bench.tick();
        ASSERT_EQ(bench.services.spent_cases.size(), 1u);
        const recorded_spent_case& spent = bench.services.spent_cases[0];
        EXPECT_EQ(spent.type, 12);
        EXPECT_NEAR(spent.transform.m[0], sign, 1e-9) << "half a turn about z when mirrored";
        // Entries 0 and 5 both turn to -1 while entry 10 stays 1. That is a true rotation; a flip
        // of y alone would turn the case inside out.
        EXPECT_NEAR(spent.transform.m[5], sign, 1e-9);
        EXPECT_NEAR(spent.transform.m[10], 1.0, 1e-9);
        // Mirroring in y leaves x alone, so the position and velocity along x match the definition
        // in both runs.
        EXPECT_NEAR(spent.transform.translation().x, definition.weapon_cart_position.x, 1e-6);
        EXPECT_NEAR(spent.velocity.x, definition.weapon_cart_velocity.x, 1e-6f);
        // Throwing out the case clears both marks of the fired round. With is_detonated left on,
        // the next round loaded would count as already fired.
        EXPECT_EQ(cannon.ammo_loaded, 0u);
        EXPECT_FALSE(cannon.is_detonated);
    }
}

TEST(WeaponFiring, AnEmptyArtilleryBreechClosingLoadsARoundOnlyUnderInfiniteAmmunition)
{
    for (const bool infinite : {true, false})
    {
        SCOPED_TRACE(infinite);
        weapon_bench bench;
        bench.services.settings.infinite_ammo = infinite;
        weapon& gun = bench.add(bench.rig.make(e_weapon_type::gun, 5));
        gun.breech_open = true;
        // State and target agree, so the gun starts at rest with its breech open and the tick
        // below is what begins the closing.
        gun.breech_open_target = true;
        bench.tick();
        EXPECT_FALSE(gun.breech_open_target) << "the breech input is off: the breech closes";
        // The round is there in the very tick in which the target changes, not once the breech has
        // finished closing.
        EXPECT_EQ(gun.ammo_loaded, infinite ? 1u : 0u);
    }
}

TEST(WeaponFiring, ADamagedGunNeitherFiresNorMovesItsBreechWhileHeatDecays)
{
    weapon_bench bench;
    weapon& gun = bench.add(bench.rig.make(e_weapon_type::gun, 0));
    gun.ammo_loaded = 1;
    gun.ammo_damage = 0;
    gun.heat = 0.5f;
    // The breech is shut but asked to open, so there is a movement for the damage to hold up.
    gun.breech_open_target = true;
    gun.damage = 3;
    gun.input_bool_0.value = true;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bench.tick(), 0u);
    EXPECT_FALSE(gun.breech_open);
    // Ten ticks take 0.02 off the heat, 0.002 a tick, and damage does not stop the cooling.
    EXPECT_NEAR(gun.heat, 0.48f, 1e-4f);
    gun.damage = 2;
    bench.tick();
    EXPECT_TRUE(gun.breech_open) << "within its tolerance it works again";
}

TEST(WeaponFiring, AnOverheatedGunRestsAtLeast375TicksSmokingEachTick)
{
    belt_gun line(0);
    line.gun().heat = 1.0f;
    int overheated_ticks = 0;
    int shots_while_hot = 0;
    // The first condition keeps the loop going until the overheated state has been seen at all;
    // after that the loop ends when the state clears. The 600 ticks bound both waits.
    for (int t = 0; t < 600 && (overheated_ticks == 0 || line.gun().overheated); ++t)
    {
        line.gun().input_bool_0.value = true;
        shots_while_hot += static_cast<int>(line.tick());
        overheated_ticks += line.gun().overheated ? 1 : 0;
    }
    // Cooling from 1.0 to 0.25 at 0.002 a tick takes 0.75 / 0.002 = 375 ticks.
    EXPECT_GE(overheated_ticks, 375);
    EXPECT_EQ(shots_while_hot, 0);
    ASSERT_NE(line.gun().smoke_emitter, nullptr);
    EXPECT_EQ(line.gun().smoke_emitter->kind(), 4);
    EXPECT_GE(line.gun().smoke_emitter->emitted, 375u);
    EXPECT_FALSE(line.shot_ticks(20).empty()) << "cooled below a quarter it fires again";
    EXPECT_GE(line.gun().heat, 0.0f);
    EXPECT_LE(line.gun().heat, 1.0f);
}

TEST(WeaponLaunchers, RocketsLeaveAtTheReloadTimeAndAnEmptyMagazineSaysSo)
{
    struct launcher_case
    {
        std::int32_t weapon_class;
        int interval;
        std::int32_t type;
    };
    for (const launcher_case& c : {launcher_case{0, 40, 10}, launcher_case{3, 60, 11}})
    {
        SCOPED_TRACE(c.weapon_class);
        weapon_bench bench;
        weapon& launcher = bench.add(bench.rig.make(e_weapon_type::launcher, c.weapon_class, 4));
        launcher.ammo_loaded = 4;
        launcher.input_bool_0.value = true;
        std::vector<int> fired;
        // For an interval of 40 this runs 170 ticks: enough for four rockets even if the first
        // waits a whole interval, and, if the first leaves at once, long enough for a wrong fifth
        // one at tick 160 to show.
        for (int t = 0; t < 4 * c.interval + 10; ++t)
        {
            if (bench.tick() > 0)
                fired.push_back(t);
        }
        ASSERT_EQ(fired.size(), 4u);
        for (const int gap : gaps(fired))
            EXPECT_EQ(gap, c.interval);
        EXPECT_EQ(bench.services.projectiles.back().type, c.type);
        EXPECT_EQ(launcher.ammo_loaded, 0u);
        // output_bool_1 reports the empty magazine, and output_bool_0 has to be off at the same
        // time.
        EXPECT_TRUE(launcher.output_bool_1.value);
        EXPECT_FALSE(launcher.output_bool_0.value);
    }
}

// A charge on a free body whose velocity the test sets.
struct charge_bench : weapon_bench
{
    vx_physics_scene physics;
    explicit charge_bench(e_weapon_type kind)
    {
        // The world has to exist before a body can be created in it. The scene and body pointers
        // of the base then reach the weapon through each tick's context.
        physics.init_world();
        scene = &physics;
        body = physics.create_box({0.0, 0.0, 0.0}, {0.5f, 0.5f, 0.5f}, 1.0f, 1, -1, false, false);
        weapon& charge = add(rig.make(kind, 0));
        charge.impact_sensor_threshold.construct_from_value(5.0f);
    }
    weapon& charge() { return *pieces[0]; }
    // A shaken body goes from 40 to 0 and back, a jump far over the threshold of 5. The scene is
    // not stepped here, so the velocity written before each tick is the one the charge sees. The
    // count of t starts again at 0 with each call.
    void run(int ticks, bool shake)
    {
        for (int t = 0; t < ticks; ++t)
        {
            body->linear_velocity = shake && t % 2 == 0 ? vx_vec3{40.0f, 0.0f, 0.0f} : vx_vec3{};
            tick();
        }
    }
};

TEST(WeaponCharges, ArmAfterSixtyTicksAndGoOffOnceByImpactOrDamage)
{
    {
        SCOPED_TRACE("an impact charge with its sensor on");
        charge_bench bench(e_weapon_type::charge_impact);
        bench.charge().input_bool_0.value = true;
        bench.run(59, true);
        EXPECT_FALSE(bench.charge().is_detonated) << "shaken before it armed";
        // The 59 ticks before ended on 40, and this run starts on 40 again, so its first tick
        // brings no jump. The further ticks give the armed charge its shake.
        bench.run(4, true);
        EXPECT_TRUE(bench.charge().is_detonated);
        ASSERT_EQ(bench.services.impact_events.size(), 1u);
        EXPECT_EQ(bench.services.impact_events[0].kind, 14);
        EXPECT_EQ(bench.services.impact_events[0].variant, 1);
        EXPECT_FLOAT_EQ(bench.services.impact_events[0].size, 1.0f);
        EXPECT_EQ(bench.services.impacts.size(), 1u) << "the authority's own world at once";
        // Damage that would set off a fresh charge must not raise a second event from one that has
        // gone off.
        bench.charge().damage = 10;
        bench.run(10, true);
        EXPECT_EQ(bench.services.impact_events.size(), 1u) << "once";
    }
    {
        SCOPED_TRACE("an explosive charge with its sensor off");
        charge_bench bench(e_weapon_type::charge_explosion);
        // 200 ticks are well past the sixty for arming, so it is the sensor being off that keeps
        // this charge quiet.
        bench.run(200, true);
        EXPECT_FALSE(bench.charge().is_detonated);
        bench.charge().damage = 3;
        // The body is at rest in this one tick, which leaves the damage as the cause.
        bench.run(1, false);
        EXPECT_TRUE(bench.charge().is_detonated);
        ASSERT_EQ(bench.services.explosions.size(), 1u);
        EXPECT_EQ(bench.services.explosions[0].size, 0.0f);
        EXPECT_EQ(bench.services.explosions[0].magnitude, 500.0f);
        EXPECT_EQ(bench.services.explosions[0].ticks, 3600);
        EXPECT_TRUE(bench.services.impact_events.empty());
    }
    {
        SCOPED_TRACE("ceasefire holds a damaged charge");
        charge_bench bench(e_weapon_type::charge_impact);
        bench.services.settings.ceasefire = true;
        // The same damage set off the armed charge above, and 100 ticks are enough to arm, so
        // nothing but the ceasefire holds it back.
        bench.charge().damage = 3;
        bench.run(100, false);
        EXPECT_FALSE(bench.charge().is_detonated);
    }
}

// A damaged store ticked with the authority's own event 161 applied back to it, as the loop-back does.
struct cook_off_bench : weapon_bench
{
    cook_off_bench(std::int32_t weapon_class, std::uint32_t capacity, bool authority)
    {
        services.authority = authority;
        weapon& store = add(rig.make(e_weapon_type::ammo_store, weapon_class, capacity));
        store.ammo_storage[0] = store.store_capacity();
        // Damage enough to start a cook-off on the authority. A peer's store gets the same damage
        // and must still wait for the event.
        store.damage = 11;
    }
    weapon& store() { return *pieces[0]; }
    // Events raised in a tick are handed back right after it, each of them once. The position in
    // the list is local to the call, so a second run on the same bench would hand back the old
    // events again.
    void run(int ticks)
    {
        std::size_t applied = 0;
        for (int t = 0; t < ticks; ++t)
        {
            tick();
            for (; applied < services.detonate_events.size(); ++applied)
                store().start_cook_off();
        }
    }
};

TEST(WeaponCookOff, AMachineGunBoxBurstsTwentyTimesThenEndsWithoutAnImpact)
{
    cook_off_bench bench(0, 200, true);
    bench.run(1000);
    EXPECT_EQ(bench.services.detonate_events.size(), 1u);
    // The store has already begun to burst when its own event comes back, so starting it again
    // must not set the count back to twenty.
    EXPECT_EQ(bench.services.projectile_events.size(), 20u);
    EXPECT_EQ(bench.services.projectiles.size(), 20u) << "the authority's own world at once";
    EXPECT_TRUE(bench.services.impact_events.empty());
    EXPECT_TRUE(bench.store().is_detonated);
    // Each burst uses up one round: 200 - 20 = 180.
    EXPECT_EQ(bench.store().store_total(), 180u) << "the rounds left stay";
    for (const recorded_projectile& round : bench.services.projectile_events)
    {
        EXPECT_EQ(round.type, 6);
        EXPECT_EQ(round.damage_type, 0);
        EXPECT_NEAR(std::sqrt(round.velocity.dot(round.velocity)), 500.0f, 0.1f);
    }

    // A peer runs the same count from the event alone and raises nothing.
    cook_off_bench peer(0, 200, false);
    peer.store().start_cook_off();
    peer.run(1000);
    EXPECT_TRUE(peer.store().is_detonated);
    // The peer takes the same twenty rounds off its own store without spawning any, so both sides
    // agree on what is left.
    EXPECT_EQ(peer.store().store_total(), 180u);
    EXPECT_TRUE(peer.services.projectile_events.empty());
    EXPECT_TRUE(peer.services.projectiles.empty());
    EXPECT_TRUE(peer.services.detonate_events.empty());
}

TEST(WeaponCookOff, AHeavyAutocannonStoreStrikesByWhatItHolds)
{
    struct size_case
    {
        std::uint32_t rounds;
        float size;
    };
    for (const size_case& c : {size_case{100, 0.5f}, size_case{1000, 1.0f}})
    {
        SCOPED_TRACE(c.rounds);
        weapon_bench bench;
        weapon& store = bench.add(bench.rig.make(e_weapon_type::ammo_store, 3, 5000));
        store.ammo_storage[0] = c.rounds;
        c_vehicle_tick_context context = bench.context();
        // Called directly, which skips the bursts and leaves the strike as the one event to look
        // at.
        store.detonate(context);
        ASSERT_EQ(bench.services.impact_events.size(), 1u);
        EXPECT_EQ(bench.services.impact_events[0].kind, 12);
        EXPECT_EQ(bench.services.impact_events[0].variant, 2);
        EXPECT_FLOAT_EQ(bench.services.impact_events[0].size, c.size);
        // The strike uses up the whole store, unlike the machine gun box, which keeps its
        // remaining rounds.
        EXPECT_EQ(store.store_total(), 0u);
    }
}

TEST(WeaponEvents, AVehiclesWeaponsStayWithinTheirEventBudget)
{
    // Forty damaged stores in one vehicle: 32 notices this tick, the rest the next.
    weapon_bench bench;
    c_component_definition& definition = bench.rig.define(e_weapon_type::ammo_store, 0, 200);
    for (int i = 0; i < 40; ++i)
    {
        weapon& store = bench.add(bench.rig.place(definition, {i, 0, 0}));
        store.ammo_storage[0] = 200;
        store.damage = 11;
    }
    // Each store that starts bursts at once: a notice and a round each.
    bench.tick();
    // Notices and rounds draw on the same budget. At one of each per store, sixteen stores fill
    // the 32 and the others have to wait.
    EXPECT_EQ(bench.services.detonate_events.size() + bench.services.projectile_events.size(), 32u);
    EXPECT_LT(bench.services.detonate_events.size(), 40u);
    std::size_t most = 0;
    for (int t = 0; t < 1000; ++t)
    {
        // The recorded lists keep growing, so each tick's share is the difference between the
        // totals after and before it.
        const std::size_t before =
            bench.services.projectile_events.size() + bench.services.detonate_events.size();
        bench.tick();
        most = std::max(most, bench.services.projectile_events.size() +
                                  bench.services.detonate_events.size() - before);
    }
    EXPECT_EQ(bench.services.detonate_events.size(), 40u);
    EXPECT_LE(most, weapon::vehicle_event_budget);
    // 40 stores with 20 bursts each make 800 rounds. The budget may delay a burst but must not
    // drop it.
    EXPECT_EQ(bench.services.projectile_events.size(), 40u * 20u) << "held bursts come later, none is lost";

    // A burst over the budget waits a tick: its delay grows by one.
    cook_off_bench held(0, 200, true);
    held.store().start_cook_off();
    // The tick starts with the whole budget spent, so a burst that is due finds no room.
    held.tick(weapon::vehicle_event_budget);
    EXPECT_EQ(held.store().cook_off_bursts, 20);
    // A delay of 0 with all twenty bursts left means the burst is still due, and the next tick
    // with room lets it go.
    EXPECT_EQ(held.store().cook_off_delay, 0);
    held.tick();
    EXPECT_EQ(held.store().cook_off_bursts, 19);
    EXPECT_EQ(held.services.projectile_events.size(), 1u);
}

TEST(WeaponFiring, NoShotOrImpulseLeavesABodyThatIsNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The charge bench is used here for its physics body; the piece that charge() returns is a
    // gun.
    charge_bench bench(e_weapon_type::gun);
    weapon& gun = bench.charge();
    gun.ammo_loaded = 1;
    gun.ammo_damage = 0;
    gun.input_bool_0.value = true;
    // One component that is not a number is enough to make the whole velocity unusable.
    bench.body->linear_velocity = {nan, 0.0f, 0.0f};
    EXPECT_EQ(bench.tick(), 0u);
    EXPECT_TRUE(bench.services.gunshots.empty());
    bench.body->linear_velocity = {};
    // The trigger was held and no round was loaded in between, so the refused shot left the round
    // in the gun and the next tick fires it.
    EXPECT_EQ(bench.tick(), 1u);
    EXPECT_TRUE(vx_vec3_is_finite(bench.services.projectiles[0].velocity));
}

} // namespace
