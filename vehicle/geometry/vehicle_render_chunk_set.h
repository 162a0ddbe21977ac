#pragma once
// vehicle_render_chunk_set: a body's render chunks of block surfaces (or of damaged components):
// the list of chunk records (the chunks that hold geometry) beside the map of their render pieces.
// The server builds no chunk; both stay empty there.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/c_vehicle_render_chunk_list.h"

#include <cstdint>

class c_resource_manager_deferred;

// One chunk: its lowest voxel and the voxel past its highest (min + 16) on every axis.
struct vehicle_render_chunk
{
    vx_vec3i min;
    vx_vec3i max;
};
static_assert(sizeof(vehicle_render_chunk) == 24);

class vehicle_render_chunk_set
{
public:
    // The record whose minimum corner is the key, or null.
    [[nodiscard]] vehicle_render_chunk* find_record(const vx_vec3i& key);
    // The record of the key, appended when none has it.
    vehicle_render_chunk& find_or_add_record(const vx_vec3i& key);
    // Erases the record of the key; nothing when none has it.
    void erase_record(const vx_vec3i& key);
    // Drops every record and map entry, queueing the destroys of the map's geometry when a manager
    // is given (a map with geometry and no manager keeps its handles' objects to the manager's
    // teardown).
    void clear(c_resource_manager_deferred* resources = nullptr);

    vx_ring_array<vehicle_render_chunk> chunks;
    c_vehicle_render_chunk_list map;
};
