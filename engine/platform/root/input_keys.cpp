/*
 * Turns key and button codes into fixed names by using the code as an index into a table, after a
 * range test. The result is never null and points to a string literal, so callers may keep it and
 * must not free it.
 */
#include "engine/platform/root/input_keys.h"

#include <array>

namespace
{

// The position is the key code, so the order has to follow e_input_key: entry 22 is "a", entry 104
// "menu". An extra name fails to compile, but a missing one would leave a null pointer at the end.
constexpr std::array<const char*, input_key_named_count> key_names = {
    "space",  "'",      ",",        "-",           ".",        "/",        ";",         "=",
    "[",      "\\",     "]",        "`",           "0",        "1",        "2",         "3",
    "4",      "5",      "6",        "7",           "8",        "9",        "a",         "b",
    "c",      "d",      "e",        "f",           "g",        "h",        "i",         "j",
    "k",      "l",      "m",        "n",           "o",        "p",        "q",         "r",
    "s",      "t",      "u",        "v",           "w",        "x",        "y",         "z",
    "f1",     "f2",     "f3",       "f4",          "f5",       "f6",       "f7",        "f8",
    "f9",     "f10",    "f11",      "f12",         "escape",   "enter",    "tab",       "backspace",
    "insert", "delete", "left",     "right",       "down",     "up",       "page down", "page up",
    "home",   "end",    "capslock", "scroll lock", "num lock", "printscr", "pause",     "num 0",
    "num 1",  "num 2",  "num 3",    "num 4",       "num 5",    "num 6",    "num 7",     "num 8",
    "num 9",  "num .",  "num /",    "num *",       "num -",    "num +",    "num enter", "num =",
    "lshift", "lctrl",  "lalt",     "lsuper",      "rshift",   "rctrl",    "ralt",      "rsuper",
    "menu",
};

constexpr std::array<const char*, input_mouse_button_named_count> mouse_button_names = {
    "lmb", "rmb", "mmb", "mb4", "mb5", "mb6", "mb7", "mb8",
};

} // namespace

const char* input_key_name(std::int32_t key)
{
    // Also catches 105 and 106, the codes for an unknown key and for no key.
    if (key < 0 || key >= input_key_named_count)
    {
        return "invalid_key";
    }
    return key_names[static_cast<std::size_t>(key)];
}

const char* input_mouse_button_name(std::int32_t button)
{
    if (button < 0 || button >= input_mouse_button_named_count)
    {
        return "invalid_key";
    }
    return mouse_button_names[static_cast<std::size_t>(button)];
}
