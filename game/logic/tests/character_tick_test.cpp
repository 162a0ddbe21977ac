// The character step over the fake world: who simulates what, ladder ends, presence zones, the
// bleed-out timer, the parachute and the shared sync countdown.

#include "engine/core/math/vx_mat.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/scene/character_attachment_ops.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace
{

// Records the physics-side operations by name; changes only what a test reads.
class recording_attachment_ops final : public character_attachment_ops
{
public:
    bool sit_in_seat(c_object_record&, c_scene_object_character& character,
                     c_scene_vehicle_component_seat& seat, const c_vehicle_attachment&) override
    {
        calls.push_back("sit_in_seat");
        character.seat = &seat;
        return true;
    }
    void leave_seat(c_object_record&, c_scene_object_character& character) override
    {
        calls.push_back("leave_seat");
        character.seat = nullptr;
    }
    // The ladder, object, index and attachment passed in are dropped; the character gets the one
    // segment owned by this recorder. Characters attached this way share it, and their pointers
    // hold only while the recorder lives.
    void attach_to_ladder(c_object_record&, c_scene_object_character& character,
                          c_scene_vehicle_component_ladder*, c_scene_object*, std::int32_t,
                          const c_vehicle_attachment&) override
    {
        calls.push_back("attach_to_ladder");
        character.ladder = &climbed;
    }
    void detach_from_ladder(c_object_record&, c_scene_object_character& character, const vx_vec3&) override
    {
        calls.push_back("detach_from_ladder");
        character.ladder = nullptr;
    }
    void grab_handle(c_object_record&, c_scene_object_character&, std::uint32_t,
                     c_scene_vehicle_component_base&, const c_vehicle_attachment&) override
    {
        calls.push_back("grab_handle");
    }
    void release_handle(c_object_record&, c_scene_object_character&, std::uint32_t) override
    {
        calls.push_back("release_handle");
    }
    void carry(c_object_record&, c_scene_object_character&, c_object_record&) override
    {
        calls.push_back("carry");
    }
    void drop_held_object(c_object_record&, c_scene_object_character&, bool) override
    {
        calls.push_back("drop");
    }
    void hold_character(c_object_record&, c_object_record&, c_scene_object_character&, bool) override
    {
        calls.push_back("hold_character");
    }
    void release_character(c_object_record&, c_scene_object_character&, bool) override
    {
        calls.push_back("release_character");
    }
    void detach_all(c_object_record&, c_scene_object_character&) override { calls.push_back("detach_all"); }

    // Grows by one name a call and is not cleared between steps, so comparing the whole vector
    // with {"detach_all"} checks the order, the count and that no other operation was asked for.
    std::vector<std::string> calls;
    ladder_segment climbed;
};

class CharacterTickTest : public ::testing::Test
{
protected:
    // game_settings_difficulty() hands out settings kept outside the fixture, so each test starts
    // from the defaults with both damage flags on, and the destructor puts the defaults back for
    // whatever runs next. Peers 0 and 1 are added in that order because events_of() finds a peer
    // by its index.
    CharacterTickTest()
    {
        world.ops = &ops;
        session.add(0, true);
        session.add(1);
        game_settings_difficulty() = c_difficulty_settings{};
        game_settings_difficulty().player_damage = true;
        game_settings_difficulty().npc_damage = true;
    }
    ~CharacterTickTest() override
    {
        game_settings_difficulty() = c_difficulty_settings{};
        // The ladders go after the characters, who must have let go of them.
        for (c_scene_object_character& character : characters)
            character.ladder = nullptr;
    }

    // A live character with its record, 10 m above a sea at 0; kind 0 a player, 1 an AI.
    c_scene_object_character& add(std::int32_t kind, bool local = false)
    {
        // Ids start at 1 and follow the order of creation: the third character gets id 3 and its
        // record lies at index 2. record_of() depends on this, so records must be added through
        // add() alone.
        const auto id = static_cast<std::uint32_t>(records.size() + 1);
        c_object_record& record = records.emplace_back(id, vx_mat4d{}, dynamic_object_type_character);
        record.char_type = kind;
        // Past the first second, in which the vital step drops damage: the vitals test shows a
        // record at 60 being skipped. At 1000 a hit counts from the first step on.
        record.time_alive = 1000;
        record.pseudo_temp = 5.0f;
        c_scene_object_character& character = characters.emplace_back();
        character.logic_state.object_id = id;
        character.char_type = kind;
        character.is_local_player = local;
        character.set_position({0.0, 10.0, 0.0});
        // A remote player stays where its poses say.
        character.replicated_position_previous.position = character.position();
        character.replicated_position.position = character.position();
        world.records.push_back(&record);
        world.characters.push_back(&character);
        if (local)
            world.local = &character;
        return character;
    }
    c_object_record& record_of(const c_scene_object_character& character)
    {
        return records.at(character.logic_state.object_id - 1);
    }
    // Puts the character on a ladder fixed in the world, from `bottom` to `top`, facing z.
    void put_on_ladder(c_scene_object_character& character, const vx_vec3d& bottom, const vx_vec3d& top)
    {
        // Only the pointer is set. The record's attach state is left alone, so a test of the
        // ladder exit also sets attach_state.vehicle_ladder.is_attached.
        ladder_segment& ladder = ladders.emplace_back();
        ladder.bottom = bottom;
        ladder.top = top;
        character.ladder = &ladder;
    }

    void step(std::uint32_t ticks = 1)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
        {
            // last_tick takes the old tick before the session moves on, so each pass sees one
            // elapsed tick: from 7, last_tick is 7 and tick is 8. Swapped, the two would be equal
            // and no time would seem to pass.
            logic.session_state().last_tick = session.tick;
            ++session.tick;
            logic.tick_characters(session, events);
        }
    }

    template <typename Event>
    std::uint32_t events_of(std::uint32_t peer) const
    {
        std::uint32_t count = 0;
        for (const auto& event : session.peers.at(peer).events)
            count += event->type_id == Event::kind_id ? 1 : 0;
        return count;
    }
    template <typename Request>
    std::uint32_t requests_of() const
    {
        std::uint32_t count = 0;
        for (const auto& request : world.requests)
            count += request->type == Request::kind_id ? 1 : 0;
        return count;
    }

    fake_world world;
    fake_session session;
    recording_attachment_ops ops;
    logic_to_game_queue events;
    // Built from world, so world has to be declared above it. Both role flags are true here; the
    // client test builds a second c_game_logic with both false over the same world.
    c_game_logic logic{world, {true, true}};
    // world.records and world.characters keep plain pointers to the elements, and a deque leaves
    // existing elements in place when one is added at the end. A vector could move them and leave
    // those pointers dangling.
    std::deque<c_object_record> records;
    std::deque<c_scene_object_character> characters;
    // Declared last and therefore destroyed first. The destructor body runs before any member
    // goes, and clears each ladder pointer while both the characters and these segments still
    // exist.
    std::deque<ladder_segment> ladders;
};

