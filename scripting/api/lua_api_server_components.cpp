/*
 * Lets scripts read and change single vehicle components, addressed by name or by voxel. A getter
 * turns its arguments into an address and lets an operation push the result. Most setters check
 * their values and go through queue_change, which takes a share of the add-on's budget, marks the
 * add-on as owner and calls the operation for the address form used. Seats are written directly,
 * outside that path, and ropes take a share but call the vehicle operations themselves. Changes
 * with unusable values are dropped silently, while a wrong argument count raises an error.
 */
#include "scripting/api/lua_api_server_components.h"

#include "engine/core/clock.h"
#include "engine/core/math/scalar.h"
#include "scripting/api/lua_api_conventions.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/component_action_shares.h"
#include "scripting/playlist_script_list.h"
#include "world/script_operators/script_operations.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace
{

// Both limits are the highest accepted value: fluid type 9 passes and 10 is refused.
constexpr std::int32_t fluid_type_limit = 9;
constexpr std::int32_t resource_type_limit = 11;

// A component's address: by name (two arguments before the values) or by voxel (four).
struct component_address
{
    std::uint32_t vehicle_id = 0;
    bool by_voxel = false;
    // Stays true for the name form, so callers can test it without first asking which form was
    // used.
    bool voxel_valid = true;
    vx_vec3i voxel;
    vx_string name;
    // The stack index of the first value after the address.
    int values = 3;

    // The operations' form of it, pointing at this one's voxel or name.
    [[nodiscard]] script_component_address operand() const
    {
        // The result refers to this object's members, so the address has to stay alive until the
        // operation has returned.
        return by_voxel ? script_component_address::at_voxel(vehicle_id, voxel)
                        : script_component_address::by_name(vehicle_id, name);
    }
};

// Gives nullopt instead of wrapping around: 2147483648 would otherwise turn into a negative
// coordinate and address a different voxel.
std::optional<std::int32_t> int32_argument(lua_State* state, int index)
{
    const std::int64_t value = lua_api_integer(state, index);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Raises "Wrong number of args" unless the count is by_name or by_voxel (the voxel form is the
// name form with two more arguments).
component_address read_address(lua_State* state, int by_name, int by_voxel)
{
    const int count = lua_gettop(state);
    if (count != by_name && count != by_voxel)
        luaL_error(state, lua_api_wrong_count);
    component_address address;
    address.vehicle_id = lua_api_id(state, 1);
    // The count alone decides the form, not the argument types. For setVehicleTank, 4 arguments
    // mean a name with values at 3 and 4, and 6 mean a voxel with values at 5 and 6.
    address.by_voxel = count == by_voxel;
    if (!address.by_voxel)
    {
        address.name = vx_string(lua_api_string(state, 2));
        return address;
    }
    const std::optional<std::int32_t> x = int32_argument(state, 2);
    const std::optional<std::int32_t> y = int32_argument(state, 3);
    const std::optional<std::int32_t> z = int32_argument(state, 4);
    // A coordinate beyond 32 bits raises no error here. The voxel keeps its default value, so
    // callers must check voxel_valid before using it.
    address.voxel_valid = x && y && z;
    if (address.voxel_valid)
        address.voxel = {*x, *y, *z};
    // The id and three coordinates fill slots 1 to 4.
    address.values = 5;
    return address;
}

// Getters: 2 arguments (id, name) or 4 (id, x, y, z); (table, true) or (nil, false).
using push_at_address = int (script_component_operations::*)(lua_State*, const script_component_address&);

int get_component(lua_State* state, push_at_address push)
{
    const component_address address = read_address(state, 2, 4);
    script_operations* operations = lua_api_operations(state);
    // A coordinate out of range looks to the script just like a component that was not found.
    if (operations == nullptr || !address.voxel_valid)
        return lua_api_push_table_result(state, false);
    // The number of results is measured from the growth of the stack, so the operation alone
    // decides how many values it returns; its own return value is not needed.
    const int top = lua_gettop(state);
    (void)(operations->components.*push)(state, address.operand());
    return lua_gettop(state) - top;
}

// Whether the add-on may queue one more change: room in its quarter of the component action list
// and 64 bytes of its output this tick. A refusal is counted and put in one console line per
// interval naming the add-on.
bool take_component_share(lua_State* state)
{
    // Without a host record there is no add-on to charge, so the change is let through.
    script_host_record* host = lua_api_host(state);
    if (host == nullptr)
        return true;
    // Scripts with a negative index are counted together under no_owner. owner_scope derives the
    // owner in the same way, and the two must match, or the changes held would be counted under a
    // different owner than the one checked here.
    const std::uint32_t owner = host->script_index >= 0 ? static_cast<std::uint32_t>(host->script_index)
                                                        : component_action_shares::no_owner;
    // Without a share list only the output limit applies.
    const bool room = host->component_shares == nullptr ||
                      host->component_shares->held(owner) < playlist_script_list::component_action_share;
    // Output is charged only when there is room, so a change refused for its share costs the
    // add-on no output.
    if (room)
        return lua_api_take_output(state);
    ++host->component_dropped;
    const std::uint64_t now = time_now_ms();
    // component_line_written lets the first refusal be reported at once, whatever the clock reads.
    // Later refusals only add to the count until the interval has passed: if one is reported and
    // 40 more follow within the interval, the next refusal after it reports 41.
    if (host->session != nullptr && (!host->component_line_written ||
                                     now - host->component_line_ms >= addon_limits::output_line_interval_ms))
    {
        host->component_line_written = true;
        host->component_line_ms = now;
        host->session->console_line("[WARNING] Add-on \"" + std::string(host->path.view()) +
                                    "\": holds its share of the vehicle component changes; " +
                                    std::to_string(host->component_dropped) + " changes dropped");
        // Cleared only once a line was written, so drops during the interval, or without a
        // session, are carried over.
        host->component_dropped = 0;
    }
    return false;
}

// Names the calling add-on as the owner of what the operation queues while it lives.
class owner_scope
{
public:
    // Accepts a null host or a host without shares; the scope then does nothing.
    explicit owner_scope(script_host_record* host)
        : m_shares(host != nullptr ? host->component_shares : nullptr)
    {
        if (m_shares != nullptr)
        {
            // Saved so that the destructor can put back the owner that was current before, which
            // keeps nested scopes correct.
            m_previous = m_shares->current;
            m_shares->current = host->script_index >= 0 ? static_cast<std::uint32_t>(host->script_index)
                                                        : component_action_shares::no_owner;
        }
    }
    ~owner_scope()
    {
        if (m_shares != nullptr)
            m_shares->current = m_previous;
    }
    // A copy would restore the previous owner a second time, possibly while another owner is
    // current.
    owner_scope(const owner_scope&) = delete;
    owner_scope& operator=(const owner_scope&) = delete;

private:
    component_action_shares* m_shares = nullptr;
    std::uint32_t m_previous = component_action_shares::no_owner;
};

// Queues one change through `by_voxel` or `by_name` when the values passed their checks and the
// add-on has room. Returns no Lua values.
template <typename ByVoxel, typename ByName>
int queue_change(lua_State* state, const component_address& address, bool valid, ByVoxel&& by_voxel,
                 ByName&& by_name)
{
    script_operations* operations = lua_api_operations(state);
    // take_component_share comes last because it spends budget and may write a console line; a
    // change with bad values or a bad voxel must cost the add-on nothing.
    if (operations == nullptr || !valid || !address.voxel_valid || !take_component_share(state))
        return 0;
    // Must be in place before the callback runs, since the operation queues its work under the
    // owner current at that moment.
    const owner_scope scope(lua_api_host(state));
    if (address.by_voxel)
        by_voxel(operations->components);
    else
        by_name(operations->components);
    return 0;
}

int lua_api_get_vehicle_seat(lua_State* state)
{
    // The getters differ only in the member function they hand over; arguments and results are
    // handled in get_component.
    return get_component(state, &script_component_operations::push_vehicle_seat);
}

int lua_api_get_vehicle_button(lua_State* state)
{
    return get_component(state, &script_component_operations::push_vehicle_button);
}

int lua_api_get_vehicle_sign(lua_State* state)
{
    return get_component(state, &script_component_operations::push_vehicle_sign);
}

int lua_api_get_vehicle_dial(lua_State* state)
{
    return get_component(state, &script_component_operations::push_vehicle_dial);
}

int lua_api_get_vehicle_tank(lua_State* state)
{
    return get_component(state, &script_component_operations::push_vehicle_tank);
}

int lua_api_get_vehicle_battery(lua_State* state)
{
    return get_component(state, &script_component_operations::push_vehicle_battery);
}

int lua_api_get_vehicle_hopper(lua_State* state)
{
    return get_component(state, &script_component_operations::push_vehicle_hopper);
}

int lua_api_get_vehicle_weapon(lua_State* state)
{
    return get_component(state, &script_component_operations::push_vehicle_weapon);
}

int lua_api_get_vehicle_rope_hook(lua_State* state)
{
    return get_component(state, &script_component_operations::push_vehicle_rope_hook);
}

// server.pressVehicleButton(id, name)
int lua_api_press_vehicle_button(lua_State* state)
{
    lua_api_check_count(state, 2);
    // Only the name form exists, so the address is filled by hand. by_voxel keeps its default of
    // false, which is why the empty voxel callback below is never called.
    component_address address;
    address.vehicle_id = lua_api_id(state, 1);
    address.name = vx_string(lua_api_string(state, 2));
    return queue_change(
        state, address, true, [](script_component_operations&) {},
        [&](script_component_operations& operations)
        { operations.press_button_by_name(address.vehicle_id, address.name); });
}

// server.setVehicleKeypad(id, name, value [, value2]) or (id, x, y, z, value [, value2])
int lua_api_set_vehicle_keypad(lua_State* state)
{
    const int count = lua_gettop(state);
    // The four counts stay distinct: 3 and 4 are the name form with one or two values, 5 and 6 the
    // voxel form with one or two.
    const bool by_voxel = count == 5 || count == 6;
    if (count != 3 && count != 4 && !by_voxel)
        luaL_error(state, lua_api_wrong_count);
    // The count given is always one of the two passed on, and its place picks the form: 5 becomes
    // the pair (3, 5) and reads a voxel, 4 becomes (4, 6) and reads a name.
    const component_address address =
        by_voxel ? read_address(state, count - 2, count) : read_address(state, count, count + 2);
    const bool two = count == 4 || count == 6;
    const float value = lua_api_float(state, address.values);
    // A missing second value is sent as 0, so the operation cannot tell it from a 0 the script
    // passed.
    const float second = two ? lua_api_float(state, address.values + 1) : 0.0f;
    const bool valid = std::isfinite(value) && std::isfinite(second);
    return queue_change(
        state, address, valid,
        [&](script_component_operations& operations)
        { (void)operations.queue_keypad_value(address.vehicle_id, address.voxel, value, second); },
        [&](script_component_operations& operations)
        { operations.set_keypad_by_name(address.vehicle_id, address.name, value, second); });
}

// server.setVehicleTank(id, name, amount, fluid type) or by voxel
int lua_api_set_vehicle_tank(lua_State* state)
{
    const component_address address = read_address(state, 4, 6);
    const float amount = lua_api_float(state, address.values);
    const std::int64_t fluid = lua_api_integer(state, address.values + 1);
    // An amount of 0 is accepted, so a script can ask for an empty tank.
    const bool valid = std::isfinite(amount) && amount >= 0.0f && fluid >= 0 && fluid <= fluid_type_limit;
    // Narrowed only after the range check; the 0 for invalid input is a placeholder, as
    // queue_change then drops the change.
    const auto type = static_cast<std::int32_t>(valid ? fluid : 0);
    return queue_change(
        state, address, valid,
        [&](script_component_operations& operations)
        { (void)operations.queue_tank_value(address.vehicle_id, address.voxel, amount, type); },
        [&](script_component_operations& operations)
        { operations.set_tank_by_name(address.vehicle_id, address.name, amount, type); });
}

// server.setVehicleHopper(id, name, amount, resource type) or by voxel
int lua_api_set_vehicle_hopper(lua_State* state)
{
    const component_address address = read_address(state, 4, 6);
    const float amount = lua_api_float(state, address.values);
    const std::int64_t resource = lua_api_integer(state, address.values + 1);
    // The amount is truncated to an integer when applied: it must fit one.
    const bool valid = std::isfinite(amount) && std::fabs(amount) < 2147483520.0f && resource >= 0 &&
                       resource <= resource_type_limit;
    // Negative amounts pass the check above, unlike for tanks. Floats just below 2^31 are 128
    // apart and the comparison is strict, so the largest amount accepted is 2147483392.
    const auto type = static_cast<std::int32_t>(valid ? resource : 0);
    return queue_change(
        state, address, valid,
        [&](script_component_operations& operations)
        { (void)operations.queue_hopper_value(address.vehicle_id, address.voxel, amount, type); },
        [&](script_component_operations& operations)
        { operations.set_hopper_by_name(address.vehicle_id, address.name, amount, type); });
}

// server.setVehicleBattery(id, name, charge) or by voxel; the charge is kept within 0..1.
int lua_api_set_vehicle_battery(lua_State* state)
{
    const component_address address = read_address(state, 3, 5);
    const float given = lua_api_float(state, address.values);
    // Tested before clamping, because std::fmax ignores a NaN and would turn it into a charge of
    // 0. Infinity is dropped as well rather than read as full, while 1.7 becomes 1 and -0.2
    // becomes 0.
    const bool valid = std::isfinite(given);
    const float charge = valid ? std::fmin(std::fmax(given, 0.0f), 1.0f) : 0.0f;
    return queue_change(
        state, address, valid,
        [&](script_component_operations& operations)
        { (void)operations.queue_battery_value(address.vehicle_id, address.voxel, charge); },
        [&](script_component_operations& operations)
        { operations.set_battery_by_name(address.vehicle_id, address.name, charge); });
}

// server.setVehicleWeapon(id, name, ammo) or by voxel
int lua_api_set_vehicle_weapon(lua_State* state)
{
    const component_address address = read_address(state, 3, 5);
    const float ammunition = lua_api_float(state, address.values);
    // Zero is allowed but negative ammunition is not, which is stricter than the hopper's check.
    const bool valid = std::isfinite(ammunition) && ammunition >= 0.0f && ammunition < 2147483520.0f;
    return queue_change(
        state, address, valid,
        [&](script_component_operations& operations)
        { (void)operations.queue_weapon_value(address.vehicle_id, address.voxel, ammunition); },
        [&](script_component_operations& operations)
        { operations.set_weapon_by_name(address.vehicle_id, address.name, ammunition); });
}

// NaN reads 0; the operation clamps to -1..1.
float seat_axis_argument(lua_State* state, int index)
{
    // An infinite axis is passed on, since clamping brings it to -1 or 1; NaN has no such limit to
    // fall back to.
    const float value = lua_api_float(state, index);
    return std::isnan(value) ? 0.0f : value;
}

// server.setVehicleSeat(id, name, 4 axes, 6 hotkeys, trigger) or by voxel; written at once.
int lua_api_set_vehicle_seat(lua_State* state)
{
    // The name form has 2 + 4 + 6 + 1 = 13 arguments, and the voxel form two more.
    const component_address address = read_address(state, 13, 15);
    const int v = address.values;
    script_seat_controls controls;
    // The operation's (A, B, C, D) are the third, fourth, sixth and fifth arguments of the name form.
    controls.axes = {seat_axis_argument(state, v), seat_axis_argument(state, v + 1),
                     seat_axis_argument(state, v + 3), seat_axis_argument(state, v + 2)};
    // In the name form v is 3, so the axes are arguments 3 to 6, the hotkeys 7 to 12 and the
    // trigger 13. The fixed offset of the trigger relies on there being six hotkeys.
    for (std::size_t i = 0; i < controls.hotkeys.size(); ++i)
        controls.hotkeys[i] = lua_api_bool(state, v + 4 + static_cast<int>(i));
    controls.trigger = lua_api_bool(state, v + 10);
    script_operations* operations = lua_api_operations(state);
    if (operations == nullptr || !address.voxel_valid)
        return 0;
    // Does not use queue_change, so no component share or output is taken and no owner is set.
    operations->components.set_vehicle_seat(address.operand(), controls);
    return 0;
}

// server.spawnVehicleRope(id a, x, y, z, id b, x, y, z, length, rope type)
int lua_api_spawn_vehicle_rope(lua_State* state)
{
    lua_api_check_count(state, 10);
    const std::uint32_t first = lua_api_id(state, 1);
    // Each end takes four slots, an id and three coordinates: 1 to 4 for the first and 5 to 8 for
    // the second.
    const std::optional<std::int32_t> ax = int32_argument(state, 2);
    const std::optional<std::int32_t> ay = int32_argument(state, 3);
    const std::optional<std::int32_t> az = int32_argument(state, 4);
    const std::uint32_t second = lua_api_id(state, 5);
    const std::optional<std::int32_t> bx = int32_argument(state, 6);
    const std::optional<std::int32_t> by = int32_argument(state, 7);
    const std::optional<std::int32_t> bz = int32_argument(state, 8);
    const float length = lua_api_float(state, 9);
    const std::optional<std::int32_t> kind = int32_argument(state, 10);
    script_operations* operations = lua_api_operations(state);
    // Every optional is checked here because the call below dereferences them all. The share is
    // again taken last, so a malformed rope spends nothing. The rope type is only checked to fit
    // 32 bits.
    if (operations == nullptr || !ax || !ay || !az || !bx || !by || !bz || !kind || !std::isfinite(length) ||
        !take_component_share(state))
        return 0;
    (void)operations->vehicles.spawn_vehicle_rope(nullptr, first, {*ax, *ay, *az}, second, {*bx, *by, *bz},
                                                  length, *kind);
    return 0;
}

} // namespace

// The names are what scripts call in the server table, and the null pair must stay last, as
// luaL_setfuncs stops there.
const luaL_Reg lua_api_server_component_functions[] = {
    {"getVehicleSeat", lua_api_get_vehicle_seat},
    {"getVehicleButton", lua_api_get_vehicle_button},
    {"getVehicleSign", lua_api_get_vehicle_sign},
    {"getVehicleDial", lua_api_get_vehicle_dial},
    {"getVehicleTank", lua_api_get_vehicle_tank},
    {"getVehicleBattery", lua_api_get_vehicle_battery},
    {"getVehicleHopper", lua_api_get_vehicle_hopper},
    {"getVehicleWeapon", lua_api_get_vehicle_weapon},
    {"getVehicleRopeHook", lua_api_get_vehicle_rope_hook},
    {"pressVehicleButton", lua_api_press_vehicle_button},
    {"setVehicleKeypad", lua_api_set_vehicle_keypad},
    {"setVehicleTank", lua_api_set_vehicle_tank},
    {"setVehicleHopper", lua_api_set_vehicle_hopper},
    {"setVehicleBattery", lua_api_set_vehicle_battery},
    {"setVehicleWeapon", lua_api_set_vehicle_weapon},
    {"setVehicleSeat", lua_api_set_vehicle_seat},
    {"spawnVehicleRope", lua_api_spawn_vehicle_rope},
    {nullptr, nullptr},
};

// Expects the target table on top of the stack. The host pointer is pushed above it as the shared
// upvalue and popped again by luaL_setfuncs, so the table ends up on top as before. Lua does not
// keep the record alive, so it must outlast the functions.
void register_lua_api_server_components(lua_State* state, script_host_record* host)
{
    lua_pushlightuserdata(state, host);
    luaL_setfuncs(state, lua_api_server_component_functions, 1);
}
