#pragma once
// c_scene_object_logic_multi_switch: a multi-switch (hangar door) logic node of a tile
// ("hangar_door_logic_nodes").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_logic_multi_switch final : public c_scene_object_keyed<c_scene_object_logic_multi_switch>
{
public:
    static std::span<const tile_key<c_scene_object_logic_multi_switch>> tile_keys()
    {
        static const tile_key<c_scene_object_logic_multi_switch> keys[] = {
            {"target_id_0",
             tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::target_ids,
                                                             0}},
            {"target_id_1",
             tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::target_ids,
                                                             1}},
            {"target_id_2",
             tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::target_ids,
                                                             2}},
            {"target_id_3",
             tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::target_ids,
                                                             3}},
            {"target_id_4",
             tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::target_ids,
                                                             4}},
            {"target_id_5",
             tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::target_ids,
                                                             5}},
            {"target_id_6",
             tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::target_ids,
                                                             6}},
            {"target_id_7",
             tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::target_ids,
                                                             7}},
            {"trigger_on_delay", &c_scene_object_logic_multi_switch::trigger_on_delay},
            {"cooldown_time", &c_scene_object_logic_multi_switch::cooldown_time},
        };
        return keys;
    }

    // "target_id_0" to "target_id_7".
    tile_text8 target_ids;
    std::uint32_t trigger_on_delay = 0;
    std::uint32_t cooldown_time = 0;

    // Not in the file: the switch position, the ticks into its delay or cooldown, whether it is
    // on, and its targets found by link_logic_objects.
    std::uint32_t position = 0;
    std::uint32_t ticks = 0;
    bool is_on = false;
    std::array<c_scene_object*, 8> targets{};

    void sync_state(vx_binary_stream& stream) override
    {
        stream.serialise_value(position);
        stream.serialise_value(ticks);
        stream.serialise_bool(is_on);
    }
};
