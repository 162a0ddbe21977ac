// The fan-outs: every callback to every script of the list, in list order.

#include "engine/core/rate_limited_log.h"
#include "scripting/playlist_script_list.h"

#include <cassert>
#include <string>

// Delivers each world event to the add-on scripts: a playlists_on_ method wraps one host callback
// in a lambda, and fan_out runs it on the scripts in list order. Queued script events come back
// through deliver_script_event into the same methods. Vehicle damage reported from another thread
// is parked under a lock until deliver_pending_damage replays it on the tick thread. The nesting
// depth is shared by all fan-outs, so callbacks that raise further events cannot recurse without
// end.
template <typename Call>
void playlist_script_list::fan_out(const char* callback, Call&& call)
{
    assert(on_tick_thread());
    // The depth is 0 outside any callback, so fan-outs at depths 0 to 3 run and a fifth nested one
    // is refused. It is dropped, not queued, and no script sees it.
    if (m_fan_out_depth >= fan_out_depth_limit)
    {
        // Named after the add-on whose call started the chain, which its work belongs to.
        const std::string origin =
            call_chain.origin != nullptr
                ? "Add-on \"" + std::string(call_chain.origin->host.path.view()) + "\": "
                : std::string();
        // The joined text is a temporary that lives until print_cap returns, so its pointer may be
        // used only during that call.
        print_cap("addon_fan_out",
                  (std::string("[ERROR] ") + origin + callback + " raised " +
                   std::to_string(fan_out_depth_limit) + " deep inside add-on callbacks is not delivered")
                      .c_str());
        return;
    }
    // Raised before the first callback, so a fan-out started by any of them already counts this
    // one.
    ++m_fan_out_depth;
    // A callback may add scripts to the list (never remove them): the count is read every round.
    for (std::uint32_t i = 0; i < scripts.size(); ++i)
        call(scripts.at(i)->host);
    // Must pair with the increment on the way out; a depth left too high would use up the limit
    // for later fan-outs.
    --m_fan_out_depth;
}

// Without a log the line is lost, but the caller still drops its event or report. The topic is
// passed along separately from the text, one per cap.
void playlist_script_list::print_cap(const char* topic, const char* line)
{
    if (log != nullptr)
        (void)log->write(topic, line);
}

bool playlist_script_list::on_tick_thread() const
{
    // A default id stands for no thread, so before the first script phase every caller passes.
    // This lets fan-outs run while the world starts, before a tick thread is known.
    return m_tick_thread == std::thread::id() || m_tick_thread == std::this_thread::get_id();
}

// Unlike vehicle damage, events may be queued only from the tick thread: this queue has no lock.
void playlist_script_list::queue_script_event(const script_event& event)
{
    assert(on_tick_thread());
    // The newest event is the one dropped; those already waiting keep their place and order. With
    // 4095 waiting one more fits, with 4096 it does not. The text below spells the number out, so
    // it has to change together with script_event_limit.
    if (script_events.size() >= script_event_limit)
    {
        print_cap("addon_script_events",
                  "[ERROR] add-on script events: the queue holds 4096, an event is dropped");
        return;
    }
    script_events.push_back(event);
}

// Replays the event through the same methods a direct call uses, so the nesting limit applies here
// too. The receivers are the scripts in the list now, not those there when the event was queued.
void playlist_script_list::deliver_script_event(const script_event& event)
{
    // Each kind reads only the fields it passes on; a new kind needs a case here, or its events
    // vanish in the default branch.
    switch (event.kind)
    {
    case script_event_vehicle_spawn:
        playlists_on_vehicle_spawn(event.vehicle_id, event.peer_id, event.position, event.cost);
        break;
    case script_event_vehicle_load:
        playlists_on_vehicle_load(event.vehicle_id);
        break;
    case script_event_vehicle_unload:
        playlists_on_vehicle_unload(event.vehicle_id);
        break;
    case script_event_vehicle_teleport:
        playlists_on_vehicle_teleport(event.vehicle_id, event.peer_id, event.position);
        break;
    case script_event_vehicle_despawn:
        playlists_on_vehicle_despawn(event.vehicle_id, event.peer_id);
        break;
    // Object events carry their id in object_id, not in vehicle_id.
    case script_event_object_load:
        playlists_on_object_load(event.object_id);
        break;
    case script_event_object_unload:
        playlists_on_object_unload(event.object_id);
        break;
    default:
        break;
    }
}

