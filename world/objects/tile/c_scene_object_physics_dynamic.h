#pragma once
// c_scene_object_physics_dynamic: a dynamic physics box of a tile ("physics_dynamics").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_physics_dynamic final : public c_scene_object_keyed<c_scene_object_physics_dynamic>
{
public:
    static std::span<const tile_key<c_scene_object_physics_dynamic>> tile_keys()
    {
        static const tile_key<c_scene_object_physics_dynamic> keys[] = {
            {"size", &c_scene_object_physics_dynamic::size},
            {"mass", &c_scene_object_physics_dynamic::mass},
        };
        return keys;
    }

    vx_vec3 size;
    float mass = 0.0f;
};
