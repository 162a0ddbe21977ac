/*
 * Turns a client's request into the event its peers receive. A constant table gives, per request
 * type, the event, the id it leads with, the recipients, the checks and the function that queues
 * it; relay finds the row, runs the checks, spends the relay budget and queues the event for the
 * joined peers. Repairs pass a stricter check before relay, and item slots leave it for a path
 * that changes the server's record. Character pickups and fast travel stand outside the table.
 * Checks return null or a reason for drop_request, and several exempt peer 0, the server's own
 * client.
 */
#include "server/requests/c_request_relays.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/math/vx_vec.h"
#include "engine/platform/time.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "server/requests/c_client_request_handler.h"
#include "server/requests/item_slot_sync.h"
#include "server/requests/player_reach.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_detach_ops.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

namespace
{

using event_list = c_server_to_client_event_list;
using request_base = c_client_to_server_request;

// An unchecked downcast: it is right only when the request's type number belongs to Request. relay
// picks the row by that number, so a row's functions must name the request class of the row's own
// type.
template <typename Request>
const Request& as(const request_base& request)
{
    return static_cast<const Request&>(request);
}

// Narrows the lead back to a peer id, for rows that lead with the sender. A character id may need
// all 32 bits, so rows that lead with the character pass the lead on whole.
std::uint16_t peer_of(std::uint32_t lead)
{
    return static_cast<std::uint16_t>(lead);
}

// False for infinities and for NaN, which would otherwise spread through the arithmetic of each
// receiver.
bool relay_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool relay_finite(const vx_vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The movement block of request 99: four floats in two 64-bit words.
std::array<vx_vec2, 2> movement_pairs(const std::array<std::uint64_t, 2>& words)
{
    // Copies the bits without converting them, which needs vx_vec2 to be exactly 64 bits.
    // check_move and the push of request 99 both decode here, so the values tested are the values
    // sent.
    return {std::bit_cast<vx_vec2>(words[0]), std::bit_cast<vx_vec2>(words[1])};
}

// ---- checks: null passes, otherwise the reason for the drop

const char* check_input(const c_network_peer&, const request_base& request)
{
    const c_character_input_state& input = as<c_client_to_server_request_set_input>(request).input;
    // One bad axis drops the whole request; values are not replaced or clamped.
    const bool axes =
        std::all_of(input.axes.begin(), input.axes.end(), [](float v) { return std::isfinite(v); });
    return axes && relay_finite(input.move) && relay_finite(input.look) ? nullptr
                                                                        : "an input value that is not finite";
}

const char* check_move(const c_network_peer&, const request_base& request)
{
    const auto pairs = movement_pairs(as<c_client_to_server_request_set_input_move>(request).movement);
    return relay_finite(pairs[0]) && relay_finite(pairs[1]) ? nullptr : "a movement value that is not finite";
}

const char* check_teleport(const c_network_peer&, const request_base& request)
{
    return relay_finite(as<c_client_to_server_request_teleport>(request).position)
               ? nullptr
               : "a position that is not finite";
}

// The acting character a request names must be the sender's own.
const char* check_own_character(const c_network_peer& sender, std::uint32_t character_id)
{
    // A sender without a character fails for whatever id it names.
    return sender.character != nullptr && sender.character->id == character_id
               ? nullptr
               : "it names a character other than the sender's own";
}

// The character a seat or ladder request seats, unseats, puts on or takes off a ladder must be the
// sender's own or the one its character carries. The server's own client acts for any (scripts
// seat characters through it).
const char* check_own_or_carried_character(const c_network_peer& sender, std::uint32_t character_id)
{
    // Comes before the character test, so the server's own client passes even when it has no
    // character.
    if (sender.peer_id == 0)
        return nullptr;
    const c_object_record* own = sender.character;
    if (own == nullptr)
        return "the sender has no character";
    if (own->id == character_id)
        return nullptr;
    const c_object_attachment& carried = own->attach_state.carrying_object;
    // The attachment counts only while is_attached is set, so an id left in the record does not
    // help. A sender whose character 40 carries 52 may name 40 or 52 but not 60; after putting 52
    // down, only 40.
    return carried.is_attached && carried.scene_object_id == character_id
               ? nullptr
               : "it names a character neither the sender's own nor carried by it";
}

// Requests 12 to 15 name the character they act for first.
template <typename Request>
const char* check_acting_character(const c_network_peer& sender, const request_base& request)
{
    // In these requests vehicle_id holds the id of the acting character, not of a vehicle.
    return check_own_or_carried_character(sender, as<Request>(request).vehicle_id);
}

// The carried character a seat or ladder request names may not be another player's: only its own
// player or the server moves it.
template <typename Request>
const char* check_acting_in_world(const c_scene& world, const c_network_peer& sender,
                                  const request_base& request)
{
    // Runs after check_own_or_carried_character. If character 40 carries 52 and 52 is a player's,
    // that check lets 52 pass and this one refuses it; a carried character that is not a player's
    // passes both.
    const std::uint32_t acting = as<Request>(request).vehicle_id;
    // The sender's own character is a player character too, so it has to pass before the record is
    // looked at.
    if (sender.peer_id == 0 || (sender.character != nullptr && sender.character->id == acting))
        return nullptr;
    const c_object_record* carried = world.objects.find_record(acting);
    // An id without a record passes here, since nothing shows that it belongs to a player.
    return carried != nullptr && is_player_character(*carried) ? "it names another player's character"
                                                               : nullptr;
}

// 12: besides the acting character, a player's seat must be free (the server's own client seats
// for the scripts, which place characters as they choose).
const char* check_seat_in_world(const c_scene& world, const c_network_peer& sender,
                                const request_base& request)
{
    // The acting character is tested first, so a request that fails both tests is reported for the
    // character and not for the seat.
    if (const char* reason = check_acting_in_world<c_client_to_server_request_attach_character_to_seat>(
            world, sender, request))
        return reason;
    if (sender.peer_id == 0)
        return nullptr;
    const auto& seat = as<c_client_to_server_request_attach_character_to_seat>(request);
    // player_seat_request builds its place from the same fields, so the world and the recent
    // claims are asked about the same seat.
    const c_vehicle_attachment place{seat.body_index, seat.seat_value, seat.voxel, true};
    return seat_occupant(world, place, seat.vehicle_id) != nullptr ? "the seat is occupied" : nullptr;
}

// The seat a player's request 12 names, and the character it seats.
std::optional<std::pair<c_vehicle_attachment, std::uint32_t>>
player_seat_request(const c_network_peer& sender, const request_base& request)
{
    // relay calls this for requests of other types as well, so the type must be tested before the
    // cast below. Peer 0 gets no value, so its seatings are neither held up by recent claims nor
    // recorded as one.
    if (sender.peer_id == 0 || request.type != c_client_to_server_request_attach_character_to_seat::kind_id)
        return std::nullopt;
    const auto& seat = as<c_client_to_server_request_attach_character_to_seat>(request);
    return std::pair{c_vehicle_attachment{seat.body_index, seat.seat_value, seat.voxel, true},
                     seat.vehicle_id};
}

// A record the sender's character acts on must lie within its reach.
const char* check_record_in_reach(const c_scene& world, const c_network_peer& sender, std::uint32_t id)
{
    // Without a character there is nothing to measure from, so such a sender passes here.
    if (sender.peer_id == 0 || sender.character == nullptr)
        return nullptr;
    const c_object_record* target = world.objects.find_record(id);
    // A target without a record passes too. A caller that needs the target to exist must test that
    // itself, as check_pickup_in_world does through live_movable.
    return target != nullptr && !within_player_reach(*sender.character, *target)
               ? "its target is out of reach"
               : nullptr;
}

// The movable object of a live record; null for any other record.
const c_scene_object_movable* live_movable(const c_object_record* record)
{
    // Takes null as well, so a failed record lookup can be handed in directly.
    return record != nullptr && record->live_object ? record->live_object->as_movable() : nullptr;
}

// 6 from a player: only what acts is relayed. A put-down needs something carried; a pick-up a free
// movable object within reach while the character carries nothing.
const char* check_pickup_in_world(const c_scene& world, const c_network_peer& sender,
                                  const request_base& request)
{
    const auto& pickup = as<c_client_to_server_request_pickup_movable_object>(request);
    if (sender.peer_id == 0 || sender.character == nullptr)
        return nullptr;
    const bool carrying = sender.character->attach_state.carrying_object.is_attached;
    // For a put-down the object id is not looked at; it is enough that the character carries
    // something.
    if (!pickup.is_pickup)
        return carrying ? nullptr : "its character carries nothing to put down";
    // Asked before the other pick-up tests, so an object that is both far away and held is
    // reported as out of reach.
    if (const char* reason = check_record_in_reach(world, sender, pickup.object_id))
        return reason;
    if (carrying)
        return "its character already carries something";
    // An object without a record got past the reach test above and is refused here.
    const c_scene_object_movable* movable = live_movable(world.objects.find_record(pickup.object_id));
    if (movable == nullptr)
        return "its object is no movable object in the world";
    // A holding character, a holding creature and an attach constraint each make the object
    // unavailable, so all three must be null.
    if (movable->holder_character != nullptr || movable->holder_creature != nullptr ||
        movable->attach_constraint != nullptr)
        return "its object is held or stuck";
    return nullptr;
}

// 8 from a player: a throw starts only with a movable object carried.
const char* check_throw_in_world(const c_scene& world, const c_network_peer& sender,
                                 const request_base& request)
{
    // Ending a throw passes whatever is carried, so a character that has lost its object can still
    // leave the throwing state.
    if (!as<c_client_to_server_request_set_throwing>(request).is_throwing || sender.peer_id == 0 ||
        sender.character == nullptr)
        return nullptr;
    const c_object_attachment& carried = sender.character->attach_state.carrying_object;
    // The carried record must also have a live movable object. A carried character whose live
    // object is no movable does not count as something to throw.
    return carried.is_attached && live_movable(world.objects.find_record(carried.scene_object_id)) != nullptr
               ? nullptr
               : "its character carries nothing to throw";
}

// 18: the character followed lies within reach.
const char* check_follow_in_world(const c_scene& world, const c_network_peer& sender,
                                  const request_base& request)
{
    const auto& follow = as<c_client_to_server_request_character_follow_character>(request);
    // A target id of 0 skips the reach test and passes.
    return follow.target_id != 0 ? check_record_in_reach(world, sender, follow.target_id) : nullptr;
}

const char* check_pickup(const c_network_peer& sender, const request_base& request)
{
    // Pickups by creatures name a character that is not the sender's; relay leaves this check out
    // for them by asking is_creature_pickup first.
    return check_own_character(sender,
                               as<c_client_to_server_request_pickup_movable_object>(request).character_id);
}

// 6 from the server's own client naming a live creature record: a creature ends its fetch.
bool is_creature_pickup(const c_client_request_handler& handler, const c_network_peer& sender,
                        const request_base& request)
{
    // relay asks this about any row that has a sender check, so the type must be settled before
    // the casts below.
    if (request.type != c_client_to_server_request_pickup_movable_object::kind_id || sender.peer_id != 0)
        return false;
    const c_scene* world = handler.world();
    const c_object_record* carrier =
        world != nullptr ? world->objects.find_record(
                               as<c_client_to_server_request_pickup_movable_object>(request).character_id)
                         : nullptr;
    // A missing world or record gives a null carrier and so false, and the request then has to
    // pass the ordinary own-character check.
    return carrier != nullptr && carrier->type == dynamic_object_type_creature && carrier->state == 4 &&
           carrier->live_object;
}

const char* check_follow(const c_network_peer& sender, const request_base& request)
{
    return check_own_character(
        sender, as<c_client_to_server_request_character_follow_character>(request).character_id);
}

// Slot 10 passes and 11 is refused. The reason spells out the number, so it must change together
// with relay_slot_index_max.
const char* check_slot(std::uint32_t slot_index)
{
    return slot_index <= relay_slot_index_max ? nullptr : "a slot above 10";
}

const char* check_slot_and_item(std::uint32_t slot_index, const c_inventory_slot& item)
{
    // The slot is tested first, so a request with a bad slot and a bad item is reported for the
    // slot.
    if (const char* reason = check_slot(slot_index))
        return reason;
    return inventory_item_is_valid(item.item) ? nullptr : "an item type outside the item table";
}

const char* check_sync_slot(const c_network_peer&, const request_base& request)
{
    const auto& sync = as<c_client_to_server_request_sync_item_slot>(request);
    // Tests only that the values are in range. Whether the sender may have that item is decided
    // later, by item_slot_sync_check in sync_item_slot.
    return check_slot_and_item(sync.slot_index, sync.item);
}

const char* check_active_slot(const c_network_peer&, const request_base& request)
{
    return check_slot(as<c_client_to_server_request_set_active_inventory_slot>(request).slot_index);
}

const char* check_equipment_use(const c_network_peer&, const request_base& request)
{
    const auto& use = as<c_client_to_server_request_on_use_inventory_equipment>(request);
    return check_slot_and_item(use.slot_index, use.item);
}

const char* check_equipment_sound(const c_network_peer&, const request_base& request)
{
    // The name is copied into an event for each receiver, so its length must be bounded before the
    // relay. A name of 128 bytes passes and one of 129 is refused; the reason's number must follow
    // equipment_sound_name_limit.
    return as<c_client_to_server_request_play_equipment_sfx>(request).sound_name.length() <=
                   equipment_sound_name_limit
               ? nullptr
               : "a sound name over 128 bytes";
}

// ---- the pushes of rows whose event has no push operation of its own

void push_attach_to_ladder(event_list& events, std::uint32_t lead, const request_base& request)
{
    const auto& ladder = as<c_client_to_server_request_attach_to_ladder>(request);
    // The push runs once per receiver, and the list takes ownership of the event, so each peer's
    // list gets an object of its own.
    auto event = vx_make_owned<c_server_to_client_event_attach_character_to_ladder>();
    event->peer_id = peer_of(lead);
    event->vehicle_id = ladder.vehicle_id;
    event->body_index = ladder.body_index;
    event->value_a = vx_x32::of(ladder.value_a);
    event->position = ladder.position;
    event->value_b = static_cast<std::int32_t>(ladder.value_b);
    events.push_back(std::move(event));
}

void push_attach_to_handle(event_list& events, std::uint32_t lead, const request_base& request)
{
    const auto& handle = as<c_client_to_server_request_attach_to_handle>(request);
    auto event = vx_make_owned<c_server_to_client_event_attach_to_handle>();
    event->peer_id = peer_of(lead);
    event->vehicle_id = handle.vehicle_id;
    event->body_index = handle.body_index;
    event->voxel = handle.voxel;
    // The request's three flags in wire order fill the event's in wire order.
    event->flag_2 = handle.flag_a;
    // The names do not match in order: flag_a goes to flag_2, flag_b to flag_3 and flag_c to
    // flag_1. Pairing them by name would exchange their meanings for the receivers.
    event->flag_3 = handle.flag_b;
    event->flag_1 = handle.flag_c;
    events.push_back(std::move(event));
}

void push_use_vehicle_inventory(event_list& events, std::uint32_t lead, const request_base& request)
{
    const auto& use = as<c_client_to_server_request_use_vehicle_inventory>(request);
    auto event = vx_make_owned<c_server_to_client_event_use_vehicle_inventory>();
    event->peer_id = peer_of(lead);
    event->slot_index = use.slot_index;
    event->slot = use.item;
    event->vehicle_id = use.vehicle_id;
    event->body_index = use.body_index;
    event->voxel = use.voxel;
    events.push_back(std::move(event));
}

// Serves requests that share these six fields, with the queue function passed in. A push function
// with another argument order would still compile where the types convert, so compare the order
// when adding one.
template <typename Request, typename Push>
void push_vehicle_slot_use(Push push, event_list& events, std::uint32_t lead, const request_base& request)
{
    const auto& use = as<Request>(request);
    push(events, peer_of(lead), use.vehicle_id, use.body_index, use.voxel, use.slot_index, use.item,
         use.flag);
}

using relay_lead = e_relay_lead;
using relay_to = e_relay_recipients;

// A row holds the request type, event kind, lead, recipients, sender check, push and, where given,
// the world check; relay skips a check that is null. The lambdas capture nothing, so they can be
// stored in a constant table. find returns the first match, so a type may have only one row.
constexpr std::array relay_rows{
    c_request_relay_row{
        1, c_server_to_client_event_set_input::kind_id, relay_lead::sender, relay_to::every_peer, check_input,
        [](event_list& e, std::uint32_t l, const request_base& r)
        { queue_event_set_input(e, peer_of(l), as<c_client_to_server_request_set_input>(r).input); }},
    c_request_relay_row{5, c_server_to_client_event_use_interactable::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            const auto& use = as<c_client_to_server_request_use_interactable>(r);
                            queue_event_use_interactable(e, peer_of(l), use.object_id, use.state);
                        }},
    c_request_relay_row{6, c_server_to_client_event_pickup_movable_object::kind_id, relay_lead::none,
                        relay_to::every_peer, check_pickup,
                        [](event_list& e, std::uint32_t, const request_base& r)
                        {
                            // The lead is unused: the event names the acting character itself,
                            // which check_pickup has matched to the sender unless a creature acts.
                            const auto& pickup = as<c_client_to_server_request_pickup_movable_object>(r);
                            queue_event_pickup_movable_object(e, pickup.character_id, pickup.object_id,
                                                              pickup.is_pickup, pickup.position);
                        },
                        check_pickup_in_world},
    c_request_relay_row{8, c_server_to_client_event_set_throwing::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r) {
                            queue_event_set_throwing(
                                e, peer_of(l), as<c_client_to_server_request_set_throwing>(r).is_throwing);
                        },
                        check_throw_in_world},
    c_request_relay_row{9, c_server_to_client_event_repair_vehicle::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            const auto& repair = as<c_client_to_server_request_repair_vehicle>(r);
                            queue_event_repair_vehicle(e, peer_of(l), repair.vehicle_id, repair.body_index,
                                                       repair.voxel, repair.position, repair.value);
                        }},
    c_request_relay_row{
        12, c_server_to_client_event_attach_character_to_seat::kind_id, relay_lead::sender,
        relay_to::every_peer, check_acting_character<c_client_to_server_request_attach_character_to_seat>,
        [](event_list& e, std::uint32_t l, const request_base& r)
        {
            // seat.vehicle_id is the character to be seated; the vehicle is found through the body
            // index.
            const auto& seat = as<c_client_to_server_request_attach_character_to_seat>(r);
            queue_event_attach_character_to_seat(e, peer_of(l), seat.vehicle_id, seat.body_index,
                                                 vx_x32::of(seat.seat_value), seat.voxel);
        },
        check_seat_in_world},
    c_request_relay_row{
        13, c_server_to_client_event_detach_character_from_seat::kind_id, relay_lead::sender,
        relay_to::every_peer, check_acting_character<c_client_to_server_request_detach_character_from_seat>,
        [](event_list& e, std::uint32_t l, const request_base& r)
        {
            queue_event_detach_character_from_seat(
                e, peer_of(l), as<c_client_to_server_request_detach_character_from_seat>(r).vehicle_id);
        },
        check_acting_in_world<c_client_to_server_request_detach_character_from_seat>},
    c_request_relay_row{
        14, c_server_to_client_event_attach_character_to_ladder::kind_id, relay_lead::sender,
        relay_to::every_peer, check_acting_character<c_client_to_server_request_attach_to_ladder>,
        push_attach_to_ladder, check_acting_in_world<c_client_to_server_request_attach_to_ladder>},
    c_request_relay_row{
        15, c_server_to_client_event_detach_character_from_ladder::kind_id, relay_lead::sender,
        relay_to::every_peer, check_acting_character<c_client_to_server_request_detach_from_ladder>,
        [](event_list& e, std::uint32_t l, const request_base& r)
        {
            const auto& ladder = as<c_client_to_server_request_detach_from_ladder>(r);
            queue_event_detach_character_from_ladder(e, peer_of(l), ladder.vehicle_id, ladder.position);
        },
        check_acting_in_world<c_client_to_server_request_detach_from_ladder>},
    c_request_relay_row{16, c_server_to_client_event_attach_to_handle::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr, push_attach_to_handle},
    c_request_relay_row{18, c_server_to_client_event_character_follow_character::kind_id, relay_lead::sender,
                        relay_to::every_peer, check_follow,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            const auto& follow = as<c_client_to_server_request_character_follow_character>(r);
                            queue_event_character_follow_character(e, peer_of(l), follow.character_id,
                                                                   follow.target_id);
                        },
                        check_follow_in_world},
    c_request_relay_row{22, c_server_to_client_event_teleport_player::kind_id, relay_lead::sender,
                        relay_to::every_peer, check_teleport,
                        [](event_list& e, std::uint32_t l, const request_base& r) {
                            // The last argument is fixed at false here, while fast_travel passes
                            // the request's own flag in that place.
                            queue_event_teleport_player(
                                e, peer_of(l), as<c_client_to_server_request_teleport>(r).position, false);
                        }},
    c_request_relay_row{43, c_server_to_client_event_play_emote_index::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            queue_event_play_emote_index(
                                e, peer_of(l),
                                as<c_client_to_server_request_play_emote_index>(r).emote_index);
                        }},
    c_request_relay_row{51, c_server_to_client_event_use_vehicle_inventory::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr, push_use_vehicle_inventory},
    c_request_relay_row{66, c_server_to_client_event_set_parachute_open::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            queue_event_set_parachute_open(
                                e, peer_of(l), as<c_client_to_server_request_set_parachute_open>(r).is_open);
                        }},
    c_request_relay_row{74, c_server_to_client_event_set_inventory_item::kind_id, relay_lead::character,
                        relay_to::every_peer, check_sync_slot,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            const auto& sync = as<c_client_to_server_request_sync_item_slot>(r);
                            queue_event_set_inventory_item(e, l, sync.slot_index, sync.item, false);
                        }},
    c_request_relay_row{77, c_server_to_client_event_set_active_inventory_slot::kind_id,
                        relay_lead::character, relay_to::all_but_sender, check_active_slot,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            // The lead is a character id and is passed on whole, without peer_of,
                            // as in the other rows that lead with the character.
                            queue_event_set_active_inventory_slot(
                                e, l, as<c_client_to_server_request_set_active_inventory_slot>(r).slot_index);
                        }},
    c_request_relay_row{78, c_server_to_client_event_on_use_inventory_equipment::kind_id,
                        relay_lead::character, relay_to::all_but_sender, check_equipment_use,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            const auto& use = as<c_client_to_server_request_on_use_inventory_equipment>(r);
                            queue_event_on_use_inventory_equipment(e, l, use.slot_index, use.item,
                                                                   use.position);
                        }},
    c_request_relay_row{79, c_server_to_client_event_play_equipment_sfx::kind_id, relay_lead::character,
                        relay_to::every_peer, check_equipment_sound,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            const auto& sound = as<c_client_to_server_request_play_equipment_sfx>(r);
                            // The name is copied for each receiver, because the one request serves
                            // the whole loop in relay.
                            queue_event_play_equipment_sfx(e, l, sound.item_type, vx_string(sound.sound_name),
                                                           sound.flag, sound.value_a, sound.value_b);
                        }},
    c_request_relay_row{80, c_server_to_client_event_use_rope_hook::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r) {
                            push_vehicle_slot_use<c_client_to_server_request_use_rope_hook>(
                                queue_event_use_rope_hook, e, l, r);
                        }},
    // 81's checks (reach, interaction, the held item) are c_client_request_handler's, which
    // pushes the event itself.
    c_request_relay_row{81, c_server_to_client_event_reload_ammo_belt::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            push_vehicle_slot_use<c_client_to_server_request_reload_ammo_belt>(
                                queue_event_reload_ammo_belt, e, l, r);
                        }},
    // 82's checks (reach, hand-loading, the held item) are c_client_request_handler's too.
    c_request_relay_row{
        82, c_server_to_client_event_load_coal::kind_id, relay_lead::sender, relay_to::every_peer, nullptr,
        [](event_list& e, std::uint32_t l, const request_base& r)
        { push_vehicle_slot_use<c_client_to_server_request_load_coal>(queue_event_load_coal, e, l, r); }},
    c_request_relay_row{83, c_server_to_client_event_set_manual_door::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            const auto& door = as<c_client_to_server_request_set_manual_door>(r);
                            queue_event_set_manual_door(e, peer_of(l), door.vehicle_id, door.body_index,
                                                        door.voxel, door.flag_a, door.flag_b);
                        }},
    c_request_relay_row{95, c_server_to_client_event_reload_handheld_equipment::kind_id, relay_lead::none,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t, const request_base& r)
                        {
                            const auto& reload = as<c_client_to_server_request_reload_handheld_equipment>(r);
                            queue_event_reload_handheld_equipment(e, reload.value_a, reload.value_b);
                        }},
    c_request_relay_row{97, c_server_to_client_event_set_input_buttons::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            queue_event_set_input_buttons(
                                e, peer_of(l), as<c_client_to_server_request_set_input_buttons>(r).buttons);
                        }},
    // The axis and value are checked where the request arrives (c_client_request_handler).
    c_request_relay_row{98, c_server_to_client_event_set_input_axis::kind_id, relay_lead::sender,
                        relay_to::every_peer, nullptr,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            const auto& axis = as<c_client_to_server_request_set_input_axis>(r);
                            queue_event_set_input_axis(e, peer_of(l), axis.axis_index, axis.value);
                        }},
    c_request_relay_row{99, c_server_to_client_event_set_input_move::kind_id, relay_lead::sender,
                        relay_to::every_peer, check_move,
                        [](event_list& e, std::uint32_t l, const request_base& r)
                        {
                            // Decodes the two words again, since the check hands nothing on to the
                            // push.
                            const auto pairs =
                                movement_pairs(as<c_client_to_server_request_set_input_move>(r).movement);
                            queue_event_set_input_move(e, peer_of(l), pairs[0], pairs[1]);
                        }},
};

