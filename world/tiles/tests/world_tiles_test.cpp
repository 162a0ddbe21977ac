/*
 * Exercises the tile grid and its helpers with GoogleTest, from reading tile definitions to
 * answering peers that ask for a tile's state. Definitions come either from XML files listed under
 * rom/data/tiles or from text parsed in place; adding one to a c_world_tiles fills a tile record,
 * and the tests then compare that record with the object registry, the path graph and counting
 * callbacks. Table-driven suites keep inputs and expected results together in one row struct. The
 * state request tests share a fixture whose tile must be activated before a queued request is
 * answered. Grids are locals or fixture members, so no tile carries over between tests.
 */
#include "engine/core/folders.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/serialise/vx_xml_document.h"
#include "net/messages/byte_array_delta.h"
#include "tile_folder.h"
#include "tile_test_support.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/objects/c_object_registry.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{

using tile_test::recording_log;

// Attributes and content are pasted into the XML unescaped, so both must already be well-formed.
// On a parse failure the definition is left untouched and false is returned, which callers must
// check before using it.
bool read_tile_text(c_scene_tile_definition& definition, const std::string& attributes,
                    const std::string& content)
{
    vx_xml_document document(false);
    if (!document.parse_text("<definition " + attributes + ">" + content + "</definition>"))
    {
        return false;
    }
    serialise_child_definition(document, document.root(), definition);
    return true;
}

using TileCatalogue = tile_folder;

TEST_F(TileCatalogue, ReadsTheTilesInListingOrder)
{
    put_rom("data/tiles/broken.xml", std::string_view("<definition is_island=\"true\"><meshes>"));
    // The link's target does not exist, so the directory listing shows the name but opening it
    // fails. This overload of create_symlink throws if the link is already there or its folder is
    // missing.
    std::filesystem::create_symlink("nowhere.xml", "rom/data/tiles/dangling.xml");
    recording_log log;
    c_world_tiles grid;
    grid.load_tile_catalogue(file_lock, true, &log, nullptr);

    // The expected paths come from the same directory listing, not from a fixed list, so the test
    // checks the order and keeps working when tile files are added to the folder.
    vx_ring_array<c_file_directory_entry> listed;
    list_directory(file_lock, vx_string("rom/data/tiles/"), listed, vx_string("xml"), false);
    std::vector<std::string> expected;
    for (const auto& entry : listed)
    {
        // Keeps what follows the last slash. Without a slash rfind gives npos, and npos + 1 wraps
        // to 0, so the whole name is kept. The catalogue's paths start at data/, without the rom/
        // folder, hence the prefix added below.
        const std::string name(entry.path.view().substr(entry.path.view().rfind('/') + 1));
        if (name != "dangling.xml")
        {
            expected.push_back("data/tiles/" + name);
        }
    }
    std::vector<std::string> paths;
    for (const auto& entry : grid.catalogue)
    {
        paths.push_back(std::string(entry->path.view()));
    }
    EXPECT_EQ(paths, expected);

    // The unparsable file leaves an empty entry; the unreadable one none; one line names both.
    c_scene_tile_definition* broken = grid.find_tile_definition("data/tiles/broken.xml");
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->is_island);
    EXPECT_EQ(grid.find_catalogue_entry("data/tiles/dangling.xml"), nullptr);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), '\n'), 1) << log.lines;
    // Both planted files are listed but neither is read whole, so with 12 files listed the line
    // would begin "10 of 12 read whole; 2 refused".
    EXPECT_TRUE(log.lines.starts_with("Tile files: " + std::to_string(listed.size() - 2) + " of " +
                                      std::to_string(listed.size()) + " read whole; 2 refused: "))
        << log.lines;
    EXPECT_NE(log.lines.find("data/tiles/broken.xml (does not parse; its entry is empty)"),
              std::string::npos);
    EXPECT_NE(log.lines.find("data/tiles/dangling.xml (cannot be read; skipped)"), std::string::npos);

    c_scene_tile_definition* island = grid.find_tile_definition("data/tiles/island12.xml");
    ASSERT_NE(island, nullptr);
    EXPECT_TRUE(island->is_island);
    EXPECT_EQ(island->meshes.at(0)->index, 1);
    // The lookup needs the full path with its extension; a bare tile name finds nothing.
    EXPECT_EQ(grid.find_tile_definition("data/tiles/island12"), nullptr);
    // Headless: no map geometry.
    EXPECT_FALSE(grid.find_catalogue_entry("data/tiles/island12.xml")->map_geometry[0].object != nullptr);
}

