/*
 * Runs the vector, colour, list and enum helpers for definitions and world layers through real
 * archives, in XML and partly in binary. write_with and read_with open a top element "r" around a
 * callback, and a test hands the same helper to both, since the archive knows its direction. XML
 * results are compared as exact text or read from short handwritten input; binary results are
 * checked by size, by bytes or by a round trip. The list helpers are templates, so small fake
 * records with a fitting serialise member serve as entries.
 */
#include "engine/serialise/formats/definition_enum_binders.h"
#include "engine/serialise/formats/definition_lists.h"
#include "engine/serialise/formats/world_layer_lists.h"
#include "engine/serialise/tests/archive_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Runs body(archive, element) on a top element "r" and gives the output.
template <typename Body>
vx_array<std::uint8_t> write_with(e_archive_mode mode, Body body)
{
    // Always a writing archive; the mode only chooses between XML and binary.
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "r", [&](vx_xml_node* node) { body(archive, node); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// The body runs only if the input loads. A failed load is reported here, and the test then carries
// on with untouched values.
template <typename Body>
void read_with(e_archive_mode mode, const vx_array<std::uint8_t>& input, Body body)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "r", [&](vx_xml_node* node) { body(archive, node); });
}

// The printed top element without the declaration line.
std::string xml_body(const vx_array<std::uint8_t>& output)
{
    // The first newline ends the declaration, and trailing newlines are cut. If the newline is at
    // index 20 and "<r/>" fills 21 to 24, start is 21 and the length is 24 + 1 - 21 = 4.
    const std::string text = text_of(output);
    const std::size_t start = text.find('\n') + 1;
    return text.substr(start, text.find_last_not_of('\n') + 1 - start);
}

TEST(FormatsDefinitionLists, Vec3iWritesOnlyNonZeroComponents)
{
    vx_vec3i value{0, 5, 0};
    const auto xml = write_with(e_archive_mode::xml,
                                [&](vx_archive& a, vx_xml_node* n) { vx_vec3i_serialise(value, a, n); });
    EXPECT_EQ(xml_body(xml), "<r y=\"5\"/>");

    // Starts at 7 to show that a component absent from XML becomes 0 and does not keep its old
    // value.
    vx_vec3i read{7, 7, 7};
    read_with(e_archive_mode::xml, array_of("<r y=\"-4\" z=\"2\"/>"),
              [&](vx_archive& a, vx_xml_node* n) { vx_vec3i_serialise(read, a, n); });
    EXPECT_EQ(read, (vx_vec3i{0, -4, 2}));

    // Binary: 4 raw bytes each; a short input keeps what it cannot read.
    vx_vec3i wide{1, -2, 3};
    const auto bytes = write_with(e_archive_mode::binary,
                                  [&](vx_archive& a, vx_xml_node* n) { vx_vec3i_serialise(wide, a, n); });
    ASSERT_EQ(bytes.size(), 12u);
    // Six bytes hold x and only half of y.
    vx_array<std::uint8_t> cut = array_of(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6));
    vx_vec3i partial{9, 9, 9};
    read_with(e_archive_mode::binary, cut,
              [&](vx_archive& a, vx_xml_node* n) { vx_vec3i_serialise(partial, a, n); });
    // Half a number is not used: y and z stay at 9. Absent XML components would have become 0
    // instead.
    EXPECT_EQ(partial, (vx_vec3i{1, 9, 9}));
}

TEST(FormatsDefinitionLists, ChildVec3iIsOneChildElement)
{
    vx_vec3i value{2, 0, -1};
    const auto xml = write_with(e_archive_mode::xml, [&](vx_archive& a, vx_xml_node* n)
                                { serialise_child_vec3i(a, n, "vp", value); });
    EXPECT_EQ(xml_body(xml), "<r>\n\t<vp x=\"2\" z=\"-1\"/>\n</r>");

    // A vector of zeros leaves out the whole child element, not just its attributes.
    vx_vec3i zero;
    const auto empty = write_with(e_archive_mode::xml, [&](vx_archive& a, vx_xml_node* n)
                                  { serialise_child_vec3i(a, n, "vp", zero); });
    EXPECT_EQ(xml_body(empty), "<r/>");

    // The element name comes from the caller; here it is a longer one than in the writing case.
    vx_vec3i read{4, 4, 4};
    read_with(e_archive_mode::xml, array_of("<r><voxel_position x=\"3\"/></r>"),
              [&](vx_archive& a, vx_xml_node* n) { serialise_child_vec3i(a, n, "voxel_position", read); });
    EXPECT_EQ(read, (vx_vec3i{3, 0, 0}));
}

