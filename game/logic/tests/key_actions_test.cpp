// The local player's keys turned into requests, over the rig's world with what a view would hover;
// the shared slot operations; the workbench message.

#include "definitions/inventory_item_table.h"
#include "engine/core/math/vx_mat.h"
#include "game/logic/tests/character_applier_rig.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/objects/tile/c_scene_object_interactable.h"
#include "world/objects/tile/c_scene_object_ladder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using request_list = std::vector<std::uint32_t>;

// A client with a local player (peer 2) standing at the origin, eyes at the origin too.
struct key_rig : applier_rig
{
    // Members are initialized in the order they are declared, so local must stay declared before
    // record, which is looked up from it.
    key_rig()
        : applier_rig(logic_role{false, false}), local(add_character(0, 2, true)), record(record_of(local))
    {
    }

    // Hovers a placed component with both hit tests passing.
    void hover(c_scene_vehicle_component_base& component, const vx_vec3i& voxel,
               const vx_vec3d& world_position = {})
    {
        // The entry points at the caller's component and at the rig's vehicle, so both must
        // outlive the key that reads them.
        logic.interaction().hovered_component() = {&component, vehicle, 0,     voxel, world_position,
                                                   true,       true,    false, false};
    }
    void key(std::int32_t action, std::int32_t state)
    {
        // State 1 is a press and 0 a release. The action runs at once, with no tick, so a test
        // that needs elapsed time sets the tick counters itself.
        logic.interaction().handle_key_action(events, action, state);
    }
    // No timer is counted between the two calls, so the release falls under the 20 tick limit of a
    // quick one.
    void tap(std::int32_t action)
    {
        key(action, 1);
        key(action, 0);
    }

    c_scene_object_character& local;
    c_object_record& record;
    // Deques, because the world and the hover state keep raw pointers to the elements, and
    // emplace_back on a deque leaves existing elements where they are.
    std::deque<c_scene_object_interactable> interactables;
    std::deque<c_scene_object_ladder> ladders;
};

// Returns the first small item whose active_when_stowed flag matches, or 0 if the table has none.
// Kind 0 is skipped by the scan, so it can stand for "not found".
std::int32_t find_item(bool active_when_stowed)
{
    for (std::int32_t kind = 1; kind < inventory_item_count; ++kind)
    {
        const inventory_item_info& info = inventory_item_get_definition(kind);
        if (info.category == item_category_small &&
            ((info.flags & item_flag_active_when_stowed) != 0) == active_when_stowed)
            return kind;
    }
    return 0;
}

struct key_case
{
    const char* name;
    // Sets up the situation and presses the keys. It may hold expectations of its own for a state
    // that is gone by the time check runs.
    std::function<void(key_rig&)> act;
    // Request types in the order they were queued. An empty list means that nothing may be sent.
    request_list requests;
    // Optional: an empty function tests false in the loop and is skipped.
    std::function<void(key_rig&)> check = {};
};

