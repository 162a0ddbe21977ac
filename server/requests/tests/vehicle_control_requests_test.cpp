// Requests 10 and 11: a press or keypad value the sender may make is relayed to every joined peer
// with the sender's id; anything it may not make is dropped without an event. Request 98 only
// has its values checked.

#include "definitions/c_component_definition.h"
#include "server/requests/client_request_table.h"
#include "server/requests/tests/request_test_support.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_composite.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sends client requests through the session's request handler and checks what comes out: events
// waiting in each peer's update message, button presses passed to the scripts, or calls noted by a
// recorder. One fixture gives the handler a small fake vehicle and puts a living character near
// it, while the other gives it the recorder; both run the base SetUp before plugging their part
// in. Events pile up in the update messages during a test, so the counts are running totals, and a
// refused request shows only as a total that did not grow.
constexpr std::uint32_t desk_vehicle = 12;
const vx_vec3i switch_voxel{1, 2, 3};
const vx_vec3i keypad_voxel{2, 2, 3};
const vx_vec3i locker_voxel{3, 2, 3};
const vx_vec3i panel_voxel{4, 2, 3};

// Vehicle 12's body 0 holds a toggle switch and a keypad, both 10 m along x.
class desk_controls final : public c_vehicle_control_access
{
public:
    // Gives each control just enough state for the handler to tell them apart: button types for
    // the switch and the keypad, a composite type and two instruments for the panel. The locker
    // gets no definition at all, since its test relies only on its being an inventory component.
    desk_controls()
    {
        switch_definition.button_type = c_scene_vehicle_component_button::toggle_button;
        // The flag is on the definition but the name is on the component. The press test expects
        // the scripts to receive this name, so changing either line can break it.
        switch_definition.flags = definition_flag_custom_name;
        keypad_definition.button_type = c_scene_vehicle_component_button::keypad;
        toggle.set_definition(&switch_definition);
        toggle.custom_name = "Main Switch";
        keypad.set_definition(&keypad_definition);
        // A panel: a dial in the quarter at +x +z, a flip switch in the one at -x -z.
        panel_definition.composite_type = c_scene_vehicle_component_composite::type_panel;
        panel.set_definition(&panel_definition);
        // Slots 0 and 3 lie on opposite sides of the panel's centre on both axes, so a press with
        // a mixed-up sign would pick the wrong instrument and show in the panel test.
        panel.instruments[0].type = c_scene_vehicle_component_composite::e_instrument_type::dial;
        panel.instruments[3].type = c_scene_vehicle_component_composite::e_instrument_type::flip_switch;
    }

    // Answers the handler's lookup from a fixed layout. An unknown vehicle or body returns null
    // and leaves the position untouched; a known body with an unmatched voxel returns null too,
    // but the position is already written by then. The pointers are to members, so they stay valid
    // as long as this object.
    c_scene_vehicle_component_base* find_control(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                 const vx_vec3i& voxel, vx_vec3d& position) override
    {
        if (vehicle_id != desk_vehicle || body_index != 0)
        {
            return nullptr;
        }
        // One position serves all four controls, so in these tests reach depends only on where the
        // character stands and not on which voxel is asked for.
        position = {10.0, 0.0, 0.0};
        if (voxel == switch_voxel)
        {
            return &toggle;
        }
        if (voxel == locker_voxel)
            return &locker;
        if (voxel == panel_voxel)
            return &panel;
        return voxel == keypad_voxel ? &keypad : nullptr;
    }

    // Definitions are declared ahead of the components that are given their addresses. Members are
    // destroyed in reverse order, so each definition outlives its component.
    c_component_definition switch_definition;
    c_component_definition keypad_definition;
    c_scene_vehicle_component_button toggle;
    c_scene_vehicle_component_button keypad;
    c_scene_vehicle_component_inventory locker;
    c_component_definition panel_definition;
    c_scene_vehicle_component_composite panel;
};

