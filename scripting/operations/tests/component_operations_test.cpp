// The component operations over a world with one loaded raft: the appliers' conditions and events to
// every peer, the working-off of the queue (a press released six passes later), seat inputs.

#include "net/messages/server_to_client_events_1_40.h"
#include "scripting/operations/tests/component_world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Picks one kind of event out of a peer's record, in the order sent. The type_id test is what
// makes the static_cast valid. The pointers are borrowed from peer.events, so they must not be
// used after clear_events.
template <typename Kind>
std::vector<const Kind*> events_of(const fake_peer& peer)
{
    std::vector<const Kind*> found;
    for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
    {
        if (event->type_id == Kind::kind_id)
            found.push_back(static_cast<const Kind*>(event.get()));
    }
    return found;
}

using button_event = c_server_to_client_event_use_vehicle_button;
using keypad_event = c_server_to_client_event_set_vehicle_button_float_input;
using tank_event = c_server_to_client_event_set_vehicle_tank_level;
using hopper_event = c_server_to_client_event_set_vehicle_hopper_level;
using battery_event = c_server_to_client_event_set_vehicle_battery_level;
using gun_event = c_server_to_client_event_set_vehicle_gun;

TEST(ComponentOperations, APressGoesToEveryPeerOnceAndNotWhenAlreadyPressed)
{
    component_world w;
    ASSERT_TRUE(w.ops.apply_button_by_name(nullptr, w.raft_id, vx_string("Horn"), true));
    // Indices into the session's peers, not peer ids: the fixture's second peer has id 3.
    for (std::uint32_t p = 0; p < 2; ++p)
    {
        const auto sent = events_of<button_event>(w.peer(p));
        ASSERT_EQ(sent.size(), 1u) << "peer " << p;
        EXPECT_EQ(sent[0]->peer_id, 0xFFFF);
        EXPECT_EQ(sent[0]->vehicle_id, w.raft_id);
        // The horn was asked for by name, and the event carries the voxel where the fixture placed
        // it.
        EXPECT_EQ(sent[0]->voxel.x, 1);
        EXPECT_TRUE(sent[0]->flag_a);
    }
    w.clear_events();
    // The pressed state is set by hand, so the same press, now asked for by voxel, has nothing to
    // change and is refused.
    w.horn.input_from_world = true;
    EXPECT_FALSE(w.ops.apply_button_at_voxel(nullptr, w.raft_id, {1, 0, 0}, true));
    EXPECT_TRUE(w.peer(1).events.empty());
    EXPECT_FALSE(w.ops.apply_button_at_voxel(nullptr, w.raft_id, {1, 0, 1}, false)) << "no button there";
    EXPECT_FALSE(w.ops.apply_button_at_voxel(nullptr, 999, {1, 0, 0}, false)) << "no such vehicle";
}