TEST(KeyActions, EdgeCasesGiveExactlyTheirRequests)
{
    // The object has to be known to the world as well as hovered, so the helper registers it in
    // both places. It is owned by the rig, which keeps the pointers valid until the case ends.
    const auto interactable = [](key_rig& rig, std::int32_t type, bool ignore_purchased)
    {
        c_scene_object_interactable& object = rig.interactables.emplace_back();
        object.index = 9;
        object.interact_type = type;
        object.is_ignore_purchased = ignore_purchased;
        rig.world.tile_objects.push_back(&object);
        rig.logic.interaction().hovered_object().tile_object = &object;
    };
    // Applied inside act because each case has its own rig and world. The cases named "unbought
    // tile" differ in the interactable they put on this tile.
    const auto unbought = [](key_rig& rig) { rig.world.tile = logic_tile_info{true, false, 5000, 77}; };
    const std::vector<key_case> cases = {
        {"use seat while seated always unseats",
         [](key_rig& rig)
         {
             rig.local.seat = &rig.place<c_scene_vehicle_component_seat>({0, 0, -9}, "seat");
             // The hovered ladder offers the same key a second target. The single request 13 shows
             // that leaving the seat wins over it.
             c_scene_object_ladder& ladder = rig.ladders.emplace_back();
             rig.world.tile_objects.push_back(&ladder);
             rig.logic.interaction().hovered_object().tile_object = &ladder;
             rig.key(local_interaction::action_use_seat, 1);
         },
         {13}},
        {"use seat on a free seat",
         [](key_rig& rig)
         {
             rig.hover(rig.place<c_scene_vehicle_component_seat>({0, 1, 0}), {0, 1, 0});
             rig.key(local_interaction::action_use_seat, 1);
         },
         {12}},
        {"cycle back from slot 0 gives 10",
         [](key_rig& rig) { rig.key(local_interaction::action_equipment_cycle_prev, 0); },
         {77},
         [](key_rig& rig) { EXPECT_EQ(rig.record.inventory_data.active_index, 10u); }},
        {"cycle forward from 10 gives 0",
         [](key_rig& rig)
         {
             // Slots run from 0 to 10 and wrap at both ends: one step forward from 10 gives 0, and
             // one step back from 0 gives 10.
             rig.record.inventory_data.active_index = 10;
             rig.key(local_interaction::action_equipment_cycle_next, 1);
         },
         {77},
         [](key_rig& rig) { EXPECT_EQ(rig.record.inventory_data.active_index, 0u); }},
        {"a drop with empty hands does nothing",
         [](key_rig& rig) { rig.key(local_interaction::action_equipment_drop, 1); },
         {},
         [](key_rig& rig) { EXPECT_EQ(rig.logic.interaction().interaction_cooldown(), 0); }},
        {"a drop of the held item",
         [](key_rig& rig)
         {
             // The held item is the one in the active slot, so both the index and the slot are
             // set. The drop starts a cooldown of 20, which the empty-handed case above must leave
             // at 0.
             rig.record.inventory_data.active_index = 2;
             rig.record.inventory_data.slots[2].item = 6;
             rig.key(local_interaction::action_equipment_drop, 0);
         },
         {76},
         [](key_rig& rig) { EXPECT_EQ(rig.logic.interaction().interaction_cooldown(), 20); }},
        {"a button 3 m from the eye is pressed",
         [](key_rig& rig)
         {
             // The eye is at the origin, so the z of the world position is the distance itself.
             // Exactly 3.0 is still within reach.
             rig.hover(rig.place<c_scene_vehicle_component_button>({1, 0, 0}), {1, 0, 0}, {0.0, 0.0, 3.0});
             rig.key(local_interaction::action_interact_right, 1);
         },
         {10},
         [](key_rig& rig) { EXPECT_TRUE(rig.logic.interaction().held_button_right().is_held); }},
        {"a button 3.02 m from the eye is out of reach",
         [](key_rig& rig)
         {
             // With 3.0 accepted and 3.02 refused, the limit is pinned to that narrow gap. Out of
             // reach, no request goes out and no held button is recorded.
             rig.hover(rig.place<c_scene_vehicle_component_button>({1, 0, 0}), {1, 0, 0}, {0.0, 0.0, 3.02});
             rig.key(local_interaction::action_interact_right, 1);
         },
         {},
         [](key_rig& rig) { EXPECT_FALSE(rig.logic.interaction().held_button_right().is_held); }},
        {"releasing right while left presses the same button sends no release",
         [](key_rig& rig)
         {
             // Both hands press the same button, giving two requests of type 10. Letting go with
             // one hand must not release a button that the other still holds, so the third key
             // adds no request and clears the right hand alone.
             rig.hover(rig.place<c_scene_vehicle_component_button>({1, 0, 0}), {1, 0, 0}, {0.0, 0.0, 1.0});
             rig.key(local_interaction::action_interact_left, 1);
             rig.key(local_interaction::action_interact_right, 1);
             rig.key(local_interaction::action_interact_right, 0);
         },
         {10, 10},
         [](key_rig& rig)
         {
             EXPECT_FALSE(rig.logic.interaction().held_button_right().is_held);
             EXPECT_TRUE(rig.logic.interaction().held_button_left().is_held);
         }},
        {"a quick release grabs the handle",
         [](key_rig& rig)
         {
             rig.hover(rig.place<c_scene_vehicle_component_handle>({2, 0, 0}), {2, 0, 0});
             // Set directly instead of counting 19 ticks. It is the last value that still counts
             // as a quick release; 20 in the next case is the first that does not.
             rig.logic.interaction().interact_right_ticks() = 19;
             rig.key(local_interaction::action_interact_right, 0);
         },
         {16}},
        {"a release after 20 ticks grabs nothing",
         [](key_rig& rig)
         {
             rig.hover(rig.place<c_scene_vehicle_component_handle>({2, 0, 0}), {2, 0, 0});
             rig.logic.interaction().interact_right_ticks() = 20;
             rig.key(local_interaction::action_interact_right, 0);
         },
         {}},
        {"a release after 20 ticks leads no one",
         [](key_rig& rig)
         {
             // The target is a valid one, the same as in the quick release below, so the 20 ticks
             // alone account for the empty list.
             rig.logic.interaction().hovered_object().record_id = rig.add_character(1).logic_state.object_id;
             rig.logic.interaction().interact_left_ticks() = 20;
             rig.key(local_interaction::action_interact_left, 0);
         },
         {}},
        {"a quick release leads an AI character",
         [](key_rig& rig)
         {
             // No press comes first, so the left tick counter still has its starting value and the
             // release is quick.
             rig.logic.interaction().hovered_object().record_id = rig.add_character(1).logic_state.object_id;
             rig.key(local_interaction::action_interact_left, 0);
         },
         {18}},
        {"unbought tile: a workbench does not react",
         [&](key_rig& rig)
         {
             unbought(rig);
             // Editor rights and a matching edit grid are granted on purpose, so that the unbought
             // tile is the one thing left to stop the workbench. The press still costs the
             // cooldown of 20.
             rig.logic.interaction().is_local_editor() = true;
             rig.world.edit_grid = 31;
             interactable(rig, 2, false);
             rig.key(local_interaction::action_interact_right, 1);
         },
         {},
         [](key_rig& rig) { EXPECT_EQ(rig.logic.interaction().interaction_cooldown(), 20); }},
        {"unbought tile: type 0 reacts",
         [&](key_rig& rig)
         {
             unbought(rig);
             // Type 0 sends its request on an unbought tile although its is_ignore_purchased is
             // false.
             interactable(rig, 0, false);
             rig.key(local_interaction::action_interact_right, 1);
         },
         {5}},
        {"unbought tile: ignoring purchase reacts",
         [&](key_rig& rig)
         {
             unbought(rig);
             // Here the flag on the object lifts the purchase check, not its type.
             interactable(rig, 4, true);
             rig.key(local_interaction::action_interact_right, 1);
         },
         {20}},
        {"unbought tile: the purchase interactable opens its screen",
         [&](key_rig& rig)
         {
             unbought(rig);
             interactable(rig, 3, false);
             rig.key(local_interaction::action_interact_right, 1);
         },
         {},
         [](key_rig& rig)
         {
             // The screen is opened by a local event, so the request list stays empty and the
             // proof has to come from the events.
             EXPECT_EQ(rig.drain_events(), (std::vector<std::uint32_t>{
                                               c_event_logic_to_game_show_island_purchase_screen::type_id}));
         }},
        {"a loot object is collected and picked up",
         [](key_rig& rig)
         {
             // One press gives two requests in a fixed order, 7 to collect and then 6 to pick up,
             // and leaves attach_requested set until a release.
             rig.logic.interaction().hovered_object().record_id =
                 rig.add_object(static_cast<e_dynamic_object_type>(18)).id;
             rig.key(local_interaction::action_interact_right, 1);
         },
         {7, 6},
         [](key_rig& rig) { EXPECT_TRUE(rig.logic.interaction().attach_requested()); }},
        {"a release aimed at nothing puts down",
         [](key_rig& rig) { rig.tap(local_interaction::action_interact_right); },
         {6}},
        {"a release after a pickup request keeps what it holds",
         [](key_rig& rig)
         {
             // The press on the crate sends 6 and sets attach_requested. The hover is then
             // cleared, which would make a plain release put down, as in the case above. The flag
             // suppresses that second 6, and the release resets it for the next press.
             rig.logic.interaction().hovered_object().record_id =
                 rig.add_object(dynamic_object_type_crate).id;
             rig.key(local_interaction::action_interact_right, 1);
             rig.logic.interaction().hovered_object() = {};
             rig.key(local_interaction::action_interact_right, 0);
         },
         {6},
         [](key_rig& rig) { EXPECT_FALSE(rig.logic.interaction().attach_requested()); }},
        {"photo mode blocks presses, not releases",
         [](key_rig& rig)
         {
             // The use seat press would send 13 if it were let through. The tap shows both halves:
             // its press does not set the held flag, while its release still sends 6, so a key
             // held when photo mode starts can be let go.
             rig.logic.presentation().state().is_photo_mode = true;
             rig.local.seat = &rig.place<c_scene_vehicle_component_seat>({0, 0, -9}, "seat");
             rig.key(local_interaction::action_use_seat, 1);
             rig.tap(local_interaction::action_interact_left);
         },
         {6},
         [](key_rig& rig) { EXPECT_FALSE(rig.logic.interaction().interact_left_held()); }},
        {"may edit off: no workbench, no edit",
         [&](key_rig& rig)
         {
             // Tile, grid, interactable and seat are set up as in the next case. The difference is
             // is_local_editor, which turns no requests into 19 and 26.
             rig.world.tile = logic_tile_info{};
             rig.world.edit_grid = 31;
             interactable(rig, 2, false);
             rig.key(local_interaction::action_interact_right, 1);
             rig.hover(rig.place<c_scene_vehicle_component_seat>({0, 1, 0}), {0, 1, 0});
             rig.key(local_interaction::action_return_to_workbench, 1);
         },
         {}},
        {"may edit on: workbench and edit",
         [&](key_rig& rig)
         {
             rig.logic.interaction().is_local_editor() = true;
             rig.world.tile = logic_tile_info{};
             rig.world.edit_grid = 31;
             interactable(rig, 2, false);
             rig.key(local_interaction::action_interact_right, 1);
             rig.hover(rig.place<c_scene_vehicle_component_seat>({0, 1, 0}), {0, 1, 0});
             rig.key(local_interaction::action_return_to_workbench, 1);
         },
         {19, 26}},
        {"carrying state 3 throws on press, stops on release",
         [](key_rig& rig)
         {
             rig.local.attach_mode = e_character_attach_mode::attach_carrying_object;
             rig.local.logic_state.carried_object_id = 555;
             rig.key(local_interaction::action_interact_right, 1);
             // Checked between press and release, since is_throwing is false again when check
             // runs.
             EXPECT_TRUE(rig.logic.interaction().is_throwing());
             rig.logic.interaction().hovered_object().record_id = 555;
             // The release comes during a running cooldown and must end the throw all the same, or
             // the character would stay stuck in it.
             rig.logic.interaction().interaction_cooldown() = 5;
             rig.key(local_interaction::action_interact_right, 0);
         },
         {8, 6, 8},
         [](key_rig& rig) { EXPECT_FALSE(rig.logic.interaction().is_throwing()); }},
        {"camera mode with binoculars ends in first person",
         [](key_rig& rig)
         {
             // Starts from third person with the zoom on and must end at 0, the first person view.
             // The view is local state, so neither camera case sends a request.
             rig.local.logic_state.third_person_view = 1;
             rig.logic.inventory().zoom().is_zoomed = true;
             rig.key(local_interaction::action_camera_mode, 1);
         },
         {},
         [](key_rig& rig) { EXPECT_EQ(rig.local.logic_state.third_person_view, 0); }},
        {"camera mode flips the view",
         [](key_rig& rig) { rig.key(local_interaction::action_camera_mode, 1); },
         {},
         [](key_rig& rig) { EXPECT_EQ(rig.local.logic_state.third_person_view, 1); }},
    };
    for (const key_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new rig for every case, because cooldowns, held flags and queued requests would
        // otherwise leak into the next one.
        key_rig rig;
        test.act(rig);
        // The list is compared before check runs, so a check may drain events or read state
        // freely.
        EXPECT_EQ(rig.request_types(), test.requests);
        if (test.check)
            test.check(rig);
    }
}

