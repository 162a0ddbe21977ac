/*
 * Checks the key translation from three sides: named keys give fixed engine codes, no two GLFW
 * keys share a code, and keys without a counterpart give 105. It needs no window or GLFW
 * initialisation, since the translation is a plain table lookup.
 */
#include "engine/platform/window/input_key_table.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <set>

TEST(InputKeyTable, EveryNamedGlfwKeyHasItsEngineCode)
{
    // The expected codes are plain numbers rather than enum names, so renumbering the engine enum
    // fails here too. Consecutive runs are sampled by their ends, with a middle key for digits and
    // letters: M is 22 + 12 = 34.
    const std::pair<int, std::int32_t> cases[] = {
        {GLFW_KEY_SPACE, 0},
        {GLFW_KEY_APOSTROPHE, 1},
        {GLFW_KEY_COMMA, 2},
        {GLFW_KEY_MINUS, 3},
        {GLFW_KEY_PERIOD, 4},
        {GLFW_KEY_SLASH, 5},
        {GLFW_KEY_SEMICOLON, 6},
        {GLFW_KEY_EQUAL, 7},
        {GLFW_KEY_LEFT_BRACKET, 8},
        {GLFW_KEY_BACKSLASH, 9},
        {GLFW_KEY_RIGHT_BRACKET, 10},
        {GLFW_KEY_GRAVE_ACCENT, 11},
        {GLFW_KEY_0, 12},
        {GLFW_KEY_5, 17},
        {GLFW_KEY_9, 21},
        {GLFW_KEY_A, 22},
        {GLFW_KEY_M, 34},
        {GLFW_KEY_Z, 47},
        {GLFW_KEY_F1, 48},
        {GLFW_KEY_F12, 59},
        {GLFW_KEY_ESCAPE, 60},
        {GLFW_KEY_ENTER, 61},
        {GLFW_KEY_TAB, 62},
        {GLFW_KEY_BACKSPACE, 63},
        {GLFW_KEY_INSERT, 64},
        {GLFW_KEY_DELETE, 65},
        {GLFW_KEY_LEFT, 66},
        {GLFW_KEY_RIGHT, 67},
        {GLFW_KEY_DOWN, 68},
        {GLFW_KEY_UP, 69},
        {GLFW_KEY_PAGE_DOWN, 70},
        {GLFW_KEY_PAGE_UP, 71},
        {GLFW_KEY_HOME, 72},
        {GLFW_KEY_END, 73},
        {GLFW_KEY_CAPS_LOCK, 74},
        {GLFW_KEY_SCROLL_LOCK, 75},
        {GLFW_KEY_NUM_LOCK, 76},
        {GLFW_KEY_PRINT_SCREEN, 77},
        {GLFW_KEY_PAUSE, 78},
        {GLFW_KEY_KP_0, 79},
        {GLFW_KEY_KP_9, 88},
        {GLFW_KEY_KP_DECIMAL, 89},
        {GLFW_KEY_KP_DIVIDE, 90},
        {GLFW_KEY_KP_MULTIPLY, 91},
        {GLFW_KEY_KP_SUBTRACT, 92},
        {GLFW_KEY_KP_ADD, 93},
        {GLFW_KEY_KP_ENTER, 94},
        {GLFW_KEY_KP_EQUAL, 95},
        {GLFW_KEY_LEFT_SHIFT, 96},
        {GLFW_KEY_LEFT_CONTROL, 97},
        {GLFW_KEY_LEFT_ALT, 98},
        {GLFW_KEY_LEFT_SUPER, 99},
        {GLFW_KEY_RIGHT_SHIFT, 100},
        {GLFW_KEY_RIGHT_CONTROL, 101},
        {GLFW_KEY_RIGHT_ALT, 102},
        {GLFW_KEY_RIGHT_SUPER, 103},
        {GLFW_KEY_MENU, 104},
    };
    for (const auto& [glfw_key, key] : cases)
    {
        SCOPED_TRACE(glfw_key);
        EXPECT_EQ(input_key_from_glfw(glfw_key), key);
    }
    // The table is one to one: the 105 named codes each come from exactly one GLFW key.
    std::multiset<std::int32_t> seen;
    // Walks the whole GLFW range, gaps included, so a stray mapping on an unlisted code is counted
    // as well.
    for (int k = 0; k <= GLFW_KEY_LAST; ++k)
        if (input_key_from_glfw(k) != input_key_unknown)
            seen.insert(input_key_from_glfw(k));
    // The multiset keeps duplicates, so this counts mapped GLFW keys.
    EXPECT_EQ(seen.size(), 105u);
    // The set drops duplicates. If two keys shared a code while another code went unused, the
    // count above would still be 105 but this one would be 104.
    EXPECT_EQ(std::set<std::int32_t>(seen.begin(), seen.end()).size(), 105u);
}

TEST(InputKeyTable, KeysWithoutAnEngineCodeAreUnknown)
{
    // Covers both ways to be unknown: -1, GLFW_KEY_LAST + 1 and 100000 fall outside the table,
    // while the world keys, F13 and F25 are inside it but never assigned.
    for (int key : {GLFW_KEY_UNKNOWN, GLFW_KEY_WORLD_1, GLFW_KEY_WORLD_2, GLFW_KEY_F13, GLFW_KEY_F25,
                    GLFW_KEY_LAST + 1, 100000})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(input_key_from_glfw(key), 105);
    }
}