TEST(FormatsDefinitionLists, ColourListSizeWithoutEntriesReadsWhite)
{
    vx_array<vx_color> colors;
    // The size attribute alone sets the length, and entries without an element are filled with
    // opaque white.
    read_with(e_archive_mode::xml, array_of("<r><surface_colors size=\"2\"/></r>"),
              [&](vx_archive& a, vx_xml_node* n) { serialise_surface_colors(a, n, colors); });
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors.at(0), (vx_color{255, 255, 255, 255}));
    EXPECT_EQ(colors.at(1), (vx_color{255, 255, 255, 255}));

    vx_array<vx_color> extra;
    extra.set_count(1);
    extra.at(0) = {1, 2, 3, 4};
    const auto xml = write_with(e_archive_mode::xml,
                                [&](vx_archive& a, vx_xml_node* n) { serialise_col_extra(a, n, extra); });
    vx_array<vx_color> back;
    read_with(e_archive_mode::xml, xml,
              [&](vx_archive& a, vx_xml_node* n) { serialise_col_extra(a, n, back); });
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.at(0), (vx_color{1, 2, 3, 4}));
    // The writer has to state the size, because the reader takes the length from it.
    EXPECT_NE(text_of(xml).find("<col_extra size=\"1\">"), std::string::npos);
}

TEST(FormatsDefinitionLists, JetEngineConnectionsRoundTripInBothModes)
{
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        vx_ring_array<jet_engine_connection> list;
        list.push_back({{1, 0, -2}, {0, 0, -1}});
        // An entry made only of defaults has nothing to store but must still count, or the list
        // would come back with one entry and the later ones would move up.
        list.push_back({});
        const auto output =
            write_with(mode, [&](vx_archive& a, vx_xml_node* n)
                       { serialise_jet_engine_connections(a, n, "jet_engine_connections_prev", list); });
        vx_ring_array<jet_engine_connection> back;
        read_with(mode, output,
                  [&](vx_archive& a, vx_xml_node* n)
                  { serialise_jet_engine_connections(a, n, "jet_engine_connections_prev", back); });
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back.at(0), list.at(0));
        EXPECT_EQ(back.at(1), jet_engine_connection{});
    }
}

// A stand-in entry record with its defaults.
struct fake_entry
{
    // The default 7 stands here and again in the serialise call. They have to agree, so that an
    // entry without "v" reads the same as a fresh one.
    std::int32_t value = 7;
    void serialise(vx_archive& archive, vx_xml_node* node) { archive.serialise_s32(node, "v", value, 7); }
};

TEST(FormatsDefinitionLists, ListsAppendEntriesOfTheirNameOnly)
{
    // This list holds owning pointers, while the sounds below are stored by value; the helpers
    // have to create new entries in both kinds.
    vx_ring_array<vx_owned_ptr<fake_entry>> surfaces;
    // An entry that is there before reading, to show that new ones go behind it.
    surfaces.push_back(vx_make_owned<fake_entry>());
    read_with(e_archive_mode::xml,
              array_of("<r><surfaces><surface v=\"1\"/><logic_node v=\"2\"/><surface/></surfaces></r>"),
              [&](vx_archive& a, vx_xml_node* n) { serialise_surfaces(a, n, "surfaces", surfaces); });
    // One entry from before plus two surfaces. The logic_node between them is passed over and
    // leaves no gap.
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(surfaces.at(1)->value, 1);
    // The second surface has no attribute and so gets the default.
    EXPECT_EQ(surfaces.at(2)->value, 7);

    // Three entries appended to what is there; a missing list element changes nothing.
    vx_ring_array<fake_entry> sounds;
    read_with(e_archive_mode::xml,
              array_of("<r><sfx_datas><sfx_data/><sfx_data/><sfx_data v=\"3\"/></sfx_datas></r>"),
              [&](vx_archive& a, vx_xml_node* n) { serialise_sfx_datas(a, n, sounds); });
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds.at(2).value, 3);
    // Reads into the list that already holds three sounds, so clearing it would show.
    read_with(e_archive_mode::xml, array_of("<r/>"),
              [&](vx_archive& a, vx_xml_node* n) { serialise_sfx_datas(a, n, sounds); });
    EXPECT_EQ(sounds.size(), 3u);

    // Writing makes the list element even for an empty list.
    vx_ring_array<fake_entry> none;
    const auto xml = write_with(e_archive_mode::xml,
                                [&](vx_archive& a, vx_xml_node* n)
                                {
                                    serialise_logic_nodes(a, n, none);
                                    serialise_couplings(a, n, none);
                                    serialise_voxels(a, n, none);
                                });
    EXPECT_EQ(xml_body(xml), "<r>\n\t<logic_nodes/>\n\t<couplings/>\n\t<voxels/>\n</r>");
}

