// The window layer on a real display: keys typed into the window with xdotool reach the input
// state through the callbacks, as engine key codes with their actions and characters, and the
// modifiers are read from the window's key state.

#include "engine/platform/gpu/gl.h"
#include "engine/platform/window/gl_epoxy_table.h"
#include "engine/platform/window/vx_window_glfw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Pumps the window's events until `done` holds or two seconds pass.
template <typename Done>
bool pump_until(vx_window_glfw& window, Done&& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
    {
        window.process_events();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(WindowInput, TypedKeysReachTheInputStateAsEngineCodes)
{
    vx_platform_input input;
    std::string error;
    vx_window_options options;
    options.width = 200;
    options.height = 100;
    const std::string title = "marlinvale input test " + std::to_string(::getpid());
    options.title = title.c_str();
    std::unique_ptr<vx_window_glfw> window = vx_window_glfw::open(options, input, error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_GE(window->gl_version(), 33);
    const vx_window_extent size = window->window_size(window->window());
    EXPECT_EQ(size.width, 200);
    EXPECT_EQ(size.height, 100);
    ASSERT_TRUE(pump_until(*window, [] { return true; }));

    const std::string command =
        "xdotool search --sync --name '" + title + "' windowfocus --sync key --delay 20 a shift+b F1 Escape";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    vx_window_input_state& state = input.window_input;
    ASSERT_TRUE(pump_until(*window, [&] { return state.key_events.size() >= 10; }))
        << state.key_events.size();

    std::vector<std::pair<std::int32_t, std::int32_t>> events;
    for (const vx_key_event& event : state.key_events)
        events.emplace_back(event.key, event.action);
    // xdotool lets go of shift before b.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
        {22, 1}, {22, 0}, {96, 1}, {23, 1}, {96, 0}, {23, 0}, {48, 1}, {48, 0}, {60, 1}, {60, 0}};
    EXPECT_EQ(events, expected);
    std::vector<std::int32_t> presses(state.key_presses.begin(), state.key_presses.end());
    EXPECT_EQ(presses, (std::vector<std::int32_t>{22, 96, 23, 48, 60}));
    std::vector<std::uint32_t> characters(state.characters.begin(), state.characters.end());
    EXPECT_EQ(characters, (std::vector<std::uint32_t>{'a', 'B'}));

    // Shift held: the window's key state says so.
    ASSERT_EQ(
        std::system(
            ("xdotool search --name '" + title + "' windowfocus --sync keydown --delay 20 shift").c_str()),
        0);
    EXPECT_TRUE(pump_until(*window, [&] { return window->modifiers() == key_modifier_shift; }));
    ASSERT_EQ(
        std::system(
            ("xdotool search --name '" + title + "' windowfocus --sync keyup --delay 20 shift").c_str()),
        0);
    EXPECT_TRUE(pump_until(*window, [&] { return window->modifiers() == 0; }));

    input.clear_event_queues();
    EXPECT_EQ(state.key_events.size(), 0u);
}
