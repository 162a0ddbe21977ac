#pragma once
// vehicle_damage_reports: what a body's damage steps tell the add-on scripts. The script operators
// (world/script_operators/) implement it; the world hands them to the body tick.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class vehicle_damage_reports
{
public:
    // Every script's onVehicleDamaged; damage 0 passes nothing.
    virtual void notify_vehicle_damaged(std::uint32_t vehicle_id, const vx_vec3i& voxel, std::int32_t damage,
                                        std::int32_t body_id) = 0;

protected:
    vehicle_damage_reports() = default;
    vehicle_damage_reports(const vehicle_damage_reports&) = default;
    vehicle_damage_reports& operator=(const vehicle_damage_reports&) = default;
    // Nothing deletes through the interface.
    ~vehicle_damage_reports() = default;
};
