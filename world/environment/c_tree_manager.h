#pragma once
// c_tree_manager: trees per tile and forest fires ("tree_state.bin"). For now a tree store: the
// trees of each tile in one group keyed by its tile key, each tree with its state, and which trees
// burn (a stand-in for the forest fires: trees are set on fire and put out by hand).

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>
#include <cstdint>
#include <span>

class c_audio_context;
class vx_debug_drawer;
class c_audio_positional_manager;
struct particle_strip_set;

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
    // Indices of the trees on fire, in the order they caught.
    vx_ring_array<std::uint32_t> burning;
    // World-space corners around every tree of the group (both 0 while it has none).
    vx_vec3d bounds_min;
    vx_vec3d bounds_max;
    // How strongly the group's fire volumes burn what they touch; set by the forest fires.
    float fire_intensity = 0.0f;
};

// A tree a heavy impact felled, waiting for the felling step.
struct tree_felling
{
    std::uint64_t key = 0;
    std::uint32_t tree_index = 0;
};

class c_tree_manager
{
public:
    void release_meshes() { meshes.destroy(); }
    // Developer drawing (c_tree_manager_debug_draw.cpp): each group's tile as a square of half
    // extent 512 at sea level and the box around its trees, both in `colour`.
    void draw_debug(vx_debug_drawer& drawer, const vx_color& colour) const;

    // Appends a tree at a world position to the group of the tile key, made when missing.
    void add_tree(const vx_vec3d& position, float value, std::uint64_t key);
    [[nodiscard]] tree_group* find_group(std::uint64_t key) const;
    // The group of a tile; null while the tile's trees are not loaded.
    [[nodiscard]] const tree_group* find_tile_group(std::uint64_t key) const { return find_group(key); }
    // Sets a tree of a loaded tile on fire at the fire level (the low byte of its state, once the
    // states are fitted); its group joins `burning_groups` with its first burning tree. False for
    // a missing group or tree, or one already burning.
    bool ignite_tree(std::uint64_t key, std::uint32_t tree_index, std::uint8_t level = 1);
    // Sets the tree nearest the position on fire when it lies within `radius` (a burning flare
    // beside it); the first of equally near trees wins. False when none is that near, the nearest
    // already burns, or the position or radius is not finite.
    bool ignite_nearest_tree(const vx_vec3d& position, float radius);
    // Puts a burning tree out (level 0); the group leaves `burning_groups` with its last one. False
    // when the tree was not burning.
    bool extinguish_tree(std::uint64_t key, std::uint32_t tree_index);
    // Every group's states sized to its tree count, all 0.
    void fit_tree_states();
    // How strongly the burning trees around the position burn there: a tree of fire level L burns
    // out to L / 255 x reach from its foot, 1 at the foot falling to 0 at that distance; the
    // strongest, 0 when none reaches (or the position or reach is not finite).
    [[nodiscard]] float fire_exposure_in_radius(const vx_vec3d& position, float reach) const;
    // Puts out or weakens the burning trees near the set's points; nothing until forest fires
    // burn trees.
    void extinguish_near_strips(const particle_strip_set& /*strips*/) {}

    static constexpr std::uint32_t felling_queue_limit = 64;
    // Queues a tree to be felled; false when the queue is full ("busy"). Written by the contact
    // callback on "physics" while a step runs, read by the tick thread after it.
    bool fell_tree(std::uint64_t key, std::uint32_t tree_index);
    [[nodiscard]] std::span<const tree_felling> felling_queue() const
    {
        return {m_fellings.data(), m_felling_count};
    }
    void clear_felling_queue() { m_felling_count = 0; }

    // In creation order.
    vx_ring_array<vx_owned_ptr<tree_group>> groups;
    // Tile keys of the groups with burning trees, in the order their first tree caught.
    vx_ring_array<std::uint64_t> burning_groups;
    vx_ring_array<c_resource_handle> meshes;
    c_audio_context* sounds = nullptr;
    c_audio_positional_manager* audio = nullptr;
    vx_string ambience_name;

private:
    std::array<tree_felling, felling_queue_limit> m_fellings{};
    std::uint32_t m_felling_count = 0;
};
