/*
 * Checks that a tile grid survives its XML and binary archives, and that the mask, loot and oil
 * passes over such a grid give the expected results. The round-trip tests fill one c_world_tiles,
 * serialise it through a writing archive, load the output into a second grid through a reading
 * archive and compare the two. The later tests set up tiles by hand, run a pass and look at mask
 * bytes, object records or deposits. Some expected values are worked out again from the seed's
 * draws, so a change in the scale or order of those draws shows up here.
 */
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/serialise/vx_archive.h"
#include "world/objects/c_object_registry.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string write_xml(c_world_tiles& grid)
{
    // The second argument sets the direction: true writes, while read_xml passes false and then
    // calls the same serialise_tiles.
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(archive.root(), "tiles",
                            [&](vx_xml_node* node) { grid.serialise_tiles(archive, node); });
    vx_array<std::uint8_t> text;
    EXPECT_TRUE(archive.copy_output(text));
    return {text.begin(), text.end()};
}

void read_xml(c_world_tiles& grid, const std::string& text)
{
    vx_archive archive(e_archive_mode::xml, false);
    // Sized before the copy, since std::copy writes through the iterator and does not grow the
    // array.
    vx_array<std::uint8_t> bytes(static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), bytes.begin());
    // ASSERT_ macros need a function that returns void, and a failure leaves just this helper, not
    // the test that called it.
    ASSERT_TRUE(archive.load_input(bytes));
    archive.serialise_child(archive.root(), "tiles",
                            [&](vx_xml_node* node) { grid.serialise_tiles(archive, node); });
}

// Serialises straight at the archive root, without the "tiles" child the XML helpers open.
// read_binary must therefore start at the root too, and be given the same format.
std::vector<std::uint8_t> write_binary(c_world_tiles& grid, e_binary_format format)
{
    vx_archive archive(e_archive_mode::binary, true, format);
    grid.serialise_tiles(archive, archive.root());
    vx_array<std::uint8_t> bytes;
    (void)archive.copy_output(bytes);
    return {bytes.begin(), bytes.end()};
}

void read_binary(c_world_tiles& grid, const std::vector<std::uint8_t>& bytes, e_binary_format format)
{
    vx_archive archive(e_archive_mode::binary, false, format);
    vx_array<std::uint8_t> input(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), input.begin());
    ASSERT_TRUE(archive.load_input(input));
    grid.serialise_tiles(archive, archive.root());
}

