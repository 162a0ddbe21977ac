// The frame's forwarding: a scripted window layer's queues and pads reach the game application
// state's handlers as engine key codes, one pointer movement per frame with the wheel's steps,
// and the pads' axes and button events; a focus gain resets the pointer.

#include "client/app/c_input_forwarder.h"
#include "definitions/input/input_actions.h"
#include "game/application/c_application_state_game.h"
#include "net/messages/network_roles.h"
#include "settings/c_application_data.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{

using call_log = std::vector<std::string>;

// Writes each handler call as one line of text into a shared log, so a test can compare the calls,
// their values and their order across all kinds of event in one step.
class recording_state final : public c_game_state
{
public:
    // Holds the log by reference, so the log must outlive the state.
    explicit recording_state(call_log& log) : c_game_state(nullptr, nullptr), m_log(log) {}
    bool on_key(game_state_switch&, game_to_logic_queue&, std::int32_t key, std::int32_t action) override
    {
        m_log.push_back("key " + std::to_string(key) + " " + std::to_string(action));
        return true;
    }
    void on_key_press(game_state_switch&, game_to_logic_queue&, std::int32_t key) override
    {
        m_log.push_back("press " + std::to_string(key));
    }
    // The values are movements, not positions: the application state in between has already taken
    // the difference from the last pointer event.
    void on_mouse_move(game_state_switch&, game_to_logic_queue&, float dx, float dy, float wheel) override
    {
        // std::to_string prints a float with six decimals, which is why the tests expect texts
        // such as "0.500000".
        m_log.push_back("move " + std::to_string(dx) + " " + std::to_string(dy) + " " +
                        std::to_string(wheel));
    }
    void on_mouse_button(game_state_switch&, game_to_logic_queue&, std::int32_t button,
                         std::int32_t action) override
    {
        m_log.push_back("button " + std::to_string(button) + " " + std::to_string(action));
    }
    void on_gamepad_axes(game_state_switch&, game_to_logic_queue&, const vx_gamepad_state& pad) override
    {
        // Axis 1 is the one that scripted_layer sets to a value other than 0.
        m_log.push_back("axes " + std::to_string(pad.index) + " " + std::to_string(pad.axes[1]));
    }
    void on_action(game_state_switch&, game_to_logic_queue&, const vx_gamepad_state& pad, std::int32_t button,
                   std::int32_t action) override
    {
        m_log.push_back("pad " + std::to_string(pad.index) + " " + std::to_string(button) + " " +
                        std::to_string(action));
    }

private:
    call_log& m_log;
};

// Gives out a recording state for whichever index is asked, so the calls land in the same log
// whatever state is current.
class recording_provider final : public c_game_state_provider
{
public:
    explicit recording_provider(call_log& log) : m_log(log) {}
    std::unique_ptr<c_game_state> make_state(e_game_state_index, c_resource_manager_deferred&,
                                             c_resource_manager_deferred&) override
    {
        return std::make_unique<recording_state>(m_log);
    }
    bool simulation_running() const override { return false; }
    bool player_list_refresh_requested() const override { return false; }
    void handle_game_event(c_event_game_to_logic&) override {}
    void handle_logic_event(c_event_logic_to_game&) override {}

private:
    call_log& m_log;
};

// Pad 2 is connected with axis 1 at 0.5 and button 4 pressed.
class scripted_layer final : public vx_window_layer
{
public:
    // Only this answer depends on the slot; the axes and buttons are the same for every slot
    // asked.
    [[nodiscard]] bool joystick_present(std::int32_t slot) override { return slot == 2; }
    [[nodiscard]] std::span<const float> joystick_axes(std::int32_t) override { return m_axes; }
    [[nodiscard]] std::span<const std::uint8_t> joystick_buttons(std::int32_t) override { return m_buttons; }
    [[nodiscard]] vx_window_extent window_size(vx_window*) override { return {1280, 720}; }
    [[nodiscard]] vx_window_extent framebuffer_size(vx_window*) override { return {1280, 720}; }
    void process_events() override {}

private:
    std::array<float, 2> m_axes{0.0f, 0.5f};
    // Five entries, so the pressed one is button 4, the last.
    std::array<std::uint8_t, 5> m_buttons{0, 0, 0, 0, 1};
};