TEST(FormatsDefinitionLists, EnumBindersUseTheirFixedNamesAndDefaults)
{
    struct binder_case
    {
        const char* input;
        std::int32_t expected_class;
        std::int32_t expected_category;
    };
    // The first row gives the defaults, 1 for the weapon class and 0 for the category. Text that
    // is no number gives 0 and not the default, as the third row shows. In the last row 4294967298
    // = 2^32 + 2, so cutting to 32 bits leaves 2.
    const binder_case cases[] = {
        {"<r/>", 1, 0},
        {"<r weapon_class=\"0\" category=\"12\"/>", 0, 12},
        {"<r weapon_class=\"x\" category=\"-3\"/>", 0, -3}, // text that is not a number gives 0
        {"<r><category>4294967298</category></r>", 1, 2},   // child element; low 32 bits
    };
    for (const binder_case& c : cases)
    {
        SCOPED_TRACE(c.input);
        // 55 appears in no row's expected result, so a binder that leaves its value unset is
        // noticed.
        std::int32_t weapon_class = 55;
        std::int32_t category = 55;
        read_with(e_archive_mode::xml, array_of(c.input),
                  [&](vx_archive& a, vx_xml_node* n)
                  {
                      serialise_attr_weapon_class(a, n, weapon_class);
                      serialise_attr_category(a, n, category);
                  });
        EXPECT_EQ(weapon_class, c.expected_class);
        EXPECT_EQ(category, c.expected_category);
    }

    // 1 is the default rocket type and is therefore left out of the output, while shape -1 differs
    // from its default and is written.
    std::int32_t rocket = 1;
    std::int32_t shape = -1;
    const auto xml = write_with(e_archive_mode::xml,
                                [&](vx_archive& a, vx_xml_node* n)
                                {
                                    serialise_attr_rocket_type(a, n, rocket);
                                    serialise_attr_shape(a, n, shape);
                                });
    EXPECT_EQ(xml_body(xml), "<r shape=\"-1\"/>");
    // The binder is an object that carries its attribute name, which here differs from the
    // binder's own name.
    EXPECT_STREQ(serialise_attr_definition_type.name, "type");
}

// Fake world-layer records: a drill rod holds a list of vehicle constraints.
struct fake_constraint
{
    // The default has to match the one passed to serialise_u32, so that an omitted id reads back
    // as 0.
    std::uint32_t vehicle_id = 0;
    void serialise(vx_archive& archive, vx_xml_node* node)
    {
        archive.serialise_u32(node, "id", vehicle_id, 0);
    }
};

struct fake_drill_rod
{
    float depth = 0.0f;
    vx_ring_array<fake_constraint> constraints;
    // The drill rod list hands its context to each entry, so this serialise takes one more
    // parameter than the other fakes.
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node)
    {
        archive.serialise_float(node, "depth", depth, 0.0f);
        // A list inside a list entry: the constraints are written below the rod's own node, so
        // each rod keeps its own.
        serialise_vehicle_constraint_list(archive, node, constraints);
        static_cast<void>(context);
    }
};

struct fake_meteor
{
    // Sizes of 1 are left out of the XML, which is why the tests below use 2 and 3 when the number
    // has to be visible.
    float size = 1.0f;
    void serialise(vx_archive& archive, vx_xml_node* node)
    {
        archive.serialise_float(node, "size", size, 1.0f);
    }
};

