// The world hooks' tile parts: the streaming update and the tile grid's part of a join.

#include "game/states/running/c_scene_server_hooks.h"

#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <bit>

// Drives the tile grid's activity and streaming steps, and copies that grid into a self-contained
// snapshot for a join. Both paths stop early until the world is built; the update also needs bound
// peers, while a join simply gets an empty result. The snapshot only reads the grid, walking its
// full tile list first and then the active, discovered and inventory lists.
void c_scene_server_hooks::tile_streaming_update()
{
    if (!m_built || !m_peers)
        return;
    // Handed over on every update, so an output bound after the build still reaches the scene; it
    // is null until bind_log runs.
    m_scene->tile_log = m_log_output;
    m_scene->tile_activity_step(*m_peers);
    m_scene->tile_streaming_step(true, m_peers.get());
}

c_join_tiles c_scene_server_hooks::join_tiles()
{
    c_join_tiles join;
    if (!m_built)
        return join;
    const c_world_tiles& grid = m_scene->tiles;
    for (const c_pseudo_data_tile* record : grid.tiles)
    {
        if (record->is_island)
        {
            // Tile indices scale by 4 here: x = 3 gives 12.0.
            join.island_positions.push_back({record->x, record->z, 4.0f * static_cast<float>(record->x),
                                             4.0f * static_cast<float>(record->z), record->sea_floor_height});
        }
        join.records.push_back(
            {record->x, record->z, vx_string(record->file_name.view()), record->purchased});

        c_map_island_entry entry;
        entry.name = vx_string(record->file_name.view());
        entry.tile_x = record->x;
        entry.tile_z = record->z;
        entry.flag = record->purchased;
        entry.value = vx_x32::of(record->purchase_cost);
        // Other tiles still get a map entry, just with both point lists empty.
        if (record->is_purchasable)
        {
            for (const tile_spawn_point& point : record->spawn_points)
            {
                if (point.kind != 6)
                    continue;
                entry.points_a.push_back(point.transform.translation());
                entry.points_b.push_back(point.transform.translation());
            }
        }
        for (const tile_trade_point& trade : record->trade_points)
        {
            // A zero rate stays 0 instead of dividing to infinity; a rate of 4 gives 0.25.
            const float inverse = trade.rate == 0.0f ? 0.0f : 1.0f / trade.rate;
            // The last field holds the float's bit pattern, not a rounded number: 0.25 travels as
            // 0x3E800000, so a reader must cast the bits back.
            entry.markers.push_back({trade.position, static_cast<std::int32_t>(trade.fluid_kind),
                                     trade.selling, std::bit_cast<std::int32_t>(inverse)});
        }
        for (const tile_named_point& named : record->named_points)
            entry.labels.push_back({named.position, vx_string(named.name.view()), named.icon, 0});
        join.map_islands.push_back(std::move(entry));
    }
    // Names stay empty in this list; position identifies the tile.
    for (const c_pseudo_data_tile* record : grid.active_tiles)
        join.active.push_back({record->x, record->z, vx_string(), record->purchased});
    for (const vx_vec2i& cell : grid.discovered_cells())
        join.revealed.push_back({cell.x, cell.y});
    for (const vx_owned_ptr<tile_inventory>& inventory : grid.tile_inventories)
    {
        join.workbenches.push_back({inventory->key, inventory->item_count, inventory->second_count,
                                    inventory->capacity, inventory->rate});
    }
    return join;
}