// Why a player's repair is not relayed, or null: a welding torch (the underwater one, or the other
// out of water) in the active slot of the server's record, in use and with charge; a component at
// the named voxel within repair_reach of the character; within the sender's repair window.
const char* check_repair(c_client_request_handler& handler, c_network_peer& sender,
                         const c_client_to_server_request_repair_vehicle& request)
{
    // Reads the item, water and position from the server's own record, so the request supplies
    // only which component is to be repaired.
    const c_object_record* record = sender.character;
    if (record == nullptr)
        return "no character";
    const c_inventory_slot& slot =
        record->inventory_data.get_slot(record->inventory_data.get_active_index(false));
    const auto* character = dynamic_cast<const c_scene_object_character*>(record->live_object.get());
    // A record without a live character counts as out of water, because dynamic_cast of a null
    // pointer gives null.
    const bool in_water = character != nullptr && character->submersion > 0.0f;
    // The underwater torch passes in and out of water, the other one only at a submersion of 0: at
    // 0.2 it is refused.
    const bool torch =
        slot.item == repair_item_underwater_torch || (slot.item == repair_item_torch && !in_water);
    // Written as a negated comparison so that a charge that is not a number is refused as well.
    if (!torch || !slot.is_active || !(slot.oxygen > 0.0f))
        return "no welding torch in use with charge";
    vx_vec3d position;
    c_vehicle_control_access* controls = handler.vehicle_controls();
    // A missing vehicle access is treated like a missing component. The call also fills in
    // position, which the distance below needs.
    if (controls == nullptr ||
        !controls->find_component_position(request.vehicle_id, request.body_index, request.voxel, position))
        return "no such component in a ready vehicle";
    const double distance_squared = vx_vec3d_distance_squared(record->position(), position);
    // Compares squares, which saves a square root; the negated form also refuses a distance that
    // is not a number.
    if (!(distance_squared <= repair_reach * repair_reach))
        return "out of reach";
    // Asked last, so a repair refused for one of the reasons above does not reach the sender's
    // repair window.
    if (!sender.repairs.take(handler.session().network_tick))
        return "over its repairs for the second";
    return nullptr;
}

} // namespace

