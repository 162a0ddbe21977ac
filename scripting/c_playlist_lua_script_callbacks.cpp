// The per-script callbacks. Each builds its argument list from one of a few shapes and calls the
// global function of the callback's name through call_callback.

#include "scripting/c_playlist_lua_script.h"

#include <array>
#include <cstdint>
#include <utility>

namespace
{

// Unsigned ids travel as the second integer kind.
script_value callback_id(std::uint64_t id)
{
    script_value value;
    value.kind = e_script_value_kind::integer_b;
    // The cast keeps the 64 bits as they are, so an id of 2^63 or more shows up as a negative
    // signed value: 18446744073709551615 is stored as -1. Smaller ids keep their value.
    value.integer_b = static_cast<std::int64_t>(id);
    return value;
}

// Carries signed values and 16-bit peer ids. The 64-bit parameter is wide enough that neither a
// uint16 nor a uint32 argument changes sign on the way in.
script_value callback_integer(std::int64_t v)
{
    return script_value::of_integer(v);
}

// Floats and 32-bit integers passed here widen to double without loss, which is why the callers
// below can hand over voxel indices, tile indices and costs directly.
script_value callback_number(double v)
{
    return script_value::of_number(v);
}

// A peer id that may stand for nobody: 65535 (or any negative value) is -1.
script_value callback_peer_or_none(std::int32_t peer_id)
{
    // The sign is tested before the mask because masking alone would turn some negative values
    // into real looking peers: -65533 & 0xffff is 3. The mask in the second test means that
    // 0x1ffff counts as nobody too, not just 65535.
    if (peer_id < 0 || (peer_id & 0xffff) == 0xffff)
        return script_value::of_integer(-1);
    // Just the low 16 bits name the peer, so 0x10003 is passed on as peer 3.
    return script_value::of_integer(peer_id & 0xffff);
}

// Copies the elements in storage order and narrows them from double to float. Near 114000
// neighbouring floats are 1/128 apart, so a translation that far out loses its finer fraction.
script_value callback_matrix(const vx_mat4d& matrix)
{
    script_value value;
    value.kind = e_script_value_kind::matrix;
    // The loop is bounded by the destination's size, so matrix.m must hold at least as many
    // elements in the same layout.
    for (std::size_t k = 0; k < value.matrix.size(); ++k)
        value.matrix[k] = static_cast<float>(matrix.m[k]);
    return value;
}

// Builds the list from any number of ready script values. The fold over the comma operator runs
// strictly left to right, so the order written at the call is the order of the script function's
// parameters; swapping two values changes what scripts receive. The callers pass temporaries,
// which are forwarded as rvalues.
template <typename... Values>
script_value_list callback_arguments(Values&&... values)
{
    script_value_list list;
    // The capacity is set to the exact count before the pushes, five for a player callback and one
    // for a single id.
    list.set_capacity(static_cast<std::uint32_t>(sizeof...(Values)));
    (list.push_back(std::forward<Values>(values)), ...);
    return list;
}

// (steam id, name, peer id, is_admin, is_auth)
script_value_list callback_player_shape(std::uint64_t steam_id, const vx_string& name, std::uint16_t peer_id,
                                        bool is_admin, bool is_auth)
{
    // The peer id goes through callback_integer, not callback_peer_or_none, so 65535 would reach
    // the script as 65535 here and not as -1.
    return callback_arguments(callback_id(steam_id), script_value::of_text(name), callback_integer(peer_id),
                              script_value::of_boolean(is_admin), script_value::of_boolean(is_auth));
}

// (peer or object id, vehicle id, seat name)
script_value_list callback_seat_shape(std::int64_t who, std::int32_t vehicle_id, const vx_string& seat)
{
    // The first value is a plain integer even when it is an object id, while the item and single
    // id shapes send object ids as the second integer kind. The 64-bit parameter lets one shape
    // serve 16-bit peers and 32-bit objects: 4294967295 stays positive.
    return callback_arguments(callback_integer(who), callback_integer(vehicle_id),
                              script_value::of_text(seat));
}

// (one id)
script_value_list callback_id_shape(std::uint32_t id)
{
    // The id widens from 32 to 64 bits without sign, so ids from 2147483648 up stay positive.
    return callback_arguments(callback_id(id));
}

// (character id, object id, kind)
script_value_list callback_item_shape(std::uint32_t character_id, std::uint32_t object_id, std::int32_t kind)
{
    // Both ids use the unsigned id kind, but the kind value is signed and keeps a negative number
    // as it is.
    return callback_arguments(callback_id(character_id), callback_id(object_id), callback_integer(kind));
}

// (objective id, x, y, z)
script_value_list callback_objective_shape(std::uint32_t objective_id, const vx_vec3d& position)
{
    // The coordinates are passed at full double precision, unlike the translation inside a matrix
    // argument.
    return callback_arguments(callback_id(objective_id), callback_number(position.x),
                              callback_number(position.y), callback_number(position.z));
}

// (transform, magnitude)
script_value_list callback_disaster_shape(const vx_mat4d& transform, float magnitude)
{
    // The magnitude widens from float to double and keeps the float's rounding: 0.1f is handed
    // over as about 0.1000000015, so an exact comparison with 0.1 may not hold.
    return callback_arguments(callback_matrix(transform), callback_number(magnitude));
}

} // namespace