TEST(KeyActions, ADedicatedServerIgnoresEveryKey)
{
    // A dedicated server with a local character: a key would act on it if the role let it.
    applier_rig rig(logic_role{true, true});
    rig.add_character(0, 2, true);
    // Covers action ids 0 to 134, each as a press followed by a release, so actions that respond
    // to either one are reached.
    for (std::int32_t action = 0; action < 135; ++action)
    {
        for (std::int32_t state : {1, 0})
            rig.logic.interaction().handle_key_action(rig.events, action, state);
    }
    // Both outputs must stay empty: what would go to the server and what would go to the local
    // game.
    EXPECT_TRUE(rig.world.requests.empty());
    EXPECT_TRUE(rig.drain_events().empty());
}

TEST(KeyActions, TheTickCountsTheTimers)
{
    key_rig rig;
    rig.logic.interaction().interaction_cooldown() = 2;
    rig.logic.interaction().interact_right_held() = true;
    rig.logic.interaction().is_throwing() = true;
    // Three counts against a cooldown of 2 take it through 1 to 0 and then once more, which must
    // not push it to -1.
    for (int i = 0; i < 3; ++i)
        rig.logic.interaction().count_interaction_timers();
    EXPECT_EQ(rig.logic.interaction().interaction_cooldown(), 0);
    EXPECT_EQ(rig.logic.interaction().interact_right_ticks(), 3u);
    // The left key is not held, so its counter stays put. The right and throw counters each rise
    // by one per count while their flag is set.
    EXPECT_EQ(rig.logic.interaction().interact_left_ticks(), 0u);
    EXPECT_EQ(rig.logic.interaction().throw_ticks(), 3u);
}