// The span points at the constant table, so it stays valid for as long as the program runs.
std::span<const c_request_relay_row> c_request_relays::rows()
{
    return relay_rows;
}

// Returns null for a type without a row, which callers must test.
const c_request_relay_row* c_request_relays::find(std::uint32_t request_type)
{
    const auto* found =
        std::find_if(relay_rows.begin(), relay_rows.end(),
                     [&](const c_request_relay_row& row) { return row.request_type == request_type; });
    return found != relay_rows.end() ? found : nullptr;
}

// The order matters: cheap checks on the sender come first, then the world, then recent seat
// claims, and the budget is spent once all of them have passed.
void c_request_relays::relay(c_client_request_handler& handler, c_network_peer& sender,
                             c_client_to_server_request& request)
{
    const c_request_relay_row* row = find(request.type);
    // A type without a row is ignored quietly and is not reported as a drop.
    if (row == nullptr)
        return;
    // Also keeps the lead below from reading the id of a null character. The request ends without
    // a report.
    if (row->lead == e_relay_lead::character && sender.character == nullptr)
        return;
    // A creature's pickup by the server's own client is excused from the sender check only; the
    // world check below still runs.
    if (row->check != nullptr && !is_creature_pickup(handler, sender, request))
    {
        if (const char* reason = row->check(sender, request))
        {
            handler.drop_request(sender, "a relayed request", reason);
            return;
        }
    }
    // Without a world the world check is skipped and the request goes on.
    if (const c_scene* world = handler.world(); row->world_check != nullptr && world != nullptr)
    {
        if (const char* reason = row->world_check(*world, sender, request))
        {
            handler.drop_request(sender, "a relayed request", reason);
            return;
        }
    }
    // A seat given in the last ticks is taken, though the world has not seated its character yet.
    const auto seat = player_seat_request(sender, request);
    const std::uint64_t tick = handler.session().network_tick;
    // Two players may ask for one free seat in the same tick. The world shows it empty to both,
    // but the first request has left a claim, so the second, for another character, is refused
    // here.
    if (seat && handler.recent_seats().taken_by_other(seat->first, seat->second, tick))
    {
        handler.drop_request(sender, "a relayed request", "the seat is occupied");
        return;
    }
    // Dropped requests do not reach this line and so cost no budget. The budget writes its own log
    // line, so drop_request is not called.
    if (!handler.budget().take_relayed_request(sender))
        return;
    // Claimed only after the budget has granted the request; otherwise a request that no peer
    // hears of would still keep others out of the seat.
    if (seat)
        handler.recent_seats().claim(seat->first, seat->second, tick);
    // Leaves before the push loop, so peers receive the slots the server has settled on and not
    // the request's own contents.
    if (row->request_type == c_client_to_server_request_sync_item_slot::kind_id)
    {
        sync_item_slot(handler, sender, as<c_client_to_server_request_sync_item_slot>(request));
        return;
    }
    // For rows with no lead this is the sender's peer id too, and their push functions ignore it.
    const std::uint32_t lead = row->lead == e_relay_lead::character ? sender.character->id : sender.peer_id;
    // An equipment sound counts against each receiver's sound budget.
    const bool sound = row->request_type == c_client_to_server_request_play_equipment_sfx::kind_id;
    // The cost of a sound is a fixed part plus the length of its name, so a longer name uses up
    // more of a receiver's budget.
    const std::uint32_t sound_bytes =
        sound ? fanout_equipment_sound_bytes +
                    as<c_client_to_server_request_play_equipment_sfx>(request).sound_name.length()
              : 0;
    // The clock is read for sounds only. Nanoseconds become milliseconds: 2,500,000,000 gives
    // 2500.
    const std::uint64_t now_ms = sound ? platform::monotonic_ns() / 1'000'000u : 0;
    for (c_network_peer* peer : handler.session().joined())
    {
        // Peers without an update message have no list to add to. This test precedes the sound
        // budget, so a peer that is skipped is not charged for the sound.
        if (peer->update_message == nullptr ||
            (row->recipients == e_relay_recipients::all_but_sender && peer->peer_id == sender.peer_id))
            continue;
        // A refusal leaves out this one receiver; the others may still hear the sound.
        if (sound && !handler.fanout().take(sender, peer->peer_id, sound_bytes, now_ms))
            continue;
        row->push(peer->update_message->events, lead, request);
    }
}

