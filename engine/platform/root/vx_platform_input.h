#pragma once
// The platform's input state: eight joystick slots, the window layer's input state and the queue of
// joystick button changes. Filled by the platform's polls on the thread that owns the window and read
// by the input consumers on the same thread; nothing here is locked.

#include "engine/core/vx_ring_array.h"
#include "engine/platform/root/vx_window_layer.h"

#include <array>
#include <cstdint>

inline constexpr std::uint32_t joystick_count = 8;
inline constexpr std::uint32_t joystick_axis_count = 8;
inline constexpr std::uint32_t joystick_button_count = 48;

struct vx_joystick_state
{
    bool present = false;
    // Cleared whenever `present` changes; set by an input consumer that has seen the change.
    bool acknowledged = false;
    // The slot number, 0 to 7; fixed.
    std::int32_t index = 0;
    std::array<float, joystick_axis_count> axes{};
    // 1 pressed, 0 released.
    std::array<std::uint8_t, joystick_button_count> buttons{};
};

struct vx_joystick_button_event
{
    std::int32_t joystick = 0; // 0 to 7
    std::int32_t button = 0;   // 0 to 47
    std::int32_t down = 0;     // 1 pressed, 0 released
};

// A pad as the input handlers take it: its slot, whether it is connected and its eight axes.
struct vx_gamepad_state
{
    bool connected = false;
    std::int32_t index = 0; // 0 to 7
    std::array<float, joystick_axis_count> axes{};
};

// A key change: the engine key code (e_input_key) and the action, 0 released, 1 pressed, 2 repeated.
struct vx_key_event
{
    std::int32_t key = 0;
    std::int32_t action = 0;
};

struct vx_pointer_position
{
    double x = 0.0;
    double y = 0.0;
};

// A mouse button change: button 0 to 7, 1 pressed or 0 released.
struct vx_mouse_button_event
{
    std::int32_t button = 0;
    std::int32_t down = 0;
};

struct vx_wheel_step
{
    double x = 0.0;
    double y = 0.0;
};

// A change of the window itself.
enum e_window_event : std::int32_t
{
    window_event_close_requested = 0,
    window_event_focus_gained = 1,
    window_event_focus_lost = 2,
    window_event_resized = 3,
};

// Most entries a queue keeps between two drains; later ones are dropped (the window layer logs it).
inline constexpr std::uint32_t window_input_queue_cap = 1024;

// The window layer's keyboard, mouse and text state with its event queues. It is filled by a client's
// window layer and drained by the input consumers; the dedicated server leaves it empty.
struct vx_window_input_state
{
    vx_ring_array<vx_key_event> key_events;
    // The engine key codes of presses and repeats.
    vx_ring_array<std::int32_t> key_presses;
    // Unicode code points typed.
    vx_ring_array<std::uint32_t> characters;
    // Pointer positions in window pixels, top-left origin.
    vx_ring_array<vx_pointer_position> pointer_positions;
    vx_ring_array<vx_mouse_button_event> mouse_buttons;
    vx_ring_array<vx_wheel_step> wheel_steps;

    void clear();
};

class vx_platform_input
{
public:
    // Slots 0 to 7, none present, all axes 0 and all buttons released; no events.
    vx_platform_input();

    // Asks the layer for each slot's presence; a slot whose answer differs takes it and clears
    // `acknowledged`.
    void poll_joysticks(vx_window_layer& layer);
    // For each present slot: takes the first eight reported axes (the rest read 0) and the first 48
    // reported buttons (the rest read released), and queues an event for every button that changed.
    void poll_joystick_inputs(vx_window_layer& layer);

    // Empties the event queues.
    void clear_event_queues();

    std::array<vx_joystick_state, joystick_count> joysticks;
    vx_window_input_state window_input;
    vx_ring_array<vx_joystick_button_event> joystick_button_events;
    vx_ring_array<std::int32_t> window_events;
};
