#pragma once
// c_scene_object_logic_two_pos: a two-position (door) logic node of a tile ("door_logic_nodes").

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_debug_drawer.h"
#include "engine/core/vx_ring_array.h"
#include "world/objects/tile/c_scene_object_keyed.h"

#include <algorithm>
#include <cmath>
#include <limits>

class c_scene_object_logic_two_pos final : public c_scene_object_keyed<c_scene_object_logic_two_pos>
{
public:
    c_scene_object_logic_two_pos* as_logic_two_pos() override { return this; }

    // Builds an object from its item element (reading) and reads the element into it.
    static vx_owned_ptr<c_scene_object_logic_two_pos> construct_from_tile_xml(vx_xml_document& document,
                                                                              vx_xml_node* node)
    {
        auto object = vx_make_owned<c_scene_object_logic_two_pos>();
        object->sync_tile_xml(document, node);
        return object;
    }

    static std::span<const tile_key<c_scene_object_logic_two_pos>> tile_keys();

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
    std::uint32_t behavior = 0;

    // Not in the file: the objects it moves and tells its state, the poses of the two ends
    // (taken from the end objects when linked), whether both ends were found, and the ticks still
    // to wait before moving.
    c_scene_object* movable_object = nullptr;
    c_scene_object* triggered_object = nullptr;
    vx_vec3d position_a;
    vx_vec3d position_b;
    vx_quat rotation_a;
    vx_quat rotation_b;
    bool has_ends = false;
    std::uint32_t delay_ticks = 0;

    // Puts the moved object between the ends by pos_factor: position lerped, rotation slerped.
    // Nothing moves unless both ends were found (a missing end would send the object towards the
    // world origin).
    void apply_pose(vx_physics_scene& physics);

    // Developer drawing of a tile's doors: a metre box under each one's transform.
    static void draw_debug_list(vx_debug_drawer& drawer,
                                const vx_ring_array<vx_owned_ptr<c_scene_object_logic_two_pos>>& list)
    {
        constexpr vx_color colour{0x2d, 0x8c, 0x37, 0xff};
        for (std::uint32_t i = 0; i < list.size(); ++i)
        {
            drawer.draw_box_min_max(list.at(i)->transform, {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}, colour);
        }
    }

    // Both key paths: an index other than 0 reads as 1, a factor outside 0..1 is clamped.
    void sync_tile_xml(vx_xml_document& document, vx_xml_node* node) override
    {
        c_scene_object_keyed::sync_tile_xml(document, node);
        keep_values_in_range();
    }
    void serialise_xml(vx_archive& archive, vx_xml_node* node) override
    {
        c_scene_object_keyed::serialise_xml(archive, node);
        keep_values_in_range();
    }

    // Moving: not resting at the end its index names.
    [[nodiscard]] bool get_logic_state() const override
    {
        return !((pos_index == 1 && pos_factor == 1.0f) || (pos_index == 0 && pos_factor == 0.0f));
    }

    void trigger() override
    {
        if (behavior == 1)
        {
            is_on = !is_on;
            if (!is_on)
            {
                return;
            }
        }
        else if (behavior != 0 || get_logic_state())
        {
            return;
        }
        turn_round();
        if (triggered_object != nullptr)
        {
            triggered_object->set_logic_state(true);
        }
    }

    void update(vx_physics_scene& physics) override
    {
        c_scene_object::update(physics);
        // A duration of 0 completes a move at once.
        const float step = anim_duration == 0 ? std::numeric_limits<float>::infinity()
                                              : 1.0f / static_cast<float>(anim_duration);
        keep_values_in_range();
        if (delay_ticks != 0)
        {
            --delay_ticks;
            return;
        }
        if (pos_index == 0 && pos_factor > 0.0f)
        {
            pos_factor = std::max(pos_factor - step, 0.0f);
            apply_pose(physics);
        }
        else if (pos_index == 1 && pos_factor < 1.0f)
        {
            pos_factor = std::min(pos_factor + step, 1.0f);
            apply_pose(physics);
        }
        if (get_logic_state())
        {
            return;
        }
        if (is_on)
        {
            turn_round();
        }
        if (triggered_object != nullptr)
        {
            triggered_object->set_logic_state(is_on);
        }
    }

    // State record: pos_factor (f32), delay ticks (u32), is_on, pos_index (u32); a read is applied
    // at once.
    void sync_state(vx_physics_scene& physics, vx_binary_stream& stream) override
    {
        stream.serialise_value(pos_factor);
        stream.serialise_value(delay_ticks);
        stream.serialise_bool(is_on);
        stream.serialise_value(pos_index);
        if (!stream.is_writing())
        {
            keep_values_in_range();
            apply_pose(physics);
        }
    }

private:
    // A factor from a file or state outside 0..1 is clamped, NaN taken as 0; an index other than
    // 0 is 1 (else the door would count as moving for ever).
    void keep_values_in_range()
    {
        pos_factor = std::isnan(pos_factor) ? 0.0f : std::clamp(pos_factor, 0.0f, 1.0f);
        if (pos_index != 0)
        {
            pos_index = 1;
        }
    }

    // Heads for the other end after that end's delay.
    void turn_round()
    {
        if (movable_object == nullptr)
        {
            return;
        }
        pos_index = (pos_index + 1) % 2;
        delay_ticks = pos_index == 1 ? anim_delay : anim_delay_back;
    }
};
