#pragma once
// c_scene_object_logic_two_pos: a two-position (door) logic node of a tile ("door_logic_nodes").

#include "world/objects/tile/c_scene_object_keyed.h"

class c_scene_object_logic_two_pos final : public c_scene_object_keyed<c_scene_object_logic_two_pos>
{
public:
    // Builds an object from its item element (reading) and reads the element into it.
    static vx_owned_ptr<c_scene_object_logic_two_pos> construct_from_tile_xml(vx_xml_document& document,
                                                                              vx_xml_node* node)
    {
        auto object = vx_make_owned<c_scene_object_logic_two_pos>();
        object->sync_tile_xml(document, node);
        return object;
    }

    static std::span<const tile_key<c_scene_object_logic_two_pos>> tile_keys()
    {
        static const tile_key<c_scene_object_logic_two_pos> keys[] = {
            {"target_a", &c_scene_object_logic_two_pos::target_a},
            {"target_b", &c_scene_object_logic_two_pos::target_b},
            {"target_movable", &c_scene_object_logic_two_pos::target_movable},
            {"target_triggered", &c_scene_object_logic_two_pos::target_triggered},
            {"pos_index", &c_scene_object_logic_two_pos::pos_index},
            {"pos_factor", &c_scene_object_logic_two_pos::pos_factor},
            {"anim_duration", &c_scene_object_logic_two_pos::anim_duration},
            {"anim_delay", &c_scene_object_logic_two_pos::anim_delay},
            {"anim_delay_back", &c_scene_object_logic_two_pos::anim_delay_back},
            {"is_on", &c_scene_object_logic_two_pos::is_on},
            {"behavior", &c_scene_object_logic_two_pos::behavior},
        };
        return keys;
    }

    vx_string target_a;
    vx_string target_b;
    vx_string target_movable;
    vx_string target_triggered;
    std::uint32_t pos_index = 0;
    float pos_factor = 0.0f;
    std::uint32_t anim_duration = 0;
    std::uint32_t anim_delay = 0;
    std::uint32_t anim_delay_back = 0;
    bool is_on = false;
    std::int32_t behavior = 0;

    // Not in the file: ticks into the movement and into the delay; the end transforms (moved with
    // the tile, then copied from the end markers when linked); the objects it moves and names.
    std::uint32_t anim_ticks = 0;
    std::uint32_t delay_ticks = 0;
    vx_mat4d end_a;
    vx_mat4d end_b;
    c_scene_object* movable = nullptr;
    c_scene_object* marker_a = nullptr;
    c_scene_object* marker_b = nullptr;
    c_scene_object* triggered = nullptr;

    // Puts the moved object at the end its position index names.
    void apply_position()
    {
        if (movable != nullptr)
        {
            movable->transform = pos_index == 0 ? end_a : end_b;
        }
    }

    // State record: u32, u32, bool, u32; a read is applied at once.
    void sync_state(vx_binary_stream& stream) override
    {
        stream.serialise_value(pos_index);
        stream.serialise_value(anim_ticks);
        stream.serialise_bool(is_on);
        stream.serialise_value(delay_ticks);
        if (!stream.is_writing())
        {
            apply_position();
        }
    }
};
