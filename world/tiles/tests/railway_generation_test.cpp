/*
 * Tests railway generation from single steps up to a whole network: direction indices, the piece
 * table, the weighted choice of a piece, route building between stations, the search for station
 * cells, and the finished tiles and their rail graph. The catalogue feeds the piece table, the
 * table feeds the choice, and routes write the chosen pieces into a cell map. The random state is
 * passed by reference through these calls, so tests can compare it afterwards to see whether
 * anything was drawn.
 */
#include "engine/core/random.h"
#include "tile_folder.h"
#include "tile_test_support.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/railway_generation.h"
#include "world/tiles/world_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{

// An empty definition for every path the generation names.
void fill_track_catalogue(c_world_tiles& grid)
{
    // Has to run before build_track_piece_table, which ties each row to the catalogue entry of its
    // path. The path is all that these tests need from an entry.
    for (const vx_string& path : world_generation_tile_paths())
    {
        auto& entry = *grid.catalogue.push_back(vx_make_owned<tile_catalogue_entry>());
        entry.path = path;
    }
}

// The map takes ownership of the new cell, while the piece stays in the table. A failed ASSERT
// leaves only this helper: the calling test records the failure and runs on.
void put(track_cell_map& map, const track_piece* piece, const vx_vec2i& cell)
{
    ASSERT_NE(piece, nullptr);
    auto entry = vx_make_owned<track_cell>();
    entry->piece = piece;
    entry->cell = cell;
    ASSERT_NE(map.insert(std::move(entry), cell), nullptr);
}

std::vector<const track_cell*> entries_of(const track_cell_map& map)
{
    vx_ring_array<track_cell*> found;
    map.query_rect(found, {-128, -128}, {127, 127});
    return {found.begin(), found.end()};
}

using cell_names = tile_test::cell_layout;
using tile_test::layout_of;

class TrackPieces : public ::testing::Test
{
protected:
    TrackPieces()
    {
        fill_track_catalogue(grid);
        build_track_piece_table(grid, table);
    }

    const track_piece* piece(std::string_view name) const { return find_track_piece(table, name); }

    // The order of these three matters: table rows point into the grid's catalogue and map cells
    // point into the table, so destruction in reverse order removes the pointers before what they
    // point to.
    c_world_tiles grid;
    vx_ring_array<track_piece> table;
    track_cell_map map;
};

struct direction_case
{
    const char* name;
    vx_vec2i v;
    // Counts clockwise in steps of 45 degrees from north, which is +y. The same number is the bit
    // position of a side in a piece's connections.
    std::uint32_t k;
};

class NearestDirection : public ::testing::TestWithParam<direction_case>
{
};

TEST_P(NearestDirection, Index)
{
    EXPECT_EQ(nearest_direction_index(GetParam().v), GetParam().k);
}

