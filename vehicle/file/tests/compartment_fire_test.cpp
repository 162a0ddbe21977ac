// Fire maps in vehicle data: the fixed-count compartment list, the cells and their nodes in both
// forms, the body's fire elements (written empty, read and dropped), and the fluid island child.

#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/file/c_vehicle_network_set.h"
#include "vehicle/file/compartment_fire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The span points into the caller's string, which has to stay alive while the span is in use.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Takes its own copy, so the text stays valid after the output array is gone.
std::string text_of(const vx_array<std::uint8_t>& out)
{
    return {reinterpret_cast<const char*>(out.data()), out.size()};
}

// Builds a map with one cell holding one active node. Cells and nodes are owned through pointers,
// so the references taken here stay good while the lists grow.
compartment_fire map_with_cell(std::int32_t type, std::uint32_t timer, const vx_vec3i& pos)
{
    compartment_fire map;
    active_fire& cell = *map.cells.emplace_back(vx_make_owned<active_fire>());
    cell.pos = pos;
    compartment_fire_node& node = *cell.nodes.emplace_back(vx_make_owned<compartment_fire_node>());
    node.type = type;
    node.timer = timer;
    node.active = true;
    return map;
}

// "type.timer.active@x,y,z" per node, cells separated by "|", maps by "/".
std::string summary(vx_array<compartment_fire>& maps)
{
    // Flattens the maps into one string for comparing. A map with one cell followed by an empty
    // map gives "3.7.on @1,0,0/".
    std::string text;
    for (std::uint32_t m = 0; m < maps.size(); ++m)
    {
        // The separator goes before each map but the first, so three empty maps give "//".
        text += m == 0 ? "" : "/";
        for (std::uint32_t c = 0; c < maps.at(m).cells.size(); ++c)
        {
            const active_fire& cell = *maps.at(m).cells.at(c);
            text += c == 0 ? "" : "|";
            for (const vx_owned_ptr<compartment_fire_node>& node : cell.nodes)
            {
                // Each node ends with a space, so a cell without nodes starts directly with "@".
                text += std::to_string(node->type) + "." + std::to_string(node->timer) +
                        (node->active ? ".on" : ".off") + " ";
            }
            text += "@" + std::to_string(cell.pos.x) + "," + std::to_string(cell.pos.y) + "," +
                    std::to_string(cell.pos.z);
        }
    }
    return text;
}

// One reading case. A null xml means the text is built from shared pieces at run time and chosen
// by expected_count.
struct xml_read_case
{
    const char* name;
    const char* xml;
    // Number of empty maps in the list before reading, which tells a list left alone from one that
    // was cleared.
    std::uint32_t maps_before;
    const char* expected;
    // Needed beside the summary, because no maps and a single empty map both give an empty string.
    std::uint32_t expected_count;
};

TEST(CompartmentFires, XmlReadingFollowsSizeAndIgnoresWhatHasNoRecord)
{
    // Only x is given for the position, so y and z must come out as 0.
    const char* cell = "<nodes><f type=\"3\" timer=\"7\" active=\"true\"/></nodes><pos x=\"1\"/>";
    // The outer f stands for one map; the inner f carries the cell count and the cells.
    const std::string one =
        std::string("<f><f count=\"1\"><active_fire0>") + cell + "</active_fire0></f></f>";
    // In the row with count 2, active_fire2 is at the count, active_fire01 has a padded index and
    // the second active_fire1 is a repeat, so none of them makes a cell. Cell 0 comes last in the
    // text but first in the result, giving "0.0.off @0,0,0|@0,0,2". Its bare f still makes a node
    // with default values. The row with count 4294967295 must not create cells up to that number,
    // only the one present.
    const std::vector<xml_read_case> cases = {
        {"size two, one f: the second map stays empty", nullptr, 0, "3.7.on @1,0,0/", 2},
        {"size above the limit reads no map", "<compartment_fires size=\"32769\"><f/></compartment_fires>", 3,
         "", 0},
        {"f beyond size ignored", nullptr, 0, "3.7.on @1,0,0", 1},
        {"no element leaves the maps", "<other/>", 3, "//", 3},
        {"no size empties the maps", "<compartment_fires><f/></compartment_fires>", 3, "", 0},
        {"cells at or above count, repeated or with a padded index are not made",
         "<compartment_fires size=\"1\"><f><f count=\"2\"><active_fire1><pos z=\"2\"/></active_fire1>"
         "<active_fire2><pos z=\"9\"/></active_fire2><active_fire01/><active_fire1><pos "
         "z=\"5\"/></active_fire1>"
         "<active_fire0><nodes><f/></nodes></active_fire0></f></f></compartment_fires>",
         0, "0.0.off @0,0,0|@0,0,2", 1},
        {"a huge count makes only the cells that are there",
         "<compartment_fires size=\"1\"><f><f "
         "count=\"4294967295\"><active_fire0/></f></f></compartment_fires>",
         0, "@0,0,0", 1},
    };
    // Promises two maps but holds one, so the second map must exist and be empty.
    const std::string size_two = "<compartment_fires size=\"2\">" + one + "</compartment_fires>";
    // Holds three maps under a size of 1, so the last two must be ignored.
    const std::string extra = "<compartment_fires size=\"1\">" + one + one + one + "</compartment_fires>";
    for (const xml_read_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string xml = c.xml != nullptr ? c.xml : "";
        if (c.xml == nullptr)
        {
            // Of the two rows without text, the one expecting 2 maps gets the short list and the
            // other gets the long one.
            xml = c.expected_count == 2 ? size_two : extra;
        }
        vx_archive archive(e_archive_mode::xml, false);
        ASSERT_TRUE(archive.load_input(bytes_of(xml)));
        vx_array<compartment_fire> maps;
        // Prefilled with empty maps, so that "no element" (3 stay) and "no size" (0 left) give
        // different results.
        maps.set_count(c.maps_before);
        serialise_compartment_fires(archive, archive.root(), maps);
        EXPECT_EQ(maps.size(), c.expected_count);
        EXPECT_EQ(summary(maps), c.expected);
    }
}

