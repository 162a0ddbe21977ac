#pragma once
// The process-wide table of the 135 input actions: each names a control the player can bind, with
// its group, its display text and its current and default key, mouse button and pad bindings.

#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

// Groups of actions; a conflicting binding is looked for within one group.
enum e_input_action_group : std::int32_t
{
    input_action_group_character = 0,
    input_action_group_vehicle = 1,
    input_action_group_camera = 2,
    input_action_group_photo_mode = 3,
    input_action_group_social = 4,
    input_action_group_general = 5,
    input_action_group_interface = 6,
    input_action_group_hotkeys = 7,
    input_action_group_editor = 8,
    // Queries only: any group.
    input_action_group_any = 9,
};

// The indices of the table; the game states read actions by these.
enum e_input_action : std::int32_t
{
    action_axis_ui_navigate_x = 0,
    action_axis_ui_navigate_y = 1,
    action_ui_select = 2,
    action_ui_back = 3,
    action_ui_context = 4,
    action_ui_tab_left = 5,
    action_ui_tab_right = 6,
    action_axis_move_x = 7,
    action_axis_move_y = 8,
    action_axis_view_x = 9,
    action_axis_view_y = 10,
    action_up = 11,
    action_down = 12,
    action_left = 13,
    action_right = 14,
    action_crouch = 15,
    action_jump = 16,
    action_sprint = 17,
    action_walk = 18,
    action_interact_left = 19,
    action_interact_right = 20,
    action_equipment_use = 21,
    action_equipment_secondary = 22,
    action_equipment_drop = 23,
    action_equipment_cycle_next = 24,
    action_equipment_cycle_prev = 25,
    action_use_seat = 26,
    action_return_to_workbench = 27,
    action_axis_1 = 28,
    action_axis_2 = 29,
    action_axis_3 = 30,
    action_axis_4 = 31,
    action_axis_5 = 32,
    action_axis_6 = 33,
    action_axis_7 = 34,
    action_axis_8 = 35,
    action_throttle_up = 36,
    action_throttle_down = 37,
    action_pedal_left = 38,
    action_pedal_right = 39,
    action_trim = 40,
    action_hide_seat_ui = 41,
    action_pad_look_left = 42,
    action_pad_look_right = 43,
    action_pad_look_down = 44,
    action_pad_look_up = 45,
    action_free_view = 46,
    action_trigger = 47,
    // Hotkey n (1 to 48) is action_hotkey_1 + n - 1.
    action_hotkey_1 = 48,
    action_hotkey_48 = 95,
    action_camera_mode = 96,
    action_zoom = 97,
    action_photo_crane_up = 98,
    action_photo_crane_down = 99,
    action_photo_slow = 100,
    action_photo_fast = 101,
    action_photo_very_fast = 102,
    action_photo_pause = 103,
    action_photo_hide = 104,
    action_photo_reset = 105,
    action_player_list = 106,
    action_emote_wheel = 107,
    action_quick_chat = 108,
    action_voice_chat = 109,
    action_pause = 110,
    action_map = 111,
    action_creative_menu = 112,
    action_photo_mode = 113,
    action_labels_detailed = 114,
    action_noclip = 115,
    action_editor_camera_forward = 116,
    action_editor_camera_back = 117,
    action_editor_camera_left = 118,
    action_editor_camera_right = 119,
    action_editor_camera_up = 120,
    action_editor_camera_down = 121,
    action_editor_camera_zoom_in = 122,
    action_editor_camera_zoom_out = 123,
    action_editor_camera_set_origin = 124,
    action_editor_rotate_x = 125,
    action_editor_rotate_y = 126,
    action_editor_rotate_z = 127,
    action_editor_flip_x = 128,
    action_editor_flip_y = 129,
    action_editor_flip_z = 130,
    action_editor_show_rotation_ui = 131,
    action_editor_toggle_eraser = 132,
    action_editor_show_hide_vehicle = 133,
    action_editor_spawn_vehicle = 134,
};

inline constexpr std::int32_t input_action_count = 135;
inline constexpr std::int32_t input_action_hotkey_count = 48;

// The "no binding" value of each binding field.
inline constexpr std::int32_t input_binding_no_key = 106;
inline constexpr std::int32_t input_binding_no_mouse_button = 9;
inline constexpr std::int32_t input_binding_no_pad_button = 49;
inline constexpr std::int32_t input_binding_no_pad = -1;
inline constexpr std::int32_t input_binding_no_pad_axis = -1;

struct input_action
{
    vx_string name;
    std::int32_t id = 0;
    std::int32_t group = input_action_group_general;
    vx_string display_text;
    std::int32_t key = input_binding_no_key;
    std::int32_t default_key = input_binding_no_key;
    std::int32_t mouse_button = input_binding_no_mouse_button;
    std::int32_t default_mouse_button = input_binding_no_mouse_button;
    std::int32_t pad_button = input_binding_no_pad_button;
    std::int32_t default_pad_button = input_binding_no_pad_button;
    std::int32_t pad_index = input_binding_no_pad;
    std::int32_t default_pad_index = input_binding_no_pad;
    std::int32_t pad_axis = input_binding_no_pad_axis;
    std::int32_t default_pad_axis = input_binding_no_pad_axis;
    bool invert = false;
    // Kept with the record; false in every action.
    bool reserved = false;
    bool is_axis = false;
    bool pad_bindable = true;

    // Resets the record to a new one: empty texts, group 5, no bindings, pad bindable.
    static void construct(input_action& action);

    // From the current bindings: the key's name, else the mouse button's, else the pad button
    // text, else the pad axis text, else "unassigned".
    [[nodiscard]] vx_string get_binding_text() const;
    // The key's name, else the mouse button's, else "unassigned".
    [[nodiscard]] vx_string get_key_binding_text() const;
    // The pad button text, else the pad axis text, else "unassigned".
    [[nodiscard]] vx_string get_joystick_binding_text() const;
};

using input_action_table = std::array<input_action, input_action_count>;

// Fills every record with its name, id, group, display text (from the text table, as it is now)
// and defaults, each binding written to both its current and its default field.
void input_action_table_build(input_action_table& table);

// The one table, built on first use (thread-safe) and destroyed at exit. Its display texts are
// those of the text table at that first use, so the text table is filled before.
[[nodiscard]] input_action_table& input_action_table_get();

// "pad 1 button 3" for pad 0, button 2 (texts from the text table).
[[nodiscard]] vx_string input_pad_button_text(std::int32_t pad_index, std::int32_t button);

// "pad 1 axis 3" for pad 0, axis 2; "None" when the pad or the axis is -1.
[[nodiscard]] vx_string input_pad_axis_text(std::int32_t pad_index, std::int32_t axis);

// The first record in index order with the given current pad and pad button and, unless group is
// input_action_group_any, that group; null when there is none. Pad -1 matches nothing.
[[nodiscard]] input_action* input_action_find_by_joystick(input_action_table& table, std::int32_t pad_index,
                                                          std::int32_t pad_button, std::int32_t group);
