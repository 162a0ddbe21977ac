// The simulation state's input handlers without a window: F2's debug view, benchmark mode, the
// wheel, the emote wheel's selection, the pad's dead zone and the bound actions' events.

#include "definitions/input/input_actions.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/application/c_application_ui_hooks.h"
#include "game/logic/c_logic_scene_world.h"
#include "game/states/running/c_game_state_simulation.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_application_data.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_save_supervisor.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The UI as the handlers see it: the overlay takes keys when asked, the emote wheel shows when
// asked, and the bottom bar's texts are kept.
class recording_ui final : public c_application_ui_hooks
{
public:
    bool overlay_or_hud_key(std::int32_t, std::int32_t) override { return overlay_takes; }
    [[nodiscard]] bool emote_wheel_visible() const override { return emote_wheel; }
    void set_bottom_bar(std::string_view text) override { bottom_bar.emplace_back(text); }

    bool overlay_takes = false;
    bool emote_wheel = false;
    std::vector<std::string> bottom_bar;
};

// The defaulted equality lets a test compare whole vectors of these, so a missing, extra or
// reordered event fails as surely as a wrong one.
struct key_action
{
    std::int32_t action;
    std::int32_t state;
    bool operator==(const key_action&) const = default;
};

class SimulationInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        // The world is built on the scene, and the state gets the world, the saves and the
        // requests as plain pointers. They all have to outlive the state, which fixes the build
        // order here and the reverse order in TearDown.
        logic_world = std::make_unique<c_logic_scene_world>(*scene, nullptr);
        c_simulation_state_parts parts;
        parts.logic_world = logic_world.get();
        parts.role = logic_role{false, false};
        parts.saves = &saves;
        parts.requests = &requests;
        state = std::make_unique<c_game_state_simulation>(&resources, nullptr, std::move(parts));
        state->app_data = &application;
        state->ui = &ui;
        // The guard lives until SetUp returns, so the flag is written under the input lock and the
        // lock is free again before a test body calls a handler.
        auto guard = state->input_lock.lock();
        state->input_state.input_enabled = 1;
    }
    void TearDown() override
    {
        // The state goes first because it points at the world, and the world before the scene it
        // was built on. Resetting the state by hand also ends it before ui, which is declared
        // after it and would otherwise be destroyed first.
        state.reset();
        logic_world.reset();
        scene.reset();
    }

    // The events queued since the last call: their types, and the key actions among them.
    std::vector<std::uint32_t> take_events(std::vector<key_action>* keys = nullptr,
                                           std::vector<std::int32_t>* modes = nullptr)
    {
        // Popping runs until the queue is empty, so a later call sees only newer events. The two
        // output vectors are appended to, never cleared, which lets a test gather over several
        // calls.
        std::vector<std::uint32_t> types;
        vx_owned_ptr<c_event_game_to_logic> event;
        while (events.pop(event))
        {
            types.push_back(event->get_type());
            // The type id is compared before the static_cast, which checks nothing itself.
            if (keys != nullptr && event->get_type() == c_event_game_to_logic_key_action::type_id)
            {
                const auto& key = static_cast<c_event_game_to_logic_key_action&>(*event);
                keys->push_back({key.action, key.state});
            }
            if (modes != nullptr &&
                event->get_type() == c_event_game_to_logic_debug_set_vehicle_render_mode::type_id)
                modes->push_back(
                    static_cast<c_event_game_to_logic_debug_set_vehicle_render_mode&>(*event).mode);
        }
        return types;
    }
    // Reads the table at call time, so a rebound key shows on the next call. The action is used as
    // an index without a range check and must be a valid, non-negative one.
    static std::int32_t key_of(std::int32_t action)
    {
        return input_action_table_get()[static_cast<std::size_t>(action)].key;
    }

    c_application_data application;
    c_resource_manager_deferred resources;
    c_save_supervisor saves;
    c_client_to_server_request_queue requests;
    std::unique_ptr<c_scene> scene;
    std::unique_ptr<c_logic_scene_world> logic_world;
    std::unique_ptr<c_game_state_simulation> state;
    recording_ui ui;
    game_state_switch state_switch;
    game_to_logic_queue events;
};