TEST(InventorySlotOperations, SelectingPutsAwayWhatIsNotKeptActive)
{
    const std::int32_t put_away = find_item(false);
    const std::int32_t kept = find_item(true);
    // The put away half needs a real item. The kept one may be missing, which is handled after the
    // loop.
    ASSERT_NE(put_away, 0);
    // An item that does not stay active when stowed is switched off first, request 78, and then
    // the new slot is selected, request 77. A kept item gives the selection alone.
    for (const auto& [item, requests] :
         {std::pair{put_away, request_list{78, 77}}, std::pair{kept, request_list{77}}})
    {
        key_rig rig;
        rig.record.inventory_data.active_index = 3;
        rig.record.inventory_data.slots[3] = {item, 0.0f, 1, true};
        rig.logic.inventory().select_inventory_slot(rig.events, &rig.record, 4);
        EXPECT_EQ(rig.request_types(), requests) << item;
        // The comparison supplies the expected flag: true for the kept item, false for the one put
        // away.
        EXPECT_EQ(rig.record.inventory_data.slots[3].is_active, item == kept) << item;
        EXPECT_EQ(rig.record.inventory_data.active_index, 4u);
    }
    // Placed after the loop so that the put away half has already been checked when the test
    // reports itself as skipped.
    if (kept == 0)
        GTEST_SKIP() << "no item is kept active";
}

