/*
 * Turns the node positions of a rope into a closed tube of quads, with a colour and radius picked
 * by rope type. The index buffer is filled once by make_initial, and build then writes only
 * vertices, so both must agree on the vertex order: segments from first to last, then the start
 * cap, then the end cap. That order also ties a vertex to its entry in the caller's array of
 * previous positions, from which its motion is taken. A rope of 16 nodes has 15 * 24 + 2 * 12 =
 * 384 vertices and 576 indices.
 */
#include "world/objects/ropes/rope_tube_mesh.h"
#include "engine/core/math/vx_vec.h"

#include <array>
#include <cmath>
#include <cstring>

rope_look rope_look_of_type(std::uint32_t rope_type)
{
    switch (rope_type)
    {
    case 0:
        return {0.02f, {84, 84, 84, 255}};
    case 1:
        return {0.035f, {204, 39, 39, 255}};
    case 2:
        return {0.03f, {48, 132, 170, 255}};
    case 3:
        return {0.1f, {32, 32, 32, 255}};
    default:
        return {0.02f, {32, 32, 32, 255}};
    }
}

rope_geometry rope_tube_mesh::make_initial(std::uint32_t nodes)
{
    const std::uint32_t vertices = vertex_count(nodes);
    rope_geometry geometry(vertices, index_count(nodes));
    rope_mesh_vertex blank{};
    blank.color = {32, 32, 32, 255};
    // The geometry stores raw bytes, so each vertex is copied in at its byte offset.
    for (std::uint32_t i = 0; i < vertices; ++i)
        std::memcpy(geometry.vertex_bytes.data() + std::size_t{i} * sizeof(rope_mesh_vertex), &blank,
                    sizeof(blank));
    // Four vertices make a quad: 384 vertices give 96 quads and 96 * 6 = 576 indices.
    geometry.fill_quad_indices(vertices / 4);
    return geometry;
}

namespace
{

// Three unit vectors at right angles to each other; the ring lies in the plane of side and up.
struct tube_frame
{
    vx_vec3 direction;
    vx_vec3 side;
    vx_vec3 up;
};

// The frame of the segment from a to b; coinciding points look along (0, 1, 0).
tube_frame segment_frame(const vx_vec3d& a, const vx_vec3d& b)
{
    // Subtracting in double before narrowing keeps short segments exact far from the world's
    // origin.
    vx_vec3 d = vx_vec3_from_vec3d(b - a);
    const float length = d.length();
    // The negated test also catches a NaN length, which a plain "length <= 0" would let through.
    if (!(length > 0.0f) || !std::isfinite(length))
        d = {0.0f, 1.0f, 0.0f};
    else
        d = d * (1.0f / length);
    // The helper axis is never near parallel to d, so the cross product keeps a length of at least
    // about 0.43 and can be normalised.
    vx_vec3 s = std::fabs(d.y) < 0.9f ? vx_vec3_cross(d, vx_vec3(0.0f, 1.0f, 0.0f))
                                      : vx_vec3_cross(d, vx_vec3(1.0f, 0.0f, 0.0f));
    s.normalise();
    return {d, s, vx_vec3_cross(d, s)};
}

// The six ring offsets around a node: S, S/2 + U, -S/2 + U, -S, -S/2 - U, S/2 - U.
std::array<vx_vec3, 6> ring_offsets(const tube_frame& frame, float radius)
{
    // The two side corners lie at the radius, the other four at sqrt(0.25 + 1) = 1.118 times it.
    const vx_vec3 s = frame.side * radius;
    const vx_vec3 u = frame.up * radius;
    return {s, s * 0.5f + u, s * -0.5f + u, s * -1.0f, s * -0.5f - u, s * 0.5f - u};
}

vx_vec3 unit_or_zero(vx_vec3 v)
{
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : vx_vec3{};
}

class tube_writer
{
public:
    tube_writer(std::span<rope_mesh_vertex> out, const vx_color& color, vx_array<vx_vec3>& previous,
                bool previous_valid)
        : m_out(out), m_color(color), m_previous(previous), m_previous_valid(previous_valid)
    {
    }