// As in the other callbacks here, the result of call_callback is dropped on purpose, so nothing
// the script function returns reaches the caller. The quoted name is the global that scripts
// define; changing it cuts off the scripts that use it.
void c_playlist_lua_script::on_create(bool is_world_create)
{
    (void)call_callback("onCreate", callback_arguments(script_value::of_boolean(is_world_create)));
}

// The braces make an empty argument list, so the script function is called with no arguments.
void c_playlist_lua_script::on_destroy()
{
    (void)call_callback("onDestroy", {});
}

// Join, leave and die share one shape, so a change to callback_player_shape alters the parameters
// of all three script functions at once.
void c_playlist_lua_script::on_player_join(std::uint64_t steam_id, const vx_string& name,
                                           std::uint16_t peer_id, bool is_admin, bool is_auth)
{
    (void)call_callback("onPlayerJoin", callback_player_shape(steam_id, name, peer_id, is_admin, is_auth));
}

void c_playlist_lua_script::on_player_leave(std::uint64_t steam_id, const vx_string& name,
                                            std::uint16_t peer_id, bool is_admin, bool is_auth)
{
    (void)call_callback("onPlayerLeave", callback_player_shape(steam_id, name, peer_id, is_admin, is_auth));
}

void c_playlist_lua_script::on_player_die(std::uint64_t steam_id, const vx_string& name,
                                          std::uint16_t peer_id, bool is_admin, bool is_auth)
{
    (void)call_callback("onPlayerDie", callback_player_shape(steam_id, name, peer_id, is_admin, is_auth));
}

// Sends the peer id alone, without the steam id, name and flags that the join, leave and die
// callbacks carry.
void c_playlist_lua_script::on_player_respawn(std::uint16_t peer_id)
{
    (void)call_callback("onPlayerRespawn", callback_arguments(callback_integer(peer_id)));
}

void c_playlist_lua_script::on_chat_message(std::uint16_t peer_id, const vx_string& sender,
                                            const vx_string& message)
{
    (void)call_callback("onChatMessage",
                        callback_arguments(callback_integer(peer_id), script_value::of_text(sender),
                                           script_value::of_text(message)));
}

// The list is built by hand because the number of words is known just at run time. The four fixed
// values come first and the words follow as separate arguments: two words make a call with six
// arguments.
void c_playlist_lua_script::on_custom_command(const vx_string& message, std::uint16_t peer_id, bool is_admin,
                                              bool is_auth, std::span<const std::string_view> words)
{
    script_value_list arguments;
    arguments.set_capacity(static_cast<std::uint32_t>(4 + words.size()));
    arguments.push_back(script_value::of_text(message));
    // The script sees 65535 as -1, whereas the host field set further down receives the
    // unconverted number.
    arguments.push_back(callback_peer_or_none(peer_id));
    arguments.push_back(script_value::of_boolean(is_admin));
    arguments.push_back(script_value::of_boolean(is_auth));
    // Words keep their order, and an empty span leaves just the four fixed arguments.
    for (std::string_view word : words)
        arguments.push_back(script_value::of_text(vx_string(word)));
    // A command run from inside another call leaves that call's command peer as it found it.
    const std::int32_t outer_peer = host.command_peer_id;
    // Must be set before the call so that code run by the callback sees the peer of this command.
    // The unsigned 16-bit id widens to a value from 0 to 65535, never to -1.
    host.command_peer_id = static_cast<std::int32_t>(peer_id);
    (void)call_callback("onCustomCommand", arguments);
    // Checked after the callback has returned, when a true result means that another call is still
    // running around this one. If that outer command belongs to peer 3 and this one to peer 0, the
    // field goes 3, 0, 3. Otherwise this function leaves the field at this command's peer.
    if (in_call())
        host.command_peer_id = outer_peer;
}

