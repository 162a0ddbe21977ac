#pragma once
// c_scene_object_light_omni: an omni light of a tile ("lights_omni").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_light_omni final : public c_scene_object_keyed<c_scene_object_light_omni>
{
public:
    c_scene_object_light_omni* as_light_omni() override { return this; }

    static std::span<const tile_key<c_scene_object_light_omni>> tile_keys();

    // Not in the file: where the lightning puts its own light; tile lights leave it at the origin.
    vx_vec3d lightning_position;
    vx_vec3 color;
    float radius = 0.0f;
    // Not in the file: the switched state, on at construction.
    bool is_on = true;
    bool is_render_halo = false;

    // State record: is_on (one byte).
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override { stream.serialise_bool(is_on); }
};