TEST(InventorySlotOperations, TheTwoDropTransforms)
{
    key_rig rig;
    // The eye is 1.6 above the position, which lets the checks below tell a drop at the feet from
    // one at the eye.
    rig.local.set_position({10.0, 2.0, 20.0});
    rig.local.logic_state.eye_position = {10.0, 3.6, 20.0};
    rig.local.logic_state.look_yaw = 0.5f;
    rig.record.inventory_data.active_index = 2;
    c_inventory_slot outfit = c_inventory_slot::construct_item(74);
    // Guards the setup: the feet transform is expected for this category, and a changed item table
    // would otherwise fail further down in a confusing way.
    ASSERT_EQ(inventory_item_get_definition(74).category, 3u);
    rig.logic.inventory().discard_inventory_slot(&rig.record, 10, outfit);
    c_inventory_slot held = c_inventory_slot::construct_item(6);
    // Slot 2 is the active slot, so this item leaves from the hand.
    rig.logic.inventory().discard_inventory_slot(&rig.record, 2, held);
    ASSERT_EQ(rig.world.requests.size(), 2u);
    const auto& feet =
        static_cast<const c_client_to_server_request_discard_inventory_item&>(*rig.world.requests[0]);
    // Elements 12 to 14 are the translation. With yaw 0.5 the item lands 0.05 behind the
    // character: x is 10 - 0.0240 = 9.9760 and z is 20 - 0.0439 = 19.9561.
    EXPECT_NEAR(feet.transform[12], 10.0 - std::sin(0.5) * 0.05, 1e-6);
    EXPECT_NEAR(feet.transform[14], 20.0 - std::cos(0.5) * 0.05, 1e-6);
    // Elements 0 and 8 are the cosine and sine of a turn about the vertical axis, so the item
    // takes the character's yaw.
    EXPECT_NEAR(feet.transform[0], std::cos(0.5), 1e-6);
    EXPECT_NEAR(feet.transform[8], std::sin(0.5), 1e-6);
    EXPECT_EQ(feet.value, rig.record.id);
    const auto& hand =
        static_cast<const c_client_to_server_request_discard_inventory_item&>(*rig.world.requests[1]);
    // Column 2 of the look rotation is the forward direction. The held item starts 0.1 along it
    // from the eye, hence 3.6 rather than 2 as the base height.
    const vx_vec3 forward = rig.local.look_rotation(false).column(2);
    EXPECT_NEAR(hand.transform[13], 3.6 + forward.y * 0.1, 1e-6);
    EXPECT_NEAR(hand.transform[12], 10.0 + forward.x * 0.1, 1e-6);
}

