#pragma once
// Fluid ports and fluid networks. A network holds fluid contents (its `vol_total` is the fill
// fraction the pressure term uses) and the height of its surface; the vehicle's network step reads
// each port's `demand` and grants it a `flow`, which the port's exchange consumes.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/components/logic_ports/c_vehicle_slot_base.h"
#include "vehicle/geometry/c_fluid_contents.h"

class c_scene_vehicle_component_base;
class c_definition_logic_node;
class c_vehicle_fluid_network;

// The soft step 1 - 1/(p + 2) for p > 0, else -1/(p - 2): from 0 to 1, 0.5 at 0.
[[nodiscard]] float fluid_soft_step(float p);

class c_vehicle_fluid_slot final : public c_vehicle_slot_base
{
public:
    [[nodiscard]] c_vehicle_fluid_slot* as_fluid() override { return this; }

    [[nodiscard]] bool is_linked() const { return network != nullptr; }
    // The network's pressure at the point's height (y, vehicle space); 0 without a network.
    [[nodiscard]] float pressure_at(const vx_vec3& point) const;
    // Asks for a share by the pressure difference with the tank, then moves the granted flow
    // between the network and the tank (at most `limit` out of the network, at most 1 unit per call
    // out of the tank) for the types in the mask. `record` (cleared by the caller) holds what moved,
    // negative when it entered the network.
    void exchange_with_tank(const vx_vec3& point, c_fluid_contents& tank, float limit, float tank_pressure,
                            float valve, bool no_inflow, bool no_outflow, std::uint32_t mask,
                            c_fluid_contents& record);
    // Pumps between this port's network and the other's; the result is minus the volume moved
    // (positive when fluid entered this port's network).
    float exchange_between(c_vehicle_fluid_slot& other, const vx_vec3& point, const vx_vec3& other_point,
                           float pump_pressure, float valve, bool one_way, std::uint32_t mask,
                           c_fluid_contents& record);

    // "editor_connected", "demand", "flow" (non-finite values read 0).
    void serialise(vx_archive& archive, vx_xml_node* element);

    c_scene_vehicle_component_base* owner = nullptr;
    c_definition_logic_node* node = nullptr;
    c_vehicle_fluid_network* network = nullptr;
    // Share in -1..1 asked of the network this tick; positive moves fluid out of it.
    float demand = 0.0f;
    // Granted by the network step; consumed by the exchange.
    float flow = 0.0f;
    // The flow granted last tick, which this tick's grant ramps from.
    float previous_flow = 0.0f;
    // Volume moved by the last exchange, positive when it left the port's network.
    float transferred = 0.0f;
};

class c_vehicle_fluid_network
{
public:
    // Appends the port unless it is a member and sets its network.
    void add_slot(c_vehicle_fluid_slot* port);

    c_fluid_contents contents;
    // Height of the fluid surface in vehicle space.
    float level = 0.0f;
    // Mean world position of the ports, from the network step to the end of the tick.
    vx_vec3d centre;
    vx_ring_array<c_vehicle_fluid_slot*> slots;
};