TEST_F(TileCatalogue, Island12AddedAtTheOrigin)
{
    c_world_tiles grid;
    grid.load_tile_catalogue(file_lock, true, nullptr, nullptr);
    c_object_registry objects;
    c_path_graph rails;
    tile_add_context context;
    context.objects = &objects;
    context.rails = &rails;
    c_pseudo_data_tile* tile = grid.add_tile_by_name(context, 0, 0, "data/tiles/island12.xml", true);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->file_name, vx_string("data/tiles/island12.xml"));
    ASSERT_EQ(tile->spawn_points.size(), 2u);
    EXPECT_EQ(tile->spawn_points.at(0).kind, 6u);
    ASSERT_EQ(tile->named_points.size(), 1u);
    EXPECT_EQ(tile->named_points.at(0).name, vx_string("Marlin Key"));
    ASSERT_EQ(tile->trade_points.size(), 1u);
    EXPECT_EQ(tile->trade_points.at(0).rate, 1.0f);
    ASSERT_EQ(grid.island_anchors.size(), 1u);
    EXPECT_EQ(grid.island_anchors.at(0).sea_floor_height, -8.5f);
    ASSERT_EQ(tile->purchase_areas.size(), 2u);
    EXPECT_EQ(tile->purchase_areas.at(0).area_id, vx_string("workbench_area"));
    EXPECT_EQ(tile->purchase_areas.at(1).area_id, vx_string("dock_area"));
    // Three tracks; the first "track_east" was renamed, so the west track joins the third, and the
    // third's link to a missing id is gone.
    ASSERT_EQ(rails.nodes.size(), 3u);
    // Self and repeated edges are not stored, so with three nodes the two edges at node 0 lead to
    // both others. The single edge at node 2 is the far end of one of those.
    EXPECT_EQ(rails.nodes.at(0).edges.size(), 2u);
    EXPECT_EQ(rails.nodes.at(2).edges.size(), 1u);
    EXPECT_EQ(grid.find_tile(make_tile_key(0, 0)), tile);
    // A path that is not in the catalogue gives null and must leave the grid as it was, so the
    // tile count below is still 1.
    EXPECT_EQ(grid.add_tile_by_name(context, 1, 0, "data/tiles/missing.xml", true), nullptr);
    EXPECT_EQ(grid.tiles.size(), 1u);
}

// One row of the TileAdd table: the inputs first, then the results. Rows are filled by position
// and may stop early, leaving the rest at these defaults. A field inserted in the middle shifts
// the later values, and since 0, 1 and false convert both ways the rows can still compile.
struct add_case
{
    const char* name;
    std::string attributes;
    std::string content;
    bool new_world = true;
    bool unlock_all = false;
    // Makes has_volcano answer true from the start, as for a loaded world that already holds its
    // volcano.
    bool volcano_present = false;
    // What the record and the world got.
    std::vector<std::uint32_t> spawn_kinds{};
    std::vector<std::uint32_t> spawn_values{};
    std::uint32_t named = 0;
    std::uint32_t trade = 0;
    std::uint32_t anchors = 0;
    bool purchased = false;
    std::uint32_t object_records = 0;
    std::uint32_t volcanoes_added = 0;
    std::uint32_t rocks = 0;
    std::uint32_t purchase_areas = 0;
    // Counts edge ends, not joins: one join between two tracks is stored in both nodes and counts
    // as 2.
    std::uint32_t edges = 0;
};

class TileAdd : public ::testing::TestWithParam<add_case>
{
};

