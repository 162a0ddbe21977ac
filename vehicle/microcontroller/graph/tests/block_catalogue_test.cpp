/*
 * Checks the block catalogue, a table in which a block's type id is also its position, and the
 * record that stores one definition. The catalogue tests walk the table for general rules, such as
 * valid pin kinds and filled names, and then compare sampled entries with exact texts. The record
 * tests send a definition through an archive and back, or feed hand-made bytes to the reader. The
 * table is shared by the tests, so they copy an entry before changing it.
 */
#include "definitions/microcontroller_records/c_definition_logic_node.h"
#include "vehicle/microcontroller/graph/microprocessor_block_catalogue.h"
#include "vehicle/microcontroller/graph/tests/graph_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

using graph_test::object_text;

// Type ids whose input list must be empty. The table test compares in both directions, so a type
// outside the set must have at least one input. Type 58 is in both sets and has no pins at all.
const std::set<std::uint32_t> no_inputs = {15, 16, 19, 20, 33, 34, 58};
const std::set<std::uint32_t> no_outputs = {43, 44, 58};

// Pin kinds an entry may use. The gap from 2 to 4 is deliberate to the check: those kinds fail
// just like negative ones or 8 and above.
bool is_pin_kind(std::int32_t kind)
{
    return kind == 0 || kind == 1 || kind == 5 || kind == 6 || kind == 7;
}

// The optional pins of a type, as "type:index".
std::set<std::string> optional_pins()
{
    std::set<std::string> found;
    for (const microprocessor_block_definition& entry : microprocessor_block_definitions_get())
    {
        for (std::uint32_t i = 0; i < entry.inputs.size(); ++i)
        {
            if (entry.inputs.at(i).optional)
            {
                // The part after the colon is the pin's label, as in "29:Start Channel", so a
                // changed label fails the comparison even when the pin keeps its place.
                found.insert(std::to_string(entry.type) + ":" + entry.inputs.at(i).label.c_str());
            }
        }
        for (const microprocessor_pin_definition& pin : entry.outputs)
        {
            // Outputs have no optional form. A failure here is reported in the calling test
            // without stopping it.
            EXPECT_FALSE(pin.optional) << entry.type;
        }
    }
    return found;
}

TEST(MicroprocessorBlockCatalogue, EveryTypeHasItsEntry)
{
    const vx_ring_array<microprocessor_block_definition>& table = microprocessor_block_definitions_get();
    // Asserted rather than expected, because a table of another size makes the per-id checks below
    // meaningless. The last valid id is 59.
    ASSERT_EQ(table.size(), 60u);
    for (std::uint32_t i = 0; i < table.size(); ++i)
    {
        const microprocessor_block_definition& entry = table.at(i);
        // Position and id must agree, since the other tests here look up a type with at(type).
        EXPECT_EQ(entry.type, i);
        EXPECT_LE(entry.category, 4u) << i;
        EXPECT_FALSE(entry.name.is_empty()) << i;
        EXPECT_FALSE(entry.description.is_empty()) << i;
        // The two hidden types, 30 and 32, carry the same names as the visible types 41 and 40.
        EXPECT_EQ(entry.hidden, i == 30 || i == 32) << i;
        EXPECT_EQ(entry.inputs.empty(), no_inputs.contains(i)) << i;
        EXPECT_EQ(entry.outputs.empty(), no_outputs.contains(i)) << i;
        EXPECT_EQ(entry.editor_image, nullptr);
        for (const microprocessor_pin_definition& pin : entry.inputs)
        {
            EXPECT_TRUE(is_pin_kind(pin.kind)) << i;
            EXPECT_FALSE(pin.label.is_empty()) << i;
        }
        for (const microprocessor_pin_definition& pin : entry.outputs)
        {
            EXPECT_TRUE(is_pin_kind(pin.kind)) << i;
        }
        EXPECT_NE(microprocessor_block_icon_name(i), "") << i;
    }
}

TEST(MicroprocessorBlockCatalogue, OptionalPinsAreTheStartChannelsAndTheLargeWritesExtraInputs)
{
    std::set<std::string> expected = {"29:Start Channel", "31:Start Channel", "40:Start Channel",
                                      "41:Start Channel"};
    // Starts at 2 because "Input 1" is required on both large writes. The loop adds 31 labels for
    // each of two types, which with the four start channels makes 66 entries.
    for (int n = 2; n <= 32; ++n)
    {
        expected.insert("40:Input " + std::to_string(n));
        expected.insert("41:Input " + std::to_string(n));
    }
    EXPECT_EQ(optional_pins(), expected);

    const microprocessor_block_definition& large = microprocessor_block_definitions_get().at(41);
    // One signal, 32 inputs and the start channel make 34 pins, so "Input n" sits at index n and
    // the start channel at 33.
    ASSERT_EQ(large.inputs.size(), 34u);
    EXPECT_EQ(large.inputs.at(0).label, "Composite Signal");
    EXPECT_EQ(large.inputs.at(1).label, "Input 1");
    EXPECT_EQ(large.inputs.at(1).kind, 0);
    EXPECT_EQ(large.inputs.at(32).label, "Input 32");
    EXPECT_EQ(large.inputs.at(33).label, "Start Channel");
    EXPECT_EQ(large.inputs.at(33).kind, 1);
    // Type 40 takes kind 1 on its inputs where type 41 takes kind 0; the start channel is kind 1.
    EXPECT_EQ(microprocessor_block_definitions_get().at(40).inputs.at(2).kind, 1);
}

