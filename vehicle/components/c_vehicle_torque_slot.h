#pragma once
// Torque ports and torque networks. The network step sums the ports' `mass` and `demand` and
// writes back the shared speed (`flow`) and the total inertia (`network_mass`).

#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/logic_ports/c_vehicle_slot_base.h"

class c_scene_vehicle_component_base;
class c_definition_logic_node;
class c_vehicle_torque_network;

class c_vehicle_torque_slot final : public c_vehicle_slot_base
{
public:
    [[nodiscard]] c_vehicle_torque_slot* as_torque() override { return this; }

    // In a network: stores mass and demand and sets `speed` to the network's speed; otherwise
    // `speed` keeps the caller's value.
    void exchange(float mass_in, float demand_in, float& speed);

    // "editor_connected", "mass", "demand", "flow", "factor", "ratio" (non-finite values read as
    // their defaults).
    void serialise(vx_archive& archive, vx_xml_node* element);

    c_scene_vehicle_component_base* owner = nullptr;
    c_definition_logic_node* node = nullptr;
    c_vehicle_torque_network* network = nullptr;
    // Inertia the port adds to its network this tick.
    float mass = 0.0f;
    // Drive the port asks of its network this tick.
    float demand = 0.0f;
    // The network's rotation speed, written back by the network step.
    float flow = 0.0f;
    // The network's total inertia, written back by the network step.
    float network_mass = 0.0f;
    // The coupled port on the other side of a clutch, gearbox, emitter or connector.
    c_vehicle_torque_slot* partner = nullptr;
    float factor = 1.0f;
    float ratio = 1.0f;
    // Limit of what the network step passes through a coupling.
    float coupling_limit = 1.0f;
};

class c_vehicle_torque_network
{
public:
    // Appends the port unless it is a member and sets its network.
    void add_slot(c_vehicle_torque_slot* port);
    // "rps" (run-time state, omitted when 0; a non-finite value reads 0).
    void serialise(vx_archive& archive, vx_xml_node* element);

    // Shared rotation speed and total inertia.
    float speed = 0.0f;
    float inertia = 0.0f;
    // Inertia with what the gears brought this tick.
    float effective_inertia = 0.0f;
    // Gathered through gear links during the network step, spent by its finish.
    float momentum_in = 0.0f;
    float inertia_in = 0.0f;
    vx_ring_array<c_vehicle_torque_slot*> slots;
};
