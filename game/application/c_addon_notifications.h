#pragma once
// c_addon_notifications: the calls the ticks make into the loaded add-ons when players come and
// go, chat and give chat commands. The scripting layer implements it; until then
// c_addon_notifications_none drops the calls.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <span>
#include <string_view>

// Who a notification is about.
struct c_addon_player
{
    std::uint64_t steam_id = 0;
    vx_string name;
    std::uint16_t peer_id = 0;
    bool admin = false;
    bool authorised = false;
};

// One entry of the notification list: kind 1 vehicle loaded, 2 vehicle unloaded, 5 object loaded,
// 6 object unloaded; the id of the vehicle or object.
struct c_addon_notification
{
    std::int32_t kind = 0;
    std::int32_t id = 0;
};

class c_addon_notifications
{
public:
    // Entries the list keeps before the oldest goes (until the add-on host dispatches them).
    static constexpr std::uint32_t notification_limit = 4096;

    virtual ~c_addon_notifications() = default;

    // Every loaded add-on's onPlayerJoin, in list order.
    virtual void on_player_join(const c_addon_player& player) = 0;
    // Every loaded add-on's onPlayerLeave, in list order.
    virtual void on_player_leave(const c_addon_player& player) = 0;
    // Every loaded add-on's onChatMessage: the sender's peer id and name, and the line.
    virtual void on_chat_message(std::uint16_t peer_id, const vx_string& name, const vx_string& text) = 0;
    // Every loaded add-on's onCustomCommand: the whole line, the sender's peer id, admin and
    // authorised flags, then every token of the line (the command word first).
    virtual void on_custom_command(const vx_string& text, std::span<const std::string_view> tokens,
                                   std::uint16_t peer_id, bool admin, bool authorised) = 0;
    // Every loaded add-on's onVehicleSpawn: the vehicle id, the spawning peer (-1 for none), the
    // position and the cost.
    virtual void on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id, const vx_vec3d& position,
                                  std::int32_t cost) = 0;
    // Every loaded add-on's onVehicleDespawn: the vehicle id and the peer (-1 for none).
    virtual void on_vehicle_despawn(std::uint32_t /*vehicle_id*/, std::int32_t /*peer_id*/) {}
    // onVehicleTeleport: the vehicle id, the requester's peer id and where the vehicle was.
    virtual void on_vehicle_teleport(std::uint32_t /*vehicle_id*/, std::int32_t /*peer_id*/,
                                     const vx_vec3d& /*position*/)
    {
    }
    // onPlayerSit / onCharacterSit / onPlayerUnsit / onCharacterUnsit: the player's peer id or the
    // character's object id, the vehicle id (-1 for a tile ladder) and the seat's display name
    // (empty for a ladder). Nothing is heard until the add-on callbacks are wired.
    virtual void on_player_sit(std::uint16_t /*peer_id*/, std::int32_t /*vehicle_id*/,
                               const vx_string& /*seat*/)
    {
    }
    virtual void on_character_sit(std::uint32_t /*object_id*/, std::int32_t /*vehicle_id*/,
                                  const vx_string& /*seat*/)
    {
    }
    virtual void on_player_unsit(std::uint16_t /*peer_id*/, std::int32_t /*vehicle_id*/,
                                 const vx_string& /*seat*/)
    {
    }
    virtual void on_character_unsit(std::uint32_t /*object_id*/, std::int32_t /*vehicle_id*/,
                                    const vx_string& /*seat*/)
    {
    }
    // onPlayerDie / onPlayerRespawn: the player; onEquipmentPickup / onEquipmentDrop: the
    // character's object id, the item record's id and the item type.
    virtual void on_player_die(const c_addon_player& /*player*/) {}
    virtual void on_player_respawn(const c_addon_player& /*player*/) {}
    virtual void on_equipment_pickup(std::uint32_t /*character_id*/, std::uint32_t /*object_id*/,
                                     std::int32_t /*item_type*/)
    {
    }
    virtual void on_equipment_drop(std::uint32_t /*character_id*/, std::uint32_t /*object_id*/,
                                   std::int32_t /*item_type*/)
    {
    }
    // A large meteor started a tsunami at the impact.
    virtual void on_tsunami(const vx_mat4d& /*transform*/, float /*magnitude*/) {}
    // Every add-on script's onButtonPress: the vehicle, the pressing peer, the button's display
    // name as the world knows it and the pressed flag.
    virtual void on_button_press(std::uint32_t /*vehicle_id*/, std::uint16_t /*peer_id*/,
                                 const vx_string& /*name*/, bool /*pressed*/)
    {
    }
    // onCharacterPickup (carrier and carried object ids), onCreaturePickup (the same and the
    // creature's kind) and onToggleMap (the peer and whether its map is open).
    virtual void playlists_on_character_pickup(std::uint32_t /*character_id*/, std::uint32_t /*target_id*/) {}
    virtual void playlists_on_creature_pickup(std::uint32_t /*character_id*/, std::uint32_t /*target_id*/,
                                              std::int32_t /*kind*/)
    {
    }
    virtual void playlists_on_toggle_map(std::uint16_t /*peer_id*/, bool /*is_open*/) {}

    // Appends to the notification list, which the add-on host turns into onVehicleLoad,
    // onVehicleUnload, onObjectLoad and onObjectUnload. A full list drops its oldest entry.
    void queue_notification(std::int32_t kind, std::int32_t id)
    {
        if (notifications.size() >= notification_limit)
            (void)notifications.erase_at(0);
        notifications.push_back({kind, id});
    }

    vx_ring_array<c_addon_notification> notifications;
};

class c_addon_notifications_none final : public c_addon_notifications
{
public:
    void on_player_join(const c_addon_player&) override {}
    void on_player_leave(const c_addon_player&) override {}
    void on_chat_message(std::uint16_t, const vx_string&, const vx_string&) override {}
    void on_custom_command(const vx_string&, std::span<const std::string_view>, std::uint16_t, bool,
                           bool) override
    {
    }
    void on_vehicle_spawn(std::uint32_t, std::int32_t, const vx_vec3d&, std::int32_t) override {}
};
