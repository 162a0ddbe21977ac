/*
 * Splits the vehicles of one update into those whose networks may step on worker threads and those
 * that stay in the serial pass. plan() scans the ports of each vehicle side by side, gathers both
 * ends of the cross-vehicle links into one sorted list and marks the vehicles not found there as
 * apart. step_apart() then steps the marked ones through the same chunked split. It works on the
 * pointers plan() copied, so the vehicles must stay alive in between, and a link made after plan()
 * is not noticed.
 */
#include "vehicle/scene/vehicle_network_steps.h"

#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>

namespace
{

constexpr std::uint32_t network_scan_chunk = 16;

// The vehicle of a port's owner; null when any link of the way is missing.
const c_scene_vehicle* network_port_vehicle(const c_scene_vehicle_component_base* owner)
{
    if (owner == nullptr || owner->body == nullptr)
        return nullptr;
    return owner->body->vehicle;
}

// Notes the vehicle of a port: another vehicle's is appended; false when it is unknown.
bool note_network_port(const c_scene_vehicle& self, const c_scene_vehicle_component_base* owner,
                       std::vector<const c_scene_vehicle*>& reached)
{
    const c_scene_vehicle* other = network_port_vehicle(owner);
    if (other == nullptr)
        return false;
    if (other != &self)
        reached.push_back(other);
    return true;
}

} // namespace

bool vehicle_network_steps::reached_vehicles(c_scene_vehicle& vehicle,
                                             std::vector<const c_scene_vehicle*>& reached)
{
    // Turns false at the first unknown port and stays so; the calls below stand left of && so that
    // later ports are still collected.
    bool known = true;
    // A port without an owner is read at the origin by the fluid step and reaches nothing.
    for (const vx_owned_ptr<c_vehicle_fluid_network>& network : vehicle.networks.fluid_networks)
    {
        for (const c_vehicle_fluid_slot* slot : network->slots)
        {
            if (slot->owner != nullptr)
                known = note_network_port(vehicle, slot->owner, reached) && known;
        }
    }
    for (const vx_owned_ptr<c_vehicle_torque_network>& network : vehicle.networks.torque_networks)
    {
        for (const c_vehicle_torque_slot* slot : network->slots)
        {
            // Unlike a fluid port, a torque port without an owner counts as unknown and makes the
            // result false.
            known = note_network_port(vehicle, slot->owner, reached) && known;
            if (slot->partner != nullptr)
                known = note_network_port(vehicle, slot->partner->owner, reached) && known;
        }
    }
    for (const vx_owned_ptr<c_vehicle_link_network>& network : vehicle.networks.electric_networks)
    {
        for (c_vehicle_slot_base* base : network->slots)
        {
            // Empty entries and slots that are not electric are passed over without making the
            // result false.
            const c_vehicle_electric_slot* slot = base != nullptr ? base->as_electric() : nullptr;
            if (slot == nullptr)
                continue;
            known = note_network_port(vehicle, slot->owner, reached) && known;
            if (slot->linked_port != nullptr)
                known = note_network_port(vehicle, slot->linked_port->owner, reached) && known;
        }
    }
    return known;
}

void vehicle_network_steps::plan(std::span<c_scene_vehicle* const> vehicles, vx_worker_pool* pool)
{
    m_vehicles.assign(vehicles.begin(), vehicles.end());
    const auto count = static_cast<std::uint32_t>(m_vehicles.size());
    // Nobody is apart until the last loop has run, so each early return below leaves every vehicle
    // to the serial pass.
    m_apart.assign(count, 0);
    if (!spread || pool == nullptr || count < least_spread)
        return;
    // Only ever grown, so the inner lists keep their storage from one update to the next.
    if (m_reached.size() < count)
        m_reached.resize(count);
    m_known.assign(count, 0);
    // Read only: each vehicle's ports, side by side.
    auto scan = [this](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            m_reached[i].clear();
            // Chunks write side by side, each to its own elements. m_known holds bytes because
            // neighbouring bits of a std::vector<bool> may share storage.
            m_known[i] = reached_vehicles(*m_vehicles[i], m_reached[i]) ? 1 : 0;
        }
    };
    m_split.run(pool, count, network_scan_chunk, scan);
    // A link seen from either end keeps both vehicles in the serial pass; a port of no known
    // vehicle keeps every vehicle there.
    m_linked.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (m_known[i] == 0)
            return;
        if (m_reached[i].empty())
            continue;
        m_linked.push_back(m_vehicles[i]);
        m_linked.insert(m_linked.end(), m_reached[i].begin(), m_reached[i].end());
    }
    std::sort(m_linked.begin(), m_linked.end());
    // With vehicles A, B and C, where only A reaches B, m_linked holds A and B and m_apart becomes
    // 0, 0, 1. Repeats in the list do no harm to the search.
    for (std::uint32_t i = 0; i < count; ++i)
        m_apart[i] = std::binary_search(m_linked.begin(), m_linked.end(), m_vehicles[i]) ? 0 : 1;
}

bool vehicle_network_steps::any_apart() const
{
    return std::find(m_apart.begin(), m_apart.end(), std::uint8_t{1}) != m_apart.end();
}

void vehicle_network_steps::step_apart(vx_worker_pool* pool,
                                       const std::function<void(c_scene_vehicle&)>& before)
{
    auto step = [this, &before](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            if (m_apart[i] == 0)
                continue;
            // May run on several threads at once for different vehicles, so the callable must bear
            // that.
            if (before)
                before(*m_vehicles[i]);
            m_vehicles[i]->step_networks();
            m_vehicles[i]->finish_network_step();
        }
    };
    const auto count = static_cast<std::uint32_t>(m_vehicles.size());
    if (any_apart())
        m_split.run(pool, count, network_scan_chunk, step);
}
