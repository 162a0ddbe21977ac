// The tile, map, object, research and economy events: applied by the world's appliers once they
// exist; until then this group changes nothing.

#include "server/events/c_server_event_applier.h"

void apply_world_event(server_event_context& /*context*/, c_server_to_client_event& /*event*/) {}