struct xml_case
{
    const char* name;
    // A plain function pointer, so the lambdas in the case table cannot capture anything.
    void (*fill)(c_world_tiles& grid);
    // Texts the XML must hold, and texts it must not.
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

class TilesElement : public ::testing::TestWithParam<xml_case>
{
};

// Checks the text first, then the values read back from it. The text checks catch a renamed
// element or attribute, which a round trip alone would miss because writer and reader would change
// together.
TEST_P(TilesElement, WritesAndReadsBack)
{
    c_world_tiles grid;
    GetParam().fill(grid);
    const std::string text = write_xml(grid);
    for (const std::string& part : GetParam().present)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    for (const std::string& part : GetParam().absent)
        EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;

    c_world_tiles back;
    read_xml(back, text);
    EXPECT_EQ(back.seed, grid.seed);
    EXPECT_EQ(back.discovered_cells().size(), grid.discovered_cells().size());
    // The sizes are asserted, not just expected, because the loop below indexes both lists with
    // the count of the written one.
    ASSERT_EQ(back.purchased_tiles.size(), grid.purchased_tiles.size());
    for (std::uint32_t i = 0; i < grid.purchased_tiles.size(); ++i)
        EXPECT_EQ(back.purchased_tiles.at(i), grid.purchased_tiles.at(i));
    ASSERT_EQ(back.addon_nodes.size(), grid.addon_nodes.size());
    for (std::uint32_t i = 0; i < grid.addon_nodes.size(); ++i)
    {
        EXPECT_EQ(back.addon_nodes.at(i)->position.x, grid.addon_nodes.at(i)->position.x);
        EXPECT_EQ(back.addon_nodes.at(i)->tags, grid.addon_nodes.at(i)->tags);
        // Compares the number of links; their values are not compared here, though the
        // AddonNodeUsesPos case looks for one of them in the text.
        EXPECT_EQ(back.addon_nodes.at(i)->links.size(), grid.addon_nodes.at(i)->links.size());
    }
    ASSERT_EQ(back.tile_inventories.size(), grid.tile_inventories.size());
    for (std::uint32_t i = 0; i < grid.tile_inventories.size(); ++i)
    {
        const tile_inventory& a = *grid.tile_inventories.at(i);
        const tile_inventory& b = *back.tile_inventories.at(i);
        EXPECT_EQ(b.key, a.key);
        EXPECT_EQ(b.item_count, a.item_count);
        EXPECT_EQ(b.second_count, a.second_count);
        EXPECT_EQ(b.capacity, a.capacity);
        EXPECT_EQ(b.rate, a.rate);
    }
}

// Each case needs a unique name made of letters and digits, as the last argument turns it into the
// test's name. The first case leaves the grid untouched and expects both lists as empty elements,
// with no seed attribute.
INSTANTIATE_TEST_SUITE_P(
    Cases, TilesElement,
    ::testing::Values(xml_case{"NoDiscoveredCells",
                               [](c_world_tiles&) {},
                               {"<discovered_tiles/>", "<purchased_tiles/>"},
                               {"seed=", "<tile/>", "<tile>"}},
                      xml_case{"SeedAndCells",
                               [](c_world_tiles& grid)
                               {
                                   grid.seed = 77;
                                   (void)grid.discover_tile(3, -4);
                                   (void)grid.discover_tile(-1, 2);
                               },
                               {"seed=\"77\"", "x=\"3\"", "y=\"-4\""},
                               {}},
                      xml_case{"PurchasedOriginIsAnEmptyTile",
                               [](c_world_tiles& grid) {
                                   // Zero coordinates are written as no attributes at all, so the
                                   // origin becomes a bare tile element. It must still come back
                                   // as one purchased tile at 0, 0 and not be taken for an empty
                                   // entry.
                                   grid.purchased_tiles.push_back({0, 0});
                               },
                               {"<purchased_tiles>\n\t\t<tile/>"},
                               {"<value"}},
                      xml_case{"AddonNodeUsesPos",
                               [](c_world_tiles& grid)
                               {
                                   auto node = vx_make_owned<addon_node>();
                                   node->position = {12.5f, -3.0f};
                                   node->links.push_back(1);
                                   // The largest 32-bit value next to an ordinary index: both
                                   // links must survive, as the reader has to return a list of
                                   // two.
                                   node->links.push_back(0xFFFFFFFF);
                                   node->tags = vx_string("harbour");
                                   grid.addon_nodes.push_back(std::move(node));
                               },
                               {"<pos x=\"12.5\" y=\"-3\"", "tags=\"harbour\"", "index=\"1\""},
                               {"<position"}},
                      xml_case{"WorkbenchCellAndCount",
                               [](c_world_tiles& grid)
                               {
                                   // Adds the inventory for cell 4, -2, as the grid starts with
                                   // none. The 100, 500 and 200 expected in the text are what a
                                   // new inventory starts with; the test sets just second_count,
                                   // written as u.
                                   tile_inventory& inventory = tile_inventory_find_or_add(
                                       grid.tile_inventories, make_tile_key(4, -2));
                                   inventory.second_count = 3;
                                   // A second inventory, left at its starting values and keyed to
                                   // the origin, so the key comparison also covers zero
                                   // coordinates.
                                   tile_inventory_find_or_add(grid.tile_inventories, make_tile_key(0, 0));
                               },
                               {"<workbench>", "<inventories>", "<i c=\"100\" u=\"3\" d=\"500\" j=\"200\">",
                                "<c x=\"4\" y=\"-2\"/>"},
                               {}}),
    [](const ::testing::TestParamInfo<xml_case>& info) { return std::string(info.param.name); });

TEST(TilesElementBinary, CountsZeroAndFortyThousand)
{
    c_world_tiles empty;
    empty.seed = 5;
    c_world_tiles back;
    // A leftover entry, so that an empty list in the input can be told from a list that was never
    // read.
    back.purchased_tiles.push_back({9, 9});
    read_binary(back, write_binary(empty, e_binary_format::wire), e_binary_format::wire);
    EXPECT_EQ(back.seed, 5u);
    // Reading binary replaces the list.
    EXPECT_EQ(back.purchased_tiles.size(), 0u);

    c_world_tiles many;
    // Fills a 200 by 200 block with distinct cells: i = 201 gives 1, 1 and the last, 39999, gives
    // 199, 199.
    for (std::int32_t i = 0; i < 40000; ++i)
        many.purchased_tiles.push_back({i % 200, i / 200});
    // The snapshot form (the save's) carries every cell; the wire form stops at 32768.
    c_world_tiles snapshot;
    read_binary(snapshot, write_binary(many, e_binary_format::snapshot), e_binary_format::snapshot);
    EXPECT_EQ(snapshot.purchased_tiles.size(), 40000u);
    c_world_tiles wire;
    read_binary(wire, write_binary(many, e_binary_format::wire), e_binary_format::wire);
    EXPECT_EQ(wire.purchased_tiles.size(), 32768u);
}

// ---- island mask ---------------------------------------------------------------------------

std::uint8_t mask_at(const c_world_tiles& grid, std::int32_t x, std::int32_t z)
{
    // The mask is 256 bytes a row, with x along the row and cell 0, 0 in the middle. Both
    // coordinates must lie in -128 to 127: cell -50, -50 is byte 78 + 256 * 78 = 20046, while x =
    // 128 would land on the next row.
    return grid.island_mask.data()[(x + 128) + 256 * (z + 128)];
}

void island(c_world_tiles& grid, std::int32_t x, std::int32_t z)
{
    c_pseudo_data_tile* record = grid.create_tile(x, z);
    ASSERT_NE(record, nullptr);
    record->is_island = true;
}

TEST(IslandMask, StampInteriorAndClientDifference)
{
    c_world_tiles grid;
    // A 5 × 5 island group: its middle has no open byte within one cell.
    for (std::int32_t x = 10; x <= 14; ++x)
    {
        for (std::int32_t z = 10; z <= 14; ++z)
            island(grid, x, z);
    }
    // A lone island, far enough from the group that neither affects the other's checked bytes.
    island(grid, -50, -50);
    // No resource manager is passed, as the test reads the mask bytes and needs no texture.
    grid.rebuild_island_mask(nullptr);
    EXPECT_EQ(mask_at(grid, -50, -50), 52);
    // The interior pass lowers the middle of the group from the stamp's 52 to 32. Open sea,
    // checked next, stays at 255.
    EXPECT_EQ(mask_at(grid, 12, 12), 32);
    EXPECT_EQ(mask_at(grid, 100, 100), 255);
    // Two cells from the lone island: the stamp's slope.
    EXPECT_GT(mask_at(grid, -48, -50), 52);
    EXPECT_LT(mask_at(grid, -48, -50), 255);

    // The client stamps the same anchors without the interior pass.
    c_world_tiles client;
    std::vector<island_anchor> anchors;
    // Every tile in this grid was made by island(), so each record gives one anchor, 26 in all.
    // World positions are four units to a cell: x = -50 becomes -200.
    for (c_pseudo_data_tile* record : grid.tiles)
        anchors.push_back({make_tile_key(record->x, record->z), 4.0f * record->x, 4.0f * record->z, -6.0f});
    client.apply_island_positions(nullptr, anchors);
    EXPECT_EQ(mask_at(client, -50, -50), 52);
    // The same cell is 32 on the grid that ran the interior pass; the stamp alone leaves it at 52.
    EXPECT_EQ(mask_at(client, 12, 12), 52);
    EXPECT_EQ(client.island_anchors.size(), anchors.size());
}

TEST(IslandMask, UploadReplacesTheTexture)
{
    c_world_tiles grid;
    c_resource_manager_deferred resources;
    grid.rebuild_island_mask(&resources);
    EXPECT_FALSE(grid.island_mask_texture.empty());
    // The second rebuild runs with a texture already in place and must leave the grid holding a
    // usable one.
    grid.rebuild_island_mask(&resources);
    EXPECT_FALSE(grid.island_mask_texture.empty());
    // The test hands the last texture back to the manager itself, before both objects go out of
    // scope.
    resources.queue_destroy_object(grid.island_mask_texture);
}

// ---- loot and deposits ---------------------------------------------------------------------

TEST(SeededLoot, SeedZeroPlacesTheFirstOpenCellsLoot)
{
    c_world_tiles grid;
    grid.seed = 0;
    c_object_registry objects;
    grid.scatter_loot(objects);
    ASSERT_GT(objects.records().size(), 0u);
    const c_object_record& first = *objects.records().at(0);
    // Maps a draw in 0 to 32767 onto -450 to 450 around the cell's centre. 21238 gives about
    // 133.3, and 7719 on the next line about -238.0.
    const float dx = (2.0f * 21238.0f / 32767.0f - 1.0f) * 450.0f;
    const float dz = (2.0f * 7719.0f / 32767.0f - 1.0f) * 450.0f;
    const vx_vec3d position = first.transform.translation();
    // The first cell is -64, -64 at 1000 units to a cell. Floats near 64000 are 1/256 apart, so
    // this comparison holds only if the offset is added in double precision.
    EXPECT_DOUBLE_EQ(position.x, -64000.0 + dx);
    EXPECT_DOUBLE_EQ(position.z, -64000.0 + dz);
    EXPECT_EQ(first.type, dynamic_object_type_loot);
    // About one open cell in ten.
    EXPECT_GT(objects.records().size(), 1200u);
    EXPECT_LT(objects.records().size(), 2200u);
}

TEST(SeededLoot, MarkersGiveAtMostTwoRecords)
{
    for (std::uint32_t markers : {1u, 5u})
    {
        c_world_tiles grid;
        for (std::int32_t x = -64; x <= 64; ++x)
        {
            for (std::int32_t z = -64; z <= 64; ++z)
            {
                c_pseudo_data_tile* record = grid.create_tile(x, z);
                ASSERT_NE(record, nullptr);
                // A tile file name keeps a cell out of the open-cell loot. With every cell in the
                // loop named, the records counted below come from the origin's markers alone.
                record->file_name = vx_string("data/tiles/island12.xml");
                if (x != 0 || z != 0)
                    continue;
                for (std::uint32_t i = 0; i < markers; ++i)
                {
                    tile_spawn_point point;
                    point.kind = 5;
                    point.value = 1;
                    point.transform.set_translation({100.0 * i, 0.0, 0.0});
                    record->spawn_points.push_back(std::move(point));
                }
            }
        }
        for (std::uint32_t seed : {0u, 1u, 2u, 3u, 99u})
        {
            grid.seed = seed;
            // A new registry for each seed, so the count starts from zero while the grid is
            // reused.
            c_object_registry objects;
            grid.scatter_loot(objects);
            const std::uint32_t g = seed * 214013u + 1782049106u;
            // The 15-bit draw modulo markers + 1 can give any count from none to all, then is
            // capped at two. Seed 0 draws 27191: with one marker 27191 % 2 = 1 record, with five
            // 27191 % 6 = 5, cut to 2.
            const std::uint32_t expected = std::min<std::uint32_t>(((g >> 16) & 0x7fffu) % (markers + 1), 2);
            EXPECT_EQ(objects.records().size(), expected) << markers << " " << seed;
            for (const auto& record : objects.records())
                EXPECT_EQ(record->loot_type, 1);
        }
    }
}

TEST(OilDeposits, MergeWithin100MetresOnly)
{
    oil_deposit_list list;
    list.add_deposit({0.0, -150.0, 0.0}, 1000.0f, 150.0f);
    // About 84.9 m from the first deposit, so it merges: the amounts add up to 1500 and the
    // capacity follows.
    list.add_deposit({60.0, -150.0, 60.0}, 500.0f, 100.0f);
    ASSERT_EQ(list.deposits.size(), 1u);
    EXPECT_EQ(list.deposits.at(0).amount, 1500.0f);
    EXPECT_EQ(list.deposits.at(0).capacity, 1500.0f);
    // Inside the radius but more than 100 m away: a deposit of its own.
    list.add_deposit({120.0, -150.0, 0.0}, 10.0f, 100.0f);
    EXPECT_EQ(list.deposits.size(), 2u);
    // A position that is not a number must be dropped. It compares false with every distance, so a
    // merge test alone would not catch it.
    list.add_deposit({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0}, 10.0f, 100.0f);
    EXPECT_EQ(list.deposits.size(), 2u);
}

TEST(OilDeposits, IslandCellsGetNoneAndTheSeedRepeats)
{
    c_world_tiles open;
    open.seed = 1234;
    oil_deposit_list a;
    // Both calls use the same grid and seed, so equal lists also show that one call leaves nothing
    // behind that changes the next.
    open.place_oil_deposits(a, {0, -30}, {0, 0});
    oil_deposit_list again;
    open.place_oil_deposits(again, {0, -30}, {0, 0});
    ASSERT_EQ(a.deposits.size(), again.deposits.size());
    for (std::uint32_t i = 0; i < a.deposits.size(); ++i)
        EXPECT_EQ(a.deposits.at(i).position, again.deposits.at(i).position);
    EXPECT_GE(a.deposits.size(), 5u);
    for (const generated_oil_deposit& deposit : a.deposits)
    {
        EXPECT_GE(deposit.radius, 100.0f);
        EXPECT_LE(deposit.radius, 300.0f);
        // Depth must exceed the radius, so the whole sphere lies below y = 0: a radius of 100
        // needs y under -100.
        EXPECT_LT(deposit.position.y, -deposit.radius);
    }

    // Tile files everywhere the scattered pass reaches: only the base and fixed deposits remain.
    c_world_tiles land;
    land.seed = 1234;
    for (std::int32_t x = -128; x <= 127; ++x)
    {
        for (std::int32_t z = -128; z <= 127; ++z)
        {
            // The origin is left without a tile file, the one open cell in the range.
            if (x == 0 && z == 0)
                continue;
            land.create_tile(x, z)->file_name = vx_string("data/tiles/island12.xml");
        }
    }
    oil_deposit_list b;
    land.place_oil_deposits(b, {0, -30}, {0, 0});
    std::uint32_t scattered = 0;
    for (const generated_oil_deposit& deposit : b.deposits)
    {
        // Sorts deposits by position, as they are not labelled. A scattered one can only come from
        // the origin cell, far from the z < -26000 area of the fixed ones.
        const bool fixed = deposit.position.z < -26000.0 && deposit.position.x < 0.0;
        const bool base = deposit.position.x == 0.0 && deposit.position.z == 0.0;
        if (!fixed && !base)
            ++scattered;
    }
    // Only draws that land in the open origin cell can add one.
    EXPECT_LE(scattered, 2u);
}

} // namespace