// Adds one parsed definition at cell (3, -2) and compares everything it produced with the row.
// Volcanoes and rocks are handed to callbacks, so local counters stand for the world. The
// callbacks hold those locals by reference and are usable only while this test body runs.
TEST_P(TileAdd, FillsTheRecord)
{
    const add_case& c = GetParam();
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_tile_text(definition, c.attributes, c.content));
    c_world_tiles grid;
    c_object_registry objects;
    c_path_graph rails;
    std::uint32_t volcanoes = 0;
    std::uint32_t rocks = 0;
    tile_add_context context;
    context.objects = &objects;
    context.rails = &rails;
    // Turns true for a nonzero key once a volcano has been added, so a second query during the
    // same add sees the first one's effect.
    context.has_volcano = [&](std::uint64_t key) { return c.volcano_present || (volcanoes > 0 && key != 0); };
    context.add_volcano = [&](std::uint64_t, const c_scene_object_volcano_marker&, const vx_mat4d&)
    { ++volcanoes; };
    context.add_mineral_rock = [&](const vx_mat4d&, std::int32_t) { ++rocks; };
    context.unlock_all_islands = c.unlock_all;
    c_pseudo_data_tile* tile = grid.add_tile(context, 3, -2, "data/tiles/t.xml", &definition, c.new_world);
    ASSERT_NE(tile, nullptr);

    // Kinds and values are gathered into plain vectors so that order and length are compared
    // together, and a mismatch prints both lists.
    std::vector<std::uint32_t> kinds;
    std::vector<std::uint32_t> values;
    for (const auto& point : tile->spawn_points)
    {
        kinds.push_back(point.kind);
        values.push_back(point.value);
    }
    EXPECT_EQ(kinds, c.spawn_kinds);
    EXPECT_EQ(values, c.spawn_values);
    EXPECT_EQ(tile->named_points.size(), c.named);
    EXPECT_EQ(tile->trade_points.size(), c.trade);
    EXPECT_EQ(grid.island_anchors.size(), c.anchors);
    EXPECT_EQ(tile->purchased, c.purchased);
    EXPECT_EQ(objects.object_counter(), c.object_records);
    EXPECT_EQ(volcanoes, c.volcanoes_added);
    EXPECT_EQ(rocks, c.rocks);
    EXPECT_EQ(tile->purchase_areas.size(), c.purchase_areas);
    std::uint32_t edges = 0;
    for (const auto& node : rails.nodes)
    {
        edges += node.edges.size();
    }
    EXPECT_EQ(edges, c.edges);
}

// Five markers lead to two spawn points, one named point and one trade point. That is four
// entries, so at least one marker adds to none of these lists. The spawn points are expected with
// kinds 6, 5 and values 0, 1, in that order.
const std::string markers = "<tile_markers>"
                            "<markers marker_type=\"5\"/>"
                            "<markers marker_type=\"9\" loot_type=\"1\"/>"
                            "<markers marker_type=\"12\"/>"
                            "<markers marker_type=\"13\" string_data=\"Cove\"/>"
                            "<markers marker_type=\"14\" fluid_type=\"2\"/>"
                            "</tile_markers>";
// Used by three rows. A new world ends with 1 object record, 1 volcano and 1 rock, although there
// are two dynamic markers. A loaded world gets no new object or rock, and a volcano only when
// has_volcano finds none.
const std::string dynamic =
    "<dynamic_markers><dynamic_marker item_type=\"60\"/><dynamic_marker item_type=\"3\"/>"
    "</dynamic_markers><volcano_markers><volcano/></volcano_markers>"
    "<mineral_rocks><rock/></mineral_rocks>";
// Three interactables target the same edit area, yet one purchase area is expected, so repeats
// must not add another.
const std::string purchase = "<edit_areas><edit_area id=\"bench\"/></edit_areas><interactables>"
                             "<interactable target_object_id=\"bench\" interact_type=\"1\"/>"
                             "<interactable target_object_id=\"bench\" interact_type=\"2\"/>"
                             "<interactable target_object_id=\"bench\" interact_type=\"2\"/></interactables>";
// Of the four links, one points at its own track and three describe the same join between a and b,
// seen from either side. One join remains, giving the 2 edge ends expected in the row.
const std::string tracks =
    "<train_tracks><track id=\"a\"><links><link id=\"a\"/><link id=\"b\"/><link id=\"b\"/>"
    "</links></track><track id=\"b\"><links><link id=\"a\"/></links></track></train_tracks>";

