#pragma once
// vehicle_turn_prefetch: cache hints for the vehicle update's loops over its vehicles in turn
// order, each stage reading only what the stage before fetched: for the loops over bodies, what
// the caller names of each body; for the loops that hand records on, the records' headers and
// first kept commands. Nothing is written, and only vehicles of the list are read: hints are made only
// where no other thread writes the vehicles.

#include <cstdint>
#include <vector>

class c_scene_vehicle;
class c_scene_vehicle_body;

class vehicle_turn_prefetch
{
public:
    explicit vehicle_turn_prefetch(const std::vector<c_scene_vehicle*>& vehicles) : m_vehicles(vehicles) {}

    // Before a loop over the vehicles' bodies reaches vehicle i: `fetch` is handed the bodies of
    // the next vehicle, the ones after have their body lists fetched.
    void bodies_ahead_of(std::uint32_t i, void (*fetch)(const c_scene_vehicle_body&)) const;
    // Before the vehicle of turn i hands its records on.
    void records_ahead_of(std::uint32_t i) const;

private:
    const std::vector<c_scene_vehicle*>& m_vehicles;
};
