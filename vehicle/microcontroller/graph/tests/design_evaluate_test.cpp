/*
 * Builds small block graphs by hand, steps them tick by tick and checks when a value arrives,
 * which output a link resolves to, the order in which groups evaluate, how property blocks are
 * found by name, and what removing a part does to the links that led to it. Links are first stored
 * as ids; refresh_links turns them into pointers, so the tests call it after linking and before
 * evaluate. The timing tests fill a bare component group, while the editing tests start from the
 * same two-node inverter design, where nodes, bridges and blocks must stay in step.
 */
#include "vehicle/microcontroller/graph/microprocessor_blocks_arithmetic.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_logic.h"
#include "vehicle/microcontroller/graph/tests/design_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using design_test::add_block;
using design_test::add_bridge;
using design_test::add_property_block;
using design_test::link;

// Type numbers for add_block and add_bridge. A number has to name the same kind as the class given
// as the template argument beside it.
constexpr std::uint32_t evaluate_add = 6;
constexpr std::uint32_t evaluate_f32_in = 2;
constexpr std::uint32_t evaluate_f32_out = 3;

// Number input bridge 1 -> blocks 2, 3, 4 (adders passing input 1) -> number output bridge 5, the
// blocks listed in the given order.
struct evaluate_chain
{
    c_microprocessor_component_group group;
    c_microprocessor_component_bridge_f32_input* input = nullptr;
    c_microprocessor_component_bridge_f32_output* output = nullptr;

    // The order must hold the ids 2, 3 and 4. It decides only where the adders stand in the list,
    // not the wiring: each reads the id one below its own, so 2 reads bridge 1, 3 reads 2 and 4
    // reads 3.
    explicit evaluate_chain(const std::vector<std::uint32_t>& order)
    {
        for (std::uint32_t id : order)
        {
            // The linked id need not exist yet. With {4, 3, 2}, block 4 is linked to 3 before 3 is
            // added, and bridge 1 comes after all the adders; the ids are resolved by
            // refresh_links at the end.
            link(add_block(group, evaluate_add, id), 0, id - 1);
        }
        input = &add_bridge<c_microprocessor_component_bridge_f32_input>(group, evaluate_f32_in, 1);
        output = &add_bridge<c_microprocessor_component_bridge_f32_output>(group, evaluate_f32_out, 5);
        link(*output, 0, 4);
        group.refresh_links();
    }
};

// In tick 0 block 2 takes the 1 from the input bridge, in tick 1 block 3 has it, and in tick 2
// block 4 has it and the output bridge passes it on. The two links between blocks cost a tick
// each, the bridge links none. The same series for each order means a block reads what its source
// held after the previous tick.
TEST(MicroprocessorDesignTiming, EachBlockLinkDelaysOneTickInAnyOrder)
{
    const std::vector<std::vector<std::uint32_t>> orders = {{2, 3, 4}, {4, 3, 2}, {3, 2, 4}, {4, 2, 3}};
    for (const std::vector<std::uint32_t>& order : orders)
    {
        evaluate_chain chain(order);
        microprocessor_tick_args args;
        std::vector<float> seen;
        for (int tick = 0; tick < 4; ++tick)
        {
            // The vehicle input changes at tick 0.
            chain.input->input.value = 1.0f;
            chain.group.evaluate(args);
            seen.push_back(chain.output->output.value);
        }
        // The first two ids are enough to tell the four orders apart in a failure message.
        EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f})) << order.at(0) << order.at(1);
    }
}

TEST(MicroprocessorDesignTiming, SelfLinkedAdderSeesItsPreviousResult)
{
    c_microprocessor_component_group group;
    auto& adder = add_block<c_microprocessor_component_add>(group, evaluate_add, 1);
    auto& one = add_block<c_microprocessor_component_constant_number>(group, 15, 2);
    one.value = numeric_property::from_value(1.0f);
    // Input 0 reads the adder's own output, input 1 the constant. Tick 0 adds 0 + 0, tick 1 adds 0
    // + 1, tick 2 adds 1 + 1 and tick 3 adds 2 + 1.
    link(adder, 0, 1);
    link(adder, 1, 2);
    group.refresh_links();
    microprocessor_tick_args args;
    std::vector<float> seen;
    for (int tick = 0; tick < 4; ++tick)
    {
        group.evaluate(args);
        seen.push_back(adder.out.value);
    }
    // The constant reaches the adder one tick late; then it counts up by one a tick.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
}

