#pragma once
// c_scene_vehicle_component_inventory: the vehicle locker (type 32). It holds one character item;
// while its electric input serves power it recharges the item, and a defibrillator turns each full
// charge into a further use up to its row's most. A parachute always reports one use. Players
// exchange items with it through the vehicle-inventory action.
//
// Record, after the extended base's keys (run-time state): the child "item_data" (the item) and
// the child "input_electric". Reading bounds the item: a type outside the item table reads empty,
// a charge that is not finite reads 0 and is kept within the row's capacity, uses within 0 and the
// row's most.

#include "engine/serialise/formats/c_inventory_slot.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"

#include <cstdint>

class c_scene_vehicle_component_inventory : public c_scene_vehicle_component_extended_base
{
public:
    // Its record is its own: no key of the file is kept to be written back beside it.
    c_scene_vehicle_component_inventory() { keeps_record_keys = false; }
    // Item types the step treats apart.
    static constexpr std::int32_t parachute_item = 4;
    static constexpr std::int32_t defibrillator_item = 9;
    // What the recharge asks of the electric input each tick, and the least fraction of it that
    // counts as served.
    static constexpr float recharge_demand = 0.01f;
    static constexpr float least_served = 0.01f;

    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::inventory};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    void apply_loaded_state() override;
    [[nodiscard]] bool can_interact() const override { return true; }
    [[nodiscard]] bool has_animated_parts() const override { return true; }

    // The definition's "inventory_default_item"; 0 without a definition or for a type outside the
    // item table.
    [[nodiscard]] std::int32_t default_item() const;
    // Keeps the item within what the item table allows (see Record).
    void bound_item();

    c_inventory_slot item;
    c_vehicle_electric_slot electric_port;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_inventory, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_inventory* c_scene_vehicle_component_base::as_inventory()
{
    return component_cast<c_scene_vehicle_component_inventory>(this);
}
