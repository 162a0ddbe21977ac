#pragma once
// c_vehicle_fire_control: what the request handler needs of the world to put out a vehicle body's
// fires; the world's vehicle container implements it.

#include <cstdint>

class c_vehicle_fire_control
{
public:
    virtual ~c_vehicle_fire_control() = default;

    // Clears every fire of the body with this unique id in the vehicle; nothing when either is
    // not loaded.
    virtual void extinguish_body_fires(std::uint32_t vehicle_id, std::int32_t body_unique_id) = 0;
};
