/*
 * Lets a server script spawn, look up, change and remove world objects, characters and creatures,
 * with one C function behind one or more Lua names. A call checks its argument count, reads its
 * arguments from the Lua stack, and takes the operations from the host record that registration
 * stored as an upvalue; that pointer may be null, and then nothing is done. Most of the work goes
 * to operations->objects, while killing, reviving and setting character data only queue events for
 * the joined peers. Spawns share a path: the per-tick allowance first, then the arguments, then
 * the spawn inside a placement_caller_scope, and last an id with a success flag.
 */
#include "scripting/api/lua_api_server_objects.h"

#include "engine/core/math/scalar.h"
#include "engine/core/random.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "net/messages/server_to_client_events_1_40.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/lua_api_server.h"
#include "scripting/api/placement_caller_scope.h"
#include "vehicle/microcontroller/lua/c_lua_script.h"
#include "world/objects/c_object_record.h"
#include "world/script_operators/script_operations.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace
{

constexpr std::int32_t outfit_count = 11;
// This bound is itself a valid type (0 to 104), while equipment_type_count is one past the last
// valid one (0 to 78). That is why the checks below use > for creatures and >= for equipment.
constexpr std::uint32_t creature_type_last = 104;
constexpr std::uint32_t equipment_type_count = 79;
// The server's own peer: the events that skip the host go to every other.
constexpr std::uint16_t host_peer_id = 0;
// Tooltip texts are cut to this many bytes (on a character boundary).
constexpr std::size_t tooltip_max_bytes = 256;
// A character's slots: 0 to 10.
constexpr std::int32_t item_slot_last = 10;

// A number truncated toward zero to 32 bits; NaN and values out of range give 0.
std::int32_t truncated(lua_State* state, int index)
{
    // Truncating before the range test lets 2147483647.9 through as 2147483647, and -0.7 gives 0.
    // The test must come before the cast, which is undefined for values an int32 cannot hold.
    // Since refused values read as 0, a type argument of 1e30 selects type 0 rather than raising.
    const double value = std::trunc(lua_api_number(state, index));
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
        return 0;
    return static_cast<std::int32_t>(value);
}

// A spawn once the calling add-on's spawns of this tick are spent: refused before its matrix is read,
// so that a script asking thousands of times a tick costs little. A matrix argument that is no
// table still raises as always.
bool spawn_spent(lua_State* state)
{
    // False when the host or operations are missing, so the caller goes on to its own null check.
    // It is also false when argument 1 is not a table, so the caller reaches lua_api_matrix and
    // the error is raised there. The allowance is looked up under the host's path.
    const script_host_record* host = lua_api_host(state);
    script_operations* operations = lua_api_operations(state);
    return host != nullptr && operations != nullptr && lua_type(state, 1) == LUA_TTABLE &&
           operations->objects.addon_spawns_spent(host->path.view());
}

// The return value is the number of Lua results, which the spawn functions pass straight on. A
// spawn that yields no record looks to the script like one refused by the allowance: -1, false.
int push_record(lua_State* state, const c_object_record* record)
{
    if (record == nullptr)
        return lua_api_push_id_result(state, -1, false);
    return lua_api_push_id_result(state, static_cast<std::int64_t>(record->id), true);
}

// server.spawnCharacter(transform, [outfit])
int lua_api_spawn_character(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 1 && count != 2)
        lua_raise_error_at_line(state, lua_api_wrong_count);
    // Comes before the outfit is chosen, so a refused call does not draw from random_next.
    if (spawn_spent(state))
        return lua_api_push_id_result(state, -1, false);
    // The outfit is settled before the matrix is read: random 0 to 10, or the one given, where
    // anything above 11 (negative values too) is 0.
    std::int32_t outfit = 0;
    if (count == 1)
        outfit = static_cast<std::int32_t>(random_next() % outfit_count);
    else
    {
        outfit = truncated(state, 2);
        // The unsigned comparison covers both ends at once: -1 becomes 4294967295 and is replaced
        // by 0, as 12 is.
        if (static_cast<std::uint32_t>(outfit) > static_cast<std::uint32_t>(outfit_count))
            outfit = 0;
    }
    const vx_mat4d transform = lua_api_matrix(state, 1);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    // Must be a named local: it then lives until the return, around the spawn call below. An
    // unnamed temporary would end before the spawn ran.
    const placement_caller_scope caller(state, operations->api, "server.spawnCharacter");
    return push_record(state, operations->objects.spawn_character(transform, outfit));
}

