#pragma once
// c_scene_object_physics_mesh_static: a static physics mesh of a tile, a triangle mesh ("physics_meshes").

#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_scene.h"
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
    // Not in the file: its triangle-mesh group while placed (owned by the physics scene) with that
    // scene; null when it has none.
    vx_physics_mesh_group* group = nullptr;
    vx_physics_scene* physics = nullptr;
    // The slot of its loaded tile that lists the group too (not owned); emptied when the group goes.
    vx_physics_mesh_group** tile_slot = nullptr;

    // A read that is not all finite numbers keeps the transforms as they were; one that is moves
    // the group.
    void sync_state(vx_binary_stream& stream) override { sync_transforms(stream, placed_transform); }

    // Gives the group back to the physics scene; the tile's slot forgets it too.
    void release_group()
    {
        if (group != nullptr && physics != nullptr)
        {
            physics->destroy_triangle_meshes(group);
        }
        if (tile_slot != nullptr)
        {
            *tile_slot = nullptr;
            tile_slot = nullptr;
        }
        group = nullptr;
    }

protected:
    // Every mesh of the group is put at the new transform.
    void on_moved() override
    {
        if (group == nullptr || physics == nullptr)
        {
            return;
        }
        for (std::uint32_t i = 0; i < group->objects.size(); ++i)
        {
            physics->set_transform(group->objects.at(i), transform);
        }
    }
};
