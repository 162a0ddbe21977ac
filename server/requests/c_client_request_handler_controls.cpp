/*
 * Checks what a peer asks to do with vehicle controls and input axes, and relays what passes as
 * events to the joined peers. A handler that needs a component resolves it by vehicle, body and
 * voxel through find_usable_control, tests its class, compares a claimed item with the character's
 * slot where there is one, draws on the sender's relay budget and only then queues the event.
 * Refusals are logged through drop_control, while a spent relay budget ends a request without such
 * a line. The code here assigns no component state itself; the change travels in the event.
 */
#include "engine/core/math/vx_vec.h"
#include "server/requests/c_client_request_handler.h"

#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_request_relays.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "world/characters/c_character_inventory.h"
#include "world/objects/c_object_record.h"

#include <cmath>
#include <string>

namespace
{

// What one relayed control event costs of the sender's relay bytes (its wire size, rounded up).
constexpr std::uint32_t control_event_relay_bytes = 48;
// Axis indices run from 0 to 7. The text logged by handle_set_input_axis spells out the 7, so the
// two have to change together.
constexpr std::uint8_t input_axis_count = 8;

// Whether the character's position lies within reach of the control.
bool control_within_reach(const vx_vec3d& character, const vx_vec3d& control)
{
    // The margins are lengths, so the root is taken before they are added, and the sum is squared
    // again for the comparison. Were the squared reach 9 and the margins 1 together, the limit
    // would be (3 + 1) squared, 16; adding the 1 to the squared value would give only 10. A
    // control exactly at the limit is still within reach.
    const double reach =
        std::sqrt(vehicle_control_reach_squared) + vehicle_control_eye_margin + vehicle_control_move_margin;
    return vx_vec3d_distance_squared(character, control) <= reach * reach;
}

} // namespace

// The text in what has to read well after "Dropped": "keypad value" and "out of reach" for peer 3
// give "Dropped keypad value of peer 3: out of reach". The result of the write is ignored, so a
// line that is not written changes nothing for the request.
void c_client_request_handler::drop_control(const c_network_peer& sender, const char* what,
                                            const char* reason)
{
    const std::string line =
        std::string("Dropped ") + what + " of peer " + std::to_string(sender.peer_id) + ": " + reason;
    (void)m_control_drops.write(what, line);
}

// Returns the slot to act on, or null once a mismatch has been logged. For a remote peer it
// dereferences sender.character and indexes the inventory, so callers must first have got a
// component from find_slot_control, which refuses a missing character and a slot index out of
// range. The pointer refers either to the character's inventory or to the caller's own claimed
// argument and must not outlive it.
const c_inventory_slot* c_client_request_handler::claimed_slot(const c_network_peer& sender,
                                                               std::uint32_t slot_index,
                                                               const c_inventory_slot& claimed,
                                                               const char* what)
{
    // The server's own client acts for the components and has no character: its claim stands.
    if (sender.peer_id == 0)
        return &claimed;
    const c_inventory_slot& held = sender.character->inventory_data.get_slot(slot_index);
    // Item and uses must both match. A claim of item 7 with 3 uses against a held item 7 with 2
    // uses is refused, as can happen when the slot changed after the client sent its request.
    if (held.item != claimed.item || held.uses != claimed.uses)
    {
        drop_control(sender, what, "its item is not the one the character holds in that slot");
        return nullptr;
    }
    return &held;
}

// Null means the refusal is already logged, so callers just return. The order of the tests
// matters: the character is checked before its seat and transform are read, and position is used
// only once find_control has returned a component.
c_scene_vehicle_component_base* c_client_request_handler::find_usable_control(const c_network_peer& sender,
                                                                              std::uint32_t vehicle_id,
                                                                              std::uint32_t body_index,
                                                                              const vx_vec3i& voxel,
                                                                              const char* what)
{
    const c_object_record* character = sender.character;
    // The server's own client (the components' interaction segments) has no character to reach
    // with; no remote peer can send as peer 0.
    const bool server_peer = sender.peer_id == 0;
    // The tick count must be above 0 for the character to pass; a count of exactly 0 already
    // refuses the request.
    if (!server_peer && (character == nullptr || character->pseudo_incapacitated_ticks <= 0))
    {
        drop_control(sender, what, "no living character");
        return nullptr;
    }
    vx_vec3d position;
    // With m_controls null nothing can be found, and the request ends in the same refusal as one
    // that names an empty voxel.
    c_scene_vehicle_component_base* component =
        m_controls != nullptr ? m_controls->find_control(vehicle_id, body_index, voxel, position) : nullptr;
    if (component == nullptr)
    {
        drop_control(sender, what, "no such component in a ready vehicle");
        return nullptr;
    }
    if (server_peer)
        return component;
    // A seat in this same vehicle replaces the distance test, so a seated player can work a
    // control at the far end of it. A seat in another vehicle gives no such pass: the distance is
    // then measured from the character's position as for someone on foot.
    const c_vehicle_attachment& seat = character->attach_state.vehicle_seat;
    const bool seated_in_vehicle = seat.is_attached && seat.vehicle_id == vehicle_id;
    if (!seated_in_vehicle && !control_within_reach(character->transform.translation(), position))
    {
        drop_control(sender, what, "out of reach");
        return nullptr;
    }
    return component;
}

