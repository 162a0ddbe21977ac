/*
 * Tests how components, their ports and the links between ports are saved and loaded, and how
 * links are wired. Small helpers pass a component through an XML or binary archive under one
 * element, and the tests compare the resulting text, bytes or fields. A component's data version,
 * set before the read, selects the layout, and its definition decides which ports exist. XML keeps
 * keys that a class does not read, while binary drops them. The link tests then find ports by
 * voxel, type and mode, and push a value across a joined pair.
 */
#include "vehicle/components/c_scene_vehicle_component_block.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_light_dynamic.h"
#include "vehicle/components/c_vehicle_logic_node_link.h"
#include "vehicle/components/component_record.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Section bits, joined with "|" and handed to serialise. Without the runtime bit, "damage" is not
// written.
constexpr std::uint32_t configuration = 1;
constexpr std::uint32_t runtime = 4;

using component_test::bytes_of;
using component_test::text_of;

// Writes the component as the element "c" under the archive root and returns the finished bytes.
// The output is copied after the child has been written.
vx_array<std::uint8_t> write_component(e_archive_mode mode, c_scene_vehicle_component_base& component,
                                       std::uint32_t flags = configuration | runtime)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { component.serialise(flags, archive, element); },
        false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// True when the read did not run past or fail the stream.
bool read_component(e_archive_mode mode, const vx_array<std::uint8_t>& input,
                    c_scene_vehicle_component_base& component, std::uint32_t flags = configuration | runtime)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { component.serialise(flags, archive, element); });
    // The overrun flag means something only after serialise has done its reads. A key that is
    // merely absent from XML does not set it, since those fields take their defaults.
    return !archive.overrun();
}

// The <c .../> element of an XML output, on one line.
std::string component_element(const vx_array<std::uint8_t>& output)
{
    // Cuts from the first "<c" to the last ">", which drops whatever stands before the element.
    // The output must contain "<c": otherwise substr is called with npos and throws.
    std::string text = text_of(output);
    const std::size_t begin = text.find("<c");
    text = text.substr(begin, text.rfind('>') + 1 - begin);
    std::string flat;
    for (char ch : text)
    {
        // Removes the indentation between elements. Newlines and tabs inside a value would go as
        // well, so test data must not depend on them.
        if (ch != '\n' && ch != '\t')
        {
            flat += ch;
        }
    }
    return flat;
}

// Returns the value of the first attribute with this name, in the element or its children. A
// missing one gives "<absent>", which keeps it apart from an empty value such as the one black
// writes.
std::string attribute(const vx_array<std::uint8_t>& output, const std::string& name)
{
    const std::string text = component_element(output);
    // The leading space stops a match in the middle of a longer name, and the closing =" keeps
    // "bc" from matching "bc2".
    const std::string key = " " + name + "=\"";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
    {
        return "<absent>";
    }
    const std::size_t start = at + key.size();
    return text.substr(start, text.find('"', start) - start);
}

// A definition with three surfaces and the given logic nodes.
c_component_definition definition_with(std::vector<std::pair<e_logic_node_mode, e_logic_node_type>> nodes)
{
    component_definition_builder builder(22);
    // Three surfaces on one voxel, which is why resized components below write a surface count of
    // 3.
    builder.surface({0, 0, 0}, 0).surface({0, 0, 0}, 1).surface({0, 0, 0}, 2);
    std::int32_t x = 0;
    for (auto [mode, type] : nodes)
    {
        // Node i lies at local (i, 0, 0), in list order. The wiring test relies on this to place
        // the sender's output at x = 1.
        builder.logic_node({x++, 0, 0}, mode, type);
    }
    return builder.take();
}

} // namespace

TEST(ComponentRecord, NewWhiteComponentWritesPlacementAndSurfaceCount)
{
    c_component_definition definition = definition_with({});
    c_scene_vehicle_component_block block;
    block.set_definition(&definition);
    // The count comes from the definition, so this must follow set_definition.
    block.resize_surface_colours();
    block.voxel_position = {1, -2, 3};
    const vx_array<std::uint8_t> xml = write_component(e_archive_mode::xml, block);
    // The identity rotation is written out because an absent "r" means a different default. The
    // white colours are left out, and the surfaces match the base colour, so "sc" is the bare
    // count.
    EXPECT_EQ(component_element(xml),
              "<c r=\"1,0,0,0,1,0,0,0,1\" sc=\"3\"><vp x=\"1\" y=\"-2\" z=\"3\"/></c>");

    block.orientation = component_rotation_from_text(component_record_default_rotation);
    block.voxel_position = {};
    EXPECT_EQ(component_element(write_component(e_archive_mode::xml, block)), "<c sc=\"3\"/>");

    c_scene_vehicle_component_block back;
    // Without "r" the read sets the record's default rotation, replacing the identity that a new
    // block starts with.
    ASSERT_TRUE(read_component(e_archive_mode::xml, bytes_of("<c sc=\"0\"/>"), back));
    EXPECT_EQ(back.orientation, block.orientation);
    EXPECT_EQ(back.orientation[2], 1);
    EXPECT_EQ(back.orientation[3], -1);
    EXPECT_EQ(back.orientation[7], -1);
}

