#pragma once
// c_addon_notifications: the calls the world, the session and the requests make into the loaded
// add-ons. The world's script list implements it (every operation reaches every script's callback
// of the same name, in list order); c_addon_notifications_none drops the calls. Operations with
// an empty body here are heard only by the script list.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <span>
#include <string_view>

// Defined with the script list (world/events/script_event.h).
struct script_event;

// Who a notification is about.
struct c_addon_player
{
    std::uint64_t steam_id = 0;
    vx_string name;
    std::uint16_t peer_id = 0;
    bool admin = false;
    bool authorised = false;
};

class c_addon_notifications
{
public:
    virtual ~c_addon_notifications() = default;

    // onPlayerJoin / onPlayerLeave.
    virtual void playlists_on_player_join(const c_addon_player& player) = 0;
    virtual void playlists_on_player_leave(const c_addon_player& player) = 0;
    // onChatMessage: the sender's peer id and name, and the line.
    virtual void playlists_on_chat_message(std::uint16_t peer_id, const vx_string& name,
                                           const vx_string& text) = 0;
    // onCustomCommand: the whole line, the sender's peer id, admin and authorised flags, then every
    // token of the line (the command word first).
    virtual void playlists_on_custom_command(const vx_string& text, std::span<const std::string_view> tokens,
                                             std::uint16_t peer_id, bool admin, bool authorised) = 0;
    // onVehicleSpawn at once: the vehicle id, the spawning peer (-1 for none), the position and the
    // cost.
    virtual void playlists_on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id,
                                            const vx_vec3d& position, std::int32_t cost) = 0;
    // onVehicleDespawn: the vehicle id and the peer (-1 for none).
    virtual void playlists_on_vehicle_despawn(std::uint32_t /*vehicle_id*/, std::int32_t /*peer_id*/) {}
    // onVehicleTeleport at once: the vehicle id, the requester's peer id and where the vehicle was.
    virtual void playlists_on_vehicle_teleport(std::uint32_t /*vehicle_id*/, std::int32_t /*peer_id*/,
                                               const vx_vec3d& /*position*/)
    {
    }
    // The six sit callbacks: the player's peer id or the character's (creature's) object id, the
    // vehicle id (-1 for a tile ladder) and the seat's display name (empty for a ladder).
    virtual void playlists_on_player_sit(std::uint16_t /*peer_id*/, std::int32_t /*vehicle_id*/,
                                         const vx_string& /*seat*/)
    {
    }
    virtual void playlists_on_character_sit(std::uint32_t /*object_id*/, std::int32_t /*vehicle_id*/,
                                            const vx_string& /*seat*/)
    {
    }
    virtual void playlists_on_creature_sit(std::uint32_t /*object_id*/, std::int32_t /*vehicle_id*/,
                                           const vx_string& /*seat*/)
    {
    }
    virtual void playlists_on_player_unsit(std::uint16_t /*peer_id*/, std::int32_t /*vehicle_id*/,
                                           const vx_string& /*seat*/)
    {
    }
    virtual void playlists_on_character_unsit(std::uint32_t /*object_id*/, std::int32_t /*vehicle_id*/,
                                              const vx_string& /*seat*/)
    {
    }
    virtual void playlists_on_creature_unsit(std::uint32_t /*object_id*/, std::int32_t /*vehicle_id*/,
                                             const vx_string& /*seat*/)
    {
    }
    // onPlayerDie / onPlayerRespawn: the player; onEquipmentPickup / onEquipmentDrop: the
    // character's object id, the item record's id and the item type.
    virtual void playlists_on_player_die(const c_addon_player& /*player*/) {}
    virtual void playlists_on_player_respawn(const c_addon_player& /*player*/) {}
    virtual void playlists_on_equipment_pickup(std::uint32_t /*character_id*/, std::uint32_t /*object_id*/,
                                               std::int32_t /*item_type*/)
    {
    }
    virtual void playlists_on_equipment_drop(std::uint32_t /*character_id*/, std::uint32_t /*object_id*/,
                                             std::int32_t /*item_type*/)
    {
    }
    // onCharacterPickup: the carrier's and the carried character's object ids; onCreaturePickup the
    // same with the creature's kind.
    virtual void playlists_on_character_pickup(std::uint32_t /*carrier_id*/, std::uint32_t /*carried_id*/) {}
    virtual void playlists_on_creature_pickup(std::uint32_t /*carrier_id*/, std::uint32_t /*creature_id*/,
                                              std::int32_t /*creature_kind*/)
    {
    }
    // onToggleMap: the player's peer id and whether the map is now open.
    virtual void playlists_on_toggle_map(std::uint16_t /*peer_id*/, bool /*is_open*/) {}
    // onButtonPress: the vehicle, the pressing peer, the button's display name and the pressed flag.
    virtual void playlists_on_button_press(std::uint32_t /*vehicle_id*/, std::uint16_t /*peer_id*/,
                                           const vx_string& /*name*/, bool /*pressed*/)
    {
    }
    // onVehicleDamaged: the vehicle, the damage (never 0), the voxel and the body id.
    virtual void playlists_on_vehicle_damaged(std::uint32_t /*vehicle_id*/, float /*damage*/,
                                              const vx_vec3i& /*voxel*/, std::int32_t /*body_id*/)
    {
    }
    // onFireExtinguished: where the fire was.
    virtual void playlists_on_fire_extinguished(const vx_vec3d& /*position*/) {}
    // onOilSpill: the tile, the change, the amount now and the vehicle (-1 for none).
    virtual void playlists_on_oil_spill(std::int32_t /*tile_x*/, std::int32_t /*tile_y*/, float /*change*/,
                                        float /*amount*/, std::int32_t /*vehicle_id*/)
    {
    }
    // The disasters: where, and how strong where the callback takes a magnitude.
    virtual void playlists_on_tsunami(const vx_mat4d& /*transform*/, float /*magnitude*/) {}
    virtual void playlists_on_whirlpool(const vx_mat4d& /*transform*/, float /*magnitude*/) {}
    virtual void playlists_on_meteor(const vx_mat4d& /*transform*/, float /*magnitude*/) {}
    virtual void playlists_on_tornado(const vx_mat4d& /*transform*/) {}
    virtual void playlists_on_volcano(const vx_mat4d& /*transform*/) {}

    // Holds the event back to the next script phase (onVehicleSpawn, onVehicleLoad,
    // onVehicleUnload, onVehicleTeleport, onVehicleDespawn, onObjectLoad, onObjectUnload).
    virtual void queue_script_event(const script_event& /*event*/) {}
};

class c_addon_notifications_none : public c_addon_notifications
{
public:
    void playlists_on_player_join(const c_addon_player&) override {}
    void playlists_on_player_leave(const c_addon_player&) override {}
    void playlists_on_chat_message(std::uint16_t, const vx_string&, const vx_string&) override {}
    void playlists_on_custom_command(const vx_string&, std::span<const std::string_view>, std::uint16_t, bool,
                                     bool) override
    {
    }
    void playlists_on_vehicle_spawn(std::uint32_t, std::int32_t, const vx_vec3d&, std::int32_t) override {}
};