// The press goes out in pass 0 and the release in pass 6. The action stays queued between them and
// is gone after the release.
TEST(ComponentOperations, AQueuedPressIsReleasedSixPassesLater)
{
    component_world w;
    playlist_script_list& list = w.addons.scripts;
    w.ops.press_button_by_name(w.raft_id, vx_string("Horn"));
    w.ops.press_button_by_name(w.raft_id, vx_string("Missing"));
    ASSERT_EQ(list.component_actions.size(), 1u) << "an unknown name queues nothing";
    std::vector<std::size_t> per_pass;
    for (int pass = 0; pass < 8; ++pass)
    {
        // Cleared before each pass, so the count pushed below belongs to that pass alone.
        w.clear_events();
        list.run_component_actions(w.ops, nullptr);
        per_pass.push_back(events_of<button_event>(w.peer(1)).size());
        // Set after the press has gone out, so the button reads as pressed in the later passes, up
        // to the release.
        if (pass == 0)
            w.horn.input_from_world = true; // what peer 0 makes of the press
    }
    EXPECT_EQ(per_pass, (std::vector<std::size_t>{1, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(list.component_actions.empty());
}

// The code pad has two values, so one call gives two events: index 0 carries 5 and index 1 carries
// 6.
TEST(ComponentOperations, KeypadsGetOneEventPerChannelAndOtherButtonsNone)
{
    component_world w;
    ASSERT_TRUE(w.ops.apply_keypad_by_name(nullptr, w.raft_id, vx_string("Code"), 5.0f, 6.0f));
    const auto sent = events_of<keypad_event>(w.peer(0));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->value, 5.0f);
    EXPECT_EQ(sent[0]->index, 0u);
    EXPECT_EQ(sent[1]->value, 6.0f);
    EXPECT_EQ(sent[1]->index, 1u);
    w.clear_events();
    EXPECT_FALSE(w.ops.apply_keypad_by_name(nullptr, w.raft_id, vx_string("Lamp"), 5.0f, 0.0f));
    // A value that is NaN refuses the whole call: the finite second value is not sent either.
    EXPECT_FALSE(w.ops.apply_keypad_by_name(nullptr, w.raft_id, vx_string("Code"),
                                            std::numeric_limits<float>::quiet_NaN(), 0.0f));
    EXPECT_TRUE(w.peer(0).events.empty());
}

TEST(ComponentOperations, QueuedLevelsBecomeTheirEvents)
{
    component_world w;
    playlist_script_list& list = w.addons.scripts;
    // The 50 asked for arrives as a level of 5, a tenth of it.
    w.ops.set_tank_by_name(w.raft_id, vx_string("Fuel"), 50.0f, 1);
    w.ops.set_hopper_by_name(w.raft_id, vx_string("Coal"), 2.9f, 3);
    (void)w.ops.queue_hopper_value(w.raft_id, {9, 0, 0}, -2.9f, 4);
    w.ops.set_battery_by_name(w.raft_id, vx_string("Cell"), 0.25f);
    w.ops.set_weapon_by_name(w.raft_id, vx_string("Gun"), 7.8f);
    (void)w.ops.queue_tank_value(w.raft_id, {40, 0, 0}, 1.0f, 1); // nobody there: nothing sent
    (void)w.ops.queue_tank_value(w.raft_id, {7, 0, 0}, 1e30f, 2); // within the capacity
    // One pass works off all the queued levels. Of the three tank actions two send an event, as
    // voxel 40 holds no component.
    list.run_component_actions(w.ops, nullptr);
    const auto tanks = events_of<tank_event>(w.peer(1));
    ASSERT_EQ(tanks.size(), 2u);
    EXPECT_FLOAT_EQ(tanks[0]->level, 5.0f);
    EXPECT_EQ(tanks[0]->index, 1u);
    EXPECT_EQ(tanks[0]->voxel.x, 7);
    // 1e30 is held to 100, the capacity of the fixture's tank of 64 voxels.
    EXPECT_FLOAT_EQ(tanks[1]->level, 100.0f);
    const auto hoppers = events_of<hopper_event>(w.peer(1));
    ASSERT_EQ(hoppers.size(), 2u);
    EXPECT_EQ(hoppers[0]->level, 2.0f);
    EXPECT_EQ(hoppers[0]->index, 3u);
    // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would
    // give -3. The gun's 7.8 becomes 7 in the same way.
    EXPECT_EQ(hoppers[1]->level, -2.0f);
    const auto batteries = events_of<battery_event>(w.peer(1));
    ASSERT_EQ(batteries.size(), 1u);
    EXPECT_FLOAT_EQ(batteries[0]->level, 0.25f);
    const auto guns = events_of<gun_event>(w.peer(1));
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(guns[0]->value, 7u);
}

TEST(ComponentOperations, SeatAxesAreClampedInTheSeatsOrderAndStaleInputsCleared)
{
    component_world w;
    // Inputs left from before, in places the controls below do not fill. They have to read 0 after
    // the call.
    w.helm.hotkey_inputs[10] = 1;
    w.helm.axis_inputs[5] = 0.7f;
    w.helm.look_inputs[0] = 0.3f;
    script_seat_controls controls;
    controls.axes = {1.5f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f};
    controls.hotkeys = {true, false, false, false, false, true};
    controls.trigger = true;
    w.ops.set_vehicle_seat_by_name(w.raft_id, vx_string("Helm"), controls);
    // The first two axes change places on their way to the seat: -3, the script's second, is
    // clamped to -1 and comes first, and 1.5, its first, is clamped to 1 and comes second.
    EXPECT_EQ(w.helm.axis_inputs[0], -1.0f);
    EXPECT_EQ(w.helm.axis_inputs[1], 1.0f);
    EXPECT_EQ(w.helm.axis_inputs[2], 0.0f) << "NaN reads 0, not full left";
    EXPECT_EQ(w.helm.axis_inputs[3], 0.5f);
    EXPECT_EQ(w.helm.axis_inputs[5], 0.0f);
    EXPECT_EQ(w.helm.look_inputs[0], 0.0f);
    EXPECT_EQ(w.helm.hotkey_inputs[0], 1);
    EXPECT_EQ(w.helm.hotkey_inputs[5], 1);
    EXPECT_EQ(w.helm.hotkey_inputs[10], 0);
    EXPECT_EQ(w.helm.trigger_input, 1);
    controls.axes = {0.0f, 0.0f, 0.0f, 0.0f};
    w.ops.set_vehicle_seat_at_voxel(w.raft_id, {1, 0, 0}, controls); // the horn's place: no seat
    // The axes sent were all 0, so the 0.5 still here shows that the call did not reach the helm.
    EXPECT_EQ(w.helm.axis_inputs[3], 0.5f);
}

} // namespace
