#pragma once
// rope_tube_mesh: how a rope looks (radius and colour by type) and its tube mesh: a flattened
// hexagon ring around every node, six quads per segment, and a cap of three quads at each end.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/platform/gpu/vx_geometry_data.h"

#include <cstdint>
#include <span>

struct rope_look
{
    float radius = 0.02f;
    vx_color color{32, 32, 32, 255};
};

// The look of a rope type; any type beyond 3 looks like a rope in the darkest colour.
[[nodiscard]] rope_look rope_look_of_type(std::uint32_t rope_type);

// One vertex of the mesh, 40 bytes.
struct rope_mesh_vertex
{
    vx_vec3 position;
    vx_color color;
    vx_vec3 normal;
    // The position minus this vertex's position in the previous build.
    vx_vec3 motion;
};
static_assert(sizeof(rope_mesh_vertex) == 40);

using rope_geometry = vx_geometry_data<sizeof(rope_mesh_vertex)>;

class rope_tube_mesh
{
public:
    // Vertices per segment and per cap.
    static constexpr std::uint32_t segment_vertices = 24;
    static constexpr std::uint32_t cap_vertices = 12;

    // Vertices and indices of a mesh over `nodes` nodes.
    [[nodiscard]] static constexpr std::uint32_t vertex_count(std::uint32_t nodes)
    {
        return nodes < 2 ? 0 : (nodes - 1) * segment_vertices + 2 * cap_vertices;
    }
    [[nodiscard]] static constexpr std::uint32_t index_count(std::uint32_t nodes)
    {
        return vertex_count(nodes) / 4 * 6;
    }

    // The first build's geometry: every vertex zero but for its colour (32, 32, 32, 255), and
    // the quad indices.
    [[nodiscard]] static rope_geometry make_initial(std::uint32_t nodes);

    // Fills `out` (vertex_count(nodes.size()) vertices) around the nodes with the look. Motion is
    // measured against `previous` when `previous_valid`, else zero; every new position is
    // stored in `previous` (grown when short) and `previous_valid` set.
    static void build(std::span<const vx_vec3d> nodes, const rope_look& look, vx_array<vx_vec3>& previous,
                      bool& previous_valid, std::span<rope_mesh_vertex> out);
};
