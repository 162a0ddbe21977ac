// The fire part of a body's run-time state in both archive forms, its keys and omissions, and
// malformed input.

#include "engine/core/vx_log_output.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"
#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/bodies/tests/body_test_support.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using body_test::line_log;

// The archive's second argument chooses the direction: true writes, false reads. The same
// serialise call does both, which is why even writing takes a non-const reference.
std::string write_xml(c_vehicle_body_fires& fires)
{
    vx_archive archive(e_archive_mode::xml, true);
    vx_xml_node* body = archive.get_document()->append_element(archive.root(), "body");
    fires.serialise(archive, body, nullptr, 1);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The ASSERT macros return from the function they stand in, so this helper must return void. A
// failure here leaves only the helper, and the calling test runs on.
void read_xml(c_vehicle_body_fires& fires, const std::string& text, line_log* log = nullptr)
{
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    vx_xml_node* body = vx_xml_document::first_child(archive.root(), "body");
    ASSERT_NE(body, nullptr);
    // The reading helpers pass 7 as the body's number and the writing ones pass 1; the tests look
    // for "vehicle body 7" in the logged line.
    fires.serialise(archive, body, log, 7);
}

std::vector<std::uint8_t> write_binary(c_vehicle_body_fires& fires)
{
    vx_archive archive(e_archive_mode::binary, true);
    // The binary form has no element tree, so there is no parent node to pass.
    fires.serialise(archive, nullptr, nullptr, 1);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.size());
}

void read_binary(c_vehicle_body_fires& fires, const std::vector<std::uint8_t>& bytes, line_log* log = nullptr)
{
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    fires.serialise(archive, nullptr, log, 7);
}

// Every cell of a map as (position, node kinds, timers, active flags), in tree order.
using node_row = std::tuple<std::int32_t, std::uint32_t, bool>;
using cell_row = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::vector<node_row>>;

// The rows hold copied values, so two maps can be compared though their cells are separate
// objects. Order counts too: the same cells in another order, or a cell's nodes in another order,
// compare as different.
std::vector<cell_row> rows_of(const c_vehicle_fire_map& map)
{
    vx_ring_array<c_vehicle_fire_cell*> cells;
    map.all_cells(cells);
    std::vector<cell_row> rows;
    for (const c_vehicle_fire_cell* cell : cells)
    {
        std::vector<node_row> nodes;
        for (const auto& node : cell->nodes)
        {
            // Each node points back to its cell, and reading has to restore that link. It is
            // checked here because every comparison passes through this function.
            EXPECT_EQ(node->cell, cell);
            nodes.emplace_back(node->type, node->timer, node->active);
        }
        rows.emplace_back(cell->pos.x, cell->pos.y, cell->pos.z, nodes);
    }
    return rows;
}

// Outer map: three cells, one with two nodes; compartment 0 burns, compartment 1 does not.
void make_burning(c_vehicle_body_fires& fires)
{
    c_vehicle_compartment_set compartments;
    fires.resize_compartments(2);
    // Voxel (-3, 4, 5) is assigned to compartment 0, so the two fires lit there below enter that
    // compartment's map as well as the outer one. The map has to be sized and the voxel assigned
    // before anything is lit.
    compartments.voxel_compartment_map.insert(vx_make_owned<std::int32_t>(0), {-3, 4, 5});
    fires.ignite_surface(compartments, {0, 0, 0}, 0);
    fires.ignite_surface(compartments, {-3, 4, 5}, 2);
    fires.ignite_surface(compartments, {-3, 4, 5}, 57);
    fires.ignite_surface(compartments, {255, -255, 17}, 31);
    // One node resting with its timer run out, one part-way.
    c_vehicle_fire_cell* cell = fires.outer_map.find({255, -255, 17});
    cell->nodes.at(0)->timer = 300;
    cell->nodes.at(0)->active = false;
    fires.outer_map.find({-3, 4, 5})->nodes.at(1)->timer = 123;
    // The flag was changed directly on the node, so the active list is rebuilt from the maps. It
    // ends with 5 nodes: 3 of the 4 in the outer map, as one rests, and 2 in compartment 0.
    fires.active_nodes.destroy();
    fires.outer_map.collect_active_nodes(fires.active_nodes);
    fires.compartment_maps.at(0)->collect_active_nodes(fires.active_nodes);
}

