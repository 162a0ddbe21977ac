#pragma once
// c_script_operators: the calls by which the world reports to the running add-on scripts. The
// add-on host implements it; this small library sits below the vehicle libraries so that they
// can report without linking the scripting library.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_script_operators
{
public:
    virtual ~c_script_operators();

    // Every add-on script's onVehicleDamaged with these values; the implementer passes nothing
    // for an amount of 0. Repairs report negative amounts.
    virtual void on_vehicle_damaged(std::uint32_t vehicle_id, const vx_vec3i& voxel, std::int32_t amount,
                                    std::int32_t body_index) = 0;
    // Every add-on script's onButtonPress: the vehicle, the pressing peer, the button's display
    // name as the world knows it and the pressed flag. Nothing until the add-on scripts run.
    virtual void on_button_press(std::uint32_t /*vehicle_id*/, std::uint16_t /*peer_id*/,
                                 const vx_string& /*name*/, bool /*pressed*/)
    {
    }
};
