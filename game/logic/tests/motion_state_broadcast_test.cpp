// Motion-state broadcasts: intervals, the moved-enough test, peers joining and leaving, and the
// per-object send rules of dynamic objects and animals.

#include "engine/core/vx_worker_pool.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "game/logic/vehicle_motion_runs.h"
#include "net/messages/server_to_client_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

using body_event = c_server_to_client_event_set_vehicle_body_motion_state;

// Picks out the vehicle body events in the order they were queued. The static_cast holds because
// type_id is compared first. The pointers borrow from peer.events, so they dangle once a test
// destroys or clears that list.
std::vector<const body_event*> body_events(const fake_peer& peer)
{
    std::vector<const body_event*> found;
    for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
    {
        if (event->type_id == body_event::kind_id)
        {
            found.push_back(static_cast<const body_event*>(event.get()));
        }
    }
    return found;
}

// Keeps the order of the queue, so a test can check which kinds of event went out and also that
// separate broadcast calls did not mix them.
std::vector<std::uint32_t> types(const fake_peer& peer)
{
    std::vector<std::uint32_t> ids;
    for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
    {
        ids.push_back(event->type_id);
    }
    return ids;
}

// ---- pure rules

struct interval_case
{
    double distance;
    std::uint32_t interval;
};

class MotionIntervalTest : public ::testing::TestWithParam<interval_case>
{
};

// The cases fit 5 + floor(distance / 10), held between 5 and 720: 95 m gives 5 + 9 = 14, and 7149
// m gives 5 + 714 = 719. A negative distance gives the least interval instead of wrapping round in
// the unsigned result.
TEST_P(MotionIntervalTest, GrowsByATickPerTenMetresUpTo720)
{
    EXPECT_EQ(motion_state_interval(GetParam().distance), GetParam().interval);
}

// The pairs 9.99/10 and 7149/7150 stand on either side of a step, so a change of rounding or of
// the cap shows up at once.
INSTANTIATE_TEST_SUITE_P(Distances, MotionIntervalTest,
                         ::testing::Values(interval_case{0.0, 5}, interval_case{9.99, 5},
                                           interval_case{10.0, 6}, interval_case{95.0, 14},
                                           interval_case{7149.0, 719}, interval_case{7150.0, 720},
                                           interval_case{1.0e9, 720}, interval_case{-3.0, 5}));