// No block stands between the bridges, so one evaluate call must carry the value across: the input
// bridge has to pass its value on before the output bridge latches.
TEST(MicroprocessorDesignTiming, InputBridgeStraightToOutputBridgePassesInTheSameTick)
{
    c_microprocessor_component_group group;
    auto& input = add_bridge<c_microprocessor_component_bridge_bool_input>(group, 0, 1);
    auto& output = add_bridge<c_microprocessor_component_bridge_bool_output>(group, 1, 2);
    link(output, 0, 1);
    // Disabled or not, the output bridge latches.
    output.input.disabled = true;
    group.refresh_links();
    microprocessor_tick_args args;
    input.input.value = true;
    group.evaluate(args);
    EXPECT_TRUE(output.output.value);
}

TEST(MicroprocessorDesignTiming, LinksResolveByIdIndexAndKind)
{
    c_microprocessor_component_group group;
    // Block 7 has two outputs (number, on/off).
    auto& divide = add_block<c_microprocessor_component_divide>(group, 9, 7);
    auto& past_end = add_block<c_microprocessor_component_abs>(group, 14, 8);
    auto& to_bridge = add_block<c_microprocessor_component_abs>(group, 14, 9);
    auto& wrong_kind = add_block<c_microprocessor_component_not>(group, 0, 10);
    auto& right_kind = add_block<c_microprocessor_component_not>(group, 0, 11);
    auto& bridge = add_bridge<c_microprocessor_component_bridge_f32_input>(group, evaluate_f32_in, 12);
    // The last argument is the index of an output on the linked part. The divider has 0 and 1, so
    // 2 finds nothing and the pointer stays null.
    link(past_end, 0, 7, 2);
    link(to_bridge, 0, 12, 0);
    // Id and index both match here, but output 0 of the divider is a number and a NOT takes
    // on/off, so no link is made. Index 1 is on/off and does link.
    link(wrong_kind, 0, 7, 0);
    link(right_kind, 0, 7, 1);
    // Set to true beforehand so that the last check can tell a kept value from one put back to
    // false.
    wrong_kind.in_a.value = true;
    group.refresh_links();
    EXPECT_EQ(past_end.in_a.linked_output, nullptr);
    EXPECT_EQ(to_bridge.in_a.linked_output, &bridge.output);
    EXPECT_EQ(wrong_kind.in_a.linked_output, nullptr);
    EXPECT_EQ(right_kind.in_a.linked_output, &divide.out_divide_by_zero);
    microprocessor_tick_args args;
    group.evaluate(args);
    // Unlinked, it keeps its value.
    EXPECT_TRUE(wrong_kind.in_a.value);
}

// Ids shared by blocks and bridges (a hand-written design): an input takes the first block with
// the id and enough outputs, else the first such bridge, wherever they stand in the lists.
TEST(MicroprocessorDesignTiming, SharedIdsLinkTheFirstBlockThenTheFirstBridge)
{
    c_microprocessor_component_group group;
    auto& reader = add_block<c_microprocessor_component_abs>(group, 14, 1);
    auto& second_reader = add_block<c_microprocessor_component_not>(group, 0, 2);
    auto& bridge_reader = add_block<c_microprocessor_component_abs>(group, 14, 3);
    auto& first = add_block<c_microprocessor_component_abs>(group, 14, 20);
    auto& later = add_block<c_microprocessor_component_abs>(group, 14, 20);
    auto& divide = add_block<c_microprocessor_component_divide>(group, 9, 20);
    auto& bridge = add_bridge<c_microprocessor_component_bridge_f32_input>(group, evaluate_f32_in, 30);
    auto& same_as_bridge = add_block<c_microprocessor_component_abs>(group, 14, 30);
    link(reader, 0, 20, 0);
    // Same id as the line above, but index 1: the search passes over both abs blocks, although
    // they come first, because they have no such output.
    link(second_reader, 0, 20, 1);
    link(bridge_reader, 0, 30, 0);
    group.refresh_links();
    EXPECT_EQ(reader.in_a.linked_output, &first.out);
    EXPECT_NE(reader.in_a.linked_output, &later.out);
    // Only the divider of the three has a second output.
    EXPECT_EQ(second_reader.in_a.linked_output, &divide.out_divide_by_zero);
    // A block before a bridge of the same id, though the bridge was made first.
    EXPECT_EQ(bridge_reader.in_a.linked_output, &same_as_bridge.out);
    EXPECT_NE(bridge_reader.in_a.linked_output, &bridge.output);
}