void c_request_relays::repair_vehicle(c_client_request_handler& handler, c_network_peer& sender,
                                      c_client_to_server_request_repair_vehicle& request)
{
    // The server's own client repairs for the components' interaction segments.
    if (sender.peer_id != 0)
    {
        // Row 9 of the table has no checks of its own, so a player's repair must come in through
        // here and not straight through relay.
        if (const char* reason = check_repair(handler, sender, request))
        {
            handler.drop_request(sender, "a repair", reason);
            return;
        }
    }
    // Repairs by peer 0 go this way too and count against its relayed requests.
    relay(handler, sender, request);
}

void c_request_relays::sync_item_slot(c_client_request_handler& handler, c_network_peer& sender,
                                      const c_client_to_server_request_sync_item_slot& request)
{
    c_object_record* character = sender.character;
    if (character == nullptr)
        return;
    // Compares the reported slot with the server's inventory and the sender's slot history at the
    // current network tick, taking the infinite ammo setting into account.
    const item_slot_sync_result result =
        item_slot_sync_check(character->inventory_data, sender.item_slots, handler.session().network_tick,
                             request.slot_index, request.item, handler.settings().infinite_ammo);
    // The flag is set at the first report and not cleared here, so a client that keeps sending
    // refused slots does not fill the log.
    if (result.verdict != e_item_slot_verdict::accepted && !sender.item_slots.reported)
    {
        sender.item_slots.reported = true;
        handler.report_item_slot(sender, result.reason);
    }
    // Does not look at the verdict: the slots listed by changed() are stored and sent even after a
    // refusal, and an empty list sends nothing.
    for (const item_slot_change& change : result.changed())
    {
        character->set_inventory_slot(change.index, change.slot);
        // The record is updated first, and the event repeats the same slot, so the server and its
        // peers agree. The sender is among the joined peers and hears the settled contents as
        // well.
        handler.session().for_each_joined_update(
            [&](c_server_to_client_event_list& events)
            { queue_event_set_inventory_item(events, character->id, change.index, change.slot, false); });
    }
}