// Shares one fake vehicle and one character among the control tests. Only the plain peer is given
// a character here, which lets the other peer act as the sender without one.
class VehicleControlRequests : public RequestSession
{
protected:
    void SetUp() override
    {
        // The base goes first because the lines below need its handler and its joined peers.
        RequestSession::SetUp();
        handler.set_vehicle_controls(&controls);
        vx_mat4d near;
        // At x = 9 the character is 1 m from the controls at x = 10, well in reach.
        near.set_translation({9.0, 0.0, 0.0});
        near_character = std::make_unique<c_object_record>(101, near, dynamic_object_type_character);
        // The peer gets a plain pointer while the fixture keeps ownership, so tests can move or
        // kill the character through near_character and the handler sees it at the next request.
        session.find_peer(plain_peer)->character = near_character.get();
    }

    // Builds a press that is valid unless the arguments make it otherwise. A release still has
    // is_pressed true and differs only in flag_b, which is what the handler has to tell the two
    // apart by.
    static vx_owned_ptr<c_client_to_server_request_use_vehicle_button>
    press(std::uint32_t vehicle, std::uint32_t body, const vx_vec3i& voxel, bool release = false)
    {
        auto request = vx_make_owned<c_client_to_server_request_use_vehicle_button>();
        request->vehicle_id = vehicle;
        request->body_index = body;
        request->voxel = voxel;
        request->is_pressed = true;
        request->position = {0.25f, 0.0f, 0.0f};
        request->flag_b = release;
        // A name the client made up. The first press test expects the scripts to get the control's
        // own name, so this text must not get through.
        request->button_name = "Forged Name";
        return request;
    }
    static vx_owned_ptr<c_client_to_server_request_set_vehicle_button_float_input>
    keypad_value(const vx_vec3i& voxel, float value, std::uint32_t index)
    {
        auto request = vx_make_owned<c_client_to_server_request_set_vehicle_button_float_input>();
        request->vehicle_id = desk_vehicle;
        request->voxel = voxel;
        request->value = value;
        request->index = index;
        return request;
    }

    // Every control event (24 or 25) in the peer's update.
    std::vector<const c_server_to_client_event*> control_events(std::uint16_t peer_id)
    {
        std::vector<const c_server_to_client_event*> seen;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
        {
            if (event->type_id == 24 || event->type_id == 25)
            {
                seen.push_back(event.get());
            }
        }
        return seen;
    }

    desk_controls controls;
    std::unique_ptr<c_object_record> near_character;
};

TEST_F(VehicleControlRequests, APressInReachReachesEveryPeerAndTheScriptsGetTheWorldsName)
{
    send(plain_peer, press(desk_vehicle, 0, switch_voxel));
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
    {
        SCOPED_TRACE(peer);
        const auto events = control_events(peer);
        // Stops here on a wrong count, since the next line reads the first element.
        ASSERT_EQ(events.size(), 1u);
        // The cast is to a reference, so an event of another class throws and fails the test
        // instead of being misread.
        const auto& use = dynamic_cast<const c_server_to_client_event_use_vehicle_button&>(*events[0]);
        EXPECT_EQ(use.peer_id, plain_peer);
        EXPECT_EQ(use.vehicle_id, desk_vehicle);
        EXPECT_EQ(use.voxel, switch_voxel);
        EXPECT_TRUE(use.flag_a);
        EXPECT_FALSE(use.flag_b);
        EXPECT_EQ(use.vector[0].as<float>(), 0.25f);
    }
    // One script call for one press, although four peers got the event.
    ASSERT_EQ(addons.presses.size(), 1u);
    EXPECT_EQ(addons.presses[0].name, "Main Switch");
    EXPECT_EQ(addons.presses[0].peer_id, plain_peer);
    EXPECT_TRUE(addons.presses[0].pressed);

    // A release is relayed; the scripts are not told.
    send(plain_peer, press(desk_vehicle, 0, switch_voxel, true));
    // Two is the total of the press and the release, as the first event is still in the message.
    EXPECT_EQ(control_events(other_peer).size(), 2u);
    EXPECT_EQ(addons.presses.size(), 1u);
}

