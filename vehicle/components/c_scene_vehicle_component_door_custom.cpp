/*
 * Ties a door-frame piece to the seal record of its frame. Each tick a lock piece writes its logic
 * input into the record as a lock request and reads the record's misaligned flag back, for its own
 * output and for the frame's opening. The record and the opening are pointers set from outside, so
 * both are tested before use.
 */
#include "vehicle/components/c_scene_vehicle_component_door_custom.h"

#include "definitions/c_component_definition.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/bodies/vehicle_body_tick_services.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"

e_vehicle_component_type c_scene_vehicle_component_door_custom::get_type() const
{
    return e_vehicle_component_type::door_custom;
}

void c_scene_vehicle_component_door_custom::bind_ports()
{
    // The record belongs to one build, so the pairing has to come after this call.
    seal_link = nullptr;
    const auto find = [this](e_logic_node_mode mode)
    {
        return definition != nullptr
                   ? definition->find_logic_node_by_index(0, mode, e_logic_node_type::on_off)
                   : nullptr;
    };
    output_bool_1.node = find(e_logic_node_mode::output);
    input_bool_1.node = find(e_logic_node_mode::input);
}

void c_scene_vehicle_component_door_custom::serialise(std::uint32_t flags, vx_archive& archive,
                                                      vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const vx_serialise_context context(nullptr, nullptr, flags);
    if (context.test_flag(serialise_flag_runtime_state))
    {
        serialise_child_logic_slot(archive, context, element, "input_bool_1", input_bool_1);
        serialise_child_logic_slot(archive, context, element, "output_bool_1", output_bool_1);
    }
}

void c_scene_vehicle_component_door_custom::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_door_custom::register_ports()
{
    slot_lists.clear();
    slot_lists.logic.push_back(&input_bool_1);
    slot_lists.logic.push_back(&output_bool_1);
}

bool c_scene_vehicle_component_door_custom::shows_interaction_hint() const
{
    return true;
}

void c_scene_vehicle_component_door_custom::simulate_tick(c_vehicle_tick_context&)
{
    // Pieces of another type, unpaired pieces and pieces without a definition do nothing, and
    // their output keeps its value.
    if (seal_link == nullptr || definition == nullptr || definition->custom_door_type != lock_type)
        return;
    seal_link->seal_wanted = input_bool_1.value;
    output_bool_1.value = !seal_link->misaligned;
    // The opening follows the alignment alone: a lined-up panel shuts it even without a lock
    // request.
    if (opening != nullptr)
        opening->open = seal_link->misaligned;
}