void c_request_relays::attach_character_to_character(
    c_client_request_handler& handler, c_network_peer& sender,
    const c_client_to_server_request_attach_character_to_character& request)
{
    // Passing also proves that sender.character is not null, which the carry check below relies
    // on. Peer 0 is not exempt here.
    if (const char* reason = check_own_character(sender, request.character_id))
    {
        handler.drop_request(sender, "a character pickup", reason);
        return;
    }
    c_scene* world = handler.world();
    const c_object_record* target =
        world != nullptr ? world->objects.find_record(request.target_id) : nullptr;
    // A target that is gone, or a missing world, ends the request without a report.
    if (target == nullptr)
        return;
    // The carry rules bind players; the server's own client skips them.
    if (const char* reason = sender.peer_id != 0 ? carry_refusal(*sender.character, *target) : nullptr)
    {
        handler.drop_request(sender, "a character pickup", reason);
        return;
    }
    // Spent before the add-ons are called, so the budget limits the add-on calls as well as the
    // events.
    if (!handler.budget().take_relayed_request(sender))
        return;
    // The add-ons hear of the pickup before its event is queued. A creature has its own callback,
    // which also receives the creature type.
    if (target->type == dynamic_object_type_creature)
        handler.addons().playlists_on_creature_pickup(request.character_id, request.target_id,
                                                      target->creature_type);
    else
        handler.addons().playlists_on_character_pickup(request.character_id, request.target_id);
    handler.session().for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_attach_character_to_character(events, sender.peer_id, request.character_id,
                                                      request.target_id);
        });
}

