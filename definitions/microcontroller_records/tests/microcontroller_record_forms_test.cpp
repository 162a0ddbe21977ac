/*
 * Checks the shared helpers that store component lists, port lists and single child elements, with
 * small fixture types as the stored records. XML input goes in by hand or comes from a writing
 * archive, and the results are read back into lists whose sizes and values are compared. Binary
 * output goes through the same helpers, so both modes are held to the same rules for unknown
 * types, empty elements and lists that already hold entries.
 */
#include "definitions/microcontroller_records/microcontroller_record_forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace
{

// Fixture records standing in for the microcontroller classes.
class fixture_component
{
public:
    // Virtual because the lists own their components through pointers to this base.
    virtual ~fixture_component() = default;
    [[nodiscard]] virtual std::uint32_t get_type() const = 0;
    virtual void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node) = 0;
};

class fixture_constant final : public fixture_component
{
public:
    // Has to agree with the number make_component answers to, or a component written by the test
    // could not be created again on reading.
    [[nodiscard]] std::uint32_t get_type() const override { return 3; }
    void serialise(const vx_serialise_context&, vx_archive& archive, vx_xml_node* node) override
    {
        archive.serialise_float(node, "value", value, 0.0f);
    }
    float value = 0.0f;
};

struct fixture_port
{
    vx_string name;
    // Takes no context, unlike the input fixture below, because serialise_port_list is called
    // without one.
    void serialise(vx_archive& archive, vx_xml_node* node)
    {
        archive.serialise_string(node, "name", name, "");
    }
};

struct fixture_input
{
    std::uint32_t link = 0;
    void serialise(const vx_serialise_context&, vx_archive& archive, vx_xml_node* node)
    {
        archive.serialise_u32(node, "link", link, 0);
    }
};

vx_array<std::uint8_t> bytes_of(std::string_view text)
{
    vx_array<std::uint8_t> bytes;
    bytes.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// The factory handed to serialise_component_list. An empty pointer means the type is unknown, and
// the list helper then passes over that component.
vx_owned_ptr<fixture_component> make_component(std::uint32_t type)
{
    if (type == 3)
    {
        return vx_make_owned<fixture_constant>();
    }
    return {};
}

} // namespace

TEST(MicrocontrollerRecordForms, UnknownComponentTypeIsSkippedInBothModes)
{
    const vx_serialise_context context;
    vx_archive reading(e_archive_mode::xml, false);
    // Types 3, 99 and 3: the middle one has no factory result, so two components remain and the
    // value 4 moves up to index 1. Finding it there shows that reading went on properly after the
    // skipped element.
    ASSERT_TRUE(reading.load_input(bytes_of("<d><components><c type=\"3\"><object value=\"1\"/></c>"
                                            "<c type=\"99\"><object x=\"2\"/></c>"
                                            "<c type=\"3\"><object value=\"4\"/></c></components></d>")));
    vx_ring_array<vx_owned_ptr<fixture_component>> list;
    reading.serialise_child(
        reading.root(), "d",
        [&](vx_xml_node* design)
        { serialise_component_list(reading, context, design, "components", list, make_component); });
    ASSERT_EQ(list.size(), 2u);
    // The cast holds because make_component creates no other class.
    EXPECT_EQ(static_cast<fixture_constant&>(*list.at(1)).value, 4.0f);

    vx_archive writing(e_archive_mode::binary, true);
    serialise_component_list(writing, context, writing.root(), "components", list, make_component);
    vx_array<std::uint8_t> binary;
    ASSERT_TRUE(writing.copy_output(binary));
    // Four bytes ahead of the components, then eight for each of the two: 20 in all.
    EXPECT_EQ(binary.size(), 4u + 2 * 8u);
    vx_archive binary_reading(e_archive_mode::binary, false);
    ASSERT_TRUE(binary_reading.load_input(binary));
    vx_ring_array<vx_owned_ptr<fixture_component>> back;
    serialise_component_list(binary_reading, context, binary_reading.root(), "components", back,
                             make_component);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(static_cast<fixture_constant&>(*back.at(0)).value, 1.0f);
}

TEST(MicrocontrollerRecordForms, ListsAndChildElements)
{
    const vx_serialise_context context;
    vx_ring_array<fixture_port> ports;
    ports.emplace_back().name = vx_string("a");
    // A port with an empty name has no attribute to write, yet it must still count as an entry
    // when the list is read back.
    ports.emplace_back();
    fixture_input input;
    fixture_input linked;
    linked.link = 7;
    c_definition_logic_node node;
    // Clears the constructor's label, which would otherwise be written and keep the node's element
    // in the output.
    node.label = vx_string("");

    vx_archive writing(e_archive_mode::xml, true);
    writing.serialise_child(
        writing.root(), "g",
        [&](vx_xml_node* group)
        {
            serialise_port_list(writing, group, "inputs", "i", ports);
            // The same empty input is written twice, and the last argument alone decides its fate:
            // true drops the element, false leaves a bare one.
            serialise_child_node_input(writing, context, group, "in3", input, true);
            serialise_child_node_input(writing, context, group, "in4", input, false);
            serialise_child_node_output_out1(writing, context, group, linked);
            serialise_child_node_definition(writing, group, node);
        },
        false);
    vx_array<std::uint8_t> xml;
    ASSERT_TRUE(writing.copy_output(xml));
    const std::string text(reinterpret_cast<const char*>(xml.data()), xml.size());
    EXPECT_NE(text.find("<inputs>"), std::string::npos);
    EXPECT_NE(text.find("<i name=\"a\"/>"), std::string::npos);
    EXPECT_EQ(text.find("in3"), std::string::npos); // dropped on request
    EXPECT_NE(text.find("<in4/>"), std::string::npos);
    EXPECT_NE(text.find("<out1 link=\"7\"/>"), std::string::npos);
    // The definition node has no such argument; with nothing to store, its element is left out.
    EXPECT_EQ(text.find("<node"), std::string::npos);

    // XML reading appends; binary reading replaces.
    vx_archive reading(e_archive_mode::xml, false);
    ASSERT_TRUE(reading.load_input(xml));
    reading.serialise_child(reading.root(), "g",
                            [&](vx_xml_node* group)
                            { serialise_port_list(reading, group, "inputs", "i", ports); });
    // The two ports already in the list plus the two read from the text.
    EXPECT_EQ(ports.size(), 4u);

    vx_archive binary_writing(e_archive_mode::binary, true);
    vx_ring_array<fixture_port> two;
    two.emplace_back();
    two.emplace_back();
    serialise_port_list(binary_writing, binary_writing.root(), "inputs", "i", two);
    vx_array<std::uint8_t> binary;
    ASSERT_TRUE(binary_writing.copy_output(binary));
    vx_archive binary_reading(e_archive_mode::binary, false);
    ASSERT_TRUE(binary_reading.load_input(binary));
    // The list goes in with four ports and must come out with the two from the binary data, not
    // six.
    serialise_port_list(binary_reading, binary_reading.root(), "inputs", "i", ports);
    EXPECT_EQ(ports.size(), 2u);
}
