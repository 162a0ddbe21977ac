/*
 * Builds the table of input actions and turns bindings into text. Constant rows give the defaults
 * of 87 actions and a rule generates the 48 hotkeys; input_action_table_build resets the records
 * first, then copies the rows in and fills the hotkeys, with display texts from the text table.
 * input_action_table_get runs that build once, on first use, and hands out the one mutable table.
 * The text methods and the joystick lookup read the current bindings, not the defaults, so a
 * rebind shows in them at once.
 */
#include "definitions/input/input_actions.h"

#include "definitions/text_table.h"
#include "engine/platform/root/input_keys.h"

#include <cstddef>

namespace
{

// Needs a lowercase letter and key codes that run from a to z without a gap: 'w' is 22 places
// after 'a', so it gives input_key_a + 22.
constexpr std::int32_t letter(char c)
{
    return input_key_a + (c - 'a');
}

// Needs n from 0 to 9 and digit key codes in a row from input_key_0; fill_hotkey passes 1 to 6.
constexpr std::int32_t digit(std::int32_t n)
{
    return input_key_0 + n;
}

// Zero can't mean "no binding", since mouse button 0, pad button 0, pad 0 and axis 0 are real
// ones, so each field has its own marker value.
constexpr std::int32_t no_key = input_binding_no_key;
constexpr std::int32_t no_mouse = input_binding_no_mouse_button;
constexpr std::int32_t no_button = input_binding_no_pad_button;
constexpr std::int32_t no_pad = input_binding_no_pad;
constexpr std::int32_t no_axis = input_binding_no_pad_axis;

// One listed action with its default bindings.
struct action_row
{
    // Both the place in the table and the record's id. It must be 0 to 134, because
    // input_action_table_build indexes with it directly.
    std::int32_t index;
    const char* name;
    std::int32_t group;
    // Resolved when the table is built. Two actions may share an id: 2099 serves both
    // action_photo_pause and action_pause.
    text_id text;
    std::int32_t key;
    std::int32_t mouse_button;
    std::int32_t pad_button;
    // -1 in a row without a pad default. Pad 0 can also stand without a button or axis, as in
    // action_photo_very_fast.
    std::int32_t pad_index;
    std::int32_t pad_axis;
    bool is_axis;
    bool pad_bindable;
};

// A keyboard-only action.
constexpr action_row key_row(std::int32_t index, const char* name, std::int32_t group, text_id text,
                             std::int32_t key)
{
    // With pad -1 the action can't be found by input_action_find_by_joystick until a pad is set in
    // its record.
    return {index, name, group, text, key, no_mouse, no_button, no_pad, no_axis, false, true};
}

// A key (or none) and a button of pad 0.
constexpr action_row pad_row(std::int32_t index, const char* name, std::int32_t group, text_id text,
                             std::int32_t key, std::int32_t button)
{
    // Either input may be the marker: the interface rows pass no_key, and action_photo_very_fast
    // passes no_button but still holds pad 0.
    return {index, name, group, text, key, no_mouse, button, 0, no_axis, false, true};
}

// An axis of pad 0.
constexpr action_row axis_row(std::int32_t index, const char* name, std::int32_t group, text_id text,
                              std::int32_t axis)
{
    // The button stays unset, so the pad text of such an action comes from its axis.
    return {index, name, group, text, no_key, no_mouse, no_button, 0, axis, true, true};
}

// An editor key that takes no pad binding.
constexpr action_row editor_row(std::int32_t index, const char* name, text_id text, std::int32_t key)
{
    return {index, name, input_action_group_editor, text, key, no_mouse, no_button, no_pad, no_axis,
            false, false};
}

// Hotkeys and editor have no alias here, because fill_hotkey and editor_row set those groups
// themselves.
constexpr std::int32_t character = input_action_group_character;
constexpr std::int32_t vehicle = input_action_group_vehicle;
constexpr std::int32_t camera = input_action_group_camera;
constexpr std::int32_t photo = input_action_group_photo_mode;
constexpr std::int32_t social = input_action_group_social;
constexpr std::int32_t general = input_action_group_general;
constexpr std::int32_t ui = input_action_group_interface;

// Row order doesn't matter to the build, since each row carries its index. Indices 48 to 95 are
// left out, as they belong to the hotkeys. Rows 21 and 97 are written field by field because they
// have a mouse button, which no helper takes. One button may serve several groups: pad button 0 is
// both action_ui_select and action_jump, and the group passed to the lookup tells them apart.
constexpr action_row listed_actions[] = {
    axis_row(0, "action_axis_ui_navigate_x", ui, 2103, 0),
    axis_row(1, "action_axis_ui_navigate_y", ui, 2104, 1),
    pad_row(2, "action_ui_select", ui, 2109, no_key, 0),
    pad_row(3, "action_ui_back", ui, 555, no_key, 1),
    pad_row(4, "action_ui_context", ui, 2110, no_key, 2),
    pad_row(5, "action_ui_tab_left", ui, 2111, no_key, 4),
    pad_row(6, "action_ui_tab_right", ui, 2112, no_key, 5),
    axis_row(7, "action_axis_move_x", character, 2094, 0),
    axis_row(8, "action_axis_move_y", character, 2095, 1),
    axis_row(9, "action_axis_view_x", character, 2096, 2),
    axis_row(10, "action_axis_view_y", character, 2097, 3),
    key_row(11, "action_up", character, 851, letter('w')),
    key_row(12, "action_down", character, 852, letter('s')),
    key_row(13, "action_left", character, 849, letter('a')),
    key_row(14, "action_right", character, 850, letter('d')),
    pad_row(15, "action_crouch", character, 854, input_key_left_control, 8),
    pad_row(16, "action_jump", character, 853, input_key_space, 0),
    pad_row(17, "action_sprint", character, 856, input_key_left_shift, 4),
    key_row(18, "action_walk", character, 857, no_key),
    key_row(19, "action_interact_left", character, 858, letter('q')),
    pad_row(20, "action_interact_right", character, 859, letter('e'), 2),
    {21, "action_equipment_use", character, 860, no_key, 0, 5, 0, no_axis, false, true},
    pad_row(22, "action_equipment_secondary", character, 861, letter('b'), 10),
    pad_row(23, "action_equipment_drop", character, 862, input_key_backspace, 12),
    pad_row(24, "action_equipment_cycle_next", character, 863, letter('v'), 11),
    pad_row(25, "action_equipment_cycle_prev", character, 864, letter('c'), 13),
    pad_row(26, "action_use_seat", character, 865, letter('f'), 3),
    key_row(27, "action_return_to_workbench", character, 403, letter('b')),
    axis_row(28, "action_axis_1", vehicle, 886, 0),
    axis_row(29, "action_axis_2", vehicle, 887, 1),
    axis_row(30, "action_axis_3", vehicle, 888, 2),
    axis_row(31, "action_axis_4", vehicle, 889, 3),
    axis_row(32, "action_axis_5", vehicle, 890, 4),
    axis_row(33, "action_axis_6", vehicle, 891, 5),
    axis_row(34, "action_axis_7", vehicle, 892, 6),
    axis_row(35, "action_axis_8", vehicle, 893, 7),
    key_row(36, "action_throttle_up", vehicle, 868, input_key_up),
    key_row(37, "action_throttle_down", vehicle, 869, input_key_down),
    key_row(38, "action_pedal_left", vehicle, 866, input_key_left),
    key_row(39, "action_pedal_right", vehicle, 867, input_key_right),
    key_row(40, "action_trim", vehicle, 855, input_key_left_alt),
    key_row(41, "action_hide_seat_ui", vehicle, 880, letter('h')),
    key_row(42, "action_pad_look_left", vehicle, 895, no_key),
    key_row(43, "action_pad_look_right", vehicle, 896, no_key),
    key_row(44, "action_pad_look_down", vehicle, 897, no_key),
    key_row(45, "action_pad_look_up", vehicle, 898, no_key),
    pad_row(46, "action_free_view", vehicle, 2113, no_key, 4),
    key_row(47, "action_trigger", vehicle, 2024, input_key_space),
    pad_row(96, "action_camera_mode", camera, 879, input_key_tab, 1),
    {97, "action_zoom", camera, 878, no_key, 1, 9, 0, no_axis, false, true},
    pad_row(98, "action_photo_crane_up", photo, 1255, input_key_up, 5),
    pad_row(99, "action_photo_crane_down", photo, 1256, input_key_down, 4),
    pad_row(100, "action_photo_slow", photo, 2100, input_key_left_control, 9),
    pad_row(101, "action_photo_fast", photo, 2101, input_key_left_shift, 8),
    pad_row(102, "action_photo_very_fast", photo, 2102, input_key_left_alt, no_button),
    pad_row(103, "action_photo_pause", photo, 2099, letter('p'), 3),
    pad_row(104, "action_photo_hide", photo, 527, letter('h'), 2),
    pad_row(105, "action_photo_reset", photo, 557, letter('r'), 6),
    key_row(106, "action_player_list", social, 882, input_key_grave),
    key_row(107, "action_emote_wheel", social, 881, no_key),
    key_row(108, "action_quick_chat", social, 883, input_key_enter),
    key_row(109, "action_voice_chat", social, 885, input_key_apostrophe),
    pad_row(110, "action_pause", general, 2099, no_key, 7),
    pad_row(111, "action_map", general, 444, letter('m'), 6),
    key_row(112, "action_creative_menu", general, 876, no_key),
    key_row(113, "action_photo_mode", general, 877, no_key),
    key_row(114, "action_labels_detailed", general, 884, input_key_page_up),
    key_row(115, "action_noclip", general, 2221, input_key_home),
    editor_row(116, "action_editor_camera_forward", 2190, letter('w')),
    editor_row(117, "action_editor_camera_back", 2191, letter('s')),
    editor_row(118, "action_editor_camera_left", 2192, letter('a')),
    editor_row(119, "action_editor_camera_right", 2193, letter('d')),
    editor_row(120, "action_editor_camera_up", 2194, letter('e')),
    editor_row(121, "action_editor_camera_down", 2195, letter('q')),
    editor_row(122, "action_editor_camera_zoom_in", 2196, input_key_equal),
    editor_row(123, "action_editor_camera_zoom_out", 2197, input_key_minus),
    editor_row(124, "action_editor_camera_set_origin", 2198, letter('f')),
    editor_row(125, "action_editor_rotate_x", 2199, letter('j')),
    editor_row(126, "action_editor_rotate_y", 2200, letter('k')),
    editor_row(127, "action_editor_rotate_z", 2201, letter('l')),
    editor_row(128, "action_editor_flip_x", 2202, letter('u')),
    editor_row(129, "action_editor_flip_y", 2203, letter('i')),
    editor_row(130, "action_editor_flip_z", 2204, letter('o')),
    editor_row(131, "action_editor_show_rotation_ui", 2205, letter('p')),
    editor_row(132, "action_editor_toggle_eraser", 2207, letter('x')),
    editor_row(133, "action_editor_show_hide_vehicle", 2206, letter('h')),
    editor_row(134, "action_editor_spawn_vehicle", 1915, input_key_enter),
};

// 87 rows and 48 hotkeys make 135. Only the count is checked, so a new row must also bring an
// index that no other row or hotkey uses; otherwise one record is written twice and another stays
// in its reset state.
static_assert(std::size(listed_actions) + input_action_hotkey_count == input_action_count);

constexpr text_id hotkey_text = 2114;
constexpr text_id pad_text = 846;
constexpr text_id button_text = 847;
constexpr text_id axis_text = 848;
constexpr text_id none_text = 491;

// Writes a binding into both the current and the default field.
void set_defaults(input_action& action, std::int32_t key, std::int32_t mouse_button, std::int32_t pad_button,
                  std::int32_t pad_index, std::int32_t pad_axis)
{
    // Assignment runs right to left: the default is set first and the current field takes the same
    // value. A caller that later changes just the current field still has the default to go back
    // to.
    action.key = action.default_key = key;
    action.mouse_button = action.default_mouse_button = mouse_button;
    action.pad_button = action.default_pad_button = pad_button;
    action.pad_index = action.default_pad_index = pad_index;
    action.pad_axis = action.default_pad_axis = pad_axis;
}

void fill_listed(input_action& action, const action_row& row)
{
    // Sets every field except invert and reserved, which keep what construct gave them.
    action.name = row.name;
    action.id = row.index;
    action.group = row.group;
    text_table_get(action.display_text, row.text);
    set_defaults(action, row.key, row.mouse_button, row.pad_button, row.pad_index, row.pad_axis);
    action.is_axis = row.is_axis;
    action.pad_bindable = row.pad_bindable;
}

// Hotkey n (1 to 48): record 47 + n; keys "1" to "6" for the first six.
void fill_hotkey(input_action& action, std::int32_t n)
{
    // The number goes into both the name and the display text, so n = 7 gives the name
    // "action_hotkey_7".
    const vx_string number = vx_string::construct_int(n, "%d");
    action.name = vx_string_concat(vx_string("action_hotkey_"), number);
    // n = 1 gives 48 and n = 48 gives 95, the last index before action_camera_mode.
    action.id = action_hotkey_1 + n - 1;
    // Hotkeys 1 to 6 count as vehicle controls and are the ones with a default key; 7 to 48 have
    // their own group and no key.
    action.group = n <= 6 ? input_action_group_vehicle : input_action_group_hotkeys;
    vx_string text;
    text_table_get(text, hotkey_text);
    action.display_text = vx_string_concat(vx_string_concat_text(text, " "), number);
    // Pad 0 is stored with neither button nor axis, so the joystick text is still "unassigned".
    // The flags aren't set here and rely on construct.
    set_defaults(action, n <= 6 ? digit(n) : no_key, no_mouse, no_button, 0, no_axis);
}

// "<text 846> <pad + 1> <text> <number + 1>"
vx_string pad_binding_text(std::int32_t pad_index, text_id what, std::int32_t number)
{
    // Pads, buttons and axes count from 0 in a record and from 1 in the text, so pad 1, axis 7
    // ends in "2 axis 8" after the word for pad. The words are looked up at each call, while
    // display_text keeps what it got at the build.
    vx_string pad;
    text_table_get(pad, pad_text);
    vx_string kind;
    text_table_get(kind, what);
    vx_string out = vx_string_concat_text(pad, " ");
    out = vx_string_concat(out, vx_string::construct_int(pad_index + 1, "%u"));
    out = vx_string_concat_text(out, " ");
    out = vx_string_concat(out, kind);
    out = vx_string_concat_text(out, " ");
    return vx_string_concat(out, vx_string::construct_int(number + 1, "%d"));
}

} // namespace

