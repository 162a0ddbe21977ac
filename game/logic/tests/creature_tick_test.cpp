// The creature step over a fake world with a real object registry: the perception scan (look,
// adopt, flee, hunt, fetch, heard sounds), the every-tick steps (kill, owner trail, bleed-out) and
// the authority's fetch end and vital step, with the events the peers receive.

#include "game/logic/tests/creature_rig.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Places a hunter and one prey per row in a new rig, runs one scan, then checks both the
// creature's own fields and the single sync event sent, so a decision made locally but not sent to
// the peers fails too.
TEST(CreatureTick, PredatorsHuntOnlyWithTheSwitchOnAndNeverTheirOwnGroup)
{
    enum e_prey
    {
        prey_character,
        prey_creature,
    };
    // One row is one scan. prey_kind counts only for prey_creature; character rows leave it 0.
    // offset is relative to the hunter, which faces -z here: {0, 0, -20} is ahead of it and {0, 0,
    // 20} is behind.
    struct hunt_case
    {
        const char* name;
        std::int32_t hunter;
        e_prey prey;
        std::int32_t prey_kind;
        vx_vec3d offset;
        bool sharks;
        bool ray_hits;
        float prey_health;
        bool hunted;
    };
    // Each refusing row changes one condition of a row that hunts, so a failure points at a single
    // rule: switch, group, facing, range, line of sight or health. Group rows come in both
    // directions because hunting across groups has to work from either side.
    const hunt_case cases[] = {
        {"a character ahead", kind_predator, prey_character, 0, {0, 0, -20}, true, true, 100, true},
        {"the switch off", kind_predator, prey_character, 0, {0, 0, -20}, false, true, 100, false},
        {"a predator of the same group",
         kind_predator,
         prey_creature,
         kind_predator_b,
         {0, 0, -20},
         true,
         true,
         100,
         false},
        {"a predator of the other group",
         kind_predator,
         prey_creature,
         kind_undead,
         {0, 0, -20},
         true,
         true,
         100,
         true},
        {"the other group hunts back",
         kind_undead,
         prey_creature,
         kind_predator,
         {0, 0, -20},
         true,
         true,
         100,
         true},
        {"two of the second group",
         kind_undead,
         prey_creature,
         kind_undead_b,
         {0, 0, -20},
         true,
         true,
         100,
         false},
        {"a plain creature", kind_predator, prey_creature, kind_dog, {0, 0, -20}, true, true, 100, true},
        {"behind it", kind_predator, prey_character, 0, {0, 0, 20}, true, true, 100, false},
        {"beyond 50 m", kind_predator, prey_character, 0, {0, 0, -51}, true, true, 100, false},
        {"out of sight", kind_predator, prey_character, 0, {0, 0, -20}, true, false, 100, false},
        {"already dead", kind_predator, prey_character, 0, {0, 0, -20}, true, true, 0, false},
    };
    for (const hunt_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new rig per row keeps targets, counters and queued events of one row from leaking into
        // the next.
        creature_rig rig;
        game_settings_difficulty().sharks = c.sharks;
        const vx_vec3d origin(100.0, 0.0, 100.0);
        c_scene_object_creature& hunter = rig.add_creature(c.hunter, origin);
        // Both branches yield the object record, since health and position are read from the
        // record whether the prey is a character or a creature.
        c_object_record& prey =
            c.prey == prey_character
                ? rig.add_character(origin + c.offset)
                : creature_rig::record_of(rig.add_creature(c.prey_kind, origin + c.offset));
        prey.pseudo_health = c.prey_health;
        // The fake ray answers true for this prey alone, so a scan that tests sight against some
        // other record finds nothing. It captures locals by reference and must not be called after
        // this iteration ends.
        rig.creatures.ray = [&](const vx_vec3d&, const vx_vec3d&, const c_object_record& target)
        { return c.ray_hits && &target == &prey; };
        // A sound the hunter would go after once no prey is there; with the switch off it is ignored.
        rig.creatures.sounds.push_back({origin + vx_vec3d(30.0, 0.0, 0.0), 10000.0});

        rig.scan(hunter);
        const auto syncs = rig.sent<c_server_to_client_event_sync_creature_state>();
        // Stops the test here if no event was sent, because syncs[0] is read below.
        ASSERT_EQ(syncs.size(), 1u);
        if (c.hunted)
        {
            EXPECT_EQ(hunter.target_id, static_cast<std::int32_t>(prey.id));
            EXPECT_EQ(hunter.move_target, prey.position());
            // The counter starts at 0, so one scan that finds prey leaves it at 1; the
            // switched-off rows below end at -1 after one scan without a stimulus.
            EXPECT_EQ(hunter.agitation, 1);
            EXPECT_EQ(syncs[0]->value_e, prey.id);
        }
        else
        {
            EXPECT_EQ(hunter.target_id, -1);
            // target_id is signed with -1 for no target, while the event field is unsigned, so the
            // same value arrives as 0xFFFFFFFF.
            EXPECT_EQ(syncs[0]->value_e, 0xFFFFFFFFu);
            if (c.sharks)
            {
                EXPECT_EQ(hunter.move_target, origin + vx_vec3d(30.0, 0.0, 0.0)) << "the heard sound";
            }
            else
            {
                EXPECT_EQ(hunter.move_target, origin)
                    << "no sound is heard with the switch off: it keeps its place";
                EXPECT_EQ(hunter.agitation, -1);
            }
        }
    }
}

