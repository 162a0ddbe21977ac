/*
 * Sells map tiles against the world's money and reports each sale to the joined peers. The request
 * handlers settle whether a tile is for sale and whether it is free, then share one buying step
 * with the direct call; that step refuses a tile already bought. The events are queued only after
 * a successful buy, so the balance they carry is the one left after payment.
 */
#include "server/requests/island_purchase.h"

#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_client_request_handler.h"
#include "vehicle/components/vehicle_currency_account.h"
#include "world/scene/c_scene.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/tile_cell.h"

#include <algorithm>

namespace
{

// The order matters: a tile already bought is refused before any money moves, and the price is
// taken before the tile is marked, so a short balance leaves both unchanged. It does not look at
// is_purchasable; the request handlers test that first.
bool buy_listed_tile(c_world_tiles& tiles, c_pseudo_data_tile& tile, vx_atomic_i32& money, bool free)
{
    if (tile.purchased)
        return false;
    if (!free)
    {
        // Prices above the 32-bit range are never affordable.
        vehicle_atomic_currency_account account(money.value);
        if (!account.try_take(static_cast<std::int64_t>(tile.purchase_cost)))
            return false;
    }
    tile.purchased = true;
    tile_add_purchased(tiles.purchased_tiles, {tile.x, tile.z});
    return true;
}

void tell_purchase(c_client_request_handler& handler, const c_scene& scene, std::int32_t x, std::int32_t z)
{
    // Read once before the loop, so one sale reports the same balance to each peer.
    const std::uint32_t money = static_cast<std::uint32_t>(scene.game_data.currency.load());
    const std::uint32_t research = static_cast<std::uint32_t>(scene.game_data.research_points);
    for (c_network_peer* peer : handler.session().joined())
    {
        if (peer->update_message == nullptr)
            continue;
        c_server_to_client_event_list& events = peer->update_message->events;
        queue_event_purchase_island(events, x, z);
        if (peer->local_flag == 0)
            queue_event_set_currency(events, money, research);
    }
}

} // namespace

bool purchase_island_tile(c_world_tiles& tiles, c_pseudo_data_tile* tile, vx_atomic_i32& money, bool free)
{
    // Must come before the search: the list can hold null entries, and a null tile would match one
    // and then be dereferenced.
    if (tile == nullptr)
        return false;
    if (std::find(tiles.tiles.begin(), tiles.tiles.end(), tile) == tiles.tiles.end())
        return false;
    return buy_listed_tile(tiles, *tile, money, free);
}

void serve_purchase_island(c_client_request_handler& handler, c_network_peer& sender,
                           const c_client_to_server_request_purchase_island& request)
{
    c_scene* scene = handler.world();
    // The map's cells, -128 to 127 on both axes.
    const auto in_map = [](std::int32_t v) { return v >= -128 && v <= 127; };
    if (scene == nullptr || !in_map(request.tile_x) || !in_map(request.tile_z))
        return;
    c_pseudo_data_tile* tile = scene->tiles.find_tile(make_tile_key(request.tile_x, request.tile_z));
    if (tile == nullptr)
        return;
    bool free_flag = request.flag;
    if (free_flag && sender.admin_flag == 0 && sender.peer_id != 0)
    {
        handler.drop_request(sender, "a free island purchase",
                             "only admins buy islands free; charged instead");
        // The request goes on as a paid one, so it can still end in a purchase at the full price.
        free_flag = false;
    }
    if (!tile->is_purchasable)
    {
        handler.drop_request(sender, "an island purchase", "the tile is not for sale");
        return;
    }
    const bool free = handler.settings().infinite_money || free_flag;
    // The grid's map holds only records of its list: no search of the list is needed.
    if (!buy_listed_tile(scene->tiles, *tile, scene->game_data.currency, free))
        return;
    tell_purchase(handler, *scene, tile->x, tile->z);
}

void serve_purchase_islands_all(c_client_request_handler& handler, c_network_peer&)
{
    c_scene* scene = handler.world();
    if (scene == nullptr)
        return;
    // Set even when no tile is left to buy.
    handler.mutable_settings().unlock_all_islands = true;
    for (c_pseudo_data_tile* tile : scene->tiles.tiles)
    {
        if (tile == nullptr || !tile->is_purchasable || tile->purchased)
            continue;
        if (buy_listed_tile(scene->tiles, *tile, scene->game_data.currency, true))
            tell_purchase(handler, *scene, tile->x, tile->z);
    }
}
