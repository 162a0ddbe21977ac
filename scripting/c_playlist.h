#pragma once
// c_playlist: one add-on (a folder with "playlist.xml" and "script.lua") with its locations.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "scripting/addon_location.h"

#include <cstdint>

class c_playlist
{
public:
    vx_string name;
    // The folder, as configured.
    vx_string path;
    // Where the folder is read from (4 = below the user data folder).
    std::int32_t file_location_kind = 4;
    vx_ring_array<addon_location> locations;
    // Position in the world's add-on list.
    std::int32_t index = 0;
    // The last component id given out.
    std::uint32_t component_id_counter = 0;
    // A script host was started for it.
    bool is_script_started = false;
};