void expect_same(const c_vehicle_body_fires& a, const c_vehicle_body_fires& b)
{
    EXPECT_EQ(rows_of(a.outer_map), rows_of(b.outer_map));
    // This has to be fatal, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ(a.compartment_maps.size(), b.compartment_maps.size());
    for (std::uint32_t i = 0; i < a.compartment_maps.size(); ++i)
    {
        EXPECT_EQ(rows_of(*a.compartment_maps.at(i)), rows_of(*b.compartment_maps.at(i)));
    }
    EXPECT_EQ(a.active_nodes.size(), b.active_nodes.size());
    // The effects are checked only on the body that was read: it must have one entry for each
    // compartment map, just as after resize_compartments.
    EXPECT_EQ(b.compartment_effects.size(), b.compartment_maps.size());
}

TEST(VehicleFireFormat, RoundTripsInXml)
{
    c_vehicle_body_fires written;
    make_burning(written);
    const std::string text = write_xml(written);
    c_vehicle_body_fires read;
    read_xml(read, text);
    expect_same(written, read);
    EXPECT_EQ(read.active_nodes.size(), 5u);
    // Writing the read state again must give the same text, which also catches a difference that
    // the row comparison does not look at, such as the order of attributes.
    EXPECT_EQ(write_xml(read), text);
}

TEST(VehicleFireFormat, RoundTripsInBinary)
{
    c_vehicle_body_fires written;
    make_burning(written);
    const std::vector<std::uint8_t> bytes = write_binary(written);
    c_vehicle_body_fires read;
    read_binary(read, bytes);
    expect_same(written, read);
    EXPECT_EQ(write_binary(read), bytes);
}

TEST(VehicleFireFormat, XmlKeysAndOmissions)
{
    c_vehicle_body_fires quiet;
    // With no fires and no compartments the outer element is left out altogether, while the
    // compartment element is still written, empty and without a size.
    const std::string none = write_xml(quiet);
    EXPECT_EQ(none.find("outer_compartment_fires"), std::string::npos);
    EXPECT_NE(none.find("<compartment_fires/>"), std::string::npos) << none;

    quiet.resize_compartments(2);
    const std::string two = write_xml(quiet);
    EXPECT_NE(two.find("<compartment_fires size=\"2\">"), std::string::npos) << two;
    EXPECT_EQ(two.find("<f>"), std::string::npos) << "empty maps leave their inner element out";

    c_vehicle_body_fires burning;
    make_burning(burning);
    const std::string text = write_xml(burning);
    EXPECT_NE(text.find("<outer_compartment_fires count=\"3\">"), std::string::npos) << text;
    // Cells are numbered from 0 in their element names, so three cells end at active_fire2.
    EXPECT_NE(text.find("active_fire2"), std::string::npos);
    EXPECT_EQ(text.find("active_fire3"), std::string::npos);
    // Kind 0, timer 0, active: only "active" is written; the origin has no "pos".
    // The origin comes last in the tree's order.
    EXPECT_NE(text.find("<active_fire2>\n\t\t\t<nodes>\n\t\t\t\t<f "
                        "active=\"true\"/>\n\t\t\t</nodes>\n\t\t</active_fire2>"),
              std::string::npos)
        << text;
    // This node is at rest, and false is expressed by leaving "active" out. A bare <f/> therefore
    // stands for kind 0, timer 0, not active.
    EXPECT_NE(text.find("<f type=\"31\" timer=\"300\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<pos x=\"255\" y=\"-255\" z=\"17\"/>"), std::string::npos) << text;
}

