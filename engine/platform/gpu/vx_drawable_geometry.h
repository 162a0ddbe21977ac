#pragma once
// Drawable geometry: a vertex buffer and an index buffer of a vertex format. The drawable does not
// own them; both are resources of the manager and are released through it by the drawable's owner.

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include <algorithm>
#include <cstdint>

template <vx_vertex_format VF>
class vx_drawable_geometry
{
public:
    vx_drawable_geometry() = default;
    virtual ~vx_drawable_geometry() = default;
    vx_drawable_geometry(const vx_drawable_geometry&) = delete;
    vx_drawable_geometry& operator=(const vx_drawable_geometry&) = delete;

    vx_resource_buffer_vertex_type<VF>* vertex_buffer = nullptr;
    vx_resource_buffer_index* index_buffer = nullptr;

    // Releases both buffers through the manager that made them.
    void release_buffers(vx_resource_manager& manager)
    {
        manager.release(e_resource_store::buffers, vertex_buffer);
        manager.release(e_resource_store::buffers, index_buffer);
        vertex_buffer = nullptr;
        index_buffer = nullptr;
    }

protected:
    // Pending buffers of 4n vertices and 6n indices, the indices filled with the quad pattern
    // (4q+1, 4q, 4q+3, 4q+3, 4q+2, 4q+1); at most 16384 quads.
    void make_quad_buffers(vx_resource_manager& manager, std::uint32_t quads)
    {
        quads = std::min<std::uint32_t>(quads, 16384);
        vertex_buffer = manager.create_vertex_buffer<VF>(4 * quads);
        index_buffer = manager.create_index_buffer(6 * quads);
        std::uint16_t* out = index_buffer->indices().data();
        for (std::uint32_t q = 0; q < quads; ++q)
        {
            const auto a = static_cast<std::uint16_t>(4 * q);
            out[6 * q + 0] = static_cast<std::uint16_t>(a + 1);
            out[6 * q + 1] = a;
            out[6 * q + 2] = static_cast<std::uint16_t>(a + 3);
            out[6 * q + 3] = static_cast<std::uint16_t>(a + 3);
            out[6 * q + 4] = static_cast<std::uint16_t>(a + 2);
            out[6 * q + 5] = static_cast<std::uint16_t>(a + 1);
        }
    }
};

// One quad.
template <vx_vertex_format VF>
class vx_drawable_geometry_quad : public vx_drawable_geometry<VF>
{
public:
    // Four vertices for the caller to fill and the indices 1, 0, 3, 3, 2, 1.
    void create_buffers(vx_resource_manager& manager) { this->make_quad_buffers(manager, 1); }
};

// A row of quads.
template <vx_vertex_format VF>
class vx_drawable_geometry_quads : public vx_drawable_geometry<VF>
{
public:
    // 4n vertices for the caller to fill and 6n indices of the quad pattern.
    void create_buffers(vx_resource_manager& manager, std::uint32_t quads)
    {
        this->make_quad_buffers(manager, quads);
    }
};