void input_action::construct(input_action& action)
{
    // Assigning a fresh record covers every field, so a field added to the struct with an
    // initializer is reset too.
    action = input_action{};
}

// Key and mouse win over the pad: action_crouch has both left control and pad button 8, and this
// names the key alone.
vx_string input_action::get_binding_text() const
{
    if (key != input_binding_no_key)
    {
        return vx_string(input_key_name(key));
    }
    // Compared with the marker and not with zero, because mouse button 0 is a binding, the default
    // of action_equipment_use.
    if (mouse_button != input_binding_no_mouse_button)
    {
        return vx_string(input_mouse_button_name(mouse_button));
    }
    if (pad_button != input_binding_no_pad_button)
    {
        return input_pad_button_text(pad_index, pad_button);
    }
    if (pad_axis != input_binding_no_pad_axis)
    {
        return input_pad_axis_text(pad_index, pad_axis);
    }
    // A fixed word, whereas the none case of input_pad_axis_text comes from the text table.
    return vx_string("unassigned");
}

vx_string input_action::get_key_binding_text() const
{
    if (key != input_binding_no_key)
    {
        return vx_string(input_key_name(key));
    }
    if (mouse_button != input_binding_no_mouse_button)
    {
        return vx_string(input_mouse_button_name(mouse_button));
    }
    return vx_string("unassigned");
}

