#pragma once
// c_vehicle_network_set: the vehicle's five network lists, rebuilt at every load: fluid and torque
// networks (per body linking), electric and rope networks (wires), and a third link network list.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_torque_slot.h"

class c_vehicle_network_set
{
public:
    c_vehicle_network_set() = default;
    c_vehicle_network_set(const c_vehicle_network_set&) = delete;
    c_vehicle_network_set& operator=(const c_vehicle_network_set&) = delete;
    ~c_vehicle_network_set() { free(); }

    // Deletes every network, last list first.
    void free()
    {
        third_networks.delete_all();
        rope_networks.delete_all();
        electric_networks.delete_all();
        torque_networks.delete_all();
        fluid_networks.delete_all();
    }

    vx_ring_array<vx_owned_ptr<c_vehicle_fluid_network>> fluid_networks;
    vx_ring_array<vx_owned_ptr<c_vehicle_torque_network>> torque_networks;
    vx_ring_array<vx_owned_ptr<c_vehicle_link_network>> electric_networks;
    vx_ring_array<vx_owned_ptr<c_vehicle_link_network>> rope_networks;
    vx_ring_array<vx_owned_ptr<c_vehicle_link_network>> third_networks;
};

// Deletes every network of each list with its own member lists and frees the five lists, last
// list first; the set is empty and ready for the next load.
void vehicle_list_set_free(c_vehicle_network_set& set);

// A fluid network's state as the child `name` (dropped when empty): its contents as "volume", only
// with context flag bit 2; without it nothing is read or written.
void serialise_child_f_island(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* parent,
                              const char* name, c_vehicle_fluid_network& network);
