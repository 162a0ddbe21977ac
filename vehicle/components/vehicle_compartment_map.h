#pragma once
// What a body leaves after its compartment rebuild for components to search: the map from a
// voxel to the index of its compartment (an octree of half extent 256; a negative index marks an
// interior cell of no compartment) and the compartment list.

#include "engine/core/spatial/vx_cell_tree.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

// One enclosed air volume of a body; components only keep and compare the pointer.
class c_vehicle_compartment;

using vehicle_compartment_voxel_map = vx_cell_octree<std::int32_t, 256>;
using vehicle_compartment_list = vx_ring_array<c_vehicle_compartment*>;
