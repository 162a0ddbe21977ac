#pragma once
// Shared by the tile tests: world hooks that ignore every call, a log that keeps its text, and the
// tile file of every record by cell.

#include "engine/core/vx_log_output.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tile_test
{

struct quiet_world final : c_tile_world_hooks
{
    void on_tile_activated(c_simulating_tile&) override {}
    void add_tile_weather_zone(std::uint64_t, const c_scene_object_tile_zone&) override {}
    void remove_tile_weather_zones(std::uint64_t) override {}
    vx_shared_ptr<world_fire_node> add_fire_node(world_fire_node&) override { return {}; }
    void remove_fire_node(world_fire_node&) override {}
};

struct recording_log final : vx_log_output
{
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// Cell -> tile file of every record.
using cell_layout = std::map<std::pair<std::int32_t, std::int32_t>, std::string>;

inline cell_layout layout_of(const c_world_tiles& grid)
{
    cell_layout cells;
    for (const c_pseudo_data_tile* tile : grid.tiles)
    {
        cells[{tile->x, tile->z}] = std::string(tile->file_name.view());
    }
    return cells;
}

} // namespace tile_test
