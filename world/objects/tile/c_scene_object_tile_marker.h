#pragma once
// c_scene_object_tile_marker: a marker of a tile ("tile_markers").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_tile_marker final : public c_scene_object_keyed<c_scene_object_tile_marker>
{
public:
    c_scene_object_tile_marker* as_tile_marker() override { return this; }

    static std::span<const tile_key<c_scene_object_tile_marker>> tile_keys()
    {
        static const tile_key<c_scene_object_tile_marker> keys[] = {
            {"marker_type", &c_scene_object_tile_marker::marker_type},
            {"is_in_ocean", &c_scene_object_tile_marker::is_in_ocean},
            {"string_data", &c_scene_object_tile_marker::string_data},
            {"icon", &c_scene_object_tile_marker::icon},
            {"loot_type", &c_scene_object_tile_marker::loot_type},
            {"fluid_type", &c_scene_object_tile_marker::fluid_type},
            {"fluid_is_sell", &c_scene_object_tile_marker::fluid_is_sell},
        };
        return keys;
    }

    std::int32_t marker_type = 0;
    bool is_in_ocean = false;
    vx_string string_data;
    std::int32_t icon = 1;
    std::int32_t loot_type = 0;
    std::int32_t fluid_type = 1;
    bool fluid_is_sell = false;
    // Not in the file; its use comes with the marker's runtime.
    float marker_scale = 0.75f;
};
