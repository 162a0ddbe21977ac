// Script operations on the components of loaded vehicles: reading them, seat inputs, and the queued and
// applied component actions. A component is found in the loaded vehicle's list of its kind, by voxel
// (first exact match) or by name (first byte-wise match); the appliers turn a change into events for
// every peer with an update, the server's own peer 0 included, which applies them like any client.

#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"

#include "net/messages/server_to_client_events_1_40.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/events/script_event.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace
{

// The script-visible kinds, each with its list of the loaded vehicle.
enum class component_list : std::uint8_t
{
    signs,
    buttons,
    seats,
    dials,
    tanks,
    batteries,
    hoppers,
    guns,
    rope_hooks,
};

// Returns a reference into the vehicle, so no list is copied and the result must not outlive the
// vehicle. Some lists carry another name than their kind: dials are read from indicators, tanks
// from water_components, batteries from electric_components, hoppers from steam_components and
// guns from weapons.
const vx_ring_array<c_vehicle_registry_entry>& list_of(const c_scene_vehicle& vehicle, component_list kind)
{
    // There is no default label, which lets a compiler warn when a new enumerator gets no case.
    switch (kind)
    {
    case component_list::signs:
        return vehicle.signs;
    case component_list::buttons:
        return vehicle.buttons;
    case component_list::seats:
        return vehicle.seats;
    case component_list::dials:
        return vehicle.indicators;
    case component_list::tanks:
        return vehicle.water_components;
    case component_list::batteries:
        return vehicle.electric_components;
    case component_list::hoppers:
        return vehicle.steam_components;
    case component_list::guns:
        return vehicle.weapons;
    // Leaves the switch for the return below it, so every path through the function yields a list.
    // A value outside the enumerators would end up at the rope hooks too.
    case component_list::rope_hooks:
        break;
    }
    return vehicle.rope_hooks;
}

// A found component and the index of the body that holds it.
struct found_component
{
    // Null means nothing was found. The pointer is borrowed from the vehicle's list entry and is
    // not freed here, so a result should be used at once and not kept.
    c_scene_vehicle_component_base* component = nullptr;
    // Has a meaning only while component is set; the default 0 is also a possible index and so
    // cannot serve as a "not found" mark.
    std::uint32_t body_index = 0;
};

// Resolves an id in two steps and gives null if either fails, so callers have a single test for a
// null world, an unknown id and a vehicle that is not loaded.
const c_scene_vehicle* loaded_vehicle(const c_scene* world, std::uint32_t vehicle_id)
{
    // The null test has to come first, because the registry lookup already goes through world.
    if (world == nullptr || world->vehicle_registry.find(vehicle_id) == nullptr)
        return nullptr;
    // An entry can exist without holding a vehicle object, so both the entry and its vehicle are
    // tested before the raw pointer is handed out. Ownership stays with the entry.
    const vehicle_local_entry* entry = world->vehicles.get_entry(vehicle_id);
    return entry != nullptr && entry->vehicle ? entry->vehicle.get() : nullptr;
}

// Byte-wise equal display names; a custom name is compared in place, without a copy.
bool name_matches(c_scene_vehicle_component_base& component, const vx_string& name)
{
    // A custom name replaces the display name for matching. A component with the custom name
    // "Pump" is found as "Pump" and no longer by its display name.
    if (const c_scene_vehicle_component_dynamic_base* dynamic = component.as_dynamic_base();
        dynamic != nullptr && dynamic->has_custom_name())
        return dynamic->custom_name.view() == name.view();
    return component.get_display_name().view() == name.view();
}

// The first entry of the kind's list at the voxel, or with the name (byte-wise); a null voxel
// means by name. Linear in that one list.
found_component find_component(const c_scene* world, std::uint32_t vehicle_id, component_list kind,
                               const vx_vec3i* voxel, const vx_string* name)
{
    // A vehicle that is not loaded gives the same empty result as a component that does not exist,
    // so callers cannot tell the two apart.
    const c_scene_vehicle* vehicle = loaded_vehicle(world, vehicle_id);
    if (vehicle == nullptr)
        return {};
    for (const c_vehicle_registry_entry& entry : list_of(*vehicle, kind))
    {
        // List entries may have no component; they are skipped because both comparisons below
        // dereference it.
        if (entry.component == nullptr)
            continue;
        // The voxel wins when both are given, and the name is then not read and may be null. With
        // a null voxel the name must be set, since it is dereferenced without a test.
        const bool match = voxel != nullptr ? entry.component->voxel_position == *voxel
                                            : name_matches(*entry.component, *name);
        // Stops at the first hit in list order. If two buttons share a name, a search by name
        // reaches the earlier one, and the later one has to be addressed by its voxel.
        if (match)
            return {entry.component, entry.body_index};
    }
    return {};
}

// Pushes two values on both paths: the data table and true, or nil and false. The returned 2 is
// the result count that a Lua C function reports, so it must stay in step with the pushes.
int push_component(lua_State* state, const found_component& found)
{
    // A component without a dynamic base has no script data to give and is reported just like one
    // that was not found.
    c_scene_vehicle_component_dynamic_base* dynamic =
        found.component != nullptr ? found.component->as_dynamic_base() : nullptr;
    if (dynamic == nullptr)
    {
        lua_pushnil(state);
        lua_pushboolean(state, 0);
        return 2;
    }
    // lua_gettop turns the new table's position into an absolute index, which stays correct while
    // push_lua_data pushes keys and values above it. The table must be on top again afterwards, so
    // that the boolean lands directly after it.
    lua_newtable(state);
    (void)dynamic->push_lua_data(state, lua_gettop(state));
    lua_pushboolean(state, 1);
    return 2;
}

// NaN reads 0, then the clamp to -1..1.
float seat_axis(float value)
{
    // The test has to come before the clamp: comparisons with NaN are false, so std::max and
    // std::min in this argument order would pass NaN through to the seat.
    if (std::isnan(value))
        return 0.0f;
    // Infinities end at the limits as well. For example 2.5 becomes 1, -0.3 stays as it is and
    // minus infinity becomes -1.
    return std::min(std::max(value, -1.0f), 1.0f);
}

// Overwrites the seat's axis, look, hotkey and trigger inputs in one go, straight on the component
// and without an event. Nothing from an earlier call is merged in, so the caller must pass the
// complete state each time.
void write_seat(const found_component& found, const script_seat_controls& controls)
{
    // A missing component and one that is not a seat both end here without a write.
    c_scene_vehicle_component_seat* seat = found.component != nullptr ? found.component->as_seat() : nullptr;
    if (seat == nullptr)
        return;
    // The seat's order: B, A, C, D.
    seat->axis_inputs[0] = seat_axis(controls.axes[1]);
    // The first two axes are swapped on the way in. Script axes 0.2, 0.5, 0, 1 are stored as 0.5,
    // 0.2, 0, 1.
    seat->axis_inputs[1] = seat_axis(controls.axes[0]);
    seat->axis_inputs[2] = seat_axis(controls.axes[2]);
    seat->axis_inputs[3] = seat_axis(controls.axes[3]);
    // Slots past the four script axes are cleared, so that no older input stays active in them.
    for (std::size_t i = 4; i < seat->axis_inputs.size(); ++i)
        seat->axis_inputs[i] = 0.0f;
    // The script controls written here carry no analog or look input, so both are reset instead of
    // keeping their last values.
    seat->analog_input = 0;
    seat->look_inputs.fill(0.0f);
    // Runs over the seat's hotkeys, not the script's. The size test precedes the index, so seat
    // hotkeys that the script has no value for become 0, and surplus script hotkeys are ignored.
    for (std::size_t i = 0; i < seat->hotkey_inputs.size(); ++i)
        seat->hotkey_inputs[i] = i < controls.hotkeys.size() && controls.hotkeys[i] ? 1 : 0;
    seat->trigger_input = controls.trigger ? 1 : 0;
}

// Fills one event per peer with an update, peer 0 included.
template <typename Kind, typename Fill>
void send_to_every_peer(c_scene_peer_session* session, Fill&& fill)
{
    // Without a session nothing is sent. The senders below do not learn of this and still return
    // true, so their result means that the request was accepted, not that it was delivered.
    if (session != nullptr)
        announce_to_every_peer<Kind>(*session, fill);
}

// Writes the address fields that the event types here have in common. found.component must not be
// null, so each sender tests it before it starts sending.
template <typename Kind>
void fill_address(Kind& event, std::uint32_t vehicle_id, const found_component& found)
{
    event.vehicle_id = vehicle_id;
    event.body_index = found.body_index;
    event.voxel = found.component->voxel_position;
}

// Goes into the peer_id field of the button and keypad events. It does not choose the recipients;
// send_to_every_peer does that.
constexpr std::uint16_t every_peer = 0xFFFF;

// The pressed state is the world's press input of the button (what event 24 sets on every machine).
bool send_button(c_scene_peer_session* session, std::uint32_t vehicle_id, const found_component& found,
                 bool is_pressed)
{
    // as_button gives null for a component of another type, so one null test covers both a failed
    // search and a wrong type.
    c_scene_vehicle_component_button* button =
        found.component != nullptr ? found.component->as_button() : nullptr;
    // A request for the state the button already has sends nothing and returns false. The field is
    // only read here; this function does not write the new state itself.
    if (button == nullptr || button->input_from_world == is_pressed)
        return false;
    send_to_every_peer<c_server_to_client_event_use_vehicle_button>(
        session,
        [&](c_server_to_client_event_use_vehicle_button& event)
        {
            event.peer_id = every_peer;
            fill_address(event, vehicle_id, found);
            event.flag_a = is_pressed;
        });
    return true;
}

// Makes all its checks before the first event, so a refused request sends nothing at all. Both
// values must be finite, even for a kind that uses only the first one.
bool send_keypad(c_scene_peer_session* session, std::uint32_t vehicle_id, const found_component& found,
                 float value, float second_value)
{
    c_scene_vehicle_component_button* button =
        found.component != nullptr ? found.component->as_button() : nullptr;
    if (button == nullptr || !std::isfinite(value) || !std::isfinite(second_value))
        return false;
    const std::int32_t kind = button->button_type();
    // The range test relies on the order of the button type constants: the kinds that take a
    // number must stay together from lever to keypad_two_values. A new kind placed between them
    // would be accepted here too.
    const bool keypad = kind >= c_scene_vehicle_component_button::lever &&
                        kind <= c_scene_vehicle_component_button::keypad_two_values;
    if (!keypad || button->output_value == value)
        return false;
    // One event carries one number, and index tells which of the two it is.
    const auto send = [&](float sent, std::uint32_t channel)
    {
        send_to_every_peer<c_server_to_client_event_set_vehicle_button_float_input>(
            session,
            [&](c_server_to_client_event_set_vehicle_button_float_input& event)
            {
                event.peer_id = every_peer;
                fill_address(event, vehicle_id, found);
                event.value = sent;
                event.index = channel;
            });
    };
    // A two-value keypad set to 12.5 and 3 sends each peer 12.5 with index 0 and then 3 with index
    // 1. The other accepted kinds send just the first event.
    send(value, 0);
    if (kind == c_scene_vehicle_component_button::keypad_two_values)
        send(second_value, 1);
    return true;
}

// Shared by tanks and hoppers, whose events have the same level and index fields; index carries
// the fluid or resource type. The capacity is raised to at least 0 before clamping, because
// std::clamp is undefined when its upper bound lies below the lower one. Components that are not
// water components keep the level as given.
template <typename Kind>
bool send_level(c_scene_peer_session* session, std::uint32_t vehicle_id, const found_component& found,
                float level, std::uint32_t index)
{
    // NaN would survive the clamp for a tank, and other components have no clamp at all, so values
    // that are not finite are refused here.
    if (found.component == nullptr || !std::isfinite(level))
        return false;
    // A tank's level goes out within its capacity.
    if (c_scene_vehicle_component_water* tank = found.component->as_water())
        level = std::clamp(level, 0.0f, std::max(tank->capacity(), 0.0f));
    send_to_every_peer<Kind>(session,
                             [&](Kind& event)
                             {
                                 fill_address(event, vehicle_id, found);
                                 event.level = level;
                                 event.index = index;
                             });
    return true;
}

// The charge is a fraction of full. Values outside 0 to 1 are limited, not refused: 1.4 is sent as
// 1 and -0.2 as 0. NaN and infinities are refused.
bool send_battery(c_scene_peer_session* session, std::uint32_t vehicle_id, const found_component& found,
                  float charge)
{
    if (found.component == nullptr || !std::isfinite(charge))
        return false;
    send_to_every_peer<c_server_to_client_event_set_vehicle_battery_level>(
        session,
        [&](c_server_to_client_event_set_vehicle_battery_level& event)
        {
            fill_address(event, vehicle_id, found);
            event.level = std::clamp(charge, 0.0f, 1.0f);
        });
    return true;
}

// Sends the count even if it is the one the weapon already has; unlike a button, there is no
// comparison with the current state.
bool send_gun(c_scene_peer_session* session, std::uint32_t vehicle_id, const found_component& found,
              std::int32_t ammunition)
{
    if (found.component == nullptr)
        return false;
    send_to_every_peer<c_server_to_client_event_set_vehicle_gun>(
        session,
        [&](c_server_to_client_event_set_vehicle_gun& event)
        {
            fill_address(event, vehicle_id, found);
            // The floor at 0 must come before the cast, since -1 would turn into 4294967295 as an
            // unsigned number.
            event.value = static_cast<std::uint32_t>(std::max(ammunition, 0));
        });
    return true;
}

} // namespace
// Takes effect at once on this machine's copy of the seat and gives the script no sign of whether
// a seat was found.
void c_script_operators::set_vehicle_seat(const script_component_address& address,
                                          const script_seat_controls& controls)
{
    write_seat(find_component(world, address.vehicle_id, component_list::seats, address.voxel, address.name),
               controls);
}

