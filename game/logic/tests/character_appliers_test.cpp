// The character appliers over the rig's world: seats, follow chains, damage and health, emotes,
// respawn, recovery, character data, death, handles, carried objects and animals; each assigning
// applier applied twice leaves the world as applying it once does.

#include "game/logic/character_damage.h"
#include "game/logic/tests/character_applier_rig.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/tests/clip_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

constexpr std::uint32_t rig_vehicle = applier_rig::vehicle;
const std::uint32_t label_event = c_event_logic_to_game_set_interactable_label::type_id;

// Checks that a seat event arriving before its vehicle is usable is kept in the record and carried
// out later by sync_character_attachments, not lost.
TEST(CharacterSeatAppliers, ALoadingVehicleKeepsTheSeatUntilItIsReady)
{
    applier_rig rig;
    c_scene_object_character& player = rig.add_character(0, 3);
    // No component has been placed yet, which is how the rig plays a vehicle that is still
    // loading: the record takes the seat at voxel (0, 1, 0), but there is nothing to sit in.
    rig.logic.character_events().apply_attach_character_to_seat(rig.events, player.logic_state.object_id,
                                                                rig_vehicle, 0, {0, 1, 0});
    EXPECT_TRUE(rig.record_of(player).attach_state.vehicle_seat.is_attached);
    EXPECT_FALSE(player.seat != nullptr);
    EXPECT_TRUE(rig.addons.calls.empty());

    // The vehicle is ready: the attachment step seats it once, with the callbacks.
    rig.place<c_scene_vehicle_component_seat>({0, 1, 0}, "helm");
    rig.logic.sync_character_attachments(rig.record_of(player), player, rig.events);
    // The second run must find the player already seated and do nothing; otherwise the operation
    // and the callbacks would be repeated each time the step runs.
    rig.logic.sync_character_attachments(rig.record_of(player), player, rig.events);
    EXPECT_TRUE(player.seat != nullptr);
    EXPECT_EQ(rig.ops.calls, (std::vector<std::string>{"sit_in_seat"}));
    // Two calls for one seating: player_sit for the peer and character_sit for the object id.
    EXPECT_EQ(rig.addons.calls.size(), 2u);
}

// Checks who is told about a seating and in what order, then that leaving clears both the
// character's seat and the record's place. The player has id 100 and the AI character 101.
TEST(CharacterSeatAppliers, SeatingRaisesTheCallbacksAndLeavingClearsTheSeat)
{
    applier_rig rig;
    auto& helm = rig.place<c_scene_vehicle_component_seat>({0, 1, 0}, "helm");
    c_scene_object_character& player = rig.add_character(0, 3);
    c_scene_object_character& ai = rig.add_character(1);
    rig.logic.character_events().apply_attach_character_to_seat(rig.events, player.logic_state.object_id,
                                                                rig_vehicle, 0, {0, 1, 0});
    EXPECT_TRUE(player.seat != nullptr);
    // Read from the component instead of written out as "helm", so the test does not depend on how
    // a display name is made from the definition's name.
    const std::string name(helm.get_display_name().view());
    EXPECT_EQ(
        rig.addons.calls,
        (std::vector<std::string>{"player_sit 3 40 " + name,
                                  "character_sit " + std::to_string(player.logic_state.object_id) + " 40"}));
    // Emptied so that the sit calls above cannot be mistaken for those of the steps below.
    rig.addons.calls.clear();
    // An AI character raises only the character callback; the seat is taken, so it is not seated.
    rig.logic.character_events().apply_attach_character_to_seat(rig.events, ai.logic_state.object_id,
                                                                rig_vehicle, 0, {0, 1, 0});

    rig.logic.character_events().apply_detach_character_from_seat(rig.events, player.logic_state.object_id);
    EXPECT_FALSE(player.seat != nullptr);
    EXPECT_FALSE(rig.record_of(player).attach_state.vehicle_seat.is_attached);
    // back() looks at the last call alone. It shows that the character callback closes the
    // leaving, as it does the seating, and that the player's id 100 is the one reported.
    EXPECT_EQ(rig.addons.calls.back(),
              "character_unsit " + std::to_string(player.logic_state.object_id) + " 40");
}

