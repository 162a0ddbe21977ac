// The five function blocks: compile at rebuild, inert when invalid, the three-input block's change
// test and state, the one-input block's rebuild at x = 0, and their records and label line.

#include "vehicle/microcontroller/graph/microprocessor_blocks_function.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

// Sets input n to inputs[n] (numbers, or on/off for non-zero) and gives output 1 as a number.
float function_output(c_microprocessor_component_base& block)
{
    // The typed accessor gives null for an on/off pin, and the read then falls through to the
    // boolean form, reported as 1 or 0.
    c_microprocessor_logic_node_output* out = block.outputs.at(0);
    if (auto* number = out->as_f32())
    {
        return number->value;
    }
    return out->as_bool()->value ? 1.0f : 0.0f;
}

// Inputs are set by position, and those beyond the end of the list keep their values. {1} on an
// eight-input block sets x and leaves the other seven alone.
void function_set_inputs(c_microprocessor_component_base& block, const std::vector<float>& inputs)
{
    for (std::uint32_t i = 0; i < inputs.size(); ++i)
    {
        if (auto* number = block.inputs.at(i)->as_f32())
        {
            number->value = inputs.at(i);
        }
        else
        {
            block.inputs.at(i)->as_bool()->value = inputs.at(i) != 0.0f;
        }
    }
}

// Each combination of value type and input count is a class of its own, so the block is tried
// against them in turn. The last cast is to a reference and throws for a block that is none of the
// five. Only the text is stored here; rebuild_from_properties has to follow before the formula
// counts.
void function_set_expression(c_microprocessor_component_base& block, const char* text)
{
    if (auto* numeric = dynamic_cast<c_microprocessor_component_function_block<float, 3>*>(&block))
    {
        numeric->expression = text;
    }
    else if (auto* eight = dynamic_cast<c_microprocessor_component_function_block<float, 8>*>(&block))
    {
        eight->expression = text;
    }
    else if (auto* one = dynamic_cast<c_microprocessor_component_function_block<float, 1>*>(&block))
    {
        one->expression = text;
    }
    else if (auto* four = dynamic_cast<c_microprocessor_component_function_block<bool, 4>*>(&block))
    {
        four->expression = text;
    }
    else
    {
        dynamic_cast<c_microprocessor_component_function_block<bool, 8>&>(block).expression = text;
    }
}

struct function_case
{
    const char* name;
    std::uint32_t type;
    // Null: the block is never given a formula.
    const char* expression;
    std::vector<float> inputs;
    // The output before the rebuild (written straight into the pin).
    float output_before;
    // Kept apart from after_tick because a rebuild already computes once. "x+1" with input 5 gives
    // 0 + 1 = 1 at the rebuild, since the one-input block takes x as 0 there, and 5 + 1 = 6 at the
    // tick.
    float after_rebuild;
    float after_tick;
};

