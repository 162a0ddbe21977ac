#pragma once
// vehicle_turn_prefetch: cache hints for the vehicle update's loops over its vehicles in turn
// order, each stage reading only what the stage before fetched: for the loops over bodies, what
// the caller names of each body; for the loops that hand records on, the records' headers and
// first kept commands. Nothing is written, and only vehicles of the list are read: hints are made only
// where no other thread writes the vehicles.

#include "vehicle/scene/c_scene_vehicle.h"

#include <cstdint>
#include <vector>

class vehicle_turn_prefetch
{
public:
    explicit vehicle_turn_prefetch(const std::vector<c_scene_vehicle*>& vehicles) : m_vehicles(vehicles) {}

    // Before a loop over the vehicles' bodies reaches vehicle i: `fetch` is handed the bodies of
    // the next vehicle, the ones after have their body lists fetched.
    template <typename fetch_type>
    void bodies_ahead_of(std::uint32_t i, fetch_type&& fetch) const
    {
        const auto count = static_cast<std::uint32_t>(m_vehicles.size());
        if (i + 3 < count)
            __builtin_prefetch(&m_vehicles[i + 3]->bodies);
        if (i + 2 < count)
        {
            const auto& bodies = m_vehicles[i + 2]->bodies;
            for (std::uint32_t b = 0; b < bodies.size(); ++b)
                __builtin_prefetch(&bodies.at(b));
        }
        if (i + 1 < count)
        {
            for (const vx_owned_ptr<c_scene_vehicle_body>& body : m_vehicles[i + 1]->bodies)
                fetch(*body);
        }
    }
    // Before the vehicle of turn i hands its records on.
    void records_ahead_of(std::uint32_t i) const;

private:
    const std::vector<c_scene_vehicle*>& m_vehicles;
};