// GoogleTest builds the test names from the name field, so each must be unique within the suite
// and use only letters, digits and underscores. LockedWithoutTheSetting lists no results at all:
// every expectation is the default of zero, empty or false.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileAdd,
    ::testing::Values(
        add_case{"Markers", "", markers, true, false, false, {6, 5}, {0, 1}, 1, 1},
        add_case{"IslandAnchor", "is_island=\"true\"", "", true, false, false, {}, {}, 0, 0, 1},
        add_case{"Unlocked", "is_purchasable=\"true\"", "", true, true, false, {}, {}, 0, 0, 0, true},
        add_case{"LockedWithoutTheSetting", "is_purchasable=\"true\"", "", true, false, false},
        add_case{"NewWorld", "", dynamic, true, false, false, {}, {}, 0, 0, 0, false, 1, 1, 1},
        add_case{"LoadedWorldAddsAMissingVolcano",
                 "",
                 dynamic,
                 false,
                 false,
                 false,
                 {},
                 {},
                 0,
                 0,
                 0,
                 false,
                 0,
                 1,
                 0},
        add_case{
            "LoadedWorldKeepsItsVolcano", "", dynamic, false, false, true, {}, {}, 0, 0, 0, false, 0, 0, 0},
        add_case{"PurchaseArea", "", purchase, true, false, false, {}, {}, 0, 0, 0, false, 0, 0, 0, 1},
        // a-b once in each node: self and repeated links are ignored.
        add_case{"Tracks", "", tracks, true, false, false, {}, {}, 0, 0, 0, false, 0, 0, 0, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct extent_case
{
    const char* name;
    std::int32_t x;
    std::int32_t z;
    bool created;
};

class TileGridExtent : public ::testing::TestWithParam<extent_case>
{
};

// Cell (4, 4) is taken first so that the Occupied row collides with it. A refused create must
// return null, leave the count at 1 and keep the earlier tile reachable under its key.
TEST_P(TileGridExtent, RefusesCellsOutsideOrTaken)
{
    c_world_tiles grid;
    c_pseudo_data_tile* taken = grid.create_tile(4, 4);
    ASSERT_NE(taken, nullptr);
    const extent_case& c = GetParam();
    c_pseudo_data_tile* tile = grid.create_tile(c.x, c.z);
    EXPECT_EQ(tile != nullptr, c.created);
    EXPECT_EQ(grid.tiles.size(), c.created ? 2u : 1u);
    EXPECT_EQ(grid.find_tile(make_tile_key(4, 4)), taken);
    if (tile != nullptr)
    {
        EXPECT_EQ(grid.find_tile(make_tile_key(c.x, c.z)), tile);
        // A tile created without a definition starts with this sea floor height.
        EXPECT_EQ(tile->sea_floor_height, -6.0f);
    }
}

// The rows pin both ends of the range: -128 and 127 are accepted on either axis, while 128 and
// -129 are refused along x.
INSTANTIATE_TEST_SUITE_P(Cases, TileGridExtent,
                         ::testing::Values(extent_case{"Corner", 127, 127, true},
                                           extent_case{"LowCorner", -128, -128, true},
                                           extent_case{"PastEast", 128, 0, false},
                                           extent_case{"PastWest", -129, 5, false},
                                           extent_case{"Occupied", 4, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct position_case
{
    const char* name;
    double x;
    bool found_origin;
    bool found_east;
};

class TileAtPosition : public ::testing::TestWithParam<position_case>
{
};

TEST_P(TileAtPosition, RoundsToTheCell)
{
    c_world_tiles grid;
    c_pseudo_data_tile* origin = grid.create_tile(0, 0);
    c_pseudo_data_tile* east = grid.create_tile(1, 0);
    const position_case& c = GetParam();
    c_pseudo_data_tile* found = grid.find_tile_at_position({c.x, 0.0, 0.0});
    EXPECT_EQ(found == origin, c.found_origin);
    EXPECT_EQ(found == east, c.found_east);
}

// Converting NaN, infinity or a value beyond the integer's range is undefined in C++, so the last
// three rows must be turned down before any cell number is formed.
INSTANTIATE_TEST_SUITE_P(Cases, TileAtPosition,
                         ::testing::Values(position_case{"JustInside", 499.9, true, false},
                                           position_case{"Edge", 500.0, false, true},
                                           position_case{"NaN", std::nan(""), false, false},
                                           position_case{"Infinite", std::numeric_limits<double>::infinity(),
                                                         false, false},
                                           position_case{"Beyond32Bits", 1e15, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A negative cell is written as n and its magnitude, padded with zeros to at least four digits:
// -12 becomes n0012. Longer numbers are kept whole, as 12345 shows.
TEST(TileStatePath, FormatsBothCells)
{
    EXPECT_EQ(tile_state_file_path(3, -12), vx_string("working_server/tiles/tile_0003_n0012.bin"));
    EXPECT_EQ(tile_state_file_path(-140, 7), vx_string("working_server/tiles/tile_n0140_0007.bin"));
    EXPECT_EQ(tile_state_file_path(0, 0), vx_string("working_server/tiles/tile_0000_0000.bin"));
    EXPECT_EQ(tile_state_file_path(12345, -5), vx_string("working_server/tiles/tile_12345_n0005.bin"));
    // The magnitude 2147483648 does not fit a signed 32-bit integer, so negating the cell in that
    // type would overflow; the path needs a wider or unsigned value.
    EXPECT_EQ(tile_state_file_path(INT32_MIN, 12345),
              vx_string("working_server/tiles/tile_n2147483648_12345.bin"));
    c_pseudo_data_tile tile(-1, 0);
    EXPECT_EQ(tile.get_state_file_path(), vx_string("working_server/tiles/tile_n0001_0000.bin"));
}

// The x cell fills the low 32 bits and z the high 32. For (-3, 7) the low half is fffffffd and the
// high half 00000007. Sign-extending x to 64 bits before combining would set the whole high half
// and lose the 7.
TEST(TileKey, PacksSignedCells)
{
    const std::uint64_t key = make_tile_key(-3, 7);
    EXPECT_EQ(key, 0x00000007fffffffdull);
    EXPECT_EQ(tile_key_x(key), -3);
    EXPECT_EQ(tile_key_z(key), 7);
}

// The list owns its records through pointers, so growing it moves the pointers and not the
// records. References returned earlier, such as a, therefore stay usable. Only the find-or-add
// call creates a record; plain find gives null for an unknown key.
TEST(TileInventory, FoundOrAddedWithItsStartValues)
{
    vx_ring_array<vx_owned_ptr<tile_inventory>> list;
    tile_inventory& a = tile_inventory_find_or_add(list, 5);
    EXPECT_EQ(a.item_count, 100u);
    EXPECT_EQ(a.capacity, 500.0f);
    EXPECT_EQ(a.rate, 200.0f);
    // Records keep their address as the list grows.
    for (std::uint64_t k = 6; k < 100; ++k)
    {
        tile_inventory_find_or_add(list, k);
    }
    EXPECT_EQ(&tile_inventory_find_or_add(list, 5), &a);
    EXPECT_EQ(tile_inventory_find(list, 1000), nullptr);
}

// The points are 3 apart in x and 4 in z, so the length is 5 and the direction from a is (0.6, 0,
// 0.8); the end stored at b has it negated. Of the first four calls only one adds an edge: the
// others repeat it, join a node to itself or name a node that does not exist.
TEST(PathGraph, AddEdgeStoresBothEnds)
{
    c_path_graph graph;
    const std::uint32_t a = graph.add_node({0.0, 0.0, 0.0});
    const std::uint32_t b = graph.add_node({3.0, 0.0, 4.0});
    const std::uint32_t c = graph.add_node({3.0, 0.0, 4.0});
    // The value returned by add_node is the index into nodes, which differs from the stored id:
    // the second node has id 2.
    EXPECT_EQ(graph.nodes.at(b).id, 2u);
    graph.add_edge(a, b);
    graph.add_edge(a, b);
    graph.add_edge(a, a);
    graph.add_edge(a, 99);
    ASSERT_EQ(graph.nodes.at(a).edges.size(), 1u);
    ASSERT_EQ(graph.nodes.at(b).edges.size(), 1u);
    EXPECT_FLOAT_EQ(graph.nodes.at(a).edges.at(0).length, 5.0f);
    EXPECT_FLOAT_EQ(graph.nodes.at(a).edges.at(0).direction.x, 0.6f);
    EXPECT_FLOAT_EQ(graph.nodes.at(b).edges.at(0).direction.z, -0.8f);
    // Two nodes at one point: a zero direction, never NaN.
    graph.add_edge(b, c);
    EXPECT_EQ(graph.nodes.at(b).edges.at(1).length, 0.0f);
    EXPECT_EQ(graph.nodes.at(b).edges.at(1).direction.x, 0.0f);
}

// Both coordinates count in the comparison: (-1, 2) is a different cell from (2, -1), while the
// third call repeats the first and is dropped. Cells stay in the order they were bought.
TEST(TilePurchase, EachCellOnce)
{
    vx_ring_array<vx_vec2i> bought;
    tile_add_purchased(bought, {2, -1});
    tile_add_purchased(bought, {-1, 2});
    tile_add_purchased(bought, {2, -1});
    ASSERT_EQ(bought.size(), 2u);
    EXPECT_EQ(bought.at(1).x, -1);
}

struct reveal_case
{
    const char* name;
    std::int32_t x;
    std::int32_t z;
    bool revealed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// reveal_case. Without it a failing row is printed as raw bytes, including a pointer that can
// differ between runs.
void PrintTo(const reveal_case& c, std::ostream* os)
{
    *os << c.name;
}

class TileDiscovery : public ::testing::TestWithParam<reveal_case>
{
};

// The second call must return false in every row, either because the first call revealed the cell
// or because the cell lies outside the extent. A refused cell must not appear in the discovered
// list.
TEST_P(TileDiscovery, RevealsEachCellOnceWithinItsExtent)
{
    const reveal_case& c = GetParam();
    c_world_tiles tiles;
    EXPECT_EQ(tiles.discover_tile(c.x, c.z), c.revealed);
    EXPECT_FALSE(tiles.discover_tile(c.x, c.z));
    EXPECT_EQ(tiles.is_tile_discovered(c.x, c.z), c.revealed);
    EXPECT_EQ(tiles.discovered_cells().size(), c.revealed ? 1u : 0u);
}

// Discovery reaches further than the tile grid: (200, -256) can be revealed although create_tile
// accepts no x above 127. The rows accept values from -256 to 255 and refuse 256 and -257.
INSTANTIATE_TEST_SUITE_P(Cases, TileDiscovery,
                         ::testing::Values(reveal_case{"Origin", 0, 0, true},
                                           reveal_case{"BeyondTheTileMap", 200, -256, true},
                                           reveal_case{"LastCell", 255, 255, true},
                                           reveal_case{"EastOfTheExtent", 256, 0, false},
                                           reveal_case{"SouthOfTheExtent", 0, -257, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cells are revealed in exactly the reverse of the expected order, so a list kept in order of
// discovery would fail. Negative x comes first, and within the same x sign negative z does. The y
// member of vx_vec2i carries the z cell.
TEST(TileDiscoveryOrder, CellsComeQuarterByQuarter)
{
    c_world_tiles tiles;
    for (const vx_vec2i cell : {vx_vec2i{5, 5}, vx_vec2i{5, -5}, vx_vec2i{-5, 5}, vx_vec2i{-5, -5}})
    {
        ASSERT_TRUE(tiles.discover_tile(cell.x, cell.y));
    }
    const vx_ring_array<vx_vec2i> cells = tiles.discovered_cells();
    ASSERT_EQ(cells.size(), 4u);
    const std::vector<std::pair<int, int>> order = {{-5, -5}, {-5, 5}, {5, -5}, {5, 5}};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(cells.at(i).x, order[i].first) << i;
        EXPECT_EQ(cells.at(i).y, order[i].second) << i;
    }
}

using tile_test::quiet_world;

// One answer as the send callback received it, with its own copy of the bytes so that it can be
// examined after the call returns.
struct sent_state
{
    std::uint16_t peer = 0;
    vx_vec2i cell;
    std::vector<std::uint8_t> encoded;
};

// A grid with a simulating tile at (1, 2) holding two lamps, and a record at (0, 0) not loaded.
class TileStateRequests : public ::testing::Test
{
protected:
    // The definition must be filled before activate, and the tests change lamps only afterwards,
    // so that the change shows up against the initial state. If an assertion fails here,
    // GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        c_pseudo_data_tile* tile = tiles.create_tile(1, 2);
        ASSERT_NE(tile, nullptr);
        tile->data = vx_make_owned<c_simulating_tile>(1, 2);
        vx_xml_document document(false);
        ASSERT_TRUE(document.parse_text("<definition><lights_omni><light id=\"a\"/><light id=\"b\"/>"
                                        "</lights_omni></definition>"));
        serialise_child_definition(document, document.root(), tile->data->definition);
        tile->data->activate(context);
        // Together with the data and its activation, this makes the tile ready to have requests
        // answered.
        tile->state = 1;
        ASSERT_NE(tiles.create_tile(0, 0), nullptr);
    }
    void TearDown() override { tiles.release(context, resources); }

    // Runs one round over the queue. The first callback reports every peer except absent_peer as
    // ready; the second records what would be sent.
    void answer()
    {
        tiles.answer_tile_state_requests(
            [this](std::uint16_t peer) { return peer != absent_peer; },
            [this](std::uint16_t peer, std::int32_t x, std::int32_t z, vx_array<std::uint8_t>&& encoded) {
                sent.push_back({peer, {x, z}, {encoded.begin(), encoded.end()}});
            });
    }

    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    quiet_world world;
    // Members are initialised in declaration order, so physics, ladders and world must stay above
    // this line.
    tile_activation_context context{physics, ladders, world};
    c_resource_manager_deferred resources;
    c_world_tiles tiles;
    std::uint16_t absent_peer = 9;
    std::vector<sent_state> sent;
};

TEST_F(TileStateRequests, AnsweredWithTheChangesAgainstTheInitialState)
{
    c_simulating_tile& tile = *tiles.find_tile(make_tile_key(1, 2))->data;
    tile.definition.lights_omni.at(1)->is_on = false;
    ASSERT_TRUE(tiles.queue_tile_state_request(3, 1, 2));
    answer();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].peer, 3u);
    EXPECT_EQ(sent[0].cell.x, 1);
    EXPECT_EQ(sent[0].cell.y, 2);
    EXPECT_EQ(tiles.tile_state_requests.size(), 0u);

    // A client's copy of the tile rebuilds the states over its own initial state.
    vx_array<std::uint8_t> rebuilt;
    byte_array_delta_apply(tile.definition.initial_state,
                           std::span<const std::uint8_t>(sent[0].encoded.data(), sent[0].encoded.size()),
                           rebuilt);
    // One byte for each lamp, in definition order: the first is still on and the second was
    // switched off above.
    ASSERT_EQ(rebuilt.size(), 2u);
    EXPECT_EQ(rebuilt.data()[0], 1u);
    EXPECT_EQ(rebuilt.data()[1], 0u);
}

// In the first round peer 3 waits for a tile without data, absent_peer is not ready and peer 5
// asks for a cell without a tile. Only peer 4 is answered, so a blocked request does not hold up
// those behind it, and the rest keep their order.
TEST_F(TileStateRequests, WaitInOrderUntilPeerAndTileAreReady)
{
    ASSERT_TRUE(tiles.queue_tile_state_request(3, 0, 0));
    ASSERT_TRUE(tiles.queue_tile_state_request(absent_peer, 1, 2));
    ASSERT_TRUE(tiles.queue_tile_state_request(4, 1, 2));
    ASSERT_TRUE(tiles.queue_tile_state_request(5, 7, 7));
    answer();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].peer, 4u);
    ASSERT_EQ(tiles.tile_state_requests.size(), 3u);
    EXPECT_EQ(tiles.tile_state_requests.at(0).peer_id, 3u);
    EXPECT_EQ(tiles.tile_state_requests.at(1).peer_id, absent_peer);
    EXPECT_EQ(tiles.tile_state_requests.at(2).peer_id, 5u);

    // The tile at (0, 0) comes into the world later.
    c_pseudo_data_tile& late = *tiles.find_tile(make_tile_key(0, 0));
    late.data = vx_make_owned<c_simulating_tile>(0, 0);
    late.data->activate(context);
    late.state = 1;
    answer();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].peer, 3u);
    // A tile without stateful objects sends an empty delta.
    EXPECT_TRUE(sent[1].encoded.empty());

    // Drops the requests of this peer only; peer 5 goes on waiting for the cell at (7, 7).
    tiles.discard_tile_state_requests(absent_peer);
    ASSERT_EQ(tiles.tile_state_requests.size(), 1u);
    EXPECT_EQ(tiles.tile_state_requests.at(0).peer_id, 5u);
}

TEST_F(TileStateRequests, AClientCannotGrowTheQueueWithoutBound)
{
    // Cells outside the tile grid are refused at once, since no tile could ever answer them. A
    // cell inside it is accepted even while it has no tile.
    EXPECT_FALSE(tiles.queue_tile_state_request(3, 128, 0));
    EXPECT_FALSE(tiles.queue_tile_state_request(3, 0, -129));
    EXPECT_TRUE(tiles.queue_tile_state_request(3, 1, 2));
    EXPECT_FALSE(tiles.queue_tile_state_request(3, 1, 2));
    // All 100 cells are valid and distinct, so only the limit for each peer can refuse them. The
    // request for (1, 2) already takes one place, so 63 of these are accepted and the total stops
    // at 64.
    for (std::int32_t x = 0; x < 100; ++x)
    {
        tiles.queue_tile_state_request(3, x, 50);
    }
    EXPECT_EQ(tiles.tile_state_requests.size(), 64u);
    // Another peer has its own share.
    EXPECT_TRUE(tiles.queue_tile_state_request(4, 1, 2));
}

} // namespace
