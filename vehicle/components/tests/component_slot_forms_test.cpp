/*
 * Pins the XML that the slot, composite-value and fluid-contents serialisers print for empty and
 * filled values. Each check hands write_xml a body, which runs under one element of a fresh
 * archive, and compares the flattened text as a whole string. An element left out and an element
 * written empty therefore count as different results.
 */
#include "vehicle/components/component_slot_forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Writes the body under <c> and gives the printed text (the declaration stripped).
std::string write_xml(const std::function<void(vx_archive&, vx_xml_node*)>& body)
{
    vx_archive archive(e_archive_mode::xml, true);
    // The final false keeps c in the document even when the body writes nothing, which the
    // expected texts with a bare c element depend on.
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { body(archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    std::string text(reinterpret_cast<const char*>(output.data()), output.size());
    // If c were missing, begin would be npos and substr would throw std::out_of_range, so the case
    // fails loudly instead of comparing an empty text.
    const std::size_t begin = text.find("<c");
    text = text.substr(begin, text.rfind('>') + 1 - begin);
    std::string flat;
    for (char ch : text)
    {
        // Spaces stay, because they separate the attributes in the expected texts; only line
        // breaks and indentation go.
        if (ch != '\n' && ch != '\t')
        {
            flat += ch;
        }
    }
    return flat;
}

} // namespace

TEST(ComponentSlotForms, EmptyElementsDropByTheFlag)
{
    const vx_serialise_context context(nullptr, nullptr, serialise_flags_full);
    c_vehicle_logic_slot_input_bool on_off;
    c_vehicle_torque_slot torque;
    c_vehicle_fluid_slot fluid;
    c_vehicle_logic_slot_output_audio audio;
    struct form_case
    {
        const char* name;
        std::function<void(vx_archive&, vx_xml_node*)> body;
        const char* text;
    };
    // The dropped cases leave out the last argument, so they pin its default as well. The lambdas
    // hold the slots and context by reference, so those locals must outlive this table.
    const std::vector<form_case> cases = {
        {"logic, dropped",
         [&](vx_archive& a, vx_xml_node* n)
         { serialise_child_logic_slot(a, context, n, "input_bool", on_off); },
         "<c/>"},
        {"logic, kept",
         [&](vx_archive& a, vx_xml_node* n)
         { serialise_child_logic_slot(a, context, n, "input_bool", on_off, false); },
         "<c><input_bool/></c>"},
        {"torque, kept",
         [&](vx_archive& a, vx_xml_node* n) { serialise_child_torque_slot(a, n, "torque", torque, false); },
         "<c><torque/></c>"},
        {"fluid, dropped",
         [&](vx_archive& a, vx_xml_node* n) { serialise_child_fluid_slot(a, n, "fluid", fluid); }, "<c/>"},
        {"audio output",
         [&](vx_archive& a, vx_xml_node* n) { serialise_child_audio_output_slot(a, context, n, audio); },
         "<c/>"},
    };
    for (const form_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write_xml(c.body), c.text);
    }
    // One non-default field is enough to make the audio slot count as filled, and the element then
    // carries that field alone.
    audio.editor_connected = 2;
    EXPECT_EQ(write_xml([&](vx_archive& a, vx_xml_node* n)
                        { serialise_child_audio_output_slot(a, context, n, audio); }),
              "<c><output_audio editor_connected=\"2\"/></c>");
}

TEST(ComponentSlotForms, CompositeValueFormsAndFluidContents)
{
    c_vehicle_logic_data_composite value;
    EXPECT_EQ(
        write_xml([&](vx_archive& a, vx_xml_node* n) { serialise_child_composite_value(a, n, "v", value); }),
        "<c/>");
    // Unlike the child form above, the element form writes its element even for a default value,
    // under a fixed name.
    EXPECT_EQ(write_xml([&](vx_archive& a, vx_xml_node* n)
                        { serialise_elem_composite_value(*a.get_document(), n, value); }),
              "<c><value/></c>");
    // Attribute names count channels from one, so index 31 prints as 32, and channels left at zero
    // are not printed.
    value.channels[31] = 3.0f;
    EXPECT_EQ(
        write_xml([&](vx_archive& a, vx_xml_node* n) { serialise_child_composite_value(a, n, "v", value); }),
        "<c><v 32=\"3\"/></c>");

    c_fluid_contents contents;
    contents.vol(e_fluid_type::diesel) = 1.0f;
    // With flags of 1 the diesel volume is not written at all, though it is non-zero; the full
    // flags write it together with the temperature, which the test never sets.
    const vx_serialise_context configuration_only(nullptr, nullptr, 1);
    const vx_serialise_context with_state(nullptr, nullptr, serialise_flags_full);
    EXPECT_EQ(write_xml([&](vx_archive& a, vx_xml_node* n)
                        { serialise_child_fluid_contents(a, configuration_only, n, "volume", contents); }),
              "<c/>");
    EXPECT_EQ(write_xml([&](vx_archive& a, vx_xml_node* n)
                        { serialise_child_fluid_contents(a, with_state, n, "volume", contents); }),
              "<c><volume temp=\"20\" vol_1=\"1\"/></c>");
}
