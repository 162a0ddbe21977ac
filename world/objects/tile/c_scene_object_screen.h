#pragma once
// c_scene_object_screen: a screen of a tile ("screens").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_screen final : public c_scene_object_keyed<c_scene_object_screen>
{
public:
    c_scene_object_screen* as_screen() override { return this; }

    static std::span<const tile_key<c_scene_object_screen>> tile_keys()
    {
        static const tile_key<c_scene_object_screen> keys[] = {
            {"type", &c_scene_object_screen::type},
            {"width", &c_scene_object_screen::width},
            {"height", &c_scene_object_screen::height},
            {"resolution_x", &c_scene_object_screen::resolution_x},
            {"resolution_y", &c_scene_object_screen::resolution_y},
            {"background_color", &c_scene_object_screen::background_color, {0.0f, 0.0f, 0.0f, 1.0f}},
        };
        return keys;
    }

    std::int32_t type = 0;
    float width = 0.0f;
    float height = 0.0f;
    std::uint32_t resolution_x = 0;
    std::uint32_t resolution_y = 0;
    vx_vec4 background_color{0.0f, 0.0f, 0.0f, 1.0f};
};
