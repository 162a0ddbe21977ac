/*
 * Joins electric and rope ports into one list; `append` refuses null and duplicate ports, and its
 * result guards the write of `network`, which the base type is not used for.
 */
#include "vehicle/components/c_vehicle_link_network.h"

#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_rope_slot.h"

bool c_vehicle_link_network::append(c_vehicle_slot_base* port)
{
    if (port == nullptr || slots.contains(port))
    {
        return false;
    }
    slots.push_back(port);
    return true;
}

void c_vehicle_link_network::add_slot(c_vehicle_electric_slot* port)
{
    if (append(port))
    {
        port->network = this;
    }
}

void c_vehicle_link_network::add_slot(c_vehicle_rope_slot* port)
{
    if (append(port))
    {
        port->network = this;
    }
}