void playlist_script_list::playlists_on_create(bool is_world_create)
{
    // The name given to fan_out serves only the line printed at the depth limit; the lambda
    // decides which callback runs. Keep the two in step. The lambdas here capture by reference,
    // which holds because fan_out finishes before the method returns.
    fan_out("onCreate", [&](c_playlist_lua_script& host) { host.on_create(is_world_create); });
}

// Raises the callback only; the scripts stay in the list.
void playlist_script_list::playlists_on_destroy()
{
    fan_out("onDestroy", [&](c_playlist_lua_script& host) { host.on_destroy(); });
}

void playlist_script_list::playlists_on_player_join(const c_addon_player& player)
{
    fan_out("onPlayerJoin",
            [&](c_playlist_lua_script& host) {
                // The player is unpacked into separate arguments in the host's order; join, leave
                // and die share this order.
                host.on_player_join(player.steam_id, player.name, player.peer_id, player.admin,
                                    player.authorised);
            });
}

void playlist_script_list::playlists_on_player_leave(const c_addon_player& player)
{
    fan_out("onPlayerLeave",
            [&](c_playlist_lua_script& host) {
                host.on_player_leave(player.steam_id, player.name, player.peer_id, player.admin,
                                     player.authorised);
            });
}

void playlist_script_list::playlists_on_player_die(const c_addon_player& player)
{
    fan_out("onPlayerDie",
            [&](c_playlist_lua_script& host) {
                host.on_player_die(player.steam_id, player.name, player.peer_id, player.admin,
                                   player.authorised);
            });
}

void playlist_script_list::playlists_on_player_respawn(const c_addon_player& player)
{
    // Only the peer id is passed on here, unlike the other player events.
    fan_out("onPlayerRespawn", [&](c_playlist_lua_script& host) { host.on_player_respawn(player.peer_id); });
}

void playlist_script_list::playlists_on_chat_message(std::uint16_t peer_id, const vx_string& name,
                                                     const vx_string& text)
{
    fan_out("onChatMessage", [&](c_playlist_lua_script& host) { host.on_chat_message(peer_id, name, text); });
}

void playlist_script_list::playlists_on_custom_command(const vx_string& text,
                                                       std::span<const std::string_view> tokens,
                                                       std::uint16_t peer_id, bool admin, bool authorised)
{
    // The host takes the tokens last, after the flags, while this method gets them second. The
    // span does not own its tokens, so the caller must keep them alive until the fan-out ends.
    fan_out("onCustomCommand", [&](c_playlist_lua_script& host)
            { host.on_custom_command(text, peer_id, admin, authorised, tokens); });
}

void playlist_script_list::playlists_on_toggle_map(std::uint16_t peer_id, bool is_open)
{
    fan_out("onToggleMap", [&](c_playlist_lua_script& host) { host.on_toggle_map(peer_id, is_open); });
}

void playlist_script_list::playlists_on_player_sit(std::uint16_t peer_id, std::int32_t vehicle_id,
                                                   const vx_string& seat)
{
    // Players are named by peer id, characters and creatures by object id; the sit and unsit
    // methods otherwise have the same shape.
    fan_out("onPlayerSit",
            [&](c_playlist_lua_script& host) { host.on_player_sit(peer_id, vehicle_id, seat); });
}

void playlist_script_list::playlists_on_character_sit(std::uint32_t object_id, std::int32_t vehicle_id,
                                                      const vx_string& seat)
{
    fan_out("onCharacterSit",
            [&](c_playlist_lua_script& host) { host.on_character_sit(object_id, vehicle_id, seat); });
}

void playlist_script_list::playlists_on_creature_sit(std::uint32_t object_id, std::int32_t vehicle_id,
                                                     const vx_string& seat)
{
    fan_out("onCreatureSit",
            [&](c_playlist_lua_script& host) { host.on_creature_sit(object_id, vehicle_id, seat); });
}

void playlist_script_list::playlists_on_player_unsit(std::uint16_t peer_id, std::int32_t vehicle_id,
                                                     const vx_string& seat)
{
    fan_out("onPlayerUnsit",
            [&](c_playlist_lua_script& host) { host.on_player_unsit(peer_id, vehicle_id, seat); });
}

void playlist_script_list::playlists_on_character_unsit(std::uint32_t object_id, std::int32_t vehicle_id,
                                                        const vx_string& seat)
{
    fan_out("onCharacterUnsit",
            [&](c_playlist_lua_script& host) { host.on_character_unsit(object_id, vehicle_id, seat); });
}

