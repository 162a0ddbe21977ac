#pragma once
// vehicle_transponder_layers: the world layers as a vehicle leaving the scene reaches them: its
// transponders go with it. The world layers (world/environment/) implement it.

#include <cstdint>

class vehicle_transponder_layers
{
public:
    // Drops every transponder of the vehicle, keeping the order of the others.
    virtual void remove_vehicle_transponders(std::uint32_t vehicle_id) = 0;

protected:
    vehicle_transponder_layers() = default;
    vehicle_transponder_layers(const vehicle_transponder_layers&) = default;
    vehicle_transponder_layers& operator=(const vehicle_transponder_layers&) = default;
    // Nothing deletes through the interface.
    ~vehicle_transponder_layers() = default;
};