TEST_F(VehicleControlRequests, APanelPressIsRelayedOnlyOnAButtonQuarterAtAFinitePoint)
{
    // In order: the flip switch's quarter, the dial's quarter, and a point with NaN for x. The NaN
    // point keeps z on the switch's side, so it is its x that must get it refused.
    const vx_vec3 points[3] = {{-0.06f, 0.0f, -0.06f}, {0.06f, 0.0f, 0.06f}, {std::nanf(""), 0.0f, -0.06f}};
    for (const vx_vec3& point : points)
    {
        auto request = press(desk_vehicle, 0, panel_voxel);
        request->position = point;
        send(plain_peer, std::move(request));
    }
    const auto events = control_events(plain_peer);
    ASSERT_EQ(events.size(), 1u) << "the switch's quarter only";
    const auto& use = dynamic_cast<const c_server_to_client_event_use_vehicle_button&>(*events[0]);
    EXPECT_EQ(use.voxel, panel_voxel);
    // The accepted point is the one with x = -0.06; a negative x rules out the dial's point at
    // 0.06.
    EXPECT_LT(use.vector[0].as<float>(), 0.0f);
}

TEST_F(VehicleControlRequests, AKeypadValueReachesEveryPeer)
{
    send(plain_peer, keypad_value(keypad_voxel, 42.5f, 1));
    const auto events = control_events(admin_peer);
    ASSERT_EQ(events.size(), 1u);
    const auto& value =
        dynamic_cast<const c_server_to_client_event_set_vehicle_button_float_input&>(*events[0]);
    EXPECT_EQ(value.peer_id, plain_peer);
    EXPECT_EQ(value.value, 42.5f);
    // Index 1 is accepted and relayed unchanged; the drop cases below use 2 to show where the
    // range ends.
    EXPECT_EQ(value.index, 1u);
    EXPECT_EQ(control_events(server_peer).size(), 1u);
}

TEST_F(VehicleControlRequests, WhatTheSenderMayNotDoIsDroppedWithoutAnEvent)
{
    struct drop_case
    {
        const char* name;
        std::function<void()> act;
    };
    // Each case spoils one thing in a request that would otherwise pass, so a drop can be put down
    // to that one rule. The actions capture the fixture and run later, in the loop.
    const std::vector<drop_case> cases = {
        {"out of reach",
         [this]
         {
             vx_mat4d far;
             // 70 - 10 leaves 60 m between the character and the switch.
             far.set_translation({70.0, 0.0, 0.0});
             near_character->transform = far;
             send(plain_peer, press(desk_vehicle, 0, switch_voxel));
         }},
        {"an unknown vehicle", [this] { send(plain_peer, press(99, 0, switch_voxel)); }},
        {"a body out of range", [this] { send(plain_peer, press(desk_vehicle, 7, switch_voxel)); }},
        {"no component at the voxel",
         [this] {
             // None of the four voxels matches, so the lookup returns null although the vehicle
             // and body are right.
             send(plain_peer, press(desk_vehicle, 0, {0, 0, 0}));
         }},
        {"a sender without a character", [this] { send(other_peer, press(desk_vehicle, 0, switch_voxel)); }},
        {"a dead character",
         [this]
         {
             // Zero ticks is how these tests mark a character as dead; the loop puts a positive
             // count back before the next case.
             near_character->pseudo_incapacitated_ticks = 0;
             send(plain_peer, press(desk_vehicle, 0, switch_voxel));
         }},
        {"keypad index 2", [this] { send(plain_peer, keypad_value(keypad_voxel, 1.0f, 2)); }},
        {"a NaN value", [this] { send(plain_peer, keypad_value(keypad_voxel, std::nanf(""), 0)); }},
        {"an infinite value", [this] { send(plain_peer, keypad_value(keypad_voxel, INFINITY, 0)); }},
        {"a value for a switch", [this] { send(plain_peer, keypad_value(switch_voxel, 1.0f, 0)); }},
    };
    for (const drop_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Position and ticks are restored before every case because some cases change them.
        // Without this, a case after "out of reach" would be dropped for distance and prove
        // nothing about its own rule.
        vx_mat4d near;
        near.set_translation({9.0, 0.0, 0.0});
        near_character->transform = near;
        near_character->pseudo_incapacitated_ticks = 36000;
        c.act();
        for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
        {
            // Messages are not cleared between cases, so an event let through by one case also
            // fails those after it. The first failing name is the one to look at.
            EXPECT_TRUE(control_events(peer).empty()) << peer;
        }
        EXPECT_TRUE(addons.presses.empty());
    }
}