void c_request_relays::fast_travel(c_client_request_handler& handler, c_network_peer& sender,
                                   const c_client_to_server_request_fast_travel& request)
{
    // Must come first: the position is sent to peers and also stamped on the character's record at
    // the end.
    if (!relay_finite(request.position))
    {
        handler.drop_request(sender, "a fast travel", "a position that is not finite");
        return;
    }
    if (!handler.budget().take_relayed_request(sender))
        return;
    // The sender's own character as the server keeps it in the peer record.
    c_object_record* character = sender.character;
    // Detaches the character before it is placed elsewhere, so that it does not stay tied to what
    // it held or sat on at the old place. That takes a live object and the world's physics;
    // without them the travel still goes on.
    if (c_scene* world = handler.world();
        world != nullptr && character != nullptr && character->live_object.get() != nullptr)
        character_detach_all(world->physics, *character->live_object);
    for (c_network_peer* peer : handler.session().joined())
    {
        if (peer->update_message == nullptr)
            continue;
        c_server_to_client_event_list& events = peer->update_message->events;
        // The sender gets the travel event and the others a plain teleport of that peer. The
        // sender is tested first, so local_flag matters only for the other peers.
        if (peer->peer_id == sender.peer_id)
            queue_event_fast_travel(events, request.position, request.flag);
        else if (peer->local_flag == 0)
            queue_event_teleport_player(events, sender.peer_id, request.position, request.flag);
    }
    // The server's own client is not told: its copy of the character is placed at the destination
    // as for a claim, and the claims made before the client took the travel are stale.
    if (character != nullptr)
    {
        // A sender without a character has still had its events sent above; it merely has no
        // record to move.
        character->stamp_server_placement(request.position);
        sender.take_server_move(request.position, handler.session().network_tick);
        ++sender.claim_count;
    }
}
