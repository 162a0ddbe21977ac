#pragma once
// c_bird_manager: birds and fish, their meshes and the next fish id.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

class c_simulating_tile;

struct bird_record
{
    vx_vec3d position;
    std::int32_t kind = 0;
};

class c_bird_manager
{
public:
    // Places birds on the tile's free bird spots. No bird kind exists yet, so no spot gets one.
    void spawn_tile_birds(const c_simulating_tile& tile);
    // Bird meshes are client assets; none are loaded yet.
    void load_meshes() {}
    // Drops the birds and the meshes.
    void release();

    vx_ring_array<bird_record> birds;
    vx_ring_array<bird_record> fish;
    vx_ring_array<c_resource_handle> meshes;
    std::uint32_t next_fish_id = 0;
    bool wildlife = true;
};

inline void c_bird_manager::spawn_tile_birds(const c_simulating_tile&) {}

inline void c_bird_manager::release()
{
    birds.destroy();
    meshes.destroy();
}
