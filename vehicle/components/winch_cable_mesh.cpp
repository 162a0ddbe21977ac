/*
 * Turns the rope's nodes into vertices, drawing each segment as two crossed strips with a quad for
 * either face. The index list depends only on the vertex layout, so it stays valid however the
 * rope moves, while the build rewrites positions, normals and motion. Both rely on 16 vertices per
 * segment, four in a row for each quad, and on the corner order of the quad helper.
 */
#include "vehicle/components/winch_cable_mesh.h"

#include "engine/core/math/vx_vec.h"

#include <algorithm>
#include <cmath>

namespace
{

vx_vec3 cable_normalised_or(const vx_vec3& v, const vx_vec3& fallback)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated comparison also catches a NaN length, which a plain test for zero would let
    // through to the division.
    if (!(length > 0.0f) || !std::isfinite(length))
        return fallback;
    return {v.x / length, v.y / length, v.z / length};
}

void cable_put_quad(winch_cable_vertex* quad, const vx_vec3& p, const vx_vec3& side, const vx_vec3& delta,
                    const vx_vec3& normal)
{
    // Corners 0 and 1 span the near end, 2 and 3 the far end, with 3 beyond 0. The two triangles
    // of the index list share the diagonal from 1 to 3, so this order and theirs must change
    // together.
    const vx_vec3 corners[4] = {p - side, p + side, p + side + delta, p - side + delta};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        quad[i].position = corners[i];
        quad[i].colour = winch_cable_colour;
        quad[i].normal = normal;
    }
}

} // namespace

std::array<std::uint16_t, winch_cable_index_count> winch_cable_indices()
{
    std::array<std::uint16_t, winch_cable_index_count> indices{};
    for (std::uint32_t q = 0; q < winch_cable_vertex_count / 4; ++q)
    {
        // Quad 1 gives 5, 4, 7, 7, 6, 5; the highest index is 143.
        const auto v = static_cast<std::uint16_t>(4 * q);
        const std::uint16_t quad[6] = {static_cast<std::uint16_t>(v + 1), v,
                                       static_cast<std::uint16_t>(v + 3), static_cast<std::uint16_t>(v + 3),
                                       static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 1)};
        for (std::uint32_t i = 0; i < 6; ++i)
            indices[q * 6 + i] = quad[i];
    }
    return indices;
}

void winch_cable_build(std::span<const vx_vec3d> nodes, float radius, winch_cable_vertices& vertices,
                       winch_cable_positions& previous, bool& previous_valid)
{
    const vx_vec3 up{0.0f, 1.0f, 0.0f};
    const vx_vec3 right{1.0f, 0.0f, 0.0f};
    const float r = std::isfinite(radius) ? radius : 0.0f;
    // The size is tested before one is subtracted, as it is unsigned and would wrap at 0. Four
    // nodes give 3 segments, twelve still give 9.
    const std::uint32_t segments =
        nodes.size() < 2 ? 0u
                         : std::min<std::uint32_t>(winch_cable_segment_count,
                                                   static_cast<std::uint32_t>(nodes.size() - 1));
    for (std::uint32_t j = 0; j < segments; ++j)
    {
        const vx_vec3 p = vx_vec3_from_vec3d(nodes[j]);
        // Subtracted before narrowing, so a short segment far from the origin loses less
        // precision.
        const vx_vec3 delta = vx_vec3_from_vec3d(nodes[j + 1] - nodes[j]);
        const vx_vec3 d = cable_normalised_or(delta, up);
        // A steep segment is nearly parallel to up and their cross product almost vanishes, so
        // right takes over from 0.9. Coincident nodes count as pointing up and come this way too.
        const vx_vec3 s =
            cable_normalised_or(std::abs(d.y) < 0.9f ? vx_vec3_cross(d, up) : vx_vec3_cross(d, right), right);
        const vx_vec3 n = vx_vec3_cross(d, s);
        winch_cable_vertex* quads = &vertices[j * 16];
        cable_put_quad(quads, p, s * r, delta, n);
        cable_put_quad(quads + 4, p, n * r, delta, s);
        // Negating the side swaps the corners and so reverses the winding, which makes this the
        // back of the first quad.
        cable_put_quad(quads + 8, p, s * -r, delta, n * -1.0f);
        cable_put_quad(quads + 12, p, n * -r, delta, s * -1.0f);
    }
    for (std::uint32_t i = 0; i < segments * 16; ++i)
    {
        // Must read the previous position before the next line replaces it.
        vertices[i].motion = previous_valid ? vertices[i].position - previous[i] : vx_vec3{};
        previous[i] = vertices[i].position;
    }
    previous_valid = true;
}
