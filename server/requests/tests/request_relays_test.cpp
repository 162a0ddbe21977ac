// Players' relays: who receives which event, what it leads with, what it carries; the carried
// character and fast travel; the checks that drop a request; and the per-sender budgets.

#include "net/messages/client_to_server_requests.h"
#include "server/requests/c_fanout_budget.h"
#include "server/requests/c_request_relays.h"
#include "server/requests/client_request_table.h"
#include "server/requests/tests/player_requests_test_support.h"

#include "world/objects/c_scene_object_movable.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace
{

// Sends client requests to the server's handler as a chosen peer and checks which events then wait
// for the host, player A, player B and, in some tests, a peer still loading. Requests come from
// small builders that fill in just enough state (an acting character, a live crate, a torch in
// use, a component position) for one rule to decide the outcome. Tables of cases share one scene,
// session and log, so a loop calls next_tick before each case and sets again whatever the case
// before it changed. Without that, events and spent budgets would carry over into the next count.
constexpr float relay_nan = std::numeric_limits<float>::quiet_NaN();

using PlayerRelays = PlayerRequestSession;

// Tells the table test which id to look for at the lead offset: a peer is read back as 16 bits and
// a character as 32 bits, so the kind fixes the width as well as the expected value.
enum class relay_lead_kind
{
    // For these rows the test checks who receives the event and its type, and reads no lead from
    // the bytes.
    none,
    peer,
    character,
};

// One row of the relay table: sending the request must give each recipient exactly one event of
// the given type. Row {12, 18, peer, 4, false} means that request 12 becomes event 18 and that the
// sender's 16-bit peer id starts after the first four bytes.
struct relay_case
{
    std::uint32_t request;
    std::uint32_t event;
    relay_lead_kind lead;
    // Where the lead sits in the event's wire form.
    std::size_t lead_offset;
    // When set, the sender gets no event back while the host and the other player still do. Rows
    // 77 and 78 set it.
    bool skips_sender;
};

// Each request as the rows of the request groups give it. Requests 83 (manual doors), 81 (weapon
// reloads), 51 (vehicle lockers) and 82 (ore by hand) have their own checked routines and their own
// tests (ManualDoorRequests, ServerGunRaft, VehicleControlRequests, ServerSteamPlant).
constexpr relay_case relay_cases[] = {
    {1, 7, relay_lead_kind::peer, 0, false},        {5, 20, relay_lead_kind::peer, 0, false},
    {6, 21, relay_lead_kind::none, 0, false},       {8, 22, relay_lead_kind::peer, 0, false},
    {9, 23, relay_lead_kind::peer, 0, false},       {12, 18, relay_lead_kind::peer, 4, false},
    {13, 19, relay_lead_kind::peer, 0, false},      {14, 15, relay_lead_kind::peer, 0, false},
    {15, 16, relay_lead_kind::peer, 0, false},      {16, 17, relay_lead_kind::peer, 0, false},
    {18, 13, relay_lead_kind::peer, 0, false},      {22, 82, relay_lead_kind::peer, 0, false},
    {43, 92, relay_lead_kind::peer, 0, false},      {66, 31, relay_lead_kind::peer, 0, false},
    {74, 36, relay_lead_kind::character, 0, false}, {77, 37, relay_lead_kind::character, 0, true},
    {78, 38, relay_lead_kind::character, 0, true},  {79, 39, relay_lead_kind::character, 0, false},
    {80, 32, relay_lead_kind::peer, 0, false},      {95, 154, relay_lead_kind::none, 0, false},
    {97, 162, relay_lead_kind::peer, 0, false},     {98, 163, relay_lead_kind::peer, 0, false},
    {99, 164, relay_lead_kind::peer, 0, false},
};

// Requests 12 to 15 name the character they act for in their first field.
template <typename Request>
void set_acting_character(c_client_to_server_request& request, std::uint32_t character)
{
    // The type number is compared before the cast, because the static_cast is valid only if the
    // object really is a Request. A request of another type is left as it was.
    if (request.type == Request::kind_id)
        static_cast<Request&>(request).vehicle_id = character;
}

// Tries the four types in turn. Their numbers differ, so at most one call writes the id, and a
// request outside 12 to 15 passes through unchanged. Callers can therefore use it on whatever
// request they have built.
void name_seat_or_ladder_character(c_client_to_server_request& request, std::uint32_t character)
{
    set_acting_character<c_client_to_server_request_attach_character_to_seat>(request, character);
    set_acting_character<c_client_to_server_request_detach_character_from_seat>(request, character);
    set_acting_character<c_client_to_server_request_attach_to_ladder>(request, character);
    set_acting_character<c_client_to_server_request_detach_from_ladder>(request, character);
}

// A request of the type with its defaults; the acting character, where it names one, is the
// sender's own.
vx_owned_ptr<c_client_to_server_request> relay_request_of_type(std::uint32_t type,
                                                               std::uint32_t own_character)
{
    // With no bytes to read, the type number alone decides which class is built. This lets the
    // table test go through its rows without naming a C++ type for each.
    std::vector<std::uint8_t> nothing;
    vx_binary_stream empty(nothing);
    vx_owned_ptr<c_client_to_server_request> request = make_client_to_server_request(type, empty);
    name_seat_or_ladder_character(*request, own_character);
    // Requests 6 and 18 also name the character they act for, but in character_id, so the helper
    // for 12 to 15 does not reach them. Left unset, they would be refused for not naming the
    // sender's own character.
    if (type == c_client_to_server_request_pickup_movable_object::kind_id)
        static_cast<c_client_to_server_request_pickup_movable_object&>(*request).character_id = own_character;
    if (type == c_client_to_server_request_character_follow_character::kind_id)
        static_cast<c_client_to_server_request_character_follow_character&>(*request).character_id =
            own_character;
    return request;
}

// One component, of vehicle 0 at voxel (0, 0, 0) of body 0, at a world position.
class one_component_controls final : public c_vehicle_control_access
{
public:
    // Never offers a control. The repair cases need only a component's position, which the next
    // method gives.
    c_scene_vehicle_component_base* find_control(std::uint32_t, std::uint32_t, const vx_vec3i&,
                                                 vx_vec3d&) override
    {
        return nullptr;
    }
    bool find_component_position(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                                 vx_vec3d& position) override
    {
        // For another vehicle, body or voxel the lookup fails and position stays untouched. The
        // "no such component" repair relies on this: it asks for vehicle 5 and must be dropped
        // although the stored position is within reach.
        if (vehicle_id != 0 || body_index != 0 || !(voxel == vx_vec3i{}))
            return false;
        position = at;
        return true;
    }
    // Where the one component stands. The tests write it between requests, and the next lookup
    // returns the new value.
    vx_vec3d at;
};

// A crate record with a live movable object at the position, in the scene's live list.
c_object_record& live_crate(c_scene& scene, const vx_vec3d& at)
{
    vx_mat4d transform;
    transform.set_translation(at);
    c_object_record& crate = scene.objects.create_object_record(transform, dynamic_object_type_crate);
    // The live object and the entry in the live list turn a stored record into something in the
    // world that hands can act on.
    crate.live_object = vx_make_owned<c_scene_object_movable>();
    scene.objects.add_live(crate);
    return crate;
}

// The record's active slot 0 holds the item, in use, with the charge.
void hold_in_use(c_object_record& record, std::int32_t item, float charge = 50.0f, bool in_use = true)
{
    // Slot 0 has to be the active one, since the torch checks concern what the character is
    // holding and not what it merely owns.
    record.inventory_data.active_index = 0;
    c_inventory_slot& slot = record.inventory_data.slots[0];
    slot = c_inventory_slot{item, charge, 0};
    // Set after the whole slot has been assigned. The other way round, the assignment would
    // overwrite the flag.
    slot.is_active = in_use;
}

// Sends each row of relay_cases from player A in a tick of its own, then checks three things for
// each recipient: how many events came, their type, and the lead in the serialized bytes. The
// state set up before the loop serves the requests that need more than default values to pass.
TEST_F(PlayerRelays, EveryRelayReachesItsRecipientsLedByItsSender)
{
    game_settings_get().dev_goto = true;
    // The repair's welding torch and the component it names, at the character.
    one_component_controls controls;
    // The handler is given the address of a local object, so the object has to outlive the
    // requests sent in this test.
    handler.set_vehicle_controls(&controls);
    hold_in_use(*character_a, repair_item_underwater_torch);
    // The put-down (6) and the throw's end (8) act on a carried crate.
    character_a->attach_state.carrying_object = {live_crate(scene, {1.0, 0.0, 0.0}).id, true};
    for (const relay_case& c : relay_cases)
    {
        SCOPED_TRACE(testing::Message() << "request " << c.request);
        // Starts the row with nothing recorded, so the exact count of one below covers this
        // request alone and would also show a duplicate event.
        next_tick();
        c_network_message_client_to_server_request message;
        message.peer_id = player_a;
        message.requests.push(relay_request_of_type(c.request, character_a->id));
        handler.handle_client_request(message);

        // A peer that is still loading is sent none of these relays, whichever request is made.
        EXPECT_TRUE(events_of(loading_peer).empty());
        for (const std::uint16_t peer : {host_peer, player_a, player_b})
        {
            SCOPED_TRACE(testing::Message() << "to peer " << peer);
            const bool skipped = c.skips_sender && peer == player_a;
            // ASSERT rather than EXPECT, because the code below takes the first event and must not
            // run when there is none. For request 77 the expected counts are 1 at the host, 0 at A
            // and 1 at B.
            ASSERT_EQ(events_of(peer).size(), skipped ? 0u : 1u);
            if (skipped)
                continue;
            c_server_to_client_event& event = *events_of(peer).at(0);
            EXPECT_EQ(event.type_id, c.event);
            // The lead is looked up in the bytes the event writes rather than in a member, so the
            // check also covers the order in which the fields are written.
            const std::vector<std::uint8_t> wire = wire_of(event);
            if (c.lead == relay_lead_kind::peer)
            {
                EXPECT_EQ(read_at<std::uint16_t>(wire, c.lead_offset), player_a);
            }
            if (c.lead == relay_lead_kind::character)
            {
                EXPECT_EQ(read_at<std::uint32_t>(wire, c.lead_offset), character_a->id);
            }
        }
    }
}

// Gives fields values that tell them apart and reads them back from the events at player B, so a
// field copied into the wrong place shows up. The events are fetched by type, which lets the three
// requests share one message.
TEST_F(PlayerRelays, EventsCarryTheRequestsValuesInTheirOwnFields)
{
    // 6: only the request's values, its carrier first.
    const std::uint32_t crate = live_crate(scene, {1.0, 0.0, 0.0}).id;
    auto pickup = make<c_client_to_server_request_pickup_movable_object>();
    pickup->character_id = character_a->id;
    pickup->object_id = crate;
    pickup->is_pickup = true;
    pickup->position = {1.0f, 2.0f, 3.0f};
    // 16: the three handle flags keep their wire order (a release, which always passes).
    auto handle = make<c_client_to_server_request_attach_to_handle>();
    // flag_a is the odd one out: it is false while the other two are true, and it has to arrive as
    // flag_2.
    handle->flag_a = false;
    handle->flag_c = true;
    handle->flag_b = true;
    // 99: four floats in two words.
    auto move = make<c_client_to_server_request_set_input_move>();
    // bit_cast keeps the exact bits of each pair of floats, with no conversion or rounding, so the
    // event's four values can be compared for equality: 0.5 and -1 from the first word, then 90
    // and 10 from the second.
    move->movement = {std::bit_cast<std::uint64_t>(vx_vec2{0.5f, -1.0f}),
                      std::bit_cast<std::uint64_t>(vx_vec2{90.0f, 10.0f})};
    send(player_a, std::move(pickup), std::move(handle), std::move(move));

    const auto* moved = sent<c_server_to_client_event_pickup_movable_object>(player_b).at(0);
    EXPECT_EQ(moved->id_a, character_a->id);
    EXPECT_EQ(moved->id_b, crate);
    EXPECT_TRUE(moved->flag);
    // The event's position is read back through as<float>, so this checks that the second
    // coordinate, 2.0, kept its bits and its place.
    EXPECT_EQ(moved->position[1].as<float>(), 2.0f);
    const auto* held = sent<c_server_to_client_event_attach_to_handle>(player_b).at(0);
    EXPECT_FALSE(held->flag_2);
    EXPECT_TRUE(held->flag_1);
    EXPECT_TRUE(held->flag_3);
    const auto* moving = sent<c_server_to_client_event_set_input_move>(player_b).at(0);
    EXPECT_EQ(moving->move, (std::array<float, 4>{0.5f, -1.0f, 90.0f, 10.0f}));
}

// Runs four journeys and checks both sides of each: the events at the three peers, and what the
// server now records about player A. The traveller gets the fast travel event and the other remote
// peers get a teleport. The host is sent nothing when a player travels.
TEST_F(PlayerRelays, FastTravelGoesToTheSenderAndAsATeleportToOtherRemotePeers)
{
    struct travel_case
    {
        const char* name;
        std::uint16_t from;
        bool fast_travel_setting;
        bool admin;
        // Events at peers 0, 4 and 7.
        std::vector<std::uint32_t> at_host, at_a, at_b;
    };
    constexpr std::uint32_t travel = c_server_to_client_event_fast_travel::kind_id;
    constexpr std::uint32_t teleport = c_server_to_client_event_teleport_player::kind_id;
    const travel_case cases[] = {
        {"a player, setting on", player_a, true, false, {}, {travel}, {teleport}},
        {"the server's own peer", host_peer, true, false, {travel}, {teleport}, {teleport}},
        {"a player, setting off", player_a, false, false, {}, {}, {}},
        {"an admin, setting off", player_a, false, true, {}, {travel}, {teleport}},
    };
    // The same connection is used in all the cases, so each one starts by resetting the fields the
    // travel may have written.
    c_network_peer& a = *session.find_connection(player_a);
    for (const travel_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        game_settings_get().difficulty.fast_travel = c.fast_travel_setting;
        a.admin_flag = c.admin ? 1 : 0;
        // The first case leaves A marked as teleported at (100, 5, -20). Without the reset here
        // and on the next line, the third case, where travel is refused, would find those values
        // and look as if A had travelled.
        a.is_teleported = false;
        a.reported_world_position = {};
        // Remembered because the count runs on from case to case; the check below asks for a rise
        // of one when A travels and no rise otherwise.
        const std::uint32_t claims = a.claim_count;
        auto request = make<c_client_to_server_request_fast_travel>();
        request->position = {100.0, 5.0, -20.0};
        request->flag = true;
        send(c.from, std::move(request));
        // The traveller's transform is the destination at once, and the server's copy goes there.
        const bool travelled = c.from == player_a && !c.at_a.empty();
        // When the host travels, A does get an event, but it is the teleport of somebody else. A's
        // own flag, position and claim count must then stay as they were before the request.
        EXPECT_EQ(a.is_teleported, travelled);
        EXPECT_EQ(a.reported_world_position, travelled ? vx_vec3d(100.0, 5.0, -20.0) : vx_vec3d());
        EXPECT_EQ(a.claim_count, claims + (travelled ? 1u : 0u));
        EXPECT_EQ(types_of(host_peer), c.at_host);
        EXPECT_EQ(types_of(player_a), c.at_a);
        EXPECT_EQ(types_of(player_b), c.at_b);
        EXPECT_TRUE(events_of(loading_peer).empty());
        // Runs no checks in the refused case, where the exact list of types above has already
        // shown that B was sent nothing.
        for (const auto* event : sent<c_server_to_client_event_teleport_player>(player_b))
        {
            // The teleport names the peer that travelled, which is how a receiver can tell whose
            // character moves.
            EXPECT_EQ(event->peer_id, c.from);
            EXPECT_TRUE(event->flag);
            EXPECT_EQ(event->position.x, 100.0);
        }
    }
    // A claim the client made before it took the travel is stale; the first from there answers.
    const auto claim = [&](const vx_vec3d& at)
    {
        // Each claim gets its own tick and returns the position the server holds afterwards, so a
        // claim that is ignored shows the old position.
        next_tick();
        auto request = make<c_client_to_server_request_set_authoritative_transform>();
        request->world_position = at;
        request->local_position = at;
        send(player_a, std::move(request));
        return a.reported_world_position;
    };
    // Depends on the last case above being one in which A travels: it leaves A marked as
    // teleported at (100, 5, -20). A claim from the origin is then ignored and the destination
    // stands.
    EXPECT_EQ(claim({0.0, 0.0, 0.0}), vx_vec3d(100.0, 5.0, -20.0));
    // One metre from the destination counts as having arrived: the claim is taken and the mark is
    // cleared, as the next line checks.
    EXPECT_EQ(claim({100.0, 5.0, -19.0}), vx_vec3d(100.0, 5.0, -19.0));
    EXPECT_FALSE(a.is_teleported);
}

// A player is carried only while down and within reach (B stands 7.5 m from A, beyond it, unless
// moved); a creature only within reach.
TEST_F(PlayerRelays, CarryingChecksTheCarrierAndTheTargetAndTellsTheScripts)
{
    // One creature stands 1 m from A and the other 40 m away, so the two creature cases differ in
    // distance alone.
    vx_mat4d near;
    near.set_translation({1.0, 0.0, 0.0});
    c_object_record& creature = scene.objects.create_object_record(near, dynamic_object_type_creature);
    // The kind has to appear at the end of the script notice for a creature, as in "creature 12 15
    // 31" for a carrier 12 and a creature 15. The notice for a player's character carries no such
    // number.
    creature.creature_type = 31;
    vx_mat4d far;
    far.set_translation({0.0, 0.0, 40.0});
    c_object_record& far_creature = scene.objects.create_object_record(far, dynamic_object_type_creature);
    struct carry_case
    {
        const char* name;
        std::uint32_t carrier;
        std::uint32_t target;
        // B's health and distance from A along x.
        float b_health;
        double b_at;
        bool relayed;
        std::string notice;
    };
    // Ids are given out at run time, so the expected notices are put together from them instead of
    // being written out.
    const std::string a = std::to_string(character_a->id);
    const std::string b = std::to_string(character_b->id);
    const carry_case cases[] = {
        {"another player, down and in reach", character_a->id, character_b->id, 0.0f, 2.0, true,
         "character " + a + " " + b},
        {"another player, healthy", character_a->id, character_b->id, 100.0f, 2.0, false, ""},
        {"another player, down and out of reach", character_a->id, character_b->id, -5.0f, 7.5, false, ""},
        {"itself", character_a->id, character_a->id, 0.0f, 2.0, false, ""},
        {"a creature, with its kind", character_a->id, creature.id, 100.0f, 2.0, true,
         "creature " + a + " " + std::to_string(creature.id) + " 31"},
        {"a creature out of reach", character_a->id, far_creature.id, 100.0f, 2.0, false, ""},
        {"an unknown target", character_a->id, 0xDEAD, 0.0f, 2.0, false, ""},
        {"another player's character as the carrier", character_b->id, character_a->id, 0.0f, 2.0, false, ""},
    };
    for (const carry_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        // Notices pile up in the list, and the check below compares the whole list. One left over
        // from an earlier case would make a refused case look as if it had told the scripts.
        addons.notices.clear();
        // Zero health already counts as down, since the first case is relayed with exactly 0. The
        // case at -5 is refused for its distance of 7.5 m and not for its health.
        character_b->pseudo_health = c.b_health;
        character_b->transform.set_translation({c.b_at, 0.0, 0.0});
        auto request = make<c_client_to_server_request_attach_character_to_character>();
        request->character_id = c.carrier;
        request->target_id = c.target;
        send(player_a, std::move(request));
        // Compares complete lists: a relayed carry gives exactly one notice, and a refused one
        // must leave the scripts as uninformed as the peers.
        EXPECT_EQ(addons.notices,
                  c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
        for (const std::uint16_t peer : {host_peer, player_a, player_b})
        {
            const auto events = sent<c_server_to_client_event_attach_character_to_character>(peer);
            ASSERT_EQ(events.size(), c.relayed ? 1u : 0u) << peer;
            if (c.relayed)
            {
                EXPECT_EQ(events[0]->peer_id, player_a);
                EXPECT_EQ(events[0]->target_id, c.target);
            }
        }
    }
}

// Tries different carriers for one crate. The host may name a creature, but it has to be live, and
// neither a crate nor a player's character will do. A player may name its own character and cannot
// use the host's right to name a creature.
TEST_F(PlayerRelays, OnlyTheServersOwnClientNamesALiveCreatureAsTheOneWhoPicksUp)
{
    vx_mat4d transform;
    transform.set_translation({3.0, 0.0, 0.0});
    c_object_record& live = *scene.objects.create_creature_record(transform, 28, 1.0f);
    // This step and the next are what set this creature apart from the one below, which has the
    // same position and kind but remains a stored record and is refused.
    live.live_object = vx_make_owned<c_scene_object>();
    scene.objects.add_live(live);
    c_object_record& stored = *scene.objects.create_creature_record(transform, 28, 1.0f);
    const c_object_record& crate = live_crate(scene, {3.0, 0.0, 0.0});
    struct pickup_case
    {
        const char* name;
        std::uint16_t sender;
        std::uint32_t carrier;
        bool relayed;
    };
    const pickup_case cases[] = {
        {"the server's own client for a live creature", host_peer, live.id, true},
        {"the server's own client for a stored creature", host_peer, stored.id, false},
        {"the server's own client for a live crate", host_peer, crate.id, false},
        {"the server's own client for a player's character", host_peer, character_a->id, false},
        {"a player for a live creature", player_a, live.id, false},
        {"a player for its own character", player_a, character_a->id, true},
    };
    for (const pickup_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        auto pickup = make<c_client_to_server_request_pickup_movable_object>();
        pickup->character_id = c.carrier;
        pickup->object_id = crate.id;
        pickup->is_pickup = true;
        send(c.sender, std::move(pickup));
        const auto events = sent<c_server_to_client_event_pickup_movable_object>(player_b);
        ASSERT_EQ(events.size(), c.relayed ? 1u : 0u);
        if (c.relayed)
        {
            // The event has to name the creature or character that carries, not the character of
            // the peer that sent the request.
            EXPECT_EQ(events[0]->id_a, c.carrier);
        }
    }
}

// A player's pick-up, put-down or throw is relayed only when it acts on a movable object: what
// cannot act is dropped with its line and nothing is relayed.
TEST_F(PlayerRelays, PickUpsPutDownsAndThrowsThatCannotActAreDropped)
{
    c_object_record& crate = live_crate(scene, {1.0, 0.0, 0.0});
    c_object_record& held = live_crate(scene, {0.0, 0.0, 1.0});
    // Given a live object and listed as live like the crates, but the object is no movable one.
    // The pick-up is therefore refused for what the object is, not because it is absent from the
    // world.
    c_object_record& bystander = scene.objects.create_character_record(vx_mat4d(), {}, 1, 0, 0);
    bystander.live_object = vx_make_owned<c_scene_object>();
    scene.objects.add_live(bystander);
    c_scene_object_character holder;
    // Makes the crate count as held by somebody else. The pointer leads to a local of this test,
    // so it has to be cleared again before the test ends.
    held.live_object->as_movable()->holder_character = &holder;
    struct hands_case
    {
        const char* name;
        std::uint32_t carried;
        std::uint32_t request;
        std::uint32_t object;
        bool flag;
        // Null means the request is relayed; otherwise this is the reason the log should give for
        // dropping it.
        const char* line;
    };
    const hands_case cases[] = {
        {"a throw of nothing", 0, 8, 0, true, "its character carries nothing to throw"},
        {"a put-down of nothing", 0, 6, 0, false, "its character carries nothing to put down"},
        {"a pick-up of a crate another holds", 0, 6, held.id, true, "its object is held or stuck"},
        {"a pick-up of a free crate", 0, 6, crate.id, true, nullptr},
        {"a pick-up of a character", 0, 6, bystander.id, true,
         "its object is no movable object in the world"},
        {"a pick-up of an object that is gone", 0, 6, 991, true,
         "its object is no movable object in the world"},
        {"a pick-up while carrying", crate.id, 6, held.id, true, "its character already carries something"},
        {"a put-down while carrying", crate.id, 6, 0, false, nullptr},
        {"a throw of a carried crate", crate.id, 8, 0, true, nullptr},
        {"a throw ending with nothing carried", 0, 8, 0, false, nullptr},
    };
    // Counts the refused cases so far. The first three in table order have their log line checked,
    // so a refused case added near the top pushes another one out of that check.
    int refused = 0;
    for (const hands_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        // The carried state is set by hand for each case, as an id and an attached flag. An id of
        // 0 gives {0, false}, which is empty hands.
        character_a->attach_state.carrying_object = {c.carried, c.carried != 0};
        // The log keeps growing, so the search below starts from this length and cannot find a
        // line from an earlier case.
        const std::size_t lines_before = log.text().size();
        if (c.request == 6)
        {
            auto pickup = make<c_client_to_server_request_pickup_movable_object>();
            pickup->character_id = character_a->id;
            pickup->object_id = c.object;
            pickup->is_pickup = c.flag;
            send(player_a, std::move(pickup));
        }
        else
        {
            auto throwing = make<c_client_to_server_request_set_throwing>();
            throwing->is_throwing = c.flag;
            send(player_a, std::move(throwing));
        }
        // Three is one event each for the host, A and B. A refused request gives none, not even to
        // its sender.
        EXPECT_EQ(total_events(), c.line == nullptr ? 3u : 0u);
        // The drop lines are rate-limited together: the first few of the run are printed.
        if (c.line != nullptr && refused++ < 3)
        {
            const std::string lines = log.text().substr(lines_before);
            EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
        }
    }
    // The scene keeps the crate after the local holder is gone. Without this line the crate would
    // be left pointing at a destroyed object while the scene is torn down.
    held.live_object->as_movable()->holder_character = nullptr;
}

// Each case breaks one rule: whose character is named, whether a number is finite, how far away
// the target is, or whether an index, item or name length is in range. Nothing may then reach any
// peer. The end of the test sends values exactly at the limits to show that the limits themselves
// are allowed.
TEST_F(PlayerRelays, RequestsWithBadValuesOrAnotherPlayersCharacterAreDropped)
{
    struct drop_case
    {
        const char* name;
        // A function rather than a finished request, because sending moves the request away and
        // B's id is known only once the test runs. The lambdas convert to the base pointer so that
        // they share one return type.
        std::function<vx_owned_ptr<c_client_to_server_request>(std::uint32_t other)> make;
    };
    const drop_case cases[] = {
        {"6 carried by another player's character",
         [](std::uint32_t other)
         {
             auto r = make<c_client_to_server_request_pickup_movable_object>();
             r->character_id = other;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"18 led by another player's character",
         [](std::uint32_t other)
         {
             auto r = make<c_client_to_server_request_character_follow_character>();
             r->character_id = other;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"1 with a NaN axis",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_set_input>();
             r->input.axes[3] = relay_nan;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"1 with an infinite look angle",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_set_input>();
             r->input.look.y = std::numeric_limits<float>::infinity();
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"99 with a NaN movement value",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_set_input_move>();
             // The bad value sits in the second half of the second word, the last of the four
             // floats, so a check that stopped earlier would let it through.
             r->movement[1] = std::bit_cast<std::uint64_t>(vx_vec2{1.0f, relay_nan});
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"98 with a NaN value",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_set_input_axis>();
             r->value = relay_nan;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"6 picking up an object out of reach (B stands 7.5 m off)",
         [&](std::uint32_t other)
         {
             // The carrier is A's own character, unlike in the first case, so the request is not
             // refused over who carries.
             auto r = make<c_client_to_server_request_pickup_movable_object>();
             r->character_id = character_a->id;
             r->object_id = other;
             r->is_pickup = true;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"18 following a character out of reach",
         [&](std::uint32_t other)
         {
             // Led by A's own character, so the distance to the target is what gets it dropped and
             // not the question of whose character it is.
             auto r = make<c_client_to_server_request_character_follow_character>();
             r->character_id = character_a->id;
             r->target_id = other;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"22 to a NaN position",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_teleport>();
             r->position.z = std::numeric_limits<double>::quiet_NaN();
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"32 to an infinite position",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_fast_travel>();
             r->position.x = std::numeric_limits<double>::infinity();
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"74 into slot 11",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_sync_item_slot>();
             r->slot_index = 11;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"74 with an item outside the table",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_sync_item_slot>();
             // One above item 78, which is accepted at the end of this test.
             r->item.item = 79;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"77 to slot 11",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_set_active_inventory_slot>();
             r->slot_index = 11;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"78 with a negative item",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_on_use_inventory_equipment>();
             r->item.item = -1;
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
        {"79 with a sound name of 129 bytes",
         [](std::uint32_t)
         {
             auto r = make<c_client_to_server_request_play_equipment_sfx>();
             // One byte over the limit of 128. A name of exactly the limit is relayed at the end
             // of this test.
             r->sound_name = std::string(equipment_sound_name_limit + 1, 's').c_str();
             return vx_owned_ptr<c_client_to_server_request>(std::move(r));
         }},
    };
    // Request 22 is relayed in the table test with this setting on, so here its NaN position is
    // what stops it.
    game_settings_get().dev_goto = true;
    for (const drop_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        c_network_message_client_to_server_request message;
        message.peer_id = player_a;
        message.requests.push(c.make(character_b->id));
        handler.handle_client_request(message);
        EXPECT_EQ(total_events(), 0u);
    }
    // At the edges the same requests pass (the slot update keeps the stored kind).
    next_tick();
    // The slot has to hold item 78 beforehand, since the request below updates an item of the same
    // kind and does not put a new one there.
    character_a->inventory_data.slots[relay_slot_index_max] = c_inventory_slot::construct_item(78);
    auto slot = make<c_client_to_server_request_sync_item_slot>();
    slot->slot_index = relay_slot_index_max;
    slot->item.item = 78;
    auto sound = make<c_client_to_server_request_play_equipment_sfx>();
    sound->sound_name = std::string(equipment_sound_name_limit, 's').c_str();
    send(player_a, std::move(slot), std::move(sound));
    // 36 and 39 are the events for requests 74 and 79 in the relay table. The comparison covers
    // their order too, which follows the order of the requests in the message.
    EXPECT_EQ(types_of(player_b), (std::vector<std::uint32_t>{36, 39}));
}

// Seating, unseating, climbing onto and off a ladder act for the sender's own character or the
// character of no player it carries (a carried character is seated by its carrier); any other, a
// carried player's among them, is dropped, with nothing relayed. The server's own client names any
// character (scripts seat through it).
TEST_F(PlayerRelays, SeatAndLadderRequestsActOnlyForTheSendersOwnOrCarriedCharacter)
{
    const c_object_record& bystander = scene.objects.create_character_record(vx_mat4d());
    const c_object_record& crew = scene.objects.create_character_record(vx_mat4d(), {}, 1, 0, 0);
    struct acting_case
    {
        const char* name;
        std::uint16_t sender;
        std::uint32_t named;
        // A's record carries this object (0: nothing), attached or let go.
        std::uint32_t carried;
        // Kept apart from the id so that a row can leave the id in place with the flag off. That
        // is the character A has let go of, which A may no longer act for.
        bool carrying;
        bool sender_has_character;
        bool relayed;
    };
    const acting_case cases[] = {
        {"its own character", player_a, character_a->id, 0, false, true, true},
        {"the character of no player it carries", player_a, crew.id, crew.id, true, true, true},
        {"the player's character it carries", player_a, character_b->id, character_b->id, true, true, false},
        {"another player's character", player_a, character_b->id, 0, false, true, false},
        {"a character it let go of", player_a, character_b->id, character_b->id, false, true, false},
        {"a third character while carrying another", player_a, bystander.id, character_b->id, true, true,
         false},
        {"no id while carrying nothing", player_a, 0, 0, false, true, false},
        {"any character, from a sender without one", player_a, character_a->id, 0, false, false, false},
        {"another player's character, from the server's own client", host_peer, character_b->id, 0, false,
         true, true},
    };
    // Paired by index with the events on the next line, as in the relay table: 12 gives 18, 13
    // gives 19, 14 gives 15 and 15 gives 16.
    const std::uint32_t types[] = {12, 13, 14, 15};
    const std::uint32_t events[] = {18, 19, 15, 16};
    for (const acting_case& c : cases)
    {
        for (std::size_t t = 0; t < std::size(types); ++t)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", request " << types[t]);
            next_tick();
            // In the row with no id, both the named and the carried id are 0. Comparing the ids
            // alone would find a match, so the attached flag has to count as well for the request
            // to be dropped.
            character_a->attach_state.carrying_object = {c.carried, c.carrying};
            // Each case asks for a seat nobody was given.
            handler.recent_seats() = seat_claims{};
            // This changes A's connection even when the host is the sender; for that row it simply
            // leaves A with its character.
            session.find_connection(player_a)->character = c.sender_has_character ? character_a : nullptr;
            c_network_message_client_to_server_request message;
            message.peer_id = c.sender;
            // The 0 is a placeholder: the next line writes the id the case wants to name.
            vx_owned_ptr<c_client_to_server_request> request = relay_request_of_type(types[t], 0);
            name_seat_or_ladder_character(*request, c.named);
            message.requests.push(std::move(request));
            handler.handle_client_request(message);
            for (const std::uint16_t peer : {host_peer, player_a, player_b})
            {
                const std::vector<std::uint32_t> expected =
                    c.relayed ? std::vector<std::uint32_t>{events[t]} : std::vector<std::uint32_t>{};
                EXPECT_EQ(types_of(peer), expected) << "to peer " << peer;
            }
        }
    }
    // Gives A's connection its character back, whatever the last row set.
    session.find_connection(player_a)->character = character_a;
}

// Requests 74, 77, 78 and 79 lead their events with the sender's character id, so a connection
// without a character has nothing to lead with and they are dropped.
TEST_F(PlayerRelays, InventoryRelaysNeedTheSendersCharacter)
{
    session.find_connection(player_a)->character = nullptr;
    send(player_a, make<c_client_to_server_request_sync_item_slot>(),
         make<c_client_to_server_request_set_active_inventory_slot>(),
         make<c_client_to_server_request_on_use_inventory_equipment>(),
         make<c_client_to_server_request_play_equipment_sfx>());
    EXPECT_EQ(total_events(), 0u);
    // The reload of hand-held equipment names no character.
    send(player_a, make<c_client_to_server_request_reload_handheld_equipment>());
    // Sent in the same tick as the four dropped requests. The exact list shows that the reload
    // passed and that none of the others turned up late.
    EXPECT_EQ(types_of(player_b),
              (std::vector<std::uint32_t>{c_server_to_client_event_reload_handheld_equipment::kind_id}));
}

// Puts far more into one message than a tick allows and counts what comes through. Relays and
// voice packets have separate budgets: the inputs use up the first, and voice still passes up to
// the second. A second sender in the same tick is not affected.
TEST_F(PlayerRelays, OneSendersFloodPassesOnlyItsBudgetsAndLeavesOtherSendersAlone)
{
    c_network_message_client_to_server_request flood;
    flood.peer_id = player_a;
    // The inputs come first on purpose for the count below: they spend the whole relay budget
    // before the handler reaches the equipment sounds at the end.
    for (int i = 0; i < 1000; ++i)
        flood.requests.push(make<c_client_to_server_request_set_input>());
    for (int i = 0; i < 100; ++i)
    {
        auto voice = make<c_client_to_server_request_send_voice_message>();
        // Exactly at the size limit, so no packet is dropped as oversized and the voice budget
        // alone decides how many pass.
        voice->audio.set_count(voice_packet_bytes_limit);
        flood.requests.push(std::move(voice));
    }
    for (int i = 0; i < 50; ++i)
        flood.requests.push(make<c_client_to_server_request_play_equipment_sfx>());
    const auto budget_lines = [&]
    {
        const std::string& text = log.text();
        std::size_t n = 0;
        // Counts the places where the log names the flooding sender. Each search starts one
        // character after the last find, so the same place is not counted twice.
        for (std::size_t at = text.find("Peer 4 (Diver)"); at != std::string::npos;
             at = text.find("Peer 4 (Diver)", at + 1))
            ++n;
        return n;
    };
    const std::size_t lines_before = budget_lines();
    handler.handle_client_request(flood);

    const std::vector<std::uint32_t> at_b = types_of(player_b);
    const auto count = [&](std::uint32_t type) { return std::count(at_b.begin(), at_b.end(), type); };
    EXPECT_EQ(count(c_server_to_client_event_set_input::kind_id), relayed_requests_per_tick);
    // None gets through, because equipment sounds draw on the same budget as the inputs ahead of
    // them.
    EXPECT_EQ(count(c_server_to_client_event_play_equipment_sfx::kind_id), 0);
    EXPECT_EQ(count(c_server_to_client_event_voice_message::kind_id), voice_packets_per_tick);
    // One line for the relays and one for the voice packets, however far over each went.
    EXPECT_EQ(budget_lines() - lines_before, 2u);

    // Another sender in the same tick: everything passes.
    c_network_message_client_to_server_request other;
    other.peer_id = player_b;
    for (int i = 0; i < 10; ++i)
        other.requests.push(make<c_client_to_server_request_set_input_buttons>());
    other.requests.push(make<c_client_to_server_request_send_voice_message>());
    other.requests.push(make<c_client_to_server_request_send_voice_message>());
    handler.handle_client_request(other);
    const auto at_a = sent<c_server_to_client_event_set_input_buttons>(player_a);
    EXPECT_EQ(at_a.size(), 10u);
    // A also receives its own voice events back, so the total is the packets that passed from A's
    // flood plus the two from B.
    EXPECT_EQ(sent<c_server_to_client_event_voice_message>(player_a).size(), voice_packets_per_tick + 2u);

    // The next tick gives the flooding sender its budget again.
    next_tick();
    send(player_a, make<c_client_to_server_request_set_input>());
    EXPECT_EQ(sent<c_server_to_client_event_set_input>(player_b).size(), 1u);
}

// Equipment sounds within every per-tick budget, tick after tick: a receiver gets at most its share
// of one sender a second (a run that spans two seconds at most two shares), with a line naming
// the sender.
TEST_F(PlayerRelays, EquipmentSoundsToAReceiverKeepToItsShareOfASenderPerSecond)
{
    // 100 bytes is within the 128 allowed for a sound name, so no sound here is dropped for its
    // name.
    const std::string name(100, 's');
    // What one event costs the receiver's share: a fixed part plus the length of the name.
    const std::uint32_t event_bytes = fanout_equipment_sound_bytes + static_cast<std::uint32_t>(name.size());
    std::size_t offered = 0;
    std::size_t heard = 0;
    for (int tick = 0; tick < 20; ++tick)
    {
        next_tick();
        c_network_message_client_to_server_request sounds;
        sounds.peer_id = player_a;
        // Sends exactly as many as one tick allows. The tick budget then drops nothing, and any
        // shortfall comes from the limit per second.
        for (std::uint32_t i = 0; i < relayed_requests_per_tick; ++i)
        {
            auto sound = make<c_client_to_server_request_play_equipment_sfx>();
            sound->sound_name = vx_string(name.c_str());
            sounds.requests.push(std::move(sound));
            ++offered;
        }
        handler.handle_client_request(sounds);
        heard += sent<c_server_to_client_event_play_equipment_sfx>(player_b).size();
    }
    // Proves that the limit was reached at all; without this, the upper bound below could hold
    // simply because too little was sent.
    EXPECT_LT(heard, offered);
    // An event that no longer fits is dropped whole, so the total may stop short of the share by
    // less than one event. If the share were 16384 bytes and an event 120, 136 events would take
    // 16320 and the next would go over, and 16320 is above the bound of 16264.
    EXPECT_GE(heard * event_bytes, fanout_sender_bytes_per_second - event_bytes);
    // The twenty ticks may cross from one second into the next, where a new share begins, so up to
    // two shares are allowed.
    EXPECT_LE(heard * event_bytes, 2 * fanout_sender_bytes_per_second);
    EXPECT_NE(log.text().find("Voice and equipment sounds of peer " + std::to_string(player_a) +
                              " (Diver) to peer " + std::to_string(player_b) +
                              " dropped: over 16 KiB/s from one player"),
              std::string::npos)
        << log.text();
}

// Checks the size of a single packet and the bytes per tick separately, using what reaches player
// B.
TEST_F(PlayerRelays, VoiceBytesAreBoundedPerTickAndOversizedPacketsDropped)
{
    const auto packet = [](std::uint32_t bytes)
    {
        auto voice = make<c_client_to_server_request_send_voice_message>();
        voice->audio.set_count(bytes);
        return voice;
    };
    // Over 4 KiB: dropped without costing the budget.
    send(player_a, packet(voice_packet_bytes_limit + 1), packet(100), packet(100));
    // Both small packets arrive although an oversized one came first, so a rejected packet takes
    // nothing from the tick's allowance.
    EXPECT_EQ(sent<c_server_to_client_event_voice_message>(player_b).size(), 2u);
    next_tick();
    // Two packets of 4 KiB are the whole 8 KiB.
    send(player_a, packet(voice_packet_bytes_limit), packet(voice_packet_bytes_limit), packet(1));
    // 4096 + 4096 fills the 8192 bytes, so the third packet is refused even though it adds a
    // single byte.
    EXPECT_EQ(sent<c_server_to_client_event_voice_message>(player_b).size(), 2u);
}

// The table changes one condition at a time around a repair that passes: the item, its use, its
// charge, the distance and the component. The second half holds the conditions good and tests the
// number of repairs over time.
TEST_F(PlayerRelays, ARepairIsRelayedOnlyWithATorchInUseWithinReachAndBudget)
{
    struct repair_case
    {
        const char* name;
        std::uint16_t sender;
        std::int32_t item;
        float charge;
        bool in_use;
        vx_vec3d component;
        std::uint32_t vehicle_id;
        bool relayed;
    };
    // 2.9 m passes and 3.1 m does not, so the reach ends between them. The host's row breaks
    // several conditions at once, with no torch, no charge and 500 m of distance, and is still
    // relayed, because they bind players only.
    const repair_case cases[] = {
        {"underwater torch beside the component", player_a, 26, 50.0f, true, {1.0, 1.0, 0.0}, 0, true},
        {"dry torch out of water", player_a, 27, 50.0f, true, {0.0, 0.0, 2.9}, 0, true},
        {"no torch", player_a, 15, 50.0f, true, {1.0, 0.0, 0.0}, 0, false},
        {"torch not in use", player_a, 26, 50.0f, false, {1.0, 0.0, 0.0}, 0, false},
        {"torch without charge", player_a, 26, 0.0f, true, {1.0, 0.0, 0.0}, 0, false},
        {"component 3.1 m away", player_a, 26, 50.0f, true, {0.0, 3.1, 0.0}, 0, false},
        {"component 500 m away", player_a, 26, 50.0f, true, {500.0, 0.0, 0.0}, 0, false},
        {"no such component", player_a, 26, 50.0f, true, {1.0, 0.0, 0.0}, 5, false},
        {"the server's own client (interaction segments)",
         host_peer,
         0,
         0.0f,
         false,
         {500.0, 0.0, 0.0},
         0,
         true},
    };
    one_component_controls controls;
    handler.set_vehicle_controls(&controls);
    for (const repair_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        hold_in_use(*character_a, c.item, c.charge, c.in_use);
        // A stays where it is and the component moves, so each position in the table is also the
        // offset from A: {0, 0, 2.9} is 2.9 m away.
        controls.at = c.component;
        auto repair = make<c_client_to_server_request_repair_vehicle>();
        repair->vehicle_id = c.vehicle_id;
        send(c.sender, std::move(repair));
        EXPECT_EQ(sent<c_server_to_client_event_repair_vehicle>(player_b).size(), c.relayed ? 1u : 0u);
    }

    // A player's repairs: at most 8 in any 60 ticks.
    hold_in_use(*character_a, repair_item_underwater_torch);
    controls.at = {0.0, 1.0, 0.0};
    // Forgets the repairs relayed for A in the table above. They would otherwise count in the
    // window, and the window has to start with the loop for the counts below to hold.
    session.find_connection(player_a)->repairs = {};
    std::size_t relayed = 0;
    for (int tick = 0; tick < 60; ++tick)
    {
        next_tick();
        send(player_a, make<c_client_to_server_request_repair_vehicle>(),
             make<c_client_to_server_request_repair_vehicle>());
        relayed += sent<c_server_to_client_event_repair_vehicle>(player_b).size();
    }
    EXPECT_EQ(relayed, repairs_per_window);
    next_tick();
    // On the 61st tick the repairs from the first tick have left the window of 60, so one more
    // passes.
    send(player_a, make<c_client_to_server_request_repair_vehicle>());
    EXPECT_EQ(sent<c_server_to_client_event_repair_vehicle>(player_b).size(), 1u) << "a second later";
    // The server's own client is never held to it.
    next_tick();
    // Twelve in a single tick is more than a player gets in the whole window, and all twelve are
    // relayed.
    for (int n = 0; n < 12; ++n)
        send(host_peer, make<c_client_to_server_request_repair_vehicle>());
    EXPECT_EQ(sent<c_server_to_client_event_repair_vehicle>(player_b).size(), 12u);
}

TEST(RequestTableRights, FastTravelIsForAdminsOrWhileTheSettingIsOn)
{
    // The table is indexed by request number less one, so request 32 is entry 31. This right is
    // what lets the fast travel cases pass with the setting on, or for an admin with it off.
    EXPECT_EQ(client_request_table()[32 - 1].right, e_request_right::admin_or_fast_travel);
}

} // namespace
