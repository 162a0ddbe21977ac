/*
 * Generates whole worlds from seeds and checks the layout, the rail graph, the coastal cells, the
 * deposits and the island mask, and tests on small grids the placement and search functions the
 * layout builds on. Catalogue entries decide what can be placed: a path without an entry adds no
 * record, and tests use this to keep a grid empty. The generated_world struct joins a grid with
 * its rails, context and log, while the PlaceTileNear fixture has a loaded catalogue but no
 * generated tiles. The expected cells rest on the order of the random draws, so an added, removed
 * or moved draw changes them.
 */
#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "tile_folder.h"
#include "tile_test_support.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/tile_instances.h"
#include "world/tiles/world_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using tile_test::recording_log;

using layout = tile_test::cell_layout;
using tile_test::layout_of;

// Compares whole paths, not prefixes, and returns the cells in the order of the grid's tile list.
// An empty result means that the tile was not placed.
std::vector<std::pair<std::int32_t, std::int32_t>> cells_named(const c_world_tiles& grid,
                                                               std::string_view path)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    for (const c_pseudo_data_tile* tile : grid.tiles)
    {
        if (tile->file_name.view() == path)
        {
            cells.emplace_back(tile->x, tile->z);
        }
    }
    return cells;
}

// Flattens the node positions into tuples, which compare element by element, so two graphs are
// equal here only with the same nodes in the same order and with identical coordinates.
std::vector<std::tuple<double, double, double>> rail_nodes(const c_path_graph& rails)
{
    std::vector<std::tuple<double, double, double>> nodes;
    for (const path_node& node : rails.nodes)
    {
        nodes.emplace_back(node.position.x, node.position.y, node.position.z);
    }
    return nodes;
}

// Adds an empty definition for every path the generation names.
void fill_catalogue(c_world_tiles& grid)
{
    for (const vx_string& path : world_generation_tile_paths())
    {
        // A path that already has an entry is skipped, so a definition read from the files is not
        // shadowed by an empty one and a path named twice is added once.
        if (grid.find_catalogue_entry(path.view()) == nullptr)
        {
            auto& entry = *grid.catalogue.push_back(vx_make_owned<tile_catalogue_entry>());
            entry.path = path;
        }
    }
}

// A grid, its rail graph and the world made from a seed.
struct generated_world
{
    // The context below points at the rails of the same object. A copy would still point at the
    // rails of its source, so a generated_world has to stay where it was built.
    c_world_tiles grid;
    c_path_graph rails;
    tile_add_context context;
    world_generation_result result;
    recording_log log;

    generated_world() { context.rails = &rails; }

    // Loads the catalogues the test asks for, then generates. With both catalogue flags off
    // nothing can be placed by name. The settings hold pointers to the lock, the log and the
    // purchased list, which have to stay alive for the length of the call.
    void generate(vx_fair_mutex& file_lock, std::uint32_t seed, bool new_world = true,
                  bool rom_catalogue = true, bool full_catalogue = false, const char* base_island = "",
                  const vx_ring_array<vx_vec2i>* purchased = nullptr)
    {
        if (rom_catalogue)
        {
            grid.load_tile_catalogue(file_lock, true, nullptr, nullptr);
        }
        if (full_catalogue)
        {
            fill_catalogue(grid);
        }
        world_generation_settings settings;
        settings.seed = seed;
        settings.base_island = vx_string(base_island);
        settings.new_world = new_world;
        settings.file_lock = &file_lock;
        settings.log = &log;
        settings.purchased_tiles = purchased;
        result = grid.generate_world(context, settings);
    }
};

} // namespace

// ---- ring placement ------------------------------------------------------------------------

class PlaceTileNear : public tile_folder
{
protected:
    void SetUp() override
    {
        tile_folder::SetUp();
        grid.load_tile_catalogue(file_lock, true, nullptr, nullptr);
    }

    c_world_tiles grid;
    tile_add_context context;
};

