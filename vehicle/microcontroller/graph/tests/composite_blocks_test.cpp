// The composite blocks: channel selection from stored and variable channels, the write and large
// write rules, the bit-pattern converters, the disabled flags, display lines and records.

#include "vehicle/microcontroller/graph/microprocessor_block_catalogue.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_composite.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr float composite_inf = std::numeric_limits<float>::infinity();

// A signal whose number channel k holds k + 1 (channel k + 1 as the player counts).
c_vehicle_logic_data_composite composite_counting_signal()
{
    c_vehicle_logic_data_composite signal;
    for (std::uint32_t k = 0; k < 32; ++k)
    {
        // Number channels equal their own player-facing number, so the value a read block outputs
        // names the channel it chose.
        signal.channels[k] = static_cast<float>(k + 1);
    }
    return signal;
}

TEST(MicroprocessorCompositeBlocks, ReadSelectsTheChannel)
{
    // The stored channel counts from 0, while the start value and the expected channel count from
    // 1. A negative stored channel hands the choice to the start pin.
    struct read_case
    {
        std::int32_t stored;
        float start;
        float expected_channel;
    };
    // The start value is rounded and then held to 1..32: 1.49 gives 1, 1.5 gives 2 and 40 gives
    // 32. NaN gives 1. Infinity and 1e30 fit no integer, so the limit must apply before the
    // conversion. A stored channel ignores the pin, as 4 gives channel 5 despite a start of 7, and
    // 1000 is held to 32.
    const std::vector<read_case> cases = {
        {-1, 0.0f, 1},
        {-1, 1.49f, 1},
        {-1, 1.5f, 2},
        {-1, 32.4f, 32},
        {-1, 40.0f, 32},
        {-1, -1000000.0f, 1},
        {-1, std::numeric_limits<float>::quiet_NaN(), 1},
        {-1, composite_inf, 32},
        {-1, -composite_inf, 1},
        {-1, 1e30f, 32},
        {-5, 7.0f, 7},
        {0, 7.0f, 1},
        {4, 7.0f, 5},
        {31, 7.0f, 32},
        {1000, 7.0f, 32},
    };
    microprocessor_tick_args args;
    for (const read_case& test : cases)
    {
        c_microprocessor_component_composite_read_f32 number;
        number.set_channel(test.stored);
        number.in_signal.value = composite_counting_signal();
        number.in_start_channel.value = test.start;
        number.evaluate(args);
        EXPECT_EQ(number.out.value, test.expected_channel) << test.stored << " " << test.start;

        c_microprocessor_component_composite_read_bool on_off;
        on_off.set_channel(test.stored);
        // Only the bit of the expected channel is on, so a true output means exactly that channel
        // was read.
        on_off.in_signal.value.set_bool(static_cast<std::uint32_t>(test.expected_channel) - 1, true);
        on_off.in_start_channel.value = test.start;
        on_off.evaluate(args);
        EXPECT_TRUE(on_off.out.value) << test.stored << " " << test.start;
    }
}

