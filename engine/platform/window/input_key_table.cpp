/*
 * Translates GLFW key codes to engine key codes through one flat array indexed by the GLFW code.
 * The array is filled once during static initialisation: first with the unknown code, then with
 * keys listed one by one, then with runs of consecutive codes. After that it is const, so a lookup
 * is a range check and one read.
 */
#include "engine/platform/window/input_key_table.h"

#include <GLFW/glfw3.h>

#include <array>

namespace
{

// Engine codes of the GLFW keys 0 to GLFW_KEY_LAST; everything else unknown.
std::array<std::int32_t, GLFW_KEY_LAST + 1> make_table()
{
    std::array<std::int32_t, GLFW_KEY_LAST + 1> table{};
    // Must come before the assignments below. A zeroed slot would read as code 0, which is the
    // space key, so unmapped keys would act as space.
    table.fill(input_key_unknown);
    const std::pair<int, std::int32_t> singles[] = {
        {GLFW_KEY_SPACE, input_key_space},
        {GLFW_KEY_APOSTROPHE, input_key_apostrophe},
        {GLFW_KEY_COMMA, input_key_comma},
        {GLFW_KEY_MINUS, input_key_minus},
        {GLFW_KEY_PERIOD, input_key_period},
        {GLFW_KEY_SLASH, input_key_slash},
        {GLFW_KEY_SEMICOLON, input_key_semicolon},
        {GLFW_KEY_EQUAL, input_key_equal},
        {GLFW_KEY_LEFT_BRACKET, input_key_left_bracket},
        {GLFW_KEY_BACKSLASH, input_key_backslash},
        {GLFW_KEY_RIGHT_BRACKET, input_key_right_bracket},
        {GLFW_KEY_GRAVE_ACCENT, input_key_grave},
        {GLFW_KEY_ESCAPE, input_key_escape},
        {GLFW_KEY_ENTER, input_key_enter},
        {GLFW_KEY_TAB, input_key_tab},
        {GLFW_KEY_BACKSPACE, input_key_backspace},
        {GLFW_KEY_INSERT, input_key_insert},
        {GLFW_KEY_DELETE, input_key_delete},
        {GLFW_KEY_LEFT, input_key_left},
        {GLFW_KEY_RIGHT, input_key_right},
        {GLFW_KEY_DOWN, input_key_down},
        {GLFW_KEY_UP, input_key_up},
        {GLFW_KEY_PAGE_DOWN, input_key_page_down},
        {GLFW_KEY_PAGE_UP, input_key_page_up},
        {GLFW_KEY_HOME, input_key_home},
        {GLFW_KEY_END, input_key_end},
        {GLFW_KEY_CAPS_LOCK, input_key_caps_lock},
        {GLFW_KEY_SCROLL_LOCK, input_key_scroll_lock},
        {GLFW_KEY_NUM_LOCK, input_key_num_lock},
        {GLFW_KEY_PRINT_SCREEN, input_key_print_screen},
        {GLFW_KEY_PAUSE, input_key_pause},
        {GLFW_KEY_KP_DECIMAL, input_key_num_decimal},
        {GLFW_KEY_KP_DIVIDE, input_key_num_divide},
        {GLFW_KEY_KP_MULTIPLY, input_key_num_multiply},
        {GLFW_KEY_KP_SUBTRACT, input_key_num_subtract},
        {GLFW_KEY_KP_ADD, input_key_num_add},
        {GLFW_KEY_KP_ENTER, input_key_num_enter},
        {GLFW_KEY_KP_EQUAL, input_key_num_equal},
        {GLFW_KEY_LEFT_SHIFT, input_key_left_shift},
        {GLFW_KEY_LEFT_CONTROL, input_key_left_control},
        {GLFW_KEY_LEFT_ALT, input_key_left_alt},
        {GLFW_KEY_LEFT_SUPER, input_key_left_super},
        {GLFW_KEY_RIGHT_SHIFT, input_key_right_shift},
        {GLFW_KEY_RIGHT_CONTROL, input_key_right_control},
        {GLFW_KEY_RIGHT_ALT, input_key_right_alt},
        {GLFW_KEY_RIGHT_SUPER, input_key_right_super},
        {GLFW_KEY_MENU, input_key_menu},
    };
    for (const auto& [glfw_key, key] : singles)
    {
        table[static_cast<std::size_t>(glfw_key)] = key;
    }
    // Runs of consecutive codes on both sides.
    const struct
    {
        // Both sides must number the run without gaps, because one offset is added to both starts.
        // For the digits, offset 5 pairs GLFW_KEY_5 with input_key_0 + 5, which is 12 + 5 = 17.
        int glfw_first;
        std::int32_t first;
        // Length of the run. The F1 run stops after 12, so F13 and above keep the unknown code.
        int count;
    } runs[] = {
        {GLFW_KEY_0, input_key_0, 10},
        {GLFW_KEY_A, input_key_a, 26},
        {GLFW_KEY_F1, input_key_f1, 12},
        {GLFW_KEY_KP_0, input_key_num_0, 10},
    };
    for (const auto& run : runs)
    {
        for (int i = 0; i < run.count; ++i)
        {
            table[static_cast<std::size_t>(run.glfw_first + i)] = run.first + i;
        }
    }
    return table;
}

const std::array<std::int32_t, GLFW_KEY_LAST + 1> key_table = make_table();

} // namespace

std::int32_t input_key_from_glfw(int glfw_key)
{
    // GLFW reports keys it has no code for as GLFW_KEY_UNKNOWN, which is -1. Without the lower
    // bound the cast below would turn that into a huge index. GLFW_KEY_LAST itself is a valid
    // index, as the array has one slot more.
    if (glfw_key < 0 || glfw_key > GLFW_KEY_LAST)
    {
        return input_key_unknown;
    }
    return key_table[static_cast<std::size_t>(glfw_key)];
}
