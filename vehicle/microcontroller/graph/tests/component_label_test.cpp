/*
 * Checks the label text of a block, from its property lines to the finished label object. A small
 * fixture block supplies two number lines, so build_label can be followed through
 * collect_display_properties and the formatting.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// A block with the clamp's two display lines.
class label_fixture_block final : public c_microprocessor_component_base
{
public:
    [[nodiscard]] std::uint32_t get_type() const override { return 11; }
    void collect_display_properties(vx_ring_array<microprocessor_property_line>& lines) override
    {
        add_display_number(lines, vx_string("Min"), min);
        add_display_number(lines, vx_string("Max"), max);
    }

    float min = 0.0f;
    float max = 1.0f;
};

TEST(MicroprocessorLabelDetail, LinesAreLowerCasedAndJoined)
{
    struct detail_case
    {
        std::vector<std::pair<const char*, const char*>> lines;
        const char* expected;
    };
    // Tag 0 precedes each name and tag 1 each value; line breaks stand only between lines.
    // Lower-casing touches A to Z alone, so the bytes of Ä stay while the B after it becomes b.
    const detail_case cases[] = {
        {{}, ""},
        {{{"Min", "0.00"}, {"Max", "1.00"}}, "<0>min: <1>0.00\n<0>max: <1>1.00"},
        {{{"Mode", "ON/Off ÄB"}}, "<0>mode: <1>on/off Äb"},
    };
    for (const detail_case& c : cases)
    {
        vx_ring_array<microprocessor_property_line> lines;
        for (const auto& [name, value] : c.lines)
        {
            lines.push_back({vx_string(name), vx_string(value)});
        }
        EXPECT_EQ(format_label_detail(lines), c.expected);
    }
}

TEST(MicroprocessorLabelDetail, BuildLabelUsesTheBlocksLinesAndSettings)
{
    label_fixture_block block;
    // Two decimals are shown. The nearest float lies slightly beyond -12.345, so it prints as
    // -12.35.
    block.max = -12.345f;
    block.build_label(vx_string("Clamp"));
    ASSERT_TRUE(block.label);
    EXPECT_EQ(block.label->title, "Clamp");
    EXPECT_EQ(block.label->detail, "<0>min: <1>0.00\n<0>max: <1>-12.35");
    EXPECT_EQ(block.label->title_settings.scale, 0.0007f);
    EXPECT_EQ(block.label->detail_settings.scale, 0.00065f);
    EXPECT_EQ(block.label->detail_settings.style_slot0.a, 64);
    EXPECT_TRUE(block.label->detail_settings.style_slot1_set);
    EXPECT_FALSE(block.label->title_settings.style_slot1_set);

    // Rebuilding keeps the label object.
    const microprocessor_component_label* first = block.label.get();
    // Changing the setting does not alter the label by itself; the text follows at the next
    // build_label.
    block.min = 0.5f;
    block.build_label(vx_string("Clamp"));
    EXPECT_EQ(block.label.get(), first);
    EXPECT_EQ(block.label->detail, "<0>min: <1>0.50\n<0>max: <1>-12.35");

    block.release_label(nullptr);
    EXPECT_FALSE(block.label);
}

} // namespace