struct moved_case
{
    const char* name;
    std::uint32_t interval;
    double translation;
    // Written into m[1] of an otherwise default matrix: the change of a single rotation element,
    // not an angle.
    float rotation_x_axis_change;
    bool moved;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on
// failure; without it the struct would be shown as raw bytes.
void PrintTo(const moved_case& c, std::ostream* out)
{
    *out << c.name;
}

class MotionMovedTest : public ::testing::TestWithParam<moved_case>
{
};

// `sent` keeps its default value, so the two matrices differ by exactly the case's numbers. At
// interval 10 the cases close in on a limit of 0.02 for translation and 0.01 for rotation. At
// interval 100 a shift of 0.199, nearly ten times the first limit, still counts as not moved.
TEST_P(MotionMovedTest, ComparesAgainstAThresholdThatGrowsWithTheInterval)
{
    const moved_case& c = GetParam();
    vx_mat4d sent;
    vx_mat4d now;
    now.set_translation({c.translation, 0.0, 0.0});
    now.m[1] = static_cast<double>(c.rotation_x_axis_change);
    EXPECT_EQ(motion_state_has_moved(now, sent, c.interval), c.moved);
}

// The lambda turns each name into part of the test's name, so names must be unique within the list
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Thresholds, MotionMovedTest,
                         ::testing::Values(moved_case{"translation_below", 10, 0.0199, 0.0f, false},
                                           moved_case{"translation_above", 10, 0.0201, 0.0f, true},
                                           moved_case{"translation_long_interval_below", 100, 0.199, 0.0f,
                                                      false},
                                           moved_case{"rotation_below", 10, 0.0, 0.0099f, false},
                                           moved_case{"rotation_above", 10, 0.0, 0.0101f, true},
                                           moved_case{"nothing", 5, 0.0, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- vehicle bodies

class VehicleBroadcastTest : public ::testing::Test
{
protected:
    // The host is added first and so sits at session.peers[0], where tests check that nothing was
    // sent to it. The remote peer under test has id 1.
    void SetUp() override
    {
        session.add(0, true);
        peer = &session.add(1);
        peer->position = {0.0, 0.0, 0.0};
    }

    // Bodies stand one metre apart along x, so the one nearest a peer need not be body 0: from a
    // peer at x = 1000, a two-body vehicle at 0 is 999 m away, by its second body.
    fake_vehicle& add_vehicle(std::uint32_t id, std::uint32_t bodies, const vx_vec3d& at)
    {
        fake_vehicle& v = world.vehicles.emplace_back(id, bodies);
        for (std::uint32_t j = 0; j < bodies; ++j)
        {
            v.place(j, {at.x + j, at.y, at.z});
        }
        return v;
    }

    void broadcast() { logic.broadcast_vehicle_body_motion_states(session); }

    // Must stay declared before `logic`: members are initialised in declaration order, and `logic`
    // is built from this world.
    fake_world world;
    fake_session session;
    fake_peer* peer = nullptr;
    c_game_logic logic{world, {true, true}};
};

// With no entry yet for the peer, each body is sent without having moved. The event's sequence is
// the tick at which the next send falls due, 1000 + 14 = 1014, the same value the body's entry
// keeps as next_tick.
TEST_F(VehicleBroadcastTest, FirstBroadcastSendsEveryBodyWithTheDistanceInterval)
{
    fake_vehicle& v = add_vehicle(7, 3, {95.0, 0.0, 0.0});
    broadcast();
    const auto sent = body_events(*peer);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->vehicle_id, 7u);
    // The nearest body is 95 m away: interval 14.
    EXPECT_EQ(sent[0]->sequence, 1000u + 14u);
    ASSERT_EQ(sent[0]->bodies.size(), 3u);
    EXPECT_EQ(sent[0]->bodies.at(0).kind, body_motion_full);
    EXPECT_EQ(sent[0]->bodies.at(0).position.x, 95.0);
    EXPECT_EQ(sent[0]->bodies.at(1).kind, body_motion_narrow);
    // Relative to the main body.
    EXPECT_EQ(sent[0]->bodies.at(1).position.x, 1.0);
    const body_peer_entry& entry = v.body(2).motion.peer_entries.at(0);
    EXPECT_EQ(entry.interval, 14u);
    EXPECT_EQ(entry.next_tick, 1014u);
    EXPECT_TRUE(session.peers[0].events.empty());
}

// At 5000 m the interval is 5 + 500 = 505. After the jump the body is 10 m away, which alone would
// give 6, but a send cuts the old interval to no less than three quarters: 505 * 3 / 4 = 378.75,
// taken as 378.
TEST_F(VehicleBroadcastTest, IntervalShrinksAtMostToThreeQuartersPerSend)
{
    fake_vehicle& v = add_vehicle(7, 1, {5000.0, 0.0, 0.0});
    broadcast();
    EXPECT_EQ(v.body(0).motion.peer_entries.at(0).interval, 505u);
    // The peer jumps next to the vehicle; the body moves so that it is sent.
    peer->position = {5000.0, 0.0, 0.0};
    // Exactly the tick at which the first send falls due, 1000 + 505; on any earlier tick the
    // moved body would be held back.
    session.tick = 1505;
    v.place(0, {5010.0, 0.0, 0.0});
    broadcast();
    EXPECT_EQ(v.body(0).motion.peer_entries.at(0).interval, 378u);
    EXPECT_EQ(body_events(*peer).back()->sequence, 1505u + 378u);
}

// Being due is not enough, the body must also have moved. Because next_tick is left in the past,
// the body stays due, and its first large enough movement can go out at the next broadcast instead
// of waiting for another interval.
TEST_F(VehicleBroadcastTest, UnmovedDueBodiesSendNothingAndKeepNextTick)
{
    fake_vehicle& v = add_vehicle(7, 2, {0.0, 0.0, 0.0});
    broadcast();
    peer->events.destroy();
    const std::uint32_t next = v.body(0).motion.peer_entries.at(0).next_tick;
    session.tick = next + 3;
    broadcast();
    EXPECT_TRUE(peer->events.empty());
    EXPECT_EQ(v.body(0).motion.peer_entries.at(0).next_tick, next);
}

// At 0.5 m the interval is 5, so the send at tick 1000 makes the body due at 1005. It has moved
// 2.5 m by then, so at 1004 only the due tick holds it back. The due tick itself already counts as
// due.
TEST_F(VehicleBroadcastTest, BodiesNotYetDueAreNotSent)
{
    fake_vehicle& v = add_vehicle(7, 1, {0.5, 0.0, 0.0});
    broadcast();
    ASSERT_EQ(body_events(*peer).size(), 1u);
    peer->events.destroy();
    v.place(0, {3.0, 0.0, 0.0});
    session.tick = 1004;
    broadcast();
    EXPECT_TRUE(peer->events.empty());
    session.tick = 1005;
    broadcast();
    EXPECT_EQ(body_events(*peer).size(), 1u);
}

// The event has an item for each body, and kind 0 marks one with nothing new. Body 0 goes out in
// full although it stood still, since the narrow positions are relative to it.
TEST_F(VehicleBroadcastTest, OnlyTheMovedBodyIsMarkedMoved)
{
    fake_vehicle& v = add_vehicle(7, 3, {0.0, 0.0, 0.0});
    broadcast();
    peer->events.destroy();
    v.place(2, {2.0, 0.5, 0.0});
    session.tick = 1100;
    broadcast();
    const auto sent = body_events(*peer);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->bodies.at(0).kind, body_motion_full);
    EXPECT_EQ(sent[0]->bodies.at(1).kind, 0);
    EXPECT_EQ(sent[0]->bodies.at(2).kind, body_motion_narrow);
    EXPECT_EQ(sent[0]->bodies.at(2).position.y, 0.5);
}

// At tick 1001 the first peer's entries would not be due until 1005, so what the new peer receives
// comes from its having no entry of its own. The same broadcast drops the departed peer's entries,
// which leaves one per body.
TEST_F(VehicleBroadcastTest, DepartedPeerLosesItsRecordsAndNewPeerGetsEverything)
{
    fake_vehicle& v = add_vehicle(7, 2, {0.0, 0.0, 0.0});
    broadcast();
    session.remove(1);
    fake_peer& late = session.add(2);
    session.tick = 1001;
    broadcast();
    for (std::uint32_t j = 0; j < 2; ++j)
    {
        ASSERT_EQ(v.body(j).motion.peer_entries.size(), 1u);
        EXPECT_EQ(v.body(j).motion.peer_entries.at(0).peer_id, 2u);
    }
    EXPECT_EQ(body_events(late).size(), 1u);
}

// The conditions are taken apart: first a peer that could receive, with one vehicle in a state
// other than ready and one without bodies; then a vehicle fit to send, with a peer that has no
// update.
TEST_F(VehicleBroadcastTest, VehiclesNotReadyOrWithoutBodiesAndPeersWithoutUpdateAreSkipped)
{
    add_vehicle(7, 2, {0.0, 0.0, 0.0}).entry_state = 2;
    add_vehicle(8, 0, {0.0, 0.0, 0.0});
    broadcast();
    EXPECT_TRUE(peer->events.empty());

    add_vehicle(9, 1, {1.0, 0.0, 0.0});
    peer->has_update = false;
    broadcast();
    EXPECT_TRUE(peer->events.empty());
}

// The vehicle and the peer would lead to a send from the fixture's own `logic`; only the two flags
// passed to the constructor differ.
TEST_F(VehicleBroadcastTest, AClientBroadcastsNothing)
{
    add_vehicle(7, 1, {5.0, 0.0, 0.0});
    c_game_logic client(world, {false, false});
    client.broadcast_vehicle_body_motion_states(session);
    client.broadcast_dynamic_motion_states(session);
    client.broadcast_wildlife_motion_states(session);
    EXPECT_TRUE(peer->events.empty());
}

TEST_F(VehicleBroadcastTest, PeerRidingAVehicleIsPlacedByThatBody)
{
    add_vehicle(3, 1, {3000.0, 0.0, 0.0});
    fake_vehicle& far = add_vehicle(7, 1, {3000.0, 0.0, 200.0});
    peer->is_riding = true;
    // Body 0 of vehicle 3 with no offset, so the peer counts as being at x = 3000 while its
    // reported position stays at the origin.
    peer->riding = {3, 0, {0.0, 0.0, 0.0}};
    broadcast();
    // 200 m from the carrier: interval 25, not the 300+ of the reported origin.
    EXPECT_EQ(far.body(0).motion.peer_entries.at(0).interval, 25u);
}

TEST_F(VehicleBroadcastTest, TwoVehiclesTwoPeersEachGetTheirOwnEvents)
{
    session.tick = 20000;
    fake_peer& second = session.add(2);
    // Each peer stands at one vehicle and far from the other, so the same two vehicles must give
    // each peer different sequences.
    second.position = {1000.0, 0.0, 0.0};
    add_vehicle(7, 2, {0.0, 0.0, 0.0});
    add_vehicle(8, 3, {1000.0, 0.0, 0.0});
    world.dynamics.clear();
    motion_record crate;
    crate.state.position = {10.0, 0.0, 0.0};
    crate.state.ground_vehicle_id = 7;
    // The list holds a pointer to the record, so `crate` has to outlive the broadcasts below; the
    // same goes for `gull`.
    world.dynamics.push_back({40, &crate, 0.0f});
    motion_record gull;
    gull.state.position = {1000.0, 5.0, 0.0};
    world.animals.push_back({50, &gull, 0.5f});

    logic.broadcast_vehicle_body_motion_states(session);
    logic.broadcast_dynamic_motion_states(session);
    logic.broadcast_wildlife_motion_states(session);

    // The ids follow the order of the three calls: two vehicles, then the crate, sent as a
    // grounded object because it names a ground vehicle, then the animal.
    EXPECT_EQ(types(*peer), (std::vector<std::uint32_t>{126, 126, 128, 129}));
    EXPECT_EQ(types(second), (std::vector<std::uint32_t>{126, 126, 128, 129}));
    const auto first_bodies = body_events(*peer);
    EXPECT_EQ(first_bodies[0]->sequence, 20005u);
    EXPECT_EQ(first_bodies[1]->sequence, 20105u);
    const auto second_bodies = body_events(second);
    // Not 20105: vehicle 7's second body at x = 1 is the nearest, 999 m away, which gives 5 + 99 =
    // 104. Seen from the first peer, vehicle 8 is a full 1000 m away and gets 105.
    EXPECT_EQ(second_bodies[0]->sequence, 20104u);
    EXPECT_EQ(second_bodies[1]->sequence, 20005u);
    EXPECT_TRUE(session.peers[0].events.empty());
}

// A fleet broadcast to several peers, once shared out in runs of vehicles on threads and once in
// order: tick after tick every peer's list holds the same events (vehicle, sequence, each body's
// kind, position and rotation) in the same order, and the bodies' peer entries end the same, across
// a departure, a new peer and vehicles moving at different rates.
TEST(VehicleBroadcastRuns, VehiclesInRunsSideBySideGiveEveryPeerTheEventsInOrder)
{
    constexpr std::uint32_t fleet = 300;
    // Stops the build if the limits grow past this fleet. Otherwise the vehicles might no longer
    // be shared out, and the test would compare the in-order path with itself.
    static_assert(fleet >= vehicle_motion_runs::least_vehicles + vehicle_motion_runs::vehicles_a_run);
    struct rig
    {
        fake_world world;
        fake_session session;
        c_game_logic logic{world, {true, true}};
    };
    // Both rigs are filled by the same steps, so a later difference can only come from how the
    // broadcast is run. Body counts cycle through 1, 2 and 3, so a body's place in the fleet does
    // not follow from its vehicle's index alone.
    const auto make = [](rig& r)
    {
        r.session.tick = 7000;
        r.session.add(0, true);
        for (std::uint16_t p = 1; p <= 4; ++p)
            r.session.add(p).position = {150.0 * p, 0.0, 0.0};
        for (std::uint32_t v = 0; v < fleet; ++v)
        {
            fake_vehicle& vehicle = r.world.vehicles.emplace_back(v + 1, 1 + v % 3);
            for (std::uint32_t j = 0; j < vehicle.body_count(); ++j)
                vehicle.place(j, {static_cast<double>((v * 7) % 900), 2.0 * j, 3.0 * v});
        }
        // One vehicle in the middle is not ready, so the skipping of vehicles is also compared
        // between the two ways.
        r.world.vehicles[fleet / 2].entry_state = vehicle_entry_ready - 1;
    };
    // Appends field by field, so padding between the fields stays out and the comparison is exact
    // to the bit. It also empties the peer's list: each call covers only the events since the last
    // one, and a second call in the same tick would return an empty string.
    const auto sent = [](fake_peer& peer)
    {
        std::string bytes;
        for (const body_event* e : body_events(peer))
        {
            bytes.append(reinterpret_cast<const char*>(&e->vehicle_id), sizeof(e->vehicle_id));
            bytes.append(reinterpret_cast<const char*>(&e->sequence), sizeof(e->sequence));
            for (const c_body_motion_state& body : e->bodies)
            {
                bytes.push_back(static_cast<char>(body.kind));
                bytes.append(reinterpret_cast<const char*>(&body.position), sizeof(body.position));
                bytes.append(reinterpret_cast<const char*>(&body.rotation), sizeof(body.rotation));
            }
        }
        peer.events.clear_keeping_storage();
        return bytes;
    };
    // Declared before the rigs and therefore destroyed after them, since the world of `apart`
    // keeps a pointer to it.
    vx_worker_pool pool{"broadcast_test", 3};
    rig in_order;
    rig apart;
    make(in_order);
    make(apart);
    // The only difference between the two rigs; `in_order` is left without a pool.
    apart.world.pool = &pool;
    std::size_t events = 0;
    for (int t = 0; t < 60; ++t)
    {
        for (rig* r : {&in_order, &apart})
        {
            if (t == 20)
                r->session.remove(2);
            if (t == 30)
                r->session.add(9).position = {400.0, 0.0, 0.0};
            // Vehicles whose index divides by 7 stand still; in the others body 0 climbs 0.01 to
            // 0.06 a tick. Body j climbs j + 1 times as fast, so the bodies also shift against
            // their main body and their relative positions change.
            for (std::uint32_t v = 0; v < fleet; ++v)
            {
                fake_vehicle& vehicle = r->world.vehicles[v];
                for (std::uint32_t j = 0; j < vehicle.body_count(); ++j)
                    vehicle.place(j, vehicle.transforms[j].translation() +
                                         vx_vec3d{0.0, 0.01 * (v % 7) * (j + 1), 0.0});
            }
            r->session.tick += 1;
            r->logic.broadcast_vehicle_body_motion_states(r->session);
        }
        ASSERT_EQ(apart.session.peers.size(), in_order.session.peers.size());
        // Starts at 1 because index 0 is the host, which receives no body events.
        for (std::size_t p = 1; p < in_order.session.peers.size(); ++p)
        {
            const std::string expected = sent(in_order.session.peers[p]);
            // Adds up bytes, not events. The check after the loop needs the sum to be above zero,
            // or sixty ticks of equal but empty strings would pass.
            events += expected.size();
            ASSERT_EQ(sent(apart.session.peers[p]), expected)
                << "peer " << in_order.session.peers[p].id << " tick " << t;
        }
    }
    EXPECT_GT(events, 0u);
    // Compares the entries by index, so the order of the peers within each body's list must agree
    // as well, even after the departure and the late arrival.
    for (std::uint32_t v = 0; v < fleet; ++v)
    {
        for (std::uint32_t j = 0; j < in_order.world.vehicles[v].body_count(); ++j)
        {
            const auto& a = in_order.world.vehicles[v].body(j).motion.peer_entries;
            const auto& b = apart.world.vehicles[v].body(j).motion.peer_entries;
            ASSERT_EQ(a.size(), b.size()) << "vehicle " << v;
            for (std::uint32_t i = 0; i < a.size(); ++i)
            {
                EXPECT_EQ(a.at(i).peer_id, b.at(i).peer_id);
                EXPECT_EQ(a.at(i).next_tick, b.at(i).next_tick);
                EXPECT_EQ(a.at(i).interval, b.at(i).interval);
            }
        }
    }
}

// Each peer's entry of each body carries that peer's own send: after a peer leaves (its entries
// go from the front of every list) and another joins, with vehicles of different body counts in
// a row, and again when only the near peer is due.
TEST_F(VehicleBroadcastTest, EveryPeerEntryFollowsItsOwnPeerAcrossDeparturesAndBodyCounts)
{
    session.tick = 5000;
    peer->position = {100.0, 0.0, 0.0};
    session.add(2).position = {600.0, 0.0, 0.0};
    session.add(3).position = {2000.0, 0.0, 0.0};
    // These pointers are used long after later vehicles were added, so the test relies on
    // world.vehicles leaving its elements in place as it grows.
    std::vector<fake_vehicle*> vehicles = {&add_vehicle(7, 3, {0.0, 0.0, 0.0}),
                                           &add_vehicle(8, 1, {0.0, 0.0, 40.0}),
                                           &add_vehicle(9, 2, {0.0, 0.0, 80.0})};
    broadcast();
    session.remove(1);
    fake_peer& near = session.add(4);
    near.position = {0.0, 0.0, 10.0};
    // Body j rises by dy * (j + 1), which is dy * j against the main body: with dy = 1 the third
    // body gains 2 m on it. An equal rise for all would leave the relative positions unchanged,
    // and the narrow bodies would not be sent.
    const auto move_all = [&](double dy)
    {
        for (fake_vehicle* v : vehicles)
            for (std::uint32_t j = 0; j < v->body_count(); ++j)
                v->place(j, v->transforms[j].translation() + vx_vec3d{0.0, dy * (j + 1), 0.0});
    };
    // Sends of `v` to a peer: each body's entry holds the interval and next tick of the last one.
    const auto expect_entries_match = [&](fake_peer& p, const std::vector<std::uint32_t>& due_vehicles)
    {
        for (fake_vehicle* v : vehicles)
        {
            const body_event* last = nullptr;
            for (const body_event* e : body_events(p))
                last = e->vehicle_id == v->vehicle_id() ? e : last;
            const bool due =
                std::find(due_vehicles.begin(), due_vehicles.end(), v->vehicle_id()) != due_vehicles.end();
            // Checks both directions: a due vehicle without an event fails, and so does an event
            // for a vehicle that is not due. A failed ASSERT leaves only this lambda, not the
            // whole test.
            ASSERT_EQ(last != nullptr, due) << "peer " << p.id << " vehicle " << v->vehicle_id();
            if (last == nullptr)
                continue;
            ASSERT_EQ(last->bodies.size(), v->body_count());
            EXPECT_EQ(last->bodies.at(0).position.y, v->transforms[0].translation().y);
            for (std::uint32_t j = 0; j < v->body_count(); ++j)
            {
                const vx_ring_array<body_peer_entry>& entries = v->body(j).motion.peer_entries;
                // One entry for each of the remote peers 2, 3 and 4; neither the departed peer nor
                // the host has one.
                ASSERT_EQ(entries.size(), 3u);
                const body_peer_entry* entry = nullptr;
                for (const body_peer_entry& e : entries)
                    entry = e.peer_id == p.id ? &e : entry;
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->next_tick, last->sequence) << "peer " << p.id << " body " << j;
                EXPECT_EQ(entry->interval, last->sequence - session.tick) << "peer " << p.id << " body " << j;
                // Every body moved against the main one, so every body was sent (relative to it).
                const vx_vec3d expected =
                    j == 0 ? v->transforms[0].translation()
                           : v->transforms[j].translation() - v->transforms[0].translation();
                EXPECT_DOUBLE_EQ(entry->last_sent.translation().y, expected.y)
                    << "peer " << p.id << " body " << j;
                EXPECT_EQ(last->bodies.at(j).kind, j == 0 ? body_motion_full : body_motion_narrow);
            }
        }
    };

