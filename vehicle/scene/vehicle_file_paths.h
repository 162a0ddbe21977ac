#pragma once
// Where the world's working folder keeps each vehicle's files: its definition text (stored
// compressed as the ".bin" form of this name) and its state text.

#include "engine/core/vx_string.h"

#include <cstdint>
#include <string_view>

// "working_server/vehicles/<id>.xml"
[[nodiscard]] vx_string make_vehicle_file_path(std::uint32_t id);
// "working_server/vehicles/<id>_state.xml"
[[nodiscard]] vx_string make_vehicle_state_file_path(std::uint32_t id);
// The vehicle a file of the working folder belongs to, from its path below "working_server/"
// ("vehicles/<id>.xml", its ".bin" form or "vehicles/<id>_state.xml"); false for any other file.
[[nodiscard]] bool vehicle_id_of_working_file(std::string_view path, std::uint32_t& id);
