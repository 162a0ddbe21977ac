#pragma once
// c_scene_object_physics_mesh_static: a static physics mesh of a tile, a triangle mesh ("physics_meshes").

#include "world/objects/tile/c_scene_object_keyed.h"

struct tile_inventory;

class c_scene_object_physics_mesh_static final
    : public c_scene_object_keyed<c_scene_object_physics_mesh_static>
{
public:
    static std::span<const tile_key<c_scene_object_physics_mesh_static>> tile_keys()
    {
        static const tile_key<c_scene_object_physics_mesh_static> keys[] = {
            {"file_name", &c_scene_object_physics_mesh_static::file_name},
            {"physics_material_type", &c_scene_object_physics_mesh_static::physics_material_type},
            {"is_volcanic", &c_scene_object_physics_mesh_static::is_volcanic},
        };
        return keys;
    }

    vx_string file_name;
    std::int32_t physics_material_type = 0;
    bool is_volcanic = false;

    // Not in the file: the transform the object was placed with, and the stock of its tile (ground
    // that can be mined) while the tile is in the world; not owned.
    vx_mat4d placed_transform;
    tile_inventory* inventory = nullptr;

    void sync_state(vx_binary_stream& stream) override
    {
        stream.serialise_transform(transform);
        stream.serialise_transform(placed_transform);
    }
};