TEST(CompartmentFires, XmlWritingKeepsOneOuterFPerMap)
{
    vx_array<compartment_fire> maps;
    maps.set_count(3);
    // Only the middle map has a cell, so an empty map lies on either side of it. The negative x
    // also has to survive the round trip.
    maps.at(1) = map_with_cell(2, 40, vx_vec3i(-1, 0, 3));
    vx_archive archive(e_archive_mode::xml, true);
    serialise_compartment_fires(archive, archive.root(), maps);
    vx_array<std::uint8_t> out;
    ASSERT_TRUE(archive.copy_output(out));
    const std::string text = text_of(out);

    // The output is parsed by a plain XML document first, so the layout is checked without relying
    // on the fire reader.
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text(text));
    vx_xml_node* list = vx_xml_document::first_child(document.root(), "compartment_fires");
    ASSERT_NE(list, nullptr) << text;
    EXPECT_EQ(vx_xml_document::value_of(vx_xml_document::first_attribute(list, "size")), "3");
    std::vector<bool> inner;
    for (vx_xml_node* f = vx_xml_document::first_child(list, "f"); f != nullptr;
         f = vx_xml_document::next_sibling(f, "f"))
    {
        // Notes for each outer f whether it has an inner one, which is where the cells would be.
        inner.push_back(vx_xml_document::first_child(f, "f") != nullptr);
    }
    // Empty maps keep their outer f because a map is known only by its place in the list. Without
    // the first one, the filled map would be read back as map 0.
    EXPECT_EQ(inner, (std::vector<bool>{false, true, false})) << text;
    EXPECT_NE(text.find("<active_fire0>"), std::string::npos) << text;
    EXPECT_NE(text.find("<f type=\"2\" timer=\"40\" active=\"true\"/>"), std::string::npos) << text;

    // Read back: the same maps.
    vx_archive reading(e_archive_mode::xml, false);
    ASSERT_TRUE(reading.load_input(out));
    vx_array<compartment_fire> back;
    serialise_compartment_fires(reading, reading.root(), back);
    // Comparing summaries covers cells, nodes, positions and the number of separators, so a map
    // that moved would show.
    EXPECT_EQ(summary(back), summary(maps));

    // No maps: the element without "size".
    vx_array<compartment_fire> none;
    vx_archive empty(e_archive_mode::xml, true);
    serialise_compartment_fires(empty, empty.root(), none);
    vx_array<std::uint8_t> empty_out;
    ASSERT_TRUE(empty.copy_output(empty_out));
    EXPECT_NE(text_of(empty_out).find("<compartment_fires/>"), std::string::npos) << text_of(empty_out);
}

// The parameter isn't const because the same serialise function both reads and writes the list.
std::vector<std::uint8_t> binary_of(vx_array<compartment_fire>& maps)
{
    vx_archive archive(e_archive_mode::binary, true);
    serialise_compartment_fires(archive, archive.root(), maps);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {out.data(), out.data() + out.size()};
}