TEST(MicroprocessorFunctionBlocks, RebuildAndEvaluate)
{
    // Variables follow the inputs in the order x, y, z, w, a, b, c, d, so d is the eighth and a
    // the fifth. Variables beyond a block's inputs read as 0 or off: x+w+a+b+c+d+10 with x = 1 is
    // 11. A formula that does not compile leaves the output alone, while one that compiles but
    // leaves its domain, as sqrt(-4) + 1/0 does, writes 0.
    const std::vector<function_case> cases = {
        {"new f(x,y,z)", 10, nullptr, {1, 2, 3}, 0, 0, 0},
        {"new f(8)", 36, nullptr, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 0, 0},
        {"new f(x)", 45, nullptr, {5}, 0, 0, 0},
        {"new bool f(4)", 46, nullptr, {1, 1, 1, 1}, 0, 0, 0},
        {"new bool f(8)", 47, nullptr, {1, 1, 1, 1, 1, 1, 1, 1}, 0, 0, 0},
        {"invalid sin( keeps the output", 10, "sin(", {1, 2, 3}, 4, 4, 4},
        {"invalid x y z keeps the output", 36, "x y z", {1}, -2, -2, -2},
        {"empty keeps the output", 45, "", {1}, 7, 7, 7},
        {"too few args fails validation", 45, "max(x)", {1}, 7, 7, 7},
        {"X*2 compiles as *2 and is invalid", 10, "X*2", {1, 1, 1}, 3, 3, 3},
        {"x+y+z", 10, "x+y+z", {1, 2, 3}, 0, 6, 6},
        {"one input binds x to 0 at rebuild", 45, "x+1", {5}, 0, 1, 6},
        {"d reads in8", 36, "d", {1, 2, 3, 4, 5, 6, 7, 8}, 0, 8, 8},
        {"w to d are 0 in f(x,y,z)", 10, "x+w+a+b+c+d+10", {1, 0, 0}, 0, 11, 11},
        {"x&!y", 46, "x&!y", {1, 0, 0, 0}, 0, 1, 1},
        {"a is unbound in f(4)", 46, "a", {1, 1, 1, 1}, 0, 0, 0},
        {"a is in5 in f(8)", 47, "!a", {1, 1, 1, 1, 0, 1, 1, 1}, 0, 1, 1},
        {"domain cases give 0", 36, "sqrt(x)+1/y", {-4, 0}, 9, 0, 0},
    };
    for (const function_case& test : cases)
    {
        SCOPED_TRACE(test.name);
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(test.type);
        ASSERT_TRUE(block);
        EXPECT_TRUE(block->has_properties());
        // The output is filled before the rebuild so that "left alone" and "wrote 0" can be told
        // apart: 7 stays 7 for an empty formula, and 9 becomes 0 in the domain case.
        if (auto* number = block->outputs.at(0)->as_f32())
        {
            number->value = test.output_before;
        }
        else
        {
            block->outputs.at(0)->as_bool()->value = test.output_before != 0.0f;
        }
        function_set_inputs(*block, test.inputs);
        // A null expression skips the rebuild as well, which tests a block as the factory made it.
        // An empty string is a different case and does go through the rebuild.
        if (test.expression != nullptr)
        {
            function_set_expression(*block, test.expression);
            block->rebuild_from_properties();
        }
        EXPECT_EQ(function_output(*block), test.after_rebuild);
        microprocessor_tick_args args;
        block->evaluate(args);
        EXPECT_EQ(function_output(*block), test.after_tick);
    }
}

TEST(MicroprocessorFunctionBlocks, ThreeInputBlockEvaluatesOnlyOnChange)
{
    c_microprocessor_component_function block;
    // The largest float stands for "nothing evaluated yet", so ordinary first inputs such as 1, 2,
    // 3 count as a change.
    EXPECT_EQ(block.last_inputs[0], std::numeric_limits<float>::max());
    block.expression = "x+y+z";
    block.rebuild_from_properties();
    microprocessor_tick_args args;
    function_set_inputs(block, {1, 2, 3});
    block.evaluate(args);
    EXPECT_EQ(block.out.value, 6.0f);
    // Unchanged inputs: no evaluation, so a value written into the output stays.
    block.out.value = -1.0f;
    // -1 is not a result of the formula for these inputs, so finding it again shows that the tick
    // computed nothing.
    block.evaluate(args);
    EXPECT_EQ(block.out.value, -1.0f);
    // One changed input is enough: 1 + 5 + 3 = 9.
    block.in[1].value = 5.0f;
    block.evaluate(args);
    EXPECT_EQ(block.out.value, 9.0f);
    // A NaN input never equals the last one: every tick evaluates.
    block.in[0].value = std::numeric_limits<float>::quiet_NaN();
    block.evaluate(args);
    block.out.value = -1.0f;
    block.evaluate(args);
    // A NaN result passes too, as NaN is unequal to every number; only a marker left in place
    // fails.
    EXPECT_NE(block.out.value, -1.0f);
}