TEST(MicroprocessorBlockCatalogue, NamesAndLabelsAreStoredAsWritten)
{
    const vx_ring_array<microprocessor_block_definition>& table = microprocessor_block_definitions_get();
    // Labels hold the characters themselves, not escaped XML entities; escaping is left to whoever
    // prints them.
    EXPECT_EQ(table.at(18).outputs.at(0).label, "A << B");
    EXPECT_EQ(table.at(17).outputs.at(0).label, "A > B");
    EXPECT_EQ(table.at(9).outputs.at(0).label, "A / B");
    EXPECT_EQ(table.at(9).outputs.at(1).label, "Divide By Zero");
    EXPECT_EQ(table.at(37).name, "Up/Down Counter");
    EXPECT_EQ(table.at(44).name, "Tooltip On/Off");
    EXPECT_EQ(table.at(30).name, table.at(41).name);
    EXPECT_EQ(table.at(32).name, table.at(40).name);
    EXPECT_EQ(table.at(56).inputs.at(1).kind, 6);
    EXPECT_EQ(table.at(59).outputs.at(0).kind, 7);
    EXPECT_EQ(table.at(25).description, "An JK flip flop that can be set and reset using two on/off inputs.");
}

TEST(MicroprocessorBlockCatalogue, CategoryAndIconNames)
{
    // The table uses categories 0 to 4 only; anything above, up to the largest 32-bit value, must
    // fall back to "other" instead of indexing past the names.
    const std::pair<std::uint32_t, const char*> categories[] = {
        {0, "arithmetic"}, {1, "logical"}, {2, "control"}, {3, "composite"},
        {4, "property"},   {5, "other"},   {7, "other"},   {4294967295u, "other"},
    };
    for (const auto& [category, name] : categories)
    {
        EXPECT_EQ(microprocessor_block_category_name(category), name) << category;
    }
    // Ids from 60 on share the icon name of type 16, so an unknown type still gets a usable name.
    const std::pair<std::uint32_t, const char*> icons[] = {
        {0, "mp_not"},
        {16, "mp_constant_bool"},
        {36, "mp_function"},
        {58, "mp_property_number"},
        {59, "mp_audio_switchbox"},
        {60, "mp_constant_bool"},
        {1000, "mp_constant_bool"},
    };
    for (const auto& [type, name] : icons)
    {
        EXPECT_EQ(microprocessor_block_icon_name(type), name) << type;
    }
}

TEST(MicroprocessorBlockDefinitionRecord, EmptyGroupRecordWritesTwoEmptyLists)
{
    // A default record leaves out its type, name and description, but both pin lists are written
    // even when empty.
    microprocessor_block_definition record;
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(archive.root(), "object", record, false);
    vx_array<std::uint8_t> output;
    ASSERT_TRUE(archive.copy_output(output));
    EXPECT_EQ(object_text(output), "<object><inputs/><outputs/></object>");
}

TEST(MicroprocessorBlockDefinitionRecord, RoundTripsInBothModes)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        microprocessor_block_definition written = microprocessor_block_definitions_get().at(21);
        written.type = 0;
        vx_archive writer(mode, true);
        writer.serialise_child(writer.root(), "object", written, false);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(writer.copy_output(bytes));

        microprocessor_block_definition read;
        // Starts at 4 so that the stored type 0 has to replace it. XML leaves a type of 0 out, so
        // there the reader must restore the default for an absent value.
        read.type = 4;
        vx_archive reader(mode, false);
        ASSERT_TRUE(reader.load_input(bytes));
        reader.serialise_child(reader.root(), "object", read);
        EXPECT_EQ(read.type, 0u);
        EXPECT_EQ(read.name, "Numerical Junction");
        EXPECT_EQ(read.description, written.description);
        ASSERT_EQ(read.inputs.size(), 2u);
        EXPECT_EQ(read.inputs.at(1).label, "Switch Signal");
        EXPECT_EQ(read.inputs.at(1).kind, 0);
        ASSERT_EQ(read.outputs.size(), 2u);
        EXPECT_EQ(read.outputs.at(1).kind, 1);
        // Category is not stored.
        EXPECT_EQ(read.category, 0u);
    }
}

// Binary pin counts of 0 and above 32768 read no pin, and replace what the list held.
TEST(MicroprocessorBlockDefinitionRecord, BinaryCountsOutsideTheLimitReadNone)
{
    // 32769 is the first count past the limit; 40000 lies well beyond it.
    for (const std::uint16_t count : {std::uint16_t{0}, std::uint16_t{32769}, std::uint16_t{40000}})
    {
        // type, empty name, empty description, the input count, then one pin that must not be read.
        std::vector<std::uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0};
        // Low byte first: 32769 is 0x8001 and becomes the bytes 0x01, 0x80.
        bytes.push_back(static_cast<std::uint8_t>(count & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(count >> 8));
        // One pin: a two-byte label length of 1, the letter, then a four-byte kind of 1.
        bytes.insert(bytes.end(), {1, 0, 'x', 1, 0, 0, 0});
        vx_array<std::uint8_t> input;
        input.set_count(static_cast<std::uint32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), input.data());

        microprocessor_block_definition read;
        // An old pin makes a cleared list distinguishable from one the reader never touched.
        read.inputs.push_back({vx_string("old"), 1, false});
        vx_archive reader(e_archive_mode::binary, false);
        ASSERT_TRUE(reader.load_input(input));
        reader.serialise_child(reader.root(), "object", read);
        EXPECT_TRUE(read.inputs.empty()) << count;
    }
}

} // namespace
