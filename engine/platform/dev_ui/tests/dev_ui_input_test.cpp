/*
 * Drives the loaded overlay through simulated pointer moves, clicks, keys and characters, and
 * checks what the items then show and queue. The pointer move sets the hovered element and the
 * button press focuses it, so a test calls point_at before click. Action values collect in the
 * overlay's one queue, which drain empties; a later check therefore sees just what was pushed
 * since the last drain. The last tests look at what load puts into the context and at the icon
 * rectangles.
 */
#include "engine/platform/dev_ui/tests/dev_ui_fixture.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_press.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_button_toggle.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_selector.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/root/input_keys.h"

#include <gtest/gtest.h>

#include "engine/platform/gpu/texture_file.h"

#include <limits>
#include <string>

namespace
{

// A column at the framebuffer's top-left (width 300, margin 10, spacing 10) holding an edit box of
// value 7, a toggle of values 5 and 6 and a push button of values 3 and 4. The root takes the
// framebuffer's size at the first draw; the column is 100 high, so its items lie (from the
// framebuffer's bottom) at rows 270..289, 240..259 and 210..229, columns 10..289.
class DevUiInput : public DevUiFixture
{
protected:
    // The base SetUp comes first because it creates and loads ui, to which the column is added.
    // Layout gives the items their sizes, and draw gives the root its 400 x 300; hit-testing needs
    // both, since the column hangs from the root's top edge.
    void SetUp() override
    {
        DevUiFixture::SetUp();
        column = ui->add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 300u, 10, 10, 0xFF000000u));
        box = column->add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string("start"), 7));
        toggle = column->add(vx_make_owned<vx_dev_ui_item_button_toggle>(vx_string("Toggle"), 5, 6));
        button = column->add(vx_make_owned<vx_dev_ui_item_button_press>(vx_string("Push"), 3, 4));
        ui->layout_and_build();
        ui->draw(*platform);
    }

    // Returns a copy, so the result stays valid when the box's text changes afterwards.
    std::string text() const { return std::string(box->text.view()); }

    // These pointers own nothing: the overlay's tree owns the elements, and a pointer dangles once
    // its element is removed.
    vx_dev_ui_layout_column* column = nullptr;
    vx_dev_ui_item_editbox* box = nullptr;
    vx_dev_ui_item_button_toggle* toggle = nullptr;
    vx_dev_ui_item_button_press* button = nullptr;
};

// Rows within the three items, counted from the bottom. They hold for the first layout; once an
// item is removed and the column laid out again, the items below it move up.
constexpr std::int32_t box_row = 280;
constexpr std::int32_t toggle_row = 250;
constexpr std::int32_t button_row = 220;

} // namespace

