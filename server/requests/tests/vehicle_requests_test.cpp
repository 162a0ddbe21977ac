// Vehicle requests served by the world: a vehicle's state to the sender who asks (39) and the
// clearing of every player vehicle (31), with their rights and per-tick budgets.

#include "net/messages/byte_array_delta.h"
#include "server/requests/c_vehicle_requests.h"
#include "server/requests/tests/request_test_support.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records the add-ons' vehicle despawns as "id peer".
class vehreq_despawn_recorder final : public c_addon_notifications_none
{
public:
    // Id and peer go into one string, so a single vector comparison checks which vehicles were
    // announced, to whom and in what order.
    void playlists_on_vehicle_despawn(std::uint32_t vehicle_id, std::int32_t peer_id) override
    {
        despawns.push_back(std::to_string(vehicle_id) + " " + std::to_string(peer_id));
    }

    // Nothing empties this during a test: counts run on across ticks, and a later size is the
    // total so far.
    std::vector<std::string> despawns;
};

// Requests travel through the inherited session's handler to `vehicles`, which works on `scene`;
// the answers are read back from the update message open for each peer.
class VehicleRequests : public RequestSession
{
protected:
    void SetUp() override
    {
        RequestSession::SetUp();
        // Attached after the base set-up and before a test sends anything, so that the handler can
        // pass vehicle requests on.
        handler.set_vehicle_requests(&vehicles);
    }

    // A registry record; loaded with one body (unique id 0) when asked.
    vehicle_registry_record& add_vehicle(bool loaded, bool player_created = true)
    {
        // Tests keep the returned reference while they add further records and read it again after
        // a clear, so a record must keep its address as the registry grows.
        vehicle_registry_record& record = scene.vehicle_registry.add_record(vx_mat4d());
        record.player_created = player_created ? 1 : 0;
        if (!loaded)
            return record;
        vehicle_add_arguments arguments;
        arguments.vehicle_id = record.id;
        vx_mat4d at;
        // The id spaces the vehicles out along x: id 3 stands at x 30, id 4 at x 40.
        at.set_translation({10.0 * record.id, 0.0, 4.0});
        auto vehicle = vx_make_owned<c_scene_vehicle>(at);
        c_scene_vehicle_body& body = *vehicle->bodies.push_back(vx_make_owned<c_scene_vehicle_body>(0));
        body.collision_identity = {1, record.id, 0};
        body.motion.transform = at;
        // The scene takes the vehicle over here; from now on it is reached through the record's
        // entry, as `body_of` does.
        record.entry = scene.vehicles.add_vehicle(arguments, std::move(vehicle));
        EXPECT_NE(record.entry, nullptr);
        // The state is set by hand, as no loading runs in this scene without workers.
        record.entry->state = vehicle_state_ready;
        return record;
    }
    // Goes through `record.entry`, so it takes only records made with `loaded` true.
    c_scene_vehicle_body& body_of(const vehicle_registry_record& record) const
    {
        return *record.entry->vehicle->bodies.at(0);
    }
    // Wires a connector by hand: it gets its voxel and a pointer back to its body, and the body's
    // component list then owns it. No partner is set; a test that wants a link sets it on both
    // ends.
    static c_scene_vehicle_component_connector& add_connector(c_scene_vehicle_body& body,
                                                              const vx_vec3i& voxel)
    {
        auto connector = vx_make_owned<c_scene_vehicle_component_connector>();
        connector->voxel_position = voxel;
        connector->body = &body;
        return static_cast<c_scene_vehicle_component_connector&>(
            *body.components.push_back(std::move(connector)));
    }
    static vx_owned_ptr<c_client_to_server_request_get_vehicle_state> state_of(std::uint32_t vehicle_id)
    {
        auto request = vx_make_owned<c_client_to_server_request_get_vehicle_state>();
        request->vehicle_id = vehicle_id;
        return request;
    }
    // Picks the events of one type from the peer's open update, in the order they were sent. The
    // pointers borrow from that message, so read them before `next_tick`.
    template <typename Event>
    std::vector<const Event*> sent_to(std::uint16_t peer_id) const
    {
        std::vector<const Event*> found;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
        {
            if (const auto* typed = dynamic_cast<const Event*>(event.get()))
                found.push_back(typed);
        }
        return found;
    }
    // Starts a new tick with new updates: the per-tick budgets count afresh, and events of the
    // step before are not mixed into the next check.
    void next_tick()
    {
        ++session.network_tick;
        open_updates();
    }

    c_scene scene{c_scene::without_workers};
    vehreq_despawn_recorder despawns;
    // Shares the handler's own budget, so refusals made here show in `handler.budget().hits()`. It
    // also holds references to the two members above, which must be declared before it.
    c_vehicle_requests vehicles{scene, despawns, handler.budget()};
};