TEST(ComponentRecord, ColourTexts)
{
    struct colour_case
    {
        const char* name;
        std::uint32_t colour; // bytes R, G, B, A in memory
        const char* text;
        std::uint32_t read_back;
    };
    // The text is the hex number RRGGBBAA without leading zeros, less its last two characters. Red
    // 05, green 10, blue 20 with full alpha gives "51020FF" and so "51020"; opaque black gives
    // "FF" and so nothing. A lone "F" is too short to lose two characters.
    const std::vector<colour_case> cases = {
        {"white", 0xFFFFFFFFu, "FFFFFF", 0xFFFFFFFFu},
        {"black with full alpha is empty", 0xFF000000u, "", 0xFF000000u},
        {"red below 0x10 has no leading zero", 0xFF201005u, "51020", 0xFF201005u},
        {"alpha is lost", 0x78563412u, "123456", 0xFF563412u},
        {"one character stays whole", 0x0F000000u, "F", 0xFF000000u | 0xFu * 0},
    };
    for (const colour_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(component_colour_text(c.colour), c.text);
    }
    // The last case stays out of the round trip: reading appends a full alpha to "F", which no
    // longer describes the colour it came from.
    for (const colour_case& c : std::vector<colour_case>(cases.begin(), cases.end() - 1))
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(component_colour_from_text(component_colour_text(c.colour).view(), 3), c.read_back);
    }
    // Versions 1 and 2 read all eight digits, alpha included; the empty text is 0.
    EXPECT_EQ(component_colour_from_text("11223344", 1), 0x44332211u);
    // The digits run R, G, B, A while R sits in the lowest byte of the word, so the pairs appear
    // in reverse order.
    EXPECT_EQ(component_colour_from_text("11223344", 2), 0x44332211u);
    // Version 3 reads the same empty text as opaque black, so the version must be passed along
    // with the text.
    EXPECT_EQ(component_colour_from_text("", 2), 0u);
    // Version 3 takes at most eight characters after appending the alpha.
    EXPECT_EQ(component_colour_from_text("11223344", 3), 0x44332211u);
}

TEST(ComponentRecord, ColourKeysAndTheirDefaults)
{
    c_scene_vehicle_component_block block;
    block.color_base = 0xFF201005u;
    block.color_base_2 = 0xFF201005u;
    block.color_base_3 = 0xFFFFFFFFu;
    block.color_additive = 0xFF000000u;
    block.damage = 12;
    const vx_array<std::uint8_t> xml = write_component(e_archive_mode::xml, block);
    EXPECT_EQ(attribute(xml, "bc"), "51020");
    EXPECT_EQ(attribute(xml, "bc2"), "<absent>"); // equal to "bc"
    // White is written here because an absent "bc3" falls back to the text of "bc", not to white.
    EXPECT_EQ(attribute(xml, "bc3"), "FFFFFF");
    // Black gives an empty value, but the key is still present; leaving it out would mean the
    // default colour.
    EXPECT_EQ(attribute(xml, "ac"), "");
    EXPECT_EQ(attribute(xml, "damage"), "12");
    // The same block written with the configuration bit alone has no damage key, although its
    // damage is 12.
    EXPECT_EQ(attribute(write_component(e_archive_mode::xml, block, configuration), "damage"), "<absent>");

    c_scene_vehicle_component_block back;
    ASSERT_TRUE(read_component(e_archive_mode::xml, xml, back));
    EXPECT_EQ(back.color_base, block.color_base);
    EXPECT_EQ(back.color_base_2, block.color_base); // absent: the text of "bc"
    EXPECT_EQ(back.color_base_3, 0xFFFFFFFFu);
    EXPECT_EQ(back.color_additive, 0xFF000000u);
    EXPECT_EQ(back.damage, 12u);
}