// server.spawnAnimal(transform, animal_type, size)
int lua_api_spawn_animal(lua_State* state)
{
    lua_api_check_count(state, 3);
    // The early refusal applies only to a valid type. With the allowance spent, type 1 returns -1,
    // false, while type 2 falls through and still raises "Invalid animal type". The list must
    // match the check further down.
    if (spawn_spent(state) &&
        (truncated(state, 2) == 0 || truncated(state, 2) == 1 || truncated(state, 2) == 4))
        return lua_api_push_id_result(state, -1, false);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::int32_t kind = truncated(state, 2);
    const float size = lua_api_float(state, 3);
    // Judged only after the arguments are read, so a transform that is not a table raises its own
    // error first. The valid types are not contiguous, hence three comparisons instead of a range.
    if (kind != 0 && kind != 1 && kind != 4)
        lua_raise_error_at_line(state, "Invalid animal type");
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    const placement_caller_scope caller(state, operations->api, "server.spawnAnimal");
    return push_record(state, operations->objects.spawn_animal(transform, kind, size));
}

// server.spawnCreature(transform, creature_type, size)
int lua_api_spawn_creature(lua_State* state)
{
    lua_api_check_count(state, 3);
    // As for animals, only a valid type is refused early. Type -1 becomes 4294967295, fails this
    // comparison and goes on to raise below.
    if (spawn_spent(state) && static_cast<std::uint32_t>(truncated(state, 2)) <= creature_type_last)
        return lua_api_push_id_result(state, -1, false);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::int32_t kind = truncated(state, 2);
    const float size = lua_api_float(state, 3);
    // Compared unsigned: a negative type is as invalid as one past the table.
    if (static_cast<std::uint32_t>(kind) > creature_type_last)
        lua_raise_error_at_line(state, "Invalid creature type");
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    const placement_caller_scope caller(state, operations->api, "server.spawnCreature");
    return push_record(state, operations->objects.spawn_creature(transform, kind, size));
}

// server.spawnEquipment(transform, equipment_id, integer_value, float_value)
int lua_api_spawn_equipment(lua_State* state)
{
    lua_api_check_count(state, 4);
    // An equipment type from 0 to 78 is refused quietly once the allowance is spent; 79 or -1 goes
    // on to the error below.
    if (spawn_spent(state) && static_cast<std::uint32_t>(truncated(state, 2)) < equipment_type_count)
        return lua_api_push_id_result(state, -1, false);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::int32_t type = truncated(state, 2);
    // Keeps the low 32 bits, so 4294967297 arrives as 1. The type above behaves differently: out
    // of range it becomes 0.
    const auto integer_value = static_cast<std::int32_t>(lua_api_integer(state, 3));
    const float float_value = lua_api_float(state, 4);
    if (static_cast<std::uint32_t>(type) >= equipment_type_count)
        lua_raise_error_at_line(state, "Invalid equipment type");
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    const placement_caller_scope caller(state, operations->api, "server.spawnEquipment");
    return push_record(state,
                       operations->objects.spawn_equipment(transform, type, integer_value, float_value));
}

// server.spawnObject(transform, object_type)
int lua_api_spawn_object(lua_State* state)
{
    lua_api_check_count(state, 2);
    // No type test accompanies this one, unlike the three spawns above, because this function
    // raises no error for a type. The truncated number goes to spawn_object as it is, and a null
    // record from there becomes -1, false.
    if (spawn_spent(state))
        return lua_api_push_id_result(state, -1, false);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::int32_t type = truncated(state, 2);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    const placement_caller_scope caller(state, operations->api, "server.spawnObject");
    return push_record(state, operations->objects.spawn_object(transform, type));
}

// server.despawnObject(object_id, is_instant): whether the id is known now; removal comes later.
int lua_api_despawn_object(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const bool instant = lua_api_bool(state, 2);
    script_operations* operations = lua_api_operations(state);
    bool exists = false;
    if (operations != nullptr)
    {
        operations->objects.despawn_object(id, instant);
        // Asked after the despawn call. Because the removal itself comes later, a known id still
        // gives true here; the result means the request had a target, not that the object is gone.
        exists = operations->objects.object_exists(id);
    }
    lua_pushboolean(state, exists ? 1 : 0);
    return 1;
}