struct malformed_case
{
    const char* name;
    // The text placed inside the body element. The mark "@60" in it is replaced by sixty generated
    // nodes before reading.
    const char* outer;
    // Outer cells and nodes read, lines logged.
    std::uint32_t cells;
    std::uint32_t nodes;
    // The number of compartment maps after reading. The number of logged lines is not part of a
    // case, as the test expects exactly one in each.
    std::uint32_t compartments;
};

// The kinds run from 0 to count - 1, so no kind repeats within the generated list itself.
std::string node_list(std::uint32_t count)
{
    std::string nodes;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        nodes += "<f type=\"" + std::to_string(i) + "\"/>";
    }
    return nodes;
}

class VehicleFireFormatMalformed : public ::testing::TestWithParam<malformed_case>
{
};

TEST_P(VehicleFireFormatMalformed, BadItemsAreDroppedAndLoggedOnce)
{
    const malformed_case& c = GetParam();
    std::string outer = c.outer;
    const std::string::size_type many = outer.find("@60");
    if (many != std::string::npos)
    {
        outer.replace(many, 3, node_list(60));
    }
    const std::string text = "<body>" + outer + "</body>";
    c_vehicle_body_fires fires;
    line_log log;
    read_xml(fires, text, &log);
    EXPECT_EQ(fires.outer_map.cell_count(), c.cells);
    std::uint32_t nodes = 0;
    for (const cell_row& row : rows_of(fires.outer_map))
    {
        nodes += static_cast<std::uint32_t>(std::get<3>(row).size());
    }
    EXPECT_EQ(nodes, c.nodes);
    EXPECT_EQ(fires.compartment_maps.size(), c.compartments);
    // However many items a block loses, the body logs a single line. The sixty-node case drops
    // three and still has one.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines.at(0).find("vehicle body 7"), std::string::npos) << log.lines.at(0);
}

// A bad item costs only itself: the cell at x = 600 goes and its neighbour at y = -2 stays. Of two
// cells at z = 4 one is kept with its single node, so their nodes are not merged. The sixty kinds
// plus a second kind 3 make 61 nodes, of which 58 remain. A size of 1 with two maps present keeps
// the first, empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleFireFormatMalformed,
    ::testing::Values(
        malformed_case{
            "CoordinateOf600",
            "<outer_compartment_fires count=\"2\"><active_fire0><nodes><f/></nodes><pos x=\"600\"/>"
            "</active_fire0><active_fire1><nodes><f/></nodes><pos y=\"-2\"/></active_fire1>"
            "</outer_compartment_fires>",
            1, 1, 0},
        malformed_case{
            "RepeatedCell",
            "<outer_compartment_fires count=\"2\"><active_fire0><nodes><f type=\"1\"/></nodes>"
            "<pos z=\"4\"/></active_fire0><active_fire1><nodes><f type=\"2\"/></nodes><pos z=\"4\"/>"
            "</active_fire1></outer_compartment_fires>",
            1, 1, 0},
        malformed_case{"SixtyNodesInOneCell",
                       "<outer_compartment_fires count=\"1\"><active_fire0><nodes>@60<f type=\"3\"/></nodes>"
                       "</active_fire0></outer_compartment_fires>",
                       1, 58, 0},
        malformed_case{"ExtraF",
                       "<compartment_fires size=\"1\"><f/><f><f count=\"1\"><active_fire0><nodes><f/></nodes>"
                       "</active_fire0></f></f></compartment_fires>",
                       0, 0, 1}),
    [](const ::testing::TestParamInfo<malformed_case>& info) { return info.param.name; });

