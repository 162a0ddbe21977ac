/*
 * Checks that a logic node survives being written and read back as XML text, as a binary archive
 * and through the separate XML-only path. The writing and reading helpers wrap the node in the
 * same "logic_node" child, so bytes from one can be fed to the other in the same mode. The tests
 * fill a node by hand or from text, pass it through those helpers and compare the fields. The
 * exact XML text and the binary size are checked too, so a change to the stored form shows up even
 * when a round trip would still work.
 */
#include "definitions/microcontroller_records/c_definition_logic_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace
{

// Copies the characters without a terminating zero, so the archive is given exactly the bytes of
// the text. The count is set first because memcpy needs the room to be there.
vx_array<std::uint8_t> array_of(std::string_view text)
{
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

vx_array<std::uint8_t> write(e_archive_mode mode, c_definition_logic_node& node)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "logic_node", [&](vx_xml_node* element) { node.serialise(archive, element); }, false);
    vx_array<std::uint8_t> output;
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// A failed load leaves this helper but not the calling test, whose comparisons then run on a node
// that was not filled.
void read(e_archive_mode mode, const vx_array<std::uint8_t>& input, c_definition_logic_node& node)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "logic_node",
                            [&](vx_xml_node* element) { node.serialise(archive, element); });
}

std::string text_of(const vx_array<std::uint8_t>& output)
{
    // The length is passed along because the bytes carry no terminator.
    return {reinterpret_cast<const char*>(output.data()), output.size()};
}

TEST(DefinitionLogicNode, ConstructedNodeWritesOnlyItsLabel)
{
    c_definition_logic_node node;
    EXPECT_EQ(node.label, "logic node");
    // The label is written although it is the constructor's own text, since a missing label reads
    // as empty. The other fields still hold their defaults and are left out.
    EXPECT_EQ(text_of(write(e_archive_mode::xml, node)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<logic_node label=\"logic node\"/>\n\n");

    vx_xml_document document(true);
    vx_xml_node* element = document.append_element(document.root(), "logic_node");
    node.serialise_xml(document, element);
    EXPECT_NE(document.print().find("<logic_node label=\"logic node\"/>"), std::string::npos);
}

TEST(DefinitionLogicNode, ReadingTakesEveryKey)
{
    c_definition_logic_node node;
    read(e_archive_mode::xml,
         array_of("<logic_node orientation=\"5\" mode=\"1\" type=\"4\" description=\"Power in\" flags=\"3\">"
                  "<position x=\"-1\" y=\"2\"/></logic_node>"),
         node);
    EXPECT_TRUE(node.label.is_empty()); // absent label reads empty, not the constructor's text
    // The z attribute is missing from the text and reads as 0.
    EXPECT_EQ(node.position, (vx_vec3i{-1, 2, 0}));
    EXPECT_EQ(node.orientation, 5);
    EXPECT_TRUE(node.is_input());
    EXPECT_EQ(node.type, e_logic_node_type::electric);
    EXPECT_EQ(node.description, "Power in");
    EXPECT_EQ(node.flags, 3u);

    // XML-only twin reads the same.
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text("<logic_node mode=\"2\" type=\"57\" label=\"x\"/>"));
    c_definition_logic_node twin;
    twin.serialise_xml(document, vx_xml_document::first_child(document.root(), "logic_node"));
    EXPECT_EQ(static_cast<std::int32_t>(twin.mode), 2);
    EXPECT_FALSE(twin.is_input()); // any mode but 1 is an output
    EXPECT_EQ(static_cast<std::int32_t>(twin.type), 57);
    EXPECT_EQ(twin.label, "x");
}

TEST(DefinitionLogicNode, RoundTripsInBothModesAndCopies)
{
    c_definition_logic_node node;
    node.label = "Throttle";
    node.description = "Speed from -1 to 1";
    node.position = {0, 1, -2};
    node.orientation = 4;
    node.mode = e_logic_node_mode::input;
    node.type = e_logic_node_type::number;
    // The top bit alone, which would turn negative in a signed 32-bit field, checks that the flags
    // pass through whole.
    node.flags = 0x80000000u;
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        // A fresh node for each mode, so a field that was not carried over shows its constructed
        // value instead of one left from the XML pass.
        c_definition_logic_node back;
        read(mode, write(mode, node), back);
        EXPECT_EQ(back.label, node.label);
        EXPECT_EQ(back.description, node.description);
        EXPECT_EQ(back.position, node.position);
        EXPECT_EQ(back.orientation, node.orientation);
        EXPECT_EQ(back.mode, node.mode);
        EXPECT_EQ(back.type, node.type);
        EXPECT_EQ(back.flags, node.flags);
    }
    // Binary: position 12, orientation 4, label 2 + 8, mode 4, type 4, description 2 + 18, flags 4.
    EXPECT_EQ(write(e_archive_mode::binary, node).size(), 58u);

    c_definition_logic_node copy;
    copy.copy_from(node);
    EXPECT_EQ(copy.label, "Throttle");
    EXPECT_EQ(copy.position, node.position);
    EXPECT_EQ(copy.flags, node.flags);
}

} // namespace
