#pragma once
// The tree instances of a tile: "<name>_instances.xml" below "rom/", top element "Trees" with one
// "T" per tree holding "p" ("x", "y", "z", "w"): the tree's position relative to the tile and the
// value handed to the tree store with it. A "T" without "p" is (0, 0, 0, 1).

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

class vx_archive;

// A new entry and the value a "T" without content stands for.
inline constexpr vx_vec4 tile_instance_default{0.0f, 0.0f, 0.0f, 1.0f};

// The "Trees" list in either direction of an XML archive (reading appends).
void serialise_trees(vx_archive& archive, vx_ring_array<vx_vec4>& trees);

// Reads the instances file into `trees` (emptied first); a path that is not
// "data/tiles/....xml", a missing file or one that does not parse leaves it empty.
void tile_instances_load(vx_fair_mutex& file_lock, const vx_string& path, vx_ring_array<vx_vec4>& trees);

// "data/tiles/x.xml" -> "data/tiles/x_instances.xml" (the path is cut before its last '.').
[[nodiscard]] vx_string tile_instances_path(const vx_string& tile_path);