TEST(MicroprocessorDesignTiming, DisabledBlockInputIsNotLatched)
{
    c_microprocessor_component_group group;
    auto& constant = add_block<c_microprocessor_component_constant_bool>(group, 16, 1);
    auto& gate = add_block<c_microprocessor_component_not>(group, 0, 2);
    link(gate, 0, 1);
    gate.in_a.disabled = true;
    group.refresh_links();
    microprocessor_tick_args args;
    group.evaluate(args);
    // A link between blocks delivers one tick late, so after a single tick the gate's input would
    // be false even if it were enabled. The second tick makes the check mean something.
    group.evaluate(args);
    EXPECT_TRUE(constant.out.value);
    EXPECT_FALSE(gate.in_a.value);
    EXPECT_TRUE(gate.out.value);
}

// Notes its id in a shared list when it evaluates.
class evaluate_order_block final : public c_microprocessor_component_base
{
public:
    explicit evaluate_order_block(std::vector<std::uint32_t>& seen) : m_seen(seen) {}
    [[nodiscard]] std::uint32_t get_type() const override { return 0; }
    // The id is read at evaluation and not in the constructor, because the test sets it only once
    // the block is in its list.
    void evaluate(microprocessor_tick_args&) override { m_seen.push_back(id); }

private:
    // Held by reference, so the list must outlive the block. The test declares the list before the
    // group, which is therefore destroyed first.
    std::vector<std::uint32_t>& m_seen;
};

TEST(MicroprocessorDesignTiming, NestedGroupEvaluatesAfterItsParentsBlocks)
{
    std::vector<std::uint32_t> seen;
    c_microprocessor_component_group group;
    group.components.push_back(vx_make_owned<evaluate_order_block>(seen))->id = 1;
    auto& nested = *group.groups.push_back(vx_make_owned<c_microprocessor_component_group>());
    nested.components.push_back(vx_make_owned<evaluate_order_block>(seen))->id = 2;
    auto& deeper = *nested.groups.push_back(vx_make_owned<c_microprocessor_component_group>());
    deeper.components.push_back(vx_make_owned<evaluate_order_block>(seen))->id = 3;
    nested.components.push_back(vx_make_owned<evaluate_order_block>(seen))->id = 4;
    // Added after the nested group, yet it runs second: a group finishes its own blocks (1, 5)
    // before it enters a child group (2, 4), and that one does the same before its own child (3).
    group.components.push_back(vx_make_owned<evaluate_order_block>(seen))->id = 5;
    group.refresh_links();
    microprocessor_tick_args args;
    group.evaluate(args);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 5, 2, 4, 3}));

    // The nested group's blocks stay unlinked.
    auto& inner = add_block<c_microprocessor_component_delta>(nested, 35, 6);
    link(inner, 0, 1);
    group.refresh_links();
    EXPECT_EQ(inner.in_a.linked_output, nullptr);
}