// server.getObjectPos(object_id)
int lua_api_get_object_pos(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    const c_object_record* record = operations != nullptr ? operations->objects.find_object(id) : nullptr;
    // An unknown id still pushes a default matrix along with false, so a script has to test the
    // second result before using the first.
    if (record == nullptr)
        return lua_api_push_matrix_result(state, vx_mat4d(), false);
    return lua_api_push_matrix_result(state, record->transform, true);
}

// server.getObjectSimulating(object_id)
int lua_api_get_object_simulating(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    const c_object_record* record = operations != nullptr ? operations->objects.find_object(id) : nullptr;
    // State 4 is the one reported as simulating. The first result is false both for an unknown id
    // and for an object in another state; the second result tells the two apart.
    lua_pushboolean(state, record != nullptr && record->state == 4 ? 1 : 0);
    lua_pushboolean(state, record != nullptr ? 1 : 0);
    return 2;
}

// One event of the kind, filled, at the end of the list.
template <typename Kind, typename Fill>
void append_event(c_server_to_client_event_list& events, Fill&& fill)
{
    // The event is filled while this function still owns it, then moved into the list, which owns
    // it from there on. Kind cannot be deduced from the arguments, so callers name it.
    vx_owned_ptr<Kind> event = vx_make_owned<Kind>();
    fill(*event);
    events.push_back(std::move(event));
}

// A player's character: record type 1 with char_type 0.
bool is_player_character(const c_object_record& record)
{
    return record.is_character() && record.char_type == 0;
}

// Null means either that there are no operations or that the id is unknown; callers treat both
// alike. The record belongs to the objects store, so callers use it within the call and do not
// free it.
c_object_record* object_record_of(lua_State* state, std::uint32_t id)
{
    script_operations* operations = lua_api_operations(state);
    return operations != nullptr ? operations->objects.find_object(id) : nullptr;
}

// server.setObjectPos(object_id, transform): the position alone; the object keeps its rotation.
int lua_api_set_object_pos(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 2);
    script_operations* operations = lua_api_operations(state);
    const c_object_record* record = operations != nullptr ? operations->objects.find_object(id) : nullptr;
    // The order matters: lua_api_take_output is reached only for a known object and a finite
    // matrix, so a call refused for either reason takes no output. The whole matrix must be
    // finite, although only its translation is used.
    if (record == nullptr || !lua_api_finite(transform) || !lua_api_take_output(state))
    {
        lua_pushboolean(state, 0);
        return 1;
    }
    const vx_vec3d position = transform.translation();
    operations->objects.set_object_transform(nullptr, id, position, false);
    script_host_record* host = lua_api_host(state);
    // Only an object in state 4, the state getObjectSimulating reports, gets a teleport event. In
    // another state the server's record is still moved by the call above, but nothing is sent from
    // here.
    if (record->state == 4 && host != nullptr && host->session != nullptr)
        host->session->visit_joined_updates(
            [&](std::uint16_t peer_id, c_server_to_client_event_list& events)
            {
                if (peer_id != host_peer_id)
                    append_event<c_server_to_client_event_teleport_dynamic_object>(
                        events,
                        [&](c_server_to_client_event_teleport_dynamic_object& event)
                        {
                            event.object_id = id;
                            event.position = position;
                        });
            });
    // True once the server's object has been given its position, even if there was no session to
    // send to.
    lua_pushboolean(state, 1);
    return 1;
}

// The text cut to tooltip_max_bytes, never inside a character.
vx_string tooltip_text(std::string_view text)
{
    if (text.size() > tooltip_max_bytes)
    {
        std::size_t end = tooltip_max_bytes;
        // In UTF-8 the bytes inside a character have the form 10xxxxxx, which this mask detects.
        // text[end] is the first byte to be dropped; if it continues a character, the cut moves
        // back to that character's start. With a three-byte character at 255 to 257, end goes from
        // 256 to 255 and the whole character is left out. The index is valid because the text is
        // longer than 256 bytes here.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
            --end;
        text = text.substr(0, end);
    }
    vx_string made;
    made.assign_bytes(text.data(), static_cast<std::uint32_t>(text.size()));
    return made;
}