TEST_F(VehicleRequests, AStateGoesOnlyToTheSenderOfALoadedVehicle)
{
    const std::uint32_t unloaded = add_vehicle(false).id;
    vehicle_registry_record& loaded = add_vehicle(true);
    struct state_case
    {
        const char* name;
        std::uint32_t vehicle_id;
        // Event type ids the sender gets, in order.
        std::vector<std::uint32_t> events;
    };
    const std::uint32_t physics = c_server_to_client_event_sync_vehicle_physics::kind_id;
    const std::uint32_t initial = c_server_to_client_event_set_initial_vehicle_state::kind_id;
    // The order matters: the third case leaves a stored state with the sender, and the fourth asks
    // for the same vehicle to find it.
    const state_case cases[] = {
        {"an unknown vehicle", 999, {}},
        {"a vehicle that is not loaded", unloaded, {}},
        {"no stored state: the physics state alone", loaded.id, {physics}},
        {"a stored state: the initial state's delta first", loaded.id, {initial, physics}},
    };
    for (const state_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        send(plain_peer, state_of(c.vehicle_id));
        EXPECT_EQ(events_of(plain_peer), c.events);
        // Even the admin and the server's own peer get nothing: the answer is not broadcast.
        for (const std::uint16_t peer : {server_peer, admin_peer, other_peer})
            EXPECT_TRUE(events_of(peer).empty()) << peer;
    }
}

TEST_F(VehicleRequests, TheSecondStateIsADeltaOfUnchangedRunsAgainstTheFirst)
{
    vehicle_registry_record& record = add_vehicle(true);
    c_network_peer& sender = *session.find_peer(plain_peer);
    send(plain_peer, state_of(record.id));
    const c_sent_vehicle_state* stored = sender.find_sent_vehicle_state(static_cast<std::int32_t>(record.id));
    ASSERT_NE(stored, nullptr);
    ASSERT_GT(stored->state.size(), 0u);
    // The first answer stored a state but sent no delta; the flag turns true with the second.
    EXPECT_FALSE(stored->delta_sent);
    vx_array<std::uint8_t> first;
    // A copy, because later requests replace the state stored with the peer, and the deltas below
    // need the first bytes as their base.
    first.assign_bytes(stored->state);

    next_tick();
    send(plain_peer, state_of(record.id));
    const auto initial = sent_to<c_server_to_client_event_set_initial_vehicle_state>(plain_peer);
    ASSERT_EQ(initial.size(), 1u);
    EXPECT_EQ(initial[0]->vehicle_id, record.id);
    vx_array<std::uint8_t> applied;
    byte_array_delta_apply(first, {initial[0]->state.data(), initial[0]->state.size()}, applied);
    EXPECT_EQ(std::vector<std::uint8_t>(applied.begin(), applied.end()),
              std::vector<std::uint8_t>(first.begin(), first.end()));
    EXPECT_TRUE(sender.find_sent_vehicle_state(static_cast<std::int32_t>(record.id))->delta_sent);

    // A moved vehicle: the delta carries the change.
    vx_mat4d moved;
    moved.set_translation({500.0, 1.0, 2.0});
    body_of(record).motion.transform = moved;
    next_tick();
    send(plain_peer, state_of(record.id));
    const auto changed = sent_to<c_server_to_client_event_set_initial_vehicle_state>(plain_peer);
    ASSERT_EQ(changed.size(), 1u);
    // `first` still serves as the base: the vehicle had not changed at the second request, so that
    // state had the same bytes.
    byte_array_delta_apply(first, {changed[0]->state.data(), changed[0]->state.size()}, applied);
    const c_sent_vehicle_state* now = sender.find_sent_vehicle_state(static_cast<std::int32_t>(record.id));
    EXPECT_EQ(std::vector<std::uint8_t>(applied.begin(), applied.end()),
              std::vector<std::uint8_t>(now->state.begin(), now->state.end()));
    // Guards the check above: had the move not reached the state, a delta of nothing but unchanged
    // runs would pass it too.
    EXPECT_NE(std::vector<std::uint8_t>(first.begin(), first.end()),
              std::vector<std::uint8_t>(now->state.begin(), now->state.end()));
}

