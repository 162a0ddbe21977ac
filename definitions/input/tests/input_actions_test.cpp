/*
 * Checks the default records, the hotkey rule, the binding texts and the joystick lookup against
 * values written out by hand. The helpers fill the built-in texts first and then reach the one
 * shared table, which takes its display texts when it is built. Because that table lasts for the
 * whole process, the tests only read it and make their changes on copies or on records of their
 * own.
 */
#include "definitions/input/input_actions.h"

#include "definitions/text_table.h"
#include "engine/platform/root/input_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// The table takes its texts from the text table at its first use: fill it first.
input_action_table& table()
{
    // The lambda runs on the first call only, ahead of the return that may build the action table.
    // In the opposite order the display texts would be read before the built-in texts were there,
    // and the comparisons with words such as "Forward" would have nothing to rest on.
    static const bool filled = []
    {
        text_table_fill_builtin();
        return true;
    }();
    (void)filled;
    return input_action_table_get();
}

// Copies the characters, so the result doesn't depend on the temporary that a text method returns,
// and EXPECT_EQ compares contents.
std::string str(const vx_string& s)
{
    return std::string(s.view());
}

// The const reference keeps a test from changing the shared record by accident. The index isn't
// checked and must be 0 to 134.
const input_action& action(std::int32_t index)
{
    return table()[static_cast<std::size_t>(index)];
}

// Default bindings and flags of one record, as listed.
struct expected_action
{
    std::int32_t index;
    const char* name;
    // Written as a number, so that a renumbered group shows as a failure.
    std::int32_t group;
    // The text itself and not its id: a wrong id in the table's row then shows up as a different
    // word.
    const char* text;
    // The code is given directly, without the letter arithmetic of the table: a is 22 and w is 44,
    // 22 places later.
    std::int32_t key;
    std::int32_t mouse_button;
    std::int32_t pad_button;
    // -1 for a row without a pad default, otherwise 0, even where no button is set, as in row 102.
    std::int32_t pad_index;
    std::int32_t pad_axis;
    bool is_axis;
    bool pad_bindable;
};

// These follow the header's constants, so the rows would still pass if a marker value changed. The
// test of a new record spells out 106, 9 and 49 and would catch that.
constexpr std::int32_t nk = input_binding_no_key;
constexpr std::int32_t nm = input_binding_no_mouse_button;
constexpr std::int32_t nb = input_binding_no_pad_button;