// server.setCharacterTooltip / setCreatureTooltip(object_id, text): never a player's character.
int lua_api_set_tooltip(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const std::string_view text = lua_api_string(state, 2);
    c_object_record* record = object_record_of(state, id);
    // An unknown id and a player's character both give false and leave the record unchanged.
    // Otherwise the text replaces the record's network_name; no event is queued here.
    const bool may = record != nullptr && !is_player_character(*record);
    if (may)
        record->network_name = tooltip_text(text);
    lua_pushboolean(state, may ? 1 : 0);
    return 1;
}

// server.getObjectData / getCharacterData(object_id): the record's table, or nil.
int lua_api_get_object_data(lua_State* state)
{
    lua_api_check_count(state, 1);
    const c_object_record* record = object_record_of(state, lua_api_id(state, 1));
    // Both branches must leave exactly one value on the stack, since the function reports one
    // result.
    if (record != nullptr)
        record->push_script_table(state);
    else
        lua_pushnil(state);
    return 1;
}

// The player that owns a player's character, from the session's peer records; onPlayerDie first.
void notify_owner_killed(lua_State* state, const c_object_record& record)
{
    script_host_record* host = lua_api_host(state);
    // Characters that are not a player's end here, as does a host without session or operations,
    // so callers need no check of their own.
    if (!is_player_character(record) || host == nullptr || host->session == nullptr ||
        host->operations == nullptr)
        return;
    const std::uint32_t count = host->session->peer_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const script_peer peer = host->session->peer_at(i);
        // Matches the character's stored peer id against the session's peers and skips entries
        // without a player. The first match is notified and ends the loop, so one kill gives at
        // most one notification. If the owner has left the list, there is none.
        if (peer.peer_id != record.char_network_peer_id || !peer.has_player)
            continue;
        host->operations->notifications.notify_player_killed(peer.steam_id, peer.name, peer.peer_id,
                                                             peer.is_admin, peer.is_auth);
        return;
    }
}

// server.killCharacter(object_id): event 97 to every joined peer, known id or not.
int lua_api_kill_character(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    // The owner's notification comes before the event and does not depend on it: the result of
    // lua_api_send_output is dropped, so the notification stands even if the event is not sent. An
    // unknown id skips only the notification.
    if (const c_object_record* record = object_record_of(state, id))
        notify_owner_killed(state, *record);
    (void)lua_api_send_output(state, server_every_peer,
                              [id](c_server_to_client_event_list& events)
                              { queue_event_kill_character(events, id); });
    return 0;
}

// server.reviveCharacter(object_id): event 98 to every joined peer; the id is not checked.
int lua_api_revive_character(lua_State* state)
{
    lua_api_check_count(state, 1);
    // The script chooses only the id; the other two values of the event, 10.0f and true, are
    // fixed.
    const std::uint32_t id = lua_api_id(state, 1);
    (void)lua_api_send_output(state, server_every_peer,
                              [id](c_server_to_client_event_list& events)
                              { queue_event_recover_character(events, id, 10.0f, true); });
    return 0;
}

// server.setCharacterData(object_id, hp, is_interactable, is_ai): event 40 to every joined peer.
// The health must be a number; it is clamped to the record's range (0 to 100 for an unknown id).
int lua_api_set_character_data(lua_State* state)
{
    lua_api_check_count(state, 4);
    const std::uint32_t id = lua_api_id(state, 1);
    const double hp = lua_api_number(state, 2);
    const bool interactable = lua_api_bool(state, 3);
    const bool ai = lua_api_bool(state, 4);
    // std::clamp would pass NaN through, so it has to be stopped before the clamp. Infinity is
    // refused as well rather than clamped. In these cases nothing is sent and no error is raised.
    if (!std::isfinite(hp) || lua_api_operations(state) == nullptr)
        return 0;
    const c_object_record* record = object_record_of(state, id);
    // std::max keeps the upper bound from falling below 0, since std::clamp is undefined when its
    // bounds are reversed. With a maximum of 250, a health of 300 becomes 250 and -5 becomes 0.
    // For an unknown id, or a maximum that is not finite, 300 becomes 100.
    const double most = record != nullptr && std::isfinite(record->pseudo_max_health)
                            ? std::max(0.0, static_cast<double>(record->pseudo_max_health))
                            : 100.0;
    const auto health = static_cast<float>(std::clamp(hp, 0.0, most));
    (void)lua_api_send_output(state, server_every_peer,
                              [=](c_server_to_client_event_list& events)
                              {
                                  append_event<c_server_to_client_event_set_character_data>(
                                      events,
                                      [&](c_server_to_client_event_set_character_data& event)
                                      {
                                          // The values go into the event only; the server's record
                                          // is not written here. flag_a carries the script's third
                                          // argument and flag_b its fourth.
                                          event.character_id = id;
                                          event.value = health;
                                          event.flag_a = interactable;
                                          event.flag_b = ai;
                                      });
                              });
    return 0;
}