TEST(MicroprocessorCompositeBlocks, WriteSetsOneChannelEveryTick)
{
    microprocessor_tick_args args;
    // A new on/off write block on channel 5 clears channel 5 of the passing signal every tick.
    c_microprocessor_component_composite_write_bool on_off;
    // 4 is the zero-based form of channel 5. The value pin is still false, and false is written
    // like any other value, so bit 4 is cleared and 0xFFFFFFFF becomes 0xFFFFFFEF. The number in
    // the same channel passes through.
    on_off.channel = 4;
    on_off.in_signal.value.bools = 0xFFFFFFFFu;
    on_off.in_signal.value.channels[4] = 2.5f;
    // The second tick shows that the write does not depend on the value having changed.
    for (int tick = 0; tick < 2; ++tick)
    {
        on_off.evaluate(args);
        EXPECT_EQ(on_off.out.value.bools, 0xFFFFFFEFu);
        EXPECT_EQ(on_off.out.value.channels[4], 2.5f);
    }
    // Now the signal comes in empty and bit 4 is set: 1 shifted left by 4 is 0x10.
    on_off.in_value.value = true;
    on_off.in_signal.value.bools = 0;
    on_off.evaluate(args);
    EXPECT_EQ(on_off.out.value.bools, 0x10u);
    // A stored channel past 32 wraps.
    c_microprocessor_component_composite_write_f32 number;
    // Index 33 wraps to 33 - 32 = 1, the second channel; the read blocks hold a large index at the
    // last channel instead.
    number.channel = 33;
    number.in_signal.value = composite_counting_signal();
    number.in_value.value = -7.0f;
    number.evaluate(args);
    EXPECT_EQ(number.out.value.channels[1], -7.0f);
    // The neighbouring channel still holds its 3, so one channel was written and no more.
    EXPECT_EQ(number.out.value.channels[2], 3.0f);
}

TEST(MicroprocessorCompositeBlocks, LargeWriteWrapsPastChannel32)
{
    microprocessor_tick_args args;
    c_microprocessor_component_composite_write_f32_large number;
    number.set_input_count(3);
    // Input k goes to index (31 + k) modulo 32, so the three inputs land on 31, 0 and 1.
    number.set_start_channel(31);
    number.in_signal.value = composite_counting_signal();
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        // A non-zero component id is what marks an input as linked; no block 9 has to exist for
        // the evaluation.
        number.in[k].link_component_id = 9;
        number.in[k].value = 100.0f + static_cast<float>(k);
    }
    // Unlinked inputs leave their channels; a linked input above the count still writes.
    number.in[4].value = 55.0f;
    // Index 5 is past the count of 3 but linked, so it writes to (31 + 5) modulo 32 = 4. Index 4,
    // with a value but no link, would go to 3, which keeps its 4. The count therefore steers which
    // pins are enabled, not which are written.
    number.in[5].link_component_id = 9;
    number.in[5].value = 66.0f;
    number.evaluate(args);
    EXPECT_EQ(number.out.value.channels[31], 100.0f);
    EXPECT_EQ(number.out.value.channels[0], 101.0f);
    EXPECT_EQ(number.out.value.channels[1], 102.0f);
    EXPECT_EQ(number.out.value.channels[3], 4.0f);
    EXPECT_EQ(number.out.value.channels[4], 66.0f);

    c_microprocessor_component_composite_write_bool_large on_off;
    // With -1 the start pin decides: 3.0 means index 2. The linked false clears bit 2, the 0x4
    // that came in, and the linked true sets bit 3, leaving 0x8.
    on_off.set_start_channel(-1);
    on_off.in_start_channel.value = 3.0f;
    on_off.in_signal.value.bools = 0x4u;
    on_off.in[0].link_component_id = 2;
    on_off.in[0].value = false;
    on_off.in[1].link_component_id = 2;
    on_off.in[1].value = true;
    on_off.evaluate(args);
    EXPECT_EQ(on_off.out.value.bools, 0x8u);
}

TEST(MicroprocessorCompositeBlocks, DisabledFlagsFollowTheSettings)
{
    // A new read block has a stored channel, so its start pin is off until a negative channel is
    // set.
    c_microprocessor_component_composite_read_bool read;
    EXPECT_TRUE(read.in_start_channel.disabled);
    read.set_channel(-1);
    EXPECT_FALSE(read.in_start_channel.disabled);

    // A new large write has an input count of 1, leaving in[0] as its one enabled value pin.
    c_microprocessor_component_composite_write_f32_large large;
    EXPECT_FALSE(large.in[0].disabled);
    EXPECT_TRUE(large.in[1].disabled);
    EXPECT_TRUE(large.in_start_channel.disabled);
    // A count of 0 is accepted and disables even the first input.
    large.set_input_count(0);
    EXPECT_TRUE(large.in[0].disabled);
    // Raising the count enables the pins again, up to but not including index 4.
    large.set_input_count(4);
    EXPECT_FALSE(large.in[3].disabled);
    EXPECT_TRUE(large.in[4].disabled);
    large.set_start_channel(-1);
    EXPECT_FALSE(large.in_start_channel.disabled);
}