TEST(InventorySlotOperations, ItemUseStates)
{
    struct use_case
    {
        std::int32_t item;
        std::function<void(key_rig&)> check;
    };
    const std::vector<use_case> cases = {
        {4, [](key_rig& rig) { EXPECT_TRUE(rig.record.is_parachute_open); }},
        {6,
         [](key_rig& rig)
         {
             EXPECT_TRUE(rig.logic.inventory().zoom().is_zoomed);
             // The two zooming items differ in rate and night vision: 0.1 without it for item 6,
             // 0.2 with it for item 17.
             EXPECT_FLOAT_EQ(rig.logic.inventory().zoom().zoom_rate, 0.1f);
             EXPECT_FALSE(rig.logic.inventory().zoom().is_night_vision);
         }},
        {17,
         [](key_rig& rig)
         {
             EXPECT_TRUE(rig.logic.inventory().zoom().is_night_vision);
             EXPECT_FLOAT_EQ(rig.logic.inventory().zoom().zoom_rate, 0.2f);
         }},
        {15, [](key_rig& rig) { EXPECT_TRUE(rig.record.is_flashlight); }},
        {19,
         [](key_rig& rig)
         {
             const std::vector<std::uint32_t> events = rig.drain_events();
             // The voice chat event has to be the first one; others may follow it.
             EXPECT_EQ(events.front(), c_event_logic_to_game_set_voice_chat::type_id);
         }},
        // Seed 7: draws 0.001862 then 0.531693.
        {35,
         [](key_rig& rig)
         {
             EXPECT_EQ(rig.local.logic_state.weapon_fire_cooldown_ticks, 6);
             // The second draw gives y and the first gives z: (0.531693 x 0.1 + 0.1) x -0.25 =
             // -0.03829 and (0.0018616 x 0.2 - 0.1) x 0.5 = -0.04981.
             EXPECT_NEAR(rig.local.kick_offset.y, -0.0382923f, 1e-6f);
             EXPECT_NEAR(rig.local.kick_offset.z, -0.0498138f, 1e-6f);
             // The seed is left advanced by the two draws, so the next shot kicks differently. The
             // cast is needed for the comparison, as the value is too large for a signed 32-bit
             // integer.
             EXPECT_EQ(static_cast<std::uint32_t>(rig.local.kick_seed), 3289278137u);
         }},
        {33,
         [](key_rig& rig)
         {
             // Same draws and same ranges as item 35, but with factors -0.5 and 0.2, giving about
             // -0.0766 and -0.0199.
             EXPECT_NEAR(rig.local.kick_offset.y, (0.531693f * 0.1f + 0.1f) * -0.5f, 1e-6f);
             EXPECT_NEAR(rig.local.kick_offset.z, (0.0018616f * 0.2f - 0.1f) * 0.2f, 1e-6f);
         }},
    };
    for (const use_case& test : cases)
    {
        SCOPED_TRACE(test.item);
        key_rig rig;
        // Fixes the random draws; the expected kicks of items 35 and 33 hold for this seed alone.
        rig.local.kick_seed = 7;
        c_inventory_slot slot = c_inventory_slot::construct_item(test.item);
        slot.is_active = true;
        rig.logic.inventory().apply_item_use_state(rig.events, &rig.record, 4, slot);
        // Besides its effect, the call must store the slot in the record at the index given, here
        // 4.
        EXPECT_EQ(rig.record.inventory_data.slots[4], slot);
        test.check(rig);
    }
    // Binoculars of another character change nothing of the local view.
    key_rig rig;
    // Uses its own record and peer 6. The zoom belongs to this client's view, so it must follow
    // the local character alone.
    c_scene_object_character& other = rig.add_character(0, 6);
    c_inventory_slot binoculars = c_inventory_slot::construct_item(6);
    binoculars.is_active = true;
    rig.logic.inventory().apply_item_use_state(rig.events, &rig.record_of(other), 4, binoculars);
    EXPECT_FALSE(rig.logic.inventory().zoom().is_zoomed);
}