TEST(MicroprocessorDesignProperties, LookupByExactNameRootFirst)
{
    c_microprocessor_component_group group;
    add_property_block(group, "Speed", 1.0f);
    add_property_block(group, "speed", 2.0f);
    auto& nested = *group.groups.push_back(vx_make_owned<c_microprocessor_component_group>());
    add_property_block(nested, "Depth", 3.0f);
    // A nested block with a name the root also has must not hide the root's, so "Speed" still
    // gives 1 below.
    add_property_block(nested, "Speed", 4.0f);
    add_property_block(group, "Depth", 5.0f);

    EXPECT_EQ(group.get_number(vx_string("Speed")), 1.0f);
    EXPECT_EQ(group.get_number(vx_string("speed")), 2.0f);
    // The root's own blocks come before a nested group's.
    EXPECT_EQ(group.get_number(vx_string("Depth")), 5.0f);
    EXPECT_EQ(group.get_number(vx_string("")), 0.0f);
    // A name that no block carries gives 0, an empty text or off instead of an error, so a caller
    // cannot tell a missing number from one set to 0.
    EXPECT_EQ(group.get_number(vx_string("Height")), 0.0f);
    EXPECT_EQ(group.get_text(vx_string("Height")), vx_string(""));
    EXPECT_FALSE(group.get_bool(vx_string("Height")));
    EXPECT_EQ(group.get_text(vx_string("speed")), vx_string("speed"));
    EXPECT_TRUE(group.get_bool(vx_string("Speed")));

    // When the root has no match, the search goes on into the nested groups.
    c_microprocessor_component_group only_nested;
    auto& inner = *only_nested.groups.push_back(vx_make_owned<c_microprocessor_component_group>());
    add_property_block(inner, "Depth", 3.0f);
    EXPECT_EQ(only_nested.get_number(vx_string("Depth")), 3.0f);
}

// A design with an on/off input node (id 1) and an on/off output node (id 2), linked through a NOT.
void evaluate_build_inverter(c_microprocessor_definition& design)
{
    auto& in_node = *design.nodes.push_back(vx_make_owned<c_microprocessor_node>());
    in_node.id = 1;
    in_node.mode = e_logic_node_mode::input;
    auto& out_node = *design.nodes.push_back(vx_make_owned<c_microprocessor_node>());
    out_node.id = 2;
    design.node_id_counter = 2;
    // Must come before the links: it makes the bridges and fills in component_id and bridge on the
    // nodes, which the two link calls read.
    design.link_nodes_to_bridges();
    auto& gate = add_block(design.root, 0, ++design.id_counter);
    link(gate, 0, in_node.component_id);
    link(*out_node.bridge, 0, gate.id);
    design.root.refresh_links();
}

TEST(MicroprocessorDesignEdits, RebuildingAPowerNodesBridgeRemovesItAndKeepsTheId)
{
    c_microprocessor_definition design;
    evaluate_build_inverter(design);
    c_microprocessor_node& in_node = *design.nodes.at(0);
    const std::uint32_t old_id = in_node.component_id;
    in_node.type = e_logic_node_type::power;
    // Setting the type does not touch the bridge; this call brings it in line. A power node has no
    // bridge, so the old one goes, while the node keeps its component id.
    design.rebuild_node_bridge(in_node);
    EXPECT_EQ(in_node.component_id, old_id);
    EXPECT_EQ(in_node.bridge, nullptr);
    EXPECT_EQ(design.find_component(old_id), nullptr);
    EXPECT_EQ(design.root.bridges.size(), 1u);
    // The NOT's input is unlinked, and the bridge lists hold no pointer to the deleted bridge.
    EXPECT_EQ(design.root.components.at(0)->inputs.at(0)->link_component_id, 0u);
    EXPECT_EQ(design.root.input_bridges.size(), 0u);
    microprocessor_tick_args args;
    // Evaluating goes through the bridge lists and the NOT's input, so a pointer left over from
    // the deleted bridge would be followed here.
    design.root.evaluate(args);
}

