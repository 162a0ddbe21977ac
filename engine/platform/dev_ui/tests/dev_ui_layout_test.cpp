/*
 * Checks the arithmetic that sizes and places elements: columns stack downwards, rows divide their
 * width, and anchors turn an alignment and an offset into a position in the parent. Containers are
 * laid out through the overlay or by calling layout directly, and the resulting fields are
 * compared with worked figures. The anchor tests use loose elements, since those functions need
 * just sizes and offsets. The last test follows the context pointer down a subtree, which may be
 * built before it joins an overlay or before that overlay is loaded.
 */
#include "engine/platform/dev_ui/tests/dev_ui_fixture.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_editbox.h"
#include "engine/platform/dev_ui/vx_dev_ui_item_text.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_column.h"
#include "engine/platform/dev_ui/vx_dev_ui_layout_row.h"

#include <gtest/gtest.h>

#include <cmath>

using DevUiLayout = DevUiFixture;

// Items are 20 high, so the column needs 10 + 20 + 10 + 20 + 10 = 70, and each item gets 400 - 2 *
// 10 = 380 in width. Offsets are negative because they run down from the top edge: b lies at -(10
// + 20 + 10) = -40.
TEST_F(DevUiLayout, ColumnStacksItsChildrenBetweenMarginsAndSpacing)
{
    auto* column = ui->add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 400u, 10, 10, 0u));
    auto* a = column->add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string("a"), 1));
    auto* b = column->add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string("b"), 2));
    ui->layout_and_build();
    EXPECT_EQ(column->height, 70u);
    for (const vx_dev_ui_element* item :
         {static_cast<vx_dev_ui_element*>(a), static_cast<vx_dev_ui_element*>(b)})
    {
        EXPECT_EQ(item->width, 380u);
        EXPECT_EQ(item->x, 10);
        EXPECT_EQ(item->alignment, 0);
    }
    EXPECT_EQ(a->y, -10);
    EXPECT_EQ(b->y, -40);
    // Placed from the top of the column down.
    EXPECT_EQ(dev_ui_child_position(*column, 0, 0, *a).y, 40);
    EXPECT_EQ(dev_ui_child_position(*column, 0, 0, *b).y, 10);

    // A hidden child takes no room.
    b->visible = 0;
    column->layout();
    // The 70 from before loses b's height of 20; the spacing of 10 is still counted.
    EXPECT_EQ(column->height, 50u);

    auto* empty = ui->add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 100u, 10, 7, 0u));
    empty->layout();
    // Just the two margins of 7; without children no spacing is added or subtracted.
    EXPECT_EQ(empty->height, 14u);
}

// Two gaps of 10 leave 80 for three children, and 80 / 3 is cut to 26. Each child starts 26 + 10 =
// 36 after the one before, and the 2 pixels left over stay unused at the right.
TEST_F(DevUiLayout, RowSharesItsWidth)
{
    auto* row = ui->add(vx_make_owned<vx_dev_ui_layout_row>(10));
    row->width = 100;
    auto* tall = row->add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string(), 0));
    row->add(vx_make_owned<vx_dev_ui_item_text>(vx_string("t")));
    vx_dev_ui_layout_column* column = row->add_column();
    row->layout();
    const std::int32_t xs[3] = {0, 36, 72};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(row->child(i)->width, 26u);
        EXPECT_EQ(row->child(i)->x, xs[i]);
        EXPECT_EQ(row->child(i)->y, 0);
    }
    EXPECT_EQ(row->height, tall->height);
    // A column made by the row takes over the row's spacing, with no margin and a zero background.
    EXPECT_EQ(column->spacing, 10);
    EXPECT_EQ(column->margin, 0);
    EXPECT_EQ(column->background, 0u);
    // The row lists its columns separately from its children, so removal has to update both lists
    // or a dangling pointer stays in columns.
    ASSERT_EQ(row->columns.size(), 1u);
    row->remove_child(column);
    EXPECT_EQ(row->columns.size(), 0u);
    EXPECT_EQ(row->child_count(), 2u);
}

