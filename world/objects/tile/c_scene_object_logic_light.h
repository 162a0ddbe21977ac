#pragma once
// c_scene_object_logic_light: a light logic node of a tile ("light_logic_nodes").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_logic_light final : public c_scene_object_keyed<c_scene_object_logic_light>
{
public:
    static std::span<const tile_key<c_scene_object_logic_light>> tile_keys()
    {
        static const tile_key<c_scene_object_logic_light> keys[] = {
            {"target", &c_scene_object_logic_light::target},
            {"is_on", &c_scene_object_logic_light::is_on},
            {"is_flashing", &c_scene_object_logic_light::is_flashing},
            {"flicker_duration", &c_scene_object_logic_light::flicker_duration},
            {"flash_on_duration", &c_scene_object_logic_light::flash_on_duration},
            {"flash_off_duration", &c_scene_object_logic_light::flash_off_duration},
        };
        return keys;
    }

    vx_string target;
    bool is_on = true;
    bool is_flashing = false;
    std::uint32_t flicker_duration = 0;
    std::uint32_t flash_on_duration = 30;
    std::uint32_t flash_off_duration = 30;

    // Not in the file: ticks into the flicker and into the flash phase.
    std::uint32_t flicker_ticks = 0;
    std::uint32_t flash_ticks = 0;
    // Not in the file: the light it switches, found by link_logic_objects.
    c_scene_object* light = nullptr;

    void sync_state(vx_binary_stream& stream) override
    {
        stream.serialise_bool(is_on);
        stream.serialise_bool(is_flashing);
        stream.serialise_value(flicker_ticks);
        stream.serialise_value(flash_ticks);
    }
};
