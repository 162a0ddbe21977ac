/*
 * Fills, bounds and charges a single item slot against the item table. The item starts as the
 * definition's default: reset_runtime puts in the bare type, while apply_loaded_state gives it
 * full charge and uses. Reading a record replaces the slot, and bound_item then checks what was
 * read. simulate_tick works on the same slot, paying for the charge through electric_port, whose
 * node bind_ports finds and which register_ports hands to the vehicle.
 */
#include "vehicle/components/c_scene_vehicle_component_inventory.h"

#include "definitions/c_component_definition.h"
#include "definitions/inventory_item_table.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"

#include <algorithm>
#include <bit>
#include <cmath>

e_vehicle_component_type c_scene_vehicle_component_inventory::get_type() const
{
    return e_vehicle_component_type::inventory;
}

void c_scene_vehicle_component_inventory::bind_ports()
{
    // Cleared first so that a component without a definition keeps no node from an earlier bind.
    electric_port.node = nullptr;
    if (definition == nullptr)
        return;
    electric_port.node =
        definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::electric);
    // A definition without an electric input falls back to its first electric output node.
    if (electric_port.node == nullptr)
        electric_port.node =
            definition->find_logic_node_by_index(0, e_logic_node_mode::output, e_logic_node_type::electric);
}

void c_scene_vehicle_component_inventory::register_ports()
{
    slot_lists.clear();
    electric_port.owner = this;
    electric_port.is_source = false;
    slot_lists.electric.push_back(&electric_port);
}

void c_scene_vehicle_component_inventory::on_connection_changed(const vx_vec3i& node_position,
                                                                std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric_port, node_position, node_type, flags);
}

void c_scene_vehicle_component_inventory::serialise(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // The item and the port are run-time state, handled only when this flag bit is set; the base's
    // keys are handled either way.
    if ((flags & 4u) == 0)
        return;
    serialise_child_item_data(archive, element, item);
    serialise_child_electric_slot(archive, element, "input_electric", electric_port);
    if (!archive.is_writing())
        bound_item();
}

// An unknown type empties the whole slot, charge and uses included. For a row with a capacity of
// 100, a read charge of 250 becomes 100, and -5 or a NaN becomes 0.
void c_scene_vehicle_component_inventory::bound_item()
{
    if (!inventory_item_is_valid(item.item))
    {
        item = c_inventory_slot{};
        return;
    }
    const inventory_item_info& row = inventory_item_get_definition(item.item);
    // Keeps the upper bound from falling below the lower one, which std::clamp does not allow.
    const float capacity = std::max(row.max_charge, 0.0f);
    item.oxygen = std::isfinite(item.oxygen) ? std::clamp(item.oxygen, 0.0f, capacity) : 0.0f;
    item.uses = std::max(item.uses, 0);
}

std::int32_t c_scene_vehicle_component_inventory::default_item() const
{
    const std::int32_t kind = definition != nullptr ? definition->inventory_default_item : 0;
    return inventory_item_is_valid(kind) ? kind : 0;
}

void c_scene_vehicle_component_inventory::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_inventory::reset_runtime()
{
    // Replacing the whole slot drops the old charge, uses and colour along with the type.
    item = c_inventory_slot{};
    item.item = default_item();
}

void c_scene_vehicle_component_inventory::apply_loaded_state()
{
    const std::int32_t kind = default_item();
    const inventory_item_info& row = inventory_item_get_definition(kind);
    item = c_inventory_slot{};
    item.item = kind;
    item.oxygen = std::max(row.max_charge, 0.0f);
    item.uses = std::max(row.max_uses, 0);
    item.color = std::bit_cast<vx_color>(color_base);
}

void c_scene_vehicle_component_inventory::simulate_tick(c_vehicle_tick_context& context)
{
    // Component steps run every tick: one tick per step.
    constexpr float ticks = 1.0f;
    const inventory_item_info& row = inventory_item_get_definition(item.item);
    if (damage == 0 && inventory_item_is_valid(item.item))
    {
        const float capacity = std::max(row.max_charge, 0.0f);
        // A NaN would fail every comparison below and the item would never charge again, so it
        // restarts from 0.
        if (!std::isfinite(item.oxygen))
            item.oxygen = 0.0f;
        // A full item draws no power, and a recharge time of 0 never reaches the division.
        if (row.recharge_time > 0.0f && item.oxygen < capacity)
        {
            // The factor is one sixtieth, so recharge_time counts seconds at 60 ticks each:
            // capacity 100 over 10 seconds adds about 0.167 per tick.
            if (electric_port.draw_power(context.settings, recharge_demand) > least_served)
                item.oxygen =
                    std::min(capacity, item.oxygen + capacity / row.recharge_time * ticks * 0.016666668f);
        }
        // Once uses reaches the row's most, the charge stays full and the drawing above stops.
        if (item.item == defibrillator_item && item.oxygen >= capacity && item.uses < row.max_uses)
        {
            ++item.uses;
            item.oxygen = 0.0f;
        }
    }
    // Outside the damage test, so it holds in a damaged locker too.
    if (item.item == parachute_item)
        item.uses = 1;
}
