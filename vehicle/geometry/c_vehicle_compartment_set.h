#pragma once
// c_vehicle_compartment_set: the compartment part of a body. The body's walls as face pieces on
// its voxel grid, the air volumes they enclose, the openings between compartments and to the
// sea, and the hull's two sample trees. The set owns every node, loop, compartment and opening it
// lists; the opening rectangles belong to the body and are only pointed to.
//
// Threads: between posting a body's tick task and waiting for it, the "vehicle_tick" worker owns
// the set.

#include "engine/core/math/vx_vec.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_face_piece_node.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"
#include "vehicle/geometry/face_mesh_row.h"
#include "vehicle/geometry/hull_sample_nodes.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <array>
#include <cstdint>

// One directed edge of an open boundary loop of a surface walk; loops are circular and doubly
// linked, held by one of their nodes.
struct c_vehicle_surface_loop_node
{
    std::int32_t edge = 0;
    vx_vec3i cell;
    c_vehicle_surface_loop_node* previous = nullptr;
    c_vehicle_surface_loop_node* next = nullptr;
};

// A surface walk reached an opening face.
struct c_vehicle_compartment_contact
{
    // The opening-face map's node at the face's cell.
    c_vehicle_face_piece_node* node = nullptr;
    std::int32_t entry = 0;
    // The walking compartment; null for the outer walk.
    c_vehicle_compartment* compartment = nullptr;
};

// One opening between two compartments, or between a compartment and the sea (null).
struct c_vehicle_compartment_opening
{
    vx_ring_array<c_vehicle_compartment_contact> near_faces;
    // For each near face: the node at the twin's cell, the twin's entry, the compartment there.
    vx_ring_array<c_vehicle_compartment_contact> far_faces;
    c_vehicle_compartment* near_compartment = nullptr;
    c_vehicle_compartment* far_compartment = nullptr;
    c_vehicle_opening_rect* rect = nullptr;
    // The rectangle's corners in body metres.
    std::array<vx_vec3, 4> corners{};
    bool resolved = false;
};

struct vehicle_diagonal_edge
{
    vx_vec3i cell;
    const voxel_face_edge* edge = nullptr;
};

struct vehicle_opening_face
{
    c_vehicle_opening_rect* rect = nullptr;
    vx_vec3i cell;
    std::int32_t entry = 0;
};

// The six contexts the water step reads, as the vehicle container hands them over.
struct vehicle_compartment_step_contexts
{
    std::array<const void*, 6> contexts{};
};

using vehicle_face_piece_map = vx_cell_octree<c_vehicle_face_piece_node, 512>;

class c_vehicle_compartment_set
{
public:
    // Face meshes are drawing data: the dedicated server builds sets without them (no append, no
    // upload), the client with them. Everything else is the same either way.
    explicit c_vehicle_compartment_set(bool with_meshes_ = false);
    c_vehicle_compartment_set(const c_vehicle_compartment_set&) = delete;
    c_vehicle_compartment_set& operator=(const c_vehicle_compartment_set&) = delete;
    ~c_vehicle_compartment_set();

    // Empties the set for a rebuild: both sample trees below their roots, every compartment,
    // opening and loop, the four maps, the outer mesh and the working lists; outer_area 0, no
    // first downward cell. The bounds are left for the next insertion to set.
    void reset();

    // Inserts a piece into the face map (and, for an opening, into the opening-face map; with a
    // rectangle, into opening_faces). A cell outside -512 .. 511 is dropped whole.
    void add_face_piece(const vx_vec3i& cell, std::int32_t entry, bool is_opening,
                        c_vehicle_opening_rect* rect);

    // A walk reached (cell, entry): recorded when that piece is an opening face.
    void record_contact(const vx_vec3i& cell, std::int32_t entry, c_vehicle_compartment* compartment);

    // With meshes: appends the piece to the mesh of the rectangle it was last inserted with.
    void mesh_opening_face(const vx_vec3i& cell, std::int32_t entry);

    // A new compartment, appended (its index is its position).
    c_vehicle_compartment& add_compartment();

    [[nodiscard]] bool has_meshes() const { return with_meshes; }

    // Until the water flow lands: on the simulation thread before the body's tick task is
    // posted, and on the tick worker; they count their calls.
    void prepare_step() { ++prepare_count; }
    void water_step(const vehicle_compartment_step_contexts& step_contexts)
    {
        last_contexts = step_contexts;
        ++water_step_count;
    }

    // ---- record, in order ----------------------------------------------------------------
    // Working list for the boundary collection.
    vx_ring_array<vehicle_diagonal_edge> diagonal_edges;
    hull_volume_tree volume_tree{hull_sample_tree_size, hull_sample_tree_half};
    hull_surface_tree surface_tree{hull_sample_tree_size, hull_sample_tree_half};
    // Cell of the first downward piece inserted since the last reset.
    vx_vec3i first_down_cell;
    bool has_first_down = false;
    vx_vec3i bounds_min;
    vx_vec3i bounds_max;
    // Every node of face_map in creation order.
    vx_ring_array<c_vehicle_face_piece_node*> face_nodes;
    // Not yet grouped.
    vx_ring_array<c_vehicle_compartment_contact> contacts;
    vehicle_face_piece_map face_map;
    vehicle_face_piece_map opening_face_map;
    // Six buoy-pipe side bits per cell.
    vx_cell_octree<std::int32_t, 512> pipe_map;
    // Heads of the open loops of the outer walk; the set owns the nodes.
    vx_ring_array<c_vehicle_surface_loop_node*> loops;
    // Total area of the outer-surface faces, m^2.
    float outer_area = 0.0f;
    float reference_area = 0.0f;
    vx_ring_array<vehicle_opening_face> opening_faces;
    vx_ring_array<vx_owned_ptr<c_vehicle_compartment_opening>> openings;
    vx_ring_array<vx_owned_ptr<c_vehicle_compartment>> compartments;
    vehicle_compartment_index_map voxel_compartment_map;
    face_mesh_rows outer_mesh;

    std::uint32_t prepare_count = 0;
    std::uint32_t water_step_count = 0;
    vehicle_compartment_step_contexts last_contexts;

private:
    void delete_loops();

    bool with_meshes = false;
};

// Appends a new node at the end of a loop (before its head); an empty loop (null) gets it as its
// head. The loop's holder owns the nodes.
c_vehicle_surface_loop_node* surface_loop_append(c_vehicle_surface_loop_node*& head, std::int32_t edge,
                                                 const vx_vec3i& cell);

// Deletes every node of a loop; a null head is an emptied loop.
void surface_loop_destroy(c_vehicle_surface_loop_node* head);
