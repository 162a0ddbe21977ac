#pragma once
// Island purchase on the authority: requests 23 (one tile) and 24 (every purchasable tile, free).
// A bought tile is told to every joined peer (event 71) and the world's money and research points
// to every peer but the server's own client (event 95), which shares the authority's world.

#include "engine/core/vx_atomic_i32.h"
#include "net/messages/client_to_server_requests.h"

class c_client_request_handler;
class c_network_peer;
class c_pseudo_data_tile;
class c_world_tiles;

// Buys the tile when it is in the tile list, not yet bought and the money holds its price (or
// `free` is set): purchased flag set, its cell added to the bought tiles once, the price taken in
// one atomic step unless free. False, nothing changed, otherwise (a null tile too).
bool purchase_island_tile(c_world_tiles& tiles, c_pseudo_data_tile* tile, vx_atomic_i32& money, bool free);

// Request 23. The free flag counts only from an admin or the server's own client; anyone else's
// reads false, with one line. `infinite_money` makes every purchase free. A tile that is not
// purchasable is never bought.
void serve_purchase_island(c_client_request_handler& handler, c_network_peer& sender,
                           const c_client_to_server_request_purchase_island& request);
// Request 24 (creative right): `unlock_all_islands` set, then every purchasable tile not yet
// bought is bought free, in tile-list order, each told as for 23.
void serve_purchase_islands_all(c_client_request_handler& handler, c_network_peer& sender);