TEST(ComponentRecord, LayoutVersions)
{
    // Versions 1 and 2: eight-digit colours, absent ones white with its alpha.
    for (std::uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(version);
        c_scene_vehicle_component_block block;
        // The version is not taken from the record: the caller sets it on the component before
        // reading, and the read leaves it alone.
        block.data_version = version;
        ASSERT_TRUE(read_component(e_archive_mode::xml,
                                   bytes_of("<c bc=\"11223344\" ac=\"\" sc=\"2,AABBCCDD,x\"/>"), block));
        EXPECT_EQ(block.color_base, 0x44332211u);
        EXPECT_EQ(block.color_base_2, 0x44332211u);
        // The key is present but empty, which in these versions is zero in all four channels,
        // alpha included.
        EXPECT_EQ(block.color_additive, 0u);
        ASSERT_EQ(block.surface_colors.size(), 2u);
        EXPECT_EQ(block.surface_colors.at(0), 0xDDCCBBAAu);
        // An "x" entry stands for white and carries no digits, so it reads the same in all the
        // versions tested.
        EXPECT_EQ(block.surface_colors.at(1), 0xFFFFFFFFu);
        EXPECT_EQ(block.data_version, version); // left as set
    }

    // Version 0: the long keys, read only; writing gives the short layout.
    c_scene_vehicle_component_block old;
    old.data_version = 0;
    ASSERT_TRUE(read_component(e_archive_mode::xml,
                               bytes_of("<c damage=\"3\"><rotation 00=\"0\" 01=\"1\" 10=\"-1\" 11=\"0\"/>"
                                        "<voxel_position x=\"4\" z=\"-5\"/>"
                                        "<color_base r=\"16\" g=\"32\" b=\"48\"/><color_additive a=\"0\"/>"
                                        "<surface_colors size=\"2\"><color><value r=\"1\"/></color>"
                                        "<color><value g=\"2\" a=\"3\"/></color></surface_colors></c>"),
                               old));
    // The two digits of a key are the group and the place in it: "01" is entry 1 and "10" is entry
    // 3. Entry 8 has no key in the record and ends up as 1, as in the identity.
    EXPECT_EQ(old.orientation[0], 0);
    EXPECT_EQ(old.orientation[1], 1);
    EXPECT_EQ(old.orientation[3], -1);
    EXPECT_EQ(old.orientation[8], 1);
    EXPECT_EQ(old.voxel_position, (vx_vec3i{4, 0, -5}));
    // Channels are decimal here, and a missing one is 255: 16, 32 and 48 give 0xFF302010. With
    // only a="0", the additive colour becomes 0x00FFFFFF.
    EXPECT_EQ(old.color_base, 0xFF302010u);
    EXPECT_EQ(old.color_base_2, 0xFF302010u);
    EXPECT_EQ(old.color_additive, 0x00FFFFFFu);
    ASSERT_EQ(old.surface_colors.size(), 2u);
    EXPECT_EQ(old.surface_colors.at(0), 0xFFFFFF01u);
    // Only g = 2 and a = 3 are given, so red and blue stay at 255: 0x03FF02FF.
    EXPECT_EQ(old.surface_colors.at(1), 0x03FF02FFu);
    EXPECT_EQ(old.damage, 3u);
    // Moving the component to version 3 turns the old record into the short layout on the next
    // write, with the nine rotation entries in storage order.
    old.data_version = 3;
    EXPECT_NE(component_element(write_component(e_archive_mode::xml, old)).find("r=\"0,1,0,-1,0,0,0,0,1\""),
              std::string::npos);

    // Version 0 in binary: a surface count past the bytes left fails the read.
    c_scene_vehicle_component_block binary_old;
    binary_old.data_version = 0;
    std::string record(36 + 12 + 16, '\0');
    // The count is two bytes, here 65535, and nothing follows it. The length is passed explicitly
    // to build the string from exactly these two bytes.
    record += std::string("\xFF\xFF", 2);
    EXPECT_FALSE(read_component(e_archive_mode::binary, bytes_of(record), binary_old, configuration));
    // The failed read must not leave a list sized by the false count.
    EXPECT_EQ(binary_old.surface_colors.size(), 0u);
}