TEST(MicroprocessorFunctionBlocks, StateLoadWithEqualInputsDoesNotEvaluateAgain)
{
    c_microprocessor_component_function saved;
    saved.expression = "x*y+z";
    saved.rebuild_from_properties();
    function_set_inputs(saved, {2, 3, 4});
    microprocessor_tick_args args;
    saved.evaluate(args);
    ASSERT_EQ(saved.out.value, 10.0f);
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        // Flags 5 combine 1, which writes the formula, with 4, the state pass that carries the
        // last inputs. Both are needed for the loaded block to go on where the saved one stopped.
        const vx_array<std::uint8_t> written = graph_test::write_record(mode, 5, saved);
        c_microprocessor_component_function loaded;
        graph_test::read_record(mode, 5, written, loaded);
        EXPECT_EQ(loaded.last_inputs, saved.last_inputs);
        EXPECT_EQ(loaded.expression, vx_string("x*y+z"));
        // Runs after the read because it compiles the loaded text. It must also leave the last
        // inputs matching the current ones, or the tick below would evaluate and replace 99 with 2
        // * 3 + 4 = 10.
        loaded.rebuild_from_properties();
        EXPECT_EQ(loaded.out.value, 10.0f);
        // The first tick does not evaluate: a value put into the output stays.
        loaded.out.value = 99.0f;
        loaded.evaluate(args);
        EXPECT_EQ(loaded.out.value, 99.0f);
    }
}

TEST(MicroprocessorFunctionBlocks, RecordsAndLabelLine)
{
    struct record_case
    {
        const char* name;
        std::uint32_t type;
        const char* expression;
        std::uint32_t flags;
        std::string expected;
    };
    // A block that never evaluated writes the largest float for each last input.
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_microprocessor_component_function fresh;
        const vx_array<std::uint8_t> written = graph_test::write_record(mode, 4, fresh);
        if (mode == e_archive_mode::xml)
        {
            EXPECT_NE(graph_test::object_text(written).find("p3="), std::string::npos);
        }
        c_microprocessor_component_function loaded;
        // Overwrites the starting values, so the largest float found after the read must come from
        // the record and not from the constructor.
        loaded.last_inputs = {0.0f, 0.0f, 0.0f};
        graph_test::read_record(mode, 4, written, loaded);
        EXPECT_EQ(loaded.last_inputs[0], std::numeric_limits<float>::max());
        EXPECT_EQ(loaded.last_inputs[2], std::numeric_limits<float>::max());
    }
    // An empty formula writes no attribute at all, just like the state pass, which leaves the
    // formula out even when there is one. A reader therefore has to treat a missing "e" as an
    // empty formula.
    const std::vector<record_case> cases = {
        {"formula", 45, "x*3.6", 1, "<object e=\"x*3.6\"/>"},
        {"empty formula", 46, "", 1, "<object/>"},
        {"no formula in the state pass", 36, "x", 4, "<object/>"},
    };
    for (const record_case& test : cases)
    {
        // No rebuild is needed here, since the record is written from the stored text and not from
        // a compiled form.
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(test.type);
        function_set_expression(*block, test.expression);
        EXPECT_EQ(graph_test::object_text(graph_test::write_record(e_archive_mode::xml, test.flags, *block)),
                  test.expected)
            << test.name;
    }
    // Reading a record without "e" gives the empty formula; the binary form carries it.
    c_microprocessor_component_function_bool_8_inputs source;
    // Capital and spaces are there on purpose: the text must come back character for character,
    // not tidied or lower-cased.
    source.expression = "x|Y & z";
    c_microprocessor_component_function_bool_8_inputs binary;
    binary.expression = "old";
    graph_test::read_record(e_archive_mode::binary, 1,
                            graph_test::write_record(e_archive_mode::binary, 1, source), binary);
    EXPECT_EQ(binary.expression, vx_string("x|Y & z"));
    c_microprocessor_component_function_bool_8_inputs empty;
    // Filled beforehand, so a reader that merely skips the missing attribute would leave "old"
    // behind and fail.
    empty.expression = "old";
    graph_test::read_record(e_archive_mode::xml, 1, graph_test::bytes_of("<object/>"), empty);
    EXPECT_EQ(empty.expression, vx_string(""));

    // The label shows the formula lower-cased; the stored text keeps its capital.
    c_microprocessor_component_function block;
    block.expression = "X*2";
    vx_ring_array<microprocessor_property_line> lines;
    block.collect_display_properties(lines);
    // Checked first because the lines below read entry 0.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.at(0).name, vx_string("expression"));
    // Each line is laid out as <0>name: <1>value, the same markup as the bridge labels use.
    EXPECT_EQ(format_label_detail(lines), vx_string("<0>expression: <1>x*2"));
    EXPECT_EQ(block.expression, vx_string("X*2"));
}

} // namespace