// Pins the exact use of the random draws. The centre (0, -15) plus the offset (-18, 19) gives the
// cell (-18, 4). The state ends where four draws from 0 leave it, so the first candidate was taken
// and the 12345 passed in had no influence.
TEST_F(PlaceTileNear, StateZeroLandsAtTheFirstDrawnOffset)
{
    // World seed + 3911 wraps to 0: the draws 38, 7719, 21238, 2437 give t 18 (so u 0), s 19,
    // dx -18 (even), dz +19 (odd).
    std::uint32_t state = 12345;
    // Unsigned arithmetic wraps, so adding 3911 again gives exactly 0, the start of the known draw
    // sequence.
    const std::uint32_t seed = 0u - 3911u;
    const vx_vec2i cell = grid.place_tile_near(context, "data/tiles/island_15.xml", {0, -15}, 4, 18,
                                               seed + 3911u, state, 0, true);
    EXPECT_EQ(cell, (vx_vec2i{-18, 4}));
    std::uint32_t expected = 0;
    for (int i = 0; i < 4; ++i)
    {
        random_lcg_next(expected);
    }
    EXPECT_EQ(state, expected);
    ASSERT_NE(grid.tile_map.find(cell), nullptr);
    EXPECT_EQ(grid.tile_map.find(cell)->file_name, vx_string("data/tiles/island_15.xml"));
}

// With both distances 0 the centre is the sole candidate. When it is taken the function returns
// (0, 0), which is also a valid cell, so the result alone does not prove a placement; the size of
// the tile list does.
TEST_F(PlaceTileNear, FixedPlacementAtATakenCellAddsNothing)
{
    ASSERT_NE(grid.add_tile_by_name(context, 3, 3, "data/tiles/island12.xml", true), nullptr);
    std::uint32_t state = 0;
    EXPECT_EQ(grid.place_tile_near(context, "data/tiles/island_2.xml", {3, 3}, 0, 0, 77, state, 0, true),
              (vx_vec2i{0, 0}));
    EXPECT_EQ(grid.tiles.size(), 1u);
    // Re-seeded, never drawn from.
    EXPECT_EQ(state, 77u);
}

// One tile already stands at other, and the placement aims at (10, 10). It succeeds when the
// larger of the two axis distances exceeds the margin. For (8, 12) both distances are 2, so margin
// 2 refuses it; for (12, 10) the larger is 2, so margin 1 lets it pass.
struct margin_case
{
    const char* name;
    vx_vec2i other;
    std::int32_t margin;
    bool placed;
};

class PlaceTileNearMargin : public PlaceTileNear, public ::testing::WithParamInterface<margin_case>
{
};

