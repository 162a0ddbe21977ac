/*
 * Gives scripts the vehicle functions of the `server` table: spawning, moving, querying, marking
 * and damaging vehicles. Each function reads its arguments first, then fetches the script
 * operations and hands the work to their `vehicles` member; without operations it reports failure
 * or does nothing. Calls that place a vehicle hold a placement_caller_scope naming the script
 * function while the operation runs. Flags and tooltips are also queued as events for the joined
 * peers. Registration binds the host record to every function as its upvalue.
 */
#include "scripting/api/lua_api_server_vehicles.h"

#include "engine/core/safe_path.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/api/placement_caller_scope.h"
#include "scripting/c_playlist_lua_script.h"
#include "vehicle/microcontroller/lua/c_lua_script.h"
#include "world/scene/script_chat_sink.h"
#include "world/script_operators/script_operations.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace
{

// Raised as a Lua error, unlike a spawn that merely fails, which returns (-1, false).
constexpr const char* invalid_vehicle_name = "invalid vehicle name";
// Where spawnVehicle finds its files: below the user data folder.
constexpr std::int32_t user_data_store = 4;
// The peer id of a spawn no player asked for.
constexpr std::int32_t no_peer = -1;

// A number argument truncated toward zero when it lies in [low, high]; nothing otherwise (NaN and
// values out of range find nothing rather than reaching an undefined conversion).
std::optional<std::int64_t> truncated_in_range(lua_State* state, int index, double low, double high)
{
    const double value = lua_api_number(state, index);
    // This has to come before the range test: a NaN makes both comparisons there false and would
    // pass as in range.
    if (!std::isfinite(value))
        return std::nullopt;
    // The range applies to the truncated value, so with a low bound of 0 an argument of -0.5 is
    // accepted as 0, while -1 is refused.
    const double whole = std::trunc(value);
    if (whole < low || whole > high)
        return std::nullopt;
    // Defined only because the bounds lie within 64 signed bits, which any new caller has to
    // respect.
    return static_cast<std::int64_t>(whole);
}

// An integer argument that fits 32 signed bits.
std::optional<std::int32_t> voxel_coordinate(lua_State* state, int index)
{
    const std::int64_t value = lua_api_integer(state, index);
    // Refused rather than narrowed: 2147483648 would otherwise wrap to -2147483648 and name a
    // different voxel.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The id of a spawned record, or (-1, false).
int push_spawn_result(lua_State* state, script_operations& operations, const vehicle_registry_record* record)
{
    // A failed spawn arrives as a null record, which must not reach the id lookup below.
    if (record == nullptr)
        return lua_api_push_id_result(state, -1, false);
    return lua_api_push_id_result(
        state, static_cast<std::int64_t>(operations.vehicles.vehicle_record_id(*record)), true);
}

// server.spawnAddonVehicle(transform, addon_index, component_id)
int lua_api_spawn_addon_vehicle(lua_State* state)
{
    lua_api_check_count(state, 3);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    // The bounds are exactly those of the 32-bit types used in the call below, so the casts there
    // lose nothing. A component id may be negative, an add-on index may not.
    const std::optional<std::int64_t> addon = truncated_in_range(state, 2, 0.0, 4294967295.0);
    const std::optional<std::int64_t> component = truncated_in_range(state, 3, INT32_MIN, INT32_MAX);
    script_operations* operations = lua_api_operations(state);
    // A number out of range is an ordinary failure for the script, not a Lua error.
    if (operations == nullptr || !addon || !component)
        return lua_api_push_id_result(state, -1, false);
    // The placement rule (finite, within the map) is the operation's, with its line.
    const placement_caller_scope caller(state, operations->api, "server.spawnAddonVehicle");
    // The caller scope stays alive until this whole expression is done, so it covers the spawn and
    // the pushing of the result.
    return push_spawn_result(
        state, *operations,
        operations->vehicles.spawn_addon_vehicle(nullptr, static_cast<std::uint32_t>(*addon),
                                                 static_cast<std::int32_t>(*component), transform, no_peer));
}

// server.spawnVehicle(transform, name), also server.spawnVehicleSavefile
int lua_api_spawn_vehicle(lua_State* state)
{
    // The script gives the name without folder or extension: "tug" becomes "data/vehicles/tug.xml"
    // in the user data store.
    lua_api_check_count(state, 2);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const std::string_view name = lua_api_string(state, 2);
    // A name stays below "data/vehicles/": refused before anything owning memory is made.
    if (name.empty() || check_relative_path(name) != e_path_check::ok)
        lua_raise_error_at_line(state, invalid_vehicle_name);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
        return lua_api_push_id_result(state, -1, false);
    // The label is the same when the script used the name spawnVehicleSavefile, since both names
    // lead to this function.
    const placement_caller_scope caller(state, operations->api, "server.spawnVehicle");
    // The joined path then meets the registry's own check of vehicle files and placements.
    const vehicle_registry_record* record = operations->vehicles.spawn_vehicle_file(
        nullptr, vx_string("data/vehicles/" + std::string(name) + ".xml"), transform, user_data_store,
        no_peer);
    return push_spawn_result(state, *operations, record);
}

// server.despawnVehicle(vehicle_id, is_instant)
int lua_api_despawn_vehicle(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const bool instant = lua_api_bool(state, 2);
    script_operations* operations = lua_api_operations(state);
    bool exists = false;
    if (operations != nullptr)
    {
        // Asked before despawning, because an instant despawn could leave nothing to find. The
        // result therefore means that there was a vehicle to despawn. The despawn itself is called
        // for unknown ids as well.
        exists = operations->vehicles.vehicle_exists(id);
        operations->vehicles.despawn_vehicle(id, instant);
    }
    lua_pushboolean(state, exists ? 1 : 0);
    return 1;
}

// server.cleanVehicles()
int lua_api_clean_vehicles(lua_State* state)
{
    lua_api_check_count(state, 0);
    if (script_operations* operations = lua_api_operations(state))
        operations->vehicles.clean_vehicles();
    return 0;
}

// server.getVehiclePos(vehicle_id [, voxel_x, voxel_y, voxel_z])
int lua_api_get_vehicle_pos(lua_State* state)
{
    // Four arguments pass directly and any other count is held to one, so a call with only some of
    // the voxel coordinates does not get through as a valid form.
    if (lua_gettop(state) != 4)
        lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    bool use_voxel = lua_gettop(state) == 4;
    vx_vec3i voxel;
    if (use_voxel)
    {
        const std::optional<std::int32_t> x = voxel_coordinate(state, 2);
        const std::optional<std::int32_t> y = voxel_coordinate(state, 3);
        const std::optional<std::int32_t> z = voxel_coordinate(state, 4);
        // A voxel outside the 32-bit range lies in no body: the vehicle's own transform.
        use_voxel = x && y && z;
        // The optionals are read only when all three hold a value; otherwise the voxel keeps its
        // default and use_voxel tells the operation to disregard it.
        if (use_voxel)
            voxel = {*x, *y, *z};
    }
    script_operations* operations = lua_api_operations(state);
    // Pushed even when nothing is found, then with its default value, so a script has to look at
    // the flag and not at the matrix.
    vx_mat4d transform;
    const bool found =
        operations != nullptr && operations->vehicles.get_vehicle_transform(id, transform, voxel, use_voxel);
    return lua_api_push_matrix_result(state, transform, found);
}

// server.setVehiclePos(vehicle_id, transform) and server.setVehiclePosSafe(vehicle_id, transform)
int set_vehicle_pos(lua_State* state, bool is_safe)
{
    // Shared body of both setters. They differ in the label, in the is_safe argument and in the
    // number of results: one for the plain form, two for the safe one.
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const vx_mat4d transform = lua_api_matrix(state, 2);
    script_operations* operations = lua_api_operations(state);
    // Filled by the operation. It keeps its default value when there are no operations to call.
    vx_mat4d used;
    bool moved = false;
    if (operations != nullptr)
    {
        const placement_caller_scope caller(state, operations->api,
                                            is_safe ? "server.setVehiclePosSafe" : "server.setVehiclePos");
        moved = operations->vehicles.set_vehicle_transform(id, transform, 0xFFFF, used, is_safe);
    }
    lua_pushboolean(state, moved ? 1 : 0);
    // The safe form also returns the transform the operation reported as used, which lets a script
    // compare it with the one it asked for. It is pushed even when `moved` is false.
    if (!is_safe)
        return 1;
    lua_push_matrix(state, used);
    return 2;
}

// Lua functions take only the state, so the choice between plain and safe is fixed in these two
// wrappers.
int lua_api_set_vehicle_pos(lua_State* state)
{
    return set_vehicle_pos(state, false);
}

int lua_api_set_vehicle_pos_safe(lua_State* state)
{
    return set_vehicle_pos(state, true);
}

// server.isLocationClear(transform, size_x, size_y, size_z)
int lua_api_is_location_clear(lua_State* state)
{
    lua_api_check_count(state, 4);
    const vx_mat4d transform = lua_api_matrix(state, 1);
    const vx_vec3 size{lua_api_float(state, 2), lua_api_float(state, 3), lua_api_float(state, 4)};
    script_operations* operations = lua_api_operations(state);
    // The finite tests stand before the query, so the operation never gets a NaN or infinite size
    // or transform. False can therefore mean blocked, bad numbers or no operations; the script
    // cannot tell which.
    const bool clear = operations != nullptr && lua_api_finite(transform) && std::isfinite(size.x) &&
                       std::isfinite(size.y) && std::isfinite(size.z) &&
                       operations->vehicles.is_location_clear(transform, size);
    lua_pushboolean(state, clear ? 1 : 0);
    return 1;
}

// server.getVehicleName(vehicle_id)
int lua_api_get_vehicle_name(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    vx_string name;
    // Needed only because the lookup reports the name and the simulating state together;
    // getVehicleSimulating uses the same call and drops the name instead.
    bool simulating = false;
    const bool found = operations != nullptr && operations->vehicles.get_vehicle_name(id, name, simulating);
    return lua_api_push_string_result(state, name.view(), found);
}

// server.getVehicleData(vehicle_id)
int lua_api_get_vehicle_data(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    // The operation puts the data on the Lua stack itself, and the helper below completes the
    // results from the flag. Push nothing between the two calls.
    const bool found = operations != nullptr && operations->vehicles.push_vehicle_data(state, id);
    return lua_api_push_table_result(state, found);
}

// server.getVehicleSimulating(vehicle_id)
int lua_api_get_vehicle_simulating(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    vx_string name;
    bool simulating = false;
    const bool found = operations != nullptr && operations->vehicles.get_vehicle_name(id, name, simulating);
    // The second value separates two meanings of false: (false, true) is a vehicle that is not
    // simulating, (false, false) is an unknown id.
    lua_pushboolean(state, simulating ? 1 : 0);
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

// server.getVehicleLocal(vehicle_id)
int lua_api_get_vehicle_local(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    bool is_local = false;
    const bool found = operations != nullptr && operations->vehicles.get_vehicle_local(id, is_local);
    lua_pushboolean(state, is_local ? 1 : 0);
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

// server.getVehicleFireCount(vehicle_id)
int lua_api_get_vehicle_fire_count(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    // Existence is asked separately because a count of 0 alone could mean no fires or no vehicle.
    // A true `found` also implies that operations is not null, which the next line relies on.
    const bool found = operations != nullptr && operations->vehicles.vehicle_exists(id);
    const std::uint32_t count = found ? operations->vehicles.get_vehicle_fire_count(id) : 0;
    lua_pushinteger(state, static_cast<lua_Integer>(count));
    lua_pushboolean(state, found ? 1 : 0);
    return 2;
}

// server.resetVehicleState(vehicle_id)
int lua_api_reset_vehicle_state(lua_State* state)
{
    lua_api_check_count(state, 1);
    const std::uint32_t id = lua_api_id(state, 1);
    script_operations* operations = lua_api_operations(state);
    bool exists = false;
    if (operations != nullptr)
    {
        // Read before the reset, as in despawnVehicle, so the result describes the vehicle as the
        // call found it.
        exists = operations->vehicles.vehicle_exists(id);
        operations->vehicles.reset_vehicle_state(id);
    }
    lua_pushboolean(state, exists ? 1 : 0);
    return 1;
}

// The three flag setters: the event goes to every joined peer whether or not the vehicle exists;
// the result tells whether it does.
int set_vehicle_flag(lua_State* state, std::uint32_t kind)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const bool flag = lua_api_bool(state, 2);
    script_operations* operations = lua_api_operations(state);
    // Leaves before the event is queued: without operations the peers are not told anything.
    if (operations == nullptr)
    {
        lua_pushboolean(state, 0);
        return 1;
    }
    (void)lua_api_send_output(state, 0xFFFF,
                              [&](c_server_to_client_event_list& events)
                              { queue_event_set_vehicle_data(events, id, kind, flag); });
    // Only the existence test touches the registry here; the flag itself travels in the event
    // alone.
    lua_pushboolean(state, operations->vehicles.vehicle_exists(id) ? 1 : 0);
    return 1;
}

// The number passed on selects the flag in the event: 0 editable, 1 shown on the map, 2
// invulnerable. Whatever applies the event has to use the same numbers, so do not reorder them
// here alone.
int lua_api_set_vehicle_editable(lua_State* state)
{
    return set_vehicle_flag(state, 0);
}

int lua_api_set_vehicle_show_on_map(lua_State* state)
{
    return set_vehicle_flag(state, 1);
}

int lua_api_set_vehicle_invulnerable(lua_State* state)
{
    return set_vehicle_flag(state, 2);
}

// server.setVehicleTooltip(vehicle_id, text)
int lua_api_set_vehicle_tooltip(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const std::string_view text = lua_api_string(state, 2);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr)
    {
        lua_pushboolean(state, 0);
        return 1;
    }
    bool exists = false;
    {
        // Owns its memory and is destroyed at the end of this block, before the result is pushed.
        const vx_string tooltip(text);
        // Unlike the three flags, the tooltip is both set through the vehicle operations and sent
        // to the peers. Both steps run before the existence test, so an unknown id goes through
        // them too.
        operations->vehicles.set_vehicle_tooltip(id, tooltip);
        (void)lua_api_send_output(
            state, 0xFFFF,
            [&](c_server_to_client_event_list& events)
            {
                // Made inside the callback because each list takes ownership of its event; one
                // object could not be moved into several lists.
                auto event = vx_make_owned<c_server_to_client_event_set_vehicle_tooltip>();
                event->vehicle_id = id;
                // The length is passed along, so the bytes need no terminating null.
                event->tooltip.assign_bytes(text.data(), static_cast<std::uint32_t>(text.size()));
                events.push_back(std::move(event));
            });
        exists = operations->vehicles.vehicle_exists(id);
    }
    lua_pushboolean(state, exists ? 1 : 0);
    return 1;
}

// server.setVehicleTransponder(vehicle_id, is_active)
int lua_api_set_vehicle_transponder(lua_State* state)
{
    lua_api_check_count(state, 2);
    const std::uint32_t id = lua_api_id(state, 1);
    const bool active = lua_api_bool(state, 2);
    script_operations* operations = lua_api_operations(state);
    bool exists = false;
    if (operations != nullptr)
    {
        operations->vehicles.set_vehicle_transponder(id, active);
        exists = operations->vehicles.vehicle_exists(id);
    }
    lua_pushboolean(state, exists ? 1 : 0);
    return 1;
}

// server.addDamage(vehicle_id, amount, voxel_x, voxel_y, voxel_z [, radius])
int lua_api_add_damage(lua_State* state)
{
    // Six arguments mean that a radius was given; any other count is held to five.
    if (lua_gettop(state) != 6)
        lua_api_check_count(state, 5);
    const std::uint32_t id = lua_api_id(state, 1);
    const float read_amount = lua_api_float(state, 2);
    const std::optional<std::int32_t> x = voxel_coordinate(state, 3);
    const std::optional<std::int32_t> y = voxel_coordinate(state, 4);
    const std::optional<std::int32_t> z = voxel_coordinate(state, 5);
    // Kept apart from the value because 0 is a radius a script may ask for: a given 0 stays 0,
    // while a missing radius is worked out from the damage.
    const bool radius_given = lua_gettop(state) == 6;
    const float read_radius = radius_given ? lua_api_float(state, 6) : 0.0f;
    const lua_api_damage damage = lua_api_damage_of(read_amount, radius_given, read_radius);
    const script_host_record* host = lua_api_host(state);
    script_operations* operations = lua_api_operations(state);
    // A coordinate beyond 32 bits drops the whole call, since the damage needs a voxel to start
    // from. Nothing is returned, so the script does not learn of it. Past this line the three
    // optionals hold values.
    if (host == nullptr || host->application == nullptr || operations == nullptr || !x || !y || !z)
        return 0;
    operations->vehicles.add_vehicle_damage(id, damage.damage, damage.radius, *x, *y, *z);
    return 0;
}

} // namespace

// Turns the script's amount, 0 to 100, into damage and a radius. An amount of 5 gives 4000 damage
// and, without a given radius, 4000 / 2000 = 2. From an amount of 10 upward (8000 / 2000 = 4) the
// radius stays at its cap of 4, while the damage grows on to 80000.
lua_api_damage lua_api_damage_of(float amount, bool radius_given, float radius)
{
    // Not greater than 0 (NaN included) is 0; not below 100 is 100.
    float clamped = amount;
    // Written as a negated comparison on purpose: NaN fails every comparison, so testing for "less
    // than or equal to 0" would let it through.
    if (!(clamped > 0.0f))
        clamped = 0.0f;
    else if (clamped >= 100.0f)
        clamped = 100.0f;
    lua_api_damage result;
    result.damage = clamped * 800.0f;
    // A radius that is not finite takes the rule of an absent one.
    if (radius_given && std::isfinite(radius))
        result.radius = radius;
    else
        result.radius = std::min(result.damage / 2000.0f, 4.0f);
    return result;
}

// spawnVehicle and spawnVehicleSavefile share one function. The null entry ends the list for
// luaL_setfuncs, so new functions go above it.
const luaL_Reg lua_api_server_vehicle_functions[] = {
    {"spawnAddonVehicle", lua_api_spawn_addon_vehicle},
    {"spawnVehicle", lua_api_spawn_vehicle},
    {"spawnVehicleSavefile", lua_api_spawn_vehicle},
    {"despawnVehicle", lua_api_despawn_vehicle},
    {"cleanVehicles", lua_api_clean_vehicles},
    {"getVehiclePos", lua_api_get_vehicle_pos},
    {"setVehiclePos", lua_api_set_vehicle_pos},
    {"setVehiclePosSafe", lua_api_set_vehicle_pos_safe},
    {"isLocationClear", lua_api_is_location_clear},
    {"getVehicleName", lua_api_get_vehicle_name},
    {"getVehicleData", lua_api_get_vehicle_data},
    {"getVehicleSimulating", lua_api_get_vehicle_simulating},
    {"getVehicleLocal", lua_api_get_vehicle_local},
    {"getVehicleFireCount", lua_api_get_vehicle_fire_count},
    {"resetVehicleState", lua_api_reset_vehicle_state},
    {"setVehicleEditable", lua_api_set_vehicle_editable},
    {"setVehicleShowOnMap", lua_api_set_vehicle_show_on_map},
    {"setVehicleInvulnerable", lua_api_set_vehicle_invulnerable},
    {"setVehicleTooltip", lua_api_set_vehicle_tooltip},
    {"setVehicleTransponder", lua_api_set_vehicle_transponder},
    {"addDamage", lua_api_add_damage},
    {nullptr, nullptr},
};

void register_lua_api_server_vehicles(lua_State* state, script_host_record* host)
{
    // luaL_setfuncs pops this value after binding it, which leaves the `server` table on top
    // again. Only the pointer is stored, so the host record must outlive every call to these
    // functions.
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_vehicle_functions, 1);
}
