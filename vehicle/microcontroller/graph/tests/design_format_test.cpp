/*
 * Writes designs as XML text and as binary, reads them back and compares the results, down to
 * exact strings where the layout of the XML matters. The helpers wrap an archive around the
 * design's serialise method, with flags choosing the design pass, the runtime state pass or both.
 * Around the round trips stand the edge cases: defaults for absent attributes, unknown block
 * types, reads that must be refused and leave a reset design, and id counters that are too low.
 * The last test takes a chip out of a vehicle file, runs it and writes it back.
 */
#include "engine/core/vx_log_output.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_arithmetic.h"
#include "vehicle/microcontroller/graph/microprocessor_blocks_logic.h"
#include "vehicle/microcontroller/graph/microprocessor_design_text.h"
#include "vehicle/microcontroller/graph/tests/design_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using design_test::add_block;
using design_test::add_bridge;
using design_test::link;

// Keeps a copy of each message so that tests can count them: a refused read and a raised id
// counter are each expected to log exactly one line.
class format_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// The text without line ends and tabs.
std::string format_flat(const std::string& text)
{
    // Spaces stay, so they still count in comparisons. Line ends and tabs are dropped wherever
    // they stand, inside attribute values too.
    std::string flat;
    for (char c : text)
    {
        if (c != '\n' && c != '\t' && c != '\r')
        {
            flat += c;
        }
    }
    return flat;
}

// The attributes are joined straight to the element name, so a text that is not empty must begin
// with a space.
std::string format_design_text(const std::string& body, const std::string& attributes = "")
{
    return "<microprocessor" + attributes + ">" + body + "</microprocessor>";
}

