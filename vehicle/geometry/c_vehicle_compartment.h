#pragma once
// c_vehicle_compartment: one enclosed air volume of a body, described by the face pieces that
// bound it (orientation table entries at body cells), with the volume and centroid they enclose.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/geometry/c_fluid_contents.h"
#include "vehicle/geometry/c_vehicle_face_piece_node.h"
#include "vehicle/geometry/face_mesh_row.h"

#include <cstdint>
#include <functional>

// Compartment index of a cell; -1 inside the hull without a compartment yet.
using vehicle_compartment_index_map = vx_cell_octree<std::int32_t, 256>;

class c_vehicle_compartment
{
public:
    // Without meshes the face pieces go to the face map only (the dedicated server draws
    // nothing); masks, bounds and volumes are the same either way.
    explicit c_vehicle_compartment(bool with_meshes_ = false);
    c_vehicle_compartment(const c_vehicle_compartment&) = delete;
    c_vehicle_compartment& operator=(const c_vehicle_compartment&) = delete;

    // Puts a piece into the face map (the first piece sets the bounds, later ones widen them)
    // and, with meshes, its triangles into the mesh. A cell outside the face map (-256 .. 255)
    // is dropped whole.
    void add_face_piece(const vx_vec3i& cell, std::int32_t entry);

    // Volume (hundredths of a cubic metre) and centroid (body metres) of the air the pieces
    // enclose, one z column at a time; cells counted whole go to full_cells and stored cells of
    // the index map get `index`. Only columns that hold a piece are walked, in x-then-y order,
    // from their lowest piece up to one cell above their highest (further only while the air
    // goes on): every other cell weighs nothing.
    void scan_volume(vehicle_compartment_index_map& index_map, std::int32_t index);

    // The whole cells of the last scan_volume into full_cells, by the same walk; nothing else
    // changes. For builders that leave record_full_cells off and need the list of a few.
    void collect_full_cells();

    // The walk of one whole column (x, y) from bounds_min.z - 2 to bounds_max.z + 1, adding to
    // volume, centroid and full_cells: the scan sized by the bounds, for comparison.
    void scan_column(vehicle_compartment_index_map& index_map, std::int32_t index, std::int32_t x,
                     std::int32_t y);

    vx_vec3i bounds_min;
    vx_vec3i bounds_max;
    float volume = 0.0f;
    vx_vec3 centroid;
    // World heights of the bounds, kept by the water flow.
    float bottom_height = 0.0f;
    float top_height = 0.0f;
    c_fluid_contents contents;
    // contents volume / volume, 0..1.
    float fill = 0.0f;
    // Added to the body's collision shape as solid voxels.
    bool solid_filled = false;
    vx_cell_octree<c_vehicle_face_piece_node, 256> face_map;
    face_mesh_rows mesh;
    // Cells counted whole by scan_volume (while record_full_cells is on) or collect_full_cells.
    vx_ring_array<vx_vec3i> full_cells;
    // The rebuild turns it off: one list entry per whole cell is the size of the room.
    bool record_full_cells = true;
    // Eased temperature of inflowing water.
    c_math_blend_value<float> temperature_blend;
    bool with_meshes = false;

private:
    // The column from `first`; past one cell above `top` it stops where the air ends. Without an
    // index map it only lists the whole cells.
    void scan_column_from(vehicle_compartment_index_map* index_map, std::int32_t index, std::int32_t x,
                          std::int32_t y, std::int32_t first, std::int32_t top);
    // Each column holding a piece, x then y: (x, y, lowest piece z, highest piece z).
    void for_each_column(
        const std::function<void(std::int32_t, std::int32_t, std::int32_t, std::int32_t)>& scan) const;
};
