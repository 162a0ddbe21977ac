#pragma once
// c_component_slot_lists: a component's six port lists (logic, fluid, torque, electric, rope,
// sail), filled by `register_ports` in a fixed order. The lists point at port members of the
// component; they own nothing.

#include "engine/core/vx_ring_array.h"

class c_scene_vehicle_component_base;
class c_vehicle_logic_slot;
class c_vehicle_fluid_slot;
class c_vehicle_torque_slot;
class c_vehicle_electric_slot;
class c_vehicle_rope_slot;
class c_vehicle_sail_slot;

class c_component_slot_lists
{
public:
    // Empties all six lists and frees their buffers.
    void clear();
    // Set the port's owner and append it.
    void add_fluid_slot(c_vehicle_fluid_slot* port, c_scene_vehicle_component_base* owner);
    void add_torque_slot(c_vehicle_torque_slot* port, c_scene_vehicle_component_base* owner);

    vx_ring_array<c_vehicle_logic_slot*> logic;
    vx_ring_array<c_vehicle_fluid_slot*> fluid;
    vx_ring_array<c_vehicle_torque_slot*> torque;
    vx_ring_array<c_vehicle_electric_slot*> electric;
    vx_ring_array<c_vehicle_rope_slot*> rope;
    vx_ring_array<c_vehicle_sail_slot*> sail;
};

// The entry at the index, or null when the index is not below the count (an empty list
// included).
template <typename T>
[[nodiscard]] T* slot_list_entry(const vx_ring_array<T*>& list, std::uint32_t index)
{
    return index < list.size() ? list.at(index) : nullptr;
}