// Drives the counter with sound alone; no prey exists, so target_id has to stay -1 throughout.
TEST(CreatureTick, HeardSoundsCountUpToTwoThenFallAway)
{
    creature_rig rig;
    c_scene_object_creature& hunter = rig.add_creature(kind_predator, {});
    // The second value behaves like a squared reach: at 5 m, 25 is under 100 and the sound is
    // heard, while further down a sound at 50 m gives 2500 and is not, although 50 itself is less
    // than 100.
    rig.creatures.sounds.push_back({{5.0, 0.0, 0.0}, 100.0});
    // Heard only while the counter is below 1: the second scan no longer hears it and counts down.
    const std::int32_t expected[] = {1, 0, 1, 0};
    for (std::int32_t counter : expected)
    {
        rig.scan(hunter);
        EXPECT_EQ(hunter.agitation, counter);
        EXPECT_EQ(hunter.target_id, -1);
    }
    // Out of the sound's reach nothing is heard at all.
    rig.creatures.sounds = {{{50.0, 0.0, 0.0}, 100.0}};
    rig.scan(hunter);
    rig.scan(hunter);
    // The loop left the counter at 0, and two silent scans take it to -1 and then -2, so it does
    // not stop at zero.
    EXPECT_EQ(hunter.agitation, -2);
}

// The gate is (clock ^ id) & 63 == 0, which lets a given creature scan once in 64 ticks and puts
// creatures whose ids differ in the low six bits on different ticks.
TEST(CreatureTick, TheScanRunsWhenTheClockXorTheIdHasItsLowSixBitsClear)
{
    creature_rig rig;
    c_scene_object_creature& creature = rig.add_creature(kind_flees_far, {});
    const std::uint32_t id = creature.object_id;
    struct clock_case
    {
        std::int32_t clock;
        bool runs;
    };
    // Flipping bit 6 (64) or bit 10 (1024) of the id leaves the low six bits of the xor clear, so
    // the scan runs. Flipping 1, 32 or all six (63) leaves a remainder and the scan is skipped.
    const clock_case cases[] = {
        {static_cast<std::int32_t>(id), true},         {static_cast<std::int32_t>(id ^ 64u), true},
        {static_cast<std::int32_t>(id ^ 1024u), true}, {static_cast<std::int32_t>(id ^ 1u), false},
        {static_cast<std::int32_t>(id ^ 32u), false},  {static_cast<std::int32_t>(id ^ 63u), false},
    };
    for (const clock_case& c : cases)
    {
        SCOPED_TRACE(c.clock);
        // Events pile up in the peer's queue, so it is emptied before each tick; otherwise the
        // counts of 0 and 1 below would include earlier rows.
        rig.session.peers[1].events.destroy();
        rig.creatures.clock = c.clock;
        // Calls the tick directly, because the test has to choose the clock itself.
        rig.logic.creatures().tick_creature(rig.creatures, rig.session, rig.reports, &creature);
        EXPECT_EQ(rig.sent<c_server_to_client_event_sync_creature_state>().size(), c.runs ? 1u : 0u);
    }
    // Every peer with an update gets the sync, the server's own client too; a client sends none.
    rig.session.peers[0].events.destroy();
    rig.session.peers[1].events.destroy();
    rig.scan(creature);
    EXPECT_EQ(rig.sent<c_server_to_client_event_sync_creature_state>(0).size(), 1u);
    EXPECT_EQ(rig.sent<c_server_to_client_event_sync_creature_state>(1).size(), 1u);
    creature_rig client(false);
    c_scene_object_creature& mirrored = client.add_creature(kind_flees_far, {});
    // At 10 m this character would make a far-fleeing creature flee on the authority, as the 40 m
    // row of the next test shows. Without it, staying idle would prove nothing.
    client.add_character({10.0, 0.0, 0.0});
    client.scan(mirrored);
    EXPECT_TRUE(client.sent<c_server_to_client_event_sync_creature_state>().empty());
    EXPECT_EQ(mirrored.state, creature_state_idle) << "only the authority sets states";
}