// A slot number: truncated toward zero when it is a number within 0 to 10; none otherwise (not a
// number, 1e30, -1, 11).
std::optional<std::uint32_t> item_slot(lua_State* state, int index)
{
    // Unlike truncated(), a bad number must not turn into 0 here, because 0 is a real slot that
    // getCharacterItem can read. Hence the empty optional. Fractions are cut first, so 10.9 is
    // slot 10 and -0.5 is slot 0.
    const double value = lua_api_number(state, index);
    if (!std::isfinite(value))
        return std::nullopt;
    const std::int32_t slot = checked_int32(value);
    if (slot < 0 || slot > item_slot_last)
        return std::nullopt;
    return static_cast<std::uint32_t>(slot);
}

// server.setCharacterItem(object_id, slot, equipment_id, is_active, [integer_value], [float_value])
int lua_api_set_character_item(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count < 4 || count > 6)
        lua_raise_error_at_line(state, lua_api_wrong_count);
    const std::uint32_t id = lua_api_id(state, 1);
    const std::optional<std::uint32_t> slot = item_slot(state, 2);
    const auto type = static_cast<std::uint32_t>(checked_int32(lua_api_number(state, 3)));
    const bool active = lua_api_bool(state, 4);
    // Left-out optional arguments read as 0 and 0.0f. They are positional: a float value can be
    // given only together with an integer value.
    const auto integer_value = count >= 5 ? static_cast<std::int32_t>(lua_api_integer(state, 5)) : 0;
    const float float_value = count >= 6 ? lua_api_float(state, 6) : 0.0f;
    script_operations* operations = lua_api_operations(state);
    // The tests run left to right, and each protects what follows. The slot is dereferenced only
    // once it is known to be present, and lua_api_take_output is reached only for a known id and a
    // slot from 1 to 10, so other calls take no output. Slot 0 can be read by getCharacterItem but
    // not set here.
    const bool sent =
        operations != nullptr && slot && *slot != 0 && operations->objects.object_exists(id) &&
        lua_api_take_output(state) &&
        operations->objects.set_character_item(id, *slot, type, active, nullptr, integer_value, float_value);
    lua_pushboolean(state, sent ? 1 : 0);
    return 1;
}

// server.getCharacterItem(object_id, slot): -1, false for an unknown id or a slot outside 0 to 10.
int lua_api_get_character_item(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const std::optional<std::uint32_t> slot = item_slot(state, 2);
    script_operations* operations = lua_api_operations(state);
    // Slot 0 is accepted here. The null result stands for missing operations, a bad slot or a
    // failed lookup alike. When a slot is found, its item is returned with true, whatever the
    // item's value.
    const c_inventory_slot* held =
        operations != nullptr && slot ? operations->objects.get_character_item(id, *slot) : nullptr;
    if (held == nullptr)
        return lua_api_push_id_result(state, -1, false);
    return lua_api_push_id_result(state, held->item, true);
}

// server.setCreatureMoveTarget(object_id, transform): true whenever the record exists.
int lua_api_set_creature_move_target(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 2);
    script_operations* operations = lua_api_operations(state);
    bool exists = false;
    // A transform that is not finite skips the whole block, so the result is then false even for
    // an existing record. The result of setting the target is ignored; true says only that the id
    // is known, not that a target was accepted.
    if (operations != nullptr && lua_api_finite(transform))
    {
        (void)operations->objects.set_creature_move_target(id, transform.translation());
        exists = operations->objects.object_exists(id);
    }
    lua_pushboolean(state, exists ? 1 : 0);
    return 1;
}