TEST(ComponentRecord, SurfaceColours)
{
    struct surface_case
    {
        const char* name;
        std::vector<std::uint32_t> colours;
        const char* text;
    };
    const std::uint32_t red = 0xFF0000FFu;
    // A list in which every entry equals the base shrinks to its count. Otherwise one entry per
    // surface follows, with "x" for white and nothing for opaque black, so the trailing comma in
    // "2,FF0000," carries a second colour.
    const std::vector<surface_case> cases = {
        {"none", {}, "0"},
        {"all base", {red, red, red}, "3"},
        {"one white", {red, 0xFFFFFFFFu, red}, "3,FF0000,x,FF0000"},
        {"black", {red, 0xFF000000u}, "2,FF0000,"},
    };
    for (const surface_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_array<std::uint32_t> colours;
        colours.set_count(static_cast<std::uint32_t>(c.colours.size()));
        std::copy(c.colours.begin(), c.colours.end(), colours.begin());
        EXPECT_EQ(component_surface_colours_text(colours, red), c.text);
        vx_array<std::uint32_t> back;
        // A bare count is filled with the base colour passed in, so "3" comes back as three reds
        // only if the reader gets the same base as the writer.
        component_surface_colours_from_text(c.text, 3, red, back);
        ASSERT_EQ(back.size(), colours.size());
        for (std::uint32_t i = 0; i < back.size(); ++i)
        {
            EXPECT_EQ(back.at(i), colours.at(i));
        }
    }
    // A count never sizes memory beyond the limit, nor beyond the entries listed.
    vx_array<std::uint32_t> back;
    component_surface_colours_from_text("4000000000", 3, red, back);
    EXPECT_EQ(back.size(), component_record_surface_colour_limit);
    // Two entries are listed, "x" and an empty one, so the size is 2 despite the count. The size
    // is the smallest of the count, the limit and the entries listed, if there are any.
    component_surface_colours_from_text("4000000000,x,", 3, red, back);
    EXPECT_EQ(back.size(), 2u);
    // The count wins when it is the smaller: the second entry is dropped.
    component_surface_colours_from_text("1,x,FF0000", 3, red, back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.at(0), 0xFFFFFFFFu);

    // Through the record: the definition's count is set afterwards.
    c_component_definition definition = definition_with({});
    c_scene_vehicle_component_block block;
    block.set_definition(&definition);
    ASSERT_TRUE(read_component(e_archive_mode::xml, bytes_of("<c sc=\"4000000000\"/>"), block));
    // The read may leave as many colours as the limit allows. This call brings the list back to
    // the three surfaces of the definition, so it belongs after every load.
    block.resize_surface_colours();
    EXPECT_EQ(block.surface_colors.size(), 3u);
}

TEST(ComponentRecord, BinaryRoundTripKeepsEveryFieldButAlpha)
{
    c_component_definition definition = definition_with({});
    c_scene_vehicle_component_light_dynamic source;
    source.set_definition(&definition);
    source.voxel_position = {-7, 8, 9};
    source.orientation = component_rotation_from_text("0,-1,0,1,0,0,0,0,1");
    // The alpha of 0x80 is the one part of this record that does not return; it reads back as
    // 0xFF.
    source.color_base = 0x80112233u;
    source.color_base_2 = 0xFF445566u;
    source.color_base_3 = 0xFF000000u;
    source.color_additive = 0xFF778899u;
    // Two colours although the definition has three surfaces: the read restores what the record
    // lists and does not resize by itself.
    source.surface_colors.set_count(2);
    source.surface_colors.at(0) = 0xFFFFFFFFu;
    source.surface_colors.at(1) = 0xFFABCDEFu;
    source.damage = 50;
    source.custom_name = vx_string("pump");
    const vx_array<std::uint8_t> binary = write_component(e_archive_mode::binary, source);

    c_scene_vehicle_component_light_dynamic back;
    ASSERT_TRUE(read_component(e_archive_mode::binary, binary, back));
    EXPECT_EQ(back.voxel_position, source.voxel_position);
    EXPECT_EQ(back.orientation, source.orientation);
    EXPECT_EQ(back.color_base, 0xFF112233u);
    EXPECT_EQ(back.color_base_2, source.color_base_2);
    EXPECT_EQ(back.color_base_3, source.color_base_3);
    EXPECT_EQ(back.color_additive, source.color_additive);
    ASSERT_EQ(back.surface_colors.size(), 2u);
    EXPECT_EQ(back.surface_colors.at(1), 0xFFABCDEFu);
    EXPECT_EQ(back.damage, 50u);
    EXPECT_EQ(back.custom_name, "pump");

    // A cut record leaves the rest unchanged.
    c_scene_vehicle_component_light_dynamic cut;
    cut.damage = 7;
    vx_array<std::uint8_t> first_bytes;
    // Twelve bytes hold exactly the three position coordinates, which come first in a binary
    // record.
    first_bytes.set_count(12);
    std::memcpy(first_bytes.data(), binary.data(), 12);
    // Passes when the read reports failure or when damage kept its 7. The checks after it then
    // show that the position was read and that the base colour is still the white of a new
    // component.
    EXPECT_FALSE(read_component(e_archive_mode::binary, first_bytes, cut) && cut.damage != 7);
    EXPECT_EQ(cut.voxel_position, source.voxel_position);
    EXPECT_EQ(cut.damage, 7u);
    EXPECT_EQ(cut.color_base, 0xFFFFFFFFu);

    // copy_settings_from keeps the target's own position.
    c_scene_vehicle_component_light_dynamic copy;
    copy.voxel_position = {1, 1, 1};
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        // The settings are copied through an archive of the given mode, so both are tried. The
        // source stands at (-7, 8, 9), which must not reach the target.
        EXPECT_TRUE(copy.copy_settings_from(source, mode, configuration | runtime));
        EXPECT_EQ(copy.voxel_position, (vx_vec3i{1, 1, 1}));
        EXPECT_EQ(copy.custom_name, "pump");
        EXPECT_EQ(copy.color_base_2, source.color_base_2);
    }
}

