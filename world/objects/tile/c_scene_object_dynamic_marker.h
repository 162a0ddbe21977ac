#pragma once
// c_scene_object_dynamic_marker: a dynamic marker of a tile ("dynamic_markers").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_dynamic_marker final : public c_scene_object_keyed<c_scene_object_dynamic_marker>
{
public:
    c_scene_object_dynamic_marker* as_dynamic_marker() override { return this; }

    static std::span<const tile_key<c_scene_object_dynamic_marker>> tile_keys();

    std::int32_t item_type = 0;
};