vx_string input_action::get_joystick_binding_text() const
{
    if (pad_button != input_binding_no_pad_button)
    {
        return input_pad_button_text(pad_index, pad_button);
    }
    // An axis whose pad is -1 still enters this branch and gives the none text of
    // input_pad_axis_text, not "unassigned".
    if (pad_axis != input_binding_no_pad_axis)
    {
        return input_pad_axis_text(pad_index, pad_axis);
    }
    return vx_string("unassigned");
}

// Run on a table in use, this also puts the current bindings back to their defaults.
void input_action_table_build(input_action_table& table)
{
    for (input_action& action : table)
    {
        // Has to come before the fill steps, which leave some fields alone: without it a rebuilt
        // table would keep an old invert flag.
        input_action::construct(action);
    }
    for (const action_row& row : listed_actions)
    {
        fill_listed(table[static_cast<std::size_t>(row.index)], row);
    }
    for (std::int32_t n = 1; n <= input_action_hotkey_count; ++n)
    {
        fill_hotkey(table[static_cast<std::size_t>(action_hotkey_1 + n - 1)], n);
    }
}

// The array has a fixed size, so pointers and references to its records stay valid until exit.
input_action_table& input_action_table_get()
{
    static input_action_table table = []
    {
        input_action_table built;
        input_action_table_build(built);
        return built;
    }();
    return table;
}