// The push methods differ only in the list they search. They read the component at the time of the
// call, so an action that is still queued does not show in the table.
int c_script_operators::push_vehicle_sign(lua_State* state, const script_component_address& address)
{
    return push_component(
        state, find_component(world, address.vehicle_id, component_list::signs, address.voxel, address.name));
}

// Levers and keypads are in the buttons list as well and are read through this method.
int c_script_operators::push_vehicle_button(lua_State* state, const script_component_address& address)
{
    return push_component(state, find_component(world, address.vehicle_id, component_list::buttons,
                                                address.voxel, address.name));
}

int c_script_operators::push_vehicle_dial(lua_State* state, const script_component_address& address)
{
    return push_component(
        state, find_component(world, address.vehicle_id, component_list::dials, address.voxel, address.name));
}

// Searches the same list as apply_tank, so a given address leads to the same component for reading
// and for setting.
int c_script_operators::push_vehicle_tank(lua_State* state, const script_component_address& address)
{
    return push_component(
        state, find_component(world, address.vehicle_id, component_list::tanks, address.voxel, address.name));
}

int c_script_operators::push_vehicle_battery(lua_State* state, const script_component_address& address)
{
    return push_component(state, find_component(world, address.vehicle_id, component_list::batteries,
                                                address.voxel, address.name));
}

