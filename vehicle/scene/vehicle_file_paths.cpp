/*
 * Builds the working-folder names of a vehicle's files from its id, and reads the id back from
 * such a path once "working_server/" is off its front.
 */
#include "vehicle/scene/vehicle_file_paths.h"

#include <charconv>
#include <string>

vx_string make_vehicle_file_path(std::uint32_t id)
{
    return vx_string(std::string_view("working_server/vehicles/" + std::to_string(id) + ".xml"));
}

vx_string make_vehicle_state_file_path(std::uint32_t id)
{
    return vx_string(std::string_view("working_server/vehicles/" + std::to_string(id) + "_state.xml"));
}

bool vehicle_id_of_working_file(std::string_view path, std::uint32_t& id)
{
    constexpr std::string_view folder = "vehicles/";
    if (!path.starts_with(folder))
        return false;
    path.remove_prefix(folder.size());
    const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), id);
    const std::string_view rest(end, static_cast<std::size_t>(path.data() + path.size() - end));
    // A leading zero is refused, so an id has one spelling: "vehicles/0.xml" passes,
    // "vehicles/07.xml" does not, though `id` already holds 7 by then.
    return error == std::errc() && end != path.data() && (path.front() != '0' || end == path.data() + 1) &&
           (rest == ".xml" || rest == ".xml.bin" || rest == "_state.xml");
}