// server.setCharacterSeated / setCreatureSeated / setSeated(object_id, vehicle_id, seat_name) or
// (object_id, vehicle_id, x, y, z): the server's own seat request for the next tick; silent.
int lua_api_set_seated(lua_State* state)
{
    const int count = lua_gettop(state);
    // The count alone selects the form: three arguments name the seat, five give its voxel. Four
    // fit neither and raise.
    if (count != 3 && count != 5)
        lua_raise_error_at_line(state, lua_api_wrong_count);
    const std::uint32_t id = lua_api_id(state, 1);
    const std::uint32_t vehicle_id = lua_api_id(state, 2);
    const std::string_view name = count == 3 ? lua_api_string(state, 3) : std::string_view();
    const vx_vec3i voxel = count == 5 ? vx_vec3i{static_cast<std::int32_t>(lua_api_integer(state, 3)),
                                                 static_cast<std::int32_t>(lua_api_integer(state, 4)),
                                                 static_cast<std::int32_t>(lua_api_integer(state, 5))}
                                      : vx_vec3i{};
    script_host_record* host = lua_api_host(state);
    script_operations* operations = lua_api_operations(state);
    // The seat change is not applied here but placed in the session's own request queue. Without a
    // session there is no queue, and the call ends below with no result and no error.
    c_client_to_server_request_queue* requests =
        host != nullptr && host->session != nullptr ? host->session->own_requests() : nullptr;
    if (operations == nullptr || requests == nullptr)
        return 0;
    // The same name is given for all three Lua names, since this function cannot tell which one
    // the script called.
    const placement_caller_scope caller(state, operations->api, "server.setSeated");
    // Passed to whichever seat call runs and then dropped, so the script is not told why a seating
    // failed.
    vx_string message;
    if (count == 3)
    {
        vx_string seat_name;
        seat_name.assign_bytes(name.data(), static_cast<std::uint32_t>(name.size()));
        (void)operations->objects.set_seated_by_name(message, *requests, id, vehicle_id, seat_name);
    }
    else
        (void)operations->objects.set_seated_at_voxel(message, *requests, id, vehicle_id, voxel);
    return 0;
}

// server.getCharacterVehicle(object_id): the vehicle whose seat the live character holds.
int lua_api_get_character_vehicle(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    // Gives no results at all, where the normal path gives two; a script assigning them sees nil
    // for both.
    if (operations == nullptr)
        return 0;
    // Used only when the lookup reports a seat, so what it holds after a failed lookup does not
    // reach the script.
    std::uint32_t vehicle_id = 0;
    const bool seated = operations->objects.get_character_vehicle(id, vehicle_id);
    // Not seated: 0, false (not the -1 of the other lookups).
    lua_pushinteger(state, seated ? static_cast<lua_Integer>(vehicle_id) : 0);
    lua_pushboolean(state, seated ? 1 : 0);
    return 2;
}

} // namespace

// Tooltip, data and seat functions are each listed under several names with one shared
// implementation, so a change to one of them affects all of its names. The null pair ends the list
// for luaL_setfuncs and must stay last.
const luaL_Reg lua_api_server_object_functions[] = {
    {"spawnCharacter", lua_api_spawn_character},
    {"spawnAnimal", lua_api_spawn_animal},
    {"spawnCreature", lua_api_spawn_creature},
    {"spawnEquipment", lua_api_spawn_equipment},
    {"spawnObject", lua_api_spawn_object},
    {"despawnObject", lua_api_despawn_object},
    {"getObjectSimulating", lua_api_get_object_simulating},
    {"getObjectPos", lua_api_get_object_pos},
    {"setObjectPos", lua_api_set_object_pos},
    {"setCharacterTooltip", lua_api_set_tooltip},
    {"setCreatureTooltip", lua_api_set_tooltip},
    {"getObjectData", lua_api_get_object_data},
    {"getCharacterData", lua_api_get_object_data},
    {"killCharacter", lua_api_kill_character},
    {"reviveCharacter", lua_api_revive_character},
    {"setCharacterData", lua_api_set_character_data},
    {"setCharacterItem", lua_api_set_character_item},
    {"getCharacterItem", lua_api_get_character_item},
    {"setCreatureMoveTarget", lua_api_set_creature_move_target},
    {"setCharacterSeated", lua_api_set_seated},
    {"setCreatureSeated", lua_api_set_seated},
    {"setSeated", lua_api_set_seated},
    {"getCharacterVehicle", lua_api_get_character_vehicle},
    {nullptr, nullptr},
};

void register_lua_api_server_objects(lua_State* state, script_host_record* host)
{
    // The host is pushed above the table as the single upvalue; luaL_setfuncs gives it to each
    // function and pops it, which leaves the stack as it was. Light userdata is a bare pointer
    // that Lua neither owns nor frees, so the host record must outlive every use of these
    // functions.
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_object_functions, 1);
}
