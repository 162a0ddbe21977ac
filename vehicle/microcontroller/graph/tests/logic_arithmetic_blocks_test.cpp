/*
 * Checks the block classes against the catalogue, then their arithmetic, their kept state and
 * their saved form. Blocks come from the factory by type number where a table drives the test, and
 * are built directly where a test needs their fields. Most evaluations go through blocks_run,
 * which writes the input pins itself, so no links or latching take part. Records are written
 * through the graph_test helpers and compared as XML text.
 */
#include "vehicle/microcontroller/graph/microprocessor_block_catalogue.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_arithmetic.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_logic.h"
#include "vehicle/microcontroller/graph/microprocessor_component_factory.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Unequal to everything including itself, so a NaN result has to be checked with std::isnan and
// not EXPECT_EQ.
constexpr float blocks_nan = std::numeric_limits<float>::quiet_NaN();

// Sets the number inputs in order, evaluates once and gives output 1 as a number (on/off as 0 or 1).
float blocks_run(c_microprocessor_component_base& block, const std::vector<float>& inputs)
{
    for (std::uint32_t i = 0; i < inputs.size(); ++i)
    {
        // An input of another kind is left as it is but still uses up its index, so values line up
        // with pin positions. With an empty list all inputs keep their current values.
        if (auto* number = block.inputs.at(i)->as_f32())
        {
            number->value = inputs.at(i);
        }
    }
    microprocessor_tick_args args;
    block.evaluate(args);
    // The block must have a number or an on/off pin as its first output; other kinds have no value
    // to give here.
    c_microprocessor_logic_node_output* out = block.outputs.at(0);
    if (auto* number = out->as_f32())
    {
        return number->value;
    }
    return out->as_bool()->value ? 1.0f : 0.0f;
}

// Tries the type numbers 0 to 63 and compares pin counts and pin kinds of each block made with the
// catalogue entry at the same index.
TEST(MicroprocessorLogicArithmeticBlocks, EveryClassMatchesItsCatalogueEntry)
{
    const auto& catalogue = microprocessor_block_definitions_get();
    std::uint32_t made = 0;
    for (std::uint32_t type = 0; type < 64; ++type)
    {
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(type);
        if (!block)
        {
            // A number without a class is passed over, which is why the total is checked at the
            // end.
            continue;
        }
        ++made;
        ASSERT_LT(type, catalogue.size());
        const microprocessor_block_definition& entry = catalogue.at(type);
        EXPECT_EQ(block->get_type(), type);
        // Fatal, because the loops below index the block's pins by the entry's counts.
        ASSERT_EQ(block->inputs.size(), entry.inputs.size()) << type;
        ASSERT_EQ(block->outputs.size(), entry.outputs.size()) << type;
        for (std::uint32_t i = 0; i < entry.inputs.size(); ++i)
        {
            EXPECT_EQ(static_cast<std::int32_t>(block->inputs.at(i)->get_type()), entry.inputs.at(i).kind)
                << type;
        }
        for (std::uint32_t i = 0; i < entry.outputs.size(); ++i)
        {
            EXPECT_EQ(static_cast<std::int32_t>(block->outputs.at(i)->get_type()), entry.outputs.at(i).kind)
                << type;
        }
    }
    // A class dropped from the factory would just be skipped above; only this count shows it.
    EXPECT_EQ(made, 60u);
}

