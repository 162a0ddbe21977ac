#pragma once
// water_contact_counters: how many ticks a body has been in or out of the water, for animals and
// characters alike.

#include <cstdint>

struct water_contact_counters
{
    std::uint32_t ticks_out_of_water = 0;
    std::uint32_t ticks_in_water = 0;

    // Counts one tick, in the water while `submersion` is above 0. True when the splash should
    // end: out of the water, or in it for more than 60 ticks.
    bool count(float submersion)
    {
        if (submersion > 0.0f)
        {
            ++ticks_in_water;
            ticks_out_of_water = 0;
            return ticks_in_water > 60;
        }
        ticks_in_water = 0;
        ++ticks_out_of_water;
        return true;
    }
};