TEST(InventorySlotOperations, FiringSpreadsByTheSeed)
{
    key_rig rig;
    // The same seed as in the kick cases, so the draws a = 0.0018616 and b = 0.531693 apply here
    // too.
    rig.local.kick_seed = 7;
    rig.local.char_network_peer_id = 2;
    rig.logic.inventory().fire_handheld_weapon(rig.events, rig.local, {0.0f, 0.0f, 1.0f}, 100.0f, 0.1f, 3);
    ASSERT_EQ(rig.request_types(), (request_list{91}));
    const auto& shot =
        static_cast<const c_client_to_server_request_spawn_projectile&>(*rig.world.requests[0]);
    // Angles b x 2e - e and a x 2e - e with e = 0.1.
    const vx_vec3 expected =
        vx_mat3_from_euler(0.531693f * 0.2f - 0.1f, 0.0018616f * 0.2f - 0.1f, 0.0f).column(2);
    // The first angle is 0.531693 x 0.2 - 0.1 = 0.00634 and the second 0.0018616 x 0.2 - 0.1 =
    // -0.09963. Swapping the draws would swap a small and a large deviation, which this tolerance
    // catches.
    EXPECT_NEAR(shot.vector.x, expected.x, 1e-5f);
    EXPECT_NEAR(shot.vector.y, expected.y, 1e-5f);
    // Spread turns the direction without changing the speed.
    EXPECT_NEAR(shot.velocity.length(), 100.0f, 1e-3f);
    EXPECT_EQ(shot.owner_peer_id, 2);
    // The projectile is also spawned in the local world, next to the request that tells the
    // server; the 3 is the last argument of the call.
    EXPECT_EQ(rig.world.calls, (std::vector<std::string>{"spawn_projectile 3"}));
    EXPECT_EQ(rig.drain_events(),
              (std::vector<std::uint32_t>{c_event_logic_to_game_add_camera_shake::type_id}));
}

