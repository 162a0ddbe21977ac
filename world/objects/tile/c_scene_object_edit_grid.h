#pragma once
// c_scene_object_edit_grid: a vehicle edit area (workbench) of a tile ("edit_areas").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_edit_grid final : public c_scene_object_keyed<c_scene_object_edit_grid>
{
public:
    c_scene_object_edit_grid* as_edit_grid() override { return this; }

    static std::span<const tile_key<c_scene_object_edit_grid>> tile_keys()
    {
        static const tile_key<c_scene_object_edit_grid> keys[] = {
            {"size", &c_scene_object_edit_grid::size},
            {"grid_size", &c_scene_object_edit_grid::grid_size},
            {"is_static", &c_scene_object_edit_grid::is_static},
            {"default_vehicle", &c_scene_object_edit_grid::default_vehicle},
            {"spawned_static_vehicle_id", &c_scene_object_edit_grid::spawned_static_vehicle_id},
            {"is_invisible_vehicle", &c_scene_object_edit_grid::is_invisible_vehicle},
        };
        return keys;
    }

    vx_vec3 size;
    std::int32_t grid_size = 0;
    bool is_static = false;
    vx_string default_vehicle;
    std::uint32_t spawned_static_vehicle_id = 0;
    bool is_invisible_vehicle = false;
    // Not in the file: the name of the vehicle last spawned on it.
    vx_string vehicle_name;
};
