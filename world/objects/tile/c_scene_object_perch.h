#pragma once
// c_scene_object_perch: a perch of a tile ("perches").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_perch final : public c_scene_object_keyed<c_scene_object_perch>
{
public:
    c_scene_object_perch* as_perch() override { return this; }

    static std::span<const tile_key<c_scene_object_perch>> tile_keys();

    std::int32_t type = 0;
};
