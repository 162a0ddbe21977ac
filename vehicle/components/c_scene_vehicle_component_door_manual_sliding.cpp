/*
 * Slides a leaf to the side set by `is_open` and reports from its measured position whether the
 * opening is open. `slider`, `leaf` and the tests on the open fraction come from the door base,
 * and the label from the hinged manual door. Each tick settles the lock first, then drives the
 * slider, then reads the position.
 */
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/component_slot_forms.h"

void c_scene_vehicle_component_door_manual_sliding::bind_ports()
{
    input_bool.node =
        definition != nullptr
            ? definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::on_off)
            : nullptr;
    opening = nullptr;
}

e_vehicle_component_type c_scene_vehicle_component_door_manual_sliding::get_type() const
{
    return e_vehicle_component_type::door_manual_sliding;
}

bool c_scene_vehicle_component_door_manual_sliding::has_error() const
{
    return false;
}

bool c_scene_vehicle_component_door_manual_sliding::can_interact() const
{
    return true;
}

void c_scene_vehicle_component_door_manual_sliding::register_ports()
{
    register_manual_ports();
}

void c_scene_vehicle_component_door_manual_sliding::serialise(std::uint32_t flags, vx_archive& archive,
                                                              vx_xml_node* element)
{
    serialise_manual(flags, archive, element, is_open);
}

vx_string
c_scene_vehicle_component_door_manual_sliding::format_value(float, std::int32_t detail,
                                                            const vehicle_game_settings& settings) const
{
    return manual_door_label(*this, is_open, is_on, detail, settings);
}

void c_scene_vehicle_component_door_manual_sliding::simulate_tick(c_vehicle_tick_context& context)
{
    const bool flipped = definition != nullptr && definition->door_flipped;
    if (context.body_object != nullptr)
        world_centre = world_centre_of(context);
    // The input locks; a damaged door is unlocked.
    const bool a = damage > 0 ? false : input_bool.value;
    if (a != is_on && context.physics_scene != nullptr && leaf != nullptr)
        context.physics_scene->set_activate(leaf);
    is_on = a;
    // The flip swaps the driven direction, not the meaning of `is_open`: open and unflipped or
    // closed and flipped gives 1, the other two cases give -1.
    if (slider != nullptr && context.physics_scene != nullptr)
        context.physics_scene->set_constraint_slider_power(slider, true, 10000.0f,
                                                           is_open != flipped ? 1.0f : -1.0f);
    // The opening follows the leaf and not `is_open`, so a door just told to close counts as open
    // until the leaf has moved far enough. The moving test below is false within `open_threshold`
    // of either end, which keeps a leaf at rest there from counting as moving.
    const float e = sliding_open_fraction();
    set_opening_open(counts_open(e));
    sound_and_noise(context, e > open_threshold && e < 1.0f - open_threshold, 1.0f, 1.0f, true);
}