// Puts the slot range check in front of find_usable_control. It applies to peer 0 as well, and it
// is what lets claimed_slot index the inventory without a check of its own.
c_scene_vehicle_component_base*
c_client_request_handler::find_slot_control(const c_network_peer& sender, std::uint32_t slot_index,
                                            std::uint32_t vehicle_id, std::uint32_t body_index,
                                            const vx_vec3i& voxel, const char* what)
{
    if (slot_index >= c_character_inventory::slot_count)
    {
        drop_control(sender, what, "a slot above 10");
        return nullptr;
    }
    return find_usable_control(sender, vehicle_id, body_index, voxel, what);
}

// A press or release needs a usable component, one that accepts a press at the given position, and
// enough relay bytes. The playlists are told after all of these, so an event that is not relayed
// for lack of bytes is not heard by the scripts either. With flag_b set the peers still get the
// event, but the playlists are left out.
void c_client_request_handler::handle_use_vehicle_button(
    c_network_peer& sender, c_client_to_server_request_use_vehicle_button& request)
{
    c_scene_vehicle_component_base* component = find_usable_control(
        sender, request.vehicle_id, request.body_index, request.voxel, "vehicle button use");
    if (component == nullptr)
    {
        return;
    }
    c_scene_vehicle_component_dynamic_base* control = component->as_dynamic_base();
    if (control == nullptr || !control->accepts_press_at(request.position))
    {
        drop_control(sender, "vehicle button use", "the component takes no press there");
        return;
    }
    // The cost is taken once per request, however many peers receive the event. A partial grant
    // counts as a refusal: 47 of the 48 bytes would still end the request here, before anything is
    // queued.
    if (m_budget.take_relay_bytes(sender, control_event_relay_bytes) < control_event_relay_bytes)
    {
        return;
    }
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_use_vehicle_button(events, sender.peer_id, request.vehicle_id, request.body_index,
                                           request.voxel, request.position, request.is_pressed,
                                           request.flag_b);
        });
    // The scripts hear the name the world gives the component, never the one the request carries.
    if (!request.flag_b)
    {
        m_addons.playlists_on_button_press(request.vehicle_id, sender.peer_id, control->get_display_name(),
                                           request.is_pressed);
    }
}

// Only a grab is checked against the world. A release goes straight to the relay without looking
// up the component, so a player can let go of a handle that is out of reach or whose vehicle is
// gone.
void c_client_request_handler::handle_attach_to_handle(c_network_peer& sender,
                                                       c_client_to_server_request_attach_to_handle& request)
{
    constexpr const char* what = "handle grab";
    // flag_a: grab (set) or release.
    if (request.flag_a)
    {
        c_scene_vehicle_component_base* component =
            find_usable_control(sender, request.vehicle_id, request.body_index, request.voxel, what);
        if (component == nullptr)
            return;
        if (component->as_handle() == nullptr)
        {
            drop_control(sender, what, "the component is no handle");
            return;
        }
        // A handle may be a connector too, and then its kind decides: 5 and 6 are refused. A
        // handle that is no connector leaves piece null and passes.
        const c_scene_vehicle_component_connector* piece = component->as_connector();
        if (piece != nullptr && (piece->kind() == 5 || piece->kind() == 6))
        {
            drop_control(sender, what, "a rail or carriage piece cannot be held");
            return;
        }
    }
    // The event is built by the relay row that belongs to the request's type, not by a queue
    // function named here. The row is tested first, so a type without one takes nothing from the
    // sender's budget.
    const c_request_relay_row* row = c_request_relays::find(request.type);
    if (row == nullptr || !m_budget.take_relayed_request(sender))
        return;
    m_session.for_each_joined_update([&](c_server_to_client_event_list& events)
                                     { row->push(events, sender.peer_id, request); });
}

