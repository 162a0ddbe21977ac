/*
 * Turns one number input into a clamped rotation angle. The input slot is given its node by
 * bind_ports and listed by register_ports, and simulate_tick then recomputes the angle from that
 * slot and the definition's limits alone.
 */
#include "vehicle/components/c_scene_vehicle_component_basic_dynamic.h"

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_vehicle_tick_lists.h"

#include <algorithm>
#include <cmath>

e_vehicle_component_type c_scene_vehicle_component_basic_dynamic::get_type() const
{
    return e_vehicle_component_type::basic_dynamic;
}

void c_scene_vehicle_component_basic_dynamic::bind_ports()
{
    angle_input.node =
        definition != nullptr
            ? definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::number)
            : nullptr;
}

void c_scene_vehicle_component_basic_dynamic::register_ports()
{
    slot_lists.clear();
    // A slot without a node stays unlisted; its value is still read each tick.
    if (angle_input.node != nullptr)
        slot_lists.logic.push_back(&angle_input);
}

void c_scene_vehicle_component_basic_dynamic::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_basic_dynamic::simulate_tick(c_vehicle_tick_context&)
{
    if (definition == nullptr)
        return;
    const float low =
        std::isfinite(definition->dynamic_min_rotation) ? definition->dynamic_min_rotation : 0.0f;
    const float high =
        std::isfinite(definition->dynamic_max_rotation) ? definition->dynamic_max_rotation : low;
    const float input = std::isfinite(angle_input.value) ? angle_input.value : 0.0f;
    // Limits 0 and 2 with input 0.5 give 0 + 1.5 * 0.5 * 2 = 1.5.
    const float turned = low + (input + 1.0f) * 0.5f * (high - low);
    // The limits may be reversed, and std::clamp needs them in order.
    angle = std::isfinite(turned) ? std::clamp(turned, std::min(low, high), std::max(low, high)) : low;
}