TEST(MicroprocessorCompositeBlocks, DisplayLines)
{
    struct large_case
    {
        std::uint32_t count;
        std::vector<std::uint32_t> linked;
        std::int32_t start;
        const char* active;
        const char* start_text;
    };
    std::vector<std::uint32_t> every;
    for (std::uint32_t k = 0; k < 32; ++k)
    {
        every.push_back(k);
    }
    // The active line lists linked inputs below the count, numbered from 1. In the last case
    // inputs 2 and 3 are linked but the count is 2, so it says none. "all" needs all 32: with a
    // count of 31 the numbers are written out. The start line adds "(default)" for index 0 only.
    const std::vector<large_case> cases = {
        {4, {0, 2}, 0, "1, 3", "1 (default)"},
        {32, every, 5, "all", "6"},
        {40, every, -1, "all", "variable (from node)"},
        {31, every, 31,
         "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, "
         "25, 26, 27, 28, 29, 30, 31",
         "32"},
        {4, {}, 0, "none", "1 (default)"},
        {2, {2, 3}, 0, "none", "1 (default)"},
    };
    for (const large_case& test : cases)
    {
        c_microprocessor_component_composite_write_bool_large block;
        block.set_input_count(test.count);
        block.set_start_channel(test.start);
        for (const std::uint32_t k : test.linked)
        {
            block.in[k].link_component_id = 1;
        }
        vx_ring_array<microprocessor_property_line> lines;
        block.collect_display_properties(lines);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines.at(0).name, vx_string("active inputs"));
        EXPECT_EQ(lines.at(0).value, vx_string(test.active)) << test.count;
        EXPECT_EQ(lines.at(1).name, vx_string("start channel"));
        EXPECT_EQ(lines.at(1).value, vx_string(test.start_text)) << test.count;
    }
    // One list goes through four calls without being cleared, so collecting must append its lines
    // and leave earlier ones in place.
    vx_ring_array<microprocessor_property_line> lines;
    c_microprocessor_component_composite_read_f32 read;
    read.collect_display_properties(lines);
    read.set_channel(-1);
    read.collect_display_properties(lines);
    // The line shows the stored index plus 1. For the largest 32-bit index that is 2147483648,
    // which a signed 32-bit sum could not hold.
    read.set_channel(2147483647);
    read.collect_display_properties(lines);
    c_microprocessor_component_composite_write_bool write;
    write.channel = 7;
    write.collect_display_properties(lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.at(0).name, vx_string("Channel"));
    EXPECT_EQ(lines.at(0).value, vx_string("1"));
    EXPECT_EQ(lines.at(1).value, vx_string("variable (from node)"));
    EXPECT_EQ(lines.at(2).value, vx_string("2147483648"));
    EXPECT_EQ(lines.at(3).value, vx_string("8"));
    // The converters have nothing to set, so they report no properties.
    EXPECT_FALSE(c_microprocessor_component_number_to_composite_binary().has_properties());
    EXPECT_TRUE(write.has_properties());
}

