// Island purchases through the real request handler: the price against the world's money, the
// free flag only from an admin or the server's own client, the purchasable flag, and who hears of
// a purchase (event 71 to every peer, event 95 to all but the server's own client).

#include "server/requests/island_purchase.h"
#include "server/requests/tests/shared_game_requests_test_support.h"

namespace
{

// Fixture that puts tiles into the shared scene and builds purchase requests. The tests send these
// through the handler, then read back the tile, the money, the purchased list and the events.
class IslandPurchase : public SharedGameRequests
{
protected:
    // The tile goes into scene.tiles, and the returned reference is to that same stored tile, so a
    // test can read its purchased flag after the request has run.
    c_pseudo_data_tile& add_tile(std::int32_t x, std::int32_t z, std::uint32_t cost, bool purchasable)
    {
        c_pseudo_data_tile* tile = scene.tiles.create_tile(x, z);
        EXPECT_NE(tile, nullptr);
        tile->purchase_cost = cost;
        tile->is_purchasable = purchasable;
        return *tile;
    }
    // The free argument is what the sender claims. It travels in the request's flag, and the
    // sending peer decides whether it counts.
    static vx_owned_ptr<c_client_to_server_request_purchase_island> purchase(std::int32_t x, std::int32_t z,
                                                                             bool free)
    {
        auto request = vx_make_owned<c_client_to_server_request_purchase_island>();
        request->tile_x = x;
        request->tile_z = z;
        request->flag = free;
        return request;
    }
    std::int32_t money() const { return scene.game_data.currency.load(); }
};

// One row of the table: who asks, what the world holds before, and what must be there afterwards.
// The tile's cost is the same for all rows.
struct purchase_case
{
    const char* name;
    std::uint16_t sender;
    bool free_flag;
    std::int32_t money;
    bool purchasable;
    bool infinite_money;
    // Also sets the number of events expected: one purchase event per checked peer when true, none
    // when false.
    bool bought;
    std::int32_t money_after;
    // Text whose count in the log must grow by one. Null leaves the log unchecked for that row; it
    // does not claim that nothing was logged.
    const char* line;
};

TEST_F(IslandPurchase, OneTileAgainstTheMoneyTheFreeFlagAndTheSaleFlag)
{
    // The rows sit on the edge of this price: 40000 buys and leaves 0, 39999 does not buy, and
    // 50000 with a free flag that does not count leaves 10000.
    constexpr std::uint32_t cost = 40000;
    const purchase_case cases[] = {
        {"exact money leaves nothing", diver_peer, false, 40000, true, false, true, 0, nullptr},
        {"too little money", diver_peer, false, 39999, true, false, false, 39999, nullptr},
        {"infinite money keeps the money", diver_peer, false, 100, true, true, true, 100, nullptr},
        {"a player's free flag is charged", diver_peer, true, 39999, true, false, false, 39999,
         "a free island purchase"},
        // The line of the case above is rate-limited away here.
        {"a player's free flag with the money pays", diver_peer, true, 50000, true, false, true, 10000,
         nullptr},
        {"an admin's free flag", keeper_peer, true, 5, true, false, true, 5, nullptr},
        {"the server's own free flag", own_peer, true, 5, true, false, true, 5, nullptr},
        {"a tile not for sale, even free", keeper_peer, true, 90000, false, false, false, 90000,
         "not for sale"},
    };
    // Counts up through the rows so that each has its own tile, the first at (1, 3), the second at
    // (2, 3). A tile bought by an earlier row would be refused.
    std::int32_t x = 0;
    for (const purchase_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The event counts below are for one row alone, so a new tick has to begin before its
        // request is sent.
        next_tick();
        c_pseudo_data_tile& tile = add_tile(++x, 3, cost, c.purchasable);
        scene.game_data.currency = c.money;
        game_settings_get().infinite_money = c.infinite_money;
        // The log keeps the lines of earlier rows, so the check at the end compares with this
        // count instead of expecting one line in total.
        const std::size_t lines_before = c.line != nullptr ? lines_with(c.line) : 0;

        send(c.sender, purchase(x, 3, c.free_flag));

        EXPECT_EQ(tile.purchased, c.bought);
        EXPECT_EQ(money(), c.money_after);
        // A purchase shows in two places, the tile's flag and a cell in purchased_tiles, and both
        // must agree. The cell's y holds the tile's z.
        const bool listed =
            std::any_of(scene.tiles.purchased_tiles.begin(), scene.tiles.purchased_tiles.end(),
                        [&](const vx_vec2i& cell) { return cell.x == x && cell.y == 3; });
        EXPECT_EQ(listed, c.bought);
        const std::size_t events = c.bought ? 1 : 0;
        EXPECT_EQ(sent<c_server_to_client_event_purchase_island>(own_peer).size(), events);
        EXPECT_TRUE(sent<c_server_to_client_event_set_currency>(own_peer).empty());
        for (const std::uint16_t peer : {diver_peer, keeper_peer})
        {
            const auto islands = sent<c_server_to_client_event_purchase_island>(peer);
            const auto money_events = sent<c_server_to_client_event_set_currency>(peer);
            // Ends the test on a wrong count, before the indexing below could reach into an empty
            // list.
            ASSERT_EQ(islands.size(), events) << peer;
            ASSERT_EQ(money_events.size(), events) << peer;
            if (c.bought)
            {
                EXPECT_EQ(islands[0]->tile_x, x);
                EXPECT_EQ(islands[0]->tile_z, 3);
                // The event carries the total after the purchase, not the price. It goes out for
                // free purchases too: the admin's row expects an unchanged 5.
                EXPECT_EQ(money_events[0]->currency, static_cast<std::uint32_t>(c.money_after));
                EXPECT_EQ(money_events[0]->research_points,
                          static_cast<std::uint32_t>(scene.game_data.research_points));
            }
        }
        if (c.line != nullptr)
            EXPECT_EQ(lines_with(c.line), lines_before + 1) << log.text();
    }
}

TEST_F(IslandPurchase, ASecondPurchaseOrAMissingTileTakesNothingAndSendsNothing)
{
    c_pseudo_data_tile& tile = add_tile(2, 2, 1000, true);
    scene.game_data.currency = 5000;
    send(diver_peer, purchase(2, 2, false));
    ASSERT_TRUE(tile.purchased);
    // Leaves the events of the successful purchase behind, so that the zero below counts just the
    // three requests that follow.
    next_tick();
    // The first names the tile already bought; the other two name cells where no tile was created.
    // Money stays at 5000 - 1000 = 4000.
    send(diver_peer, purchase(2, 2, false), purchase(9, 9, false), purchase(500, 0, false));
    EXPECT_EQ(money(), 4000);
    EXPECT_EQ(events_in_tick(), 0u);
    EXPECT_EQ(scene.tiles.purchased_tiles.size(), 1u);
}

TEST_F(IslandPurchase, PurchaseAllBuysEveryTileForSaleFreeAndTellsEachOnce)
{
    for (std::int32_t x = 0; x < 3; ++x)
        add_tile(x, 0, 70000, true);
    // Costs nothing and is still left out, because it is not for sale.
    add_tile(5, 5, 0, false);
    c_pseudo_data_tile& bought = add_tile(6, 6, 10, true);
    // Set on the tile alone, without an entry in purchased_tiles, so the list's size of 3 counts
    // exactly the tiles that the request bought.
    bought.purchased = true;
    scene.game_data.currency = 7;

    send(keeper_peer, vx_make_owned<c_client_to_server_request_purchase_islands_all>());

    EXPECT_TRUE(game_settings_get().unlock_all_islands);
    EXPECT_EQ(money(), 7);
    EXPECT_EQ(scene.tiles.purchased_tiles.size(), 3u);
    EXPECT_FALSE(scene.tiles.find_tile(make_tile_key(5, 5))->purchased);
    EXPECT_EQ(sent<c_server_to_client_event_purchase_island>(own_peer).size(), 3u);
    EXPECT_TRUE(sent<c_server_to_client_event_set_currency>(own_peer).empty());
    for (const std::uint16_t peer : {diver_peer, keeper_peer})
    {
        EXPECT_EQ(sent<c_server_to_client_event_purchase_island>(peer).size(), 3u) << peer;
        // Money stays at 7, yet a currency event accompanies each of the three purchases.
        EXPECT_EQ(sent<c_server_to_client_event_set_currency>(peer).size(), 3u) << peer;
    }
}

TEST_F(IslandPurchase, PurchaseAllNeedsTheCreativeRight)
{
    add_tile(1, 1, 10, true);
    game_settings_get().creative_menu = true; // the lock stays on by default
    send(diver_peer, vx_make_owned<c_client_to_server_request_purchase_islands_all>());
    EXPECT_FALSE(game_settings_get().unlock_all_islands);
    EXPECT_TRUE(scene.tiles.purchased_tiles.empty());
    EXPECT_EQ(events_in_tick(), 0u);
    EXPECT_EQ(lines_with("request 24 of peer 1"), 1u) << log.text();
}

// Calls the purchase function directly, without a handler or peers, to pin its own preconditions:
// a tile that is not null, belongs to the given list and is not yet bought.
TEST(IslandPurchaseTile, OnlyATileOfTheListIsBought)
{
    c_world_tiles tiles;
    // Has the coordinates of the tile created further down, but is a separate object while the
    // list is still empty. Even a free purchase of it must fail.
    c_pseudo_data_tile stray(1, -1);
    vx_atomic_i32 money = 100;
    EXPECT_FALSE(purchase_island_tile(tiles, nullptr, money, true));
    EXPECT_FALSE(purchase_island_tile(tiles, &stray, money, true));
    EXPECT_FALSE(stray.purchased);
    c_pseudo_data_tile* tile = tiles.create_tile(1, -1);
    ASSERT_NE(tile, nullptr);
    tile->purchase_cost = 60;
    EXPECT_TRUE(purchase_island_tile(tiles, tile, money, false));
    // The first call took 60 of the 100. The repeat finds the tile already purchased and must
    // leave the remaining 40 alone.
    EXPECT_FALSE(purchase_island_tile(tiles, tile, money, false));
    EXPECT_EQ(money.load(), 40);
}

} // namespace
