#pragma once
// c_tree_manager: trees per tile and forest fires ("tree_state.bin"). For now a tree store: the
// trees of each tile in one group keyed by its tile key, each tree with its state.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

class c_creature_sound_bank;
class c_audio_positional_manager;

struct tree_state
{
    std::uint8_t state = 0;
};

// The trees of one tile. A tree's index is its place in `trees`, in the order they were added.
struct tree_group
{
    std::uint64_t key = 0;
    // Relative to the tile origin (1000 x, 0, 1000 z); w is the tree's instance value.
    vx_ring_array<vx_vec4> trees;
    // One per tree once fit_tree_states has run; adding a tree does not grow it.
    vx_ring_array<tree_state> states;
};

class c_tree_manager
{
public:
    void release_meshes() { meshes.destroy(); }

    // Appends a tree at a world position to the group of the tile key, made when missing.
    void add_tree(const vx_vec3d& position, float value, std::uint64_t key);
    [[nodiscard]] tree_group* find_group(std::uint64_t key) const;
    // Every group's states sized to its tree count, all 0.
    void fit_tree_states();

    // In creation order.
    vx_ring_array<vx_owned_ptr<tree_group>> groups;
    vx_ring_array<c_resource_handle> meshes;
    c_creature_sound_bank* sounds = nullptr;
    c_audio_positional_manager* audio = nullptr;
    vx_string ambience_name;
};