void c_playlist_lua_script::on_toggle_map(std::uint16_t peer_id, bool is_open)
{
    (void)call_callback("onToggleMap",
                        callback_arguments(callback_integer(peer_id), script_value::of_boolean(is_open)));
}

void c_playlist_lua_script::on_player_sit(std::uint16_t peer_id, std::int32_t vehicle_id,
                                          const vx_string& seat)
{
    (void)call_callback("onPlayerSit", callback_seat_shape(peer_id, vehicle_id, seat));
}

// The 32-bit object id takes the slot that holds the peer id in onPlayerSit, so the script
// function must know from its own name which of the two it was given.
void c_playlist_lua_script::on_character_sit(std::uint32_t object_id, std::int32_t vehicle_id,
                                             const vx_string& seat)
{
    (void)call_callback("onCharacterSit", callback_seat_shape(object_id, vehicle_id, seat));
}

void c_playlist_lua_script::on_creature_sit(std::uint32_t object_id, std::int32_t vehicle_id,
                                            const vx_string& seat)
{
    (void)call_callback("onCreatureSit", callback_seat_shape(object_id, vehicle_id, seat));
}

void c_playlist_lua_script::on_player_unsit(std::uint16_t peer_id, std::int32_t vehicle_id,
                                            const vx_string& seat)
{
    (void)call_callback("onPlayerUnsit", callback_seat_shape(peer_id, vehicle_id, seat));
}

void c_playlist_lua_script::on_character_unsit(std::uint32_t object_id, std::int32_t vehicle_id,
                                               const vx_string& seat)
{
    (void)call_callback("onCharacterUnsit", callback_seat_shape(object_id, vehicle_id, seat));
}

void c_playlist_lua_script::on_creature_unsit(std::uint32_t object_id, std::int32_t vehicle_id,
                                              const vx_string& seat)
{
    (void)call_callback("onCreatureUnsit", callback_seat_shape(object_id, vehicle_id, seat));
}

// Has no kind to report, so it builds two ids directly and does not use the three value item
// shape.
void c_playlist_lua_script::on_character_pickup(std::uint32_t carrier_id, std::uint32_t carried_id)
{
    (void)call_callback("onCharacterPickup",
                        callback_arguments(callback_id(carrier_id), callback_id(carried_id)));
}

// The creature id fills the object slot of the item shape, giving the same parameter order as the
// equipment callbacks.
void c_playlist_lua_script::on_creature_pickup(std::uint32_t carrier_id, std::uint32_t creature_id,
                                               std::int32_t creature_kind)
{
    (void)call_callback("onCreaturePickup", callback_item_shape(carrier_id, creature_id, creature_kind));
}

void c_playlist_lua_script::on_equipment_pickup(std::uint32_t character_id, std::uint32_t equipment_id,
                                                std::int32_t kind)
{
    (void)call_callback("onEquipmentPickup", callback_item_shape(character_id, equipment_id, kind));
}

void c_playlist_lua_script::on_equipment_drop(std::uint32_t character_id, std::uint32_t equipment_id,
                                              std::int32_t kind)
{
    (void)call_callback("onEquipmentDrop", callback_item_shape(character_id, equipment_id, kind));
}

// A spawn without a peer is reported with -1. The cost is an integer here but is sent as a number,
// like the coordinates before it.
void c_playlist_lua_script::on_vehicle_spawn(std::uint32_t vehicle_id, std::int32_t peer_id,
                                             const vx_vec3d& position, std::int32_t cost)
{
    (void)call_callback("onVehicleSpawn",
                        callback_arguments(callback_id(vehicle_id), callback_peer_or_none(peer_id),
                                           callback_number(position.x), callback_number(position.y),
                                           callback_number(position.z), callback_number(cost)));
}

void c_playlist_lua_script::on_vehicle_load(std::uint32_t vehicle_id)
{
    (void)call_callback("onVehicleLoad", callback_id_shape(vehicle_id));
}

void c_playlist_lua_script::on_vehicle_unload(std::uint32_t vehicle_id)
{
    (void)call_callback("onVehicleUnload", callback_id_shape(vehicle_id));
}

// The first five arguments match onVehicleSpawn in order and kind; the cost is the one value left
// out.
void c_playlist_lua_script::on_vehicle_teleport(std::uint32_t vehicle_id, std::int32_t peer_id,
                                                const vx_vec3d& position)
{
    (void)call_callback("onVehicleTeleport",
                        callback_arguments(callback_id(vehicle_id), callback_peer_or_none(peer_id),
                                           callback_number(position.x), callback_number(position.y),
                                           callback_number(position.z)));
}