int c_script_operators::push_vehicle_hopper(lua_State* state, const script_component_address& address)
{
    return push_component(state, find_component(world, address.vehicle_id, component_list::hoppers,
                                                address.voxel, address.name));
}

int c_script_operators::push_vehicle_weapon(lua_State* state, const script_component_address& address)
{
    return push_component(
        state, find_component(world, address.vehicle_id, component_list::guns, address.voxel, address.name));
}

// Uses the same search as set_vehicle_seat, so both reach the same seat for the same address.
int c_script_operators::push_vehicle_seat(lua_State* state, const script_component_address& address)
{
    return push_component(
        state, find_component(world, address.vehicle_id, component_list::seats, address.voxel, address.name));
}

int c_script_operators::push_vehicle_rope_hook(lua_State* state, const script_component_address& address)
{
    return push_component(state, find_component(world, address.vehicle_id, component_list::rope_hooks,
                                                address.voxel, address.name));
}

// The appliers leave the network argument unused, since the recipients come from the session
// member. False means that nothing was sent: the button was not found or was already in the wanted
// state.
bool c_script_operators::apply_button(vx_network_api* /*peers*/, const script_component_address& address,
                                      bool is_pressed)
{
    const found_component found =
        find_component(world, address.vehicle_id, component_list::buttons, address.voxel, address.name);
    return send_button(session, address.vehicle_id, found, is_pressed);
}