// Runs one tick per row at a chosen clock and compares the resulting state, the target that
// belongs to that state and the state value in the sync.
TEST(CreatureTick, FleeingAdoptingAndFetchingSetStatesAndTargets)
{
    struct state_case
    {
        const char* name;
        std::int32_t kind;
        // The other record: a character (char type), or an item lying there.
        bool is_item;
        std::int32_t char_type;
        vx_vec3d offset;
        // Age in ticks, used by item rows only. 119 is still fetched and 121 is not.
        std::int32_t item_age;
        // Both values let the scan run; they differ only in bit 6 of clock ^ id, which adoption
        // needs clear. Adoption is therefore tried on fewer scans than the other reactions.
        bool adopt_tick;
        std::int32_t state;
        bool target_set;
    };
    // The distance rules run in opposite directions: a fleeing creature reacts when the character
    // is near enough, whereas a dog adopts a survivor at 50 m and ignores one at 5 m.
    const state_case cases[] = {
        {"far flee at 40 m", kind_flees_far, false, 0, {40, 0, 0}, 0, false, creature_state_flee, true},
        {"far flee beyond 100 m",
         kind_flees_far,
         false,
         0,
         {101, 0, 0},
         0,
         false,
         creature_state_idle,
         false},
        {"near flee at 9 m", kind_flees_near, false, 0, {0, 0, 9}, 0, false, creature_state_flee, true},
        {"near flee at 15 m", kind_flees_near, false, 0, {0, 0, 15}, 0, false, creature_state_idle, false},
        {"a swimmer flees too", kind_swimmer, false, 0, {0, 0, 5}, 0, false, creature_state_flee, true},
        {"a dog adopts a survivor", kind_dog, false, 1, {50, 0, 0}, 0, true, creature_state_greet, false},
        {"not off the adopt tick", kind_dog, false, 1, {50, 0, 0}, 0, false, creature_state_idle, false},
        {"not a player", kind_dog, false, 0, {50, 0, 0}, 0, true, creature_state_idle, false},
        {"not within 10 m", kind_dog, false, 1, {5, 0, 0}, 0, true, creature_state_idle, false},
        {"a dog fetches a new item", kind_dog, true, 0, {0, 0, -5}, 119, false, creature_state_fetch, false},
        {"an item older than 120 ticks",
         kind_dog,
         true,
         0,
         {0, 0, -5},
         121,
         false,
         creature_state_idle,
         false},
    };
    for (const state_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        creature_rig rig;
        const vx_vec3d origin(-20.0, 1.0, 30.0);
        c_scene_object_creature& creature = rig.add_creature(c.kind, origin);
        c_object_record* other = nullptr;
        if (c.is_item)
        {
            other = &rig.add_object(dynamic_object_type_equipment, origin + c.offset);
            // The item fields go straight into the record, and time_alive is set by hand so that
            // no ticks have to pass to age the item.
            other->item_data.item = 15;
            other->time_alive = c.item_age;
        }
        else
        {
            other = &rig.add_character(origin + c.offset, c.char_type);
        }
        rig.creatures.clock = static_cast<std::int32_t>(creature.object_id ^ (c.adopt_tick ? 0u : 64u));
        rig.logic.creatures().tick_creature(rig.creatures, rig.session, rig.reports, &creature);

        EXPECT_EQ(creature.state, c.state);
        if (c.target_set)
        {
            // The flee point lies directly away from the threat, at a hundred times the distance.
            // For the 40 m row, origin - other is (-40, 0, 0), so the target is (-20 - 4000, 1,
            // 30) = (-4020, 1, 30).
            EXPECT_EQ(creature.move_target, origin + (origin - other->position()) * 100.0);
        }
        if (c.state == creature_state_greet)
        {
            EXPECT_EQ(creature.target_id, static_cast<std::int32_t>(other->id));
        }
        if (c.state == creature_state_fetch)
        {
            EXPECT_EQ(creature.fetch_id, static_cast<std::int32_t>(other->id));
        }
        const auto syncs = rig.sent<c_server_to_client_event_sync_creature_state>();
        // One sync is expected in idle rows as well: a scan sends the state whether or not it
        // changed.
        ASSERT_EQ(syncs.size(), 1u);
        EXPECT_EQ(syncs[0]->value_a, static_cast<std::uint32_t>(c.state));
    }
}

