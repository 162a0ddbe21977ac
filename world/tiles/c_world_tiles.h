#pragma once
// c_world_tiles: the world's tile grid and the tiles loaded from it.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

class c_resource_manager_deferred;
class vx_physics_scene;

// One loaded tile.
struct c_world_tile
{
    std::int32_t x = 0;
    std::int32_t z = 0;
    // Free places for birds.
    std::uint32_t bird_spots = 0;
    // The band value birds are chosen by.
    float bird_band = 0.0f;
};

class c_world_tiles
{
public:
    // Every loaded tile gives up its physics bodies, objects and ladders; the list is emptied and
    // the tile map's GPU object is queued for destruction.
    void release(vx_physics_scene& physics, c_resource_manager_deferred& resources);

    vx_ring_array<vx_owned_ptr<c_world_tile>> loaded;
    c_resource_handle tile_map;
};
