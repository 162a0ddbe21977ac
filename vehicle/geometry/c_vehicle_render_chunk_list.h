#pragma once
// A body's block meshes in chunks of 16 x 16 x 16 voxels, so that an edit re-uploads only the
// chunks it touches. GPU objects are only named by handle: they are made, filled and destroyed
// through the deferred resource manager, whose events run later on the render side. The server
// has no such manager and builds no chunk; the lists stay empty there.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <array>
#include <cstdint>

class c_resource_manager_deferred;

// Parts of one mesh buffer: surfaces and sign pixels go to the first, a component's own mesh may
// fill all three.
inline constexpr std::uint32_t vehicle_chunk_mesh_parts = 3;
// Vertices one buffer (first part, or the three parts together) may hold, for 16-bit indices.
inline constexpr std::uint32_t vehicle_chunk_vertex_limit = 0xfffe;

struct c_vehicle_chunk_mesh_part
{
    vx_ring_array<vx_vf_pos_clr_normal> vertices;
    vx_ring_array<std::uint16_t> indices;
};

// One mesh buffer of a chunk: three parts of 28-byte vertices and 16-bit indices.
struct c_vehicle_chunk_mesh_set
{
    std::array<c_vehicle_chunk_mesh_part, vehicle_chunk_mesh_parts> parts;

    [[nodiscard]] std::uint32_t total_vertices() const
    {
        return parts[0].vertices.size() + parts[1].vertices.size() + parts[2].vertices.size();
    }
    // Whether the first part has vertices and indices (what makes a render piece).
    [[nodiscard]] bool has_geometry() const
    {
        return !parts[0].vertices.empty() && !parts[0].indices.empty();
    }
};

struct c_vehicle_render_chunk_item
{
    c_vehicle_render_chunk_item() = default;
    c_vehicle_render_chunk_item(c_vehicle_render_chunk_item&&) noexcept = default;
    c_vehicle_render_chunk_item& operator=(c_vehicle_render_chunk_item&&) noexcept = default;

    // One per part; stays empty for an empty part.
    std::array<c_resource_handle, vehicle_chunk_mesh_parts> geometry;
    // The box of the first part's vertex positions.
    vx_aabbd bounds;

    // Makes and fills a geometry for every part holding vertices and indices, one copy per part;
    // nothing when the first part has none.
    void upload(c_resource_manager_deferred& resources, const c_vehicle_chunk_mesh_set& meshes);
};

struct c_vehicle_render_chunk
{
    vx_ring_array<c_vehicle_render_chunk_item> items;
    vx_aabbd bounds;
    // The chunk's lowest voxel, every component a multiple of 16.
    vx_vec3i key;

    // A new empty item.
    c_vehicle_render_chunk_item& add_item();
    // Queues the destroy of every geometry held, then frees the items.
    void release_items(c_resource_manager_deferred& resources);
};

class c_vehicle_render_chunk_list
{
public:
    // The chunk of the key, appended (no items, zero bounds) when none has it.
    c_vehicle_render_chunk& find_or_add(const vx_vec3i& key);
    // The chunk of the key, or null.
    [[nodiscard]] const c_vehicle_render_chunk* find(const vx_vec3i& key) const;
    // The chunk of the key released and removed (later chunks keep their order); nothing when
    // no chunk has the key.
    void remove(c_resource_manager_deferred& resources, const vx_vec3i& key);
    // Every chunk released and the list emptied; the bounds stay.
    void release(c_resource_manager_deferred& resources);
    // Each chunk's box from its items, the list's from its chunks; a chunk without items (and an
    // empty list) keeps the inverted box of +DBL_MAX minimum and -DBL_MAX maximum.
    void update_bounds();
    // Geometry objects held by every item.
    [[nodiscard]] std::uint32_t geometry_count() const;

    vx_ring_array<c_vehicle_render_chunk> chunks;
    vx_aabbd bounds;
};