// The character at the side has z = 0, which still counts as in front, and at 4 m it is nearer
// than the one 19 m ahead.
TEST(CreatureTick, TheLookTargetIsTheNearestRecordInFront)
{
    creature_rig rig;
    c_scene_object_creature& creature = rig.add_creature(kind_dog, {});
    rig.add_character({0.0, 0.0, 15.0});                             // behind, beyond the -5 margin
    c_object_record& near_side = rig.add_character({4.0, 0.0, 0.0}); // beside it
    rig.add_character({0.0, 0.0, -19.0});                            // ahead, further
    rig.scan(creature);
    EXPECT_EQ(creature.look_id, static_cast<std::int32_t>(near_side.id));
    // The id and the cached pointer must name the same record, so both are checked.
    EXPECT_EQ(creature.look_object, &near_side);
    // The look point is the character's eyes, above its position.
    EXPECT_GT(creature.look_point.y, near_side.position().y);
}

// Builds the costliest order for a hunter that looks for ever nearer prey, and checks that the ray
// budget still bounds the scan.
TEST(CreatureTick, AHuntingScanCastsAtMostSixteenRaysAlternatingEyesAndPosition)
{
    creature_rig rig;
    c_scene_object_creature& hunter = rig.add_creature(kind_predator, {});
    // Forty characters, each nearer than the last, so every one would earn a ray.
    for (int i = 0; i < 40; ++i)
        rig.add_character({0.0, 0.0, -45.0 + i});
    // Every ray is blocked, so no candidate becomes the target and nothing but the limit can end
    // the casting.
    rig.creatures.ray = [](const vx_vec3d&, const vx_vec3d&, const c_object_record&) { return false; };
    rig.scan(hunter);
    ASSERT_EQ(rig.creatures.aims.size(), creature_hunt_ray_limit);
    for (std::size_t i = 0; i < rig.creatures.aims.size(); ++i)
    {
        // All the characters stand at y = 0, so the height of the aim point alone tells an eye ray
        // from a position ray.
        const double above = rig.creatures.aims[i].y;
        if (i % 2 == 0)
        {
            EXPECT_GT(above, 0.5) << "ray " << i << " aims at the eyes";
        }
        else
        {
            EXPECT_EQ(above, 0.0) << "ray " << i << " aims at the record";
        }
    }
}

// Starts the dog in the fetch state at a set distance from the stick and takes one step. No scan
// is needed, as the end of a fetch is checked on every tick.
TEST(CreatureTick, AFetchEndsWithAPickupRequestWithinOneMetre)
{
    struct fetch_case
    {
        const char* name;
        double distance;
        bool has_owner;
        bool requested;
        std::int32_t state;
    };
    const fetch_case cases[] = {
        {"beside it, with an owner", 0.9, true, true, creature_state_follow_target},
        {"beside it, alone", 0.9, false, true, creature_state_idle},
        {"still 1.5 m away", 1.5, true, false, creature_state_fetch},
    };
    for (const fetch_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        creature_rig rig;
        c_scene_object_creature& dog = rig.add_creature(kind_dog, {});
        c_object_record& owner = rig.add_character({30.0, 0.0, 30.0});
        c_object_record& stick =
            rig.add_object(static_cast<e_dynamic_object_type>(67), {c.distance, 0.0, 0.0});
        // The state is reset first and the fields are filled in afterwards, so that nothing the
        // reset clears can undo the set-up.
        dog.reset_state(creature_state_fetch);
        dog.fetch_id = static_cast<std::int32_t>(stick.id);
        // The owner is whoever target_id names. The character exists in every row, yet with -1 the
        // dog counts as alone and ends idle.
        dog.target_id = c.has_owner ? static_cast<std::int32_t>(owner.id) : -1;
        dog.agitation = 3;
        rig.step(dog);
        EXPECT_EQ(dog.state, c.state);
        ASSERT_EQ(rig.world.requests.size(), c.requested ? 1u : 0u);
        if (!c.requested)
            continue;
        // The request list holds a base type, so the cast relies on the size check above and on
        // the pickup being the one request a finished fetch sends.
        const auto& pickup =
            static_cast<const c_client_to_server_request_pickup_movable_object&>(*rig.world.requests[0]);
        EXPECT_EQ(pickup.character_id, dog.object_id);
        EXPECT_EQ(pickup.object_id, stick.id);
        EXPECT_EQ(pickup.is_pickup, 1);
        // With an owner the counter and target survive the fetch; alone, the dog drops to idle and
        // the counter goes from 3 to 0.
        EXPECT_EQ(dog.agitation, c.has_owner ? 3 : 0);
        EXPECT_EQ(dog.target_id, c.has_owner ? static_cast<std::int32_t>(owner.id) : -1);
    }
}