TEST(MicroprocessorCompositeBlocks, BinaryConvertersKeepTheBitPattern)
{
    struct binary_case
    {
        std::uint32_t bits;
        std::uint32_t expected_mask;
    };
    // On/off channel n stands for bit n - 1 of the number's 32-bit float pattern. 1.0 is
    // 0x3F800000, with bits 23 to 29 set, hence channels 24 to 30. Negative zero and NaN are
    // included because a conversion by value would lose the sign or the payload.
    const std::vector<binary_case> cases = {
        {std::bit_cast<std::uint32_t>(1.0f), 0x3F800000u},  // channels 24 to 30
        {std::bit_cast<std::uint32_t>(2.0f), 0x40000000u},  // channel 31 only
        {std::bit_cast<std::uint32_t>(-0.0f), 0x80000000u}, // channel 32 only
        {std::bit_cast<std::uint32_t>(5.0f), 0x40A00000u},  // channels 22, 24 and 31
        {0x7FC01234u, 0x7FC01234u},                         // a NaN with a payload
        {0u, 0u},
    };
    microprocessor_tick_args args;
    for (const binary_case& test : cases)
    {
        c_microprocessor_component_number_to_composite_binary to_binary;
        to_binary.in.value = std::bit_cast<float>(test.bits);
        to_binary.evaluate(args);
        EXPECT_EQ(to_binary.out.value.bools, test.expected_mask);
        EXPECT_EQ(to_binary.out.value.channels[0], 0.0f);
        c_microprocessor_component_composite_binary_to_number back;
        back.in.value = to_binary.out.value;
        // Number channels are noise to the way back; only the on/off bits may form the result.
        back.in.value.channels[3] = 12.0f;
        back.evaluate(args);
        // Compared as bits, because a NaN never equals itself and -0 would pass for 0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back.out.value), test.bits);
    }
}

// The XML record of a block, joined on one line.
template <typename Block>
std::string composite_xml(Block& block, std::uint32_t flags)
{
    return graph_test::object_text(graph_test::write_record(e_archive_mode::xml, flags, block));
}