// Every listed record, written out from the table of defaults (keys by their names' codes).
const expected_action listed[] = {
    {0, "action_axis_ui_navigate_x", 6, "Navigate X", nk, nm, nb, 0, 0, true, true},
    {1, "action_axis_ui_navigate_y", 6, "Navigate Y", nk, nm, nb, 0, 1, true, true},
    {2, "action_ui_select", 6, "Select/Confirm", nk, nm, 0, 0, -1, false, true},
    {3, "action_ui_back", 6, "Back", nk, nm, 1, 0, -1, false, true},
    {4, "action_ui_context", 6, "Context", nk, nm, 2, 0, -1, false, true},
    {5, "action_ui_tab_left", 6, "Tab Left", nk, nm, 4, 0, -1, false, true},
    {6, "action_ui_tab_right", 6, "Tab Right", nk, nm, 5, 0, -1, false, true},
    {7, "action_axis_move_x", 0, "Move X", nk, nm, nb, 0, 0, true, true},
    {8, "action_axis_move_y", 0, "Move Y", nk, nm, nb, 0, 1, true, true},
    {9, "action_axis_view_x", 0, "View X", nk, nm, nb, 0, 2, true, true},
    {10, "action_axis_view_y", 0, "View Y", nk, nm, nb, 0, 3, true, true},
    {11, "action_up", 0, "Forward", 44, nm, nb, -1, -1, false, true},
    {12, "action_down", 0, "Backward", 40, nm, nb, -1, -1, false, true},
    {13, "action_left", 0, "Left", 22, nm, nb, -1, -1, false, true},
    {14, "action_right", 0, "Right", 25, nm, nb, -1, -1, false, true},
    {15, "action_crouch", 0, "Crouch/Swim Down", 97, nm, 8, 0, -1, false, true},
    {16, "action_jump", 0, "Jump/Swim Up", 0, nm, 0, 0, -1, false, true},
    {17, "action_sprint", 0, "Sprint", 96, nm, 4, 0, -1, false, true},
    {18, "action_walk", 0, "Walk", nk, nm, nb, -1, -1, false, true},
    {19, "action_interact_left", 0, "Interact Left", 38, nm, nb, -1, -1, false, true},
    {20, "action_interact_right", 0, "Interact Right", 26, nm, 2, 0, -1, false, true},
    {21, "action_equipment_use", 0, "Use Equipment", nk, 0, 5, 0, -1, false, true},
    {22, "action_equipment_secondary", 0, "Use Equipment Secondary Function", 23, nm, 10, 0, -1, false, true},
    {23, "action_equipment_drop", 0, "Drop Equipment", 63, nm, 12, 0, -1, false, true},
    {24, "action_equipment_cycle_next", 0, "Cycle Next Equipment", 43, nm, 11, 0, -1, false, true},
    {25, "action_equipment_cycle_prev", 0, "Cycle Previous Equipment", 24, nm, 13, 0, -1, false, true},
    {26, "action_use_seat", 0, "Use Seat/Ladder", 27, nm, 3, 0, -1, false, true},
    {27, "action_return_to_workbench", 0, "Return To Workbench", 23, nm, nb, -1, -1, false, true},
    {28, "action_axis_1", 1, "Axis 1", nk, nm, nb, 0, 0, true, true},
    {29, "action_axis_2", 1, "Axis 2", nk, nm, nb, 0, 1, true, true},
    {30, "action_axis_3", 1, "Axis 3", nk, nm, nb, 0, 2, true, true},
    {31, "action_axis_4", 1, "Axis 4", nk, nm, nb, 0, 3, true, true},
    {32, "action_axis_5", 1, "Axis 5", nk, nm, nb, 0, 4, true, true},
    {33, "action_axis_6", 1, "Axis 6", nk, nm, nb, 0, 5, true, true},
    {34, "action_axis_7", 1, "Axis 7", nk, nm, nb, 0, 6, true, true},
    {35, "action_axis_8", 1, "Axis 8", nk, nm, nb, 0, 7, true, true},
    {36, "action_throttle_up", 1, "Throttle Up", 69, nm, nb, -1, -1, false, true},
    {37, "action_throttle_down", 1, "Throttle Down", 68, nm, nb, -1, -1, false, true},
    {38, "action_pedal_left", 1, "Pedal Left", 66, nm, nb, -1, -1, false, true},
    {39, "action_pedal_right", 1, "Pedal Right", 67, nm, nb, -1, -1, false, true},
    {40, "action_trim", 1, "Trim Menu", 98, nm, nb, -1, -1, false, true},
    {41, "action_hide_seat_ui", 1, "Toggle Controls UI", 29, nm, nb, -1, -1, false, true},
    {42, "action_pad_look_left", 1, "View Left", nk, nm, nb, -1, -1, false, true},
    {43, "action_pad_look_right", 1, "View Right", nk, nm, nb, -1, -1, false, true},
    {44, "action_pad_look_down", 1, "View Down", nk, nm, nb, -1, -1, false, true},
    {45, "action_pad_look_up", 1, "View Up", nk, nm, nb, -1, -1, false, true},
    {46, "action_free_view", 1, "Free View", nk, nm, 4, 0, -1, false, true},
    {47, "action_trigger", 1, "Trigger", 0, nm, nb, -1, -1, false, true},
    {96, "action_camera_mode", 2, "Camera Mode", 62, nm, 1, 0, -1, false, true},
    {97, "action_zoom", 2, "Zoom", nk, 1, 9, 0, -1, false, true},
    {98, "action_photo_crane_up", 3, "Crane up", 69, nm, 5, 0, -1, false, true},
    {99, "action_photo_crane_down", 3, "Crane down", 68, nm, 4, 0, -1, false, true},
    {100, "action_photo_slow", 3, "Slow", 97, nm, 9, 0, -1, false, true},
    {101, "action_photo_fast", 3, "Fast", 96, nm, 8, 0, -1, false, true},
    {102, "action_photo_very_fast", 3, "Very Fast", 98, nm, nb, 0, -1, false, true},
    {103, "action_photo_pause", 3, "Pause", 37, nm, 3, 0, -1, false, true},
    {104, "action_photo_hide", 3, "Hide", 29, nm, 2, 0, -1, false, true},
    {105, "action_photo_reset", 3, "Reset", 39, nm, 6, 0, -1, false, true},
    {106, "action_player_list", 4, "Player List", 11, nm, nb, -1, -1, false, true},
    {107, "action_emote_wheel", 4, "Emote Wheel", nk, nm, nb, -1, -1, false, true},
    {108, "action_quick_chat", 4, "Quick Chat", 61, nm, nb, -1, -1, false, true},
    {109, "action_voice_chat", 4, "Voice Chat", 1, nm, nb, -1, -1, false, true},
    {110, "action_pause", 5, "Pause", nk, nm, 7, 0, -1, false, true},
    {111, "action_map", 5, "Map", 34, nm, 6, 0, -1, false, true},
    {112, "action_creative_menu", 5, "Custom Menu", nk, nm, nb, -1, -1, false, true},
    {113, "action_photo_mode", 5, "Photo Mode", nk, nm, nb, -1, -1, false, true},
    {114, "action_labels_detailed", 5, "Show detailed data labels", 71, nm, nb, -1, -1, false, true},
    {115, "action_noclip", 5, "Noclip", 72, nm, nb, -1, -1, false, true},
    {116, "action_editor_camera_forward", 8, "Camera Forward", 44, nm, nb, -1, -1, false, false},
    {117, "action_editor_camera_back", 8, "Camera Back", 40, nm, nb, -1, -1, false, false},
    {118, "action_editor_camera_left", 8, "Camera Left", 22, nm, nb, -1, -1, false, false},
    {119, "action_editor_camera_right", 8, "Camera Right", 25, nm, nb, -1, -1, false, false},
    {120, "action_editor_camera_up", 8, "Camera Up", 26, nm, nb, -1, -1, false, false},
    {121, "action_editor_camera_down", 8, "Camera Down", 38, nm, nb, -1, -1, false, false},
    {122, "action_editor_camera_zoom_in", 8, "Camera Zoom In", 7, nm, nb, -1, -1, false, false},
    {123, "action_editor_camera_zoom_out", 8, "Camera Zoom Out", 3, nm, nb, -1, -1, false, false},
    {124, "action_editor_camera_set_origin", 8, "Camera Set Origin", 27, nm, nb, -1, -1, false, false},
    {125, "action_editor_rotate_x", 8, "Rotate X", 31, nm, nb, -1, -1, false, false},
    {126, "action_editor_rotate_y", 8, "Rotate Y", 32, nm, nb, -1, -1, false, false},
    {127, "action_editor_rotate_z", 8, "Rotate Z", 33, nm, nb, -1, -1, false, false},
    {128, "action_editor_flip_x", 8, "Flip X", 42, nm, nb, -1, -1, false, false},
    {129, "action_editor_flip_y", 8, "Flip Y", 30, nm, nb, -1, -1, false, false},
    {130, "action_editor_flip_z", 8, "Flip Z", 36, nm, nb, -1, -1, false, false},
    {131, "action_editor_show_rotation_ui", 8, "Show Rotation UI", 37, nm, nb, -1, -1, false, false},
    {132, "action_editor_toggle_eraser", 8, "Toggle Eraser", 45, nm, nb, -1, -1, false, false},
    {133, "action_editor_show_hide_vehicle", 8, "Show/Hide Vehicle (Selection Grid)", 29, nm, nb, -1, -1,
     false, false},
    {134, "action_editor_spawn_vehicle", 8, "Spawn Vehicle", 61, nm, nb, -1, -1, false, false},
};