// Sizes are unsigned: too little room gives 0, never a wrapped size.
TEST_F(DevUiLayout, TooLittleRoomGivesWidthZero)
{
    // The margins need 20 of the column's 15, and the row's two gaps need 20 of its 10. Both
    // differences are negative and would wrap to huge unsigned widths.
    auto* column = ui->add(vx_make_owned<vx_dev_ui_layout_column>(0, 0, 0, 15u, 0, 10, 0u));
    auto* in_column = column->add(vx_make_owned<vx_dev_ui_item_editbox>(vx_string(), 0));
    auto* row = ui->add(vx_make_owned<vx_dev_ui_layout_row>(10));
    row->width = 10;
    for (int i = 0; i < 3; ++i)
        row->add(vx_make_owned<vx_dev_ui_item_text>(vx_string("x")));
    ui->layout_and_build();
    EXPECT_EQ(in_column->width, 0u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(row->child(i)->width, 0u);
}

// Alignments 0..8 run left to right, then from the top row to the bottom. For 4, x = (100 - 20) /
// 2 + 1 = 41 and y = (50 - 10) / 2 + 2 = 22. The value 9, outside that range, is placed like 6, at
// the bottom-left.
TEST_F(DevUiLayout, AnchorsPlaceChildrenInTheirParent)
{
    vx_dev_ui_element parent;
    parent.width = 100;
    parent.height = 50;
    vx_dev_ui_element child;
    child.width = 20;
    child.height = 10;
    child.x = 1;
    child.y = 2;
    struct anchor_case
    {
        std::int32_t alignment;
        std::int32_t x;
        std::int32_t y;
    };
    const anchor_case cases[] = {
        {0, 1, 42},  {1, 41, 42}, {2, 81, 42}, {3, 1, 22}, {4, 41, 22},
        {5, 81, 22}, {6, 1, 2},   {7, 41, 2},  {8, 81, 2}, {9, 1, 2},
    };
    for (const anchor_case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        child.alignment = c.alignment;
        const vx_dev_ui_point p = dev_ui_child_position(parent, 0, 0, child);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

// The box's middle is at 140.5, 10.5. For alignment 4, a text 12 wide would start at 140.5 - 6 =
// 134.5, so the anchor moves to 140.0; one 13 wide starts at 134 and stays. Alignments outside
// 0..8 give 0, 0 without the box's offset.
TEST_F(DevUiLayout, TextAnchorPutsHalfPixelTextsOnWholePixels)
{
    vx_dev_ui_element box;
    box.width = 281;
    box.height = 21;
    struct text_case
    {
        std::int32_t alignment;
        float text_width;
        float text_height;
        float x;
        float y;
    };
    const text_case cases[] = {
        {0, 12, 9, 10 + 140.5f, 5 + 10.5f},
        {4, 12, 9, 10 + 140.0f, 5 + 10.5f},
        {4, 13, 8, 10 + 140.5f, 5 + 10.0f},
        {8, 13, 9, 10 + 140.0f, 5 + 10.0f},
        {9, 13, 9, 0.0f, 0.0f},
        {-1, 13, 9, 0.0f, 0.0f},
    };
    for (const text_case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        const vx_dev_ui_text_position p = box.text_anchor(c.alignment, c.text_width, c.text_height, 10, 5);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
}

TEST_F(DevUiLayout, ASubtreeMadeApartTakesTheContextWhenAdded)
{
    auto row = vx_make_owned<vx_dev_ui_layout_row>(4);
    vx_dev_ui_layout_column* column = row->add_column();
    auto* text = column->add(vx_make_owned<vx_dev_ui_item_text>(vx_string("deep")));
    // There is no overlay above the row yet, so no context; adding the row must pass it down
    // through the column to the text.
    EXPECT_EQ(text->context, nullptr);
    ui->add(std::move(row));
    EXPECT_EQ(column->context, &ui->ui_context);
    EXPECT_EQ(text->context, &ui->ui_context);

    // Elements added before the overlay is loaded.
    vx_dev_ui early;
    auto* early_text = early.add(vx_make_owned<vx_dev_ui_item_text>(vx_string("early")));
    // load assigns the context to children already present, which the build below relies on.
    early.load(*platform, manager);
    EXPECT_EQ(early_text->context, &early.ui_context);
    early.layout_and_build();
    EXPECT_NE(early_text->mesh.geometry, nullptr);
}