// Has no none case; the record methods test pad_button before they call it.
vx_string input_pad_button_text(std::int32_t pad_index, std::int32_t button)
{
    return pad_binding_text(pad_index, button_text, button);
}

vx_string input_pad_axis_text(std::int32_t pad_index, std::int32_t axis)
{
    // Either marker is enough. Without this test, -1 + 1 would appear in the text as a pad or axis
    // numbered 0.
    if (axis == input_binding_no_pad_axis || pad_index == input_binding_no_pad)
    {
        vx_string none;
        text_table_get(none, none_text);
        return none;
    }
    return pad_binding_text(pad_index, axis_text, axis);
}

// Compares current bindings. With any group the lowest index wins: by default pad 0, button 0
// gives action_ui_select (2), while the character group gives action_jump (16). The result points
// into the given table, so a change made through it changes the record itself.
input_action* input_action_find_by_joystick(input_action_table& table, std::int32_t pad_index,
                                            std::int32_t pad_button, std::int32_t group)
{
    // Keyboard-only records hold pad -1 and button 49. A query with those two values would
    // otherwise return action_up, by default the first of them.
    if (pad_index == input_binding_no_pad)
    {
        return nullptr;
    }
    for (input_action& action : table)
    {
        if (action.pad_index == pad_index && action.pad_button == pad_button &&
            (group == input_action_group_any || action.group == group))
        {
            return &action;
        }
    }
    return nullptr;
}
