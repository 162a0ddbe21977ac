#pragma once
// The vehicle editor's compartment view: every face piece a surface walk claimed, as translucent
// blue triangles over the scene, and the point of a piece's edge drawn slightly inside its face
// (the fire effects place their flames with it too). Drawn through the debug drawer; no GL call.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

class c_vehicle_compartment_set;
class vx_debug_drawer;
struct c_vehicle_face_piece_node;
struct voxel_face_edge;

// Body-local metres of the edge's start (or end) for a piece at the cell: shrunk toward the cell
// centre by 0.9 and moved 0.025 m along the piece's direction (half that for slopes and corners).
[[nodiscard]] vx_vec3 overlay_edge_point(const voxel_face_edge& edge, const vx_vec3i& cell, bool end);

// The claimed pieces of the nodes under the body's world transform: full sides and slopes as two
// triangles, corners as one, quarter triangles shrunk toward their centre with an outline. Entries
// past 57 are ignored. Depth test and writes go off, polygon offset on, and back after.
void compartment_overlay_draw(const vx_ring_array<c_vehicle_face_piece_node*>& nodes, vx_debug_drawer& drawer,
                              const vx_mat4d& transform);
// The set's face nodes drawn so.
void draw_overlay(const c_vehicle_compartment_set& set, vx_debug_drawer& drawer, const vx_mat4d& transform);
