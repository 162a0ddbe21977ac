#pragma once
// c_scene_object_fire: a fire of a tile ("fires"); the file holds it unlit or lit by its magnitude.

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_fire final : public c_scene_object_keyed<c_scene_object_fire>
{
public:
    static std::span<const tile_key<c_scene_object_fire>> tile_keys()
    {
        static const tile_key<c_scene_object_fire> keys[] = {
            {"magnitude", &c_scene_object_fire::magnitude},
            {"size", &c_scene_object_fire::size},
        };
        return keys;
    }

    float magnitude = 0.0f;
    float size = 1.0f;

    // Not in the file: the index of its fire node among the world's fire layer, -1 for none.
    std::int32_t layer_node = -1;

    // The magnitude's 32 bits, so a fire burns on after its tile reloads.
    void sync_state(vx_binary_stream& stream) override { stream.serialise_value(magnitude); }
};