// The nearest direction goes by angle, with the boundary at 22.5 degrees: {2, 1} is 26.6 degrees
// off east and becomes north-east, while {3, -1} is 18.4 degrees off and stays east.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestDirection,
    ::testing::Values(direction_case{"North", {0, 7}, 0}, direction_case{"NorthEast", {3, 3}, 1},
                      direction_case{"East", {5, 0}, 2}, direction_case{"SouthEast", {1, -1}, 3},
                      direction_case{"South", {0, -1}, 4}, direction_case{"SouthWest", {-2, -2}, 5},
                      direction_case{"West", {-9, 0}, 6}, direction_case{"NorthWest", {-1, 1}, 7},
                      direction_case{"ZeroCountsAsEast", {0, 0}, 2},
                      direction_case{"TwoToOneIsDiagonal", {2, 1}, 1},
                      direction_case{"ThreeToOneIsStraight", {3, -1}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackPieces, TableRowsAndCatalogue)
{
    ASSERT_EQ(table.size(), 58u);
    // Lookups take the first row of a name: the bridge of weight 2, not the later 4.
    EXPECT_EQ(piece("track_bridge_straight")->weight, 2);
    EXPECT_EQ(table.at(54).name, vx_string("track_bridge_straight"));
    EXPECT_EQ(table.at(54).weight, 4);
    // 17 is bits 0 and 4, so north and south.
    EXPECT_EQ(piece("arctic_island_shipbreaking")->connections, 17u);
    EXPECT_EQ(piece("track_straight")->definition->path, vx_string("data/tiles/track_straight.xml"));

    c_world_tiles empty;
    vx_ring_array<track_piece> bare;
    build_track_piece_table(empty, bare);
    // The rows are built even without a catalogue; only their definitions stay null.
    EXPECT_EQ(bare.at(0).definition, nullptr);
}

TEST_F(TrackPieces, WeightZeroDrawsNothing)
{
    // One connection towards the south-west: only the two stations of weight 0 have it.
    std::uint32_t state = 1234;
    // The candidates' weights add up to 0, so there is nothing to draw from and the state must
    // come back untouched.
    EXPECT_EQ(choose_track_piece(table, 1u << 5, 1, {-1, -1}, {0, 0}, state), nullptr);
    EXPECT_EQ(state, 1234u);
    // No candidate at all: no draw either.
    EXPECT_EQ(choose_track_piece(table, 0xffu, 2, {0, 1}, {0, 0}, state), nullptr);
    EXPECT_EQ(state, 1234u);
}

TEST_F(TrackPieces, ChoiceKeepsToTheConeAndTheNorthRule)
{
    // Collected over all seeds, because a single draw south of the limit may just as well give a
    // piece that is allowed in the north.
    bool variant_south = false;
    for (std::uint32_t seed = 0; seed < 3000; ++seed)
    {
        std::uint32_t state = seed;
        // Entered from the south, target to the north-east.
        const track_piece* north = choose_track_piece(table, 1u << 4, 2, {5, 5}, {0, 71}, state);
        ASSERT_NE(north, nullptr);
        EXPECT_EQ(north->allowed_north, 1) << north->name.view();
        // Without the entry side, what remains must lie within one step of the target direction:
        // {5, 5} is index 1, so sides 0, 1 and 2. The first check wants at least one of them, the
        // second nothing else.
        const std::uint32_t extra = north->connections & ~(1u << 4);
        EXPECT_NE(extra & ((1u << 0) | (1u << 1) | (1u << 2)), 0u) << north->name.view();
        EXPECT_EQ(extra & ~((1u << 0) | (1u << 1) | (1u << 2)), 0u) << north->name.view();
        // With one draw per choice.
        std::uint32_t expected = seed;
        random_lcg_next(expected);
        EXPECT_EQ(state, expected);

        state = seed;
        // Row 70 is the last one where pieces with allowed_north 0 may appear; the call above uses
        // row 71.
        const track_piece* south = choose_track_piece(table, 1u << 4, 2, {0, 5}, {0, 70}, state);
        ASSERT_NE(south, nullptr);
        variant_south = variant_south || south->allowed_north == 0;
    }
    EXPECT_TRUE(variant_south);
}

TEST_F(TrackPieces, RouteMeetingAStraightMakesTheMatchingFork)
{
    put(map, piece("track_straight"), {5, 5});
    put(map, piece("arctic_island_oil_refinery"), {4, 4});
    std::uint32_t state = 9;
    // From (4, 4) north-east into the straight's cell: it becomes the fork with sides 0, 4 and 5.
    EXPECT_TRUE(build_track_route(grid, {4, 4}, 1, {5, 0}, table, map, state));
    ASSERT_NE(map.find(vx_vec2i{5, 5}), nullptr);
    EXPECT_EQ(map.find(vx_vec2i{5, 5})->piece, piece("track_straight_fork_right_rot_2"));
    EXPECT_EQ(entries_of(map).size(), 2u);
}

TEST_F(TrackPieces, CrossingDiagonalIsRefused)
{
    // A south-east diagonal leaves (4, 5) over the corner the route would cross.
    put(map, piece("track_diagonal_left"), {4, 5});
    put(map, piece("arctic_island_oil_refinery"), {4, 4});
    std::uint32_t state = 9;
    // The step from (4, 4) to (5, 5) and the diagonal from (4, 5) to (5, 4) pass through the same
    // corner point, though they share no cell.
    EXPECT_FALSE(build_track_route(grid, {4, 4}, 1, {20, 0}, table, map, state));
    EXPECT_EQ(map.find(vx_vec2i{5, 5}), nullptr);
    EXPECT_EQ(entries_of(map).size(), 2u);
}

TEST_F(TrackPieces, StationEnteredOnlyFromItsSide)
{
    // The target connects north only; from the west the route may not finish there.
    put(map, piece("island_33_tile_04"), {3, 0});
    put(map, piece("arctic_island_oil_refinery"), {2, 0});
    std::uint32_t state = 1;
    // Travelling east, the route would enter (3, 0) through side 6, which the station does not
    // have.
    EXPECT_FALSE(build_track_route(grid, {2, 0}, 2, {3, 0}, table, map, state));
}

TEST_F(TrackPieces, RouteStaysNorthOfItsTargetAndReachesIt)
{
    for (std::uint32_t seed = 0; seed < 20; ++seed)
    {
        track_cell_map routes;
        put(routes, piece("island_33_tile_04"), {-6, -10});
        put(routes, piece("arctic_tile_32"), {0, 10});
        std::uint32_t state = seed;
        EXPECT_TRUE(build_track_route(grid, {0, 10}, 4, {-6, -10}, table, routes, state)) << seed;
        for (const track_cell* entry : entries_of(routes))
        {
            EXPECT_GE(entry->cell.y, -10);
        }
        // The stations are 20 rows apart and a step changes the row by at most one, so a connected
        // route fills at least 21 cells, both ends included.
        EXPECT_GT(entries_of(routes).size(), 20u);
    }
}

TEST_F(TrackPieces, TilesInTheWayAreGoneAround)
{
    std::uint32_t state = 0;
    tile_add_context context;
    // A wall of seven tiles across the straight line between the two stations.
    for (std::int32_t x = -3; x <= 3; ++x)
    {
        grid.add_tile_by_name(context, x, 0, "data/tiles/island12.xml", true);
    }
    put(map, piece("island_33_tile_04"), {0, -6});
    put(map, piece("arctic_tile_32"), {0, 6});
    EXPECT_TRUE(build_track_route(grid, {0, 6}, 4, {0, -6}, table, map, state));
    for (const track_cell* entry : entries_of(map))
    {
        EXPECT_EQ(grid.tile_map.find(entry->cell), nullptr);
    }
}

TEST_F(TrackPieces, StationCellKeepsItsDistance)
{
    tile_add_context context;
    grid.add_tile_by_name(context, 0, 0, "data/tiles/island12.xml", true);
    put(map, piece("track_straight"), {10, 10});
    for (std::uint32_t seed = 0; seed < 200; ++seed)
    {
        std::uint32_t state = seed;
        const std::optional<vx_vec2i> cell = find_station_cell(grid, map, {5, 5}, 5, state);
        ASSERT_TRUE(cell);
        EXPECT_LE(std::abs(cell->x - 5), 6);
        EXPECT_LE(std::abs(cell->y - 5), 6);
        // At least one axis must differ by more than 2, which keeps the cell out of the 5 x 5
        // block around the tile; the next check does the same for the track piece.
        EXPECT_TRUE(std::abs(cell->x) > 2 || std::abs(cell->y) > 2);
        EXPECT_TRUE(std::abs(cell->x - 10) > 2 || std::abs(cell->y - 10) > 2);
    }
    // Radius 0 at a crowded cell: none after its attempts.
    std::uint32_t state = 0;
    // Even one cell away from (1, 1), both coordinates stay within 0 to 2 and so too close to the
    // tile at (0, 0).
    EXPECT_FALSE(find_station_cell(grid, map, {1, 1}, 0, state));
}

using Railway = tile_folder;

TEST_F(Railway, OneSeedOneNetworkOfTheTilesThatAddThemselves)
{
    c_world_tiles first;
    c_world_tiles second;
    fill_track_catalogue(first);
    fill_track_catalogue(second);
    tile_add_context context;
    std::uint32_t state_a = 7192;
    std::uint32_t state_b = 7192;
    first.generate_railway(context, {-29, 90}, state_a, true);
    second.generate_railway(context, {-29, 90}, state_b, true);
    EXPECT_EQ(layout_of(first), layout_of(second));
    EXPECT_EQ(state_a, state_b);

    std::map<std::string, std::uint32_t> counts;
    for (const c_pseudo_data_tile* tile : first.tiles)
    {
        ++counts[std::string(tile->file_name.view())];
        // Variants stay south of row 71.
        if (tile->file_name.view().find("variant") != std::string_view::npos)
        {
            // A tile's z is the y of its track cell, so this is the same limit as in the piece
            // choice.
            EXPECT_LE(tile->z, 70);
        }
    }
    // The fixed stations are the generation's own; the four drawn ones are added here.
    for (const char* fixed : {"arctic_tile_32", "island_33_tile_04", "mega_island_0_4", "mega_island_8_0",
                              "arid_island_21_15", "island_33_tile_end_2"})
    {
        EXPECT_EQ(counts.count("data/tiles/" + std::string(fixed) + ".xml"), 0u) << fixed;
    }
    for (const char* drawn : {"arctic_island_shipbreaking", "island_41_underwater_mining",
                              "island_37_container_depot", "arctic_island_oil_refinery"})
    {
        EXPECT_EQ(counts["data/tiles/" + std::string(drawn) + ".xml"], 1u) << drawn;
    }
    // Two empty grids would also have equal layouts, so the network must have a real size.
    EXPECT_GT(first.tiles.size(), 100u);
}

TEST_F(Railway, TracksOfTheProjectTilesJoinIntoOneGraph)
{
    c_world_tiles grid;
    grid.load_tile_catalogue(file_lock, true, nullptr, nullptr);
    c_path_graph rails;
    tile_add_context context;
    context.rails = &rails;
    // A straight run north, a fork, a straight beyond it and a diagonal off its branch.
    grid.add_tile_by_name(context, 0, 0, "data/tiles/track_straight.xml", true);
    grid.add_tile_by_name(context, 0, 1, "data/tiles/track_straight_fork_right_rot_0.xml", true);
    grid.add_tile_by_name(context, 0, 2, "data/tiles/track_straight.xml", true);
    // The fork's branch leaves through its north-east corner, which is the south-west corner of
    // this cell.
    grid.add_tile_by_name(context, 1, 2, "data/tiles/track_diagonal_right.xml", true);
    grid.add_tile_by_name(context, 5, 5, "data/tiles/track_straight_horizontal.xml", true);
    ASSERT_EQ(rails.nodes.size(), 12u);
    rails.merge_close_nodes();
    rails.update_edges();
    // Shared end points become one node each: 0-1, 1-2, and the fork's north-east corner.
    EXPECT_EQ(rails.nodes.size(), 9u);

    // Everything reachable from the first node except the lone horizontal piece.
    std::vector<bool> seen(rails.nodes.size(), false);
    std::vector<std::uint32_t> open{0};
    seen[0] = true;
    while (!open.empty())
    {
        const std::uint32_t n = open.back();
        open.pop_back();
        for (const path_edge& edge : rails.nodes.at(n).edges)
        {
            // The target indexes seen below, so one left over from before the merge must stop the
            // test here.
            ASSERT_LT(edge.target, rails.nodes.size());
            // Marked when pushed, not when popped, so a node enters the stack once even if several
            // edges lead to it.
            if (!seen[edge.target])
            {
                seen[edge.target] = true;
                open.push_back(edge.target);
            }
        }
    }
    // All 9 nodes but the two of the horizontal piece.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 7);
    // Joined end points have only two edges, so the fork's branching point is the one node that
    // can be found.
    const path_node* junction = rails.find_nearest_junction({0, 3, 900}, 500.0f);
    ASSERT_NE(junction, nullptr);
    EXPECT_EQ(junction->position.z, 900.0);
}

} // namespace
