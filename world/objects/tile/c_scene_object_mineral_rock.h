#pragma once
// c_scene_object_mineral_rock: a mineral rock of a tile ("mineral_rocks").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_mineral_rock final : public c_scene_object_keyed<c_scene_object_mineral_rock>
{
public:
    c_scene_object_mineral_rock* as_mineral_rock() override { return this; }

    static std::span<const tile_key<c_scene_object_mineral_rock>> tile_keys();

    std::int32_t ore_type = 0;
};
