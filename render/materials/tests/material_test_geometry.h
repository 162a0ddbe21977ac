#pragma once
// Test geometries for the materials: quads of any vertex size whose position sits at byte 0, made
// and uploaded through a resource manager (on whatever GL table is installed).

#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include <array>
#include <cstring>
#include <vector>

struct test_quad
{
    // Corners: bottom-left, bottom-right, top-right, top-left.
    std::array<std::array<float, 3>, 4> corners{};
    // The y of each corner's normal (at the layout's normal offset when one is given).
    std::array<float, 4> normal_y{0.0f, 0.0f, 0.0f, 0.0f};
};

// An axis-aligned quad in the xy plane at depth z.
inline test_quad test_rectangle(float x0, float y0, float x1, float y1, float z)
{
    return {{{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}}, {0.0f, 0.0f, 0.0f, 0.0f}};
}

// Quads of V-byte vertices, six indices each; `normal_offset` places the normal (0: none). The
// geometry is uploaded before it is returned.
template <std::uint32_t V>
vx_resource_geometry* make_test_geometry(vx_resource_manager& manager, vx_fair_mutex& lock,
                                         const std::vector<test_quad>& quads, std::uint32_t normal_offset = 0)
{
    vx_geometry_data<V> data(static_cast<std::uint32_t>(quads.size() * 4),
                             static_cast<std::uint32_t>(quads.size() * 6));
    for (std::size_t q = 0; q < quads.size(); ++q)
    {
        for (std::size_t c = 0; c < 4; ++c)
        {
            std::uint8_t* vertex = data.vertex_bytes.data() + (q * 4 + c) * V;
            std::memcpy(vertex, quads[q].corners[c].data(), 12);
            if (normal_offset != 0)
            {
                const float normal[3] = {0.0f, quads[q].normal_y[c], 0.0f};
                std::memcpy(vertex + normal_offset, normal, 12);
            }
        }
        // Two counter-clockwise triangles.
        const auto base = static_cast<std::uint16_t>(q * 4);
        const std::uint16_t indices[6] = {
            base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
            base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)};
        std::memcpy(data.indices() + q * 6, indices, sizeof(indices));
    }
    vx_resource_geometry* geometry = manager.create_geometry();
    geometry->set_data(data);
    manager.load_pending(lock);
    manager.mark_dirty(e_resource_store::geometries, geometry);
    manager.release_all(lock);
    return geometry;
}