TEST(FormatsWorldLayerLists, EmptyListIsAnEmptyElementOrAZeroCount)
{
    vx_ring_array<fake_meteor> meteors;
    const auto xml = write_with(e_archive_mode::xml,
                                [&](vx_archive& a, vx_xml_node* n) { serialise_meteor_list(a, n, meteors); });
    EXPECT_EQ(xml_body(xml), "<r>\n\t<meteors/>\n</r>");
    const auto bytes = write_with(e_archive_mode::binary, [&](vx_archive& a, vx_xml_node* n)
                                  { serialise_meteor_list(a, n, meteors); });
    // In binary an empty list is only its count, two zero bytes, with no element name stored.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.size()),
              (std::vector<std::uint8_t>{0, 0}));
}

TEST(FormatsWorldLayerLists, ListElementNames)
{
    // One list goes through three helpers, so the only differences in the text are the list and
    // entry names each helper brings: f, o and tornado.
    vx_ring_array<fake_meteor> list;
    list.emplace_back().size = 2.0f;
    const auto xml = write_with(e_archive_mode::xml,
                                [&](vx_archive& a, vx_xml_node* n)
                                {
                                    serialise_fallout_list(a, n, list);
                                    serialise_oil_list(a, n, list);
                                    serialise_tornado_list(a, n, list);
                                });
    EXPECT_EQ(xml_body(xml), "<r>\n\t<fallout_data>\n\t\t<f size=\"2\"/>\n\t</fallout_data>\n\t<oil_data>\n"
                             "\t\t<o size=\"2\"/>\n\t</oil_data>\n\t<tornados>\n\t\t<tornado size=\"2\"/>\n"
                             "\t</tornados>\n</r>");
}

TEST(FormatsWorldLayerLists, DrillRodsNestTheirConstraints)
{
    const vx_serialise_context context;
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        vx_ring_array<fake_drill_rod> rods;
        // The reference is used only until the second emplace_back below, which may move the
        // entries to new storage.
        fake_drill_rod& rod = rods.emplace_back();
        rod.depth = 12.5f;
        rod.constraints.push_back({4});
        rod.constraints.push_back({9});
        // A rod with nothing set, to check that an empty inner list does not take constraints from
        // the rod before it.
        rods.emplace_back();
        const auto output = write_with(mode, [&](vx_archive& a, vx_xml_node* n)
                                       { serialise_drill_rod_list(context, a, n, rods); });
        if (mode == e_archive_mode::xml)
        {
            // Depth 0 is left out for the second rod, but its empty constraint list still gets an
            // element.
            EXPECT_EQ(xml_body(output), "<r>\n\t<drill_rod_data>\n\t\t<d depth=\"12.5\">\n"
                                        "\t\t\t<vehicle_constraints>\n\t\t\t\t<c id=\"4\"/>\n"
                                        "\t\t\t\t<c id=\"9\"/>\n\t\t\t</vehicle_constraints>\n\t\t</d>\n"
                                        "\t\t<d>\n\t\t\t<vehicle_constraints/>\n\t\t</d>\n"
                                        "\t</drill_rod_data>\n</r>");
        }
        vx_ring_array<fake_drill_rod> back;
        read_with(mode, output,
                  [&](vx_archive& a, vx_xml_node* n) { serialise_drill_rod_list(context, a, n, back); });
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back.at(0).depth, 12.5f);
        // ASSERT because the next line reads entry 1, which must exist.
        ASSERT_EQ(back.at(0).constraints.size(), 2u);
        EXPECT_EQ(back.at(0).constraints.at(1).vehicle_id, 9u);
        EXPECT_TRUE(back.at(1).constraints.empty());
    }
}

TEST(FormatsWorldLayerLists, BinaryReadingReplacesAndXmlReadingAppends)
{
    vx_ring_array<fake_meteor> source;
    source.emplace_back().size = 3.0f;
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        const auto output =
            write_with(mode, [&](vx_archive& a, vx_xml_node* n) { serialise_meteor_list(a, n, source); });
        vx_ring_array<fake_meteor> target;
        // One default meteor is there before reading, so the final count tells the two modes
        // apart.
        target.emplace_back();
        read_with(mode, output, [&](vx_archive& a, vx_xml_node* n) { serialise_meteor_list(a, n, target); });
        // XML gives 1 + 1 = 2 entries; binary drops the old meteor and gives 1. A caller that
        // reads XML into a used list has to clear it first if it wants only the stored entries.
        EXPECT_EQ(target.size(), mode == e_archive_mode::xml ? 2u : 1u);
        // In both modes the entry read last is at the back, so this check needs no case for the
        // mode.
        EXPECT_EQ(target.back().size, 3.0f);
    }
}

} // namespace