TEST(WorkbenchMessage, OnlyAWholeBlockForThisClientReplacesTheBuffer)
{
    std::vector<std::uint8_t> vehicle;
    // Gives a known pattern that repeats every 256 bytes, since the cast keeps the low byte: i =
    // 37 gives 259, stored as 3.
    for (std::uint32_t i = 0; i < 4000; ++i)
        vehicle.push_back(static_cast<std::uint8_t>(i * 7));
    vx_array<std::uint8_t> compressed;
    ASSERT_TRUE(byte_array_compress(std::span<const std::uint8_t>(vehicle), compressed));
    const std::vector<std::uint8_t> block(compressed.begin(), compressed.end());
    // Returns a copy, so each comparison looks at the bytes held at that moment.
    const auto buffer = [](const c_game_logic& logic)
    {
        return std::vector<std::uint8_t>(logic.character_events().workbench_vehicle_bytes().begin(),
                                         logic.character_events().workbench_vehicle_bytes().end());
    };

    key_rig rig;
    // Must equal the grid id in the message; the last refused entry breaks exactly this match.
    rig.world.edit_grid = 31;
    EXPECT_TRUE(rig.logic.character_events().apply_use_workbench_message(rig.session, 2, {}, 31, block));
    EXPECT_EQ(buffer(rig.logic), vehicle);
    EXPECT_EQ(rig.logic.character_events().workbench_edit_grid_id(), 31u);
    EXPECT_TRUE(rig.logic.character_events().is_editor_open_requested());
    // The accepted message clears the input once. The count serves below as a sign that a refused
    // message did not get this far.
    EXPECT_EQ(rig.local.logic_state.input_clears, 1u);

    // Declared far over the limit: refused before anything is allocated.
    std::vector<std::uint8_t> huge = block;
    // The first four bytes declare the inflated size, which all ones raise to 4294967295.
    huge[0] = huge[1] = huge[2] = huge[3] = 0xff;
    std::vector<std::uint8_t> corrupt = block;
    // XOR with a nonzero value is certain to change a byte, so the stream is damaged in the middle
    // and at its end while the declared size stays intact.
    corrupt[corrupt.size() / 2] ^= 0x5a;
    corrupt[corrupt.size() - 1] ^= 0x5a;
    std::vector<std::uint8_t> short_size = block;
    // The stream itself is untouched and still inflates to 4000 bytes, but the declared size no
    // longer agrees.
    short_size[0] = static_cast<std::uint8_t>(short_size[0] - 1);
    // Each entry departs from the accepted message in one respect, either the bytes, the peer or
    // the grid, so a failure points to a single check.
    const struct
    {
        const char* name;
        std::uint16_t peer;
        std::uint32_t grid;
        const std::vector<std::uint8_t>* bytes;
    } refused[] = {
        {"over the limit", 2, 31, &huge},
        {"corrupt stream", 2, 31, &corrupt},
        {"inflates to another size", 2, 31, &short_size},
        {"another peer", 5, 31, &block},
        {"another edit grid", 2, 32, &block},
    };
    for (const auto& test : refused)
    {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(rig.logic.character_events().apply_use_workbench_message(rig.session, test.peer, {},
                                                                              test.grid, *test.bytes));
        // The rig is shared with the accepted message on purpose: its 4000 bytes must survive
        // every refusal, including one found out only after inflating has begun.
        EXPECT_EQ(buffer(rig.logic), vehicle);
        EXPECT_EQ(rig.local.logic_state.input_clears, 1u);
    }
}

} // namespace