// The "owner" is the record in target_id, here the victim. The first step, with the victim alive,
// must leave the attack state alone; the second, at zero health, must end it.
TEST(CreatureTick, AnAttackerWhoseOwnerIsDownMarksTheKill)
{
    // Pairs of counter before and after the kill. The result is the old value clamped to 1..2: 0
    // rises to 1, 1 and 2 stay, 5 drops to 2.
    const std::int32_t counters[][2] = {{0, 1}, {1, 1}, {2, 2}, {5, 2}};
    for (const auto& counter : counters)
    {
        creature_rig rig;
        c_scene_object_creature& shark = rig.add_creature(kind_predator, {});
        c_object_record& victim = rig.add_character({0.0, 0.0, -3.0});
        shark.reset_state(creature_state_attack);
        shark.target_id = static_cast<std::int32_t>(victim.id);
        shark.agitation = counter[0];
        rig.step(shark);
        EXPECT_EQ(shark.state, creature_state_attack) << "the victim still lives";
        EXPECT_EQ(shark.look_point, shark.move_target);
        victim.pseudo_health = 0.0f;
        rig.step(shark);
        EXPECT_EQ(shark.state, creature_state_alert);
        EXPECT_EQ(shark.previous_state, creature_state_attack);
        EXPECT_EQ(shark.agitation, counter[1]);
    }
}

TEST(CreatureTick, TheRecordsCarryingStateDecidesWhatTheCreatureHolds)
{
    // What it holds, whether the record names it, and the calls the sync makes.
    struct hold_case
    {
        const char* name;
        bool holds_character;
        bool holds_movable;
        // The record is the authority here: dragged_object is brought into line with
        // carrying_object, not the other way round.
        bool record_names_movable;
        // The exact list of calls, so an extra release or pick-up fails the row as much as a
        // missing one.
        std::vector<std::string> calls;
    };
    const hold_case cases[] = {
        {"a movable the record no longer names is put down", false, true, false, {"release_movable"}},
        {"a movable the record names stays", false, true, true, {}},
        {"a held character is not the carrying state's", true, false, false, {}},
        {"a named movable is picked up", false, false, true, {"pick_up_movable"}},
    };
    for (const hold_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        creature_rig rig;
        c_scene_object_creature& dog = rig.add_creature(kind_dog, {});
        c_object_record& stick = rig.add_object(static_cast<e_dynamic_object_type>(67), {0.5, 0.0, 0.0});
        // Gives the record a live movable, so that the held pointer can be compared with a real
        // object.
        stick.live_object = vx_make_owned<c_scene_object_movable>();
        c_object_record& held = rig.add_character({0.0, 0.0, 1.0});
        if (c.holds_character)
            dog.dragged_object = held.live_object.get();
        if (c.holds_movable)
            dog.dragged_object = stick.live_object.get();
        if (c.record_names_movable)
            rig.record_of(dog).attach_state.carrying_object = {stick.id, true};
        rig.step(dog);
        EXPECT_EQ(rig.creatures.calls, c.calls);
        // A held character is kept even though the record names no movable; otherwise the record
        // decides, and a movable it no longer names leaves the pointer null.
        EXPECT_EQ(dog.dragged_object, c.holds_character        ? held.live_object.get()
                                      : c.record_names_movable ? stick.live_object.get()
                                                               : nullptr);
    }
}

