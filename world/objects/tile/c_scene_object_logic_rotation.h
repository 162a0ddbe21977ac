#pragma once
// c_scene_object_logic_rotation: a rotation logic node of a tile ("rotation_logic_nodes").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_logic_rotation final : public c_scene_object_keyed<c_scene_object_logic_rotation>
{
public:
    static std::span<const tile_key<c_scene_object_logic_rotation>> tile_keys()
    {
        static const tile_key<c_scene_object_logic_rotation> keys[] = {
            {"target", &c_scene_object_logic_rotation::target},
            {"delta_rotation", &c_scene_object_logic_rotation::delta_rotation},
            {"is_on", &c_scene_object_logic_rotation::is_on},
            {"is_use_wind_speed", &c_scene_object_logic_rotation::is_use_wind_speed},
        };
        return keys;
    }

    vx_string target;
    vx_vec3 delta_rotation;
    bool is_on = false;
    bool is_use_wind_speed = false;
    // Not in the file: the rotation turned so far.
    vx_mat3 rotation;

    // Not in the file: the angles turned so far, the speed factor from the wind, and the object
    // it turns with its transform when linked.
    vx_vec3 turned;
    float speed_factor = 0.0f;
    c_scene_object* target_object = nullptr;
    vx_mat4d target_transform;

    void sync_state(vx_binary_stream& stream) override
    {
        stream.serialise_value(delta_rotation);
        stream.serialise_value(turned);
        stream.serialise_bool(is_on);
        stream.serialise_bool(is_use_wind_speed);
    }
};