TEST(ComponentRecordLogicSlots, PortsFollowTheDefinitionAndTheRecord)
{
    // The electric node becomes a port in its own list. The logic ports close up around it, so
    // logic slot 2 belongs to node 3 of the definition.
    c_component_definition definition =
        definition_with({{e_logic_node_mode::input, e_logic_node_type::on_off},
                         {e_logic_node_mode::output, e_logic_node_type::number},
                         {e_logic_node_mode::input, e_logic_node_type::electric},
                         {e_logic_node_mode::output, e_logic_node_type::composite}});
    c_scene_vehicle_component_handle handle;
    handle.set_definition(&definition);
    handle.bind_ports();
    handle.register_ports();
    handle.register_ports(); // twice: each port once
    ASSERT_EQ(handle.get_logic_slot_count(), 3u);
    EXPECT_EQ(handle.get_electric_slot_count(), 1u);
    EXPECT_EQ(handle.get_electric_slot(0)->owner, &handle);
    EXPECT_NE(handle.get_logic_slot(0)->as_input_bool(), nullptr);
    EXPECT_NE(handle.get_logic_slot(1)->as_output_f32(), nullptr);
    EXPECT_NE(handle.get_logic_slot(2)->as_output_composite(), nullptr);
    EXPECT_EQ(handle.get_logic_slot(2)->node, &definition.logic_nodes.at(3));

    handle.get_logic_slot(0)->editor_connected = 1;
    handle.get_logic_slot(0)->as_input_bool()->value = true;
    handle.get_logic_slot(1)->as_output_f32()->value = 2.5f;
    const vx_array<std::uint8_t> xml = write_component(e_archive_mode::xml, handle);
    // Slots are matched by position, so even the untouched composite writes an empty one. A
    // connection count of zero is left out.
    EXPECT_NE(component_element(xml).find("<logic_slots><slot editor_connected=\"1\" value=\"true\"/><slot "
                                          "value=\"2.5\"/><slot/></logic_slots>"),
              std::string::npos);

    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        c_scene_vehicle_component_handle back;
        back.set_definition(&definition);
        const vx_array<std::uint8_t> binary = write_component(e_archive_mode::binary, handle);
        // Only the definition has been set: the read itself creates the ports it fills.
        ASSERT_TRUE(read_component(mode, mode == e_archive_mode::xml ? xml : binary, back));
        // Binding after the read must neither add ports a second time nor reset the values just
        // loaded, which the checks below confirm.
        back.bind_ports();
        ASSERT_EQ(back.get_logic_slot_count(), 3u);
        EXPECT_EQ(back.get_logic_slot(0)->editor_connected, 1u);
        EXPECT_TRUE(back.get_logic_slot(0)->as_input_bool()->value);
        EXPECT_EQ(back.get_logic_slot(1)->as_output_f32()->value, 2.5f);
    }

    // Extra XML slots are ignored.
    c_scene_vehicle_component_handle extra;
    extra.set_definition(&definition);
    // The record lists four slots, one more than the definition has logic ports. The first three
    // are matched in order.
    ASSERT_TRUE(read_component(e_archive_mode::xml,
                               bytes_of("<c sc=\"3\"><logic_slots><slot value=\"true\"/><slot/><slot/><slot "
                                        "value=\"9\"/></logic_slots></c>"),
                               extra));
    EXPECT_TRUE(extra.get_logic_slot(0)->as_input_bool()->value);
}

TEST(ComponentRecordLogicSlots, OneExtraBinaryPortFailsTheRead)
{
    c_component_definition two = definition_with({{e_logic_node_mode::input, e_logic_node_type::number},
                                                  {e_logic_node_mode::input, e_logic_node_type::number}});
    c_component_definition one = definition_with({{e_logic_node_mode::input, e_logic_node_type::number}});
    c_scene_vehicle_component_handle writer;
    writer.set_definition(&two);
    writer.register_ports();
    writer.get_logic_slot(0)->as_input_f32()->value = 4.0f;
    const vx_array<std::uint8_t> binary = write_component(e_archive_mode::binary, writer);

    c_scene_vehicle_component_handle reader;
    reader.set_definition(&one);
    // The record holds two slots and this definition has one port. XML skips a surplus slot, but
    // in binary it fails the whole read.
    EXPECT_FALSE(read_component(e_archive_mode::binary, binary, reader));

    // Reading the same bytes with the right definition succeeds, so the failure above comes from
    // the port count and not from the record.
    c_scene_vehicle_component_handle matching;
    matching.set_definition(&two);
    EXPECT_TRUE(read_component(e_archive_mode::binary, binary, matching));
    EXPECT_EQ(matching.get_logic_slot(0)->as_input_f32()->value, 4.0f);
}

