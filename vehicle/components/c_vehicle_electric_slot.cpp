/*
 * Takes power for a component from its network's shared store and saves the slot's state.
 * draw_power removes charge and returns the share served, while supply_factor only reports a
 * level. Both are weakened by emp_factor.
 */
#include "vehicle/components/c_vehicle_electric_slot.h"

#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_vehicle_link_network.h"

#include <algorithm>
#include <cmath>

float c_vehicle_electric_slot::emp_factor() const
{
    // Falls linearly from 1 at no emp to 0 at emp_cutoff and beyond. Converting before subtracting
    // avoids unsigned wrap-around.
    return std::max(0.0f, (static_cast<float>(emp_cutoff) - static_cast<float>(emp)) /
                              static_cast<float>(emp_cutoff));
}

float c_vehicle_electric_slot::draw_power(const vehicle_game_settings& settings, float amount)
{
    if (settings.infinite_batteries)
    {
        return 1.0f;
    }
    // The negated test also rejects NaN, and keeps the division below from a zero amount.
    if (network == nullptr || network->store == nullptr || !(amount > 0.0f))
    {
        return 0.0f;
    }
    c_vehicle_charge_store& store = *network->store;
    // A level above 1 (producers pushed the store past its capacity) serves the draw in full,
    // never more.
    const float share = std::clamp(emp_factor() * charge_fraction, 0.0f, 1.0f);
    const float wanted = std::isfinite(share) ? share * amount : 0.0f;
    // With amount 0.01, share 0.5 and 0.002 left in the store, 0.002 is taken and 0.2 returned.
    const float taken = std::max(0.0f, std::min(store.charge, wanted));
    store.charge -= taken;
    return taken / amount;
}

float c_vehicle_electric_slot::supply_factor(const vehicle_game_settings& settings, bool force) const
{
    if (settings.infinite_batteries || force)
    {
        return 1.0f;
    }
    return emp_factor() * charge_fraction;
}

void c_vehicle_electric_slot::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_u32(element, "editor_connected", editor_connected, 0);
    archive.serialise_u32(element, "emp", emp, 0);
    if (!archive.is_writing() && emp > 0 && owner != nullptr && owner->body != nullptr)
    {
        // A loaded emp level must also be flagged on the body.
        owner->body->ports_disturbed = true;
    }
    for (auto [name, value] : {std::pair{"p_charge", &p_charge}, std::pair{"p_capacity", &p_capacity}})
    {
        archive.serialise_float(element, name, *value, 0.0f);
        if (!archive.is_writing() && !std::isfinite(*value))
        {
            *value = 0.0f;
        }
    }
    if (!archive.is_writing())
    {
        p_charge = std::clamp(p_charge, 0.0f, 1.0f);
    }
}
