#pragma once
// Where the world's working folder keeps each vehicle's files: its definition text (stored
// compressed as the ".bin" form of this name) and its state text.

#include "engine/core/vx_string.h"

#include <cstdint>

// "working_server/vehicles/<id>.xml"
[[nodiscard]] vx_string make_vehicle_file_path(std::uint32_t id);
// "working_server/vehicles/<id>_state.xml"
[[nodiscard]] vx_string make_vehicle_state_file_path(std::uint32_t id);
