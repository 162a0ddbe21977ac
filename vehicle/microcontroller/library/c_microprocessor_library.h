#pragma once
// c_microprocessor_library: the microcontroller designs saved under "data/microprocessors/".

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

class c_microprocessor_library
{
public:
    static constexpr const char* folder = "data/microprocessors/";

    // Lists the ".xml" designs of the user folder's design folder; a missing folder lists none.
    void list_designs(vx_fair_mutex& file_lock);

    // Paths of the listed designs.
    vx_ring_array<vx_string> designs;
};
