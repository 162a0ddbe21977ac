/*
 * Turns an on/off signal and network power into a slowly moving heat level, and keeps a heat
 * source in the world while that level is high enough. Binding looks up the port nodes in the
 * definition, and registering hands the port addresses to the slot lists. Each simulation tick
 * reads the switch, draws power, steps the level and then updates or drops the source, so the
 * level is the state that carries over between ticks.
 */
#include "vehicle/components/c_scene_vehicle_component_heater.h"

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_flicker.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <algorithm>
#include <cmath>
#include <string>

c_scene_vehicle_component_heater::c_scene_vehicle_component_heater()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_heater::~c_scene_vehicle_component_heater()
{
    heat_source.reset();
}

e_vehicle_component_type c_scene_vehicle_component_heater::get_type() const
{
    return e_vehicle_component_type::heater;
}

void c_scene_vehicle_component_heater::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    input_on_off.node = find(0, e_logic_node_mode::input, e_logic_node_type::on_off);
    electric.node = find(0, e_logic_node_mode::input, e_logic_node_type::electric);
    flicker_phase = component_flicker_phase(voxel_position);
}

void c_scene_vehicle_component_heater::register_ports()
{
    // Clearing first keeps a repeated call from listing a port twice. The lists hold addresses of
    // this object's members, so they are good only while it stays in place.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_on_off);
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

void c_scene_vehicle_component_heater::on_connection_changed(const vx_vec3i& node_position,
                                                             std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_heater::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing On/Off")
        .text();
}

bool c_scene_vehicle_component_heater::has_error() const
{
    return (electric.node != nullptr && electric.editor_connected == 0) ||
           (input_on_off.node != nullptr && input_on_off.editor_connected == 0);
}

void c_scene_vehicle_component_heater::serialise(std::uint32_t flags, vx_archive& archive,
                                                 vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_on_off", input_on_off);
    serialise_child_electric_slot(archive, element, "electric", electric);
    archive.serialise_float(element, "heat_factor", heat_factor, 0.0f);
    archive.serialise_bool(element, "value_bool", is_on, false);
    archive.serialise_u32(element, "damage_counter", damage_counter, 0);
    if (!archive.is_writing())
        heat_factor = std::isfinite(heat_factor) ? std::clamp(heat_factor, 0.0f, 1.0f) : 0.0f;
}

void c_scene_vehicle_component_heater::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_heater::reset_runtime()
{
    // A held heat source is not touched here; the next tick drops it, because from 0 the level
    // climbs to at most 1/300, under the 0.01 threshold.
    is_on = false;
    heat_factor = 0.0f;
}

void c_scene_vehicle_component_heater::simulate_tick(c_vehicle_tick_context& context)
{
    const bool forced_off = component_flicker_step(damage, damage_counter, flicker_phase);

    is_on = !forced_off && input_on_off.value;
    const float target = is_on ? electric.draw_power(context.settings, power_draw) : 0.0f;
    // A NaN would survive both the sum and the clamps below and never leave, so the level restarts
    // from 0.
    if (!std::isfinite(heat_factor))
        heat_factor = 0.0f;
    // The level gains at most 1/300 and loses at most 1/1200 a tick, so 0 to 1 takes 300 ticks and
    // 1 to 0 takes 1200. A smaller gap is closed in one step: from 0.499 toward 0.5 the 0.001 is
    // added whole.
    heat_factor += std::clamp(target - heat_factor, -1.0f / 1200.0f, 1.0f / 300.0f);
    heat_factor = std::clamp(heat_factor, 0.0f, 1.0f);

    if (heat_factor > source_threshold)
    {
        // The source is requested once and then kept, while its position and strength are set
        // again each tick.
        if (heat_source == nullptr && context.world_layers != nullptr)
            heat_source = context.world_layers->add_heat_source();
        if (heat_source != nullptr)
            heat_source->set(0, tick_context_world_position(context, voxel_position), heat_radius,
                             heat_factor);
    }
    else
        heat_source.reset();
}
