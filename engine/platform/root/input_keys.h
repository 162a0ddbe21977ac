#pragma once
// The engine's keyboard key codes and their names. Codes 0 to 104 name keys; 105 is the code of a
// key the window library reports that has no engine code, 106 means "no key" in a binding.

#include <cstdint>

enum e_input_key : std::int32_t
{
    input_key_space = 0,
    input_key_apostrophe = 1,
    input_key_comma = 2,
    input_key_minus = 3,
    input_key_period = 4,
    input_key_slash = 5,
    input_key_semicolon = 6,
    input_key_equal = 7,
    input_key_left_bracket = 8,
    input_key_backslash = 9,
    input_key_right_bracket = 10,
    input_key_grave = 11,
    // 12 to 21: "0" to "9".
    input_key_0 = 12,
    input_key_9 = 21,
    // 22 to 47: "a" to "z".
    input_key_a = 22,
    input_key_z = 47,
    // 48 to 59: "f1" to "f12".
    input_key_f1 = 48,
    input_key_f12 = 59,
    input_key_escape = 60,
    input_key_enter = 61,
    input_key_tab = 62,
    input_key_backspace = 63,
    input_key_insert = 64,
    input_key_delete = 65,
    input_key_left = 66,
    input_key_right = 67,
    input_key_down = 68,
    input_key_up = 69,
    input_key_page_down = 70,
    input_key_page_up = 71,
    input_key_home = 72,
    input_key_end = 73,
    input_key_caps_lock = 74,
    input_key_scroll_lock = 75,
    input_key_num_lock = 76,
    input_key_print_screen = 77,
    input_key_pause = 78,
    // 79 to 88: "num 0" to "num 9".
    input_key_num_0 = 79,
    input_key_num_9 = 88,
    input_key_num_decimal = 89,
    input_key_num_divide = 90,
    input_key_num_multiply = 91,
    input_key_num_subtract = 92,
    input_key_num_add = 93,
    input_key_num_enter = 94,
    input_key_num_equal = 95,
    input_key_left_shift = 96,
    input_key_left_control = 97,
    input_key_left_alt = 98,
    input_key_left_super = 99,
    input_key_right_shift = 100,
    input_key_right_control = 101,
    input_key_right_alt = 102,
    input_key_right_super = 103,
    input_key_menu = 104,
    input_key_unknown = 105,
    input_key_none = 106,
};

// Number of named key codes (0 to 104).
inline constexpr std::int32_t input_key_named_count = 105;

// The key's name ("space", "a", "num 0", ...); "invalid_key" for every code outside 0 to 104.
[[nodiscard]] const char* input_key_name(std::int32_t key);

// Mouse buttons 0 to 7 have names; 9 means "no button" in a binding.
inline constexpr std::int32_t input_mouse_button_named_count = 8;

// The button's name ("lmb", "rmb", "mmb", "mb4" to "mb8"); "invalid_key" for every other value.
[[nodiscard]] const char* input_mouse_button_name(std::int32_t button);
