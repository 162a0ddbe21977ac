#pragma once
// c_scene_object_physics_static: a static physics object of a tile, a convex mesh ("physics_objects").

#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/objects/tile/c_scene_object_keyed.h"

struct tile_inventory;

class c_scene_object_physics_static final : public c_scene_object_keyed<c_scene_object_physics_static>
{
public:
    static std::span<const tile_key<c_scene_object_physics_static>> tile_keys()
    {
        static const tile_key<c_scene_object_physics_static> keys[] = {
            {"file_name", &c_scene_object_physics_static::file_name},
            {"physics_material_type", &c_scene_object_physics_static::physics_material_type},
            {"is_kinematic", &c_scene_object_physics_static::is_kinematic},
        };
        return keys;
    }

    vx_string file_name;
    std::int32_t physics_material_type = 0;
    bool is_kinematic = false;

    // Not in the file: the transform the object was placed with, and the stock of its tile (ground
    // that can be mined) while the tile is in the world; not owned.
    vx_mat4d placed_transform;
    tile_inventory* inventory = nullptr;
    // Not in the file: its convex mesh body while placed (owned by the physics scene) with that
    // scene; null when it has none.
    vx_physics_scene_object_convex_mesh* body = nullptr;
    vx_physics_scene* physics = nullptr;

    // A read that is not all finite numbers keeps the transforms as they were; one that is moves
    // the body.
    void sync_state(vx_binary_stream& stream) override { sync_transforms(stream, placed_transform); }

    // Gives the body back to the physics scene.
    void release_body()
    {
        if (body != nullptr && physics != nullptr)
        {
            physics->destroy_convex_mesh(body);
        }
        body = nullptr;
    }

protected:
    // A kinematic body travels to the new transform over the next step; a static one is put there.
    void on_moved() override
    {
        if (body == nullptr || physics == nullptr)
        {
            return;
        }
        if (is_kinematic)
        {
            physics->set_transform_kinematic(body, transform);
        }
        else
        {
            physics->set_transform(body, transform);
        }
    }
};
