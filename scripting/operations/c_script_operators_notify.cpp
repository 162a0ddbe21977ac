// The script operations that tell every script of the world something happened.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"

#include <array>

namespace
{

// The "type" text scripts receive for a component kind; empty outside the known kinds.
vx_string notify_component_type_name(std::int32_t kind)
{
    static constexpr std::array<const char*, 13> names{"zone", "object", "character", "vehicle", "flare",
                                                       "fire", "loot",   "button",    "animal",  "",
                                                       "zone", "zone",   "creature"};
    if (kind < 0 || kind >= static_cast<std::int32_t>(names.size()))
        return vx_string();
    return vx_string(names[static_cast<std::size_t>(kind)]);
}

} // namespace

void c_script_operators::notify_vehicle_damaged(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                std::int32_t damage, std::int32_t body_id)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr || damage == 0)
        return;
    running->scripts.playlists_on_vehicle_damaged(vehicle_id, static_cast<float>(damage), voxel, body_id);
}

void c_script_operators::notify_addon_component_spawned(vx_platform* /*platform*/, std::uint32_t spawned_id,
                                                        const vx_string& display_name,
                                                        std::int32_t component_kind,
                                                        std::int32_t /*file_store*/, std::int32_t addon_index)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr)
        return;
    // A vehicle's transponders join the world's layers, then it is announced as spawned first, at its
    // record's position.
    constexpr std::int32_t vehicle_kind = 3;
    if (component_kind == vehicle_kind)
    {
        if (const vehicle_registry_record* vehicle = world->vehicle_registry.find(spawned_id))
        {
            world->relink_vehicle_transponders(*vehicle);
            running->scripts.playlists_on_vehicle_spawn(spawned_id, -1, vehicle->transform.translation(), 0);
        }
    }
    running->scripts.playlists_on_spawn_addon_component(
        spawned_id, display_name, notify_component_type_name(component_kind), addon_index);
}

// The peer record is the session's own type, which the operations do not read: a script's kill
// names the player through notify_player_killed, from the session's peer records.
void c_script_operators::notify_character_killed(c_network_peer* /*owner*/) {}

void c_script_operators::notify_player_killed(std::uint64_t steam_id, std::string_view name,
                                              std::uint16_t peer_id, bool is_admin, bool is_auth)
{
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr)
        return;
    c_addon_player player;
    player.steam_id = steam_id;
    player.name.assign_bytes(name.data(), static_cast<std::uint32_t>(name.size()));
    player.peer_id = peer_id;
    player.admin = is_admin;
    player.authorised = is_auth;
    running->scripts.playlists_on_player_die(player);
}

void c_script_operators::notify_forest_fire_spawned(const vx_vec3d& position, std::int32_t objective_id)
{
    if (scene_addon_holder* running = scene_addon_holder_of(world))
        running->scripts.playlists_on_forest_fire_spawned(objective_id, position);
}

void c_script_operators::notify_forest_fire_extinguished(const vx_vec3d& position, std::int32_t objective_id)
{
    if (scene_addon_holder* running = scene_addon_holder_of(world))
        running->scripts.playlists_on_forest_fire_extinguished(objective_id, position);
}

void c_script_operators::notify_oil_spill(std::int32_t tile_x, std::int32_t tile_z, float change,
                                          float amount, std::int32_t vehicle_id)
{
    if (scene_addon_holder* running = scene_addon_holder_of(world))
        running->scripts.playlists_on_oil_spill(tile_x, tile_z, change, amount, vehicle_id);
}