// Runs a table of single evaluations at the limits of each block. An empty settings list leaves
// the properties at their defaults, which the first two "equal" cases rely on.
TEST(MicroprocessorLogicArithmeticBlocks, EvaluationEdgeCases)
{
    struct block_case
    {
        const char* name;
        std::uint32_t type;
        std::vector<float> inputs;
        float expected;
        // Properties set before evaluating: min/low/epsilon, max/high.
        std::vector<float> settings = {};
    };
    // Divide gives 0 up to and including a divisor of 0.000001 in size, and divides beyond it.
    // Modulo takes the sign of the left operand: -7 is -2 * 3 - 1, so -1. A clamp of 5..1 acts
    // like 1..5: 9 gives 5, -2 gives 1, and NaN gives the lower bound. Threshold includes both
    // ends, while equal needs a difference strictly below epsilon, so with epsilon 0 even 2 and 2
    // are not equal. The gates run with their inputs untouched, hence xor 0 but nand and nor 1.
    const std::vector<block_case> cases = {
        {"divide by the bound", 9, {1.0f, 0.000001f}, 0.0f},
        {"divide just past the bound", 9, {1.1f, -0.0000011f}, 1.1f / -0.0000011f},
        {"divide by NaN", 9, {1.0f, blocks_nan}, 0.0f},
        {"modulo -7 by 3", 38, {-7.0f, 3.0f}, -1.0f},
        {"modulo 7 by -3", 38, {7.0f, -3.0f}, 1.0f},
        {"modulo 5.5 by 0", 38, {5.5f, 0.0f}, 0.0f},
        {"clamp 5..1 above", 11, {9.0f}, 5.0f, {5.0f, 1.0f}},
        {"clamp 5..1 below", 11, {-2.0f}, 1.0f, {5.0f, 1.0f}},
        {"clamp NaN", 11, {blocks_nan}, 1.0f, {5.0f, 1.0f}},
        {"threshold 1..1 at 1", 12, {1.0f}, 1.0f, {1.0f, 1.0f}},
        {"threshold 1..1 near 1", 12, {1.0000001f}, 0.0f, {1.0f, 1.0f}},
        {"threshold NaN", 12, {blocks_nan}, 0.0f, {0.0f, 1.0f}},
        {"equal at epsilon", 42, {0.0f, 0.0001f}, 0.0f},
        {"equal within epsilon", 42, {0.0f, 0.00005f}, 1.0f},
        {"equal epsilon 0", 42, {2.0f, 2.0f}, 0.0f, {0.0f}},
        {"greater equal", 17, {2.0f, 2.0f}, 0.0f},
        {"greater NaN", 17, {blocks_nan, 1.0f}, 0.0f},
        {"less equal", 18, {2.0f, 2.0f}, 0.0f},
        {"less NaN", 18, {1.0f, blocks_nan}, 0.0f},
        {"less", 18, {1.0f, 2.0f}, 1.0f},
        {"subtract", 7, {1.0f, 2.5f}, -1.5f},
        {"multiply", 8, {-2.0f, 2.5f}, -5.0f},
        {"xor", 3, {}, 0.0f},
        {"nand", 4, {}, 1.0f},
        {"nor", 5, {}, 1.0f},
        {"constant on", 16, {}, 1.0f},
    };
    for (const block_case& test : cases)
    {
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(test.type);
        ASSERT_TRUE(block) << test.name;
        if (!test.settings.empty())
        {
            // Maps the settings to the properties of the class that was made; equal has one, so
            // its second stays null.
            numeric_property* first = nullptr;
            numeric_property* second = nullptr;
            if (auto* clamp = dynamic_cast<c_microprocessor_component_clamp*>(block.get()))
            {
                first = &clamp->min;
                second = &clamp->max;
            }
            else if (auto* threshold = dynamic_cast<c_microprocessor_component_threshold*>(block.get()))
            {
                first = &threshold->low;
                second = &threshold->high;
            }
            else if (auto* equal = dynamic_cast<c_microprocessor_component_equal*>(block.get()))
            {
                first = &equal->epsilon;
            }
            // Stops a case that has settings for a type without a branch above, before the pointer
            // is used.
            ASSERT_NE(first, nullptr) << test.name;
            first->construct_from_value(test.settings.at(0));
            if (second != nullptr && test.settings.size() > 1)
            {
                second->construct_from_value(test.settings.at(1));
            }
        }
        // Compared exactly: the one inexact quotient is worked out in the table with the same
        // float operands.
        EXPECT_EQ(blocks_run(*block, test.inputs), test.expected) << test.name;
    }

    // One block serves both runs, so the second also proves that the divide-by-zero output goes
    // off again once the divisor is past the bound.
    c_microprocessor_component_divide divide;
    blocks_run(divide, {1.0f, 0.000001f});
    EXPECT_TRUE(divide.out_divide_by_zero.value);
    blocks_run(divide, {1.0f, -0.0000011f});
    EXPECT_FALSE(divide.out_divide_by_zero.value);

    c_microprocessor_component_abs abs;
    // -0.0f compares equal to 0.0f, so only the sign bit tells whether abs removed the minus.
    EXPECT_FALSE(std::signbit(blocks_run(abs, {-0.0f})));
    EXPECT_TRUE(std::isnan(blocks_run(abs, {blocks_nan})));
}

// Walks one register through set, hold, reset and set again. Each step builds on the pins and the
// stored value left by the one before, so the order matters.
TEST(MicroprocessorLogicArithmeticBlocks, MemoryRegister)
{
    c_microprocessor_component_memory memory;
    memory.reset_value.construct_from_value(-4.0f);
    microprocessor_tick_args args;
    memory.in_value.value = 3.0f;
    memory.in_set.value = true;
    memory.evaluate(args);
    EXPECT_EQ(memory.out.value, 3.0f);
    // Neither on: the output keeps its value.
    memory.in_set.value = false;
    memory.in_value.value = 8.0f;
    memory.evaluate(args);
    memory.evaluate(args);
    EXPECT_EQ(memory.out.value, 3.0f);
    // Both on: Reset wins.
    memory.in_set.value = true;
    memory.in_reset.value = true;
    memory.evaluate(args);
    EXPECT_EQ(memory.out.value, -4.0f);
    EXPECT_EQ(memory.stored, -4.0f);

    // Set is still on and the value input still holds 8, so releasing Reset is enough to store 8.
    memory.in_reset.value = false;
    memory.evaluate(args);
    EXPECT_EQ(memory.out.value, 8.0f);
    // reset_state puts the stored value back to the reset value but leaves the output pin at 8;
    // the pin follows with rebuild_from_properties.
    memory.reset_state();
    EXPECT_EQ(memory.stored, -4.0f);
    EXPECT_EQ(memory.out.value, 8.0f);
    memory.rebuild_from_properties();
    EXPECT_EQ(memory.out.value, -4.0f);
}