void playlist_script_list::playlists_on_creature_unsit(std::uint32_t object_id, std::int32_t vehicle_id,
                                                       const vx_string& seat)
{
    fan_out("onCreatureUnsit",
            [&](c_playlist_lua_script& host) { host.on_creature_unsit(object_id, vehicle_id, seat); });
}

void playlist_script_list::playlists_on_character_pickup(std::uint32_t carrier_id, std::uint32_t carried_id)
{
    // Both ids have the same type, so swapping carrier and carried would still compile.
    fan_out("onCharacterPickup",
            [&](c_playlist_lua_script& host) { host.on_character_pickup(carrier_id, carried_id); });
}

void playlist_script_list::playlists_on_creature_pickup(std::uint32_t carrier_id, std::uint32_t creature_id,
                                                        std::int32_t creature_kind)
{
    fan_out("onCreaturePickup", [&](c_playlist_lua_script& host)
            { host.on_creature_pickup(carrier_id, creature_id, creature_kind); });
}

void playlist_script_list::playlists_on_equipment_pickup(std::uint32_t character_id, std::uint32_t object_id,
                                                         std::int32_t item_type)
{
    fan_out("onEquipmentPickup", [&](c_playlist_lua_script& host)
            { host.on_equipment_pickup(character_id, object_id, item_type); });
}

void playlist_script_list::playlists_on_equipment_drop(std::uint32_t character_id, std::uint32_t object_id,
                                                       std::int32_t item_type)
{
    fan_out("onEquipmentDrop",
            [&](c_playlist_lua_script& host) { host.on_equipment_drop(character_id, object_id, item_type); });
}

void playlist_script_list::playlists_on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id,
                                                      const vx_vec3d& position, std::int32_t cost)
{
    // The position is passed as a reference to the caller's vector, which has to stay unchanged
    // until the last script has been called.
    fan_out("onVehicleSpawn",
            [&](c_playlist_lua_script& host) { host.on_vehicle_spawn(vehicle_id, peer_id, position, cost); });
}

void playlist_script_list::playlists_on_vehicle_load(std::uint32_t vehicle_id)
{
    fan_out("onVehicleLoad", [&](c_playlist_lua_script& host) { host.on_vehicle_load(vehicle_id); });
}

void playlist_script_list::playlists_on_vehicle_unload(std::uint32_t vehicle_id)
{
    fan_out("onVehicleUnload", [&](c_playlist_lua_script& host) { host.on_vehicle_unload(vehicle_id); });
}

void playlist_script_list::playlists_on_vehicle_teleport(std::uint32_t vehicle_id, std::int32_t peer_id,
                                                         const vx_vec3d& position)
{
    fan_out("onVehicleTeleport",
            [&](c_playlist_lua_script& host) { host.on_vehicle_teleport(vehicle_id, peer_id, position); });
}

void playlist_script_list::playlists_on_vehicle_despawn(std::uint32_t vehicle_id, std::int32_t peer_id)
{
    fan_out("onVehicleDespawn",
            [&](c_playlist_lua_script& host) { host.on_vehicle_despawn(vehicle_id, peer_id); });
}

// On the tick thread the report reaches the scripts before this returns; from another thread it is
// only stored, as Lua states must not be entered there.
void playlist_script_list::playlists_on_vehicle_damaged(std::uint32_t vehicle_id, float damage,
                                                        const vx_vec3i& voxel, std::int32_t body_id)
{
    if (!on_tick_thread())
    {
        const std::lock_guard<std::mutex> hold(m_pending_damage_lock);
        // Uses the same limit as the script events but counts its own queue, so a flood of damage
        // does not push out other events.
        if (m_pending_damage.size() >= script_event_limit)
        {
            print_cap("addon_vehicle_damage",
                      "[ERROR] add-on vehicle damage reports: 4096 wait, one is dropped");
            return;
        }
        // Stored by value, since the voxel reference may end with the caller. The braces fill
        // pending_damage by position, so the order must match its fields.
        m_pending_damage.push_back({vehicle_id, damage, voxel, body_id});
        return;
    }
    fan_out("onVehicleDamaged", [&](c_playlist_lua_script& host)
            { host.on_vehicle_damaged(vehicle_id, damage, voxel, body_id); });
}

