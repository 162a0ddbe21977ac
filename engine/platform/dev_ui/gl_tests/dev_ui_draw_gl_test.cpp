// The overlay drawn on a real context into a 256 x 256 target: a column's background and a text
// item's glyphs land exactly where the layout and the text anchor put them.

#include "engine/platform/dev_ui/gl_tests/dev_ui_gl_window.h"
#include "engine/platform/dev_ui/vx_dev_ui.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/gpu/gl.h"

#include <gtest/gtest.h>

namespace
{

// Sizes of a 256 x 256 framebuffer, whatever the window's.
class square_layer final : public vx_window_layer
{
public:
    [[nodiscard]] bool joystick_present(std::int32_t) override { return false; }
    [[nodiscard]] std::span<const float> joystick_axes(std::int32_t) override { return {}; }
    [[nodiscard]] std::span<const std::uint8_t> joystick_buttons(std::int32_t) override { return {}; }
    [[nodiscard]] vx_window_extent window_size(vx_window*) override
    {
        return {dev_ui_gl::target_side, dev_ui_gl::target_side};
    }
    [[nodiscard]] vx_window_extent framebuffer_size(vx_window*) override
    {
        return {dev_ui_gl::target_side, dev_ui_gl::target_side};
    }
    void process_events() override {}
};

constexpr std::uint32_t draw_black = 0xFF000000u;
constexpr std::uint32_t white = 0xFFFFFFFFu;

} // namespace

TEST(DevUiDraw, ColumnBackgroundAndTextEqualTheFontMaskAtTheAnchor)
{
    square_layer layer;
    vx_platform_api square(layer);
    square.get_window_size();
    vx_resource_manager& manager = dev_ui_gl::manager();
    {
        vx_dev_ui ui;
        ui.load(square, manager);
        // Width 200 at x 8, 8 below the top; margin 6: 20 high with its one 8-pixel text.
        const std::uint32_t background = 0xFF603020u;
        auto* column = ui.add(vx_make_owned<vx_dev_ui_layout_column>(0, 8, -8, 200u, 4, 6, background));
        column->add(vx_make_owned<vx_dev_ui_item_text>(vx_string("Hi 42, AT")));
        // A hidden column draws nothing.
        auto* hidden = ui.add(vx_make_owned<vx_dev_ui_layout_column>(6, 0, 0, 50u, 0, 5, 0xFF0000FFu));
        hidden->visible = 0;
        ui.layout_and_build();
        dev_ui_gl::process_resources();

        dev_ui_gl::begin_target(draw_black);
        gl().enable(gl_const::blend);
        gl().blend_func(gl_const::src_alpha, gl_const::one_minus_src_alpha);
        ui.draw(square);
        gl().disable(gl_const::blend);
        const dev_ui_picture got = dev_ui_gl::read_target();

        // The column: columns 8..207, rows 228..247 (its top 8 below the target's top at 256). The
        // text item (alignment 0): 188 x 8 at (14, 234); its line starts at the item's left edge and
        // its top edge is the item's top edge, 242.
        dev_ui_picture expected{
            dev_ui_gl::target_side, dev_ui_gl::target_side,
            std::vector<std::uint32_t>(dev_ui_gl::target_side * dev_ui_gl::target_side, draw_black)};
        expected.fill(8, 228, 200, 20, background);
        EXPECT_GT(dev_ui_gl::paint_text(expected, "Hi 42, AT", 14, 242, white), 60);
        EXPECT_TRUE(dev_ui_gl::same_in_rect("dev_ui_column_text", got, expected, 0, 0, dev_ui_gl::target_side,
                                            dev_ui_gl::target_side));
    }
    dev_ui_gl::process_resources();
}
