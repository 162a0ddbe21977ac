/*
 * Checks that a volcano list keeps one record per tile, whether the record was added with a key or
 * must be matched by its position.
 */
#include "world/environment/volcano_record.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(VolcanoList, OnePerTileKey)
{
    volcano_list list;
    const std::uint64_t key = make_tile_key(2, -1);
    volcano_record& first = volcano_add_for_tile(list, key, {2100.0, 0.0, -950.0}, 40.0f);
    volcano_record& again = volcano_add_for_tile(list, key, {2000.0, 0.0, -1000.0}, 80.0f);
    EXPECT_EQ(&again, &first);
    // The second call returns the existing record and ignores its own radius of 80.
    EXPECT_EQ(first.radius, 40.0f);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(volcano_find_tile(list, make_tile_key(0, 0)), nullptr);
}

TEST(VolcanoList, ALoadedVolcanoIsFoundByTheCellOfItsPosition)
{
    volcano_list list;
    // A record read from a save carries no key.
    list.push_back(vx_make_owned<volcano_record>())->position = {-499.0, 10.0, 1400.0};
    list.push_back(vx_make_owned<volcano_record>())->position = {std::nan(""), 0.0, 0.0};
    EXPECT_EQ(volcano_find_tile(list, make_tile_key(0, 1)), list.at(0).get());
    // Tile (0, 0) is not the unplaced record's.
    EXPECT_EQ(volcano_find_tile(list, make_tile_key(0, 0)), nullptr);
    // The loaded record already answers for this tile, so nothing is added and the size stays 2.
    volcano_add_for_tile(list, make_tile_key(0, 1), {}, 1.0f);
    EXPECT_EQ(list.size(), 2u);
}
