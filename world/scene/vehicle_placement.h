#pragma once
// The one placement rule of vehicles: every path that spawns or moves a vehicle (request 33,
// uploads, the scripts' spawn and move operations, teleports, add-on locations) asks it before the
// vehicle goes anywhere. A transform must be finite and invertible, and its position must lie in
// the tile map: within 127.5 km of the origin across, between 1 km below and 10 km above the sea.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"

#include <cstdint>
#include <string>
#include <string_view>

class rate_limited_log;

inline constexpr double vehicle_map_half_extent = 127500.0;
inline constexpr double vehicle_map_lowest = -1000.0;
inline constexpr double vehicle_map_highest = 10000.0;

// Who places the vehicle: the path ("request 33", "server.spawnVehicle", ...) and the caller
// ("peer 4", "add-on data/missions/x", ...), both for the refusal line.
struct vehicle_placement_caller
{
    std::string_view path = "vehicle spawn";
    std::string caller = "the server";
};

// Whether the point lies in the tile map (false for a point that is not finite).
[[nodiscard]] bool vehicle_position_in_map(const vx_vec3d& position);

// Why the transform cannot take a vehicle; null when it can.
[[nodiscard]] const char* vehicle_placement_refusal(const vx_mat4d& transform);

// True when the transform can take a vehicle. Otherwise one line (when a log is given):
// "Vehicle placement refused (<path>, <caller>): <reason>", with the vehicle id when not 0.
bool check_vehicle_placement(const vx_mat4d& transform, const vehicle_placement_caller& caller,
                             rate_limited_log* log, std::uint32_t vehicle_id = 0);
