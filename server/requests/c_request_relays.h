#pragma once
// c_request_relays: the requests by which a player's inputs, interactions and equipment reach every
// machine. The authority changes nothing for them: each is turned into the event of the same name
// and appended to the update of every joined peer (peer 0 and the sender included, or every one
// but the sender), whose applying it makes the change. One routine serves every row of a small
// table; carrying another character (17) and fast travel (32) have their own code, and an item
// slot update (74) is checked against the stored slot and stored at once.
//
// Every relayed request counts against the sender's relayed_requests_per_tick. A request that
// names an acting character must name the sender's own (seat and ladder requests: or a character
// that is not a player's and that the sender carries); positions and inputs that are not finite,
// slots above 10, unknown item types and sound names over equipment_sound_name_limit are dropped.
// A request naming another character or an object is dropped when it lies out of the sender's
// player_reach, and a seat that another character holds is not given to a player.

#include "net/messages/c_client_to_server_request.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>
#include <span>

class c_client_request_handler;
class c_network_peer;
class c_scene;
class c_client_to_server_request_attach_character_to_character;
class c_client_to_server_request_fast_travel;
class c_client_to_server_request_repair_vehicle;
class c_client_to_server_request_sync_item_slot;

// What the event carries before the request's values.
enum class e_relay_lead : std::uint8_t
{
    // Only the request's values.
    none,
    // The sender's peer id.
    sender,
    // The object id of the sender's character; without a character the request is dropped.
    character,
};

enum class e_relay_recipients : std::uint8_t
{
    every_peer,
    // The sender's own client has already made the change.
    all_but_sender,
};

struct c_request_relay_row
{
    std::uint32_t request_type = 0;
    std::uint32_t event_type = 0;
    e_relay_lead lead = e_relay_lead::sender;
    e_relay_recipients recipients = e_relay_recipients::every_peer;
    // Null: every request of the type is relayed. Otherwise the reason it is dropped, or null.
    const char* (*check)(const c_network_peer& sender, const c_client_to_server_request& request) = nullptr;
    // Appends the event, led by `lead` (the peer id or the character id; unused for none).
    void (*push)(c_server_to_client_event_list& events, std::uint32_t lead,
                 const c_client_to_server_request& request) = nullptr;
    // Null: nothing more. Otherwise the reason the world's own records refuse it, or null; not
    // asked without a world.
    const char* (*world_check)(const c_scene& world, const c_network_peer& sender,
                               const c_client_to_server_request& request) = nullptr;
};

// A player's repair (request 9) reaches this far from its character's position, in metres.
inline constexpr double repair_reach = 3.0;
inline constexpr std::int32_t repair_item_underwater_torch = 26;
inline constexpr std::int32_t repair_item_torch = 27;

// Inventory slots a relay may name: 0 to 10, slot 10 being the large-item slot.
inline constexpr std::uint32_t relay_slot_index_max = 10;

class c_request_relays
{
public:
    // The rows, in request type order.
    [[nodiscard]] static std::span<const c_request_relay_row> rows();
    // The row of the request type, or null.
    [[nodiscard]] static const c_request_relay_row* find(std::uint32_t request_type);

    // The one relay routine: the request's row, its checks, the sender's budget, then the event to
    // each recipient. A pickup (6) names the sender's own character, except that the server's own
    // client may name a live creature record (a creature ending its fetch).
    static void relay(c_client_request_handler& handler, c_network_peer& sender,
                      c_client_to_server_request& request);

    // 9: a player's repair is relayed only while the server's record of its character holds a
    // welding torch in use with charge in its active slot (27 only out of water), the component
    // at the named voxel lies within repair_reach of it, and the sender has had fewer than
    // repairs_per_window relayed within repair_window_ticks. Peer 0's repairs (the components'
    // interaction segments) need none of it.
    static void repair_vehicle(c_client_request_handler& handler, c_network_peer& sender,
                               c_client_to_server_request_repair_vehicle& request);
    // 74: the update is checked against the sender's stored slot (item_slot_sync); what passes,
    // corrected where it must be, is stored in the sender's record and sent to every joined peer
    // as event 36, followed by the ammunition slots the server took rounds from. A refused update
    // sends nothing. A connection's first refused or corrected update prints one line.
    static void sync_item_slot(c_client_request_handler& handler, c_network_peer& sender,
                               const c_client_to_server_request_sync_item_slot& request);
    // 17: the carrier must be the sender's character and the carried object must exist, lie within
    // player_reach and, when it is a player's character, be down (carry_refusal); the scripts hear
    // of the pickup (a creature with its kind) before the relay.
    static void
    attach_character_to_character(c_client_request_handler& handler, c_network_peer& sender,
                                  const c_client_to_server_request_attach_character_to_character& request);
    // 32: the sender's character is freed from everything it holds or is held by; the sender gets
    // event 91, every other peer without the local flag event 82. A position that is not finite
    // drops it.
    static void fast_travel(c_client_request_handler& handler, c_network_peer& sender,
                            const c_client_to_server_request_fast_travel& request);
};