TEST_F(SimulationInput, F2TwiceTogglesTheDebugViewAndBackClearingTheBuoyancyBits)
{
    EXPECT_EQ(state->vehicle_debug_mode, 0u);
    std::vector<std::int32_t> modes;
    for (const std::uint32_t expected : {1u, 0u})
    {
        // Set afresh on each pass, so the switch off is shown to clear the bits as well as the
        // switch on: 0x85 goes in, 0x1 and 0x4 are dropped and 0x80 stays.
        state->debug_view_flags = 0x1u | 0x4u | 0x80u;
        // The handler returns false although the toggle took effect.
        EXPECT_FALSE(state->on_key(state_switch, events, 49, 1));
        EXPECT_EQ(state->vehicle_debug_mode, expected);
        EXPECT_EQ(state->debug_view_flags, 0x80u);
        (void)take_events(nullptr, &modes);
    }
    EXPECT_EQ(modes, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(ui.bottom_bar, (std::vector<std::string>{"<1>(F2) <0>Debug Vehicle Physics", ""}));
    // Its release does nothing.
    state->on_key(state_switch, events, 49, 0);
    EXPECT_EQ(state->vehicle_debug_mode, 0u);
}

TEST_F(SimulationInput, BenchmarkModeTakesNothingButTheOverlayStillDoes)
{
    application.benchmark_mode = true;
    EXPECT_FALSE(state->on_key(state_switch, events, 49, 1));
    // One call carries both a look movement and a wheel step, so the checks on yaw and on the
    // empty queue cover both paths.
    state->on_mouse_move(state_switch, events, 0.5f, 0.5f, -1.0f);
    EXPECT_EQ(state->vehicle_debug_mode, 0u);
    EXPECT_EQ(state->view_camera.yaw, 0.0f);
    EXPECT_TRUE(take_events().empty());
    // The same key press now returns true, so the overlay is still asked while benchmark mode is
    // on.
    ui.overlay_takes = true;
    EXPECT_TRUE(state->on_key(state_switch, events, 49, 1));
}

TEST_F(SimulationInput, TheWheelCyclesEquipmentAndAStepOfZeroSendsNothing)
{
    std::vector<key_action> keys;
    state->on_mouse_move(state_switch, events, 0.0f, 0.0f, 0.0f);
    state->on_mouse_move(state_switch, events, 0.0f, 0.0f, -1.0f);
    // The sign picks the direction, negative for next and positive for previous. A step of 2 still
    // gives a single event, so the size is not turned into repeats.
    state->on_mouse_move(state_switch, events, 0.0f, 0.0f, 2.0f);
    (void)take_events(&keys);
    EXPECT_EQ(keys,
              (std::vector<key_action>{{action_equipment_cycle_next, 1}, {action_equipment_cycle_prev, 1}}));
}

TEST_F(SimulationInput, MouseLookFollowsTheInvertBitsAndSensitivity)
{
    application.preferences.mouse_sensitivity = 0.1f;
    application.preferences.mouse_horizontal_factor = 0.5f;
    // A value of 2 flips pitch and leaves yaw alone. With these settings a move of 0.1 on both
    // axes gives yaw 0.05, halved by the horizontal factor, and pitch -0.1, which that factor does
    // not touch.
    application.preferences.mouse_invert_bits = 2;
    state->on_mouse_move(state_switch, events, 0.1f, 0.1f, 0.0f);
    EXPECT_NEAR(state->view_camera.yaw, 0.1f * 1.0f * 0.5f, 1e-6f);
    EXPECT_NEAR(state->view_camera.pitch, -0.1f * 1.0f, 1e-6f);
}

TEST_F(SimulationInput, TheEmoteWheelArmsPast005AndSelectsOnlyOnMovesOver001)
{
    ui.emote_wheel = true;
    // A starting value other than the 4 expected at the end, so an early selection would show.
    state->emote_wheel_sector = 7;
    state->on_mouse_move(state_switch, events, 0.0f, 0.03f, 0.0f);
    EXPECT_FALSE(state->emote_wheel_armed);
    // Neither move passes 0.05 alone; the movement adds up, 0.03 and then 0.06, and the second
    // call arms the wheel.
    state->on_mouse_move(state_switch, events, 0.0f, 0.03f, 0.0f);
    EXPECT_TRUE(state->emote_wheel_armed);
    EXPECT_EQ(state->emote_wheel_sector, 7) << "arming selects nothing";
    state->on_mouse_move(state_switch, events, 0.01f, 0.0f, 0.0f);
    EXPECT_EQ(state->emote_wheel_sector, 7) << "0.01 or less keeps the sector";
    state->on_mouse_move(state_switch, events, 0.0f, 0.1f, 0.0f);
    EXPECT_EQ(state->emote_wheel_sector, 4);
    // While the emote wheel shows, mouse movement neither turns the view nor queues events.
    EXPECT_EQ(state->view_camera.yaw, 0.0f);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(SimulationInput, PadViewAxesInsideTheDeadZoneTurnNothing)
{
    const input_action_table& table = input_action_table_get();
    vx_gamepad_state pad;
    pad.connected = true;
    // Pad index, axis and sign come from the binding table, so the test follows the bound axis
    // instead of assuming one.
    pad.index = table[action_axis_view_x].pad_index;
    const auto axis = static_cast<std::size_t>(table[action_axis_view_x].pad_axis);
    const float sign = table[action_axis_view_x].invert ? -1.0f : 1.0f;
    pad.axes[axis] = 0.3f;
    state->on_gamepad_axes(state_switch, events, pad);
    EXPECT_EQ(state->view_camera.yaw, 0.0f);
    pad.axes[axis] = 1.0f;
    state->on_gamepad_axes(state_switch, events, pad);
    // Full deflection turns by 0.03 scaled by frame time times 60, so a frame of 1/60 second gives
    // 0.03. Yaw was still zero before this call, so the total equals the one step.
    EXPECT_NEAR(state->view_camera.yaw, sign * 0.03f * state->view_camera.frame_time * 60.0f, 1e-6f);
}

TEST_F(SimulationInput, BoundKeysRaiseTheirKeyActionsOnPressOrBoth)
{
    std::vector<key_action> keys;
    for (const std::int32_t action : {action_equipment_drop, action_use_seat})
    {
        // An action without a key would make the presses below meaningless, so the test stops
        // here.
        ASSERT_NE(key_of(action), input_binding_no_key);
        state->handle_bound_key(events, key_of(action), 1);
        state->handle_bound_key(events, key_of(action), 0);
    }
    (void)take_events(&keys);
    // Four calls give three events: the drop action is raised on press only, the seat action on
    // press and release.
    EXPECT_EQ(keys, (std::vector<key_action>{
                        {action_equipment_drop, 1}, {action_use_seat, 1}, {action_use_seat, 0}}));
}

TEST_F(SimulationInput, RebindingThePhotoResetMovesIt)
{
    // A reference into the shared table, so the rebinding outlasts this test unless it is undone.
    input_action& reset = input_action_table_get()[action_photo_reset];
    const std::int32_t old_key = reset.key;
    const std::int32_t new_key = key_of(action_jump);
    state->photo_mode_active = true;
    reset.key = new_key;
    state->handle_bound_key(events, new_key, 1);
    state->handle_bound_key(events, old_key, 1);
    // Restored before the check, so a failed expectation cannot leave the changed key to later
    // tests.
    reset.key = old_key;
    const std::vector<std::uint32_t> types = take_events();
    // Only reset events are counted, because the new key is also bound to jump and may raise other
    // events.
    EXPECT_EQ(std::count(types.begin(), types.end(), c_event_game_to_logic_reset_photo_mode::type_id), 1);
}

} // namespace