// Needs m_tick_thread to name the calling thread already; otherwise playlists_on_vehicle_damaged
// would park each report again instead of delivering it.
void playlist_script_list::deliver_pending_damage()
{
    vx_ring_array<pending_damage> taken;
    {
        const std::lock_guard<std::mutex> hold(m_pending_damage_lock);
        // The swap keeps the lock short and leaves an empty queue behind. Callbacks then run with
        // the lock free, so other threads can go on reporting; what they add meanwhile waits for
        // the next delivery.
        taken.swap(m_pending_damage);
    }
    // Reports go out in the order they were stored, each to the whole list before the next one.
    for (const pending_damage& report : taken)
        playlists_on_vehicle_damaged(report.vehicle_id, report.damage, report.voxel, report.body_id);
}

void playlist_script_list::playlists_on_object_load(std::uint32_t object_id)
{
    fan_out("onObjectLoad", [&](c_playlist_lua_script& host) { host.on_object_load(object_id); });
}

void playlist_script_list::playlists_on_object_unload(std::uint32_t object_id)
{
    fan_out("onObjectUnload", [&](c_playlist_lua_script& host) { host.on_object_unload(object_id); });
}

void playlist_script_list::playlists_on_button_press(std::uint32_t vehicle_id, std::uint16_t peer_id,
                                                     const vx_string& name, bool pressed)
{
    fan_out("onButtonPress",
            [&](c_playlist_lua_script& host) { host.on_button_press(vehicle_id, peer_id, name, pressed); });
}

void playlist_script_list::playlists_on_spawn_addon_component(std::uint32_t id, const vx_string& display_name,
                                                              const vx_string& type_name,
                                                              std::int32_t addon_index)
{
    fan_out("onSpawnAddonComponent", [&](c_playlist_lua_script& host)
            { host.on_spawn_addon_component(id, display_name, type_name, addon_index); });
}

void playlist_script_list::playlists_on_fire_extinguished(const vx_vec3d& position)
{
    fan_out("onFireExtinguished", [&](c_playlist_lua_script& host) { host.on_fire_extinguished(position); });
}

void playlist_script_list::playlists_on_forest_fire_spawned(std::int32_t objective_id,
                                                            const vx_vec3d& position)
{
    // The host takes an unsigned id, so a negative objective id wraps: -1 arrives as 4294967295.
    // The extinguished event converts in the same way, so both events of one fire carry the same
    // id.
    fan_out("onForestFireSpawned", [&](c_playlist_lua_script& host)
            { host.on_forest_fire_spawned(static_cast<std::uint32_t>(objective_id), position); });
}

void playlist_script_list::playlists_on_forest_fire_extinguished(std::int32_t objective_id,
                                                                 const vx_vec3d& position)
{
    fan_out("onForestFireExtinguished", [&](c_playlist_lua_script& host)
            { host.on_forest_fire_extinguished(static_cast<std::uint32_t>(objective_id), position); });
}

void playlist_script_list::playlists_on_oil_spill(std::int32_t tile_x, std::int32_t tile_y, float change,
                                                  float amount, std::int32_t vehicle_id)
{
    // Change comes before amount, and both are floats, so the compiler would not notice a swap.
    fan_out("onOilSpill", [&](c_playlist_lua_script& host)
            { host.on_oil_spill(tile_x, tile_y, change, amount, vehicle_id); });
}

void playlist_script_list::playlists_on_tsunami(const vx_mat4d& transform, float magnitude)
{
    fan_out("onTsunami", [&](c_playlist_lua_script& host) { host.on_tsunami(transform, magnitude); });
}

void playlist_script_list::playlists_on_whirlpool(const vx_mat4d& transform, float magnitude)
{
    fan_out("onWhirlpool", [&](c_playlist_lua_script& host) { host.on_whirlpool(transform, magnitude); });
}

void playlist_script_list::playlists_on_meteor(const vx_mat4d& transform, float magnitude)
{
    fan_out("onMeteor", [&](c_playlist_lua_script& host) { host.on_meteor(transform, magnitude); });
}

void playlist_script_list::playlists_on_tornado(const vx_mat4d& transform)
{
    // Tornado and volcano events carry a transform alone; the other disasters here add a
    // magnitude.
    fan_out("onTornado", [&](c_playlist_lua_script& host) { host.on_tornado(transform); });
}

void playlist_script_list::playlists_on_volcano(const vx_mat4d& transform)
{
    fan_out("onVolcano", [&](c_playlist_lua_script& host) { host.on_volcano(transform); });
}

void playlist_script_list::playlists_on_http_reply(std::int32_t port, const vx_string& request,
                                                   const vx_string& reply)
{
    // The reply goes to every script, not just the one that asked; port and request come along so
    // that a script can recognise its own.
    fan_out("httpReply", [&](c_playlist_lua_script& host) { host.on_http_reply(port, request, reply); });
}