TEST_F(VehicleControlRequests, ASeatedSenderReachesItsOwnVehicleFromAnywhere)
{
    vx_mat4d far;
    // 490 m from the switch, so only the seat can make this press acceptable.
    far.set_translation({500.0, 0.0, 0.0});
    near_character->transform = far;
    near_character->attach_state.vehicle_seat.is_attached = true;
    near_character->attach_state.vehicle_seat.vehicle_id = desk_vehicle;
    send(plain_peer, press(desk_vehicle, 0, switch_voxel));
    EXPECT_EQ(control_events(other_peer).size(), 1u);
    // Seated in another vehicle counts for nothing.
    near_character->attach_state.vehicle_seat.vehicle_id = desk_vehicle + 1;
    send(plain_peer, press(desk_vehicle, 0, switch_voxel));
    // Still 1, the event from the first press: sitting in vehicle 13 gives no reach to vehicle 12,
    // and the distance rule applies again.
    EXPECT_EQ(control_events(other_peer).size(), 1u);
}

TEST_F(VehicleControlRequests, InputAxisRequestsAreCheckedThenRelayed)
{
    auto axis = [](std::uint8_t index, float value)
    {
        auto request = vx_make_owned<c_client_to_server_request_set_input_axis>();
        request->axis_index = index;
        request->value = value;
        return request;
    };
    // Counted first because events_of is not limited to the kind under test, so only the growth
    // matters.
    const std::size_t before = events_of(other_peer).size();
    send(plain_peer, axis(8, 0.5f), axis(0, std::nanf("")), axis(3, 0.5f));
    // Only the axis within 0 to 7 with a finite value reaches the other peers.
    ASSERT_EQ(events_of(other_peer).size(), before + 1);
    EXPECT_EQ(events_of(other_peer).back(), c_server_to_client_event_set_input_axis::kind_id);
}

TEST(ClientRequestTable, VehicleControlRowsHaveHandlersForAnyJoinedPlayer)
{
    for (const std::uint32_t type : {10u, 11u, 98u})
    {
        // Rows are stored from request 1 upwards, so request 10 is at index 9.
        const c_client_request_row& row = client_request_table()[type - 1];
        EXPECT_NE(row.handler, nullptr) << type;
        EXPECT_EQ(row.right, e_request_right::any) << type;
    }
}