namespace
{

// A manual door's state: its open flag, its lock and whether it slides; false for anything else.
bool manual_door_state(c_scene_vehicle_component_base* component, bool& is_open, bool& is_on, bool& sliding)
{
    if (component == nullptr)
        return false;
    // The sliding class is asked first, so a component that answered to both door classes would be
    // reported as sliding. The three outputs are written only when the result is true; on false
    // they keep the caller's values.
    if (const c_scene_vehicle_component_door_manual_sliding* door = component->as_door_manual_sliding())
    {
        is_open = door->is_open;
        is_on = door->is_on;
        sliding = true;
        return true;
    }
    if (const c_scene_vehicle_component_door_manual* door = component->as_door_manual())
    {
        is_open = door->is_open;
        is_on = door->is_on;
        sliding = false;
        return true;
    }
    return false;
}

} // namespace

// Tells the sender alone whether the door is open, so a refused client gets the server's state
// back instead of the one it asked for. The door is looked up again without the character and
// reach tests, because this also runs after find_usable_control has refused. Nothing is sent when
// no manual door is found there, and the answer costs relay bytes just as a relayed event does.
void c_client_request_handler::answer_manual_door(c_network_peer& sender,
                                                  const c_client_to_server_request_set_manual_door& request)
{
    if (m_controls == nullptr || sender.update_message == nullptr)
        return;
    vx_vec3d position;
    bool is_open = false;
    bool is_on = false;
    bool sliding = false;
    if (!manual_door_state(
            m_controls->find_control(request.vehicle_id, request.body_index, request.voxel, position),
            is_open, is_on, sliding))
        return;
    if (m_budget.take_relay_bytes(sender, control_event_relay_bytes) < control_event_relay_bytes)
        return;
    // The sliding flag comes from the door that was found, not from request.flag_b, since a wrong
    // flag_b may be the reason for the refusal.
    queue_event_set_manual_door(sender.update_message->events, sender.peer_id, request.vehicle_id,
                                request.body_index, request.voxel, is_open, sliding);
}

// A set flag_a asks for open, a clear one for closed, and flag_b says whether the client takes the
// door for a sliding one. Each refusal made before the budget check is followed by
// answer_manual_door. A spent budget ends the request without an answer, which would have to draw
// on the same bytes.
void c_client_request_handler::handle_set_manual_door(c_network_peer& sender,
                                                      c_client_to_server_request_set_manual_door& request)
{
    constexpr const char* what = "manual door";
    c_scene_vehicle_component_base* component =
        find_usable_control(sender, request.vehicle_id, request.body_index, request.voxel, what);
    if (component == nullptr)
    {
        answer_manual_door(sender, request);
        return;
    }
    bool is_open = false;
    bool is_on = false;
    bool sliding = false;
    // The sliding flag must name the door's own class.
    if (!manual_door_state(component, is_open, is_on, sliding) || sliding != request.flag_b)
    {
        drop_control(sender, what, "the component is no manual door of that kind");
        answer_manual_door(sender, request);
        return;
    }
    // Closing is always allowed; a locked door that is closed stays closed.
    if (request.flag_a && !manual_door_may_toggle(is_open, is_on))
    {
        drop_control(sender, what, "the door is locked");
        answer_manual_door(sender, request);
        return;
    }
    if (m_budget.take_relay_bytes(sender, control_event_relay_bytes) < control_event_relay_bytes)
        return;
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_set_manual_door(events, sender.peer_id, request.vehicle_id, request.body_index,
                                        request.voxel, request.flag_a, request.flag_b);
        });
}

void c_client_request_handler::handle_use_vehicle_inventory(
    c_network_peer& sender, c_client_to_server_request_use_vehicle_inventory& request)
{
    constexpr const char* what = "vehicle locker";
    c_scene_vehicle_component_base* component = find_slot_control(
        sender, request.slot_index, request.vehicle_id, request.body_index, request.voxel, what);
    if (component == nullptr)
        return;
    if (component->as_inventory() == nullptr)
    {
        drop_control(sender, what, "the component is no locker");
        return;
    }
    // A player's slot goes out as the server holds it.
    const c_inventory_slot* held = claimed_slot(sender, request.slot_index, request.item, what);
    if (held == nullptr)
        return;
    // Copied by value, so the event no longer depends on the pointer into the inventory. For peer
    // 0 this is a copy of the item in the request.
    const c_inventory_slot slot = *held;
    if (m_budget.take_relay_bytes(sender, control_event_relay_bytes) < control_event_relay_bytes)
        return;
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            auto event = vx_make_owned<c_server_to_client_event_use_vehicle_inventory>();
            event->peer_id = sender.peer_id;
            event->slot_index = request.slot_index;
            event->slot = slot;
            event->vehicle_id = request.vehicle_id;
            event->body_index = request.body_index;
            event->voxel = request.voxel;
            events.push_back(std::move(event));
        });
}

