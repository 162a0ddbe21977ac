#pragma once
// World-state records whose layout the save fixes (the snapshot of a script's saved Lua data is in
// scripting/script_data.h, the mineral rock in world/objects, the add-on path node in world/tiles,
// a vehicle's transponder in world/environment). Each has one serialise routine for both
// directions and both archive modes; a default-constructed record is the one a list makes before
// reading it.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/script_data.h"
#include "world/environment/transponder_record.h"
#include "world/objects/c_mineral_rock.h"
#include "world/tiles/addon_node.h"

#include <cstdint>