TEST_F(CharacterTickTest, RemotePlayerIsOnlySmoothed)
{
    c_scene_object_character& player = add(0);
    c_object_record& record = record_of(player);
    // Deep water, past the ladder's top, a parachute closing: all the owner's business.
    player.set_position({0.0, -80.0, 0.0});
    player.submersion = 1.0f;
    // 1.5 m from the middle of a 2 m ladder.
    put_on_ladder(player, {0.0, -82.5, 0.0}, {0.0, -80.5, 0.0});
    record.is_parachute_open = true;
    player.replicated_position_previous.position = {0.0, -80.0, 0.0};
    player.replicated_position.position = {10.0, -80.0, 0.0};
    // Five of ten ticks cover half the way from x 0 to x 10, hence 5.0 below.
    player.interpolation_ticks = 10;
    step(5);
    // Compared for exact equality: one vital tick this deep without an outfit would lower both
    // values, so 100 shows that the vital step did not touch this player.
    EXPECT_EQ(record.pseudo_health, 100.0f);
    EXPECT_EQ(record.pseudo_oxygen, 100.0f);
    EXPECT_TRUE(world.requests.empty());
    EXPECT_EQ(events_of<c_server_to_client_event_detach_character_from_ladder>(1), 0u);
    EXPECT_EQ(events_of<c_server_to_client_event_sync_character_health>(1), 0u);
    EXPECT_NEAR(player.position().x, 5.0, 1e-9);
    // No pause between poses: straight to the target.
    player.interpolation_ticks = 0;
    step();
    EXPECT_NEAR(player.position().x, 10.0, 1e-9);
}

