#pragma once
// script_notification_operations: what the world tells every script (vehicle damage, spawned
// add-on components, deaths, forest fires and oil spills). c_script_operators_notify.cpp implements
// it; the vehicle bodies see only the damage report (vehicle_damage_reports). The numbers are the
// operations' places in script_operation_order.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "vehicle/bodies/vehicle_damage_reports.h"

#include <cstdint>
#include <string_view>

class c_network_peer;
class vx_platform;

class script_notification_operations : public vehicle_damage_reports
{
public:
    // 3. Every script's onVehicleDamaged; damage 0 passes nothing.
    void notify_vehicle_damaged(std::uint32_t vehicle_id, const vx_vec3i& voxel, std::int32_t damage,
                                std::int32_t body_id) override = 0;
    // 37.
    virtual void notify_addon_component_spawned(vx_platform* platform, std::uint32_t spawned_id,
                                                const vx_string& display_name, std::int32_t component_kind,
                                                std::int32_t file_store, std::int32_t addon_index) = 0;
    // 55. Every script's onPlayerDie; the owning peer may be null.
    virtual void notify_character_killed(c_network_peer* owner) = 0;
    // The same for a player the scripts' view of the session names (the peer records the API reads):
    // every script's onPlayerDie with these values.
    virtual void notify_player_killed(std::uint64_t /*steam_id*/, std::string_view /*name*/,
                                      std::uint16_t /*peer_id*/, bool /*is_admin*/, bool /*is_auth*/)
    {
    }
    // 63-65. Forest fires and oil.
    virtual void notify_forest_fire_spawned(const vx_vec3d& position, std::int32_t objective_id) = 0;
    virtual void notify_forest_fire_extinguished(const vx_vec3d& position, std::int32_t objective_id) = 0;
    virtual void notify_oil_spill(std::int32_t tile_x, std::int32_t tile_z, float change, float amount,
                                  std::int32_t vehicle_id) = 0;

protected:
    script_notification_operations() = default;
    script_notification_operations(const script_notification_operations&) = default;
    script_notification_operations& operator=(const script_notification_operations&) = default;
    // Nothing deletes through the interface.
    ~script_notification_operations() = default;
};