namespace
{

// Writes each call down as text: the request number, the sender and the target id, as in "25 3 6"
// for peer 3 asking for vehicle 6. Comparing the whole list checks the routing, the arguments and
// the order at once.
class recording_request_work final : public c_request_work
{
public:
    void map_vehicle_pressed(std::uint16_t peer_id, std::uint32_t vehicle_id) override
    {
        calls.push_back("86 " + std::to_string(peer_id) + " " + std::to_string(vehicle_id));
    }
    void use_workbench(std::uint16_t peer_id, std::uint32_t workbench_id) override
    {
        calls.push_back("19 " + std::to_string(peer_id) + " " + std::to_string(workbench_id));
    }
    void get_vehicle_data(std::uint16_t peer_id, std::uint32_t vehicle_id) override
    {
        calls.push_back("25 " + std::to_string(peer_id) + " " + std::to_string(vehicle_id));
    }
    void edit_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id) override
    {
        calls.push_back("26 " + std::to_string(peer_id) + " " + std::to_string(vehicle_id));
    }
    void teleport_vehicle(std::uint16_t peer_id, std::uint32_t vehicle_id, bool despawn) override
    {
        calls.push_back("27 " + std::to_string(peer_id) + " " + std::to_string(vehicle_id) +
                        (despawn ? " despawn" : ""));
    }
    std::vector<std::string> calls;
};

class VehicleWorkRequests : public RequestSession
{
protected:
    void SetUp() override
    {
        RequestSession::SetUp();
        handler.set_request_work(&work);
    }
    // Sends one of each vehicle request in a single call. The ids 5 to 9 all differ, so a handler
    // that passed the wrong field or reached the wrong method would show in the log.
    void send_all(std::uint16_t peer_id)
    {
        auto bench = vx_make_owned<c_client_to_server_request_use_workbench>();
        bench->workbench_id = 5;
        auto data = vx_make_owned<c_client_to_server_request_get_vehicle_data>();
        data->vehicle_id = 6;
        auto edit = vx_make_owned<c_client_to_server_request_edit_vehicle>();
        edit->vehicle_id = 7;
        auto teleport = vx_make_owned<c_client_to_server_request_teleport_vehicle>();
        teleport->vehicle_id = 8;
        // Asks for the despawn variant, which the recorder marks with a suffix, so losing the flag
        // on the way would change the log.
        teleport->flag = true;
        auto press = vx_make_owned<c_client_to_server_request_map_vehicle_pressed>();
        press->vehicle_id = 9;
        send(peer_id, std::move(bench), std::move(data), std::move(edit), std::move(teleport),
             std::move(press));
    }

    recording_request_work work;
};

// Each vehicle row reaches the work with the transport sender's id, and only with its right.
TEST_F(VehicleWorkRequests, RowsReachTheWorkWithTheSenderAndTheirRights)
{
    struct route_case
    {
        const char* name;
        bool spawning;
        bool teleport;
        std::uint16_t sender;
        std::vector<std::string> calls;
    };
    const std::string a = std::to_string(admin_peer);
    const std::string p = std::to_string(plain_peer);
    // Data (25) and map press (86) get through in every case. Workbench (19), edit (26) and
    // teleport (27) need both an admin sender and the settings: the second case takes away the
    // settings, the third the admin. The two switches change together, so the table does not show
    // which one governs which request.
    const route_case cases[] = {
        {"AdminWithBothSwitches",
         true,
         true,
         admin_peer,
         {"19 " + a + " 5", "25 " + a + " 6", "26 " + a + " 7", "27 " + a + " 8 despawn", "86 " + a + " 9"}},
        {"AdminWithoutSwitches", false, false, admin_peer, {"25 " + a + " 6", "86 " + a + " 9"}},
        {"PlainPlayer", true, true, plain_peer, {"25 " + p + " 6", "86 " + p + " 9"}},
    };
    for (const route_case& test : cases)
    {
        // The log and both settings are set afresh for each case, so no result depends on the case
        // before it.
        work.calls.clear();
        game_settings_get().vehicle_spawning = test.spawning;
        game_settings_get().difficulty.teleport_vehicle = test.teleport;
        send_all(test.sender);
        EXPECT_EQ(work.calls, test.calls) << test.name;
    }
}

} // namespace