// Reads the written bytes cut off at each possible length, from nothing up to the full data.
TEST(CompartmentFires, BinaryRoundTripsAndEveryPrefixReadsOnlyWhatIsThere)
{
    vx_array<compartment_fire> maps;
    maps.set_count(2);
    maps.at(0) = map_with_cell(1, 5, vx_vec3i(2, 3, 4));
    // A second cell in the first map, with no nodes and a negative position, brings the total over
    // both maps to three cells.
    active_fire& second = *maps.at(0).cells.emplace_back(vx_make_owned<active_fire>());
    second.pos = vx_vec3i(-7, 0, 0);
    maps.at(1) = map_with_cell(6, 300, vx_vec3i(0, 0, -1));
    const std::vector<std::uint8_t> bytes = binary_of(maps);
    const std::string expected = summary(maps);
    // The upper bound is inclusive, so the last pass reads the complete data.
    for (std::size_t length = 0; length <= bytes.size(); ++length)
    {
        vx_archive archive(e_archive_mode::binary, false);
        // The span ends at the cut, so the archive is never given the bytes beyond it.
        ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), length)));
        vx_array<compartment_fire> back;
        serialise_compartment_fires(archive, archive.root(), back);
        std::uint32_t cells = 0;
        for (compartment_fire& map : back)
        {
            cells += map.cells.size();
        }
        // A cut may lose cells, but it must never produce more than the three that were written.
        EXPECT_LE(cells, 3u) << "prefix " << length;
        // Shorter inputs are held only to the cell limit. The full one must also match exactly and
        // end without an overrun.
        if (length == bytes.size())
        {
            EXPECT_FALSE(archive.overrun());
            EXPECT_EQ(summary(back), expected);
        }
    }
}

TEST(CompartmentFires, BinaryCountsTheBytesCannotHoldReadNoMap)
{
    struct count_case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Map counts take two bytes, low byte first: 0x01 0x80 is 32769, and 0x64 0x00 is 100 with
    // only eight bytes behind it. The third case has a valid map count of 1, followed by a cell
    // count of 0xFFFFFFFF and then nothing.
    const std::vector<count_case> cases = {
        {"count above the list limit", {0x01, 0x80, 0, 0, 0, 0}},
        {"count above the bytes left", {0x64, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"cell count with no cells behind it", {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const count_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(c.bytes));
        vx_array<compartment_fire> maps;
        // Four maps are there beforehand, so a result of at most one shows that the old ones did
        // not stay.
        maps.set_count(4);
        serialise_compartment_fires(archive, archive.root(), maps);
        std::uint32_t cells = 0;
        for (compartment_fire& map : maps)
        {
            cells += map.cells.size();
        }
        // One bound serves all cases: the last one may keep its single map, as long as that map
        // has no cells.
        EXPECT_LE(maps.size(), 1u);
        EXPECT_EQ(cells, 0u);
    }
}

// Puts the fire elements under a body node and returns the XML as text. Failures are reported with
// EXPECT, since ASSERT needs a function that returns nothing.
std::string written_body(c_scene_vehicle_body& body, std::uint32_t flags)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(
        archive.root(), "body",
        [&](vx_xml_node* element) {
            serialise_body_fire_maps(body, {nullptr, nullptr, flags}, archive, element);
        },
        false);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return text_of(out);
}

TEST(BodyFireMaps, WrittenEmptyOnePerCompartmentOnlyWithRunTimeState)
{
    c_scene_vehicle_body body(1);
    // The test adds compartments but doesn't size any fire list itself, and the written size must
    // still be 2.
    body.compartments.add_compartment();
    body.compartments.add_compartment();
    const std::string full = written_body(body, serialise_flags_full);
    EXPECT_EQ(full.find("outer_compartment_fires"), std::string::npos) << full;
    EXPECT_NE(full.find("<compartment_fires size=\"2\">"), std::string::npos) << full;
    // No cell list may appear inside the maps, and its count attribute would give one away.
    EXPECT_EQ(full.find("count="), std::string::npos) << full;
    const std::string configuration = written_body(body, 1);
    // Also rules out the outer element, whose name contains this text.
    EXPECT_EQ(configuration.find("compartment_fires"), std::string::npos) << configuration;

    c_scene_vehicle_body bare(2);
    const std::string none = written_body(bare, serialise_flags_full);
    // With no compartments the element is still there, but closed at once and without a size.
    EXPECT_NE(none.find("<compartment_fires/>"), std::string::npos) << none;
}

TEST(BodyFireMaps, BinaryMapsAreReadThroughAndDropped)
{
    // An outer map and one compartment map with fires, then a marker the read must land on.
    std::vector<std::uint8_t> bytes;
    {
        vx_archive archive(e_archive_mode::binary, true);
        compartment_fire outer = map_with_cell(4, 9, vx_vec3i(1, 1, 1));
        // The outer map is written on its own, with no list count before it, and the compartment
        // list follows. The body's reader has to take them in this same order to reach the marker.
        outer.serialise(archive, nullptr);
        vx_array<compartment_fire> maps;
        maps.set_count(1);
        maps.at(0) = map_with_cell(5, 1, vx_vec3i(0, 2, 0));
        serialise_compartment_fires(archive, nullptr, maps);
        std::uint32_t marker = 0xC0FFEE;
        archive.get_stream()->serialise_value(marker);
        vx_array<std::uint8_t> out;
        ASSERT_TRUE(archive.copy_output(out));
        bytes.assign(out.data(), out.data() + out.size());
    }
    c_scene_vehicle_body body(1);
    // A burning voxel set before the read. It must be gone afterwards, although the data holds
    // fires of its own.
    body.fires.burning_voxels.push_back(vx_vec3i(3, 3, 3));
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(bytes));
    serialise_body_fire_maps(body, {nullptr, nullptr, serialise_flags_full}, archive, nullptr);
    std::uint32_t marker = 0;
    archive.get_stream()->serialise_value(marker);
    // The fires are dropped, but their bytes must still be consumed exactly, or whatever follows
    // in the stream would be misread.
    EXPECT_EQ(marker, 0xC0FFEEu);
    EXPECT_FALSE(archive.overrun());
    EXPECT_TRUE(body.fires.burning_voxels.empty());

    // Without the run-time bit nothing is read.
    vx_archive configuration(e_archive_mode::binary, false);
    ASSERT_TRUE(configuration.load_input(bytes));
    // Flags of 1 lack the run-time bit, so the stream position must not move even though fire data
    // is waiting.
    serialise_body_fire_maps(body, {nullptr, nullptr, 1}, configuration, nullptr);
    EXPECT_EQ(configuration.get_stream()->bytes_left(), bytes.size());
}

