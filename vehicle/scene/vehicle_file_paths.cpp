#include "vehicle/scene/vehicle_file_paths.h"

#include <string>

vx_string make_vehicle_file_path(std::uint32_t id)
{
    return vx_string(std::string_view("working_server/vehicles/" + std::to_string(id) + ".xml"));
}

vx_string make_vehicle_state_file_path(std::uint32_t id)
{
    return vx_string(std::string_view("working_server/vehicles/" + std::to_string(id) + "_state.xml"));
}
