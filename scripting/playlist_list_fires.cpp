/*
 * Keeps at most one tracked fire per tree tile and tells the scripts when one begins or ends.
 * Tracking first removes fires whose group has burnt out, then adds the groups that burn strongly
 * enough; both passes match fires to groups by the tile key. A loaded list is put through the same
 * one-per-tile rule, since tracking relies on it.
 */
#include "engine/core/math/vx_vec.h"
#include "scripting/playlist_list.h"
#include "scripting/playlist_script_list.h"
#include "world/environment/c_tree_manager.h"

#include <cmath>
#include <unordered_set>
#include <utility>

namespace
{

// A tracked fire's "pos" is the cell of its tree group.
std::uint64_t fire_tile_key(const tracked_fire& fire)
{
    return tree_cell_key(fire.tile.x, fire.tile.y);
}

} // namespace

void tracked_fire::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_vec2i(node, "pos", tile, {});
    archive.serialise_vec3d(node, "world_pos", world_position, {});
    archive.serialise_u32(node, "objective_id", objective_id, 0);
}

void settle_loaded_tracked_fires(vx_ring_array<vx_owned_ptr<tracked_fire>>& fires)
{
    std::unordered_set<std::uint64_t> tiles;
    vx_ring_array<vx_owned_ptr<tracked_fire>> kept;
    while (!fires.empty())
    {
        vx_owned_ptr<tracked_fire> fire = fires.pop_front();
        // The position is tested first, so a fire at a non-finite position does not claim its
        // tile. Of three fires on one tile, the first non-finite and the others finite, the second
        // is kept.
        if (vx_vec3_is_finite(fire->world_position) && tiles.insert(fire_tile_key(*fire)).second)
            kept.push_back(std::move(fire));
    }
    fires = std::move(kept);
}

void serialise_tracked_fire_list(vx_archive& archive, vx_xml_node* parent,
                                 vx_ring_array<vx_owned_ptr<tracked_fire>>& list)
{
    archive.serialise_list(parent, "tracked_fires", "f", list);
    if (!archive.is_writing())
        settle_loaded_tracked_fires(list);
}

void playlist_list::track_forest_fires(const c_tree_manager& trees, playlist_script_list* scripts)
{
    for (std::uint32_t i = 0; i < tracked_fires.size();)
    {
        const tree_group* group = trees.find_group(fire_tile_key(*tracked_fires.at(i)));
        // A missing group says nothing about the fire, so the record waits until the tile is there
        // again. The index moves on only here; after an erase the next fire already stands at i.
        if (group == nullptr || !group->burning.empty())
        {
            ++i;
            continue;
        }
        // Taken out first: the callbacks may look at the list.
        const vx_owned_ptr<tracked_fire> fire = tracked_fires.erase_at(i);
        if (scripts != nullptr)
            scripts->playlists_on_forest_fire_extinguished(static_cast<std::int32_t>(fire->objective_id),
                                                           fire->world_position);
    }

    for (std::uint32_t i = 0; i < trees.burning_groups().size(); ++i)
    {
        const tree_group* group = trees.burning_groups().at(i);
        // 5 burning trees are too few, 6 are enough. The limit applies to new fires only: one that
        // shrinks to 3 trees stays tracked until none burn.
        if (group == nullptr || group->burning.size() < forest_fire_min_burning)
            continue;
        const std::uint64_t key = group->key;
        bool tracked = false;
        for (const vx_owned_ptr<tracked_fire>& fire : tracked_fires)
            tracked = tracked || fire_tile_key(*fire) == key;
        if (tracked)
            continue;
        vx_owned_ptr<tracked_fire>& fire = tracked_fires.push_back(vx_make_owned<tracked_fire>());
        // The tile's y holds the cell's z, the same order in which fire_tile_key reads it back.
        fire->tile = {tree_cell_key_x(key), tree_cell_key_z(key)};
        fire->world_position = {(group->bounds_min.x + group->bounds_max.x) / 2.0,
                                (group->bounds_min.y + group->bounds_max.y) / 2.0,
                                (group->bounds_min.z + group->bounds_max.z) / 2.0};
        fire->objective_id = 0;
        // Copied before the call, because a callback that changes the list could leave the
        // reference to the fire dangling. The fire is already in the list when the scripts hear of
        // it.
        const vx_vec3d position = fire->world_position;
        if (scripts != nullptr)
            scripts->playlists_on_forest_fire_spawned(0, position);
    }
}