TEST_F(VehicleRequests, LinkedConnectorsAreToldAndTheBodiesForgetTheSender)
{
    vehicle_registry_record& a = add_vehicle(true);
    vehicle_registry_record& b = add_vehicle(true);
    c_scene_vehicle_component_connector& own = add_connector(body_of(a), {1, 2, 3});
    c_scene_vehicle_component_connector& partner = add_connector(body_of(b), {-4, 0, 5});
    (void)add_connector(body_of(a), {7, 7, 7});
    own.partner = &partner;
    partner.partner = &own;
    c_scene_vehicle_body& body = body_of(a);
    find_or_add_peer_entry(body.motion.peer_entries, plain_peer);
    find_or_add_peer_entry(body.motion.peer_entries, other_peer);
    body_sync_state wheel;
    find_or_add_peer_entry(wheel.peer_entries, other_peer);
    // The wheel lists the two peers in the opposite order to the body, so dropping an entry by its
    // position instead of its peer id would fail one of the checks.
    find_or_add_peer_entry(wheel.peer_entries, plain_peer);
    body.moving_parts.push_back(&wheel);

    send(plain_peer, state_of(a.id));
    const auto links = sent_to<c_server_to_client_event_create_connection>(plain_peer);
    ASSERT_EQ(links.size(), 1u) << "the connector without a partner says nothing";
    // The vehicle asked for is side a and its partner's is side b, each with its own connector's
    // voxel.
    EXPECT_EQ(links[0]->vehicle_id_a, a.id);
    EXPECT_EQ(links[0]->voxel_a, (vx_vec3i{1, 2, 3}));
    EXPECT_EQ(links[0]->vehicle_id_b, b.id);
    EXPECT_EQ(links[0]->voxel_b, (vx_vec3i{-4, 0, 5}));
    ASSERT_EQ(body.motion.peer_entries.size(), 1u);
    EXPECT_EQ(body.motion.peer_entries.at(0).peer_id, other_peer);
    ASSERT_EQ(wheel.peer_entries.size(), 1u);
    EXPECT_EQ(wheel.peer_entries.at(0).peer_id, other_peer);
    // The wheel is a local while the body belongs to the scene, which outlives it: the list must
    // let go of the pointer before the test ends.
    body.moving_parts.destroy();
}

TEST_F(VehicleRequests, AtMostFourVehicleStatesPerSenderAndTickEachOnce)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(add_vehicle(true).id);
    c_network_message_client_to_server_request message;
    message.peer_id = plain_peer;
    // Twenty requests that alternate between the first two vehicles: two are answered and eighteen
    // are repeats.
    for (int i = 0; i < 20; ++i)
        message.requests.push(state_of(ids[static_cast<std::size_t>(i) % 2]));
    for (const std::uint32_t id : ids)
        message.requests.push(state_of(id));
    // All 25 requests arrive in one message and so share one tick's budget.
    handler.handle_client_request(message);
    std::vector<std::uint32_t> answered;
    for (const auto* event : sent_to<c_server_to_client_event_sync_vehicle_physics>(plain_peer))
        answered.push_back(event->vehicle_id);
    EXPECT_EQ(answered, (std::vector<std::uint32_t>{ids[0], ids[1], ids[2], ids[3]}));
    // The twenty repeats are not counted as hits. Vehicles 0 to 3 use up the four places, and the
    // fifth vehicle is the single refusal.
    EXPECT_EQ(handler.budget().hits(), 1u);
}

TEST_F(VehicleRequests, ClearingRemovesEveryPlayerVehicleAndKeepsMissionVehicles)
{
    vehicle_registry_record& first = add_vehicle(true);
    vehicle_registry_record& mission = add_vehicle(false, false);
    vehicle_registry_record& second = add_vehicle(false);
    const auto clear = [] { return vx_make_owned<c_client_to_server_request_clear_all_vehicles>(); };

    // A plain player may not while the creative menu is off.
    send(plain_peer, clear());
    EXPECT_TRUE(despawns.despawns.empty());
    EXPECT_EQ(first.pending_removal, 0);

    send(admin_peer, clear());
    // Loaded or not makes no difference: `second` has no scene entry and is still announced, with
    // -1 as the peer.
    EXPECT_EQ(despawns.despawns, (std::vector<std::string>{std::to_string(first.id) + " -1",
                                                           std::to_string(second.id) + " -1"}));
    EXPECT_EQ(first.pending_removal, 1);
    EXPECT_EQ(second.pending_removal, 1);
    EXPECT_EQ(mission.pending_removal, 0);

    // Vehicles already on their way out are not announced again.
    next_tick();
    // Sent in a new tick, so it is the pending removal and not the one-clear budget that keeps the
    // count at two.
    send(admin_peer, clear());
    EXPECT_EQ(despawns.despawns.size(), 2u);
}

TEST_F(VehicleRequests, OneClearPerSenderAndTick)
{
    (void)add_vehicle(false);
    send(admin_peer, vx_make_owned<c_client_to_server_request_clear_all_vehicles>());
    (void)add_vehicle(false);
    send(admin_peer, vx_make_owned<c_client_to_server_request_clear_all_vehicles>());
    // The second vehicle was added after the first clear, so a second clear served in this tick
    // would have announced it and made the count 2.
    EXPECT_EQ(despawns.despawns.size(), 1u);
    next_tick();
    send(admin_peer, vx_make_owned<c_client_to_server_request_clear_all_vehicles>());
    // The refused clear was dropped, not queued: the vehicle goes when the sender asks again in
    // the new tick.
    EXPECT_EQ(despawns.despawns.size(), 2u);
}

} // namespace
