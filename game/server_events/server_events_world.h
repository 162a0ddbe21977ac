#pragma once
// The parts of the world events that stand on their own: the map data and map labels (events 69
// and 72) with the render data they make, and the instance file of a started tile (event 65).

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "net/messages/c_client_to_server_request.h"

#include <cstdint>
#include <string_view>

class c_server_to_client_event_initialise_map_data;
class c_server_to_client_event_set_map_label;
class c_world_tiles;
class world_map_lists;
struct map_render_data;

// The islands of the event replace the map's; the fog hides every cell but the listed ones (cells
// outside -128..127 are ignored). The render data holds an icon for each label of kind 1 to 14, a
// label item for every label, and the layer and numbered items of each island whose tile the
// catalogue holds.
[[nodiscard]] vx_owned_ptr<map_render_data>
map_data_apply(world_map_lists& map, const c_world_tiles& tiles,
               const c_server_to_client_event_initialise_map_data& e);

// An icon for each label of kind 0 to 14 and a label item for every label.
[[nodiscard]] vx_owned_ptr<map_render_data>
map_labels_render_data(const c_server_to_client_event_set_map_label& e);

// The tile file's instance file: the name up to its last '.' (the whole name without one) with
// "_instances.xml".
[[nodiscard]] vx_string tile_instance_path(std::string_view file_name);

// Request 38 for a tile whose load finished on a client.
void queue_request_update_tile_state(c_client_to_server_request_queue& queue, std::int32_t tile_x,
                                     std::int32_t tile_z);