    // Reads the old position before storing the new one, at the same index, so the order of calls
    // must be the same in each build.
    void put(const vx_vec3& position, const vx_vec3& normal)
    {
        if (m_next >= m_out.size())
            return;
        rope_mesh_vertex& vertex = m_out[m_next];
        vertex.position = position;
        vertex.color = m_color;
        vertex.normal = normal;
        vertex.motion = m_previous_valid ? position - m_previous.at(m_next) : vx_vec3{};
        m_previous.at(m_next) = position;
        ++m_next;
    }

private:
    std::span<rope_mesh_vertex> m_out;
    vx_color m_color;
    vx_array<vx_vec3>& m_previous;
    bool m_previous_valid;
    std::uint32_t m_next = 0;
};

} // namespace

void rope_tube_mesh::build(std::span<const vx_vec3d> nodes, const rope_look& look,
                           vx_array<vx_vec3>& previous, bool& previous_valid, std::span<rope_mesh_vertex> out)
{
    const auto count = static_cast<std::uint32_t>(nodes.size());
    // With no segment there is nothing to draw; out and the stored positions stay as they were.
    if (count < 2)
        return;
    // Grown entries hold no earlier position, so this build writes zero motion throughout.
    if (previous.size() < vertex_count(count))
    {
        previous.set_count(vertex_count(count));
        previous_valid = false;
    }
    tube_writer writer(out, look.color, previous, previous_valid);

    // Each node's frame: its segment's, the last node's the one before it.
    const auto frame_at = [&](std::uint32_t i)
    { return i + 1 < count ? segment_frame(nodes[i], nodes[i + 1]) : segment_frame(nodes[i - 1], nodes[i]); };
    const auto corner = [&](std::uint32_t node, const std::array<vx_vec3, 6>& offsets, std::uint32_t k)
    { return vx_vec3_from_vec3d(nodes[node]) + offsets[k % 6]; };

    std::array<vx_vec3, 6> ring = ring_offsets(frame_at(0), look.radius);
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        const std::array<vx_vec3, 6> next = ring_offsets(frame_at(i + 1), look.radius);
        for (std::uint32_t k = 0; k < 6; ++k)
        {
            // Quad (v0, v1, v2, v3) is drawn as (v1, v0, v3) and (v3, v2, v1): outward facing
            // for corners running counter-clockwise about the direction.
            writer.put(corner(i, ring, k + 1), unit_or_zero(ring[(k + 1) % 6]));
            writer.put(corner(i, ring, k), unit_or_zero(ring[k]));
            writer.put(corner(i + 1, next, k), unit_or_zero(next[k]));
            writer.put(corner(i + 1, next, k + 1), unit_or_zero(next[(k + 1) % 6]));
        }
        // Reusing the ring makes neighbouring segments meet in the same corners, without a gap at
        // a bend.
        ring = next;
    }

    // Caps: three quads fanning a ring's six corners to a tip r beyond the end node.
    const auto cap = [&](std::uint32_t node, const tube_frame& frame, float sign)
    {
        const std::array<vx_vec3, 6> offsets = ring_offsets(frame, look.radius);
        const vx_vec3 normal = frame.direction * sign;
        const vx_vec3 tip = vx_vec3_from_vec3d(nodes[node]) + frame.direction * (sign * look.radius);
        for (std::uint32_t q = 0; q < 3; ++q)
        {
            // The quads start at corners 0, 2 and 4; the last one's k + 2 is 6, which corner wraps
            // to 0.
            const std::uint32_t k = q * 2;
            // The start cap faces backwards, so its corners run the other way round to keep it
            // facing outward.
            if (sign < 0.0f)
            {
                writer.put(corner(node, offsets, k), normal);
                writer.put(corner(node, offsets, k + 1), normal);
                writer.put(corner(node, offsets, k + 2), normal);
            }
            else
            {
                writer.put(corner(node, offsets, k + 2), normal);
                writer.put(corner(node, offsets, k + 1), normal);
                writer.put(corner(node, offsets, k), normal);
            }
            writer.put(tip, normal);
        }
    };
    cap(0, frame_at(0), -1.0f);
    cap(count - 1, frame_at(count - 1), 1.0f);
    previous_valid = true;
}