// Compares the default and the current field with the same number, so it suits only a record that
// nobody has rebound: one from the fresh table or one just constructed.
void expect_bindings(const input_action& a, std::int32_t key, std::int32_t mouse, std::int32_t button,
                     std::int32_t pad, std::int32_t axis)
{
    // EXPECT checks carry on after a failure, so one wrong field doesn't hide the others.
    EXPECT_EQ(a.default_key, key);
    EXPECT_EQ(a.default_mouse_button, mouse);
    EXPECT_EQ(a.default_pad_button, button);
    EXPECT_EQ(a.default_pad_index, pad);
    EXPECT_EQ(a.default_pad_axis, axis);
    // Current bindings start as the defaults.
    EXPECT_EQ(a.key, key);
    EXPECT_EQ(a.mouse_button, mouse);
    EXPECT_EQ(a.pad_button, button);
    EXPECT_EQ(a.pad_index, pad);
    EXPECT_EQ(a.pad_axis, axis);
}

} // namespace

TEST(InputActionTable, EveryListedIndexHoldsItsNameTextAndDefaults)
{
    // Gathers the distinct indices, so that a row entered twice shows in the count after the loop.
    std::set<std::int32_t> seen;
    for (const expected_action& e : listed)
    {
        // Puts the action's name into each failure message of this pass; the compared values alone
        // wouldn't tell which row failed.
        SCOPED_TRACE(e.name);
        seen.insert(e.index);
        const input_action& a = action(e.index);
        EXPECT_EQ(str(a.name), e.name);
        // The record was fetched by position, so this proves that position and stored id agree.
        EXPECT_EQ(a.id, e.index);
        EXPECT_EQ(a.group, e.group);
        EXPECT_EQ(str(a.display_text), e.text);
        expect_bindings(a, e.key, e.mouse_button, e.pad_button, e.pad_index, e.pad_axis);
        EXPECT_EQ(a.is_axis, e.is_axis);
        EXPECT_EQ(a.pad_bindable, e.pad_bindable);
        // No row sets these two flags. They must come through the build as construct left them.
        EXPECT_FALSE(a.invert);
        EXPECT_FALSE(a.reserved);
    }
    // 135 records less 48 hotkeys. If one row were a copy of another's index, 87 rows would give
    // just 86 here.
    EXPECT_EQ(seen.size(), 87u);
    // A few names spelled out beside their codes, so a slip in the code column shows.
    EXPECT_STREQ(input_key_name(action(action_up).key), "w");
    EXPECT_STREQ(input_key_name(action(action_player_list).key), "`");
    EXPECT_STREQ(input_key_name(action(action_editor_camera_zoom_in).key), "=");
}

