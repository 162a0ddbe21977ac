#pragma once
// vehicle_render_chunk_set: a body's render chunks of block surfaces (or of damaged components)
// with their lookup by chunk position. Only the containers so far: chunks are built by the
// client's mesh builder, never on this headless server.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

struct vehicle_render_chunk
{
    vx_vec3i chunk_position;
};

class vehicle_render_chunk_set
{
public:
    // Drops every chunk and its map entry.
    void clear();

    vx_ring_array<vx_owned_ptr<vehicle_render_chunk>> chunks;
    // Chunk position to chunk, not owned (the list owns them).
    vx_cell_octree<vehicle_render_chunk, 128, vx_cell_payload::borrowed> map;
};
