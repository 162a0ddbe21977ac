#pragma once
// winch_cable_mesh: the winch cable drawn as a thin square tube along the rope's nodes. Each of
// the nine segments between ten nodes gets four quads (two faces each side), 144 vertices of 40
// bytes and 216 16-bit indices in all. A pure function of the node positions, so the drawing side
// only uploads what it builds.

#include "engine/core/math/vx_vec_types.h"

#include <array>
#include <cstdint>
#include <span>

struct winch_cable_vertex
{
    vx_vec3 position;
    std::uint32_t colour = 0;
    vx_vec3 normal;
    // Position minus the vertex's position at the last build.
    vx_vec3 motion;
};
static_assert(sizeof(winch_cable_vertex) == 40);

inline constexpr std::uint32_t winch_cable_segment_count = 9;
inline constexpr std::uint32_t winch_cable_vertex_count = winch_cable_segment_count * 16;
inline constexpr std::uint32_t winch_cable_index_count = winch_cable_segment_count * 24;
// Colour of the vertices made with the resource, and of every rebuilt vertex.
inline constexpr std::uint32_t winch_cable_initial_colour = 0xff202020u;
inline constexpr std::uint32_t winch_cable_colour = 0xff000000u;

using winch_cable_vertices = std::array<winch_cable_vertex, winch_cable_vertex_count>;
using winch_cable_positions = std::array<vx_vec3, winch_cable_vertex_count>;

// 36 quads; quad q with base vertex v = 4q gives (v+1, v, v+3) and (v+3, v+2, v+1).
[[nodiscard]] std::array<std::uint16_t, winch_cable_index_count> winch_cable_indices();

// Rebuilds the vertices from the nodes (world space; segments past the node count stay as they
// were) with half width `radius`. Motion is zero while `previous_valid` is false; afterwards the
// previous positions hold this build's and `previous_valid` is set.
void winch_cable_build(std::span<const vx_vec3d> nodes, float radius, winch_cable_vertices& vertices,
                       winch_cable_positions& previous, bool& previous_valid);
