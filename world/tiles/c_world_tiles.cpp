#include "world/tiles/c_world_tiles.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"

void c_world_tiles::release(vx_physics_scene&, c_resource_manager_deferred& resources)
{
    // Loaded tiles own no bodies, objects or ladders yet.
    loaded.destroy();
    resources.queue_destroy_object(tile_map);
}