// The design in the flags' passes, as flat XML of element "d".
std::string format_write_xml(c_microprocessor_definition& design, std::uint32_t flags)
{
    // As the tests below show, flag 1 writes the design without runtime states, flag 4 writes the
    // states alone, and serialise_flags_full writes both.
    const vx_serialise_context context(nullptr, nullptr, flags);
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "d", [&](vx_xml_node* node) { design.serialise(context, archive, node); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    const std::string text = format_flat({reinterpret_cast<const char*>(output.data()), output.size()});
    // Drops the XML declaration, so expected strings can begin at the element itself.
    return text.substr(text.find("<d"));
}

vx_array<std::uint8_t> format_write_binary(c_microprocessor_definition& design, std::uint32_t flags)
{
    const vx_serialise_context context(nullptr, nullptr, flags);
    vx_archive archive(e_archive_mode::binary, true);
    // Written straight at the archive's root with no element around it; format_read_binary reads
    // from the same place, and the two must stay matched.
    design.serialise(context, archive, archive.root());
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// The flags must fit those the bytes were written with: the chip test writes with 1 and reads with
// 1. The design is reset first, so one that was already used can be passed in again.
bool format_read_binary(c_microprocessor_definition& design, const vx_array<std::uint8_t>& bytes,
                        vx_log_output* log = nullptr, std::uint32_t flags = serialise_flags_full)
{
    const vx_serialise_context context(nullptr, nullptr, flags);
    vx_archive archive(e_archive_mode::binary, false);
    EXPECT_TRUE(archive.load_input(bytes));
    design.reset();
    return design.serialise(context, archive, archive.root(), log);
}

// A design with nodes, blocks of several kinds, settings and runtime values.
void format_build_sample(c_microprocessor_definition& design)
{
    design.name = vx_string("Sample");
    design.description = vx_string("Two nodes & a <memory>");
    design.width = 3;
    design.length = 1;
    design.symbol.at(2) = 0x8001u;
    design.mirror_flags = 5;
    auto& in_node = *design.nodes.push_back(vx_make_owned<c_microprocessor_node>());
    in_node.id = 1;
    in_node.mode = e_logic_node_mode::input;
    in_node.type = e_logic_node_type::number;
    in_node.label = vx_string("Speed");
    auto& out_node = *design.nodes.push_back(vx_make_owned<c_microprocessor_node>());
    out_node.id = 2;
    out_node.type = e_logic_node_type::number;
    out_node.built_slot_index = -3;
    // Higher than the largest node id, 2, so a round trip that worked the counter out from the
    // nodes instead of storing it would give 2 and be noticed.
    design.node_id_counter = 7;
    // Has to run before the first link, which reads in_node.component_id. The bridges use up two
    // ids, so the memory block gets 3, delta 4, equal 5 and the nested clamp 6.
    design.link_nodes_to_bridges();
    auto& memory = add_block<c_microprocessor_component_memory>(design.root, 13, ++design.id_counter);
    memory.stored = 4.5f;
    memory.reset_value.construct_from_text(vx_string("0.50"));
    memory.pos = {1.0f, -2.0f};
    link(memory, 2, in_node.component_id);
    auto& delta = add_block<c_microprocessor_component_delta>(design.root, 35, ++design.id_counter);
    delta.has_previous = true;
    delta.previous = -1.25f;
    link(delta, 0, memory.id);
    delta.in_a.disabled = true;
    auto& equal = add_block<c_microprocessor_component_equal>(design.root, 42, ++design.id_counter);
    equal.epsilon.construct_from_text(vx_string("0.25"));
    equal.in_a.value = 2.0f;
    link(*out_node.bridge, 0, delta.id);
    auto& nested = *design.root.groups.push_back(vx_make_owned<c_microprocessor_component_group>());
    nested.id = 9;
    nested.data.name = vx_string("inner");
    nested.data.inputs.push_back({vx_string("x"), 1, false});
    add_block<c_microprocessor_component_clamp>(nested, 11, ++design.id_counter).in_a.value = 3.0f;
    design.root.refresh_links();
}

TEST(MicroprocessorDesignFormat, NewDesignWritesTheGoldenText)
{
    c_microprocessor_definition design;
    // Width and length are written although they hold a new design's own values: a file without
    // them reads as 0, not 2, so leaving them out would change the design. The id counters, still
    // 0, do not appear.
    EXPECT_EQ(
        format_flat(microprocessor_design_write_text(design)),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<microprocessor name=\"Microcontroller\" description=\"No description set.\" width=\"2\" "
        "length=\"2\"><nodes/><group><data><inputs/><outputs/></data><components/><components_bridge/>"
        "<groups/><component_states/><component_bridge_states/><group_states/></group></microprocessor>");
}

TEST(MicroprocessorDesignFormat, FileDefaultsAndSkippedTypes)
{
    struct format_case
    {
        const char* name;
        std::string text;
        std::uint32_t id_counter;
        std::uint32_t node_id_counter;
        std::int32_t width;
        std::uint32_t blocks;
    };
    // Types 60 and 61 are unknown and are skipped in XML, leaving the abs block (id 2) and the
    // memory block (id 4). Of the three state entries, c2 then has no block to go to and is
    // ignored.
    const std::string skipped_group =
        "<group><components><c type=\"60\"><object id=\"1\"/></c><c type=\"14\"><object id=\"2\"/></c>"
        "<c type=\"61\"><object id=\"3\"/></c><c type=\"13\"><object id=\"4\"/></c></components>"
        "<component_states><c0><out1 v=\"7\"/></c0><c1 memory=\"2.5\"/><c2 memory=\"9\"/></component_states>"
        "</group>";
    const std::vector<format_case> cases = {
        {"id_counter without id_counter_node", format_design_text("", " id_counter=\"12\""), 12, 12, 0, 0},
        {"no width or length", format_design_text("", " name=\"x\""), 0, 0, 0, 0},
        {"unknown types skipped", format_design_text(skipped_group, " id_counter=\"4\" width=\"3\""), 4, 4, 3,
         2},
    };
    for (const format_case& test : cases)
    {
        c_microprocessor_definition design;
        ASSERT_TRUE(microprocessor_design_read_text(design, test.text)) << test.name;
        EXPECT_EQ(design.id_counter, test.id_counter) << test.name;
        EXPECT_EQ(design.node_id_counter, test.node_id_counter) << test.name;
        EXPECT_EQ(design.width, test.width) << test.name;
        EXPECT_EQ(design.length, 0) << test.name;
        EXPECT_EQ(design.root.components.size(), test.blocks) << test.name;
    }
    // The state entries pair by position with the blocks that were made: c0 is the abs block,
    // c1 the memory block.
    c_microprocessor_definition design;
    ASSERT_TRUE(microprocessor_design_read_text(design, cases.at(2).text));
    EXPECT_EQ(dynamic_cast<c_microprocessor_component_abs&>(*design.root.components.at(0)).out.value, 7.0f);
    EXPECT_EQ(dynamic_cast<c_microprocessor_component_memory&>(*design.root.components.at(1)).stored, 2.5f);
    // A file without a name has an empty name.
    EXPECT_EQ(design.name, vx_string(""));
}

TEST(MicroprocessorDesignFormat, PassesAndTypeZeroEntries)
{
    c_microprocessor_definition design;
    // Type 0 is the default, so both entries below appear as a plain c element without a type
    // attribute.
    add_block(design.root, 0, 1);
    add_bridge(design.root, 0, 2);
    const std::string both = format_write_xml(design, serialise_flags_full);
    EXPECT_NE(both.find("<components><c><object id=\"1\"/></c></components>"), std::string::npos) << both;
    EXPECT_NE(both.find("<components_bridge><c><object id=\"2\"/></c></components_bridge>"),
              std::string::npos)
        << both;
    // The state pass leaves out the nodes, the blocks and the design's own attributes. The state
    // lists are empty even though a block and a bridge exist, because parts with default values
    // get no entry.
    EXPECT_EQ(format_write_xml(design, 4),
              "<d><group><component_states/><component_bridge_states/><group_states/></group></d>");
    const std::string design_only = format_write_xml(design, 1);
    EXPECT_EQ(design_only.find("_states"), std::string::npos) << design_only;
}

TEST(MicroprocessorDesignFormat, CompositeValueWritesMaskAndChannel)
{
    c_microprocessor_definition design;
    auto& bridge = add_bridge<c_microprocessor_component_bridge_composite_input>(design.root, 4, 1);
    // Bits 0 and 2 set, written as one decimal mask. The channel at index 2 is written as "03",
    // since names count from one with two digits, and channels left at 0 are not written.
    bridge.input.value.bools = 5;
    bridge.input.value.channels.at(2) = 2.5f;
    EXPECT_EQ(format_write_xml(design, 4),
              "<d><group><component_states/><component_bridge_states><c0><in1><v bools=\"5\" 03=\"2.5\"/>"
              "</in1></c0></component_bridge_states><group_states/></group></d>");
}

TEST(MicroprocessorDesignFormat, CopyAndTextRoundTripsBothPasses)
{
    c_microprocessor_definition sample;
    format_build_sample(sample);
    // Comparing the whole written text covers the fields that are not checked one by one below,
    // runtime states included.
    const std::string text = microprocessor_design_write_text(sample);

    c_microprocessor_definition copy;
    ASSERT_TRUE(copy.copy_from(sample));
    EXPECT_EQ(microprocessor_design_write_text(copy), text);
    EXPECT_EQ(copy.id_counter, sample.id_counter);
    EXPECT_EQ(copy.node_id_counter, 7u);
    EXPECT_EQ(copy.mirror_flags, 5u);

    c_microprocessor_definition read;
    ASSERT_TRUE(microprocessor_design_read_text(read, text));
    EXPECT_EQ(microprocessor_design_write_text(read), text);
    auto& delta = dynamic_cast<c_microprocessor_component_delta&>(*read.root.components.at(1));
    EXPECT_TRUE(delta.has_previous);
    EXPECT_EQ(delta.previous, -1.25f);
    EXPECT_EQ(read.root.groups.at(0)->data.inputs.size(), 1u);
}

// A binary design of `count` NOT blocks in the root group.
vx_array<std::uint8_t> format_many_blocks(std::uint32_t count)
{
    c_microprocessor_definition design;
    for (std::uint32_t i = 1; i <= count; ++i)
    {
        add_block(design.root, 0, i);
    }
    // Ids run from 1 to count, so the counter equals the highest one and no correction is needed
    // on reading.
    design.id_counter = count;
    return format_write_binary(design, serialise_flags_full);
}

std::string format_nested_groups(std::uint32_t depth)
{
    // The depth counts groups below the root group, which is added by the last line: depth 8 is
    // read and depth 9 refused.
    std::string body;
    for (std::uint32_t i = 0; i < depth; ++i)
    {
        body += "<groups><g>";
    }
    for (std::uint32_t i = 0; i < depth; ++i)
    {
        body += "</g></groups>";
    }
    return format_design_text("<group>" + body + "</group>");
}

TEST(MicroprocessorDesignFormat, RefusedReadsLeaveAResetDesign)
{
    c_microprocessor_definition sample;
    format_build_sample(sample);
    vx_array<std::uint8_t> unknown_type = format_write_binary(sample, serialise_flags_full);
    {
        // The first block's type (a memory block, 13) turned into 60.
        std::uint8_t* data = unknown_type.data();
        bool patched = false;
        // Looks for the block count 3 followed by type 13, both as four bytes with the lowest
        // first, and stops at the first match. Writing the bound as i + 8 <= size keeps the last
        // read inside the buffer and cannot wrap for a short one, as size - 8 would.
        for (std::uint32_t i = 0; i + 8 <= unknown_type.size() && !patched; ++i)
        {
            // count 3 then type 13
            if (data[i] == 3 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 0 &&
                data[i + 4] == 13 && data[i + 5] == 0 && data[i + 6] == 0 && data[i + 7] == 0)
            {
                data[i + 4] = 60;
                patched = true;
            }
        }
        // If the binary layout changes and the pattern is no longer found, the test stops here
        // instead of reading an unpatched design.
        ASSERT_TRUE(patched);
    }
    vx_array<std::uint8_t> cut = format_write_binary(sample, serialise_flags_full);
    cut.set_count(cut.size() - 3);
    // One block more than the cap of 16384, which is itself accepted at the end of the test.
    const vx_array<std::uint8_t> too_many = format_many_blocks(16385);

    struct refusal_case
    {
        const char* name;
        std::string text;
        const vx_array<std::uint8_t>* bytes;
    };
    // An entry with bytes is read as binary, otherwise its text is read. An unknown type is
    // refused only in binary; in XML the block is skipped and the read succeeds.
    const std::vector<refusal_case> cases = {
        {"does not parse", "<microprocessor name=\"a\"><group>", nullptr},
        {"no microprocessor element", "<vehicle name=\"a\"/>", nullptr},
        {"groups 9 deep", format_nested_groups(9), nullptr},
        {"binary unknown type", "", &unknown_type},
        {"binary cut short", "", &cut},
        {"16385 blocks", "", &too_many},
    };
    for (const refusal_case& test : cases)
    {
        c_microprocessor_definition design;
        format_log log;
        const bool read = test.bytes != nullptr ? format_read_binary(design, *test.bytes, &log)
                                                : microprocessor_design_read_text(design, test.text, &log);
        EXPECT_FALSE(read) << test.name;
        EXPECT_EQ(log.lines.size(), 1u) << test.name;
        // This is a new design's name. The inputs carry others, such as "a" or "Sample", so
        // anything kept from a partly finished read would show.
        EXPECT_EQ(design.name, vx_string("Microcontroller")) << test.name;
        EXPECT_EQ(design.nodes.size(), 0u) << test.name;
        EXPECT_EQ(design.root.components.size(), 0u) << test.name;
        EXPECT_EQ(design.root.groups.size(), 0u) << test.name;
    }
    // At the caps the reads go through.
    c_microprocessor_definition design;
    EXPECT_TRUE(microprocessor_design_read_text(design, format_nested_groups(8)));
    EXPECT_TRUE(format_read_binary(design, format_many_blocks(16384)));
    EXPECT_EQ(design.root.components.size(), 16384u);
}

TEST(MicroprocessorDesignFormat, IdCounterBelowHeldIdsIsRaised)
{
    const std::string text =
        format_design_text("<group><components><c><object id=\"9\"/></c></components>"
                           "<components_bridge><c><object id=\"4\"/></c></components_bridge></group>",
                           " id_counter=\"2\" id_counter_node=\"2\"");
    c_microprocessor_definition design;
    format_log log;
    ASSERT_TRUE(microprocessor_design_read_text(design, text, &log));
    // The highest id held by a block or a bridge, here max(9, 4), replaces the stored 2. Kept at
    // 2, the counter would hand out 3 and then 4, which the bridge already has.
    EXPECT_EQ(design.id_counter, 9u);
    EXPECT_EQ(log.lines.size(), 1u);
    // A new bridge takes a free id.
    auto& node = *design.nodes.push_back(vx_make_owned<c_microprocessor_node>());
    design.link_nodes_to_bridges();
    EXPECT_EQ(node.component_id, 10u);
}

std::string format_read_file(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty text, which the caller notices when the start
    // tag is not found.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The logic bench's chip: its design element read, computed and written back.
TEST(MicroprocessorDesignFormat, LogicBenchChipReadsComputesAndWritesBack)
{
    const std::string vehicle =
        format_read_file(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/logic_bench.xml");
    const std::size_t from = vehicle.find("<microprocessor_definition");
    const std::string end_tag = "</microprocessor_definition>";
    const std::size_t to = vehicle.find(end_tag);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The length runs to the end of the closing tag, which has 28 characters: with from at 100 and
    // to at 500 it is 500 + 28 - 100 = 428.
    const std::string element = vehicle.substr(from, to + end_tag.size() - from);

    // Design pass only. The chip is evaluated before it is written back, and the values this
    // leaves behind must not appear in the output.
    const vx_serialise_context context(nullptr, nullptr, 1);
    c_microprocessor_definition design;
    {
        vx_archive archive(e_archive_mode::xml, false);
        ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(element.data()), element.size())));
        vx_xml_node* node = vx_xml_document::first_child(archive.root(), "microprocessor_definition");
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(design.serialise(context, archive, node));
    }
    // The nodes need their bridge pointers before the casts below can use them.
    design.link_nodes_to_bridges();
    ASSERT_EQ(design.nodes.size(), 2u);
    // A pointer cast gives null both for a missing bridge and for one of another kind, so the two
    // ASSERT_NE checks cover either case.
    auto* input = dynamic_cast<c_microprocessor_component_bridge_bool_input*>(design.nodes.at(0)->bridge);
    auto* output = dynamic_cast<c_microprocessor_component_bridge_bool_output*>(design.nodes.at(1)->bridge);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    microprocessor_tick_args args;
    design.root.evaluate(args);
    EXPECT_TRUE(output->output.value);
    // The chip acts as a NOT: off gave on in the first tick, and on gives off in the very next
    // one.
    input->input.value = true;
    design.root.evaluate(args);
    EXPECT_FALSE(output->output.value);

    const auto write_element = [&](c_microprocessor_definition& source)
    {
        vx_archive archive(e_archive_mode::xml, true);
        archive.serialise_child(
            archive.root(), "microprocessor_definition",
            [&](vx_xml_node* node) { source.serialise(context, archive, node); }, false);
        vx_array<std::uint8_t> bytes;
        EXPECT_TRUE(archive.copy_output(bytes));
        const std::string flat = format_flat({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        return flat.substr(flat.find("<microprocessor_definition"));
    };
    // Both sides are flattened, so indentation by tabs and line ends may differ, but attribute
    // order, number format and spaces must match the file.
    EXPECT_EQ(write_element(design), format_flat(element));

    c_microprocessor_definition copy;
    // Sends the chip through binary with the same flag on both sides and compares it as XML again,
    // so anything the binary form lost would show up as a difference from the file.
    ASSERT_TRUE(format_read_binary(copy, format_write_binary(design, 1), nullptr, 1));
    EXPECT_EQ(write_element(copy), format_flat(element));
}

} // namespace