// Follows an owner who stands on a boat, then walks on the ground, then jumps, and checks the kind
// and position of each trail point recorded.
TEST(CreatureTick, TrailPointsOnABoatMoveWithTheBoat)
{
    creature_rig rig;
    fake_vehicle& boat = rig.world.vehicles.emplace_back(7, 1);
    boat.place(0, {100.0, 0.0, 0.0});
    c_scene_object_creature& dog = rig.add_creature(kind_dog, {90.0, 1.0, 0.0});
    c_object_record& owner_record = rig.add_character({101.0, 1.0, 0.0});
    auto& owner = *owner_record.live_object->as_character();
    // Vehicle 7 and body 0 match the fake boat; this pair is what makes the next point one
    // attached to a body.
    owner.logic_state.ground_vehicle_id = 7;
    owner.logic_state.ground_body_id = 0;
    dog.reset_state(creature_state_follow_target);
    dog.target_id = static_cast<std::int32_t>(owner_record.id);

    rig.step(dog);
    ASSERT_EQ(dog.trail.size(), 1u);
    EXPECT_EQ(dog.trail.back().kind, creature_trail_body);
    // The point is kept in the boat's frame: owner (101, 1, 0) minus boat (100, 0, 0) gives (1, 1,
    // 0).
    EXPECT_EQ(dog.trail.back().local_position, vx_vec3d(1.0, 1.0, 0.0));
    // The owner standing still adds nothing; the boat moving carries the point along.
    rig.step(dog);
    EXPECT_EQ(dog.trail.size(), 1u);
    boat.place(0, {110.0, 0.0, 5.0});
    // Owner and boat move by the same (10, 0, 5). The stored local (1, 1, 0) plus the boat's (110,
    // 0, 5) gives (111, 1, 5), exactly where the owner stands, so no new point is due.
    owner.transform.set_translation({111.0, 1.0, 5.0});
    rig.step(dog);
    ASSERT_EQ(dog.trail.size(), 1u) << "the point moved with the owner";
    EXPECT_EQ(dog.trail.at(0).world_position, vx_vec3d(111.0, 1.0, 5.0));
    // On the ground out of water a ground point; a jump with no vehicle a jump point.
    owner.logic_state.ground_vehicle_id = 0;
    owner.transform.set_translation({120.0, 1.0, 5.0});
    rig.step(dog);
    // The step that records the jump also clears this flag; left set, it would turn later ground
    // points into jump points.
    owner.has_jumped = 1;
    owner.transform.set_translation({121.0, 2.0, 5.0});
    rig.step(dog);
    ASSERT_EQ(dog.trail.size(), 3u);
    EXPECT_EQ(dog.trail.at(1).kind, creature_trail_ground);
    EXPECT_EQ(dog.trail.at(2).kind, creature_trail_jump);
    EXPECT_EQ(owner.has_jumped, 0) << "the jump is recorded once";
    // The trail keeps its newest points only.
    for (int i = 0; i < 600; ++i)
    {
        // Each pass moves the owner 1 m and so earns a point. The last one is at 130 + 599 = 729,
        // which must still be at the back once the oldest points have been dropped.
        owner.transform.set_translation({130.0 + i, 1.0, 5.0});
        rig.step(dog);
    }
    EXPECT_EQ(dog.trail.size(), c_scene_object_creature::trail_limit);
    EXPECT_EQ(dog.trail.back().world_position, vx_vec3d(729.0, 1.0, 5.0));
}