TEST_F(DevUiInput, ThePointerHitsTheElementDrawnUnderIt)
{
    ASSERT_EQ(ui->width, 400u);
    ASSERT_EQ(column->height, 100u);
    struct hit_case
    {
        std::int32_t px;
        std::int32_t py;
        vx_dev_ui_element* expected;
    };
    // The box covers columns 10..289 and rows 270..289, so (10, 270) and (289, 289) are its
    // extreme corners and column 9 and row 290 lie just outside. Row 265 is in the gap between box
    // and toggle. Margins and gaps give no hit, so the column itself is not returned.
    const hit_case cases[] = {
        {150, box_row, box},       {10, 270, box},          {289, 289, box},     {150, toggle_row, toggle},
        {150, button_row, button}, {9, box_row, nullptr},   {150, 290, nullptr}, {150, 265, nullptr},
        {150, 20, nullptr},        {350, box_row, nullptr},
    };
    for (const hit_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        point_at(c.px, c.py);
        EXPECT_EQ(ui->ui_context.hovered, c.expected);
        if (c.expected != nullptr)
            EXPECT_EQ(c.expected->hovered, 1);
    }
    // The last case hit nothing, so the box hovered earlier must have had its flag cleared.
    EXPECT_EQ(box->hovered, 0);
    // Non-finite pointer figures are no movement: the hovered element stays.
    point_at(150, toggle_row);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad coordinate is enough to skip the hover update, even when the other is valid. The
    // result is false because no button is held, so no drag takes place.
    EXPECT_FALSE(ui->on_cursor(*platform, nan, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(ui->on_cursor(*platform, 0.0f, inf, nan, inf));
    EXPECT_EQ(ui->ui_context.hovered, toggle);
    // Far-off finite figures hit nothing and do not overflow.
    ui->on_cursor(*platform, 3.0e38f, -3.0e38f, 0.0f, 0.0f);
    // The pixel figures are clamped to 1.0e7 either way before conversion to integers, which puts
    // the point far outside the framebuffer.
    EXPECT_EQ(ui->ui_context.hovered, nullptr);
}

TEST_F(DevUiInput, EditBoxPushesItsValueOnEnterAndWhenFocusLeaves)
{
    // Three backgrounds tell the box's states apart: 0xffa4a4a4 under the pointer, 0xff606060
    // while editing, and 0xff404040 when neither holds.
    point_at(150, box_row);
    EXPECT_EQ(box->background, 0xffa4a4a4u);
    click();
    EXPECT_EQ(ui->ui_context.focused, box);
    EXPECT_EQ(box->editing, 1);
    // Taking focus clears the old text "start", so typing begins from nothing.
    EXPECT_EQ(text(), "");
    EXPECT_EQ(box->background, 0xff606060u);
    vx_dev_ui_action_queue& actions = ui->action_queue;
    // Backspace on an empty text does nothing.
    EXPECT_TRUE(box->on_key(actions, input_key_backspace, 1));
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(box->on_char(actions, '4'));
    EXPECT_TRUE(box->on_char(actions, 0x132)); // the low byte of a wider character: '2'
    EXPECT_EQ(text(), "42");
    // Escape, and backspace with action 0 (a release), are accepted but leave the text alone.
    EXPECT_TRUE(box->on_key(actions, input_key_escape, 1));
    EXPECT_TRUE(box->on_key(actions, input_key_backspace, 0));
    EXPECT_EQ(text(), "42");
    EXPECT_TRUE(box->on_key(actions, input_key_enter, 1));
    EXPECT_TRUE(box->on_key(actions, input_key_num_enter, 1));
    // Action 2 is accepted without a push, so three calls leave two sevens in the queue.
    EXPECT_TRUE(box->on_key(actions, input_key_enter, 2));
    EXPECT_EQ(drain(), (std::vector<std::int32_t>{7, 7}));

    // Pressing on empty space unfocuses the box (it pushes its value) and focuses nothing.
    point_at(350, 20);
    // The pointer has left, but the editing colour outlasts the hover; it goes when the focus
    // does.
    EXPECT_EQ(box->background, 0xff606060u);
    EXPECT_FALSE(ui->on_mouse_button(*platform, 0, 1));
    EXPECT_EQ(ui->ui_context.focused, nullptr);
    EXPECT_EQ(box->editing, 0);
    EXPECT_EQ(box->background, 0xff404040u);
    // A release with nothing focused returns false and pushes nothing, so the single 7 below comes
    // from the press that took the focus away.
    EXPECT_FALSE(ui->on_mouse_button(*platform, 0, 0));
    EXPECT_EQ(drain(), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(text(), "42");
}

TEST_F(DevUiInput, EditBoxRefusesTextPastItsLimit)
{
    // set_text cuts 300 bytes down to the limit instead of refusing the whole text.
    box->set_text(vx_string(std::string(300, 'a')));
    EXPECT_EQ(box->text.length(), vx_dev_ui_item_editbox::max_text_bytes);
    box->set_text(vx_string());
    // Characters past the limit are still reported as handled, but dropped. The box is not focused
    // here; on_char is called on it directly.
    for (std::uint32_t i = 0; i < vx_dev_ui_item_editbox::max_text_bytes + 10; ++i)
        EXPECT_TRUE(box->on_char(ui->action_queue, 'x'));
    EXPECT_EQ(box->text.length(), vx_dev_ui_item_editbox::max_text_bytes);
    // Removing one byte makes room for exactly one more, which shows that the limit is checked
    // against the present length.
    EXPECT_TRUE(box->on_key(ui->action_queue, input_key_backspace, 1));
    EXPECT_TRUE(box->on_char(ui->action_queue, 'y'));
    EXPECT_EQ(box->text.view().back(), 'y');
}

TEST_F(DevUiInput, ButtonsPushTheirValues)
{
    bool called = false;
    // The lambda captures nothing; its state travels through callback_argument, so called must
    // outlive the clicks below.
    button->callback = [](void* flag) { *static_cast<bool*>(flag) = true; };
    button->callback_argument = &called;
    point_at(150, button_row);
    ASSERT_TRUE(ui->on_mouse_button(*platform, 0, 1));
    EXPECT_EQ(button->background, 0xff86863bu);
    // The callback runs on the release, not on the press.
    EXPECT_FALSE(called);
    // Only a change of button 0 counts.
    EXPECT_TRUE(ui->on_mouse_button(*platform, 0, 1));
    // Ignored events still return true, because the pointer is over an element.
    EXPECT_TRUE(ui->on_mouse_button(*platform, 1, 0));
    EXPECT_TRUE(ui->on_mouse_button(*platform, 0, 0));
    EXPECT_TRUE(called);
    EXPECT_EQ(button->background, 0xffa4a4a4u);
    // The press pushes 3 and the release 4; the repeated press and the event of button 1 add
    // nothing.
    EXPECT_EQ(drain(), (std::vector<std::int32_t>{3, 4}));

    // A disabled button does nothing.
    button->enabled = 0;
    // The pointer has not moved, so the disabled button is still hovered and still receives the
    // press. Refusing it is up to the button itself.
    called = false;
    click();
    EXPECT_FALSE(called);
    EXPECT_TRUE(drain().empty());

    // The toggle flips at each press and pushes its new state's value.
    point_at(150, toggle_row);
    click();
    EXPECT_EQ(toggle->on, 1);
    EXPECT_EQ(toggle->background, 0xff86863bu);
    // With the pointer away the toggle keeps the pressed colour, because that colour follows its
    // state and not the hover.
    point_at(150, 20);
    EXPECT_EQ(toggle->background, 0xff86863bu);
    point_at(150, toggle_row);
    click();
    EXPECT_EQ(toggle->on, 0);
    EXPECT_EQ(toggle->background, 0xffa4a4a4u);
    // The first press turns it on and pushes 5, the second turns it off and pushes 6; releases
    // push nothing.
    EXPECT_EQ(drain(), (std::vector<std::int32_t>{5, 6}));
}

// Removing or destroying the focused, hovered element leaves no pointer to it behind (ASan sees
// any use after free).
TEST_F(DevUiInput, RemovingTheFocusedElementClearsTheContext)
{
    point_at(150, box_row);
    click();
    ASSERT_EQ(ui->ui_context.focused, box);
    ASSERT_EQ(ui->ui_context.hovered, box);
    // The box is deleted here, so box must not be used from this line on.
    column->remove_child(box);
    EXPECT_EQ(ui->ui_context.focused, nullptr);
    EXPECT_EQ(ui->ui_context.hovered, nullptr);
    EXPECT_EQ(column->child_count(), 2u);
    EXPECT_EQ(column->child(0), toggle);
    // The press would call on_unfocus on the previously focused element; a stale pointer would be
    // used at this point.
    point_at(150, 150);
    click();
    // With two items left the column is 70 high: the toggle moves to rows 270..289 and the button
    // to 240..259, which is why toggle_row now hits the button.
    ui->layout_and_build();

    // A column removed while one of its items is focused; the button moved up into the gap.
    point_at(150, toggle_row);
    click();
    ASSERT_EQ(ui->ui_context.focused, button);
    ui->remove_child(column);
    EXPECT_EQ(ui->ui_context.focused, nullptr);
    EXPECT_EQ(ui->ui_context.hovered, nullptr);
    click();
    point_at(150, toggle_row);
    // The values come from the button's one click. There is no 7, since removing the focused box
    // does not push its value.
    EXPECT_EQ(drain(), (std::vector<std::int32_t>{3, 4}));
}

// A button whose callback removes the button itself.
TEST_F(DevUiInput, ACallbackMayRemoveItsOwnButton)
{
    // Carries both pointers through the callback's single void pointer. It lives on the stack,
    // which suffices because the callback runs inside click.
    struct remover
    {
        vx_dev_ui_layout_column* column;
        vx_dev_ui_element* item;
    } r{column, button};
    button->callback = [](void* p)
    {
        auto* self = static_cast<remover*>(p);
        self->column->remove_child(self->item);
    };
    button->callback_argument = &r;
    point_at(150, button_row);
    click();
    // The button was deleted in the middle of its own release, so the overlay may compare its
    // saved pointer with the focus afterwards but not read through it.
    EXPECT_EQ(column->child_count(), 2u);
    EXPECT_EQ(ui->ui_context.focused, nullptr);
}

TEST_F(DevUiInput, SelectorShowsItsOptionAndWraps)
{
    // Alignment 8 anchors to the root's right and bottom edges, so it relies on the size the root
    // took from the draw in SetUp.
    auto* selector_column = ui->add(vx_make_owned<vx_dev_ui_layout_column>(8, 0, 0, 200u, 0, 0, 0u));
    auto* selector = selector_column->add(vx_make_owned<vx_dev_ui_item_selector>());
    selector->add_option(10, vx_string("one"));
    selector->add_option(20, vx_string("two"));
    selector->add_option(30, vx_string("three"));
    ui->layout_and_build();
    ASSERT_NE(selector->text_item, nullptr);
    EXPECT_EQ(std::string(selector->text_item->text.view()), "(1/3) one");
    // The two 20 wide buttons leave 200 - 40 = 160 for the text.
    EXPECT_EQ(selector->text_item->width, 160u);
    EXPECT_EQ(selector->value(), 10);
    // The column sits at the bottom-right corner: "-" at columns 200..219, "+" at 380..399.
    point_at(205, 10);
    click();
    // Going back from the first option wraps to the last, and "+" from the last wraps to the
    // first.
    EXPECT_EQ(std::string(selector->text_item->text.view()), "(3/3) three");
    EXPECT_EQ(selector->value(), 30);
    point_at(395, 10);
    click();
    EXPECT_EQ(std::string(selector->text_item->text.view()), "(1/3) one");
    selector->next();
    EXPECT_EQ(std::string(selector->text_item->text.view()), "(2/3) two");
    // The selector's buttons change the option without queueing an action; the owner reads value()
    // instead.
    EXPECT_TRUE(drain().empty());
}

// With no options there is nothing to wrap around to: both steps keep index 0, and the value and
// text fall back to 0 and empty.
TEST_F(DevUiInput, SelectorWithoutOptionsStaysAtZero)
{
    auto* selector = column->add(vx_make_owned<vx_dev_ui_item_selector>());
    ui->layout_and_build();
    selector->next();
    EXPECT_EQ(selector->index, 0);
    selector->previous();
    EXPECT_EQ(selector->index, 0);
    EXPECT_EQ(selector->value(), 0);
    EXPECT_EQ(std::string(selector->text_item->text.view()), "");
}

TEST_F(DevUiInput, TheActionQueueIsCapped)
{
    // The 904 pushes past the cap are dropped. As the values are equal, the test does not tell
    // which ones were kept.
    for (std::uint32_t i = 0; i < 5000; ++i)
        dev_ui_push_action(ui->action_queue, 1);
    EXPECT_EQ(ui->action_queue.size(), 4096u);
}

TEST_F(DevUiInput, LoadFillsThePaletteTheFontAndTheIcons)
{
    const vx_dev_ui_context& c = ui->ui_context;
    EXPECT_EQ(c.palette[0], 0xffe8f1ffu);
    EXPECT_EQ(c.palette[17], 0xff404040u);
    EXPECT_EQ(c.palette[20], 0xff86863bu);
    EXPECT_EQ(c.palette[21], 0xff404040u);
    EXPECT_EQ(c.font.glyphs.size(), 95u);
    EXPECT_EQ(c.font.line_height, 9);
    EXPECT_NE(c.font_texture, nullptr);
    EXPECT_EQ(c.icons[0].right, 51);
    EXPECT_EQ(c.icons[3].top, 26);
    EXPECT_EQ(c.icons[2].texture, c.icons[0].texture);
    EXPECT_EQ(ui->alignment, 6);
    // The root points at its own member, and items added after load receive the same pointer.
    EXPECT_EQ(ui->context, &ui->ui_context);
    EXPECT_EQ(box->context, &ui->ui_context);

    // A context that was never loaded has a white palette and no program, so the figures above
    // must come from load.
    vx_dev_ui_context fresh;
    EXPECT_EQ(fresh.palette[17], 0xFFFFFFFFu);
    EXPECT_EQ(fresh.material_ui_quad.program, nullptr);
}

// The icon records name the four figures the font generator drew into "icons.txtr": every inked
// texel lies in one of their rectangles, and each rectangle holds ink.
TEST_F(DevUiInput, IconRecordsFrameTheIconsOfTheTexture)
{
    vx_texture_image image;
    ASSERT_FALSE(texture_file_read(image, platform->file_lock(), 1, "graphics/ui/icons.txtr"));
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 64);
    const vx_array<std::uint8_t>& texels = *image.first_block();
    std::array<int, vx_dev_ui_context::icon_count> ink{};
    int stray = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Texels take four bytes, row by row, and the fourth decides whether there is ink. For
            // x = 2, y = 1 the index is (64 + 2) * 4 + 3 = 267.
            if (texels.at(static_cast<std::uint32_t>((y * 64 + x) * 4 + 3)) == 0)
                continue;
            bool inside = false;
            for (std::uint32_t i = 0; i < vx_dev_ui_context::icon_count; ++i)
            {
                const vx_dev_ui_icon& icon = ui->ui_context.icons[i];
                // Left and bottom belong to the rectangle, right and top do not, so adjoining
                // rectangles share no texel.
                if (x >= icon.left && x < icon.right && y >= icon.bottom && y < icon.top)
                {
                    ++ink[i];
                    inside = true;
                }
            }
            stray += inside ? 0 : 1;
        }
    EXPECT_EQ(stray, 0);
    // Asks for at least 11 inked texels, so a rectangle that merely touches a figure's edge does
    // not pass.
    for (const int count : ink)
        EXPECT_GT(count, 10);
}