// Request 51: a locker exchange goes out as event 30 only from a living character in reach (or
// seated in the vehicle), naming its own slot with the item the server holds there.
TEST_F(VehicleControlRequests, ALockerExchangeCarriesOnlyWhatTheCharacterHolds)
{
    // Builds an exchange as a client would claim it. The uses are set after construct_item so that
    // a claim can differ from the item's initial count.
    const auto use = [](std::uint32_t slot_index, std::int32_t item, std::int32_t uses,
                        const vx_vec3i& voxel = locker_voxel)
    {
        auto request = vx_make_owned<c_client_to_server_request_use_vehicle_inventory>();
        request->vehicle_id = desk_vehicle;
        request->voxel = voxel;
        request->slot_index = slot_index;
        request->item = c_inventory_slot::construct_item(item);
        request->item.uses = uses;
        return request;
    };
    const auto events_30 = [this](std::uint16_t peer)
    {
        std::vector<const c_server_to_client_event_use_vehicle_inventory*> seen;
        for (const auto& event : session.find_peer(peer)->update_message->events)
            if (event->type_id == c_server_to_client_event_use_vehicle_inventory::kind_id)
                seen.push_back(
                    static_cast<const c_server_to_client_event_use_vehicle_inventory*>(event.get()));
        return seen;
    };
    // Slot 3 holds item 9 with 2 uses; the claims below are measured against this.
    c_inventory_slot held = c_inventory_slot::construct_item(9);
    held.uses = 2;
    near_character->inventory_data.get_slot(3) = held;

    struct refusal_case
    {
        const char* name;
        std::function<void()> act;
    };
    // The claims miss the held slot in one way each: item 12 instead of 9, then 4 uses instead of
    // 2. The slot 11 case claims an empty item, which is accepted for slot 4 further down, so the
    // index alone must cause the refusal. The switch voxel does find a component, but not an
    // inventory.
    const std::vector<refusal_case> cases = {
        {"a claimed item the character does not hold", [&] { send(plain_peer, use(3, 12, 1)); }},
        {"more uses than held", [&] { send(plain_peer, use(3, 9, 4)); }},
        {"a slot past the inventory", [&] { send(plain_peer, use(11, 0, 0)); }},
        {"no locker at the voxel", [&] { send(plain_peer, use(3, 9, 2, switch_voxel)); }},
        {"300 m away",
         [&]
         {
             vx_mat4d far;
             // 310 - 10 gives the 300 m of the case's name.
             far.set_translation({310.0, 0.0, 0.0});
             near_character->transform = far;
             send(plain_peer, use(3, 9, 2));
         }},
        {"a dead character",
         [&]
         {
             near_character->pseudo_incapacitated_ticks = 0;
             send(plain_peer, use(3, 9, 2));
         }},
    };
    for (const refusal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_mat4d near;
        near.set_translation({9.0, 0.0, 0.0});
        near_character->transform = near;
        near_character->pseudo_incapacitated_ticks = 36000;
        c.act();
        for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
            EXPECT_TRUE(events_30(peer).empty()) << peer;
    }

    // The last refusal leaves the character dead, so it is put back in reach and alive before the
    // accepted exchanges.
    vx_mat4d near;
    near.set_translation({9.0, 0.0, 0.0});
    near_character->transform = near;
    near_character->pseudo_incapacitated_ticks = 36000;
    // Taking out of the locker names an empty slot; putting in names the held item as it is.
    send(plain_peer, use(4, 0, 0));
    send(plain_peer, use(3, 9, 2));
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
    {
        const auto seen = events_30(peer);
        // Exactly two events also shows that none of the refusals was relayed late. It has to stop
        // the test on failure, as the lines below read the second element.
        ASSERT_EQ(seen.size(), 2u) << peer;
        EXPECT_EQ(seen[1]->peer_id, plain_peer);
        EXPECT_EQ(seen[1]->slot_index, 3u);
        // Compares the whole slot, so both the item and its 2 uses must arrive as the server holds
        // them.
        EXPECT_EQ(seen[1]->slot, held);
    }
}