    session.tick = 6000;
    move_all(1.0);
    for (fake_peer& p : session.peers)
        p.events.destroy();
    // By tick 6000 the older peers are long due: the farthest got an interval of about 205 at tick
    // 5000. Peer 4 has no entries yet, so it is sent everything.
    broadcast();
    // After the departure the host is at index 0 and peers 2, 3 and 4 are at 1, 2 and 3.
    for (std::uint16_t id : {2, 3, 4})
        expect_entries_match(session.peers[id == 4 ? 3 : id - 1], {7, 8, 9});
    // The intervals differ by peer, so a mixed-up entry shows.
    EXPECT_NE(vehicles[0]->body(1).motion.peer_entries.at(0).interval,
              vehicles[0]->body(1).motion.peer_entries.at(1).interval);

    // Only the near peer is due a few ticks later.
    session.tick = 6020;
    // At tick 6000 the near peer was about 10, 30 and 70 m from the three vehicles, which gives
    // intervals 6, 8 and 12, all run out by 6020. Peer 2, about 600 m away, got at least 64 and is
    // not due before 6064, and peer 3 later still.
    move_all(1.0);
    // Taken just before the broadcast and compared just after it: a send to the near peer must not
    // write into the entries of the others, which share the same lists.
    std::vector<std::uint32_t> far_next;
    for (fake_vehicle* v : vehicles)
        for (const body_peer_entry& e : v->body(0).motion.peer_entries)
            if (e.peer_id != 4)
                far_next.push_back(e.next_tick);
    for (fake_peer& p : session.peers)
        p.events.destroy();
    broadcast();
    expect_entries_match(near, {7, 8, 9});
    EXPECT_TRUE(body_events(session.peers[1]).empty());
    EXPECT_TRUE(body_events(session.peers[2]).empty());
    std::vector<std::uint32_t> far_after;
    for (fake_vehicle* v : vehicles)
        for (const body_peer_entry& e : v->body(0).motion.peer_entries)
            if (e.peer_id != 4)
                far_after.push_back(e.next_tick);
    EXPECT_EQ(far_after, far_next);
}

