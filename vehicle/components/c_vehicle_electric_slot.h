#pragma once
// Electric ports: members of an electric link network with its shared charge store. A disturbance
// counter (`emp`) at 300 or more cuts the port off.

#include "engine/serialise/vx_archive.h"
#include "vehicle/components/logic_ports/c_vehicle_slot_base.h"
#include "vehicle/components/vehicle_game_settings.h"

#include <cstdint>

class c_scene_vehicle_component_base;
class c_definition_logic_node;
class c_vehicle_link_network;

class c_vehicle_electric_slot final : public c_vehicle_slot_base
{
public:
    static constexpr std::uint32_t emp_cutoff = 300;

    [[nodiscard]] c_vehicle_electric_slot* as_electric() override { return this; }

    // Fraction 0..1 of `amount` the network supplied, taken from the shared charge (never more
    // than `amount`, also while the level is above 1). 1 without taking anything with infinite
    // batteries; 0 without a network or for an amount not above 0.
    float draw_power(const vehicle_game_settings& settings, float amount);
    // 1 with infinite batteries or `force`; else max(0, (300 - emp) / 300) x `charge_fraction`.
    [[nodiscard]] float supply_factor(const vehicle_game_settings& settings, bool force) const;

    // "editor_connected", "emp", "p_charge", "p_capacity" (non-finite values read 0; p_charge
    // is clamped to 0..1 on reading).
    void serialise(vx_archive& archive, vx_xml_node* element);

    c_scene_vehicle_component_base* owner = nullptr;
    c_definition_logic_node* node = nullptr;
    c_vehicle_link_network* network = nullptr;
    // Disturbance counter, raised by `add_port_counters`, lowered by one per tick.
    std::uint32_t emp = 0;
    // The coupled partner's port while a connector or docking pair is joined.
    c_vehicle_electric_slot* linked_port = nullptr;
    // Set by the owner at registration.
    bool is_source = false;
    // The network's charge over its capacity, written by the network step.
    float charge_fraction = 0.0f;
    float p_charge = 0.0f;
    float p_capacity = 0.0f;

private:
    [[nodiscard]] float emp_factor() const;
};
