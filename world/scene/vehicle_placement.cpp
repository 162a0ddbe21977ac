/*
 * Decides whether a transform may take a vehicle, and writes the refusal to a rate-limited log
 * when one is given.
 */
#include "world/scene/vehicle_placement.h"

#include "engine/core/rate_limited_log.h"

#include <cmath>

// The limits themselves are outside: x = 127500 or y = -1000 is refused.
bool vehicle_position_in_map(const vx_vec3d& position)
{
    // Written so that a NaN fails every comparison and so the test.
    return std::abs(position.x) < vehicle_map_half_extent && std::abs(position.z) < vehicle_map_half_extent &&
           position.y > vehicle_map_lowest && position.y < vehicle_map_highest;
}

const char* vehicle_placement_refusal(const vx_mat4d& transform)
{
    // The first failing test gives the reason, so a NaN position is reported as not finite rather
    // than as outside the map.
    if (!transform_is_finite(transform))
        return "the transform is not finite";
    if (!transform_is_usable(transform))
        return "the rotation cannot be inverted";
    if (!vehicle_position_in_map(transform.translation()))
        return "the position is outside the map";
    return nullptr;
}

bool check_vehicle_placement(const vx_mat4d& transform, const vehicle_placement_caller& caller,
                             rate_limited_log* log, std::uint32_t vehicle_id)
{
    const char* reason = vehicle_placement_refusal(transform);
    if (reason == nullptr)
        return true;
    // The log affects only the report, never the answer. With the default caller and id 7 the line
    // reads "Vehicle placement refused (vehicle spawn, the server) for vehicle 7: " and the
    // reason.
    if (log != nullptr)
    {
        std::string line = "[WARNING] Vehicle placement refused (";
        line.append(caller.path);
        line += ", ";
        line += caller.caller;
        line += ")";
        if (vehicle_id != 0)
            line += " for vehicle " + std::to_string(vehicle_id);
        line += ": ";
        line += reason;
        (void)log->write("vehicle_placement", line);
    }
    return false;
}
