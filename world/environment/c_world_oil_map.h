#pragma once
// c_world_oil_map: the oil-spill map ("oil_spill", "oil_spill_state.bin"). Scripts queue
// requests into it from their calls, so its request list has a mutex of its own; the cells have
// another, since vehicles' tick tasks read and add oil on "vehicle_tick".
//
// 256 x 256 cells of 1000 m centred on the origin, wrapping at the edges, index x + 256 z; each
// cell holds the bits of an f32 amount. Cell of a position: floor(x / 1000 + 128), the same for z.

#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "vehicle/geometry/compartment_water_records.h"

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

class c_world_oil_map final : public vehicle_oil_map
{
public:
    static constexpr std::uint32_t cells_per_side = 256;
    // Nothing above this height has oil under it.
    static constexpr double highest_reach = 10000.0;

    // Clears both cell arrays, sets the counters, makes the map texture and marks it for upload.
    void build(c_resource_manager_deferred& resources);
    // Queues the destroy of the three textures.
    void release(c_resource_manager_deferred& resources);

    // The sum of the live values of the four cells (cx, cz) to (cx + 1, cz + 1); 0 above 10000 m
    // and for a position that is not finite.
    [[nodiscard]] float get_at(const vx_vec3d& position) override;
    // Adds the amount over the four cells around the position by their bilinear weights; each
    // cell stays at 0 or above (a negative amount removes oil). Nothing above 10000 m, for a
    // position or amount that is not finite, or on a map without cells.
    void add_at(const vx_vec3d& position, float amount, std::int32_t source_id) override;
    // The live value of a cell: the destination buffer once the pass has processed the cell's
    // chunk, else the source buffer. Indices are wrapped.
    [[nodiscard]] float cell_value(std::int64_t x, std::int64_t z);

    std::array<vx_array<std::uint32_t>, 2> cells;
    // The chunk the pass processes next (cx / 8 + (cz / 8) * 32, 0 to 1023).
    std::uint32_t update_counter = 0;
    // The buffer the pass writes (its destination); the other one is its source.
    std::uint32_t current_array = 0;
    std::array<c_resource_handle, 3> textures;
    bool texture_dirty = false;
    std::mutex lock;
    vx_ring_array<oil_spill_request> pending_requests;
    // Guards the cells and the pass state for get_at and add_at.
    std::mutex cell_lock;

private:
    // The live cell's value; null when the map has no cells.
    [[nodiscard]] std::uint32_t* live_cell(std::uint32_t x, std::uint32_t z);
};