void c_client_request_handler::handle_reload_ammo_belt(c_network_peer& sender,
                                                       c_client_to_server_request_reload_ammo_belt& request)
{
    constexpr const char* what = "weapon reload";
    c_scene_vehicle_component_base* component = find_slot_control(
        sender, request.slot_index, request.vehicle_id, request.body_index, request.voxel, what);
    if (component == nullptr)
        return;
    c_scene_vehicle_component_weapon* weapon = component->as_weapon();
    // Being a weapon is not enough: can_interact must hold too. Both are settled before the item
    // is compared, so a wrong target is logged as such even when the claimed item is wrong as
    // well.
    if (weapon == nullptr || !weapon->can_interact())
    {
        drop_control(sender, what, "the component takes no rounds by hand");
        return;
    }
    if (claimed_slot(sender, request.slot_index, request.item, what) == nullptr)
        return;
    if (m_budget.take_relay_bytes(sender, control_event_relay_bytes) < control_event_relay_bytes)
        return;
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_reload_ammo_belt(events, sender.peer_id, request.vehicle_id, request.body_index,
                                         request.voxel, request.slot_index, request.item, request.flag);
        });
}

void c_client_request_handler::handle_load_coal(c_network_peer& sender,
                                                c_client_to_server_request_load_coal& request)
{
    constexpr const char* what = "ore hand-loading";
    c_scene_vehicle_component_base* component = find_slot_control(
        sender, request.slot_index, request.vehicle_id, request.body_index, request.voxel, what);
    if (component == nullptr)
        return;
    c_scene_vehicle_component_steam* part = component->as_steam();
    if (part == nullptr || !part->can_interact_at())
    {
        drop_control(sender, what, "the component takes no ore by hand");
        return;
    }
    if (claimed_slot(sender, request.slot_index, request.item, what) == nullptr)
        return;
    // For the ore item, uses holds the type of ore and not an amount, so it has to be an index
    // from 0 to 11. Ore with uses 12 is dropped, while another item with uses 12 goes on. The test
    // also covers peer 0, whose claim claimed_slot passes without comparing it.
    const bool ore_type_known =
        request.item.uses >= 0 && request.item.uses < c_scene_vehicle_component_steam::ore_type_count;
    if (request.item.item == c_scene_vehicle_component_steam::ore_item && !ore_type_known)
    {
        drop_control(sender, what, "its ore type is outside 0 to 11");
        return;
    }
    if (m_budget.take_relay_bytes(sender, control_event_relay_bytes) < control_event_relay_bytes)
        return;
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_load_coal(events, sender.peer_id, request.vehicle_id, request.body_index,
                                  request.voxel, request.slot_index, request.item, request.flag);
        });
}

// Channel and value are tested before the lookup, so a bad one is dropped whatever component it
// names. The finite test turns away NaN and both infinities, which would otherwise go out to the
// joined peers in the event.
void c_client_request_handler::handle_set_vehicle_keypad_input(
    c_network_peer& sender, c_client_to_server_request_set_vehicle_button_float_input& request)
{
    if (request.index > 1 || !std::isfinite(request.value))
    {
        drop_control(sender, "keypad value", "a channel other than 0 and 1 or a value that is not finite");
        return;
    }
    c_scene_vehicle_component_base* component =
        find_usable_control(sender, request.vehicle_id, request.body_index, request.voxel, "keypad value");
    if (component == nullptr)
    {
        return;
    }
    c_scene_vehicle_component_button* button = component->as_button();
    if (button == nullptr || !button->is_keypad())
    {
        drop_control(sender, "keypad value", "the component is no keypad");
        return;
    }
    if (m_budget.take_relay_bytes(sender, control_event_relay_bytes) < control_event_relay_bytes)
    {
        return;
    }
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_set_vehicle_button_float_input(events, sender.peer_id, request.vehicle_id,
                                                       request.body_index, request.voxel, request.value,
                                                       request.index);
        });
}

// An axis names no component, so there is no lookup and no reach test. Index 7 passes and 8 is
// dropped; what passes goes on through the shared relay.
void c_client_request_handler::handle_set_input_axis(c_network_peer& sender,
                                                     c_client_to_server_request_set_input_axis& request)
{
    if (request.axis_index >= input_axis_count || !std::isfinite(request.value))
    {
        drop_control(sender, "input axis", "an axis above 7 or a value that is not finite");
        return;
    }
    c_request_relays::relay(*this, sender, request);
}