TEST(FluidIslandChild, HoldsItsContentsOnlyWithRunTimeState)
{
    c_vehicle_fluid_network network;
    network.contents.temp = 55.0f;
    // Covers the run-time bit missing (1), alone (4) and combined with another bit (5).
    for (const std::uint32_t flags : {1u, 4u, 5u})
    {
        SCOPED_TRACE(flags);
        vx_archive archive(e_archive_mode::xml, true);
        serialise_child_f_island({nullptr, nullptr, flags}, archive, archive.root(), "f_island_0", network);
        vx_array<std::uint8_t> out;
        ASSERT_TRUE(archive.copy_output(out));
        // The bit worth 4 alone decides whether the child element and the volume inside it are
        // written.
        const bool expected = (flags & 4u) != 0;
        EXPECT_EQ(text_of(out).find("<f_island_0>") != std::string::npos, expected) << text_of(out);
        EXPECT_EQ(text_of(out).find("<volume") != std::string::npos, expected) << text_of(out);

        vx_archive binary(e_archive_mode::binary, true);
        serialise_child_f_island({nullptr, nullptr, flags}, binary, binary.root(), "f_island_0", network);
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(binary.copy_output(bytes));
        // In binary no name marks a missing child, so nothing at all may be written without the
        // bit.
        EXPECT_EQ(bytes.size() > 0, expected);
    }
}

TEST(VehicleNetworkSet, FreeDeletesEveryNetworkAndLeavesTheSetReusable)
{
    c_vehicle_network_set set;
    // Belongs to the test and not to the set. It has to outlast the freeing, because the next
    // round adds it to a new network.
    c_vehicle_electric_slot port;
    // Filling and freeing twice makes sure that the first free leaves lists which can take new
    // networks.
    for (int round = 0; round < 2; ++round)
    {
        // A null entry in the slots, which freeing has to get past.
        set.fluid_networks.emplace_back(vx_make_owned<c_vehicle_fluid_network>())->slots.push_back(nullptr);
        set.torque_networks.emplace_back(vx_make_owned<c_vehicle_torque_network>());
        set.electric_networks.emplace_back(vx_make_owned<c_vehicle_link_network>())->add_slot(&port);
        set.rope_networks.emplace_back(vx_make_owned<c_vehicle_link_network>());
        set.third_networks.emplace_back(vx_make_owned<c_vehicle_link_network>());
        vehicle_list_set_free(set);
        EXPECT_TRUE(set.fluid_networks.empty());
        EXPECT_TRUE(set.torque_networks.empty());
        EXPECT_TRUE(set.electric_networks.empty());
        EXPECT_TRUE(set.rope_networks.empty());
        EXPECT_TRUE(set.third_networks.empty());
    }
}

} // namespace