TEST(ComponentRecordStandIn, UnknownKeysSurviveXmlAndLeaveBinary)
{
    c_component_definition definition =
        definition_with({{e_logic_node_mode::input, e_logic_node_type::on_off},
                         {e_logic_node_mode::output, e_logic_node_type::number},
                         {e_logic_node_mode::input, e_logic_node_type::composite}});
    // The handle reads "custom_name", "sc" and the logic slots. It does not know "gear", "speed",
    // "rope_slot" or "settings", and keeps them with their nesting and text.
    const std::string original =
        "<c custom_name=\"winch one\" gear=\"3\" speed=\"0.5\" sc=\"3\">"
        "<logic_slots><slot value=\"true\"/><slot editor_connected=\"1\" value=\"-2\"/>"
        "<slot><value bools=\"5\" 07=\"1.5\"/></slot></logic_slots>"
        "<rope_slot editor_connected=\"1\"/><settings mode=\"2\"><entry "
        "key=\"a\">text</entry></settings></c>";

    c_scene_vehicle_component_handle first;
    first.set_definition(&definition);
    ASSERT_TRUE(read_component(e_archive_mode::xml, bytes_of(original), first));
    const std::string xml_once = component_element(write_component(e_archive_mode::xml, first));
    c_scene_vehicle_component_handle again;
    again.set_definition(&definition);
    ASSERT_TRUE(read_component(e_archive_mode::xml, bytes_of(xml_once), again));
    // The first write may order keys differently from the input, so the test compares the first
    // write with the second: once written, the text must stay the same.
    EXPECT_EQ(component_element(write_component(e_archive_mode::xml, again)), xml_once);
    for (const char* piece : {" gear=\"3\"", " speed=\"0.5\"", "<rope_slot editor_connected=\"1\"/>",
                              "<settings mode=\"2\"><entry key=\"a\">text</entry></settings>",
                              "custom_name=\"winch one\"", "<value bools=\"5\" 07=\"1.5\"/>"})
    {
        EXPECT_NE(xml_once.find(piece), std::string::npos) << piece << " in " << xml_once;
    }

    // Through binary the class's own keys come back and the kept ones do not.
    c_scene_vehicle_component_handle second;
    second.set_definition(&definition);
    ASSERT_TRUE(
        read_component(e_archive_mode::binary, write_component(e_archive_mode::binary, first), second));
    const std::string element = component_element(write_component(e_archive_mode::xml, second));
    for (const char* piece : {"custom_name=\"winch one\"", "<value bools=\"5\" 07=\"1.5\"/>"})
    {
        EXPECT_NE(element.find(piece), std::string::npos) << piece << " in " << element;
    }
    // The binary record carries the class's own fields alone, so a component loaded from it has
    // nothing left to write for these keys.
    for (const char* piece : {"gear=", "speed=", "rope_slot", "settings"})
    {
        EXPECT_EQ(element.find(piece), std::string::npos) << piece << " in " << element;
    }
}

TEST(ComponentRecordStandIn, EachBaseKeepsWhatItDoesNotRead)
{
    // A block reads no "custom_name"; a ladder (dynamic base) reads it but no "logic_slots".
    const std::string record =
        "<c custom_name=\"deck\" sc=\"0\"><logic_slots><slot value=\"true\"/></logic_slots></c>";
    c_scene_vehicle_component_block block;
    ASSERT_TRUE(read_component(e_archive_mode::xml, bytes_of(record), block));
    c_scene_vehicle_component_ladder ladder;
    ASSERT_TRUE(read_component(e_archive_mode::xml, bytes_of(record), ladder));
    EXPECT_EQ(ladder.custom_name, "deck");
    // Written back after the base's own keys through XML; a binary record has no block for them,
    // so its bytes are those of the bare record and nothing comes back.
    const auto round_trip = [](e_archive_mode mode, c_scene_vehicle_component_base& component,
                               c_scene_vehicle_component_base& back)
    {
        // Writes and reads in the mode under test, but always returns XML so that results can be
        // compared as text. The caller passes a fresh component and can inspect its fields
        // afterwards.
        const vx_array<std::uint8_t> bytes = write_component(mode, component);
        EXPECT_TRUE(read_component(mode, bytes, back));
        return component_element(write_component(e_archive_mode::xml, back));
    };
    c_scene_vehicle_component_block block_back;
    c_scene_vehicle_component_ladder ladder_back;
    // Both classes give the same text by different routes: the block writes "custom_name" back as
    // a kept key, the ladder as its own field. Either way it comes after "sc".
    const std::string written =
        "<c sc=\"0\" custom_name=\"deck\"><logic_slots><slot value=\"true\"/></logic_slots></c>";
    EXPECT_EQ(round_trip(e_archive_mode::xml, block, block_back), written);
    EXPECT_EQ(round_trip(e_archive_mode::xml, ladder, ladder_back), written);
    EXPECT_EQ(ladder_back.custom_name, "deck");

    c_scene_vehicle_component_block bare;
    ASSERT_TRUE(read_component(e_archive_mode::xml, bytes_of("<c sc=\"0\"/>"), bare));
    // The block with kept keys and the bare one must give identical bytes, so kept keys cannot
    // shift what a binary reader expects next.
    EXPECT_EQ(text_of(write_component(e_archive_mode::binary, block)),
              text_of(write_component(e_archive_mode::binary, bare)));
    c_scene_vehicle_component_block binary_back;
    EXPECT_EQ(round_trip(e_archive_mode::binary, block, binary_back), "<c sc=\"0\"/>");
}

