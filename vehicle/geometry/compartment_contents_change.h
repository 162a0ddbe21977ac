#pragma once
// A change of one compartment's contents made on the update thread (water components, spawn and
// attach steps). While the body's tick task is in flight such changes wait in the compartment
// set's queue and are applied in order right after the wait.

#include "vehicle/geometry/c_fluid_contents.h"

#include <cstdint>
#include <limits>

enum class e_compartment_change : std::uint8_t
{
    // `amount` of `fluid` in (negative: out), limited to the room left and to what is there.
    add_fluid = 0,
    // The contents' temperature becomes `amount`.
    set_temperature = 1,
    // `amount` added to the contents' radiation, which stays at 0 or above.
    add_radiation = 2,
};

struct compartment_contents_change
{
    // The compartment's index in the set; a change naming none is dropped.
    std::uint32_t compartment = 0;
    e_compartment_change kind = e_compartment_change::add_fluid;
    e_fluid_type fluid = e_fluid_type::fresh_water;
    float amount = 0.0f;
    // add_fluid, amount above 0: the temperature of the fluid added, blended by volume into the
    // contents'; not finite keeps the contents' temperature.
    float temperature = std::numeric_limits<float>::quiet_NaN();
};
