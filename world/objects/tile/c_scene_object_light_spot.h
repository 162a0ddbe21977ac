#pragma once
// c_scene_object_light_spot: a spot light of a tile ("lights_spot").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_light_spot final : public c_scene_object_keyed<c_scene_object_light_spot>
{
public:
    c_scene_object_light_spot* as_light_spot() override { return this; }

    static std::span<const tile_key<c_scene_object_light_spot>> tile_keys()
    {
        static const tile_key<c_scene_object_light_spot> keys[] = {
            {"color", &c_scene_object_light_spot::color},
            {"range", &c_scene_object_light_spot::range},
            {"fov", &c_scene_object_light_spot::fov},
            {"texture", &c_scene_object_light_spot::texture},
        };
        return keys;
    }

    vx_vec3 color;
    float range = 0.0f;
    float fov = 0.0f;
    vx_string texture;
    // Not in the file: the light starts switched on.
    bool is_lit = true;
    // Not in the file: the projection of its texture.
    vx_mat4 projection;

    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override { stream.serialise_bool(is_lit); }
};
