#pragma once
// c_scene_object_static_mesh: a static mesh of a tile ("meshes").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_static_mesh final : public c_scene_object_keyed<c_scene_object_static_mesh>
{
public:
    static std::span<const tile_key<c_scene_object_static_mesh>> tile_keys()
    {
        static const tile_key<c_scene_object_static_mesh> keys[] = {
            {"file_name", &c_scene_object_static_mesh::file_name, {}, true},
            {"is_volcanic_additive", &c_scene_object_static_mesh::is_volcanic_additive},
            {"additive_factor", &c_scene_object_static_mesh::additive_factor, {1.0f, 0.0f, 0.0f, 0.0f}},
        };
        return keys;
    }

    vx_string file_name;
    bool is_volcanic_additive = false;
    float additive_factor = 0.0f;

    // Not in the file: the transform of the previous frame.
    vx_mat4d previous_transform;

    void sync_state(vx_binary_stream& stream) override
    {
        stream.serialise_transform(transform);
        stream.serialise_transform(previous_transform);
    }
};
