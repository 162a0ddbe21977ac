#pragma once
// playlist_list: the world's loaded add-ons. A playlist's position is its add-on index.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/c_playlist.h"

#include <cstdint>

class c_tree_manager;
class playlist_script_list;

// A forest fire the scripts were told of: the tile of its tree group, where it burns, its objective.
struct tracked_fire
{
    vx_vec2i tile;
    vx_vec3d world_position;
    std::uint32_t objective_id = 0;

    // "pos" (attributes "x", "y"), "world_pos", "objective_id", each left out at its default;
    // binary 8, 24 and 4 bytes.
    void serialise(vx_archive& archive, vx_xml_node* node);
};

// A tree group with more burning trees than this becomes a tracked fire.
inline constexpr std::uint32_t forest_fire_min_burning = 6;

// After a load: the first fire of each tile stays, later ones of the same tile and fires at a
// non-finite position go.
void settle_loaded_tracked_fires(vx_ring_array<vx_owned_ptr<tracked_fire>>& fires);

// "tracked_fires" with items "f" (always written, in "missions_global"). Reading keeps the first
// fire of each tile and drops fires at a non-finite position.
void serialise_tracked_fire_list(vx_archive& archive, vx_xml_node* parent,
                                 vx_ring_array<vx_owned_ptr<tracked_fire>>& list);

class playlist_list
{
public:
    // Loaded world and reload: every playlist goes, then each active path is loaded, tried as kind
    // 4, 3 and 1 in turn ('\' read as '/'); only the kinds the folder check accepts are tried, and
    // a path no kind accepts prints one line. A path no kind loads is dropped.
    void build_from_paths(const addon_load_context& context, const vx_ring_array<vx_string>& active);
    // New world: every playlist goes (an active path the folder check refuses for every kind prints
    // one line), then "data/missions" below the user data folder (kind 4) and
    // below "rom/" (kind 1) are listed; each sub-folder (not starting with '.') whose path equals an
    // active path is loaded, in listing order.
    void build_by_scan(const addon_load_context& context, const vx_ring_array<vx_string>& active);
    // Pending paths that are active paths are loaded as kind 3; then the pending paths are emptied.
    // Then, given the world's trees, the forest fires are tracked and the scripts told.
    void tick(const addon_load_context& context, const c_tree_manager* trees = nullptr,
              playlist_script_list* scripts = nullptr);
    // A tracked fire whose tree group burns no more is told to the scripts (extinguished) and goes;
    // one whose tile is not loaded stays. Then every burning group with more than 5 burning trees
    // and no tracked fire yet gets one at the centre of its bounds, told to the scripts (spawned).
    void track_forest_fires(const c_tree_manager& trees, playlist_script_list* scripts);

    vx_ring_array<vx_owned_ptr<c_playlist>> playlists;
    vx_ring_array<vx_owned_ptr<tracked_fire>> tracked_fires;
    vx_ring_array<vx_string> pending_paths;
    // The active paths of the last build.
    vx_ring_array<vx_string> active_paths;
    // The add-on a requested location spawn loads (scene_addon_holder::spawn_addon_location);
    // what its spawning made is the world's "test_location" record.
    c_playlist test_slot;

private:
    void reset(const vx_ring_array<vx_string>& active);
    // Appends a playlist and loads it; removes it again when the load fails.
    bool append_loaded(const addon_load_context& context, std::string_view path, std::int32_t kind);
    [[nodiscard]] bool is_active(std::string_view path) const;
};
