// Links of nested groups: a nested group's blocks resolve within it, its input bridges are fed by
// its parent, its output bridges feed the parent, and removing a parent's block leaves no pointer
// into it. The design also goes through its file text and computes the same after reading.

#include "vehicle/microcontroller/graph/microprocessor_blocks_function.h"
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"
#include "vehicle/microcontroller/graph/tests/design_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using design_test::add_block;
using design_test::add_bridge;
using design_test::link;

constexpr std::uint32_t nested_f32_in = 2;
constexpr std::uint32_t nested_f32_out = 3;

// Root: input bridge 1 -> [nested group: input bridge 3 -> f(x) 4 "x*2" -> output bridge 5]
//       -> f(x) 6 "x+1" -> output bridge 2.
void nested_build(c_microprocessor_definition& design)
{
    c_microprocessor_component_group& root = design.root;
    add_bridge(root, nested_f32_in, 1);
    link(add_bridge(root, nested_f32_out, 2), 0, 6);
    auto& nested = *root.groups.push_back(vx_make_owned<c_microprocessor_component_group>());
    nested.id = 7;
    link(add_bridge(nested, nested_f32_in, 3), 0, 1);
    auto& twice = add_block<c_microprocessor_component_function_1_input>(nested, 45, 4);
    twice.expression = "x*2";
    link(twice, 0, 3);
    link(add_bridge(nested, nested_f32_out, 5), 0, 4);
    auto& plus_one = add_block<c_microprocessor_component_function_1_input>(root, 45, 6);
    plus_one.expression = "x+1";
    link(plus_one, 0, 5);
    design.id_counter = 7;
}

// The root output after each tick, the vehicle input set to `input` before the first.
std::vector<float> nested_run(c_microprocessor_definition& design, float input, int ticks)
{
    auto& in = dynamic_cast<c_microprocessor_component_bridge_f32_input&>(*design.root.bridges.at(0));
    auto& out = dynamic_cast<c_microprocessor_component_bridge_f32_output&>(*design.root.bridges.at(1));
    std::vector<float> seen;
    microprocessor_tick_args args;
    for (int tick = 0; tick < ticks; ++tick)
    {
        in.input.value = input;
        design.root.evaluate(args);
        seen.push_back(out.output.value);
    }
    return seen;
}

TEST(MicroprocessorNestedGroupLinks, BlocksLinkWithinTheGroupAndThroughItsBridges)
{
    c_microprocessor_definition design;
    nested_build(design);
    design.root.refresh_links();
    design.root.rebuild_blocks();
    c_microprocessor_component_group& nested = *design.root.groups.at(0);
    ASSERT_EQ(nested.input_bridges.size(), 1u);
    ASSERT_EQ(nested.output_bridges.size(), 1u);
    EXPECT_EQ(nested.input_bridges.at(0)->inputs.at(0)->get_linked_output(),
              design.root.bridges.at(0)->outputs.at(0));
    EXPECT_EQ(nested.components.at(0)->inputs.at(0)->get_linked_output(),
              nested.bridges.at(0)->outputs.at(0));
    EXPECT_EQ(design.root.components.at(0)->inputs.at(0)->get_linked_output(),
              nested.bridges.at(1)->outputs.at(0));
    // The nested group computes 3 * 2 in the tick the input arrives; the parent's block takes it
    // one tick later (a block-to-block delay) and passes 7 straight to the vehicle output.
    EXPECT_EQ(nested_run(design, 3.0f, 3), (std::vector<float>{1.0f, 7.0f, 7.0f}));

    // Through the design file: the formulas and links come back and compute the same.
    c_microprocessor_definition read;
    ASSERT_TRUE(microprocessor_design_read_text(read, microprocessor_design_write_text(design)));
    ASSERT_EQ(read.root.groups.size(), 1u);
    read.root.refresh_links();
    read.root.rebuild_blocks();
    EXPECT_EQ(nested_run(read, 5.0f, 2), (std::vector<float>{7.0f, 11.0f}));
}

TEST(MicroprocessorNestedGroupLinks, NamesResolveOnlyInTheirOwnScope)
{
    c_microprocessor_definition design;
    nested_build(design);
    c_microprocessor_component_group& nested = *design.root.groups.at(0);
    // A nested block naming a parent's block, and a parent's block naming a nested block that is
    // not an output bridge, stay unlinked.
    link(*nested.components.at(0), 0, 1);
    link(*design.root.components.at(0), 0, 4);
    design.root.refresh_links();
    EXPECT_EQ(nested.components.at(0)->inputs.at(0)->get_linked_output(), nullptr);
    EXPECT_EQ(design.root.components.at(0)->inputs.at(0)->get_linked_output(), nullptr);
    // A root input bridge naming an id only a deeper group holds stays unlinked too.
    auto& deeper = *nested.groups.push_back(vx_make_owned<c_microprocessor_component_group>());
    add_bridge(deeper, nested_f32_out, 8);
    link(*design.root.components.at(0), 0, 8);
    design.root.refresh_links();
    EXPECT_EQ(design.root.components.at(0)->inputs.at(0)->get_linked_output(), nullptr);
    EXPECT_EQ(deeper.output_bridges.size(), 1u);
}

TEST(MicroprocessorNestedGroupLinks, RemovingTheParentsSourceUnlinksTheNestedBridge)
{
    c_microprocessor_definition design;
    nested_build(design);
    design.root.refresh_links();
    design.root.rebuild_blocks();
    design.remove_component(1, nullptr);
    c_microprocessor_component_group& nested = *design.root.groups.at(0);
    EXPECT_EQ(nested.input_bridges.at(0)->inputs.at(0)->get_linked_output(), nullptr);
    // The nested group keeps what it was told and keeps evaluating (ASan: no pointer to the
    // removed bridge is followed).
    microprocessor_tick_args args;
    design.root.evaluate(args);
    design.root.evaluate(args);
    EXPECT_EQ(
        dynamic_cast<c_microprocessor_component_function_1_input&>(*design.root.components.at(0)).out.value,
        1.0f);
}

} // namespace
