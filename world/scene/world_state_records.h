#pragma once
// The world-state records whose layout the save fixes, gathered from where they live: the mineral
// rock (world/objects), the add-on path node (world/tiles) and a vehicle's transponder
// (world/environment); a script's saved Lua data is scripting/script_data.h. Each has one
// serialise routine for both directions and both archive modes; a default-constructed record is
// the one a list makes before reading it.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/transponder_record.h"
#include "world/objects/c_mineral_rock.h"
#include "world/tiles/addon_node.h"

#include <cstdint>
