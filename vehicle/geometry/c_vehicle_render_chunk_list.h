#pragma once
// A body's block meshes in chunks of 16 x 16 x 16 voxels, so that an edit re-uploads only the
// chunks it touches. GPU objects are only named by handle: they are made, filled and destroyed
// through the deferred resource manager, whose events run later on the render side. The server
// has no such manager and builds no chunk; the lists stay empty there.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

// A 28-byte vertex of the block meshes, copied as it is.
struct vehicle_chunk_vertex
{
    std::array<std::uint8_t, 28> bytes{};
};
static_assert(sizeof(vehicle_chunk_vertex) == 28);

// The CPU meshes the mesh builder hands in: three meshes of vertices and u16 triangle indices.
struct c_vehicle_chunk_mesh_set
{
    std::array<vx_ring_array<vehicle_chunk_vertex>, 3> vertices;
    std::array<vx_ring_array<std::uint16_t>, 3> indices;
};

// A GPU geometry object's handle; 0 is none.
using vehicle_geometry_handle = std::uint32_t;

// What the chunks ask of the deferred resource manager.
class vehicle_render_resources
{
public:
    // A new geometry object for the handle.
    virtual vehicle_geometry_handle create_geometry() = 0;
    // Queues the data to the object; the manager takes the arrays.
    virtual void queue_update_geometry(vehicle_geometry_handle handle,
                                       vx_ring_array<vehicle_chunk_vertex> vertices,
                                       vx_ring_array<std::uint16_t> indices) = 0;
    // Queues the object's destruction.
    virtual void queue_destroy_object(vehicle_geometry_handle handle) = 0;

protected:
    ~vehicle_render_resources() = default;
};

struct c_vehicle_render_chunk_item
{
    // One per mesh; stays 0 for an empty mesh.
    std::array<vehicle_geometry_handle, 3> geometry{};
    // The box of mesh 0's vertex positions.
    vx_aabbd bounds;

    // Uploads every mesh holding vertices and indices; nothing when mesh 0 has none.
    void upload(vehicle_render_resources& resources, const c_vehicle_chunk_mesh_set& meshes);
};

struct c_vehicle_render_chunk
{
    vx_ring_array<c_vehicle_render_chunk_item> items;
    vx_aabbd bounds;
    // The chunk's lowest voxel, every component a multiple of 16.
    vx_vec3i key;

    // A new zeroed item.
    c_vehicle_render_chunk_item& add_item();
    // Queues the destruction of every geometry object held, then frees the items.
    void release_items(vehicle_render_resources& resources);
};

class c_vehicle_render_chunk_list
{
public:
    // The chunk of the key, appended (no items, zero bounds) when none has it.
    c_vehicle_render_chunk& find_or_add(const vx_vec3i& key);
    // The chunk of the key released and removed (later chunks keep their order); nothing when
    // no chunk has the key.
    void remove(vehicle_render_resources& resources, const vx_vec3i& key);
    // Every chunk released and the list emptied; the bounds stay.
    void release(vehicle_render_resources& resources);
    // Each chunk's box from its items, the list's from its chunks; a chunk without items (and an
    // empty list) keeps the inverted box of +DBL_MAX minimum and -DBL_MAX maximum.
    void update_bounds();

    vx_ring_array<c_vehicle_render_chunk> chunks;
    vx_aabbd bounds;
};