TEST(LogicNodeLink, RecordAndWiring)
{
    c_vehicle_logic_node_link link;
    link.voxel_pos_0 = {1, 0, 0};
    link.voxel_pos_1 = {0, 0, 2};
    link.type = e_logic_node_type::number;
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "l", [&](vx_xml_node* element) { link.serialise(archive, element); }, false);
    vx_array<std::uint8_t> xml;
    ASSERT_TRUE(archive.copy_output(xml));
    // Coordinates that are zero are left out, and the type is written as its number. The raw text
    // is searched here, so the indentation counts.
    EXPECT_NE(text_of(xml).find("<l type=\"1\">\n\t<voxel_pos_0 x=\"1\"/>\n\t<voxel_pos_1 z=\"2\"/>\n</l>"),
              std::string::npos);

    // Binary: fewer than 4 bytes left for the type reads 0.
    c_vehicle_logic_node_link cut;
    // Starts from a non-zero type, so the check below shows that the short read really sets 0,
    // which is on/off, and does not just leave the field alone.
    cut.type = e_logic_node_type::audio;
    vx_archive reading(e_archive_mode::binary, false);
    // The 24 zero bytes fill the six coordinates of the two ends. What follows is shorter than the
    // 4 bytes of the type.
    ASSERT_TRUE(reading.load_input(bytes_of(std::string(24, '\0') + "\x01\x00")));
    cut.serialise(reading, reading.root());
    EXPECT_EQ(cut.type, e_logic_node_type::on_off);

    // Wiring: a sender at (0,0,0) with its number output at local (1,0,0) and a receiver at
    // (0,0,2) turned a quarter about y, with its number input at local (0,0,0).
    c_component_definition sender_definition =
        definition_with({{e_logic_node_mode::input, e_logic_node_type::number},
                         {e_logic_node_mode::output, e_logic_node_type::number}});
    c_component_definition receiver_definition =
        definition_with({{e_logic_node_mode::input, e_logic_node_type::number}});
    c_scene_vehicle_component_handle sender;
    c_scene_vehicle_component_handle receiver;
    sender.set_definition(&sender_definition);
    receiver.set_definition(&receiver_definition);
    receiver.voxel_position = {0, 0, 2};
    // The receiver's node lies at its local origin, so the turn does not move it: its world voxel
    // is still (0, 0, 2).
    receiver.orientation = component_rotation_from_text("0,0,-1,0,1,0,1,0,0");
    // Wiring looks for ports that exist already, so both components need theirs before a link is
    // tried.
    for (c_scene_vehicle_component_handle* component : {&sender, &receiver})
    {
        component->bind_ports();
        component->register_ports();
    }

    // A minimal vehicle: a map from voxel to component, which it does not own, and one switch that
    // answers may_join for all pairs of voxels.
    struct lookup final : vehicle_logic_link_lookup
    {
        std::map<std::tuple<int, int, int>, c_scene_vehicle_component_base*> voxels;
        bool same_group = true;
        c_scene_vehicle_component_base* component_at(const vx_vec3i& v) override
        {
            // Uses find because the index operator would add an empty entry for each voxel asked
            // about.
            const auto found = voxels.find({v.x, v.y, v.z});
            return found == voxels.end() ? nullptr : found->second;
        }
        bool may_join(const vx_vec3i&, const vx_vec3i&) override { return same_group; }
    } vehicle;
    vehicle.voxels[{0, 0, 0}] = &sender;
    vehicle.voxels[{1, 0, 0}] = &sender;
    // This voxel belongs to the sender but holds none of its nodes, which the "no port at the
    // voxel" case needs.
    vehicle.voxels[{2, 0, 0}] = &sender;
    vehicle.voxels[{0, 0, 2}] = &receiver;

    EXPECT_TRUE(wire_logic_node_link(link, vehicle));
    // Slot 0 is the sender's input at (0, 0, 0); the link ends at (1, 0, 0), where the output is
    // slot 1.
    EXPECT_EQ(link.port_0, sender.get_logic_slot(1));
    EXPECT_EQ(link.port_1, receiver.get_logic_slot(0));
    sender.get_logic_slot(1)->as_output_f32()->value = 6.0f;
    // Wiring must have joined the two ports, not just stored them in the link, for the value to
    // reach the receiver.
    link.port_0->propagate();
    EXPECT_EQ(receiver.get_logic_slot(0)->as_input_f32()->value, 6.0f);

    struct wiring_case
    {
        const char* name;
        e_logic_node_type type;
        bool same_group;
        vx_vec3i end_0;
    };
    // Each case breaks one condition of the link that worked. Electric is a resource and not a
    // signal, the sender has no on/off port at (1, 0, 0), and the lookup gives null for (5, 5, 5).
    for (const wiring_case& c :
         {wiring_case{"other groups", e_logic_node_type::number, false, {1, 0, 0}},
          wiring_case{"resource type", e_logic_node_type::electric, true, {1, 0, 0}},
          wiring_case{"wrong signal type", e_logic_node_type::on_off, true, {1, 0, 0}},
          wiring_case{"no port at the voxel", e_logic_node_type::number, true, {2, 0, 0}},
          wiring_case{"no component", e_logic_node_type::number, true, {5, 5, 5}}})
    {
        SCOPED_TRACE(c.name);
        // The copy also carries the ports found earlier, so the return value and not the port
        // fields tells whether wiring failed.
        c_vehicle_logic_node_link other = link;
        other.type = c.type;
        other.voxel_pos_0 = c.end_0;
        vehicle.same_group = c.same_group;
        EXPECT_FALSE(wire_logic_node_link(other, vehicle));
    }
}

