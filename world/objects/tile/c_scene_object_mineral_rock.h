#pragma once
// c_scene_object_mineral_rock: where a rock of a tile stands and which ore it holds
// ("mineral_rocks"). When the world is populated each becomes a rock of the mineral manager.

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_mineral_rock final : public c_scene_object_keyed<c_scene_object_mineral_rock>
{
public:
    c_scene_object_mineral_rock* as_mineral_rock() override { return this; }

    static std::span<const tile_key<c_scene_object_mineral_rock>> tile_keys();

    // The ore's name: 0 "coal", 1 "iron", 2 "aluminium", 4 "gold", 5 "uranium"; null for any
    // other value (which is kept as read).
    [[nodiscard]] static const char* ore_label(std::int32_t ore);

    std::int32_t ore_type = 0;
};
