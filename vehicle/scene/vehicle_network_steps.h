#pragma once
// vehicle_network_steps: the network steps of one vehicle update spread over the vehicle tick
// pool. A vehicle whose networks reach no other vehicle's, and that no other vehicle's reach
// (no coupled electric port, no torque partner, no port of another vehicle in its networks),
// steps its networks apart: after the serial pass, on any thread, since nothing else in that
// pass reads them. The others step in the serial pass in vehicle order, as all did before.

#include "engine/core/vx_pool_split.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class c_scene_vehicle;
class vx_worker_pool;

class vehicle_network_steps
{
public:
    // The fewest vehicles for which the work is spread; fewer step in the serial pass.
    static constexpr std::uint32_t least_spread = 32;
    // False: every vehicle steps in the serial pass (for comparisons).
    bool spread = true;

    // Sorts the vehicles whose parts step in this update, in the serial pass's order; without a
    // pool, below least_spread or with `spread` false, every vehicle steps in the serial pass.
    void plan(std::span<c_scene_vehicle* const> vehicles, vx_worker_pool* pool);
    // Whether the vehicle at this place of the plan steps apart (not in the serial pass).
    [[nodiscard]] bool apart(std::uint32_t index) const
    {
        return index < m_apart.size() && m_apart[index] != 0;
    }
    // Whether any vehicle of the plan steps apart.
    [[nodiscard]] bool any_apart() const;
    // Steps and finishes the networks of the vehicles that step apart, each after `before` (when
    // set) on the same thread.
    void step_apart(vx_worker_pool* pool, const std::function<void(c_scene_vehicle&)>& before = {});

    // The other vehicles `vehicle`'s networks reach (appended, repeats kept); false when a port
    // of them belongs to no known vehicle.
    static bool reached_vehicles(c_scene_vehicle& vehicle, std::vector<const c_scene_vehicle*>& reached);

private:
    std::vector<c_scene_vehicle*> m_vehicles;
    std::vector<std::uint8_t> m_apart;
    // Per vehicle of the plan: the others it reaches, and whether all its ports were known.
    std::vector<std::vector<const c_scene_vehicle*>> m_reached;
    std::vector<std::uint8_t> m_known;
    std::vector<const c_scene_vehicle*> m_linked;
    vx_pool_split m_split;
};