// A one-voxel part keeps every node at voxel 0: the mode asked for picks between an input and an
// output of one type, and a part without that mode there answers with its other one.
TEST(LogicNodeLink, PortAtAVoxelFollowsTheModeAskedFor)
{
    component_definition_builder builder(22);
    builder.surface({0, 0, 0}, 0);
    // None of these types is a resource, so slot numbers equal the order of adding: on/off input,
    // output and input as 0 to 2, the number input as 3 and the number output on the other voxel
    // as 4.
    builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({0, 0, 0}, e_logic_node_mode::output, e_logic_node_type::on_off)
        .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off)
        .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number)
        .logic_node({0, 0, 1}, e_logic_node_mode::output, e_logic_node_type::number);
    c_component_definition definition = builder.take();
    c_scene_vehicle_component_handle part;
    part.set_definition(&definition);
    part.voxel_position = {4, 0, 0};
    // A quarter turn about y: local (0, 0, 1) lies at world (5, 0, 0).
    part.orientation = component_rotation_from_text("0,0,-1,0,1,0,1,0,0");
    part.bind_ports();
    part.register_ports();

    struct port_case
    {
        const char* name;
        vx_vec3i voxel;
        e_logic_node_type type;
        e_logic_node_mode mode;
        int slot; // -1: none
    };
    // World (5, 0, 0) less the part's position is (1, 0, 0), which turned back is local (0, 0, 1),
    // the voxel of slot 4. World (4, 0, 1) turns back to local (-1, 0, 0), where there is no node.
    // With two inputs of one type on a voxel, the first added wins.
    const port_case cases[] = {
        {"output of an on/off pair", {4, 0, 0}, e_logic_node_type::on_off, e_logic_node_mode::output, 1},
        {"first input of an on/off pair", {4, 0, 0}, e_logic_node_type::on_off, e_logic_node_mode::input, 0},
        {"only an input there", {4, 0, 0}, e_logic_node_type::number, e_logic_node_mode::output, 3},
        {"input asked and found", {4, 0, 0}, e_logic_node_type::number, e_logic_node_mode::input, 3},
        {"turned node, only an output", {5, 0, 0}, e_logic_node_type::number, e_logic_node_mode::input, 4},
        {"unturned voxel holds nothing", {4, 0, 1}, e_logic_node_type::number, e_logic_node_mode::output, -1},
        {"no node of the type", {4, 0, 0}, e_logic_node_type::audio, e_logic_node_mode::input, -1},
    };
    for (const port_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The -1 is tested before the cast, which would otherwise turn it into a huge slot index.
        c_vehicle_logic_slot* expected =
            c.slot < 0 ? nullptr : part.get_logic_slot(static_cast<std::uint32_t>(c.slot));
        EXPECT_EQ(find_logic_port_at(part, c.voxel, c.type, c.mode), expected);
    }
}