TEST_F(CharacterTickTest, AiPastTheLadderTopLeavesThroughTheEvent)
{
    c_scene_object_character& ai = add(1);
    // 1.95 m toward the top from the middle of a 4 m ladder along z.
    put_on_ladder(ai, {0.0, 10.0, -3.95}, {0.0, 10.0, 0.05});
    // The ladder's middle is at z = (-3.95 + 0.05) / 2 = -1.95 and its half length is 2, so the
    // character at z 0 is still 0.05 m short of the end and already counts as past it.
    record_of(ai).attach_state.vehicle_ladder.is_attached = true;
    logic.presentation().view().view_rotation = vx_mat3_rotation_y(0.0f);
    step();
    for (std::uint32_t peer = 0; peer < 2; ++peer)
    {
        ASSERT_EQ(events_of<c_server_to_client_event_detach_character_from_ladder>(peer), 1u);
        const auto& event = static_cast<const c_server_to_client_event_detach_character_from_ladder&>(
            *session.peers.at(peer).events.at(0));
        EXPECT_EQ(event.peer_id, 0);
        EXPECT_EQ(event.vehicle_id, ai.logic_state.object_id);
        // position carries a push of length 400 and not a place in the world: the character itself
        // stands at y 10.
        EXPECT_NEAR(event.position.length(), 400.0f, 0.01f);
    }
    // The applier detaches it, not the step.
    EXPECT_NE(ai.ladder, nullptr);
    EXPECT_TRUE(ops.calls.empty());
}

TEST_F(CharacterTickTest, LadderExitFallsBackToTheFacingAndNeverDividesByZero)
{
    c_scene_object_character& ai = add(1);
    // 1.95 m toward the bottom; the view looks straight along the ladder's axis (z).
    put_on_ladder(ai, {0.0, 10.0, -0.05}, {0.0, 10.0, 3.95});
    record_of(ai).attach_state.vehicle_ladder.is_attached = true;
    logic.presentation().view().view_rotation = vx_mat3_rotation_y(0.0f);
    // View and facing both run along z, which is the ladder's axis too, so the view leaves no
    // sideways direction to push along. The facing is reversed instead, giving (0, 0, -400). A
    // division by a zero length would yield NaN, and EXPECT_NEAR fails on NaN.
    ai.logic_state.look_yaw = 0.0f;
    step();
    ASSERT_EQ(events_of<c_server_to_client_event_detach_character_from_ladder>(1), 1u);
    const auto& event = static_cast<const c_server_to_client_event_detach_character_from_ladder&>(
        *session.peers.at(1).events.at(0));
    // The facing points along the view, so it is reversed.
    EXPECT_NEAR(event.position.z, -400.0f, 0.01f);
}

