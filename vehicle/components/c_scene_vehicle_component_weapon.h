#pragma once
// c_scene_vehicle_component_weapon: the weapon component (type 44). Its type, cast and the ammunition
// fields the vehicle load fills so far.

#include "engine/serialise/formats/c_inventory_slot.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include <array>
#include <cstdint>

class c_scene_vehicle_component_weapon : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_weapon* as_weapon() override;

    std::int32_t property_ammo_type = 0;
    std::int32_t property_ammo_damage = 0;
    std::int32_t ammo_type = 0;
    std::uint32_t ammo_loaded = 0;
    // Rounds by ammunition kind.
    std::array<std::uint32_t, 5> ammo_stores{};
    // The vehicle's shared weapon counters (not owned), handed over at load for types 2 and 6.
    std::array<std::uint32_t, 8>* weapon_counters = nullptr;
    // A gun (weapon type 2): its length with the barrel pieces in line, metres, and the factor
    // each barrel piece takes off. A barrel piece: its gun (not owned) and whether it faces back.
    float barrel_length = 0.0f;
    float barrel_factor = 1.0f;
    c_scene_vehicle_component_weapon* barrel_owner = nullptr;
    bool barrel_reversed = false;
    // The belt-fed weapon of another body whose belt end touches this one's, for this tick only.
    c_scene_vehicle_component_weapon* belt_partner = nullptr;

    // Ammunition between the weapon and a held item slot: whether the weapon takes the slot's
    // ammunition (gives ammunition back into it), and with `apply` the move itself, which changes
    // the slot. The belts' rules are not built yet: nothing moves and the slot stays as it was.
    bool load_ammo_from_item(c_inventory_slot& /*slot*/, bool /*apply*/) { return false; }
    bool unload_ammo_to_item(c_inventory_slot& /*slot*/, bool /*apply*/) { return false; }
};
