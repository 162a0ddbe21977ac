#pragma once
// c_scene_object_light_tube: a tube light of a tile ("lights_tube").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_light_tube final : public c_scene_object_keyed<c_scene_object_light_tube>
{
public:
    c_scene_object_light_tube* as_light_tube() override { return this; }

    static std::span<const tile_key<c_scene_object_light_tube>> tile_keys();

    vx_vec3 color;
    float length = 0.0f;
    float radius = 0.0f;
    // Not in the file: the switched state, on at construction.
    bool is_on = true;

    // State record: is_on (one byte).
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override { stream.serialise_bool(is_on); }
};