// Checks the links that make a follow chain: each leader's follower_id and each follower's
// leader_id must name each other, and a request that would turn the chain into a ring is refused
// without an event.
TEST(CharacterFollowAppliers, ChainsNeverCloseIntoALoop)
{
    struct follow_case
    {
        const char* name;
        // Leader and follower by index into the three characters; -1 for the same one.
        int leader;
        int follower;
        // Sets up earlier links; left empty when the characters start out free. The events it
        // queues are thrown away before the step under test.
        std::function<void(applier_rig&, std::vector<c_scene_object_character*>&)> before;
        // Whether the step must queue exactly one label event. A refused request queues none,
        // while a stop counts as a change and does.
        bool queues_label;
        std::function<void(std::vector<c_scene_object_character*>&)> check;
    };
    const std::vector<follow_case> cases = {
        {"leader is the follower",
         0,
         0,
         {},
         false,
         [](auto& c) { EXPECT_EQ(c[0]->attach_mode, e_character_attach_mode::attach_none); }},
        {"a free follower joins behind the leader",
         0,
         1,
         {},
         true,
         [](auto& c)
         {
             // Both ends are checked, since a link written on one side only would leave a chain
             // that can be walked in one direction but not undone from the other.
             EXPECT_EQ(c[1]->attach_mode, e_character_attach_mode::attach_following);
             EXPECT_EQ(c[1]->logic_state.leader_id, c[0]->logic_state.object_id);
             EXPECT_EQ(c[0]->logic_state.follower_id, c[1]->logic_state.object_id);
         }},
        {"a following follower stops and the label still goes out", 0, 1,
         [](applier_rig& rig, auto& c)
         {
             // The same pair is sent twice, here and in the step under test. The second request
             // works as a switch: it ends the following instead of renewing it.
             rig.logic.character_events().apply_character_follow_character(
                 rig.events, c[0]->logic_state.object_id, c[1]->logic_state.object_id);
         },
         true,
         [](auto& c)
         {
             // Stopping has to clear the leader's side as well, or the leader would keep naming a
             // follower that has gone free.
             EXPECT_EQ(c[1]->attach_mode, e_character_attach_mode::attach_none);
             EXPECT_EQ(c[0]->logic_state.follower_id, 0u);
         }},
        {"a leader already behind the follower would close a loop", 1, 0,
         [](applier_rig& rig, auto& c)
         {
             // 0 leads 1, 1 leads 2; 2 asking to lead 0 is refused further down.
             rig.logic.character_events().apply_character_follow_character(
                 rig.events, c[0]->logic_state.object_id, c[1]->logic_state.object_id);
             rig.logic.character_events().apply_character_follow_character(
                 rig.events, c[1]->logic_state.object_id, c[2]->logic_state.object_id);
         },
         false, [](auto& c) { EXPECT_EQ(c[0]->attach_mode, e_character_attach_mode::attach_none); }},
        {"a new follower takes over the leader's old follower", 0, 2,
         [](applier_rig& rig, auto& c)
         {
             // With ids 100, 101 and 102, this makes 101 follow 100. When 102 then joins behind
             // 100 it is put in between, and the chain becomes 100, 102, 101.
             rig.logic.character_events().apply_character_follow_character(
                 rig.events, c[0]->logic_state.object_id, c[1]->logic_state.object_id);
         },
         true,
         [](auto& c)
         {
             // All the links that change when a follower is put in between: the leader names the
             // newcomer, the newcomer names the old follower, and the old follower now has the
             // newcomer as its leader.
             EXPECT_EQ(c[0]->logic_state.follower_id, c[2]->logic_state.object_id);
             EXPECT_EQ(c[2]->logic_state.follower_id, c[1]->logic_state.object_id);
             EXPECT_EQ(c[1]->logic_state.leader_id, c[2]->logic_state.object_id);
         }},
    };
    for (const follow_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        applier_rig rig;
        // A braced list is evaluated from left to right, so the ids are 100, 101 and 102 in index
        // order. The pointers stay good because the rig keeps its characters in a deque.
        std::vector<c_scene_object_character*> c = {&rig.add_character(0, 1), &rig.add_character(1),
                                                    &rig.add_character(1)};
        if (test.before)
            test.before(rig, c);
        (void)rig.drain_events();
        // The indices 1 and 0 only mark this case. The request really sent is for 2 to lead 0,
        // which is the one that would close the ring of 0, 1 and 2.
        const bool loop_case = test.leader == 1 && test.follower == 0;
        if (loop_case)
            rig.logic.character_events().apply_character_follow_character(
                rig.events, c[2]->logic_state.object_id, c[0]->logic_state.object_id);
        else
            rig.logic.character_events().apply_character_follow_character(
                rig.events, c[test.leader]->logic_state.object_id, c[test.follower]->logic_state.object_id);
        // Compares the whole list, so a second label or an event of another type fails as well as
        // a missing one.
        EXPECT_EQ(rig.drain_events(),
                  test.queues_label ? std::vector<std::uint32_t>{label_event} : std::vector<std::uint32_t>{});
        test.check(c);
    }
}

// Checks how the worn vest and the two hit flags scale a hit of 10 on the local player of a
// client. The result waits in hit_damage, and health stays at 100 until something else takes it
// off.
TEST(CharacterDamageAppliers, VestsFlagsAndSwitches)
{
    struct damage_case
    {
        const char* name;
        std::int32_t vest;
        bool flag_1;
        bool flag_2;
        bool player_damage;
        // Expected hit_damage after a hit of 10. Vest 74 gives a factor of 2 with flag 1 alone but
        // 0.2 with flag 2 alone, so 20 and 2; vest 78 with flag 1 gives 0.5 and so 5; no vest with
        // both flags gives 3 and so 30.
        float pending;
    };
    const damage_case cases[] = {
        {"vest 74, flag 1 only: twice", 74, true, false, true, 20.0f},
        {"vest 78, flag 1 only: half", 78, true, false, true, 5.0f},
        {"vest 74, flag 2 only", 74, false, true, true, 2.0f},
        {"no vest, both flags", 0, true, true, true, 30.0f},
        {"player damage off: nothing", 74, true, false, false, 0.0f},
    };
    for (const damage_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        applier_rig rig(logic_role{false, false});
        c_scene_object_character& player = rig.add_character(0, 2, true);
        // Has to come after the rig is built, since its constructor turns this switch on.
        game_settings_difficulty().player_damage = test.player_damage;
        // Slot 10 is where the applier looks for the vest; an item of 0 there means none is worn.
        rig.record_of(player).inventory_data.slots[10].item = test.vest;
        rig.logic.character_events().apply_damage_character(player.logic_state.object_id, 10.0f, false,
                                                            test.flag_1, test.flag_2, {}, {0, 1, 0});
        EXPECT_FLOAT_EQ(player.logic_state.hit_damage, test.pending);
        // With player damage off the hit is dropped as a whole: no burst is counted either, not
        // just no damage.
        EXPECT_EQ(player.logic_state.blood_bursts, test.player_damage ? 1u : 0u);
        EXPECT_FLOAT_EQ(rig.record_of(player).pseudo_health, 100.0f);
    }
}