// ---- dynamic objects and animals

struct object_case
{
    const char* name;
    double distance;
    // Taken off the distance before the rules are applied, so a large object counts as nearer than
    // its position.
    float radius;
    std::uint32_t elapsed;
    bool sent;
};

void PrintTo(const object_case& c, std::ostream* out)
{
    *out << c.name;
}

class object_broadcast_test : public ::testing::TestWithParam<object_case>
{
protected:
    void SetUp() override
    {
        session.add(0, true);
        peer = &session.add(1);
    }

    // Sends once at tick 1000, then broadcasts again `elapsed` ticks later.
    bool sent_again(motion_record& record, std::vector<logic_motion_source>& list, bool wildlife)
    {
        // The list keeps a pointer to the caller's record, which carries what the first broadcast
        // noted over to the second. The record's state is not changed in between, so unlike a
        // vehicle body an object can be sent again without having moved.
        list.push_back({9, &record, GetParam().radius});
        record.state.position = {GetParam().distance, 0.0, 0.0};
        run(wildlife);
        // Drops the first send, so that whatever is in the list at the end came from the second
        // broadcast.
        peer->events.destroy();
        session.tick = 1000 + GetParam().elapsed;
        run(wildlife);
        return !peer->events.empty();
    }

    void run(bool wildlife)
    {
        if (wildlife)
        {
            logic.broadcast_wildlife_motion_states(session);
        }
        else
        {
            logic.broadcast_dynamic_motion_states(session);
        }
    }

