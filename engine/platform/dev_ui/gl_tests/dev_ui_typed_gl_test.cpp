// The overlay in the client's real window: xdotool moves the pointer onto the drawn edit box, clicks,
// types 42 and Return, then clicks the drawn toggle. The overlay is driven as its owner drives it:
// pointer positions and button changes to the root, keys and characters to the focused element.
// The last frame is kept as dev_ui_typed.png in the test output folder.

#include "engine/platform/dev_ui/gl_tests/dev_ui_gl_window.h"
#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/root/input_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::uint32_t clear_colour = 0xFF000000u;
constexpr std::uint32_t column_colour = 0xFF181818u;
constexpr std::uint32_t ink_white = 0xFFFFFFFFu;
constexpr std::uint32_t item_colour = 0xff404040u;
constexpr std::uint32_t pressed_colour = 0xff86863bu;

// The column (width 300, margin 10, spacing 10) at the window's top-left holds "Value" (8 high), the
// edit box and the toggle (20 high each): 88 high, rows 212..299 from the bottom. The edit box lies
// at columns 10..289, rows 252..271; the toggle at rows 222..241.
constexpr int item_left = 10;
constexpr int item_width = 280;
constexpr int box_bottom = 252;
constexpr int toggle_bottom = 222;
constexpr int item_height = 20;

class overlay_driver
{
public:
    explicit overlay_driver(vx_dev_ui& ui) : m_ui(ui) {}

    // One frame as the overlay's owner runs it: events in, the overlay drawn (blended) over a clear.
    void frame()
    {
        vx_platform_api& platform = dev_ui_gl::platform();
        platform.poll_events();
        platform.get_window_size();
        vx_window_input_state& in = platform.input().window_input;
        const float w = static_cast<float>(platform.get_framebuffer_width());
        const float h = static_cast<float>(platform.get_framebuffer_height());
        for (const vx_pointer_position& p : in.pointer_positions)
            m_ui.on_cursor(platform, static_cast<float>(p.x) / w * 2.0f - 1.0f,
                           1.0f - static_cast<float>(p.y) / h * 2.0f, 0.0f, 0.0f);
        for (const vx_mouse_button_event& b : in.mouse_buttons)
            m_ui.on_mouse_button(platform, b.button, b.down);
        for (const vx_key_event& k : in.key_events)
        {
            key_events.push_back(k);
            if (m_ui.ui_context.focused != nullptr)
                m_ui.ui_context.focused->on_key(m_ui.action_queue, k.key, k.action);
        }
        for (const std::uint32_t c : in.characters)
            if (m_ui.ui_context.focused != nullptr)
                m_ui.ui_context.focused->on_char(m_ui.action_queue, c);
        platform.input().clear_event_queues();
        dev_ui_gl::process_resources();

        const vx_gl_table& g = gl();
        g.bind_framebuffer(gl_const::framebuffer, 0);
        g.viewport(0, 0, static_cast<gl_sizei>(w), static_cast<gl_sizei>(h));
        clear_color_and_depth(clear_colour);
        g.enable(gl_const::blend);
        g.blend_func(gl_const::src_alpha, gl_const::one_minus_src_alpha);
        m_ui.draw(platform);
        g.disable(gl_const::blend);
    }

    // Frames until `done` holds or five seconds pass.
    template <typename Done>
    bool until(Done&& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            frame();
            dev_ui_gl::window().swap_buffers();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::vector<vx_key_event> key_events;

private:
    vx_dev_ui& m_ui;
};

// Runs xdotool on the test's window.
bool xdotool(const std::string& steps)
{
    const std::string command =
        "xdotool search --sync --name '" + dev_ui_gl::window_title() + "' windowfocus --sync " + steps;
    return std::system(command.c_str()) == 0;
}

// The window-relative pointer position over the pixel column x, row y (counted from the bottom).
std::string move_to(int x, int y)
{
    return "mousemove --sync --window %1 " + std::to_string(x) + " " +
           std::to_string(dev_ui_gl::window_height - 1 - y);
}

} // namespace

TEST(DevUiTyped, TypedIntoTheDrawnEditBoxAndClickedTheDrawnToggle)
{
    {
        vx_dev_ui ui;
        ui.load(dev_ui_gl::platform(), dev_ui_gl::manager());
        auto* column = ui.add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 300u, 10, 10, column_colour));
        column->add(vx_make_owned<vx_dev_ui_item_text>(vx_string("Value")));
        auto* box = column->add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string("7"), 7));
        auto* toggle = column->add(vx_make_owned<vx_dev_ui_item_button_toggle>(vx_string("Toggle"), 5, 6));
        ui.layout_and_build();
        overlay_driver driver(ui);
        ASSERT_TRUE(driver.until([] { return true; }));

        const int centre_x = item_left + item_width / 2;
        ASSERT_TRUE(xdotool(move_to(centre_x, box_bottom + 10)));
        ASSERT_TRUE(driver.until([&] { return ui.ui_context.hovered == box; }));
        ASSERT_TRUE(xdotool("click 1"));
        ASSERT_TRUE(driver.until([&] { return ui.ui_context.focused == box && box->held == 0; }));
        ASSERT_TRUE(xdotool("type --delay 30 42"));
        ASSERT_TRUE(driver.until([&] { return box->text.view() == "42"; })) << box->text.c_str();
        ASSERT_TRUE(xdotool("key --delay 30 Return"));
        ASSERT_TRUE(driver.until([&] { return ui.action_queue.size() == 1; }));
        ASSERT_TRUE(xdotool(move_to(centre_x, toggle_bottom + 10) + " click 1"));
        ASSERT_TRUE(driver.until([&] { return ui.action_queue.size() == 3 && toggle->held == 0; }));

        const std::vector<std::int32_t> actions(ui.action_queue.begin(), ui.action_queue.end());
        // Return, the box losing focus to the click, the toggle turned on.
        EXPECT_EQ(actions, (std::vector<std::int32_t>{7, 7, 5}));
        EXPECT_EQ(std::string(box->text.view()), "42");
        EXPECT_EQ(toggle->on, 1);
        bool saw_return = false;
        for (const vx_key_event& k : driver.key_events)
            saw_return = saw_return || (k.key == input_key_enter && k.action == 1);
        EXPECT_TRUE(saw_return) << "xdotool's Return did not arrive as engine key 61";

        driver.frame();
        const dev_ui_picture got = dev_ui_gl::read_back_buffer();
        dev_ui_gl::window().swap_buffers();
        dev_ui_gl::write_png("dev_ui_typed", got);

        // "42" is 12 x 9 and centred in the box: its line starts at column 150 - 6 and its top edge
        // is row 252 + 10 + 0.5 + 4.5 = 267. "Toggle" is 36 wide: from column 132, top edge 237.
        dev_ui_picture expected = got;
        expected.fill(item_left, box_bottom, item_width, item_height, item_colour);
        EXPECT_GT(dev_ui_gl::paint_text(expected, "42", centre_x - 6, box_bottom + 15, ink_white), 20);
        EXPECT_TRUE(dev_ui_gl::same_in_rect("dev_ui_typed_box", got, expected, item_left, box_bottom,
                                            item_width, item_height));
        expected.fill(item_left, toggle_bottom, item_width, item_height, pressed_colour);
        EXPECT_GT(dev_ui_gl::paint_text(expected, "Toggle", centre_x - 18, toggle_bottom + 15, ink_white),
                  20);
        EXPECT_TRUE(dev_ui_gl::same_in_rect("dev_ui_typed_toggle", got, expected, item_left, toggle_bottom,
                                            item_width, item_height));
    }
    dev_ui_gl::process_resources();
}