// Keypads have no list of their own, so the search covers all buttons and send_keypad then refuses
// the kinds that take no number. A plain button that comes first under the same name therefore
// makes the call fail.
bool c_script_operators::apply_keypad(vx_network_api* /*peers*/, const script_component_address& address,
                                      float value, float second_value)
{
    const found_component found =
        find_component(world, address.vehicle_id, component_list::buttons, address.voxel, address.name);
    return send_keypad(session, address.vehicle_id, found, value, second_value);
}

// Script amounts are ten times the level in the event. An amount of 250 becomes level 25, and a
// tank with a capacity of 20 is then sent 20.
bool c_script_operators::apply_tank(vx_network_api* /*peers*/, const script_component_address& address,
                                    float amount, std::int32_t fluid_type)
{
    const found_component found =
        find_component(world, address.vehicle_id, component_list::tanks, address.voxel, address.name);
    // A negative type is refused before the cast to unsigned could turn it into a huge index; &&
    // keeps send_level from running at all in that case.
    return fluid_type >= 0 &&
           send_level<c_server_to_client_event_set_vehicle_tank_level>(
               session, address.vehicle_id, found, amount * 0.1f, static_cast<std::uint32_t>(fluid_type));
}

// The charge is passed on unscaled, unlike a tank amount; send_battery limits it.
bool c_script_operators::apply_battery(vx_network_api* /*peers*/, const script_component_address& address,
                                       float charge)
{
    const found_component found =
        find_component(world, address.vehicle_id, component_list::batteries, address.voxel, address.name);
    return send_battery(session, address.vehicle_id, found, charge);
}