TEST_F(CharacterTickTest, BleedOutTimerChargesAndDrains)
{
    c_scene_object_character& ai = add(1);
    c_object_record& record = record_of(ai);
    record.pseudo_incapacitated_ticks = 35990;
    // One tick adds one while the character is up: 35990 reaches 36000 after ten steps, and the
    // other ten must not carry it on to 36010.
    step(20);
    EXPECT_EQ(record.pseudo_incapacitated_ticks, 36000);

    record.inventory_data.slots[2] = c_inventory_slot::construct_item(11);
    record.inventory_data.slots[9] = c_inventory_slot::construct_item(12);
    record.inventory_data.slots[c_character_inventory::outfit_slot] = c_inventory_slot::construct_item(3);
    record.pseudo_health = 0.0f;
    // Setting the earlier health to 0 as well makes this a character that was down before the
    // step, so the timer drains without a fresh fall being handled.
    record.pseudo_previous_health = 0.0f;
    record.pseudo_incapacitated_ticks = 2;
    step(2);
    EXPECT_EQ(record.pseudo_incapacitated_ticks, 0);
    // Slots 2 and 9, not the outfit.
    ASSERT_EQ(requests_of<c_client_to_server_request_discard_inventory_item>(), 2u);
    const auto& first =
        static_cast<const c_client_to_server_request_discard_inventory_item&>(*world.requests.at(0));
    EXPECT_EQ(first.slot_index, 2u);
    EXPECT_EQ(first.value, ai.logic_state.object_id);
    // The discards belong to the tick that brought the timer to 0; five more ticks must leave the
    // total at 2.
    step(5);
    EXPECT_EQ(requests_of<c_client_to_server_request_discard_inventory_item>(), 2u);
}

TEST_F(CharacterTickTest, PresenceZonesCountByKindAndComponent)
{
    c_scene_object_character& walker = add(1);
    c_scene_object_character& inside = add(1);
    // This character stands at the same spot as the other two, so only its link to vehicle 5 keeps
    // it out of the zones that name no vehicle.
    inside.logic_state.linked_vehicle_id = 5;
    inside.logic_state.linked_body_id = 0;
    inside.logic_state.linked_component_index = 3;
    c_scene_object_character& player = add(0);
    (void)walker;
    (void)player;
    presence_zone world_zone;
    world_zone.centre = {0.0, 10.0, 0.0};
    world_zone.radius = 5.0f;
    // Bit n admits char_type n: 0b11 takes players (0) and AIs (1), 0b10 takes AIs alone.
    world_zone.kind_mask = 0b11;
    presence_zone ai_only = world_zone;
    ai_only.kind_mask = 0b10;
    presence_zone component = world_zone;
    component.vehicle_id = 5;
    component.component_index = 3;
    presence_zone other_component = component;
    other_component.component_index = 4;
    presence_zone upper_half = world_zone;
    upper_half.shape = presence_zone::shape_half_sphere;
    // 1 m below the characters at y 10, so they are above the dividing plane: the default normal
    // counts the walker and the player, the reversed one below counts nobody.
    upper_half.centre = {0.0, 9.0, 0.0};
    presence_zone lower_half = upper_half;
    lower_half.normal = {0.0f, -1.0f, 0.0f};
    for (const presence_zone& zone :
         {world_zone, ai_only, component, other_component, upper_half, lower_half})
        world.zones.push_back(zone);
    // A stale value: the step must count from zero and give 2, where adding to it would give 101.
    world.zones.at(0).count = 99;
    step();
    EXPECT_EQ(world.zones.at(0).count, 2u);
    EXPECT_EQ(world.zones.at(1).count, 1u);
    EXPECT_EQ(world.zones.at(2).count, 1u);
    EXPECT_EQ(world.zones.at(3).count, 0u);
    EXPECT_EQ(world.zones.at(4).count, 2u);
    EXPECT_EQ(world.zones.at(5).count, 0u);
}

TEST_F(CharacterTickTest, ClosedParachuteIsReportedEveryTickUntilCleared)
{
    c_scene_object_character& player = add(0, true);
    c_object_record& record = record_of(player);
    record.is_parachute_open = true;
    record.is_parachute_active = false;
    step(3);
    EXPECT_EQ(requests_of<c_client_to_server_request_set_parachute_open>(), 3u);
    record.is_parachute_open = false;
    step(3);
    EXPECT_EQ(requests_of<c_client_to_server_request_set_parachute_open>(), 3u);
    EXPECT_FALSE(player.logic_state.is_parachute_shown);
}