// Covers indices 48 to 95, which the list above leaves out, so the two tests together reach every
// record.
TEST(InputActionTable, HotkeysFollowTheirRule)
{
    // The literal 48 here and 47 + n below don't use the header's constants, so a moved or resized
    // hotkey block makes the test fail.
    for (std::int32_t n = 1; n <= 48; ++n)
    {
        SCOPED_TRACE(n);
        const input_action& a = action(47 + n);
        EXPECT_EQ(str(a.name), "action_hotkey_" + std::to_string(n));
        EXPECT_EQ(a.id, 47 + n);
        // The border lies between 6, the last in the vehicle group, and 7, the first in the hotkey
        // group.
        EXPECT_EQ(a.group, n <= 6 ? 1 : 7);
        EXPECT_EQ(str(a.display_text), "Hotkey " + std::to_string(n));
        // Codes 13 to 18 are the keys "1" to "6", so n = 6 expects 18 and n = 7 expects the no-key
        // marker. Pad 0 is expected although neither a button nor an axis is bound to it.
        expect_bindings(a, n <= 6 ? 12 + n : nk, nm, nb, 0, -1);
        EXPECT_FALSE(a.is_axis);
        EXPECT_TRUE(a.pad_bindable);
    }
    EXPECT_STREQ(input_key_name(action(action_hotkey_1).key), "1");
    EXPECT_STREQ(input_key_name(action(action_hotkey_1 + 5).key), "6");
    // Hotkey 7, the first without a default key.
    EXPECT_EQ(str(action(action_hotkey_1 + 6).get_key_binding_text()), "unassigned");
}

TEST(InputActionTable, NewRecordAndTheTableIsBuiltOnce)
{
    input_action a;
    // A text, a binding and a flag are moved away from their defaults first, so a construct that
    // did nothing would fail the checks below.
    a.name = "x";
    a.key = 3;
    a.pad_bindable = false;
    input_action::construct(a);
    EXPECT_TRUE(a.name.is_empty());
    EXPECT_TRUE(a.display_text.is_empty());
    EXPECT_EQ(a.group, 5);
    // Plain numbers on purpose of the check: they pin the marker values themselves, whatever the
    // constants say.
    expect_bindings(a, 106, 9, 49, -1, -1);
    EXPECT_TRUE(a.pad_bindable);
    EXPECT_FALSE(a.is_axis);

    // Compares addresses and not contents: both calls have to reach the same object, which two
    // separately built tables with equal records would not satisfy.
    EXPECT_EQ(&input_action_table_get(), &table());
}

