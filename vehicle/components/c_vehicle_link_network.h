#pragma once
// c_vehicle_link_network: electric or rope ports joined into one network (membership by pointer
// identity). Electric networks share one charge store.

#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "vehicle/components/logic_ports/c_vehicle_slot_base.h"

struct c_vehicle_charge_store
{
    float capacity = 0.0f;
    float charge = 0.0f;
};

class c_vehicle_electric_slot;
class c_vehicle_rope_slot;

class c_vehicle_link_network
{
public:
    // Appends the port unless it is a member and sets its network.
    void add_slot(c_vehicle_electric_slot* port);
    void add_slot(c_vehicle_rope_slot* port);

    vx_ring_array<c_vehicle_slot_base*> slots;
    // The shared charge store of an electric network (not owned); null for rope networks.
    c_vehicle_charge_store* store = nullptr;
    // The network's own store, which `store` points to when this network is reached first.
    c_vehicle_charge_store own_store;
    // The client's drawn line of a rope network; empty until something builds one.
    c_resource_handle line_geometry;

private:
    bool append(c_vehicle_slot_base* port);
};