TEST(MicroprocessorDesignEdits, AfterResetTheFirstBridgeGetsIdOne)
{
    c_microprocessor_definition design;
    evaluate_build_inverter(design);
    EXPECT_EQ(design.id_counter, 3u);
    // The counter stood at 3; if reset did not take it back to 0, the next bridge would get id 4.
    design.reset();
    auto& node = *design.nodes.push_back(vx_make_owned<c_microprocessor_node>());
    design.link_nodes_to_bridges();
    EXPECT_EQ(node.component_id, 1u);
    EXPECT_EQ(design.root.bridges.at(0)->id, 1u);
}

TEST(MicroprocessorDesignEdits, RemoveComponentRecordsEachUnlinkedInputInOrder)
{
    c_microprocessor_definition design;
    evaluate_build_inverter(design);
    const std::uint32_t source = design.nodes.at(0)->component_id;
    auto& second = add_block(design.root, 1, ++design.id_counter);
    // Input 1 is linked before input 0, yet the records follow the block list and then the input
    // index: block 3 input 0, block 4 input 0, block 4 input 1.
    link(second, 1, source);
    link(second, 0, source);
    design.root.refresh_links();

    vx_ring_array<microprocessor_link_undo_record> undo;
    design.remove_component(source, &undo);
    ASSERT_EQ(undo.size(), 3u);
    // The removed part was a bridge, which sits in a list of its own, so the NOT is still the
    // first block.
    const std::uint32_t not_id = design.root.components.at(0)->id;
    const std::vector<std::vector<std::uint32_t>> expected = {
        {not_id, 0, source, 0}, {second.id, 0, source, 0}, {second.id, 1, source, 0}};
    for (std::uint32_t i = 0; i < undo.size(); ++i)
    {
        const microprocessor_link_undo_record& record = undo.at(i);
        EXPECT_EQ((std::vector<std::uint32_t>{record.component_id, record.input_index,
                                              record.link_component_id, record.link_node_index}),
                  expected.at(i));
    }
    EXPECT_EQ(design.nodes.at(0)->bridge, nullptr);
    EXPECT_EQ(design.root.input_bridges.size(), 0u);
    for (const auto& block : design.root.components)
    {
        for (const c_microprocessor_logic_node_input* input : block->inputs)
        {
            EXPECT_EQ(input->get_linked_output(), nullptr);
        }
    }
    // Removing an id nobody has changes nothing.
    design.remove_component(999, &undo);
    EXPECT_EQ(undo.size(), 3u);
}

TEST(MicroprocessorDesignEdits, RemoveNodeRemovesItsBridgeAndTheLinksToIt)
{
    c_microprocessor_definition design;
    evaluate_build_inverter(design);
    // Read before the removal, since the node holding this id is gone afterwards. The argument of
    // remove_node is the node's id, not this one.
    const std::uint32_t bridge_id = design.nodes.at(1)->component_id;
    design.remove_node(2);
    ASSERT_EQ(design.nodes.size(), 1u);
    EXPECT_EQ(design.nodes.at(0)->id, 1u);
    EXPECT_EQ(design.find_component(bridge_id), nullptr);
    EXPECT_EQ(design.root.output_bridges.size(), 0u);
    microprocessor_tick_args args;
    design.root.evaluate(args);
}

TEST(MicroprocessorDesignEdits, InverterEvaluatesThroughItsNodes)
{
    c_microprocessor_definition design;
    evaluate_build_inverter(design);
    // A cast to a reference throws if the bridge is of another kind, so a wrong kind fails the
    // test here.
    auto& input = dynamic_cast<c_microprocessor_component_bridge_bool_input&>(*design.nodes.at(0)->bridge);
    auto& output = dynamic_cast<c_microprocessor_component_bridge_bool_output&>(*design.nodes.at(1)->bridge);
    microprocessor_tick_args args;
    design.root.evaluate(args);
    // The NOT evaluates before the output bridge latches: on in the first tick.
    EXPECT_TRUE(output.output.value);
    input.input.value = true;
    // The change shows within one tick, because the path is input bridge, NOT, output bridge and
    // has no link between two blocks to delay it.
    design.root.evaluate(args);
    EXPECT_FALSE(output.output.value);
}

} // namespace