TEST(MicroprocessorLogicArithmeticBlocks, DeltaStartsAgainAfterAStateWithoutPrevious)
{
    c_microprocessor_component_delta delta;
    // There is no earlier value yet, so the first result is 0 and not 5.
    EXPECT_EQ(blocks_run(delta, {5.0f}), 0.0f);
    EXPECT_EQ(blocks_run(delta, {7.5f}), 2.5f);
    // The state has a previous value but no "ip" mark. Reading it must clear has_previous, so the
    // next input of 1 gives 0 and not a difference from 3 or 7.5. After that 0.5 - 1 gives -0.5.
    const vx_array<std::uint8_t> state = graph_test::bytes_of("<object vp=\"3\"/>");
    graph_test::read_record(e_archive_mode::xml, graph_test::state_pass, state, delta);
    EXPECT_FALSE(delta.has_previous);
    EXPECT_EQ(blocks_run(delta, {1.0f}), 0.0f);
    EXPECT_EQ(blocks_run(delta, {0.5f}), -0.5f);
}

TEST(MicroprocessorLogicArithmeticBlocks, RecordsAndDisplayLines)
{
    struct record_case
    {
        const char* name;
        std::uint32_t type;
        std::uint32_t flags;
        std::string expected;
    };
    // Flags 1 and 4 are the design and state passes. A property at 0 is written with its text
    // alone, others with a value too. Memory writes its stored number in both passes but its reset
    // property in the design pass only; delta writes nothing in the design pass, which leaves the
    // bare element.
    const std::vector<record_case> cases = {
        {"constant number", 15, 1, "<object><n text=\"0\"/></object>"},
        {"equal", 42, 1, "<object><e text=\"0.0001\" value=\"0.0001\"/></object>"},
        {"clamp", 11, 1, "<object><min text=\"0\"/><max text=\"1\" value=\"1\"/></object>"},
        {"memory design", 13, 1, "<object memory=\"2.5\"><r text=\"0\"/></object>"},
        {"memory state", 13, 4, "<object memory=\"2.5\"/>"},
        {"delta state", 35, 4, "<object vp=\"1.5\" ip=\"true\"/>"},
        {"delta design", 35, 1, "<object/>"},
        {"divide state", 9, 4, "<object><out2 v=\"true\"/></object>"},
    };
    for (const record_case& test : cases)
    {
        vx_owned_ptr<c_microprocessor_component_base> block = microprocessor_component_create(test.type);
        // State that the expected text shows is set by hand to values that can be told from an
        // untouched block.
        if (auto* memory = dynamic_cast<c_microprocessor_component_memory*>(block.get()))
        {
            memory->stored = 2.5f;
        }
        if (auto* delta = dynamic_cast<c_microprocessor_component_delta*>(block.get()))
        {
            delta->previous = 1.5f;
            delta->has_previous = true;
        }
        if (auto* divide = dynamic_cast<c_microprocessor_component_divide*>(block.get()))
        {
            divide->out_divide_by_zero.value = true;
        }
        const vx_array<std::uint8_t> written =
            graph_test::write_record(e_archive_mode::xml, test.flags, *block);
        EXPECT_EQ(graph_test::object_text(written), test.expected) << test.name;
    }

    c_microprocessor_component_equal equal;
    c_microprocessor_component_clamp clamp;
    vx_ring_array<microprocessor_property_line> lines;
    // Both calls append to the same list: equal adds one line and clamp two, so index 2 is clamp's
    // "Max". Epsilon is shown with six decimals, which keeps 0.0001 visible, and Max with two.
    equal.collect_display_properties(lines);
    clamp.collect_display_properties(lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.at(0).name, vx_string("epsilon"));
    EXPECT_EQ(lines.at(0).value, vx_string("0.000100"));
    EXPECT_EQ(lines.at(2).name, vx_string("Max"));
    EXPECT_EQ(lines.at(2).value, vx_string("1.00"));
    EXPECT_TRUE(clamp.has_properties());
    EXPECT_FALSE(c_microprocessor_component_add().has_properties());
}

} // namespace