TEST(MicroprocessorCompositeBlocks, Records)
{
    c_microprocessor_component_composite_write_f32_large four;
    // A count below 32 is written out, and each counted input gets its element even when it holds
    // only defaults.
    four.set_input_count(4);
    EXPECT_EQ(composite_xml(four, 1), "<object count=\"4\"><in1/><in2/><in3/><in4/></object>");
    c_microprocessor_component_composite_write_f32_large all;
    // 32 is what a reader assumes when the count is absent, so it is left out of the record,
    // whereas a start of -1 is stored.
    all.set_input_count(32);
    all.set_start_channel(-1);
    const std::string all_text = composite_xml(all, 1);
    EXPECT_EQ(all_text.find("count="), std::string::npos);
    EXPECT_NE(all_text.find("offset=\"-1\""), std::string::npos);
    EXPECT_NE(all_text.find("<in32/>"), std::string::npos) << all_text;
    // More than 32 from a file saves 32 pins.
    c_microprocessor_component_composite_write_bool_large many;
    // The setter takes 1000, and the limit of 32 shows in the pins that are saved.
    many.set_input_count(1000);
    const std::string many_text = composite_xml(many, 1);
    EXPECT_NE(many_text.find("<in32/>"), std::string::npos);
    EXPECT_EQ(many_text.find("<in33"), std::string::npos);

    // A stored element without "count" reads 32 inputs; the flags follow what was read.
    c_microprocessor_component_composite_write_bool_large read_large;
    graph_test::read_record(e_archive_mode::xml, 1, graph_test::bytes_of("<object offset=\"-1\"/>"),
                            read_large);
    // A new block starts with a count of 1, so the reader has to put 32 in place for the absent
    // attribute rather than keep what was there.
    EXPECT_EQ(read_large.input_count, 32u);
    EXPECT_FALSE(read_large.in[31].disabled);
    EXPECT_FALSE(read_large.in_start_channel.disabled);

    c_microprocessor_component_composite_write_bool write;
    write.channel = 3;
    EXPECT_EQ(composite_xml(write, 1), "<object i=\"3\"/>");
    // The channel is a setting and belongs to the design pass; flags 4 write the state pass alone,
    // where every value is at its default.
    EXPECT_EQ(composite_xml(write, 4), "<object/>");

    // Read blocks: "i" absent reads channel 1; -1 enables "Start Channel" with or without "in2",
    // whatever disabled flag a stored "in2" holds.
    struct read_case
    {
        const char* text;
        std::int32_t channel;
        bool start_disabled;
    };
    // Any negative channel counts as variable, and the lowest 32-bit value is kept as it is, not
    // turned into -1. It is spelled as a subtraction because 2147483648 alone does not fit an int.
    // With channel 7 the pin stays disabled although a link is stored for it.
    const std::vector<read_case> reads = {
        {"<object/>", 0, true},
        {"<object i=\"-1\"/>", -1, false},
        {"<object i=\"-1\"><in2 component_id=\"4\" disabled=\"true\"/></object>", -1, false},
        {"<object i=\"7\"><in2 component_id=\"4\"/></object>", 7, true},
        {"<object i=\"-2147483648\"/>", -2147483647 - 1, false},
    };
    for (const read_case& test : reads)
    {
        c_microprocessor_component_composite_read_f32 block;
        // Set to the opposite of the expected flag, so the read itself must correct it.
        block.in_start_channel.disabled = !test.start_disabled;
        graph_test::read_record(e_archive_mode::xml, 1, graph_test::bytes_of(test.text), block);
        EXPECT_EQ(block.channel, test.channel) << test.text;
        EXPECT_EQ(block.in_start_channel.disabled, test.start_disabled) << test.text;
    }
    // The start pin is stored only while the channel is variable: after a fixed channel is set,
    // the record has no "in2" any more.
    c_microprocessor_component_composite_read_f32 variable;
    variable.set_channel(-1);
    variable.in_start_channel.link_component_id = 4;
    EXPECT_EQ(composite_xml(variable, 1), "<object i=\"-1\"><in2 component_id=\"4\"/></object>");
    variable.set_channel(2);
    EXPECT_EQ(composite_xml(variable, 1), "<object i=\"2\"/>");

    // Both modes carry every setting and pin.
    c_microprocessor_component_composite_write_f32_large source;
    // Five inputs with the link on the last one: the copy starts at a count of 1, so in[4] arrives
    // only if the stored count is applied before the pins are read.
    source.set_input_count(5);
    source.set_start_channel(-1);
    source.in[4].link_component_id = 12;
    source.in[4].value = 3.5f;
    source.in_start_channel.value = 9.0f;
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_microprocessor_component_composite_write_f32_large copy;
        // Flags 5 write both passes, so the links and the values come back from one record.
        graph_test::read_record(mode, 5, graph_test::write_record(mode, 5, source), copy);
        EXPECT_EQ(copy.input_count, 5u);
        EXPECT_EQ(copy.start_channel, -1);
        EXPECT_EQ(copy.in[4].link_component_id, 12u);
        EXPECT_EQ(copy.in[4].value, 3.5f);
        EXPECT_EQ(copy.in_start_channel.value, 9.0f);
        // The first pin past the count has no stored flag to go by; it is disabled because the
        // count of 5 says so.
        EXPECT_TRUE(copy.in[5].disabled);
    }
}

TEST(MicroprocessorCompositeBlocks, PinsMatchTheCatalogue)
{
    const auto& catalogue = microprocessor_block_definitions_get();
    c_microprocessor_component_composite_write_f32_large large;
    // The entry is looked up by the block's own type id, so a wrong id shows as mismatched pins.
    const microprocessor_block_definition& entry = catalogue.at(large.get_type());
    // Asserted because the loop uses one index for both lists.
    ASSERT_EQ(large.inputs.size(), entry.inputs.size());
    for (std::uint32_t i = 0; i < entry.inputs.size(); ++i)
    {
        EXPECT_EQ(static_cast<std::int32_t>(large.inputs.at(i)->get_type()), entry.inputs.at(i).kind);
    }
    // The start channel comes last, after the signal at 0 and the inputs at 1 to 32, as in the
    // catalogue entry.
    EXPECT_EQ(large.inputs.at(33), &large.in_start_channel);
}

} // namespace