// A compartment map count that is no count reads no map and says so, with the maps present (not
// the count claimed) as the extra ones.
TEST(VehicleFireFormat, AMapCountThatIsNoCountIsNamedOnItsLine)
{
    struct size_case
    {
        const char* size;
        const char* named;
    };
    // 32768 is the largest count allowed, so 32769 is the first one past it. The others are the
    // largest unsigned and signed 32-bit values, a negative number and plain text; each must be
    // quoted in the log as it was written.
    for (const size_case& c : {size_case{"4294967295", "\"4294967295\""}, size_case{"-1", "\"-1\""},
                               size_case{"2147483647", "\"2147483647\""}, size_case{"32769", "\"32769\""},
                               size_case{"x", "\"x\""}})
    {
        SCOPED_TRACE(c.size);
        c_vehicle_body_fires fires;
        line_log log;
        read_xml(fires,
                 std::string("<body><compartment_fires size=\"") + c.size +
                     "\"><f/><f><f count=\"1\"><active_fire0><nodes><f/></nodes></active_fire0></f></f>"
                     "</compartment_fires></body>",
                 &log);
        // A bad count is not cut down to the nearest allowed one: no map is read, and both <f>
        // elements present are reported as extra.
        EXPECT_EQ(fires.compartment_maps.size(), 0u);
        ASSERT_EQ(log.lines.size(), 1u);
        const std::string& line = log.lines.at(0);
        EXPECT_NE(line.find("vehicle body 7"), std::string::npos) << line;
        EXPECT_NE(line.find("2 extra maps"), std::string::npos) << line;
        EXPECT_NE(
            line.find(std::string("fire map count ") + c.named + " is not a whole number from 0 to 32768"),
            std::string::npos)
            << line;
    }
}

TEST(VehicleFireFormat, AHugeCountOnAShortBlockReadsWhatIsThere)
{
    c_vehicle_body_fires written;
    make_burning(written);
    std::vector<std::uint8_t> bytes = write_binary(written);
    // The outer count, then cut the block after the first cell.
    const std::uint32_t huge = 0xFFFFFFFFu;
    // The block opens with the outer cell count in 4 bytes, so this overwrites the count alone and
    // leaves the cells as they were.
    std::memcpy(bytes.data(), &huge, 4);
    // A cell takes 2 bytes for its node count, 9 for each node and 12 for its position. 27 bytes
    // thus hold the count and one cell of one node, and 10 bytes end inside the first node. A cell
    // without nodes takes 14, so 27 bytes allow at most one cell and 10 bytes none.
    for (const std::size_t keep : {bytes.size() - 2, std::size_t{4 + 2 + 9 + 12}, std::size_t{10}})
    {
        SCOPED_TRACE(keep);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        c_vehicle_body_fires read;
        line_log log;
        read_binary(read, cut, &log);
        // Whatever follows is read as cells, never more than the bytes can hold.
        EXPECT_LE(read.outer_map.cell_count(), keep / 14);
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST(VehicleFireFormat, BinaryCellsOutsideTheGridOrRepeatedAreDropped)
{
    // count 3; cells of one node each at (0, 0, 0), (0, 0, 0) and (-300, 0, 0); no compartments.
    std::vector<std::uint8_t> bytes;
    // Values are appended as raw bytes with no padding between them, so the order and width of the
    // calls below are the format itself.
    auto put = [&](const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    const std::uint32_t count = 3;
    put(&count, 4);
    // The second cell repeats the origin and the third lies outside the grid, so only the first
    // can stay.
    for (const std::int32_t x : {0, 0, -300})
    {
        const std::uint16_t nodes = 1;
        const std::int32_t type = 4;
        const std::uint32_t timer = 9;
        const std::uint8_t active = 1;
        const std::int32_t zero = 0;
        // The node count and nodes come before the position, so a reader has passed a cell's nodes
        // by the time it learns that the cell must be dropped. It still has to consume all 27
        // bytes to find the next one.
        put(&nodes, 2);
        put(&type, 4);
        put(&timer, 4);
        put(&active, 1);
        put(&x, 4);
        put(&zero, 4);
        put(&zero, 4);
    }
    const std::uint16_t maps = 0;
    put(&maps, 2);
    c_vehicle_body_fires read;
    line_log log;
    read_binary(read, bytes, &log);
    EXPECT_EQ(read.outer_map.cell_count(), 1u);
    // All three nodes are marked active, so a count of 1 shows that the nodes of dropped cells did
    // not stay in the active list.
    EXPECT_EQ(read.active_nodes.size(), 1u);
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace
