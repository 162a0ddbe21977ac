/*
 * Checks two answers that a steam component derives from its attached ore store: which ore type it
 * would pick, and whether it reports room or content. Both tests build the component through one
 * fixture, which wires it by address to a definition and a store held beside it, then change the
 * store's fields directly and ask again.
 */
#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"

#include <gtest/gtest.h>

namespace
{

struct ore_part
{
    c_component_definition definition;
    c_vehicle_ore_island store;
    c_scene_vehicle_component_steam part;

    // The part holds the addresses of its sibling members, so a copied fixture would still point
    // into the source object; construct it in place.
    explicit ore_part(std::int32_t kind)
    {
        definition.steam_component_type = kind;
        part.definition = &definition;
        part.ore_island = &store;
    }
};

TEST(SteamOreStore, PickOreTypeTakesTheSmallestAllowedAmount)
{
    ore_part p(5);
    p.store.amounts[0] = 3;
    p.store.amounts[1] = 3;
    EXPECT_EQ(p.part.pick_ore_type(c_scene_vehicle_component_steam::all_ore_types), 0)
        << "the lower type on a tie";
    // Clearing bit 0 bars type 0, so type 1 wins although both hold 3.
    EXPECT_EQ(p.part.pick_ore_type(c_scene_vehicle_component_steam::all_ore_types & ~1u), 1) << "no coal bit";
    EXPECT_EQ(p.part.pick_ore_type(1u << 5), -1) << "no positive amount allowed";
    p.store.amounts[1] = 99999;
    EXPECT_EQ(p.part.pick_ore_type(1u << 1), -1) << "an amount of 99999 is never chosen";
    p.part.ore_island = nullptr;
    EXPECT_EQ(p.part.pick_ore_type(c_scene_vehicle_component_steam::all_ore_types), -1) << "no store";
}

TEST(SteamOreStore, OnlyFireboxesHoppersAndBinsShowTheirFill)
{
    struct fill_case
    {
        std::int32_t kind;
        std::uint32_t capacity;
        std::int32_t coal;
        bool has_room;
        bool has_content;
    };
    // The last three rows hold 3 of 10, a level that is neither empty nor full, yet expect false
    // twice, so the kind alone must silence them. In the other rows, 0 of 10 gives room only and 8
    // of 8 gives content only.
    const fill_case cases[] = {
        {4, 10, 0, true, false},  {5, 8, 8, false, true},   {7, 1, 0, true, false},
        {6, 10, 3, false, false}, {0, 10, 3, false, false}, {9, 10, 3, false, false},
    };
    for (const fill_case& c : cases)
    {
        ore_part p(c.kind);
        p.store.capacity = c.capacity;
        p.store.amounts[0] = c.coal;
        const c_scene_vehicle_component_steam::fill_state fill = p.part.get_fill_state();
        EXPECT_EQ(fill.has_room, c.has_room) << "kind " << c.kind;
        EXPECT_EQ(fill.has_content, c.has_content) << "kind " << c.kind;
        EXPECT_EQ(p.part.can_interact_at(), c.kind == 4 || c.kind == 5 || c.kind == 7) << "kind " << c.kind;
    }
}

} // namespace