    fake_world world;
    fake_session session;
    fake_peer* peer = nullptr;
    c_game_logic logic{world, {true, true}};
};

// A type of its own although it adds nothing: cases are bound to a suite by its name, and dynamic
// objects and animals need different lists.
class DynamicBroadcastTest : public object_broadcast_test
{
};

TEST_P(DynamicBroadcastTest, SendsByElapsedTicksAndDistance)
{
    motion_record record;
    EXPECT_EQ(sent_again(record, world.dynamics, false), GetParam().sent);
}

// Under 20 m a resend needs 7 ticks; at 20 m it needs 8 and at 100 m 16, eight ticks more over 80
// m. With radius 3 an object at 22 m counts as 19 m away and falls under the near rule.
INSTANTIATE_TEST_SUITE_P(Rules, DynamicBroadcastTest,
                         ::testing::Values(object_case{"near_after_6", 5.0, 0.0f, 6, false},
                                           object_case{"near_after_7", 5.0, 0.0f, 7, true},
                                           object_case{"within_20_after_7", 19.9, 0.0f, 7, true},
                                           object_case{"at_20_after_7", 20.0, 0.0f, 7, false},
                                           object_case{"at_20_after_8", 20.0, 0.0f, 8, true},
                                           object_case{"at_100_after_15", 100.0, 0.0f, 15, false},
                                           object_case{"at_100_after_16", 100.0, 0.0f, 16, true},
                                           object_case{"creature_radius_makes_it_near", 22.0, 3.0f, 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class WildlifeBroadcastTest : public object_broadcast_test
{
};

TEST_P(WildlifeBroadcastTest, SendsByElapsedTicksAndDistance)
{
    motion_record record;
    EXPECT_EQ(sent_again(record, world.animals, true), GetParam().sent);
}

// Animals have a near and a far rule: 11 ticks when close, 301 at 30 m. A radius of 2 brings 26 m
// down to 24, under the limit of 25, so 11 ticks are enough.
INSTANTIATE_TEST_SUITE_P(Rules, WildlifeBroadcastTest,
                         ::testing::Values(object_case{"near_after_10", 5.0, 0.0f, 10, false},
                                           object_case{"near_after_11", 5.0, 0.0f, 11, true},
                                           object_case{"at_30_after_300", 30.0, 0.0f, 300, false},
                                           object_case{"at_30_after_301", 30.0, 0.0f, 301, true},
                                           object_case{"radius_brings_it_under_25", 26.0, 2.0f, 11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ground vehicle in the state selects the grounded event, which carries the offset from the
// record as its local position and the ground value as its body index.
TEST(DynamicBroadcast, GroundedObjectSendsItsGroundLink)
{
    fake_world world;
    fake_session session;
    fake_peer& peer = session.add(4);
    c_game_logic logic(world, {true, true});
    motion_record record;
    record.state.ground_vehicle_id = 12;
    record.state.ground_value = 2;
    record.state.ground_offset = {1.0f, 2.0f, 3.0f};
    world.dynamics.push_back({77, &record, 0.0f});
    logic.broadcast_dynamic_motion_states(session);
    ASSERT_EQ(peer.events.size(), 1u);
    const auto& event =
        static_cast<const c_server_to_client_event_set_dynamic_motion_state_grounded_vehicle&>(
            *peer.events.at(0));
    EXPECT_EQ(event.object_id, 77u);
    // The current tick itself, unlike a vehicle body event, whose sequence is the tick plus the
    // interval.
    EXPECT_EQ(event.sequence, 1000u);
    EXPECT_EQ(event.vehicle_id, 12u);
    EXPECT_EQ(event.body_index, 2u);
    EXPECT_EQ(event.local_position, (vx_vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(event.rotation, vx_quat());
}

} // namespace
