#pragma once
// vx_geometry_data<V>: geometry built on the CPU for vertices of V bytes, then handed to a
// vx_resource_geometry (which takes the two byte blocks) or dropped with them.
//
// Sizes in use: 12 (three floats), 16 (vx_vf_pos_clr), 24 (vx_vf_pos_uv_clr), 28
// (vx_vf_pos_clr_normal) and 32 to 44 for formats that their filling code defines. Quads are four
// consecutive vertices; quad q uses vertices 4q .. 4q + 3 and indices 6q .. 6q + 5.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_array.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>

// Largest quad count whose vertices 16-bit indices reach.
inline constexpr std::uint32_t quad_index_max_quads = 16384;

template <std::uint32_t V>
struct vx_geometry_data
{
    static constexpr std::uint32_t vertex_size = V;

    vx_array<std::uint8_t> vertex_bytes;
    vx_array<std::uint8_t> index_bytes;
    std::uint32_t vertex_count = 0;
    std::uint32_t index_count = 0;

    vx_geometry_data() = default;
    vx_geometry_data(std::uint32_t vertices, std::uint32_t indices) { construct(vertices, indices); }

    // vertices x V bytes and 2 x indices bytes, each a block only when not empty.
    void construct(std::uint32_t vertices, std::uint32_t indices)
    {
        vertex_bytes.set_count(0);
        index_bytes.set_count(0);
        vertex_bytes.set_count(vertices * V);
        index_bytes.set_count(indices * 2);
        // Zeroed, so nothing stale reaches the GPU.
        std::fill(vertex_bytes.begin(), vertex_bytes.end(), std::uint8_t{0});
        std::fill(index_bytes.begin(), index_bytes.end(), std::uint8_t{0});
        vertex_count = vertices;
        index_count = indices;
    }

    void destroy()
    {
        vertex_bytes.destroy();
        index_bytes.destroy();
    }

    [[nodiscard]] std::uint16_t* indices() { return reinterpret_cast<std::uint16_t*>(index_bytes.data()); }

    // For quad q the six indices at 6q are 4q+1, 4q, 4q+3, 4q+3, 4q+2, 4q+1. Quads beyond the index
    // block or beyond 16384 are not written.
    void fill_quad_indices(std::uint32_t quads)
    {
        quads = std::min({quads, quad_index_max_quads, index_bytes.size() / 12});
        std::uint16_t* out = indices();
        for (std::uint32_t q = 0; q < quads; ++q)
        {
            const auto a = static_cast<std::uint16_t>(4 * q);
            const std::uint16_t six[6] = {
                static_cast<std::uint16_t>(a + 1), a,
                static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 3),
                static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1)};
            std::memcpy(out + 6 * q, six, sizeof six);
        }
    }

    // Box of the positions (first three floats) of every vertex, from min = +DBL_MAX and
    // max = -DBL_MAX: an empty geometry leaves min above max.
    void compute_bounds(vx_aabbd& bounds) const requires(V == 28)
    {
        bounds.min = {DBL_MAX, DBL_MAX, DBL_MAX};
        bounds.max = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        const std::uint32_t n = std::min(vertex_count, vertex_bytes.size() / V);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const vx_vec3 p = position(i);
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds.min[axis] = std::min(bounds.min[axis], static_cast<double>(p[axis]));
                bounds.max[axis] = std::max(bounds.max[axis], static_cast<double>(p[axis]));
            }
        }
    }

    // The colour word at offset 12 of every vertex.
    void set_colour(std::uint32_t colour) requires(V == 24 || V == 28)
    {
        for (std::uint32_t i = 0; i < vertex_bytes.size() / V; ++i)
        {
            std::memcpy(vertex_bytes.data() + i * V + 12, &colour, 4);
        }
    }

    // Positions (x0, y0, 0), (x0, y1, 0), (x1, y1, 0), (x1, y0, 0) for the four vertices of quad q.
    void set_quad_position(std::uint32_t q, float x0, float x1, float y0,
                           float y1) requires(V == 24 || V == 28)
    {
        const vx_vec3 corners[4] = {{x0, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y1, 0.0f}, {x1, y0, 0.0f}};
        for (std::uint32_t c = 0; c < 4; ++c)
        {
            write(4 * q + c, 0, &corners[c], sizeof(vx_vec3));
        }
    }

    // Texture coordinates (ua, va), (ua, vb), (ub, vb), (ub, va) for quad q.
    void set_quad_uv(std::uint32_t q, float ua, float ub, float va, float vb) requires(V == 24)
    {
        const vx_vec2 corners[4] = {{ua, va}, {ua, vb}, {ub, vb}, {ub, va}};
        for (std::uint32_t c = 0; c < 4; ++c)
        {
            write(4 * q + c, 16, &corners[c], sizeof(vx_vec2));
        }
    }

    // The same normal for the four vertices of quad q.
    void set_quad_normal(std::uint32_t q, float x, float y, float z) requires(V == 28)
    {
        const vx_vec3 normal{x, y, z};
        for (std::uint32_t c = 0; c < 4; ++c)
        {
            write(4 * q + c, 16, &normal, sizeof(vx_vec3));
        }
    }

    [[nodiscard]] vx_vec3 position(std::uint32_t i) const
    {
        vx_vec3 p;
        std::memcpy(&p, vertex_bytes.data() + std::size_t{i} * V, sizeof p);
        return p;
    }

private:
    // Bytes at an offset of vertex i; vertices past the block are not written.
    void write(std::uint32_t vertex, std::uint32_t offset, const void* bytes, std::uint32_t n)
    {
        if (vertex < vertex_bytes.size() / V)
        {
            std::memcpy(vertex_bytes.data() + std::size_t{vertex} * V + offset, bytes, n);
        }
    }
};
