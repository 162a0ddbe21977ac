#pragma once
// A body as the renderer draws it: its chunk pieces (the geometry of one buffer part of every piece
// of the block set or the damage set, in chunk order), and what it shows beyond them: the links of
// its tread loops and the moving parts of its components, filled into the body's draw arrays.
// Client only.

#include "engine/core/math/vx_mat_types.h"

#include <cstdint>
#include <vector>

class c_scene_vehicle_body;
class vx_resource_geometry;
struct render_batch_arrays;

// One piece's geometry with the body-metre box of its first part.
struct vehicle_body_piece_draw
{
    const vx_resource_geometry* geometry = nullptr;
};

// The part's geometry of every piece of the body's block chunks (damage chunks with `damage`)
// whose render object has its resource; pieces without that part are left out.
void vehicle_body_collect_pieces(const c_scene_vehicle_body& body, std::uint32_t part, bool damage,
                                 std::vector<vehicle_body_piece_draw>& out);

// The tread links, then every dynamic component with animated parts (only with `near` for one
// drawn only near the camera) animated at body transform x its local transform (orientation, voxel
// position x 0.25) and second transform x local; then, with `render_extra`, every dynamic
// component's extra meshes at the body transform, drawn or not. The scene renderer passes the
// previous world transform as the second one and opaque white.
void vehicle_body_draw_components(c_scene_vehicle_body& body, render_batch_arrays& arrays,
                                  const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                  std::uint8_t value, bool render_extra, bool near, std::uint8_t byte_a,
                                  std::uint8_t byte_b, std::uint32_t colour);
// The scene renderer's call: value and bytes 0, no extra meshes.
void vehicle_body_draw_components(c_scene_vehicle_body& body, render_batch_arrays& arrays,
                                  const vx_mat4d& transform, const vx_mat4d& transform_prev, bool near,
                                  std::uint32_t colour);

// One draw item per part of the lead wheel's link mesh for every link of every tread loop with
// wheels, placed in the body's physics frame under `transform`; the previous transform is the same
// one shifted by (transform_prev - transform)'s translation.
void vehicle_body_draw_track_links(c_scene_vehicle_body& body, render_batch_arrays& arrays,
                                   const vx_mat4d& transform, const vx_mat4d& transform_prev);
