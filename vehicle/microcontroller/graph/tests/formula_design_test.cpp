// Function and composite blocks inside a design read from its file text: formulas, channels and
// counts as a file gives them compute together, and a copy computes the same.

#include "vehicle/microcontroller/graph/microprocessor_blocks_composite.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_function.h"
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"

#include <gtest/gtest.h>

namespace
{

// Blocks as a design file gives them: formulas in "e", channels in "i", "count" and "offset".
constexpr const char* file_design_text =
    "<microprocessor id_counter=\"10\"><group><components>"
    "<c type=\"15\"><object id=\"1\"><n text=\"2.5\" value=\"2.5\"/></object></c>"
    "<c type=\"10\"><object id=\"2\" e=\"x*4\"><in1 component_id=\"1\"/></object></c>"
    "<c type=\"40\"><object id=\"3\" count=\"2\" offset=\"-1\"><in1 component_id=\"2\"/>"
    "<in2 component_id=\"1\"/><inoff component_id=\"4\"/></object></c>"
    "<c type=\"15\"><object id=\"4\"><n text=\"3\" value=\"3\"/></object></c>"
    "<c type=\"31\"><object id=\"5\" i=\"-1\"><in1 component_id=\"3\"/><in2 component_id=\"6\"/></object></c>"
    "<c type=\"15\"><object id=\"6\"><n text=\"4\" value=\"4\"/></object></c>"
    "<c type=\"31\"><object id=\"7\" i=\"2\"><in1 component_id=\"3\"/></object></c>"
    "<c type=\"54\"><object id=\"8\"><in1 component_id=\"2\"/></object></c>"
    "<c type=\"29\"><object id=\"9\" i=\"30\"><in1 component_id=\"8\"/></object></c>"
    "<c type=\"46\"><object id=\"10\" e=\"x&amp;!y\"><in1 component_id=\"9\"/></object></c>"
    "</components></group></microprocessor>";

template <typename Block>
Block& file_block(c_microprocessor_definition& design, std::uint32_t id)
{
    return dynamic_cast<Block&>(*design.find_component(id));
}

TEST(MicroprocessorFormulaDesign, FormulasAndChannelsFromAFileCompute)
{
    c_microprocessor_definition design;
    ASSERT_TRUE(microprocessor_design_read_text(design, file_design_text));
    ASSERT_EQ(design.root.components.size(), 10u);
    design.link_nodes_to_bridges();
    design.root.rebuild_blocks();
    microprocessor_tick_args args;
    for (int tick = 0; tick < 6; ++tick)
    {
        design.root.evaluate(args);
    }
    // 2.5 * 4 = 10 goes to channel 3 (start channel 3) and 2.5 to channel 4.
    EXPECT_EQ(file_block<c_microprocessor_component_function>(design, 2).out.value, 10.0f);
    const auto& large = file_block<c_microprocessor_component_composite_write_f32_large>(design, 3);
    EXPECT_EQ(large.out.value.channels[2], 10.0f);
    EXPECT_EQ(large.out.value.channels[3], 2.5f);
    EXPECT_EQ(large.out.value.channels[0], 0.0f);
    EXPECT_FALSE(large.in[1].disabled);
    EXPECT_TRUE(large.in[2].disabled);
    EXPECT_EQ(file_block<c_microprocessor_component_composite_read_f32>(design, 5).out.value, 2.5f);
    EXPECT_EQ(file_block<c_microprocessor_component_composite_read_f32>(design, 7).out.value, 10.0f);
    // 10.0 has bit 30 set: channel 31 is on, and x&!y of it is on.
    EXPECT_TRUE(file_block<c_microprocessor_component_composite_read_bool>(design, 9).out.value);
    EXPECT_TRUE(file_block<c_microprocessor_component_function_bool_4_inputs>(design, 10).out.value);

    // Written and read back, the design computes the same from its state.
    c_microprocessor_definition copy;
    ASSERT_TRUE(copy.copy_from(design));
    copy.link_nodes_to_bridges();
    copy.root.rebuild_blocks();
    copy.root.evaluate(args);
    EXPECT_EQ(file_block<c_microprocessor_component_composite_read_f32>(copy, 5).out.value, 2.5f);
    EXPECT_EQ(file_block<c_microprocessor_component_function_bool_4_inputs>(copy, 10).expression,
              vx_string("x&!y"));
}

} // namespace
