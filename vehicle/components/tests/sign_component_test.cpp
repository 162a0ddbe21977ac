/*
 * Checks a sign whose face and glow are grids of 9 by 9 coloured cells, from the text form of one
 * colour up to the overlay mesh. A rig joins the sign to a definition, a power network and a
 * charge store. Two helpers write its record to bytes and read it back in XML or binary, which
 * lets tests compare a full round trip as well as handwritten or shortened records. The last test
 * steps the sign and measures light, power use and error text.
 */
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/sign_colour_list.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Writing and reading share the same flags; with different ones the reader could expect other
// sections than the writer produced.
constexpr std::uint32_t sign_record_flags = 1u | 4u;
constexpr vx_color sign_test_white{255, 255, 255, 255};

// The sign, the network and the store are tied together by addresses of this rig's members, so a
// rig has to stay where it was built.
struct sign_rig
{
    explicit sign_rig(std::uint32_t flags = 0)
    {
        component_definition_builder builder(28, flags);
        builder.file_name("sign_test")
            .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off, 0, "On")
            .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::electric, 0, "Electric");
        definition = std::make_unique<c_component_definition>(builder.take());
        part.set_definition(definition.get());
        part.bind_ports();
        part.register_ports();
        // Comes after the ports are bound and registered. The slot and the store together give the
        // sign a source to draw from when it steps.
        network.add_slot(&part.input_electric);
        network.store = &store;
        // Set by hand because the network itself is never stepped here, and the sign should see a
        // full supply.
        part.input_electric.charge_fraction = 1.0f;
    }
    std::unique_ptr<c_component_definition> definition;
    c_scene_vehicle_component_sign part;
    // Starts at 10, so the power test can read the draw as 10 minus the remaining charge.
    c_vehicle_charge_store store{10.0f, 10.0f};
    c_vehicle_link_network network;
};

vx_array<std::uint8_t> sign_write(e_archive_mode mode, c_scene_vehicle_component_sign& part)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element) { part.serialise(sign_record_flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// The result is false when the reader ran past the end of its input, which is how a shortened
// binary record shows.
bool sign_read(e_archive_mode mode, const vx_array<std::uint8_t>& input, c_scene_vehicle_component_sign& part)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element)
                            { part.serialise(sign_record_flags, archive, element); });
    return !archive.overrun();
}

// The count is the total, including the leading items: {"FF0000"}, "x", 81 gives one red cell and
// 80 white ones.
std::string sign_list_of(std::initializer_list<const char*> first, const char* rest, std::size_t count)
{
    std::string text;
    std::size_t written = 0;
    for (const char* item : first)
    {
        text += (written++ == 0 ? "" : ",");
        text += item;
    }
    while (written < count)
    {
        text += (written++ == 0 ? "" : ",");
        text += rest;
    }
    return text;
}

