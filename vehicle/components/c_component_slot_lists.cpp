/*
 * Fills and empties a component's port lists, which hold bare pointers; the add calls also stamp
 * the port with its owner.
 */
#include "vehicle/components/c_component_slot_lists.h"

#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"

// The ports themselves are untouched and keep the owner they were given.
void c_component_slot_lists::clear()
{
    logic.destroy();
    fluid.destroy();
    torque.destroy();
    electric.destroy();
    rope.destroy();
    sail.destroy();
}

void c_component_slot_lists::add_fluid_slot(c_vehicle_fluid_slot* port, c_scene_vehicle_component_base* owner)
{
    port->owner = owner;
    fluid.push_back(port);
}

void c_component_slot_lists::add_torque_slot(c_vehicle_torque_slot* port,
                                             c_scene_vehicle_component_base* owner)
{
    port->owner = owner;
    torque.push_back(port);
}