// Checks that a hit changes health only in the process that simulates the character, so that two
// processes do not both take it off.
TEST(CharacterDamageAppliers, OnlyTheSimulatingProcessTakesTheHit)
{
    // A remote player's client owns its health; this client shows the burst only.
    applier_rig rig(logic_role{false, false});
    c_scene_object_character& remote = rig.add_character(0, 5);
    rig.logic.character_events().apply_damage_character(remote.logic_state.object_id, 40.0f, true, false,
                                                        false, {}, {0, 1, 0});
    EXPECT_FLOAT_EQ(rig.record_of(remote).pseudo_health, 100.0f);
    // The authority takes an AI character's direct hit.
    applier_rig authority;
    c_scene_object_character& ai = authority.add_character(1);
    authority.logic.character_events().apply_damage_character(ai.logic_state.object_id, 40.0f, true, false,
                                                              false, {}, {0, 1, 0});
    // A direct hit is taken off at once, 100 - 40 = 60, with no wait in hit_damage. No vest is
    // worn, so the amount is not scaled.
    EXPECT_FLOAT_EQ(authority.record_of(ai).pseudo_health, 60.0f);
    EXPECT_EQ(ai.logic_state.blood_bursts, 0u);
}

// Checks the helper functions on their own, without a rig: how strong a burst is for a given
// damage and size, when one is shown at all, and the vest factors the damage cases above leave
// out.
TEST(CharacterDamageAppliers, BurstStrengthAndVestTable)
{
    // The results fit (damage - 1) / (50 * size - 1), held between 0 and 1. For size 1 that is 0 /
    // 49 = 0, then 24.5 / 49 = 0.5, and 499 / 49 is cut to 1.
    EXPECT_FLOAT_EQ(damage_effect_strength(1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(damage_effect_strength(25.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(damage_effect_strength(500.0f, 1.0f), 1.0f);
    // A size of 1/50 divides by zero: no burst rather than a non-number.
    EXPECT_FLOAT_EQ(damage_effect_strength(10.0f, 0.02f), 0.0f);
    // Damage 30 at size 1 has a strength of about 0.59, so strength is not what stops the first
    // two. One is stopped by the flag, the other by the count of 2, while a count of 1 still lets
    // a burst through.
    EXPECT_FALSE(emit_damage_effect(30.0f, 1.0f, true, 0));
    EXPECT_FALSE(emit_damage_effect(30.0f, 1.0f, false, 2));
    EXPECT_TRUE(emit_damage_effect(30.0f, 1.0f, false, 1));
    // Flag 1 alone raises a hit to three times for vest 76. With neither flag, vest 77 lets 0.6 of
    // a hit through, and item 79 changes nothing.
    EXPECT_FLOAT_EQ(vest_damage_multiplier(76, true, false), 3.0f);
    EXPECT_FLOAT_EQ(vest_damage_multiplier(77, false, false), 0.6f);
    EXPECT_FLOAT_EQ(vest_damage_multiplier(79, false, false), 1.0f);
}

// Checks that a health message is ignored for the character this client simulates and taken for
// others, then that emote indices pick the right animation and an ended salute passes into its
// idle.
TEST(CharacterHealthAppliers, SyncAndEmotes)
{
    applier_rig rig(logic_role{false, false});
    c_scene_object_character& local = rig.add_character(0, 2, true);
    c_scene_object_character& remote = rig.add_character(0, 5);
    rig.logic.character_events().apply_sync_character_health(local.logic_state.object_id, true, 3.0f, 100,
                                                             50.0f, 20.0f);
    // The message said 3, but the local player's own health wins. Taking the older value from
    // outside would undo what this client has worked out since.
    EXPECT_FLOAT_EQ(rig.record_of(local).pseudo_health, 100.0f);

    // Makes the remote character dead in both senses, no health and a running ragdoll, so that a
    // message with positive health has to bring it back to its feet as well as set the number.
    rig.record_of(remote).pseudo_health = 0.0f;
    remote.ragdoll_started = 1;
    rig.logic.character_events().apply_sync_character_health(remote.logic_state.object_id, true, 30.0f, 36000,
                                                             50.0f, 20.0f);
    EXPECT_EQ(remote.ragdoll_started, 0);
    EXPECT_FLOAT_EQ(rig.record_of(remote).pseudo_health, 30.0f);
    EXPECT_FLOAT_EQ(rig.record_of(remote).pseudo_oxygen, 50.0f);
    EXPECT_FLOAT_EQ(rig.record_of(remote).pseudo_temp, 20.0f);
    EXPECT_TRUE(rig.record_of(remote).pseudo_damaged);
    // Not a number: ignored.
    rig.logic.character_events().apply_sync_character_health(remote.logic_state.object_id, false,
                                                             std::nanf(""), 1, 1.0f, 1.0f);
    // The message is dropped as a whole and the 30 from the last good one stays. A NaN let in here
    // would spread through later health sums.
    EXPECT_FLOAT_EQ(rig.record_of(remote).pseudo_health, 30.0f);

    // Before the controller has clips an emote plays nothing.
    rig.logic.character_events().apply_play_emote_index(rig.session, 5, 3);
    EXPECT_EQ(remote.animation_controller.action, nullptr);

    c_skinned_mesh_instance mesh;
    build_clip_mesh(mesh, character_clip_names());
    c_animation_controller& animation = remote.animation_controller;
    // The emote slots are filled by init, so it must run before the table below copies their
    // pointers.
    animation.init(mesh, 1.0f);
    // Indices 1 to 8 each have an emote of their own. Others fall back to the wave, as 0, 9 and -5
    // show on both sides of the range, so a bad index from the network never reads outside the
    // set.
    const std::pair<std::int32_t, const animation_slot*> emotes[] = {
        {0, animation.emote_wave},       {9, animation.emote_wave},
        {-5, animation.emote_wave},      {1, animation.emote_yes},
        {2, animation.emote_no},         {3, animation.emote_salute},
        {4, animation.emote_point},      {5, animation.emote_point_aggressive},
        {6, animation.emote_facepalm},   {7, animation.emote_crash},
        {8, animation.dance_loop_action}};
    for (const auto& [index, slot] : emotes)
    {
        rig.logic.character_events().apply_play_emote_index(rig.session, 5, index);
        EXPECT_EQ(animation.action, slot) << index;
        // Checks the clip really playing as well as the chosen slot, since a slot could be set
        // without its clip being started.
        EXPECT_EQ(animation.current_animation(), mesh.find_clip(slot->name.view())) << index;
    }
    // The salute ends in its idle.
    rig.logic.character_events().apply_play_emote_index(rig.session, 5, 3);
    // 62 updates are enough to run past the end of the salute clip in this mesh; a longer clip
    // would need more.
    for (int tick = 0; tick < 62; ++tick)
        animation.update({});
    // With the action finished, the pointer goes back to null and the salute's idle becomes the
    // current animation, not the usual standing one.
    EXPECT_EQ(animation.action, nullptr);
    EXPECT_EQ(animation.current, animation.salute_idle);
    EXPECT_EQ(animation.current_animation(), mesh.find_clip("salute_idle"));
}

// Checks that a respawn moves the character of any known peer, but only the process that owns the
// player resets its health and reports it to the server.
TEST(CharacterRespawnAppliers, TheLocalPeerAsksForItsHealthAnotherIsMoved)
{
    applier_rig rig(logic_role{false, false});
    c_scene_object_character& local = rig.add_character(0, 2, true);
    c_scene_object_character& remote = rig.add_character(0, 5);
    for (c_scene_object_character* character : {&local, &remote})
    {
        c_object_record& record = rig.record_of(*character);
        // Both start dead, cold and irradiated, so each value that a respawn must restore differs
        // from its healthy figure.
        record.pseudo_health = 0.0f;
        record.pseudo_temp = 2.0f;
        record.pseudo_radiation = 40.0f;
        record.pseudo_incapacitated_ticks = 0;
        character->ragdoll_started = 1;
    }
    rig.logic.character_events().apply_respawn_character(rig.session, rig.events, 5, {10.0, 20.0, 30.0});
    // Another peer's respawn sends nothing: that peer's own client makes the request, and one sent
    // from here would be a duplicate.
    EXPECT_TRUE(rig.world.requests.empty());
    EXPECT_EQ(remote.position(), vx_vec3d(10.0, 20.0, 30.0));
    EXPECT_EQ(remote.ragdoll_started, 0);

    rig.logic.character_events().apply_respawn_character(rig.session, rig.events, 2, {1.0, 2.0, 3.0});
    EXPECT_EQ(local.position(), vx_vec3d(1.0, 2.0, 3.0));
    // ASSERT stops the test if the type or count is wrong; the cast and the access to requests[0]
    // below rely on both.
    ASSERT_EQ(rig.request_types(), (std::vector<std::uint32_t>{55}));
    const auto& sync =
        static_cast<const c_client_to_server_request_sync_character_health&>(*rig.world.requests[0]);
    EXPECT_EQ(sync.character_id, local.logic_state.object_id);
    // The request carries the restored values, not the dead ones set above: health from 0 to 100,
    // ticks from 0 to 36000 and temperature from 2 to 15.
    EXPECT_FLOAT_EQ(sync.health, 100.0f);
    EXPECT_EQ(sync.value, 36000u);
    EXPECT_FLOAT_EQ(sync.value_a, 100.0f);
    EXPECT_FLOAT_EQ(sync.value_b, 15.0f);
    EXPECT_FLOAT_EQ(rig.record_of(local).pseudo_radiation, 0.0f);
    // An unknown peer changes nothing.
    rig.logic.character_events().apply_respawn_character(rig.session, rig.events, 77, {0.0, 0.0, 0.0});
    // Still the one request of the local respawn, since request_types does not empty the list.
    EXPECT_EQ(rig.request_types().size(), 1u);
}

// Checks a revive in and out of a seat on a client: ragdoll and death screen end, health and ticks
// are set again, and the character is either back in its seat or moved up clear of the ground.
TEST(CharacterRecoverAppliers, ReviveReseatsAndFades)
{
    struct revive_case
    {
        const char* name;
        bool seated;
        // Incapacitated ticks left at the moment of the revive. The case with 300 fades and the
        // one with 301 does not.
        std::int32_t ticks;
        bool fades;
    };
    const revive_case cases[] = {
        {"seated, 300 ticks: seated again, fading", true, 300, true},
        {"free, 301 ticks: placed above, no fade", false, 301, false},
    };
    for (const revive_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        applier_rig rig(logic_role{false, false});
        rig.place<c_scene_vehicle_component_seat>({0, 1, 0});
        c_scene_object_character& local = rig.add_character(0, 2, true);
        // Seated while still healthy, before the death values are written, as a character would be
        // when it dies in its seat.
        if (test.seated)
            rig.logic.character_events().apply_attach_character_to_seat(
                rig.events, local.logic_state.object_id, rig_vehicle, 0, {0, 1, 0});
        c_object_record& record = rig.record_of(local);
        record.pseudo_health = 0.0f;
        record.pseudo_incapacitated_ticks = test.ticks;
        local.ragdoll_started = 1;
        // Turned on by hand, so that the check further down shows the revive switching it off and
        // not just finding it off.
        rig.logic.presentation().state().is_death_screen = true;
        (void)rig.drain_events();
        rig.logic.character_events().apply_recover_character(rig.events, local.logic_state.object_id, 5.0f,
                                                             true);
        EXPECT_EQ(local.ragdoll_started, 0);
        EXPECT_EQ(local.seat != nullptr, test.seated);
        // A revive ends at 10, not at the 5 passed in, and the ticks start again at the full
        // 36000.
        EXPECT_FLOAT_EQ(record.pseudo_health, 10.0f);
        EXPECT_EQ(record.pseudo_incapacitated_ticks, 36000);
        EXPECT_EQ(rig.logic.presentation().state().is_fading, test.fades);
        EXPECT_FALSE(rig.logic.presentation().state().is_death_screen);
        if (!test.seated)
        {
            // The character started at height 0 and is placed 0.8 above it. One put back in a seat
            // is not moved this way.
            EXPECT_DOUBLE_EQ(local.position().y, 0.8);
        }
    }
}

// Checks healing without a revive: the amount is gathered in pseudo_health_factor by the process
// that simulates the character, and the remote one stays at 0 so that its healing is not counted
// twice.
TEST(CharacterRecoverAppliers, PendingHealingOnlyWhereSimulated)
{
    applier_rig rig(logic_role{false, false});
    c_scene_object_character& local = rig.add_character(0, 2, true);
    c_scene_object_character& remote = rig.add_character(0, 5);
    rig.logic.character_events().apply_recover_character(rig.events, local.logic_state.object_id, 5.0f,
                                                         false);
    rig.logic.character_events().apply_recover_character(rig.events, remote.logic_state.object_id, 5.0f,
                                                         false);
    EXPECT_FLOAT_EQ(rig.record_of(local).pseudo_health_factor, 5.0f);
    EXPECT_FLOAT_EQ(rig.record_of(remote).pseudo_health_factor, 0.0f);
}

// Walks one player and one AI character through a series of events on the authority. The steps
// share state: each grab needs the hand left empty by the release before it.
TEST(CharacterDataAppliers, DataKillHandlesPickupAndThrow)
{
    applier_rig rig;
    c_scene_object_character& player = rig.add_character(0, 3);
    c_scene_object_character& ai = rig.add_character(1);
    // A player's record never becomes an AI character.
    rig.logic.character_events().apply_set_character_data(player.logic_state.object_id, 70.0f, true, true);
    EXPECT_EQ(rig.record_of(player).char_type, 0);
    EXPECT_FLOAT_EQ(rig.record_of(player).pseudo_health, 70.0f);
    // Type 2 frees it from everything.
    ai.attach_mode = e_character_attach_mode::attach_seated;
    rig.logic.character_events().apply_set_character_data(ai.logic_state.object_id, 50.0f, false, false);
    EXPECT_EQ(rig.record_of(ai).char_type, 2);
    EXPECT_EQ(ai.attach_mode, e_character_attach_mode::attach_none);

    rig.logic.character_events().set_spawn_menu_state(2);
    // Given a value other than the one a reset would leave, so that an unwanted reset by the kill
    // would be seen.
    rig.logic.inventory().set_wardrobe_mode(3);
    rig.logic.character_events().apply_kill_character(player.logic_state.object_id);
    EXPECT_EQ(player.ragdoll_started, 1);
    EXPECT_FLOAT_EQ(rig.record_of(player).pseudo_health, 0.0f);
    // Not the local player's: the wardrobe stays.
    EXPECT_EQ(rig.logic.inventory().wardrobe_mode(), 3);

    // A held grab of a coupling connector keeps it trying for 120 ticks.
    auto& connector = rig.place<c_scene_vehicle_component_connector>({2, 0, 0});
    connector.definition->flags = 0x100000;
    // The first flag picks the hand, false for the left, and the other two ask to hold and to keep
    // the grip closed. The character is found through peer 3, not through its object id.
    rig.logic.character_events().apply_attach_to_handle(rig.session, 3, rig_vehicle, 0, {2, 0, 0}, false,
                                                        true, true);
    EXPECT_EQ(connector.release_timer, 120u);
    EXPECT_TRUE(player.held_handle(0) != nullptr);
    EXPECT_TRUE(player.logic_state.hold_grips[0]);
    // The same hand and voxel with both flags off is a release; the character's handle and the
    // record's place must be cleared together.
    rig.logic.character_events().apply_attach_to_handle(rig.session, 3, rig_vehicle, 0, {2, 0, 0}, false,
                                                        false, false);
    EXPECT_FALSE(player.held_handle(0) != nullptr);
    EXPECT_FALSE(rig.record_of(player).attach_state.vehicle_handle_left.is_attached);
    // Rails and carriages are never held, whatever the event says.
    for (const std::int32_t kind : {5, 6})
    {
        // Kinds 5 and 6 go to voxels 8 and 9, away from the connector at 2, so each grab can only
        // find the piece meant for it.
        auto& piece = rig.place<c_scene_vehicle_component_connector>({3 + kind, 0, 0});
        piece.definition->connector_type = kind;
        rig.logic.character_events().apply_attach_to_handle(rig.session, 3, rig_vehicle, 0, {3 + kind, 0, 0},
                                                            false, true, true);
        EXPECT_FALSE(player.held_handle(0) != nullptr) << kind;
        // The record must stay empty too; if it kept the place, a later attachment step could
        // still try to make the hold.
        EXPECT_FALSE(rig.record_of(player).attach_state.vehicle_handle_left.is_attached) << kind;
        // A refused grab must not start the coupling either, so the timer that went to 120 above
        // stays at 0 here.
        EXPECT_EQ(piece.release_timer, 0u);
    }

    // The third record in this rig, so its id is 102. Any nonzero id would do, as 0 in
    // carried_object_id means empty hands.
    c_object_record& crate = rig.add_object(dynamic_object_type_crate);
    rig.logic.character_events().apply_pickup_movable_object(ai.logic_state.object_id, crate.id, true);
    EXPECT_EQ(ai.logic_state.carried_object_id, crate.id);
    rig.logic.character_events().apply_pickup_movable_object(ai.logic_state.object_id, crate.id, false);
    EXPECT_EQ(ai.logic_state.carried_object_id, 0u);
    // Letting go through this event counts as a throw. The fake leaves the same state for a plain
    // drop, so the recorded words are the only place where that shows.
    EXPECT_EQ(rig.ops.calls.back(), "drop thrown");
    rig.logic.character_events().apply_set_throwing(rig.session, 3, true);
    EXPECT_TRUE(player.is_throwing);
}

// Checks which animals can drag a character, what damage rate a hold brings, and where the
// character is put when let go. Animals and creatures use separate id fields.
TEST(CharacterAnimalAppliers, TowHoldAndDropPoint)
{
    applier_rig rig;
    c_scene_object_character& player = rig.add_character(0, 3);
    c_object_record& shark = rig.add_object(dynamic_object_type_animal);
    shark.animal_type = 0;
    shark.animal_scale = 12.0f;
    // Type 0 at scale 12 is refused, so the request leaves no holder behind even though both ids
    // are known.
    rig.logic.character_events().apply_set_animal_dragging(shark.id, player.logic_state.object_id, true);
    EXPECT_EQ(player.logic_state.held_by_animal_id, 0u);

    c_object_record& dog = rig.add_object(dynamic_object_type_animal);
    dog.animal_scale = 1.0f;
    rig.logic.character_events().apply_set_animal_dragging(dog.id, player.logic_state.object_id, true);
    EXPECT_EQ(player.logic_state.held_by_animal_id, dog.id);
    // Set by the hold itself. The release below does not clear it, which is why the creature's
    // hold later still finds the same figure.
    EXPECT_FLOAT_EQ(player.logic_state.hit_damage_rate, -1200.0f);
    rig.logic.character_events().apply_set_animal_dragging(dog.id, player.logic_state.object_id, false);
    EXPECT_EQ(player.logic_state.held_by_animal_id, 0u);

    c_object_record& creature = rig.add_object(dynamic_object_type_creature);
    player.set_position({5.0, 10.0, 5.0});
    // Installed after the dog's release, so its checks apply to the creature's steps. The ray runs
    // from 0.8 above the player's height of 10 to 0.8 below it, 10.8 down to 9.2.
    rig.world.ray_hit = [](const vx_vec3d& from, const vx_vec3d& to) -> std::optional<vx_vec3d>
    {
        EXPECT_DOUBLE_EQ(from.y, 10.8);
        EXPECT_DOUBLE_EQ(to.y, 9.2);
        return vx_vec3d(5.0, 9.5, 5.0);
    };
    rig.logic.character_events().apply_set_animal_dragging(creature.id, player.logic_state.object_id, true);
    EXPECT_EQ(player.logic_state.held_by_creature_id, creature.id);
    EXPECT_FLOAT_EQ(player.logic_state.hit_damage_rate, -1200.0f); // unchanged by a creature
    rig.logic.character_events().apply_set_animal_dragging(creature.id, player.logic_state.object_id, false);
    EXPECT_EQ(player.logic_state.held_by_creature_id, 0u);
    // The ray met the ground at 9.5, and the character is set 0.8 above that: 10.3, not the 10 it
    // was held at.
    EXPECT_DOUBLE_EQ(player.position().y, 10.3);
}

// The assigning appliers, each applied once and then again: the second leaves the world as the
// first did and sends nothing more.
TEST(CharacterAppliersTwice, AssigningAppliersAreIdempotent)
{
    using step = std::function<void(applier_rig&, c_scene_object_character&, c_scene_object_character&)>;
    // setup brings the rig to the state the event needs and runs once; apply is the event under
    // test and runs twice. An empty setup means a fresh rig will do.
    struct twice_case
    {
        const char* name;
        step setup;
        step apply;
    };
    // Used both as an event under test and as the setup for leaving the seat, so the two cases are
    // sure to mean the same seat.
    const step seat = [](auto& rig, auto& p, auto&)
    {
        rig.logic.character_events().apply_attach_character_to_seat(rig.events, p.logic_state.object_id,
                                                                    rig_vehicle, 0, {0, 1, 0});
    };
    const step ladder = [](auto& rig, auto& p, auto&)
    {
        rig.logic.character_events().apply_attach_character_to_ladder(p.logic_state.object_id, rig_vehicle, 0,
                                                                      {0, 3, 0}, -1);
    };
    const std::vector<twice_case> cases = {
        {"seat", {}, seat},
        {"unseat", seat,
         [](auto& rig, auto& p, auto&) {
             rig.logic.character_events().apply_detach_character_from_seat(rig.events,
                                                                           p.logic_state.object_id);
         }},
        {"vehicle ladder", {}, ladder},
        {"ladder exit", ladder,
         [](auto& rig, auto& p, auto&) {
             rig.logic.character_events().apply_detach_character_from_ladder(p.logic_state.object_id,
                                                                             {0, 10, 0});
         }},
        {"handle",
         {},
         [](auto& rig, auto&, auto&)
         {
             // The first flag is true here, so this is the right hand, where the longer test above
             // uses the left.
             rig.logic.character_events().apply_attach_to_handle(rig.session, 3, rig_vehicle, 0, {1, 0, 0},
                                                                 true, true, true);
         }},
        {"handle let go",
         [](auto& rig, auto&, auto&)
         {
             rig.logic.character_events().apply_attach_to_handle(rig.session, 3, rig_vehicle, 0, {1, 0, 0},
                                                                 true, true, true);
         },
         [](auto& rig, auto&, auto&)
         {
             rig.logic.character_events().apply_attach_to_handle(rig.session, 3, rig_vehicle, 0, {1, 0, 0},
                                                                 true, false, false);
         }},
        {"carry",
         {},
         [](auto& rig, auto& p, auto& a)
         {
             rig.logic.character_events().apply_attach_character_to_character(
                 rig.events, p.logic_state.object_id, a.logic_state.object_id);
         }},
        {"throwing",
         {},
         [](auto& rig, auto&, auto&)
         { rig.logic.character_events().apply_set_throwing(rig.session, 3, true); }},
        {"parachute",
         {},
         [](auto& rig, auto&, auto&)
         { rig.logic.character_events().apply_set_parachute_open(rig.session, 3, true); }},
        {"character data",
         {},
         [](auto& rig, auto&, auto& a) {
             rig.logic.character_events().apply_set_character_data(a.logic_state.object_id, 40.0f, false,
                                                                   false);
         }},
        {"emote",
         {},
         [](auto& rig, auto&, auto&)
         { rig.logic.character_events().apply_play_emote_index(rig.session, 3, 2); }},
        {"kill",
         {},
         [](auto& rig, auto&, auto& a)
         { rig.logic.character_events().apply_kill_character(a.logic_state.object_id); }},
        {"revive",
         [](auto& rig, auto&, auto& a)
         {
             // Gives the first revive something to do. The second then meets a living character
             // and must not start the recovery over.
             rig.record_of(a).pseudo_health = 0.0f;
             rig.record_of(a).pseudo_incapacitated_ticks = 500;
         },
         [](auto& rig, auto&, auto& a) {
             rig.logic.character_events().apply_recover_character(rig.events, a.logic_state.object_id, 0.0f,
                                                                  true);
         }},
        {"health sync",
         {},
         [](auto& rig, auto&, auto& a)
         {
             // The values are absolute, not amounts to add, so a repeated message lands on the
             // same state.
             rig.logic.character_events().apply_sync_character_health(a.logic_state.object_id, true, 20.0f,
                                                                      36000, 80.0f, 12.0f);
         }},
        {"respawn",
         {},
         [](auto& rig, auto&, auto&) {
             rig.logic.character_events().apply_respawn_character(rig.session, rig.events, 3,
                                                                  {4.0, 5.0, 6.0});
         }},
        {"animal hold",
         {},
         [](auto& rig, auto& p, auto&)
         {
             // The loop below adds the dog before any character, so the first record is the animal
             // that does the dragging.
             rig.logic.character_events().apply_set_animal_dragging(rig.records.front().id,
                                                                    p.logic_state.object_id, true);
         }},
        {"animal release",
         [](auto& rig, auto& p, auto&)
         {
             rig.logic.character_events().apply_set_animal_dragging(rig.records.front().id,
                                                                    p.logic_state.object_id, true);
         },
         [](auto& rig, auto& p, auto&)
         {
             rig.logic.character_events().apply_set_animal_dragging(rig.records.front().id,
                                                                    p.logic_state.object_id, false);
         }},
    };
    for (const twice_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        applier_rig rig;
        c_object_record& dog = rig.add_object(dynamic_object_type_animal);
        dog.animal_scale = 1.0f;
        // The three parts stand at the voxels named in the cases above: seat (0, 1, 0), ladder (0,
        // 3, 0) and handle (1, 0, 0). Moving one means changing both places.
        rig.place<c_scene_vehicle_component_seat>({0, 1, 0});
        rig.place<c_scene_vehicle_component_ladder>({0, 3, 0});
        rig.place<c_scene_vehicle_component_handle>({1, 0, 0});
        c_scene_object_character& player = rig.add_character(0, 3);
        c_scene_object_character& ai = rig.add_character(1);
        if (test.setup)
            test.setup(rig, player, ai);
        test.apply(rig, player, ai);
        const std::string once = rig.snapshot();
        // The counts catch a repeat that leaves no trace in the state, such as a request sent
        // twice or a second sit callback for a seat already taken.
        const std::size_t requests = rig.world.requests.size();
        const std::size_t ops = rig.ops.calls.size();
        const std::size_t callbacks = rig.addons.calls.size();
        // Nothing is reset between the two runs; the second meets just what the first left behind.
        test.apply(rig, player, ai);
        EXPECT_EQ(rig.snapshot(), once);
        EXPECT_EQ(rig.world.requests.size(), requests);
        EXPECT_EQ(rig.ops.calls.size(), ops);
        EXPECT_EQ(rig.addons.calls.size(), callbacks);
    }
}

// Checks that bad input is turned away before anything is written: ids, peers and a body that do
// not exist, and NaN or infinite numbers in each kind of argument. One snapshot covers all of it,
// so the order of the calls does not matter.
TEST(CharacterAppliersInput, UnknownIdsAndNonFiniteValuesChangeNothing)
{
    applier_rig rig;
    rig.place<c_scene_vehicle_component_seat>({0, 1, 0});
    c_scene_object_character& player = rig.add_character(0, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string before = rig.snapshot();
    rig.logic.character_events().apply_attach_character_to_seat(rig.events, 9999, rig_vehicle, 0, {0, 1, 0});
    // Known character and vehicle, but the rig's parts are all on body 0, so body 7 has no seat to
    // offer.
    rig.logic.character_events().apply_attach_character_to_seat(rig.events, player.logic_state.object_id,
                                                                rig_vehicle, 7, {0, 1, 0});
    rig.logic.character_events().apply_detach_character_from_ladder(player.logic_state.object_id,
                                                                    {nan, 0, 0});
    rig.logic.character_events().apply_damage_character(player.logic_state.object_id, nan, true, false, false,
                                                        {}, {});
    // The damage is a good number this time and only the vector is bad, which shows that each
    // argument is checked for itself.
    rig.logic.character_events().apply_damage_character(player.logic_state.object_id, 5.0f, true, false,
                                                        false, {nan, 0, 0}, {});
    // Infinity is tested as well as NaN, because a test for NaN alone would let it through and
    // health could never come back to a finite value.
    rig.logic.character_events().apply_recover_character(rig.events, player.logic_state.object_id,
                                                         std::numeric_limits<float>::infinity(), false);
    rig.logic.character_events().apply_respawn_character(rig.session, rig.events, 3,
                                                         {0.0, std::nan(""), 0.0});
    rig.logic.character_events().apply_set_character_data(player.logic_state.object_id, nan, false, false);
    rig.logic.character_events().apply_play_emote_index(rig.session, 99, 3);
    // Ids in the rig start at 100, so 0 belongs to no one.
    rig.logic.character_events().apply_kill_character(0);
    // The body index 7 does not exist: the seat is remembered for a later try, nothing else.
    rig.record_of(player).attach_state.vehicle_seat = {};
    EXPECT_EQ(rig.snapshot(), before);
    EXPECT_TRUE(rig.world.requests.empty());
}

} // namespace