// The amount is used as the level directly, without the tanks' factor of 0.1: an amount of 250 is
// sent as 250.
bool c_script_operators::apply_hopper(vx_network_api* /*peers*/, const script_component_address& address,
                                      std::int32_t amount, std::int32_t resource_type)
{
    const found_component found =
        find_component(world, address.vehicle_id, component_list::hoppers, address.voxel, address.name);
    // As with tanks, a negative type stops the call before the cast and before any event.
    return resource_type >= 0 && send_level<c_server_to_client_event_set_vehicle_hopper_level>(
                                     session, address.vehicle_id, found, static_cast<float>(amount),
                                     static_cast<std::uint32_t>(resource_type));
}

bool c_script_operators::apply_weapon(vx_network_api* /*peers*/, const script_component_address& address,
                                      std::int32_t ammunition)
{
    const found_component found =
        find_component(world, address.vehicle_id, component_list::guns, address.voxel, address.name);
    return send_gun(session, address.vehicle_id, found, ammunition);
}

namespace
{

// Appends the action with age 0 to the world's list; null without a world or when the list is full.
queued_component_action* queue_world_component_action(c_scene* world, std::uint32_t vehicle_id,
                                                      const vx_vec3i& voxel, std::int32_t kind, float a,
                                                      float b, std::int32_t c)
{
    // The queue belongs to the addon holder of the world, so without a holder there is nowhere to
    // store the action.
    scene_addon_holder* running = scene_addon_holder_of(world);
    if (running == nullptr)
        return nullptr;
    // One record serves all kinds: kind decides what a, b and c stand for, and each queue method
    // below fills the slots it does not need with 0. Age is not set here and keeps its default.
    queued_component_action action;
    action.vehicle_id = vehicle_id;
    action.voxel = voxel;
    action.kind = kind;
    action.a = a;
    action.b = b;
    action.c = c;
    return running->scripts.queue_component_action(action);
}

} // namespace

// Stores the request without sending anything or checking that a button exists at the voxel. The
// three value slots are unused for this kind.
queued_component_action* c_script_operators::queue_button_press(std::uint32_t vehicle_id,
                                                                const vx_vec3i& voxel)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_button, 0.0f, 0.0f, 0);
}