TEST_F(CharacterTickTest, OpenParachuteBrakesAndDrifts)
{
    c_scene_object_character& player = add(0, true);
    c_object_record& record = record_of(player);
    record.inventory_data.slots[c_character_inventory::outfit_slot] = c_inventory_slot::construct_item(4);
    record.is_parachute_open = true;
    record.is_parachute_active = true;
    record.parachute_factor = 0.5f;
    player.velocity = {0.0f, -10.0f, 0.0f};
    world.wind = {2.0f, 0.0f, 0.0f};
    step();
    EXPECT_NEAR(player.logic_state.impulse.y, 300.0f, 0.01f);
    EXPECT_NEAR(player.logic_state.impulse.x, 6.0f, 0.01f);
    EXPECT_NEAR(record.parachute_factor, 0.525f, 1e-6f);
    // The drag uses the factor from before this tick's rise: 0.1 - 0.09 x 0.5 = 0.055, where 0.525
    // would give 0.05275. The tolerance tells the two apart.
    EXPECT_NEAR(player.logic_state.fall_drag, 0.1f - 0.09f * 0.5f, 1e-6f);
    EXPECT_TRUE(player.logic_state.is_parachute_shown);
}

TEST_F(CharacterTickTest, DownPlayerOfAnotherProcessFallsAsRagdoll)
{
    c_scene_object_character& player = add(0);
    record_of(player).pseudo_health = 0.0f;
    step();
    EXPECT_EQ(player.ragdoll_started, 1);
    EXPECT_EQ(ops.calls, std::vector<std::string>{"detach_all"});
    // No report from here: the owner sends it.
    EXPECT_EQ(events_of<c_server_to_client_event_kill_character>(1), 0u);
    step();
    EXPECT_EQ(ops.calls.size(), 1u);
}

TEST_F(CharacterTickTest, SharedCountdownSyncsOxygenEvery61Ticks)
{
    c_scene_object_character& ai = add(1);
    ai.set_position({0.0, -5.0, 0.0});
    ai.submersion = 1.0f;
    // 122 ticks are two rounds of 61. About 20 of 100 oxygen is used up by then and 5 m is within
    // the depth limit, so health stays at 100; a change in health would be sent at once and spoil
    // the count.
    step(122);
    EXPECT_EQ(events_of<c_server_to_client_event_sync_character_health>(1), 2u);
    EXPECT_EQ(events_of<c_server_to_client_event_sync_character_health>(0), 2u);
}

TEST_F(CharacterTickTest, GoingDownIsReportedOnce)
{
    c_scene_object_character& ai = add(1);
    ai.logic_state.hit_damage = 200.0f;
    step();
    // A hit on a character already down must not count as a second death, so the totals of the
    // event and the ragdoll both stay at 1.
    ai.logic_state.hit_damage = 10.0f;
    step(3);
    EXPECT_EQ(events_of<c_server_to_client_event_kill_character>(1), 1u);
    EXPECT_EQ(ai.ragdoll_started, 1);
    EXPECT_EQ(ops.calls, std::vector<std::string>{"detach_all"});
}

TEST_F(CharacterTickTest, ClientReportsThroughRequests)
{
    c_game_logic client{world, {false, false}};
    c_scene_object_character& player = add(0, true);
    player.logic_state.hit_damage = 200.0f;
    // step() drives the fixture's own logic, so the tick is advanced by hand for this second one,
    // in the same order.
    client.session_state().last_tick = session.tick;
    ++session.tick;
    client.tick_characters(session, events);
    EXPECT_EQ(requests_of<c_client_to_server_request_sync_character_health>(), 1u);
    EXPECT_EQ(requests_of<c_client_to_server_request_notify_dead>(), 1u);
    EXPECT_TRUE(client.presentation().state().is_death_screen);
    EXPECT_EQ(events_of<c_server_to_client_event_kill_character>(1), 0u);
}

} // namespace
