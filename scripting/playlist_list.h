#pragma once
// playlist_list: the world's loaded add-ons. A playlist's position is its add-on index.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "scripting/c_playlist.h"

#include <cstdint>

// A forest fire a script watches (filled by the script callbacks).
struct tracked_fire
{
    vx_vec2i tile;
    vx_vec3d world_position;
    std::uint32_t objective_id = 0;
};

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
    void tick(const addon_load_context& context);

    vx_ring_array<vx_owned_ptr<c_playlist>> playlists;
    vx_ring_array<vx_owned_ptr<tracked_fire>> tracked_fires;
    vx_ring_array<vx_string> pending_paths;
    // The active paths of the last build.
    vx_ring_array<vx_string> active_paths;

private:
    void reset(const vx_ring_array<vx_string>& active);
    // Appends a playlist and loads it; removes it again when the load fails.
    bool append_loaded(const addon_load_context& context, std::string_view path, std::int32_t kind);
    [[nodiscard]] bool is_active(std::string_view path) const;
};