TEST(InputActionTable, BindingTexts)
{
    // One action with its three texts: the combined one, the one for key and mouse, and the one
    // for the pad.
    struct text_case
    {
        std::int32_t index;
        const char* binding;
        const char* key;
        const char* joystick;
    };
    // Mouse button 0 in action_equipment_use and pad button 0 in action_ui_select must count as
    // bindings, not as empty. action_crouch is bound on both sides: the combined text takes the
    // key, and pad button 8 reads as button 9. action_photo_very_fast holds pad 0 without a
    // button, so its pad text stays "unassigned".
    const text_case cases[] = {
        {action_equipment_use, "lmb", "lmb", "pad 1 button 6"},
        {action_ui_select, "pad 1 button 1", "unassigned", "pad 1 button 1"},
        {action_axis_view_x, "pad 1 axis 3", "unassigned", "pad 1 axis 3"},
        {action_walk, "unassigned", "unassigned", "unassigned"},
        {action_up, "w", "w", "unassigned"},
        {action_crouch, "lctrl", "lctrl", "pad 1 button 9"},
        {action_zoom, "rmb", "rmb", "pad 1 button 10"},
        {action_photo_very_fast, "lalt", "lalt", "unassigned"},
    };
    for (const text_case& c : cases)
    {
        SCOPED_TRACE(c.index);
        const input_action& a = action(c.index);
        EXPECT_EQ(str(a.get_binding_text()), c.binding);
        EXPECT_EQ(str(a.get_key_binding_text()), c.key);
        EXPECT_EQ(str(a.get_joystick_binding_text()), c.joystick);
    }
    (void)table();
    // These direct calls read the words "pad", "button" and "axis" from the text table, so table()
    // comes before them to make sure it is filled.
    EXPECT_EQ(str(input_pad_button_text(0, 2)), "pad 1 button 3");
    // One missing part is enough for "None": here the pad, in the next check the axis.
    EXPECT_EQ(str(input_pad_axis_text(-1, 2)), "None");
    EXPECT_EQ(str(input_pad_axis_text(1, -1)), "None");
    // Both numbers go up by one: pad 1 reads as 2 and axis 7 as 8.
    EXPECT_EQ(str(input_pad_axis_text(1, 7)), "pad 2 axis 8");

    // A changed current binding shows; its default stays.
    input_action changed = action(action_walk);
    // This is a copy, so the shared table keeps its defaults for the other tests. action_walk has
    // no key, which lets the mouse button show; a key would be named ahead of it.
    changed.mouse_button = 2;
    EXPECT_EQ(str(changed.get_binding_text()), "mmb");
    EXPECT_EQ(changed.default_mouse_button, 9);
}

TEST(InputActionTable, FindByJoystick)
{
    // The lookup takes a mutable table, so this can't be const, but nothing is written through it.
    // The cases rest on the default bindings, and a test that rebound a shared record could change
    // their results.
    input_action_table& t = table();
    struct find_case
    {
        std::int32_t pad;
        std::int32_t button;
        // 9 asks for any group.
        std::int32_t group;
        std::int32_t expected; // -1: none
    };
    // Pad button 0 belongs to action_ui_select (2) and action_jump (16): any group gives the lower
    // index, group 0 gives the jump, and group 4 has no pad defaults, so nothing is found. Button
    // 9 is split in the same way between action_zoom in group 2 and action_photo_slow in group 3.
    // Pad 1 finds nothing, because the defaults bind pad 0 alone.
    const find_case cases[] = {
        {0, 0, 9, action_ui_select},
        {0, 0, 0, action_jump},
        {0, 0, 4, -1},
        {0, 9, 2, action_zoom},
        {0, 9, 3, action_photo_slow},
        {1, 0, 9, -1},
        // Records without a pad binding hold pad -1 and no button: -1 matches nothing.
        {-1, 49, 9, -1},
    };
    for (const find_case& c : cases)
    {
        // Joins the three query values into one trace, which identifies the case when a check
        // fails.
        SCOPED_TRACE(testing::Message() << c.pad << " " << c.button << " " << c.group);
        const input_action* found = input_action_find_by_joystick(t, c.pad, c.button, c.group);
        // Ids start at 0, which leaves negative values free to mean that no record is expected.
        if (c.expected < 0)
        {
            EXPECT_EQ(found, nullptr);
        }
        else
        {
            // ASSERT leaves the test on null, before the next line reads through the pointer.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->id, c.expected);
        }
    }
}
