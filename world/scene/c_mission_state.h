#pragma once
// c_mission_state: missions and add-on locations ("missions_global").

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_component_definition_library;
class c_game_data;

struct mission_record
{
    vx_string name;
    std::int32_t state = 0;
};

class c_mission_state
{
public:
    vx_ring_array<mission_record> missions;
    vx_ring_array<std::uint32_t> locations;
    // Set by the world's build step.
    c_component_definition_library* definitions = nullptr;
    c_game_data* game_data = nullptr;
};
