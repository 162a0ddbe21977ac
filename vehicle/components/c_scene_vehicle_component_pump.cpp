/*
 * Moves fluid between two water slots on each tick, with a push that depends on electric supply,
 * the definition's pressure and a configured scale. The on/off input and the damage state decide
 * whether the tick pushes and draws power or only runs an exchange with zero push. Ports are
 * looked up from the definition and then registered in the slot lists, with the electric slot
 * marked as a non-source. Configuration and run-time state are serialised under separate flag
 * bits.
 */
#include "vehicle/components/c_scene_vehicle_component_pump.h"

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"

#include <cmath>
#include <limits>
#include <string>

c_scene_vehicle_component_pump::c_scene_vehicle_component_pump()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_pump::get_type() const
{
    return e_vehicle_component_type::pump;
}

void c_scene_vehicle_component_pump::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    input_on_off.node = find(0, e_logic_node_mode::input, e_logic_node_type::on_off);
    input_water.node = find(0, e_logic_node_mode::input, e_logic_node_type::fluid);
    // Both water ports are looked up as fluid nodes in input mode, so only the index tells them
    // apart: 0 is input_water and 1 is output_water. Reordering those nodes in a definition would
    // swap the ends.
    output_water.node = find(1, e_logic_node_mode::input, e_logic_node_type::fluid);
    input_electric.node = find(0, e_logic_node_mode::input, e_logic_node_type::electric);
}

void c_scene_vehicle_component_pump::register_ports()
{
    // Emptying the lists first keeps a second call from registering the slots twice.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_on_off);
    slot_lists.add_fluid_slot(&input_water, this);
    slot_lists.add_fluid_slot(&output_water, this);
    input_electric.owner = this;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
}

void c_scene_vehicle_component_pump::on_connection_changed(const vx_vec3i& node_position,
                                                           std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_pump::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing Input")
        .text();
}

// A port whose node is absent from the definition raises no error; only an existing, unconnected
// one does. The water ports are not checked. Keep the ports tested here in step with those in
// error_lines.
bool c_scene_vehicle_component_pump::has_error() const
{
    return (input_electric.node != nullptr && input_electric.editor_connected == 0) ||
           (input_on_off.node != nullptr && input_on_off.editor_connected == 0);
}

void c_scene_vehicle_component_pump::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 1u) != 0)
    {
        // Always written (an impossible default), so that 0 round-trips and a file without the
        // key pushes at the full scale.
        archive.serialise_float(element, "max_force_scale", max_force_scale,
                                std::numeric_limits<float>::quiet_NaN());
        // A missing key arrives as the NaN default and becomes 1, while a stored 0 is finite and
        // stays 0.
        if (!archive.is_writing() && !std::isfinite(max_force_scale))
            max_force_scale = 1.0f;
    }
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_on_off", input_on_off);
    serialise_child_fluid_slot(archive, element, "input_water", input_water);
    serialise_child_fluid_slot(archive, element, "output_water", output_water);
    serialise_child_electric_slot(archive, element, "input_electric", input_electric);
    // simulate_tick recomputes is_on at its start, so the value read here lasts only until the
    // first tick.
    archive.serialise_bool(element, "is_on", is_on, false);
}

void c_scene_vehicle_component_pump::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_pump::reset_runtime()
{
    is_on = false;
}

// The push is a plain product: supply 0.5, pressure 2 and scale 0.5 give 0.5. No definition means
// pressure 0 and so no push, and a non-finite product also falls back to 0 before it reaches the
// fluid exchange.
float c_scene_vehicle_component_pump::boost(const c_vehicle_tick_context& context) const
{
    const float factor =
        context.settings.infinite_batteries ? 1.0f : input_electric.supply_factor(context.settings, false);
    const float pressure = definition != nullptr ? definition->pump_pressure : 0.0f;
    const float value = factor * pressure * max_force_scale;
    return std::isfinite(value) ? value : 0.0f;
}

void c_scene_vehicle_component_pump::simulate_tick(c_vehicle_tick_context& context)
{
    is_on = input_on_off.value && damage == 0;
    // Converts voxel steps to lengths of 0.25 each, so voxel (4, 0, -2) becomes (1, 0, -0.5). Both
    // ends of the exchange get this same point.
    const vx_vec3 point{static_cast<float>(voxel_position.x) * 0.25f,
                        static_cast<float>(voxel_position.y) * 0.25f,
                        static_cast<float>(voxel_position.z) * 0.25f};
    c_fluid_contents record;
    // A pump that is off still runs the exchange, with zeros for the push, and returns before any
    // power is drawn.
    if (!is_on)
    {
        input_water.exchange_between(output_water, point, point, 0.0f, 0.0f, true, fluid_type_mask_all,
                                     record);
        return;
    }
    // The push is worked out before this tick's power draw, so the draw below cannot weaken it.
    input_water.exchange_between(output_water, point, point, boost(context), 1.0f, true, fluid_type_mask_all,
                                 record);
    // Demand follows the configured scale alone, not the push achieved: scale 1 asks for 0.001 per
    // tick and scale 0.5 for 0.0005. At scale 0 nothing is requested.
    const float draw = max_force_scale * 0.001f;
    if (draw > 0.0f)
        (void)input_electric.draw_power(context.settings, draw);
}