// Takes one step per row and scales the health change by 60, so that expected_change reads as a
// rate per second.
TEST(CreatureVitals, DepthImpactsHealingAndDeath)
{
    struct vital_case
    {
        const char* name;
        std::int32_t kind;
        double height;
        vx_vec3 velocity_change;
        // Applied in full within one tick, unlike the depth loss, which is a rate: -7 removes 7
        // health at once and therefore shows as -7 * 60 = -420.
        float damage_amount;
        float expected_change;
    };
    const float second = 60.0f;
    // Impacts are single hits, hence the factor 600: 13 m/s costs (0.9 + 1) * 10 = 19 health and
    // 30 m/s costs (9 + 1) * 10 = 100. The crash row uses 10, not the 18 that a plain excess over
    // 12 m/s would give.
    const vital_case cases[] = {
        {"at the surface", kind_predator, 0.0, {}, 0.0f, 0.0f},
        {"45 m down", kind_predator, -45.0, {}, 0.0f, -(9.5f * 0.5f + 0.5f)},
        {"80 m down", kind_predator, -80.0, {}, 0.0f, -10.0f},
        {"a swimmer 80 m down", kind_swimmer, -80.0, {}, 0.0f, 0.0f},
        {"a bump of 12 m/s", kind_predator, 0.0, {12.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"a knock of 13 m/s", kind_predator, 0.0, {13.0f, 0.0f, 0.0f}, 0.0f, -(1.0f * 0.9f + 1.0f) * 600.0f},
        {"a crash of 30 m/s", kind_predator, 0.0, {0.0f, 30.0f, 0.0f}, 0.0f, -(10.0f * 0.9f + 1.0f) * 600.0f},
        {"a bite", kind_predator, 0.0, {}, -7.0f, -7.0f * second},
    };
    for (const vital_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        creature_rig rig;
        c_scene_object_creature& creature = rig.add_creature(c.kind, {0.0, c.height, 0.0});
        c_object_record& record = creature_rig::record_of(creature);
        record.pseudo_max_health = 100000.0f;
        // 5000 is far above the largest loss of 100 and far below the maximum, so neither death
        // nor the upper limit bends a result. Setting the previous value too keeps the set-up
        // itself from looking like a change.
        record.pseudo_health = record.pseudo_previous_health = 5000.0f;
        creature.velocity = c.velocity_change;
        creature.damage_amount = c.damage_amount;
        creature.submersion = 0.0f;
        rig.step(creature);
        // Near 5000 a float moves in steps of about 0.0005, which the factor 60 turns into about
        // 0.03, so the tolerance of 0.1 covers rounding only.
        EXPECT_NEAR((record.pseudo_health - 5000.0f) * second, c.expected_change, 0.1f);
        EXPECT_EQ(record.pseudo_damaged, c.expected_change < 0.0f);
    }
}

// What counts is the change of velocity between two steps, so the order of the three velocities
// matters: changes of 40, 60 and 100 m/s.
TEST(CreatureVitals, SeatedImpactThresholdIsFiftyWithTenTicksOfCooldown)
{
    creature_rig rig;
    c_scene_object_creature& creature = rig.add_creature(kind_dog, {});
    c_object_record& record = creature_rig::record_of(creature);
    record.pseudo_max_health = 1e6f;
    record.pseudo_health = record.pseudo_previous_health = 1e5f;
    c_scene_vehicle_component_seat seat;
    creature.seat = &seat;
    // The live seat pointer and the record's attach state are both set, so the creature is seated
    // from either side.
    record.attach_state.vehicle_seat.is_attached = true;
    creature.velocity = {40.0f, 0.0f, 0.0f};
    rig.step(creature);
    EXPECT_EQ(record.pseudo_health, 1e5f) << "40 m/s is under the seated threshold";
    // From 40 to 100 m/s is a change of 60, just over the seated threshold of 50.
    creature.velocity = {100.0f, 0.0f, 0.0f};
    rig.step(creature);
    const float hit = record.pseudo_health;
    EXPECT_LT(hit, 1e5f);
    EXPECT_EQ(creature.impact_cooldown, creature_impact_cooldown_ticks);
    // Back and forth within the cooldown: no second hit.
    creature.velocity = {};
    // Stopping from 100 m/s would be a harder hit than the last one; only the running cooldown
    // keeps the health unchanged.
    rig.step(creature);
    EXPECT_EQ(record.pseudo_health, hit);
    // The seat is a local declared after the rig and is destroyed before it, so the creature must
    // let go of the pointer first.
    creature.seat = nullptr;
}

// Goes from no change, through a wound, to a killing hit on one creature, so each part starts from
// the state the previous one left.
TEST(CreatureVitals, HealthSyncsOnlyOnChangeAndTheBleedOutFloorHolds)
{
    creature_rig rig;
    c_scene_object_creature& creature = rig.add_creature(kind_predator, {});
    c_object_record& record = creature_rig::record_of(creature);
    rig.step(creature, 3);
    EXPECT_TRUE(rig.reports.health.empty()) << "nothing changed";
    creature.damage_amount = -5.0f;
    rig.step(creature, 3);
    // One report over three steps: the wound is reported when it happens and not again while the
    // health holds still.
    ASSERT_EQ(rig.reports.health.size(), 1u);
    EXPECT_EQ(rig.reports.health[0].id, record.id);
    EXPECT_TRUE(rig.reports.health[0].fields.is_damaged);
    // The hurt sound, from the pain list or the alert list, and the hurt state.
    const auto sounds = rig.sent<c_server_to_client_event_play_creature_sfx>();
    ASSERT_EQ(sounds.size(), 1u);
    // The cooldown is set in the first of the three steps and has run down for two more, hence
    // base - 2 as the lowest value; the upper bound leaves room for a varying extra of under 40.
    EXPECT_GE(creature.hurt_sound_cooldown, creature_hurt_cooldown_base - 2);
    EXPECT_LT(creature.hurt_sound_cooldown, creature_hurt_cooldown_base + 40);
    EXPECT_EQ(creature.state, creature_state_panic);

    // A hit of -1e9 kills it; the timer falls to the floor without overflowing and stays there.
    creature.damage_amount = -1e9f;
    rig.step(creature);
    EXPECT_EQ(record.pseudo_health, 0.0f);
    EXPECT_EQ(record.pseudo_incapacitated_ticks, bleed_out_damage_floor);
    EXPECT_EQ(creature.alive, 0);
    EXPECT_EQ(rig.creatures.calls, std::vector<std::string>{"detach_all"});
    // Converting a float beyond the integer range is undefined in C++, so the result has to be
    // limited before the conversion. The huge and the infinite damage check this.
    EXPECT_EQ(creature_bleed_out_after(36000, -1e9f), bleed_out_damage_floor);
    EXPECT_EQ(creature_bleed_out_after(36000, -std::numeric_limits<float>::infinity()),
              bleed_out_damage_floor);
    // One point of damage costs 100 ticks: 1000 - 100 = 900.
    EXPECT_EQ(creature_bleed_out_after(1000, -1.0f), 900);
    // 200 - 5000 would be negative, but the timer comes back as it was: damage cannot push one
    // this low any further down, nor does it lift it.
    EXPECT_EQ(creature_bleed_out_after(200, -50.0f), 200);
}

// The same fatal hit on two kinds: the second-group creature skips the bleed-out with a timer of
// 0, while the other is left at the floor and enters the hurt state.
TEST(CreatureVitals, ASecondGroupCreatureKilledOutrightIsDeadAtOnceWithoutTheHurtState)
{
    struct death_case
    {
        std::int32_t kind;
        std::int32_t timer;
        bool hurt_state;
    };
    const death_case cases[] = {{kind_undead, 0, false}, {kind_predator, bleed_out_damage_floor, true}};
    for (const death_case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        creature_rig rig;
        c_scene_object_creature& creature = rig.add_creature(c.kind, {});
        creature.damage_amount = -1e9f;
        rig.step(creature);
        EXPECT_EQ(creature_rig::record_of(creature).pseudo_incapacitated_ticks, c.timer);
        EXPECT_EQ(creature.state == creature_state_panic, c.hurt_state);
    }
}

// Spoils a stored value, a second stored value and a rate at once, as a NaN in any term would
// spread through the health sum and remain there.
TEST(CreatureVitals, ValuesThatAreNotNumbersReadTheirLastGoodValue)
{
    creature_rig rig;
    c_scene_object_creature& creature = rig.add_creature(kind_predator, {});
    c_object_record& record = creature_rig::record_of(creature);
    const float health = record.pseudo_health;
    record.pseudo_health = std::numeric_limits<float>::quiet_NaN();
    record.pseudo_radiation = std::numeric_limits<float>::infinity();
    creature.health_rate = std::numeric_limits<float>::quiet_NaN();
    rig.step(creature);
    // An exact match with the value read before the damage shows that the last good health came
    // back, not some default. It also rules out NaN, which equals nothing.
    EXPECT_EQ(record.pseudo_health, health);
    EXPECT_TRUE(std::isfinite(record.pseudo_radiation));
    // Comparisons with NaN are false, so a test such as health > 0 would take the creature for
    // dead if the value were not repaired first.
    EXPECT_EQ(creature.alive, 1);
}

// The function gets only the creature, the switch and an id, so 77 need not belong to a record in
// the rig.
TEST(CreatureTick, TheWhistleMovesOnlyCreaturesThatObeyIt)
{
    creature_rig rig;
    c_scene_object_creature& dog = rig.add_creature(kind_dog, {});
    c_scene_object_creature& bear = rig.add_creature(kind_predator, {});
    dog.move_target = {5.0, 0.0, 5.0};
    // A leftover target and trail point are planted so that clearing them can be seen; otherwise
    // the dog could walk its old path before following the new target.
    dog.trail.push_back({});
    EXPECT_TRUE(creature_obey_whistle(dog, true, 77));
    EXPECT_EQ(dog.state, creature_state_follow_target);
    EXPECT_EQ(dog.target_id, 77);
    EXPECT_EQ(dog.move_target, vx_vec3d());
    EXPECT_TRUE(dog.trail.empty());
    // The same id is passed when the whistle releases the dog, yet target_id must end at -1 and
    // not at 77.
    EXPECT_TRUE(creature_obey_whistle(dog, false, 77));
    EXPECT_EQ(dog.state, creature_state_idle);
    EXPECT_EQ(dog.previous_state, creature_state_follow_target);
    EXPECT_EQ(dog.target_id, -1);
    // The false return tells the caller that the creature ignored the whistle, and its target must
    // be untouched.
    EXPECT_FALSE(creature_obey_whistle(bear, true, 77));
    EXPECT_EQ(bear.target_id, -1);
}

} // namespace
