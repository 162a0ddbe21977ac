/*
 * Gives the sensor list reads their default for a world that keeps no such lists: a reference to
 * an empty list, never null.
 */
#include "vehicle/components/vehicle_world_layers.h"

namespace
{

template <typename T>
const vx_ring_array<T>& empty_list()
{
    // Static, so the returned reference outlives the call; one exists per T, so radar points and
    // reflectors share theirs.
    static const vx_ring_array<T> empty;
    return empty;
}

} // namespace

const vx_ring_array<vehicle_sonar_noise>& vehicle_world_layers::sensor_sonar_noise() const
{
    return empty_list<vehicle_sonar_noise>();
}

const vx_ring_array<vehicle_laser_point>& vehicle_world_layers::sensor_laser_points() const
{
    return empty_list<vehicle_laser_point>();
}

const vx_ring_array<vehicle_radar_point>& vehicle_world_layers::sensor_radar_points() const
{
    return empty_list<vehicle_radar_point>();
}

const vx_ring_array<vehicle_radar_point>& vehicle_world_layers::sensor_reflectors() const
{
    return empty_list<vehicle_radar_point>();
}