// The name is resolved now and only the voxel is queued, so a later change of the name does not
// redirect the press. An unknown name or a failed queueing is dropped silently. The other by-name
// setters work the same way.
void c_script_operators::press_button_by_name(std::uint32_t vehicle_id, const vx_string& name)
{
    const found_component found = find_component(world, vehicle_id, component_list::buttons, nullptr, &name);
    if (found.component != nullptr)
        (void)queue_button_press(vehicle_id, found.component->voxel_position);
}

// The values are stored unchecked in a and b; the tests for finite numbers are in send_keypad.
queued_component_action* c_script_operators::queue_keypad_value(std::uint32_t vehicle_id,
                                                                const vx_vec3i& voxel, float value,
                                                                float second_value)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_keypad, value,
                                        second_value, 0);
}

void c_script_operators::set_keypad_by_name(std::uint32_t vehicle_id, const vx_string& name, float value,
                                            float second_value)
{
    const found_component found = find_component(world, vehicle_id, component_list::buttons, nullptr, &name);
    if (found.component != nullptr)
        (void)queue_keypad_value(vehicle_id, found.component->voxel_position, value, second_value);
}

// The amount is queued in script units. The factor of 0.1 belongs to apply_tank, so scaling here
// as well would make levels ten times too small.
queued_component_action* c_script_operators::queue_tank_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                              float amount, std::int32_t fluid_type)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_tank, amount, 0.0f,
                                        fluid_type);
}

void c_script_operators::set_tank_by_name(std::uint32_t vehicle_id, const vx_string& name, float amount,
                                          std::int32_t fluid_type)
{
    const found_component found = find_component(world, vehicle_id, component_list::tanks, nullptr, &name);
    if (found.component != nullptr)
        (void)queue_tank_value(vehicle_id, found.component->voxel_position, amount, fluid_type);
}

// Stores the charge as given; limiting it to 0 to 1 is left to send_battery.
queued_component_action* c_script_operators::queue_battery_value(std::uint32_t vehicle_id,
                                                                 const vx_vec3i& voxel, float charge)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_battery, charge, 0.0f, 0);
}

void c_script_operators::set_battery_by_name(std::uint32_t vehicle_id, const vx_string& name, float charge)
{
    const found_component found =
        find_component(world, vehicle_id, component_list::batteries, nullptr, &name);
    if (found.component != nullptr)
        (void)queue_battery_value(vehicle_id, found.component->voxel_position, charge);
}

// The amount is held as a float in a, while apply_hopper takes a whole number, so a fraction can
// sit in the queue but cannot pass through the applier.
queued_component_action* c_script_operators::queue_hopper_value(std::uint32_t vehicle_id,
                                                                const vx_vec3i& voxel, float amount,
                                                                std::int32_t resource_type)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_hopper, amount, 0.0f,
                                        resource_type);
}

void c_script_operators::set_hopper_by_name(std::uint32_t vehicle_id, const vx_string& name, float amount,
                                            std::int32_t resource_type)
{
    const found_component found = find_component(world, vehicle_id, component_list::hoppers, nullptr, &name);
    if (found.component != nullptr)
        (void)queue_hopper_value(vehicle_id, found.component->voxel_position, amount, resource_type);
}

// Ammunition shares the float slot a with the other kinds. A float holds whole numbers exactly up
// to 16777216, so larger counts may be rounded.
queued_component_action* c_script_operators::queue_weapon_value(std::uint32_t vehicle_id,
                                                                const vx_vec3i& voxel, float ammunition)
{
    return queue_world_component_action(world, vehicle_id, voxel, component_action_weapon, ammunition, 0.0f,
                                        0);
}

// Searches the weapons list, like push_vehicle_weapon and apply_weapon, so a name means the same
// weapon in all three.
void c_script_operators::set_weapon_by_name(std::uint32_t vehicle_id, const vx_string& name, float ammunition)
{
    const found_component found = find_component(world, vehicle_id, component_list::guns, nullptr, &name);
    if (found.component != nullptr)
        (void)queue_weapon_value(vehicle_id, found.component->voxel_position, ammunition);
}
