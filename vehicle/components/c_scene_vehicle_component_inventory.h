#pragma once
// c_scene_vehicle_component_inventory: the inventory component (type 32): the item it holds and
// its electric input.

#include "engine/serialise/formats/c_inventory_slot.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"

#include <cstdint>

class c_scene_vehicle_component_inventory : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_inventory* as_inventory() override;

    c_inventory_slot item_data;
    c_vehicle_electric_slot input_electric;
};
