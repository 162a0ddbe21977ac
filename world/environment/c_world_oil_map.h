#pragma once
// c_world_oil_map: the oil-spill map ("oil_spill", "oil_spill_state.bin"). Scripts queue
// requests into it from their calls, so its request list has a mutex of its own.

#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <cstdint>
#include <mutex>

class c_resource_manager_deferred;

struct oil_spill_request
{
    float x = 0.0f;
    float z = 0.0f;
    float amount = 0.0f;
};

class c_world_oil_map
{
public:
    static constexpr std::uint32_t cells_per_side = 256;

    // Clears both cell arrays, sets the counters, makes the map texture and marks it for upload.
    void build(c_resource_manager_deferred& resources);
    // Queues the destroy of the three textures.
    void release(c_resource_manager_deferred& resources);

    std::array<vx_array<std::uint32_t>, 2> cells;
    std::uint32_t update_counter = 0;
    std::uint32_t current_array = 0;
    std::array<c_resource_handle, 3> textures;
    bool texture_dirty = false;
    std::mutex lock;
    vx_ring_array<oil_spill_request> pending_requests;
};