TEST_P(PlaceTileNearMargin, KeepsOtherTilesOutOfTheSquare)
{
    const margin_case& c = GetParam();
    ASSERT_NE(grid.add_tile_by_name(context, c.other.x, c.other.y, "data/tiles/island12.xml", true), nullptr);
    std::uint32_t state = 0;
    const vx_vec2i cell =
        grid.place_tile_near(context, "data/tiles/island_2.xml", {10, 10}, 0, 0, 0, state, c.margin, true);
    // A centre away from the origin is needed here, because (0, 0) is what a refused placement
    // returns.
    EXPECT_EQ(cell, (c.placed ? vx_vec2i{10, 10} : vx_vec2i{0, 0}));
    EXPECT_EQ(grid.tiles.size(), c.placed ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceTileNearMargin,
                         ::testing::Values(margin_case{"NeighbourWithoutMargin", {11, 10}, 0, true},
                                           margin_case{"NeighbourInsideMarginOne", {11, 11}, 1, false},
                                           margin_case{"TwoAwayOutsideMarginOne", {12, 10}, 1, true},
                                           margin_case{"TwoAwayInsideMarginTwo", {8, 12}, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two calls with different incoming states and the same seed must agree in the cell and in the
// final state. The cell is returned even though no catalogue entry matches and no record is added.
TEST_F(PlaceTileNear, MissingNameStillGivesItsCellAndEveryCallReseeds)
{
    std::uint32_t first_state = 5;
    std::uint32_t second_state = 99999;
    const vx_vec2i first =
        grid.place_tile_near(context, "data/tiles/nowhere.xml", {0, 0}, 2, 6, 4242, first_state, 0, true);
    const vx_vec2i second =
        grid.place_tile_near(context, "data/tiles/nowhere.xml", {0, 0}, 2, 6, 4242, second_state, 0, true);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first_state, second_state);
    EXPECT_TRUE(std::abs(first.x) >= 2 || std::abs(first.y) >= 2);
    EXPECT_EQ(grid.tiles.size(), 0u);
}

// The missing name leaves the grid empty, so the cells of earlier seeds do not block later ones
// and the first candidate is what comes back. The largest offset of 19 for a maximum of 18 is part
// of the layout: limiting it to 18 would move tiles in the pinned worlds.
TEST_F(PlaceTileNear, RingNeverInsideTheMinimumAndReachesOnePastTheMaximum)
{
    // Many seeds on an empty grid with a missing name: every offset has an axis >= m and both
    // <= M + 1, and M + 1 occurs.
    bool reached_edge = false;
    for (std::uint32_t seed = 0; seed < 2000; ++seed)
    {
        std::uint32_t state = 0;
        const vx_vec2i cell =
            grid.place_tile_near(context, "data/tiles/nowhere.xml", {0, -15}, 4, 18, seed, state, 0, true);
        const std::int32_t dx = std::abs(cell.x);
        // The ring's centre is at z -15, so adding 15 turns the cell back into an offset.
        const std::int32_t dz = std::abs(cell.y + 15);
        ASSERT_TRUE(dx >= 4 || dz >= 4) << seed;
        ASSERT_LE(dx, 19);
        ASSERT_LE(dz, 19);
        reached_edge = reached_edge || dx == 19 || dz == 19;
    }
    EXPECT_TRUE(reached_edge);
}

// The first two calls differ in the row alone: -22 takes its name from the northern list and -23
// from the southern one. The last two use the outermost rows of the filler region, 64 and -63.
TEST(FillerTileName, NorthFromRowMinus22SouthBelow)
{
    EXPECT_EQ(filler_tile_name(-22, 0, 1), "data/tiles/island_2.xml");
    EXPECT_EQ(filler_tile_name(-23, 0, 1), "data/tiles/arid_01.xml");
    EXPECT_EQ(filler_tile_name(64, 9, 0), "data/tiles/wind_turbine.xml");
    EXPECT_EQ(filler_tile_name(-63, 9, 14), "data/tiles/arid_14.xml");
}

// ---- whole worlds ----------------------------------------------------------------------------

using WorldGeneration = tile_folder;

// Generates the same seed in two separate grids, so state left over from an earlier run would show
// as a difference. The world from seed 7 guards against a layout that ignores its seed.
TEST_F(WorldGeneration, OneSeedOneWorld)
{
    generated_world a;
    generated_world b;
    generated_world c;
    a.generate(file_lock, 20261213);
    b.generate(file_lock, 20261213);
    c.generate(file_lock, 7);
    EXPECT_EQ(layout_of(a.grid), layout_of(b.grid));
    EXPECT_EQ(rail_nodes(a.rails), rail_nodes(b.rails));
    ASSERT_EQ(a.grid.coastal_ocean_cells.size(), b.grid.coastal_ocean_cells.size());
    for (std::uint32_t i = 0; i < a.grid.coastal_ocean_cells.size(); ++i)
    {
        EXPECT_EQ(a.grid.coastal_ocean_cells.at(i), b.grid.coastal_ocean_cells.at(i));
    }
    EXPECT_NE(layout_of(a.grid), layout_of(c.grid));
    EXPECT_EQ(a.grid.seed, 20261213u);
    EXPECT_TRUE(a.log.lines.empty()) << a.log.lines;
}

// Expected results for one seed. The numbers hold for the tiles of the test's own files; adding or
// removing one of those, or changing the order of the draws, changes them.
struct seed_case
{
    std::uint32_t seed;
    // Records of the rom tiles.
    std::uint32_t tiles;
    // The first candidate of its ring (draws from seed + 3911), free in all three.
    vx_vec2i island_15;
    vx_vec2i volcano;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the same namespace as
// seed_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const seed_case& c, std::ostream* os)
{
    *os << "seed " << c.seed;
}

class WorldGenerationSeeds : public tile_folder, public ::testing::WithParamInterface<seed_case>
{
};

// Checks the tiles that move with the seed, the ones that do not, and two tiles that move as a
// group. For seed 0 the volcano is at (-36, 83), so its neighbour belongs at (-37, 84).
TEST_P(WorldGenerationSeeds, PinnedLayout)
{
    const seed_case& c = GetParam();
    generated_world world;
    world.generate(file_lock, c.seed);
    const c_world_tiles& grid = world.grid;

    EXPECT_EQ(grid.tiles.size(), c.tiles);
    EXPECT_EQ(cells_named(grid, "data/tiles/island_15.xml"),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{c.island_15.x, c.island_15.y}}));
    EXPECT_EQ(world.result.volcano_centre, c.volcano);
    // Fixed tiles at their cells whatever the seed.
    EXPECT_EQ(world.result.arctic_centre, (vx_vec2i{-29, 90}));
    EXPECT_EQ(grid.tile_map.find(vx_vec2i{0, 0})->file_name, vx_string("data/tiles/island12.xml"));
    EXPECT_EQ(grid.tile_map.find(vx_vec2i{0, -1})->file_name, vx_string("data/tiles/island11.xml"));
    EXPECT_EQ(grid.tile_map.find(vx_vec2i{-29, 90})->file_name, vx_string("data/tiles/arctic_tile_22.xml"));
    EXPECT_EQ(grid.tile_map.find(vx_vec2i{0, -12})->file_name, vx_string("data/tiles/mega_island_8_0.xml"));
    // The volcano's north-west neighbour comes with it.
    EXPECT_EQ(cells_named(grid, "data/tiles/island_42_volcano_tile_11.xml"),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{c.volcano.x - 1, c.volcano.y + 1}}));
    // No overlaps: one record per cell, every record in the map.
    EXPECT_EQ(layout_of(grid).size(), grid.tiles.size());
    EXPECT_EQ(grid.tile_map.count(), grid.tiles.size());
    // The hub station and its tracks.
    EXPECT_EQ(cells_named(grid, "data/tiles/arctic_island_shipbreaking.xml").size(), 1u);
    EXPECT_GT(world.rails.nodes.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldGenerationSeeds,
                         ::testing::Values(seed_case{0, 105, {-10, -3}, {-36, 83}},
                                           seed_case{1, 108, {13, -16}, {-40, 87}},
                                           seed_case{424242, 91, {-10, 4}, {-36, 85}}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

// The base island setting affects the origin alone. The tile named here is also one of the ring
// tiles, so it appears twice, while the default base island is not placed at all.
TEST_F(WorldGeneration, ConfiguredBaseIslandTakesTheOrigin)
{
    generated_world world;
    world.generate(file_lock, 3, true, true, false, "data/tiles/island_15.xml");
    EXPECT_EQ(world.grid.tile_map.find(vx_vec2i{0, 0})->file_name, vx_string("data/tiles/island_15.xml"));
    EXPECT_TRUE(cells_named(world.grid, "data/tiles/island12.xml").empty());
    // Its ring placement still draws a cell, and never the taken origin.
    EXPECT_EQ(cells_named(world.grid, "data/tiles/island_15.xml").size(), 2u);
}

// A base island that the catalogue does not list leaves the origin empty instead of falling back
// to the default. Counting line ends shows that the message is written once and that the rest of
// the generation has nothing to report.
TEST_F(WorldGeneration, UnknownBaseIslandPlacesNothingAndSaysSo)
{
    generated_world world;
    world.generate(file_lock, 3, true, true, false, "../server_config.xml");
    EXPECT_EQ(world.grid.tile_map.find(vx_vec2i{0, 0}), nullptr);
    EXPECT_NE(world.log.lines.find("\"../server_config.xml\""), std::string::npos);
    EXPECT_EQ(std::count(world.log.lines.begin(), world.log.lines.end(), '\n'), 1);
}

// Uses empty definitions for the named paths instead of the rom files, so the placement rules are
// tested for tiles the test folder has no files for.
TEST_F(WorldGeneration, EveryNamedTile)
{
    for (const std::uint32_t seed : {1u, 99u, 31337u})
    {
        generated_world world;
        world.generate(file_lock, seed, true, false, true);
        const c_world_tiles& grid = world.grid;
        EXPECT_EQ(world.result.arctic_centre, (vx_vec2i{-29, 90}));

        // Ring placements: never both axes below m, never beyond M + 1.
        for (const ring_tile& ring : archipelago_tiles)
        {
            // This tile is also among the northern fillers, so some of its cells may lie outside
            // the ring and cannot be checked against it.
            if (ring.path == "data/tiles/wind_turbine.xml")
            {
                continue;
            }
            for (const auto& [x, z] : cells_named(grid, ring.path))
            {
                const std::int32_t dx = std::abs(x - archipelago_centre.x);
                const std::int32_t dz = std::abs(z - archipelago_centre.y);
                EXPECT_TRUE(dx >= ring.min_distance || dz >= ring.min_distance) << ring.path;
                EXPECT_LE(dx, ring.max_distance + 1);
                EXPECT_LE(dz, ring.max_distance + 1);
            }
        }
        // Ice shelves within 36 cells of the arctic centre.
        std::uint32_t shelves = 0;
        for (const c_pseudo_data_tile* tile : grid.tiles)
        {
            if (tile->file_name.view().find("ice_shelf_") != std::string_view::npos)
            {
                ++shelves;
                // The arctic centre is (-29, 90), hence the plus 29 and minus 90. The limit of
                // 36.75 leaves slack above 36 for whole cells: rounding both axes by up to half a
                // cell adds at most about 0.71.
                const double d = std::hypot(tile->x + 29.0, tile->z - 90.0);
                EXPECT_LE(d, 36.75);
            }
        }
        EXPECT_GT(shelves, 0u);

        // The 256 fillers follow the seabed tiles in creation order, all in -63..64, from the
        // list their row chooses.
        std::uint32_t first = 0;
        for (std::uint32_t i = 0; i < grid.tiles.size(); ++i)
        {
            if (grid.tiles.at(i)->file_name.view() == "data/tiles/seabed_shipwreck_02.xml")
            {
                // The loop does not stop at a match, so first ends up one past the last such tile.
                // It stays 0 when there is none, which the assertion after the loop catches.
                first = i + 1;
            }
        }
        ASSERT_GT(first, 0u);
        ASSERT_GE(grid.tiles.size(), first + 256);
        for (std::uint32_t i = first; i < first + 256; ++i)
        {
            const c_pseudo_data_tile& tile = *grid.tiles.at(i);
            EXPECT_GE(tile.x, -63);
            EXPECT_LE(tile.x, 64);
            EXPECT_GE(tile.z, -63);
            EXPECT_LE(tile.z, 64);
            const std::string_view name = tile.file_name.view();
            bool listed = false;
            // The same boundary as in filler_tile_name: row -22 still belongs to the north.
            if (tile.z >= -22)
            {
                for (const std::string_view north : northern_fillers)
                    listed = listed || north == name;
            }
            else
            {
                for (const std::string_view south : southern_fillers)
                    listed = listed || south == name;
            }
            EXPECT_TRUE(listed) << name << " at " << tile.x << ", " << tile.z;
        }
        // Table A is fixed: its cells are free when step 3 runs.
        for (const fixed_tile& home : home_tiles)
        {
            ASSERT_NE(grid.tile_map.find(home.cell), nullptr) << home.path;
            EXPECT_EQ(grid.tile_map.find(home.cell)->file_name.view(), home.path);
        }
        EXPECT_TRUE(world.log.lines.empty()) << world.log.lines;
    }
}

// A search for free cells in a full region has to end by itself. The values from -63 to 64 are 128
// per axis, so 16384 records fill the region before the generation starts.
TEST_F(WorldGeneration, FillerStepEndsWhenItsRegionIsFull)
{
    // Every filler cell taken before generation: the step gives up after its passes with a line.
    generated_world world;
    for (std::int32_t x = -63; x <= 64; ++x)
    {
        for (std::int32_t z = -63; z <= 64; ++z)
        {
            ASSERT_NE(world.grid.create_tile(x, z), nullptr);
        }
    }
    // Both catalogue flags are off, so the cells outside the filled square stay empty too. This is
    // why the final count can be exactly the number of records made above.
    world.generate(file_lock, 5, true, false);
    EXPECT_NE(world.log.lines.find("placed 0 of 256 filler islands"), std::string::npos) << world.log.lines;
    EXPECT_EQ(world.grid.tiles.size(), 128u * 128u);
}

// The list is a snapshot taken during the generation, so a cell in it may hold a tile by the time
// the world is done. In these cells y carries the z coordinate, which gives the bounds -35 to 0.
TEST_F(WorldGeneration, CoastalCellsAreEmptyAndNearLandWhenListed)
{
    generated_world world;
    world.generate(file_lock, 11);
    const auto& cells = world.grid.coastal_ocean_cells;
    ASSERT_GT(cells.size(), 0u);
    for (std::uint32_t i = 0; i < cells.size(); ++i)
    {
        const vx_vec2i cell = cells.at(i);
        EXPECT_GE(cell.x, -38);
        EXPECT_LE(cell.x, 12);
        EXPECT_GE(cell.y, -35);
        EXPECT_LE(cell.y, 0);
        // x ascending, then z.
        if (i > 0)
        {
            const vx_vec2i before = cells.at(i - 1);
            EXPECT_TRUE(before.x < cell.x || (before.x == cell.x && before.y < cell.y));
        }
    }
    // Listed while empty: island11 comes to (0, -1) after the list is made.
    EXPECT_TRUE(cells.contains(vx_vec2i{0, -1}));
    EXPECT_NE(world.grid.tile_map.find(vx_vec2i{0, -1}), nullptr);
    // The origin is not listed, because the base island was already standing there when the list
    // was made.
    EXPECT_FALSE(cells.contains(vx_vec2i{0, 0}));
}

// A saved world is rebuilt from its seed, so loading must not use up a different number of draws
// than creating. The purchased list marks existing records; the equal layouts show that it adds no
// tile of its own, not even for (100, 100).
TEST_F(WorldGeneration, LoadedWorldGetsTheSameLayoutAndItsBoughtTiles)
{
    generated_world fresh;
    fresh.generate(file_lock, 555);
    vx_ring_array<vx_vec2i> purchased;
    purchased.push_back({0, 0});
    purchased.push_back({100, 100});
    generated_world loaded;
    loaded.generate(file_lock, 555, false, true, false, "", &purchased);
    EXPECT_EQ(layout_of(fresh.grid), layout_of(loaded.grid));
    EXPECT_EQ(rail_nodes(fresh.rails), rail_nodes(loaded.rails));
    EXPECT_TRUE(loaded.grid.tile_map.find(vx_vec2i{0, 0})->purchased);
    EXPECT_FALSE(fresh.grid.tile_map.find(vx_vec2i{0, 0})->purchased);
}

// Deposits are generated for a new world only, while the mask is made again on each load. The
// count is a lower bound because scattered deposits that meet an occupied cell are left out.
TEST_F(WorldGeneration, NewWorldGetsDepositsBothGetTheIslandMask)
{
    generated_world fresh;
    fresh.generate(file_lock, 555);
    generated_world loaded;
    loaded.generate(file_lock, 555, false);
    // Base, four fixed ones and the scattered ones that fell on open cells.
    EXPECT_GE(fresh.grid.oil_deposits.deposits.size(), 5u);
    EXPECT_EQ(loaded.grid.oil_deposits.deposits.size(), 0u);
    // The base island at the origin is stamped in both.
    for (const c_world_tiles* grid : {&fresh.grid, &loaded.grid})
    {
        // The mask has one byte for each of the 256 by 256 cells. Cell -128 has index 0, so the
        // origin is at 128 on both axes, which is index 128 + 256 * 128 = 32896.
        ASSERT_EQ(grid->island_mask.size(), 65536u);
        EXPECT_LE(grid->island_mask.data()[128 + 256 * 128], 52);
    }
}

// Uses generated_world for its wiring and never generates. The callback and the file lock are set
// before the tile is added, because the trees are reported during add_tile_by_name.
TEST_F(WorldGeneration, TreesOfEveryAddedTile)
{
    // island12 carries an instances file; each tree is placed in world metres by tile key.
    generated_world world;
    std::vector<std::tuple<double, double, float, std::uint64_t>> trees;
    world.context.file_lock = &file_lock;
    world.context.add_tree = [&](const vx_vec3d& p, float w, std::uint64_t key)
    { trees.emplace_back(p.x, p.z, w, key); };
    world.grid.load_tile_catalogue(file_lock, true, nullptr, nullptr);
    ASSERT_NE(world.grid.add_tile_by_name(world.context, 2, -3, "data/tiles/island12.xml", true), nullptr);
    vx_ring_array<vx_vec4> expected;
    tile_instances_load(file_lock, vx_string("data/tiles/island12_instances.xml"), expected);
    ASSERT_GT(expected.size(), 0u);
    ASSERT_EQ(trees.size(), expected.size());
    for (std::uint32_t i = 0; i < expected.size(); ++i)
    {
        // Cell (2, -3) has its centre at x 2000 and z -3000, and the positions in the instances
        // file are relative to it. The fourth component reaches the callback unchanged.
        EXPECT_EQ(std::get<0>(trees[i]), 2000.0 + expected.at(i).x);
        EXPECT_EQ(std::get<1>(trees[i]), -3000.0 + expected.at(i).z);
        EXPECT_EQ(std::get<2>(trees[i]), expected.at(i).w);
        EXPECT_EQ(std::get<3>(trees[i]), make_tile_key(2, -3));
    }
}

// ---- nearest tile by name ----------------------------------------------------------------------

class NearestTileByName : public PlaceTileNear
{
protected:
    // Places two tiles at equal distance from the origin, one further off, one in the last cell of
    // the map, and a tile of another file at (1, 0), closer than the rest, to show that the name
    // is compared.
    void SetUp() override
    {
        PlaceTileNear::SetUp();
        for (const vx_vec2i cell : {vx_vec2i{2, 0}, vx_vec2i{-2, 0}, vx_vec2i{0, 5}, vx_vec2i{127, 127}})
        {
            grid.add_tile_by_name(context, cell.x, cell.y, "data/tiles/island12.xml", true);
        }
        grid.add_tile_by_name(context, 1, 0, "data/tiles/island11.xml", true);
    }

    // Reduces the result to its cell so that the checks can compare plain values; an empty
    // optional means that nothing was found.
    std::optional<vx_vec2i> find(const vx_vec3d& p, float r,
                                 const vx_ring_array<vx_vec2i>* excluded = nullptr)
    {
        const auto found = grid.find_nearest_tile_by_name(p, r, "data/tiles/island12.xml", excluded);
        if (!found)
        {
            return std::nullopt;
        }
        return vx_vec2i{found->tile->x, found->tile->z};
    }
};

TEST_F(NearestTileByName, Searches)
{
    // Equal distance: the smaller x wins.
    EXPECT_EQ(find({0, 0, 0}, 5000.0f), (vx_vec2i{-2, 0}));
    // From x 100 the tile at 2000 is 1900 m away and the one at -2000 is 2100 m away, so the tie
    // of the line before is broken.
    EXPECT_EQ(find({100, 0, 0}, 5000.0f), (vx_vec2i{2, 0}));
    // 999 m: only the cell of the position.
    EXPECT_EQ(find({1900, 0, 0}, 999.0f), (vx_vec2i{2, 0}));
    EXPECT_EQ(find({1000, 0, 0}, 999.0f), std::nullopt);
    // Another file's tile is never taken.
    EXPECT_EQ(find({1000, 0, 0}, 1000.0f), (vx_vec2i{2, 0}));
    vx_ring_array<vx_vec2i> excluded;
    excluded.push_back({-2, 0});
    EXPECT_EQ(find({0, 0, 0}, 5000.0f, &excluded), (vx_vec2i{2, 0}));
    // Any radius a script passes: clipped to the map.
    EXPECT_EQ(find({126000, 0, 126000}, 1.0e30f), (vx_vec2i{127, 127}));
    // The sign of the radius does not matter. Values that are not finite find nothing, in the
    // radius as in the position, while a huge finite radius still searches the map, even from a
    // position outside it.
    EXPECT_EQ(find({0, 0, 0}, -5000.0f), (vx_vec2i{-2, 0}));
    EXPECT_EQ(find({0, 0, 0}, std::nanf("")), std::nullopt);
    EXPECT_EQ(find({0, 0, 0}, INFINITY), std::nullopt);
    EXPECT_EQ(find({NAN, 0, 0}, 5000.0f), std::nullopt);
    EXPECT_EQ(find({1.0e8, 0, 0}, 1.0e30f), (vx_vec2i{127, 127}));
    EXPECT_EQ(find({1.0e8, 0, 0}, 5000.0f), std::nullopt);
    EXPECT_EQ(find({1.0e15, 0, 0}, 1.0e30f), std::nullopt);

    const auto found =
        grid.find_nearest_tile_by_name({100, 30, 400}, 5000.0f, "data/tiles/island12.xml", nullptr);
    ASSERT_TRUE(found);
    // The height counts as well: 900 + 3610000 + 160000 = 3770900. Whole numbers of this size are
    // exact in a float, so the test can ask for equality.
    EXPECT_EQ(found->distance_squared, 30.0f * 30.0f + 1900.0f * 1900.0f + 400.0f * 400.0f);
}

// ---- the start island ----------------------------------------------------------------------------

using StartIsland = PlaceTileNear;

// The named island at (5, -4) is preferred to the tile under the start position. Its cell is
// already in the purchased list, so the record is marked but the list does not grow. The spawn
// point is the cell's centre (5000, -4000) plus the marker.
TEST_F(StartIsland, BaseIslandByNameWinsAndIsBoughtOnce)
{
    grid.add_tile_by_name(context, 0, 0, "data/tiles/island11.xml", true);
    grid.add_tile_by_name(context, 5, -4, "data/tiles/island12.xml", true);
    vx_ring_array<vx_vec2i> purchased;
    purchased.push_back({5, -4});
    const std::optional<vx_vec3d> spawn =
        grid.purchase_start_island({0, 8, 0}, "data/tiles/island12.xml", purchased);
    ASSERT_TRUE(spawn);
    // The fast-travel marker (12, 2, 8) of the tile at (5, -4).
    EXPECT_EQ(*spawn, (vx_vec3d{5012.0, 2.0, -3992.0}));
    EXPECT_TRUE(grid.tile_map.find(vx_vec2i{5, -4})->purchased);
    EXPECT_FALSE(grid.tile_map.find(vx_vec2i{0, 0})->purchased);
    EXPECT_EQ(purchased.size(), 1u);
}

// Goes through the fallbacks on one grid that gains tiles on the way. An empty result does not
// mean that nothing was bought: the tile at the origin is purchased although it offers no spawn
// point.
TEST_F(StartIsland, OtherwiseTheTileAtThePosition)
{
    vx_ring_array<vx_vec2i> purchased;
    // Nothing there: nothing bought.
    EXPECT_FALSE(grid.purchase_start_island({0, 8, 0}, "data/tiles/island12.xml", purchased));
    EXPECT_EQ(purchased.size(), 0u);
    // A tile of another file without a fast-travel point: bought, no spawn point.
    grid.add_tile_by_name(context, 0, 0, "data/tiles/island11.xml", true);
    EXPECT_FALSE(grid.purchase_start_island({0, 8, 0}, "data/tiles/island12.xml", purchased));
    EXPECT_TRUE(grid.tile_map.find(vx_vec2i{0, 0})->purchased);
    ASSERT_EQ(purchased.size(), 1u);
    // Beyond 200 km the named tile is not looked for.
    grid.add_tile_by_name(context, 127, 127, "data/tiles/island12.xml", true);
    // From cell (-120, -120) the named tile is 247 cells away on each axis, beyond the limit of
    // 200 km, and the start cell itself is empty, so the list stays as it was.
    EXPECT_FALSE(grid.purchase_start_island({-120000, 8, -120000}, "data/tiles/island12.xml", purchased));
    EXPECT_FALSE(grid.tile_map.find(vx_vec2i{127, 127})->purchased);
    EXPECT_EQ(purchased.size(), 1u);
    // An empty name stands for the default base island.
    const std::optional<vx_vec3d> spawn = grid.purchase_start_island({120000, 8, 120000}, "", purchased);
    ASSERT_TRUE(spawn);
    // The start position is 7 cells from the tile at (127, 127), well within the limit; 127000
    // plus the marker's x of 12 gives the value.
    EXPECT_EQ(spawn->x, 127012.0);
}
