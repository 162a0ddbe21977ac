#pragma once
// The collision shapes of one body being built, one per physics voxel, and the convex pieces
// grown over them. Records never move once added: the map owns them and the list holds the
// same pointers, in the order added, for the life of the set.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/c_vehicle_block_shape.h"
#include "vehicle/geometry/c_vehicle_convex_piece.h"

#include <cstdint>

class btCollisionShape;

inline constexpr std::int32_t block_shape_grid_half = 256;

// A component whose definition carries a prebuilt collision shape (filled and read by the body
// build; the set does not touch it). The shape belongs to the definition.
struct c_vehicle_mesh_collision_entry
{
    vx_mat4 transform;
    const btCollisionShape* shape = nullptr;
};

// Voxel visits of the piece growth, for its benchmark.
struct c_vehicle_piece_growth_counters
{
    std::uint64_t layer_visits = 0;
    // Whole-box scans for a candidate new plane, and the voxels they visit.
    std::uint64_t new_plane_scans = 0;
    std::uint64_t new_plane_scan_visits = 0;
    std::uint64_t claim_visits = 0;
};

class c_vehicle_block_shape_set
{
public:
    c_vehicle_block_shape_set() = default;
    c_vehicle_block_shape_set(const c_vehicle_block_shape_set&) = delete;
    c_vehicle_block_shape_set& operator=(const c_vehicle_block_shape_set&) = delete;

    // Adds the voxel's shape (see c_vehicle_block_shape::construct). A position outside the grid
    // (-256..255 on each axis) or one already held is refused: the result is null and nothing
    // changes.
    c_vehicle_block_shape* add_shape(std::int32_t kind, const vx_vec3i& position, std::uint8_t mirror_flags,
                                     const vx_mat3i& orientation, const vx_mat3i& shape_rotation);
    // Makes the voxel a full block: an existing record is rebuilt in place, otherwise a kind-0
    // record is added as add_shape does.
    c_vehicle_block_shape* set_full_block(const vx_vec3i& position);

    // Grows the pieces over every shape not yet claimed, in list order, and builds the hulls of
    // those with planes.
    void build_convex_pieces();
    // Grows one piece from its box (and planes) and claims the shapes it takes.
    void grow_piece(c_vehicle_convex_piece& piece);

    [[nodiscard]] c_vehicle_block_shape* find(const vx_vec3i& position) const
    {
        return shape_map.find(position);
    }

    vx_ring_array<c_vehicle_mesh_collision_entry> mesh_collision_entries;
    // Owns the records.
    vx_cell_octree<c_vehicle_block_shape, block_shape_grid_half> shape_map;
    vx_ring_array<c_vehicle_block_shape*> shape_list;
    vx_ring_array<c_vehicle_convex_piece> pieces;
    vx_vec3i voxel_min{block_shape_grid_half, block_shape_grid_half, block_shape_grid_half};
    vx_vec3i voxel_max{-block_shape_grid_half, -block_shape_grid_half, -block_shape_grid_half};
    // Voxels the compartment rebuild turns into full blocks.
    vx_ring_array<vx_vec3i> fill_list;
    c_vehicle_piece_growth_counters counters;

private:
    c_vehicle_block_shape* insert(vx_owned_ptr<c_vehicle_block_shape> shape);
    // 3f: whether a shape's plane can join the piece without cutting what it holds.
    bool new_plane_fits(const c_vehicle_convex_piece& piece, const c_vehicle_shape_plane& plane);
    enum class layer_result
    {
        taken,
        // Every voxel lay outside the piece planes: nothing changes, the direction stays open.
        empty,
        blocked,
    };
    layer_result take_layer(c_vehicle_convex_piece& piece, int direction);
    // The first pass over a layer's voxel: false when it blocks the layer; `accepted` when it
    // joins the piece, a shape's plane the piece needs going to `new_planes`.
    bool layer_voxel_open(const c_vehicle_convex_piece& piece, const vx_vec3i& v, bool& accepted,
                          vx_ring_array<c_vehicle_shape_plane>& new_planes);
    // The second pass: every shape of the layer that a new plane cuts has a face on one of the
    // planes.
    bool new_planes_fit_layer(const c_vehicle_convex_piece& piece, const vx_vec3i& lo, const vx_vec3i& hi,
                              const vx_ring_array<c_vehicle_shape_plane>& new_planes);
    void claim(const c_vehicle_convex_piece& piece);
};