bool operator_same(const vx_color& a, const vx_color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(SignColourList, ItemsWriteAndReadBack)
{
    struct item_case
    {
        vx_color colour;
        const char* item;
    };
    // White is "x". Other opaque colours drop the alpha and the leading zeros: 0080FF becomes
    // "80FF", and opaque black shrinks to an empty item. With any other alpha the eight digits are
    // kept, as in 00000005, except that fully zero becomes "0".
    const item_case cases[] = {
        {{255, 255, 255, 255}, "x"},     {{20, 20, 20, 255}, "141414"}, {{255, 0, 0, 255}, "FF0000"},
        {{0, 128, 255, 255}, "80FF"},    {{0, 0, 0, 255}, ""},          {{0, 0, 0, 0}, "0"},
        {{10, 20, 30, 128}, "0A141E80"}, {{0, 0, 0, 5}, "00000005"},    {{10, 20, 30, 0}, "0A141E00"},
    };
    for (const item_case& c : cases)
    {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(sign_colour_item(c.colour), c.item);
        EXPECT_TRUE(operator_same(sign_colour_item_read(c.item), c.colour));
    }

    struct foreign_case
    {
        const char* item;
        vx_color colour;
    };
    // Items the writer would not produce. Short ones fill from the right, so "ff8" is 000FF8 with
    // alpha 255; digits after the eighth are dropped. In "12G4" reading ends at the G, and 0x12
    // lands in the alpha byte.
    const foreign_case foreign[] = {
        {"5", {0, 0, 5, 255}},
        {"123456789ABC", {0x12, 0x34, 0x56, 0x78}},
        {"ff8", {0, 0x0F, 0xF8, 0xFF}},
        {"12G4", {0, 0, 0, 0x12}},
    };
    for (const foreign_case& c : foreign)
        EXPECT_TRUE(operator_same(sign_colour_item_read(c.item), c.colour)) << c.item;
}

TEST(SignColourList, ListsKeepCellsBeyondTheirItems)
{
    sign_colours colours{};
    colours.fill({1, 2, 3, 4});
    // Eighty items reach cells 0 to 79, which leaves the last cell with the colour filled in
    // above.
    sign_colour_list_read(sign_list_of({}, "x", 80), colours);
    EXPECT_TRUE(operator_same(colours[79], sign_test_white));
    EXPECT_TRUE(operator_same(colours[80], {1, 2, 3, 4})) << "the 81st cell keeps its colour";

    // One item more than there are cells: the surplus must be ignored, not written past the array.
    sign_colour_list_read(sign_list_of({}, "0", 82), colours);
    for (const vx_color& colour : colours)
        EXPECT_TRUE(operator_same(colour, {0, 0, 0, 0}));

    // A single item changes cell 0 and leaves the others at the zeros from the previous list.
    sign_colour_list_read("FF0000", colours);
    EXPECT_TRUE(operator_same(colours[0], {255, 0, 0, 255}));
    EXPECT_TRUE(operator_same(colours[1], {0, 0, 0, 0}));
}

TEST(SignRecord, DefaultFaceAndGlowRoundTrip)
{
    sign_rig plain;
    const std::string text = component_test::text_of(sign_write(e_archive_mode::xml, plain.part));
    std::string checkerboard;
    // Alternating by index also alternates between rows, because a row has nine cells, an odd
    // number.
    for (std::size_t c = 0; c < 81; ++c)
        checkerboard += std::string(c == 0 ? "" : ",") + (c % 2 == 0 ? "x" : "141414");
    EXPECT_NE(text.find("gc=\"" + checkerboard + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("gca=\"" + sign_list_of({}, "0", 81) + "\""), std::string::npos) << text;

    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        sign_rig source;
        source.part.face_colours[4] = {10, 20, 30, 128};
        source.part.glow_colours[5] = {255, 200, 0, 255};
        source.part.value_bool = true;
        const vx_array<std::uint8_t> bytes = sign_write(mode, source.part);
        sign_rig copy;
        // Filled with a colour that neither side uses, so a cell the reader skipped is noticed.
        copy.part.face_colours.fill({9, 9, 9, 9});
        copy.part.glow_colours.fill({9, 9, 9, 9});
        ASSERT_TRUE(sign_read(mode, bytes, copy.part));
        for (std::size_t c = 0; c < sign_cell_count; ++c)
        {
            EXPECT_TRUE(operator_same(copy.part.face_colours[c], source.part.face_colours[c])) << c;
            EXPECT_TRUE(operator_same(copy.part.glow_colours[c], source.part.glow_colours[c])) << c;
        }
        EXPECT_TRUE(copy.part.value_bool);
    }
}

TEST(SignRecord, OlderElementsFlagAndCutRecords)
{
    // "gc" alone: the glow reads white through the absent "ca" cells.
    sign_rig older;
    const std::string record =
        "<c gc=\"" + sign_list_of({"FF0000"}, "x", 81) + "\"><cc3 r=\"1\" g=\"2\" b=\"3\"/></c>";
    ASSERT_TRUE(sign_read(e_archive_mode::xml, component_test::bytes_of(record), older.part));
    EXPECT_TRUE(operator_same(older.part.face_colours[0], {255, 0, 0, 255}));
    EXPECT_TRUE(operator_same(older.part.glow_colours[40], sign_test_white));

    // Elements alone give the cells; an empty list leaves them.
    sign_rig elements;
    // The number in the element name is the cell index: cc3 sets face cell 3 and ca7 sets glow
    // cell 7.
    const std::string cells = R"(<c gc=""><cc3 r="1" g="2" b="3" a="4"/><ca7 r="5" g="6" b="7" a="8"/></c>)";
    ASSERT_TRUE(sign_read(e_archive_mode::xml, component_test::bytes_of(cells), elements.part));
    EXPECT_TRUE(operator_same(elements.part.face_colours[3], {1, 2, 3, 4}));
    EXPECT_TRUE(operator_same(elements.part.face_colours[4], sign_test_white));
    EXPECT_TRUE(operator_same(elements.part.glow_colours[7], {5, 6, 7, 8}));

    // Without glow: neither glow colours nor the state section.
    sign_rig no_glow(sign_flag_no_glow);
    // Turned on so that a state section, if written, would have something to show.
    no_glow.part.value_bool = true;
    const std::string text = component_test::text_of(sign_write(e_archive_mode::xml, no_glow.part));
    EXPECT_EQ(text.find("gca"), std::string::npos) << text;
    EXPECT_EQ(text.find("value_bool"), std::string::npos) << text;
    sign_rig with_glow;
    // The glow costs at least 81 cells of 4 bytes plus one byte for the state, 325 in all.
    EXPECT_GE(sign_write(e_archive_mode::binary, with_glow.part).size(),
              sign_write(e_archive_mode::binary, no_glow.part).size() + 81u * 4u + 1u);
    sign_rig read_back(sign_flag_no_glow);
    // The record below offers both a glow list and a lit state; a sign without glow has to ignore
    // them, so these sevens must survive.
    read_back.part.glow_colours.fill({7, 7, 7, 7});
    ASSERT_TRUE(sign_read(e_archive_mode::xml, component_test::bytes_of(R"(<c gca="x" value_bool="1"/>)"),
                          read_back.part));
    EXPECT_TRUE(operator_same(read_back.part.glow_colours[0], {7, 7, 7, 7}));
    EXPECT_FALSE(read_back.part.value_bool);

    // A binary record cut short stops at the end of the stream.
    sign_rig source;
    vx_array<std::uint8_t> bytes = sign_write(e_archive_mode::binary, source.part);
    bytes.set_count(bytes.size() - 200);
    sign_rig cut;
    EXPECT_FALSE(sign_read(e_archive_mode::binary, bytes, cut.part));
}

// Each cell is a quad with its own four vertices and six indices: 81 * 4 = 324 and 81 * 6 = 486.
TEST(SignOverlay, GeometryCoversTheFaceWithLoweredGlow)
{
    sign_colours glow{};
    // Values sit on both sides of 32. From 32 upwards a channel is lowered by 32, so 32 becomes 0
    // and 255 becomes 223, while 20 and 31 stay. Alpha is left at 77.
    glow[0] = {20, 32, 255, 77};
    glow[80] = {31, 33, 0, 255};
    const sign_overlay overlay = build_sign_overlay(glow);
    ASSERT_EQ(overlay.indices.size(), 486u);
    ASSERT_EQ(overlay.vertices.size(), 324u);
    const std::uint16_t first_quad[] = {1, 0, 3, 3, 2, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(overlay.indices[i], first_quad[i]);
    // The last entry of the quad pattern is 1, offset by the 320 vertices of the cells before.
    EXPECT_EQ(overlay.indices[485], 4 * 80 + 1);

    const sign_overlay_vertex& v0 = overlay.vertices[0];
    // The face is 0.25 wide and centred, from -0.125 to 0.125, so one of its nine columns measures
    // 0.25 / 9 = 1/36.
    EXPECT_FLOAT_EQ(v0.position[0], -0.125f);
    EXPECT_FLOAT_EQ(v0.position[1], 0.125f);
    EXPECT_FLOAT_EQ(v0.position[2], -0.125f);
    EXPECT_EQ(v0.normal[1], 1.0f);
    EXPECT_EQ(v0.colour[0], 20);
    EXPECT_EQ(v0.colour[1], 0);
    EXPECT_EQ(v0.colour[2], 223);
    EXPECT_EQ(v0.colour[3], 77);
    // Cell 80 (x 8, z 8): its third corner is the face's far corner.
    const sign_overlay_vertex& far = overlay.vertices[4 * 80 + 2];
    EXPECT_FLOAT_EQ(far.position[0], 0.125f);
    EXPECT_FLOAT_EQ(far.position[2], 0.125f);
    EXPECT_EQ(far.colour[0], 31);
    EXPECT_EQ(far.colour[1], 1);
    // Cell 1 sits one column along x.
    EXPECT_FLOAT_EQ(overlay.vertices[4].position[0], 1.0f / 36.0f - 0.125f);
}

TEST(SignComponent, LitOnlyUndamagedAndPoweredWhileLit)
{
    struct tick_case
    {
        bool on;
        std::uint32_t damage;
        bool lit;
    };
    // Being switched on is not enough: damage of 1 darkens the sign just as 30 does.
    const tick_case cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}, {true, 30, false}};
    for (const tick_case& c : cases)
    {
        sign_rig rig;
        rig.part.input_on_off.value = c.on;
        rig.part.set_damage(c.damage);
        rig.part.step({});
        EXPECT_EQ(rig.part.value_bool, c.lit);
        // The draw follows the light: a dark sign must leave the store at 10.
        EXPECT_NEAR(10.0f - rig.store.charge, c.lit ? c_scene_vehicle_component_sign::power_draw : 0.0f,
                    1e-5f);
    }

    sign_rig rig;
    vehicle_game_settings settings;
    // This value blacks out the overlay although the charge is full; infinite batteries override
    // it and bring the emission to 3.
    rig.part.input_electric.emp = 300;
    EXPECT_EQ(rig.part.overlay_emission(false, settings), 0.0f);
    settings.infinite_batteries = true;
    EXPECT_EQ(rig.part.overlay_emission(false, settings), 3.0f);

    // Both problems are reported together, one per line. Marking the two inputs as connected
    // clears them.
    EXPECT_EQ(std::string(rig.part.error_lines().c_str()), "Electric not connected\nMissing On/Off");
    rig.part.input_electric.editor_connected = 1;
    rig.part.input_on_off.editor_connected = 1;
    EXPECT_FALSE(rig.part.has_error());
    EXPECT_EQ(std::string(rig.part.format_value(0.0f, 1, settings).c_str()), "");
}

} // namespace