void c_playlist_lua_script::on_vehicle_despawn(std::uint32_t vehicle_id, std::int32_t peer_id)
{
    (void)call_callback("onVehicleDespawn",
                        callback_arguments(callback_id(vehicle_id), callback_peer_or_none(peer_id)));
}

// The voxel's integer coordinates are sent as numbers and the body id as an integer. Damage is
// passed with its sign unchanged.
void c_playlist_lua_script::on_vehicle_damaged(std::uint32_t vehicle_id, float damage, const vx_vec3i& voxel,
                                               std::int32_t body_id)
{
    (void)call_callback("onVehicleDamaged",
                        callback_arguments(callback_id(vehicle_id), callback_number(damage),
                                           callback_number(voxel.x), callback_number(voxel.y),
                                           callback_number(voxel.z), callback_integer(body_id)));
}

void c_playlist_lua_script::on_object_load(std::uint32_t object_id)
{
    (void)call_callback("onObjectLoad", callback_id_shape(object_id));
}

void c_playlist_lua_script::on_object_unload(std::uint32_t object_id)
{
    (void)call_callback("onObjectUnload", callback_id_shape(object_id));
}

// The peer argument is -1 when the press is not tied to a peer, so scripts must allow for that
// before using it as a player.
void c_playlist_lua_script::on_button_press(std::uint32_t vehicle_id, std::int32_t peer_id,
                                            const vx_string& button, bool is_pressed)
{
    (void)call_callback("onButtonPress",
                        callback_arguments(callback_id(vehicle_id), callback_peer_or_none(peer_id),
                                           script_value::of_text(button),
                                           script_value::of_boolean(is_pressed)));
}

void c_playlist_lua_script::on_spawn_addon_component(std::uint32_t id, const vx_string& display_name,
                                                     const vx_string& type_name, std::int32_t addon_index)
{
    (void)call_callback("onSpawnAddonComponent",
                        callback_arguments(callback_id(id), script_value::of_text(display_name),
                                           script_value::of_text(type_name), callback_integer(addon_index)));
}

void c_playlist_lua_script::on_fire_extinguished(const vx_vec3d& position)
{
    (void)call_callback("onFireExtinguished",
                        callback_arguments(callback_number(position.x), callback_number(position.y),
                                           callback_number(position.z)));
}

void c_playlist_lua_script::on_forest_fire_spawned(std::uint32_t objective_id, const vx_vec3d& position)
{
    (void)call_callback("onForestFireSpawned", callback_objective_shape(objective_id, position));
}

void c_playlist_lua_script::on_forest_fire_extinguished(std::uint32_t objective_id, const vx_vec3d& position)
{
    (void)call_callback("onForestFireExtinguished", callback_objective_shape(objective_id, position));
}

// The tile indices are sent as numbers. The vehicle id is signed and goes out as a plain integer,
// so a negative value survives, unlike the unsigned ids of the vehicle callbacks.
void c_playlist_lua_script::on_oil_spill(std::int32_t tile_x, std::int32_t tile_y, float change, float amount,
                                         std::int32_t vehicle_id)
{
    (void)call_callback("onOilSpill", callback_arguments(callback_number(tile_x), callback_number(tile_y),
                                                         callback_number(change), callback_number(amount),
                                                         callback_integer(vehicle_id)));
}

void c_playlist_lua_script::on_tsunami(const vx_mat4d& transform, float magnitude)
{
    (void)call_callback("onTsunami", callback_disaster_shape(transform, magnitude));
}

void c_playlist_lua_script::on_whirlpool(const vx_mat4d& transform, float magnitude)
{
    (void)call_callback("onWhirlpool", callback_disaster_shape(transform, magnitude));
}

void c_playlist_lua_script::on_meteor(const vx_mat4d& transform, float magnitude)
{
    (void)call_callback("onMeteor", callback_disaster_shape(transform, magnitude));
}

// Tornado and volcano carry no magnitude, so they pass the matrix alone and cannot use the
// disaster shape.
void c_playlist_lua_script::on_tornado(const vx_mat4d& transform)
{
    (void)call_callback("onTornado", callback_arguments(callback_matrix(transform)));
}

void c_playlist_lua_script::on_volcano(const vx_mat4d& transform)
{
    (void)call_callback("onVolcano", callback_arguments(callback_matrix(transform)));
}

// The script function is named httpReply, without the "on" prefix that the other callbacks have.
// The name must stay like this for scripts that define it to be called.
void c_playlist_lua_script::on_http_reply(std::int32_t port, const vx_string& request, const vx_string& reply)
{
    (void)call_callback("httpReply",
                        callback_arguments(callback_integer(port), script_value::of_text(request),
                                           script_value::of_text(reply)));
}