// Drives a real application state whose game states only record. A test fills m_input, calls
// frame() once for each frame and compares m_log at the end.
class InputForwarding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The roles are set through free functions and not on the game object, so they are reset
        // before and after each test to keep one test from changing the next.
        network_roles_reset_for_tests();
        set_network_roles(false, false);
        c_application_state_game_parts parts;
        parts.states = std::make_unique<recording_provider>(m_log);
        m_game = std::make_unique<c_application_state_game>(std::move(parts));
        m_game->build(nullptr, m_application);
        m_game->switch_state(nullptr, m_application);
        // The request only names the wanted state; the switch_state call after it makes the
        // change.
        m_game->state_switch().request(e_game_state_index::simulation);
        m_game->switch_state(nullptr, m_application);
        // Drops whatever was logged while the states were set up, so each test starts with an
        // empty log.
        m_log.clear();
    }
    void TearDown() override { network_roles_reset_for_tests(); }

    void frame()
    {
        m_forwarder.forward(*m_game, m_input, 1280, 720);
        // forward only reads the input, so without this the same events would be sent again in the
        // next frame. The pads' state stays, which lets their axes arrive every frame.
        m_input.clear_event_queues();
    }

    // Declared before m_game, and so destroyed after it: the states in the game refer to this log.
    call_log m_log;
    c_application_data m_application;
    std::unique_ptr<c_application_state_game> m_game;
    vx_platform_input m_input;
    c_input_forwarder m_forwarder;
};

TEST_F(InputForwarding, KeysArriveAsEngineCodesAndARepeatOnlyAsAnEditingKey)
{
    // Taken from the action table, so the test does not depend on which key is bound to action_up.
    const std::int32_t w = input_action_table_get()[action_up].key;
    m_input.window_input.key_events.push_back({w, 1});
    m_input.window_input.key_presses.push_back(w);
    // The repeat is left out as a key event, but the key press queued with it still arrives, hence
    // two "press" lines below.
    m_input.window_input.key_events.push_back({w, 2});
    m_input.window_input.key_presses.push_back(w);
    // forward passes this key on, yet the log does not show it: the application state lets it go
    // no further.
    m_input.window_input.key_events.push_back({150, 1});
    frame();
    m_input.window_input.key_events.push_back({w, 0});
    frame();
    const std::string code = std::to_string(w);
    // The queues were filled in turn, but the key event comes before both presses, because forward
    // empties one kind after the other.
    EXPECT_EQ(m_log,
              (call_log{"key " + code + " 1", "press " + code, "press " + code, "key " + code + " 0"}));
}

TEST_F(InputForwarding, OnePointerMovementPerFrameWithItsWheelStepsAndNoneAfterFocusReturns)
{
    // Two positions in one frame give one event, from the last: (640, 360) is the window's centre,
    // which is 0, 0.
    m_input.window_input.pointer_positions.push_back({100.0, 100.0});
    m_input.window_input.pointer_positions.push_back({640.0, 360.0});
    frame();
    // (960, 180) becomes 0.5, 0.5, a movement of 0.5 each way from the centre, and the two wheel
    // steps add up to 3.
    m_input.window_input.pointer_positions.push_back({960.0, 180.0});
    m_input.window_input.wheel_steps.push_back({0.0, 1.0});
    m_input.window_input.wheel_steps.push_back({0.0, 2.0});
    frame();
    // No new position: the old one is sent again for the wheel's sake, so the movement is 0.
    m_input.window_input.wheel_steps.push_back({0.0, -1.0});
    frame();
    // The corner becomes -1, 1, which would be a movement of -1.5 and 0.5 from the last position.
    // The focus gain turns it into none.
    m_input.window_events.push_back(window_event_focus_gained);
    m_input.window_input.pointer_positions.push_back({0.0, 0.0});
    frame();
    // With neither a position nor a wheel step there is no "move" line, only the button.
    m_input.window_input.mouse_buttons.push_back({1, 1});
    frame();
    EXPECT_EQ(m_log, (call_log{"move 0.000000 0.000000 0.000000", "move 0.500000 0.500000 3.000000",
                               "move 0.000000 0.000000 -1.000000", "move 0.000000 0.000000 0.000000",
                               "button 1 1"}));
}

TEST_F(InputForwarding, PadsGiveTheirAxesEveryFrameAndTheirButtonChangesOnce)
{
    scripted_layer layer;
    m_input.poll_joysticks(layer);
    m_input.poll_joystick_inputs(layer);
    // A button event of a slot past the eight goes nowhere.
    m_input.joystick_button_events.push_back({9, 0, 1});
    frame();
    // The layer still reports button 4 as pressed, so this second poll finds no change and queues
    // no event; the axes are sent again all the same.
    m_input.poll_joystick_inputs(layer);
    frame();
    EXPECT_EQ(m_log, (call_log{"axes 2 0.500000", "pad 2 4 1", "axes 2 0.500000"}));
}

} // namespace
