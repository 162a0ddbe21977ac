// Thrown, launched and placed objects (84, 85, 89 to 93) and damage rays (96): the objects made in
// the world's registry with their caps, the snapshots to every peer but the server's own, the
// bombs' placements and detonation queue, the projectile relay and the checks a ray passes before
// the world casts it.

#include "effects_audio/effects/flare_effect_store.h"
#include "net/messages/item_rules.h"
#include "server/requests/c_object_requests.h"
#include "server/requests/tests/request_test_support.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

// NaN makes ordinary comparisons false, so a check written as "greater than the limit" would let
// it through; the cases below make sure it is refused.
constexpr float objreq_nan = std::numeric_limits<float>::quiet_NaN();

// Puts an object request handler on a scene without worker threads and builds a ready-made request
// of each kind. A test changes the one field it is about, sends the request and reads the outcome
// from the scene's live records and from the peers' update messages.
class ObjectRequests : public RequestSession
{
protected:
    void SetUp() override
    {
        // Has to run first: the loop below dereferences the peers that find_peer() returns.
        RequestSession::SetUp();
        handler.set_object_requests(&objects);
        // The players stand where their flares start.
        for (const std::uint16_t peer : {plain_peer, admin_peer, other_peer})
        {
            vx_mat4d at;
            at.set_translation(flare_point);
            // The server's own peer is given no character here, and its flares and ore are still
            // accepted in the tests below. The three player peers need theirs, since a player's
            // flare is refused without a living character close to it.
            session.find_peer(peer)->character = &scene.objects.create_character_record(at);
        }
    }
    // The same point as the position in flare(); if one is moved without the other, the players'
    // flares are refused for their distance.
    static constexpr vx_vec3d flare_point{10.0, 2.0, -4.0};

    // Each request in a tick of its own, so that the per-tick budget does not cut them.
    template <typename Make>
    void send_in_ticks(std::uint16_t peer_id, std::uint32_t count, Make make)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // Advancing the tick is what renews the budget. `make` is called anew for each request
            // because send() takes ownership of what it is given.
            ++session.network_tick;
            send(peer_id, make());
        }
    }

    // The defaults describe a vehicle launcher's flare, which is accepted from the server's own
    // client but not from a player; tests that send as a player pass flare(true, true). flag_c,
    // flag_d and flag_e end up in the record's smoke, parachute and infrared fields, while flag_a,
    // flag_b and flag_f choose the record type.
    static vx_owned_ptr<c_client_to_server_request_launch_flare> flare(bool a = true, bool b = false,
                                                                       bool f = false)
    {
        auto request = vx_make_owned<c_client_to_server_request_launch_flare>();
        request->position = {10.0, 2.0, -4.0};
        request->velocity = {0.0f, 30.0f, 0.0f};
        request->value = 1.5f;
        request->color = {10, 20, 30, 255};
        request->flag_a = a;
        request->flag_b = b;
        request->flag_c = true;
        request->flag_d = false;
        request->flag_e = true;
        request->flag_f = f;
        return request;
    }
    static vx_owned_ptr<c_client_to_server_request_launch_glowstick> glow_stick()
    {
        auto request = vx_make_owned<c_client_to_server_request_launch_glowstick>();
        request->position = {1.0, 1.0, 1.0};
        request->velocity = {1.0f, 0.0f, 0.0f};
        return request;
    }
    static vx_owned_ptr<c_client_to_server_request_spawn_grenade> grenade()
    {
        auto request = vx_make_owned<c_client_to_server_request_spawn_grenade>();
        request->position = {0.0, 3.0, 0.0};
        request->velocity = {0.0f, 0.0f, 12.0f};
        return request;
    }
    // The request's `amount` field carries the ore type here, not a quantity: the handler stores
    // it as the item's uses and refuses 12 and above.
    static vx_owned_ptr<c_client_to_server_request_spawn_coal> ore(std::uint32_t kind = 7)
    {
        auto request = vx_make_owned<c_client_to_server_request_spawn_coal>();
        request->position = {5.0, 1.0, 5.0};
        request->amount = kind;
        return request;
    }
    // With the three defaults of -1 the bomb names nothing to stick to and is placed free. The
    // object's id travels in the request's `value` field.
    static vx_owned_ptr<c_client_to_server_request_place_bomb>
    bomb(std::int32_t vehicle = -1, std::int32_t body = -1, std::int32_t object = -1)
    {
        auto request = vx_make_owned<c_client_to_server_request_place_bomb>();
        request->vehicle_id = vehicle;
        request->body_index = body;
        request->value = object;
        request->transform.set_translation({1.0, 2.0, 3.0});
        return request;
    }

    // The live records that are not marked for removal, of the record type.
    std::vector<c_object_record*> live_of(std::int32_t type) const
    {
        // Keeps the order of the live list, so front() is the first one in it and back() the one
        // made last. Marked records have to be skipped because marking does not by itself take a
        // record out of the list.
        std::vector<c_object_record*> found;
        for (c_object_record* record : scene.objects.live_records())
        {
            if (record->type == type && !record->is_removed)
                found.push_back(record);
        }
        return found;
    }
    // Looks at the peer's current update message alone. Tests that expect an exact number call
    // open_updates() first, so that events of earlier requests are not counted in.
    std::uint32_t count_events(std::uint16_t peer_id, std::uint32_t type) const
    {
        std::uint32_t count = 0;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
            count += event->type_id == type ? 1 : 0;
        return count;
    }

    // Declared before `objects`, which is constructed with a reference to it; members are built in
    // the order of their declaration and destroyed in reverse.
    c_scene scene{c_scene::without_workers};
    c_object_requests objects{session, scene, handler.budget()};
};

TEST_F(ObjectRequests, EachKindKeepsItsCapByRemovingTheFirstLiveOne)
{
    struct cap_case
    {
        const char* name;
        std::function<void(std::uint32_t)> make;
        std::int32_t type;
        std::uint32_t cap;
    };
    // The sender matters as much as the kind: a launcher flare and loose ore are accepted from the
    // server's own client, while glow sticks and grenades are sent as a player.
    const cap_case cases[] = {
        {"vehicle flares", [this](std::uint32_t n) { send_in_ticks(server_peer, n, [] { return flare(); }); },
         object_type_flare_signal, flare_limit},
        {"glow sticks",
         [this](std::uint32_t n) { send_in_ticks(plain_peer, n, [] { return glow_stick(); }); },
         object_type_glow_stick, glow_stick_limit},
        {"grenades", [this](std::uint32_t n) { send_in_ticks(plain_peer, n, [] { return grenade(); }); },
         object_type_grenade, grenade_limit},
        {"loose ore", [this](std::uint32_t n) { send_in_ticks(server_peer, n, [] { return ore(); }); },
         object_type_loose_ore, loose_ore_limit},
    };
    // The cases share one scene and leave their objects behind, so the exact counts also show that
    // one kind's cap does not take objects of another kind into account.
    for (const cap_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One below the cap: nothing is removed.
        c.make(c.cap - 1);
        ASSERT_EQ(live_of(c.type).size(), c.cap - 1);
        c.make(1);
        ASSERT_EQ(live_of(c.type).size(), c.cap);
        // Kept as a pointer because a record pushed out is marked and not destroyed at once; its
        // flag can still be read after the next request.
        c_object_record* first = live_of(c.type).front();
        // At the cap the first of the live list goes and the new one is made.
        c.make(1);
        EXPECT_TRUE(first->is_removed);
        const std::vector<c_object_record*> kept = live_of(c.type);
        EXPECT_EQ(kept.size(), c.cap);
        EXPECT_NE(kept.front(), first);
        // Asking again keeps the cap (a record already marked is not counted).
        c.make(3);
        EXPECT_EQ(live_of(c.type).size(), c.cap);
    }
}

TEST_F(ObjectRequests, AFlaresTypeAndLaunchFollowItsFlags)
{
    struct flare_case
    {
        const char* name;
        bool a, b, f;
        std::int32_t type;
    };
    // The flags are weighed in order. A clear flag_a gives a hand flare whatever the rest say;
    // then flag_f gives infrared; then flag_b gives the parachute type; what remains is the signal
    // flare. With a, b and f all set, flag_f wins over flag_b, hence infrared.
    const flare_case cases[] = {
        {"flag_a clear: a hand flare without a launch", false, true, true, object_type_flare},
        {"flag_a and flag_f, whatever flag_b", true, true, true, object_type_flare_infrared},
        {"flag_a and flag_f without flag_b", true, false, true, object_type_flare_infrared},
        {"flag_a and flag_b", true, true, false, object_type_flare_parachute},
        {"flag_a alone", true, false, false, object_type_flare_signal},
    };
    for (const flare_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        open_updates();
        // A vehicle launcher's flare comes from the server's own client.
        send(c.a && !c.b ? server_peer : plain_peer, flare(c.a, c.b, c.f));
        // New records are appended to the live list, so the last one is the flare just made.
        const c_object_record& record =
            *scene.objects.live_records().at(scene.objects.live_records().size() - 1);
        EXPECT_EQ(record.type, c.type);
        EXPECT_EQ(record.flare_color, (vx_color{10, 20, 30, 255}));
        // These three follow flag_c, flag_d and flag_e and not the type: the flare of type
        // object_type_flare_parachute also has flare_parachute clear here, because flare() leaves
        // flag_d false.
        EXPECT_TRUE(record.flare_smoke);
        EXPECT_FALSE(record.flare_parachute);
        EXPECT_TRUE(record.flare_infrared);
        EXPECT_EQ(record.flare_state, 2);
        // A flare flies up along +z turned onto its velocity.
        EXPECT_NEAR(record.transform[9], 1.0, 1e-6);
        EXPECT_EQ(record.position(), (vx_vec3d{10.0, 2.0, -4.0}));
        // The launch event goes with flag_a. Unlike the snapshot of a new object, it is sent to
        // the server's own peer as well, which is why the loop covers four peers.
        const std::uint32_t launches = c.a ? 1 : 0;
        for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
        {
            EXPECT_EQ(count_events(peer, c_server_to_client_event_launch_flare::kind_id), launches) << peer;
        }
    }
}

// The live object reads the record as it is made: a launched flare's burn record takes the
// request's smoke, parachute and colour (a flare made from the record's defaults smoked without a
// parachute, so one launched without smoke burnt as long as one with it), a glow stick its colour.
TEST_F(ObjectRequests, ALaunchedFlaresBurnRecordTakesTheRequestsFlags)
{
    struct burn_case
    {
        const char* name;
        bool smoke, parachute;
        // Burning time follows smoke and ignition time follows the parachute, each with up to a
        // fifth on top. Without smoke: 180 / 5 = 36 s, at most 36 * 1.2 = 43.2 s. With smoke: 300
        // / 5 = 60 s, at most 72 s. The third case separates the two: a parachute without smoke
        // ignites for 2 to 2.4 s but burns for 36 to 43.2 s.
        float burn_min, burn_max, ignition_min, ignition_max;
    };
    // The short-burning launched kind burns a fifth of 180 s (300 s with smoke), up to a fifth more.
    const burn_case cases[] = {
        {"neither smoke nor parachute", false, false, 36.0f, 43.2f, 0.2f, 0.24f},
        {"smoke and parachute", true, true, 60.0f, 72.0f, 2.0f, 2.4f},
        {"parachute without smoke", false, true, 36.0f, 43.2f, 2.0f, 2.4f},
    };
    for (const burn_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        open_updates();
        // The flags for a flare gun's flare, which a player may launch. The type stays the same in
        // the three cases, so the differing times come from flag_c and flag_d.
        auto request = flare(true, true, false);
        request->color = {200, 100, 50, 255};
        request->flag_c = c.smoke;
        request->flag_d = c.parachute;
        send(plain_peer, std::move(request));
        const c_object_record& record =
            *scene.objects.live_records().at(scene.objects.live_records().size() - 1);
        ASSERT_EQ(record.type, object_type_flare_parachute);
        // Asserted in this order because the burn record hangs on the live object, and both are
        // dereferenced next.
        ASSERT_TRUE(record.live_object);
        ASSERT_TRUE(record.live_object->flare);
        const flare_record& burn = *record.live_object->flare;
        EXPECT_EQ(burn.smoke, c.smoke);
        EXPECT_EQ(burn.parachute, c.parachute);
        EXPECT_EQ(burn.colour, (vx_color{200, 100, 50, 255}));
        // Nothing has advanced the scene since the request, so the flare is still in its first
        // state and its times are as they were drawn.
        EXPECT_EQ(burn.state, static_cast<std::uint32_t>(flare_state_igniting));
        EXPECT_GE(burn.burn_time, c.burn_min);
        EXPECT_LE(burn.burn_time, c.burn_max);
        EXPECT_GE(burn.ignition_time, c.ignition_min);
        EXPECT_LE(burn.ignition_time, c.ignition_max);
    }

    ++session.network_tick;
    open_updates();
    auto stick = glow_stick();
    stick->color = {0, 255, 0, 255};
    send(plain_peer, std::move(stick));
    const c_object_record& record = *scene.objects.live_records().at(scene.objects.live_records().size() - 1);
    ASSERT_EQ(record.type, object_type_glow_stick);
    ASSERT_TRUE(record.live_object);
    ASSERT_TRUE(record.live_object->glow);
    EXPECT_EQ(record.live_object->glow->colour, (vx_color{0, 255, 0, 255}));
}

TEST_F(ObjectRequests, SnapshotsGoToEveryPeerButTheServersOwn)
{
    // Makes sure the peer expected to receive nothing really is the one marked as local; otherwise
    // the zero count below would say little.
    ASSERT_NE(session.find_peer(server_peer)->local_flag, 0);
    // Each kind goes out from a sender that may make it. Ore is sent by the server's own client,
    // which shows that the others still get the snapshot and the sender does not.
    const std::function<void()> requests[] = {
        [&] { send(plain_peer, flare(true, true)); },
        [&] { send(plain_peer, glow_stick()); },
        [&] { send(plain_peer, grenade()); },
        [&] { send(server_peer, ore(4)); },
        [&] { send(plain_peer, bomb()); },
    };
    std::uint32_t made = 0;
    for (const auto& request : requests)
    {
        ++session.network_tick;
        open_updates();
        request();
        ++made;
        // Relies on one record per request and on the list starting empty. The players' characters
        // made in SetUp() are not in it, so the first request's object is at index 0.
        const c_object_record& record = *scene.objects.live_records().at(made - 1);
        EXPECT_EQ(count_events(server_peer, c_server_to_client_event_add_object::kind_id), 0u);
        for (const std::uint16_t peer : {plain_peer, admin_peer, other_peer})
        {
            SCOPED_TRACE(peer);
            ASSERT_EQ(count_events(peer, c_server_to_client_event_add_object::kind_id), 1u);
            for (const auto& event : session.find_peer(peer)->update_message->events)
            {
                // A message can hold more than the snapshot: the launched flare also adds its
                // launch event. Events of other types give a null pointer and are skipped.
                const auto* add = dynamic_cast<const c_server_to_client_event_add_object*>(event.get());
                if (add == nullptr)
                    continue;
                EXPECT_EQ(add->object_id, record.id);
                // Read into a fresh record, so the type and transform compared below can come from
                // nowhere but the snapshot's bytes.
                c_object_record copy;
                EXPECT_TRUE(copy.read_binary_snapshot({add->object_data.data(), add->object_data.size()}));
                EXPECT_EQ(copy.type, record.type);
                EXPECT_EQ(copy.transform, record.transform);
            }
        }
    }
}

TEST_F(ObjectRequests, LooseOreLivesByItsKindAndStandsForItsItem)
{
    struct ore_case
    {
        std::uint32_t kind;
        std::int32_t lifespan;
    };
    // Ore kinds 3, 7 and 11 live four times as long as kinds 4 and 0: 14400 against 3600.
    for (const ore_case& c :
         {ore_case{7, 14400}, ore_case{3, 14400}, ore_case{11, 14400}, ore_case{4, 3600}, ore_case{0, 3600}})
    {
        SCOPED_TRACE(c.kind);
        ++session.network_tick;
        send(server_peer, ore(c.kind));
        const c_object_record& record = *live_of(object_type_loose_ore).back();
        EXPECT_EQ(record.lifespan, c.lifespan);
        EXPECT_EQ(record.item_data.item, item_type_ore);
        EXPECT_EQ(record.item_data.uses, static_cast<std::int32_t>(c.kind));
        // The live lump is made from the filled record: the body of its ore kind.
        ASSERT_TRUE(record.live_object);
        const c_scene_object_movable* lump = record.live_object->as_movable();
        ASSERT_NE(lump, nullptr);
        EXPECT_EQ(lump->type, ore_type_to_movable_kind(static_cast<std::int32_t>(c.kind)));
    }
    ++session.network_tick;
    send(plain_peer, glow_stick());
    EXPECT_EQ(live_of(object_type_glow_stick).back()->lifespan, glow_stick_lifespan);
}

// Loose ore comes only from the server's own client (its drills and dispensers), and only of the
// ore types 0 to 11: a player's or an admin's request makes nothing, whatever the settings.
TEST_F(ObjectRequests, LooseOreComesOnlyFromTheServersOwnMachines)
{
    // `made` is the expected outcome: the object count grows by one and a snapshot goes out, or
    // neither happens.
    struct ore_sender_case
    {
        const char* name;
        std::uint16_t peer;
        std::uint32_t kind;
        bool made;
    };
    // Types 12 and 0xffffffff are sent by the permitted sender, so it is the type alone that
    // refuses them. The huge one would be -1 if read as a signed number, and would slip past a
    // check for the upper bound only.
    const ore_sender_case cases[] = {
        {"a player", plain_peer, 3, false},       {"an admin", admin_peer, 3, false},
        {"another player", other_peer, 0, false}, {"the server's own client", server_peer, 3, true},
        {"ore type 12", server_peer, 12, false},  {"a huge ore type", server_peer, 0xffffffffu, false},
    };
    // Set this way to show that the players and the admin are refused even with the creative menu
    // on and the host lock off.
    game_settings_get().creative_menu = true;
    game_settings_get().host_lock = false;
    for (const ore_sender_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        open_updates();
        // Counted anew for each case, since the ore that was accepted earlier stays in the scene.
        const std::size_t before = live_of(object_type_loose_ore).size();
        send(c.peer, ore(c.kind));
        EXPECT_EQ(live_of(object_type_loose_ore).size(), before + (c.made ? 1u : 0u));
        EXPECT_EQ(count_events(admin_peer, c_server_to_client_event_add_object::kind_id), c.made ? 1u : 0u);
    }
}

TEST_F(ObjectRequests, ValuesThatAreNotFiniteDropTheRequest)
{
    // Each request is spoiled in a single field and is otherwise valid, so the refusal can be
    // traced to that value. Infinity and NaN are both used, in single and in double precision.
    auto bad_flare = flare();
    bad_flare->velocity.y = objreq_nan;
    auto bad_stick = glow_stick();
    bad_stick->position.x = std::numeric_limits<double>::infinity();
    auto bad_grenade = grenade();
    bad_grenade->velocity.z = objreq_nan;
    auto bad_ore = ore();
    bad_ore->position.z = std::numeric_limits<double>::quiet_NaN();
    auto bad_bomb = bomb();
    // Element 5 lies on the diagonal of the rotation part, not in the translation, which is why
    // the log line speaks of a rotation.
    bad_bomb->transform[5] = std::numeric_limits<double>::quiet_NaN();
    send(plain_peer, std::move(bad_flare), std::move(bad_stick), std::move(bad_grenade), std::move(bad_bomb));
    // Sent apart from the others because ore from a player is refused for its sender; here it has
    // to be the position that counts. That is also why its log line names peer 0.
    send(server_peer, std::move(bad_ore));
    EXPECT_TRUE(scene.objects.live_records().empty());
    // The request's value ranges refuse them before the handler, one line each.
    for (const char* line : {"Dropped a flare of peer 1: a speed out of range",
                             "Dropped a glow stick of peer 1: a position outside the map",
                             "Dropped a grenade of peer 1: a speed out of range",
                             "Dropped a bomb of peer 1: a rotation out of range",
                             "Dropped loose ore of peer 0: a position outside the map"})
        EXPECT_NE(log.text().find(line), std::string::npos) << line << "\n" << log.text();
    EXPECT_EQ(count_events(admin_peer, c_server_to_client_event_add_object::kind_id), 0u);
}

TEST_F(ObjectRequests, AZeroVelocityLaunchesWithTheIdentityRotation)
{
    // A zero velocity has no direction to turn the +z axis onto, and normalising it would divide
    // by zero. The result has to be a pure translation.
    const vx_mat4d transform = launch_transform({1.0, 2.0, 3.0}, {0.0f, 0.0f, 0.0f});
    vx_mat4d expected;
    expected.set_translation({1.0, 2.0, 3.0});
    EXPECT_EQ(transform, expected);
}

// A loaded vehicle 12 with body id 3, whose physics object stands in the physics world.
class BombPlacement : public ObjectRequests
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the vehicle below is built in its scene.
        ObjectRequests::SetUp();
        // The ground serves as the physics object of the vehicle's body later on: the tests need
        // something with a transform, not a real vehicle shape.
        ground = scene.physics.init_world();
        scene.physics.execute_events();
        vehicle_registry_record& record = scene.vehicle_registry.add_record(vx_mat4d());
        vehicle_add_arguments arguments;
        arguments.vehicle_id = record.id;
        auto vehicle = vx_make_owned<c_scene_vehicle>(vx_mat4d());
        // The raw pointer is taken before the vehicle is moved away. It stays good because the
        // body is held through an owning pointer, and moving the vehicle hands over ownership
        // without relocating the body.
        body = vehicle->bodies.push_back(vx_make_owned<c_scene_vehicle_body>(3)).get();
        entry = scene.vehicles.add_vehicle(arguments, std::move(vehicle));
        ASSERT_NE(entry, nullptr);
        // No loading takes place in this test, so the ready state and the link from the registry
        // record to the entry are set by hand.
        entry->state = vehicle_state_ready;
        record.entry = entry;
        vehicle_id = static_cast<std::int32_t>(record.id);
    }
    void TearDown() override
    {
        // The body only borrows the ground's physics object, so it lets go of it before the scene
        // is taken down.
        body->physics_object = nullptr;
        ObjectRequests::TearDown();
    }

    vx_physics_scene_object* ground = nullptr;
    c_scene_vehicle_body* body = nullptr;
    vehicle_local_entry* entry = nullptr;
    std::int32_t vehicle_id = 0;
};

TEST_F(BombPlacement, PlacementFollowsWhatTheRequestNames)
{
    // An object without a physics body.
    c_object_record& crate = scene.objects.create_record_unindexed(vx_mat4d(), dynamic_object_type_crate);
    // In `vehicle`, 0 stands for the fixture's vehicle, whose id is known only at run time; the
    // request is given vehicle_id in its place. Other values are passed on as they are.
    struct bomb_case
    {
        const char* name;
        std::int32_t vehicle, body_index, object;
        bool on_door;
        bool with_physics;
        // 0: dropped.
        std::uint32_t flags;
    };
    // The body index decides first. At -1 the named vehicle is ignored and the object id counts:
    // -1 there gives a free bomb, while the crate's id drops the bomb because the crate has no
    // physics body. With a body index, the vehicle, its body and that body's physics object must
    // all be found; vehicle 99 and body 4 are not there.
    const bomb_case cases[] = {
        {"free", -1, -1, -1, false, true, bomb_collision_flags_free},
        {"vehicle without body index: free by value", 12, -1, -1, false, true, bomb_collision_flags_free},
        {"vehicle without body index: placed by value", 12, -1, static_cast<std::int32_t>(crate.id), false,
         true, 0},
        {"on the body", 0, 3, -1, false, true, bomb_collision_flags_attached},
        {"on a body without a physics object", 0, 3, -1, false, false, 0},
        {"on a missing body", 0, 4, -1, false, true, 0},
        {"on a missing vehicle", 99, 3, -1, false, true, 0},
        {"on a door that is not there", 0, 3, -1, true, true, 0},
        {"on a missing object", -1, -1, 123456, false, true, 0},
        {"on an object without a body", -1, -1, static_cast<std::int32_t>(crate.id), false, true, 0},
    };
    for (const bomb_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        // Set anew for each case, so that the one case without a physics object does not affect
        // those after it.
        body->physics_object = c.with_physics ? ground : nullptr;
        const std::size_t before = live_of(dynamic_object_type_bomb).size();
        auto request = bomb(c.vehicle == 0 ? vehicle_id : c.vehicle, c.body_index, c.object);
        request->is_attached = c.on_door;
        send(plain_peer, std::move(request));
        const std::vector<c_object_record*> bombs = live_of(dynamic_object_type_bomb);
        // Three of the ten cases place a bomb, well under the owner's cap of sixteen, so a refusal
        // here comes from the placement and not from the cap.
        if (c.flags == 0)
        {
            EXPECT_EQ(bombs.size(), before);
            continue;
        }
        ASSERT_EQ(bombs.size(), before + 1);
        const c_object_record& made = *bombs.back();
        EXPECT_EQ(made.bomb_collision_flags, c.flags);
        EXPECT_EQ(made.bomb_owner_peer_id, plain_peer);
        // The ids are stored as the request gave them, including -1 for a free bomb.
        EXPECT_EQ(made.bomb_body_id, c.body_index);
        EXPECT_EQ(made.bomb_unique_id, c.object);
        EXPECT_EQ(made.item_data.item, bomb_item_type);
        EXPECT_EQ(made.item_data.uses, 1);
        // The offset is the translation of the request's own transform, in single precision, for a
        // free bomb just as for an attached one.
        EXPECT_EQ(made.bomb_body_offset, (vx_vec3{1.0f, 2.0f, 3.0f}));
        // Placed on the body: the body's transform times the request's.
        const vx_mat4d expected = c.flags == bomb_collision_flags_attached
                                      ? vx_mat4d::product(ground->get_transform(), bomb()->transform)
                                      : bomb()->transform;
        EXPECT_EQ(made.transform, expected);
        // It went live knowing what it sticks to: one on a body waits for the tick's bomb pass.
        bool waiting = false;
        for (const std::uint32_t id : scene.objects.waiting_bombs())
            waiting = waiting || id == made.id;
        // The list is searched for this bomb's id because it may still hold a bomb from an earlier
        // case.
        EXPECT_EQ(waiting, c.flags == bomb_collision_flags_attached);
    }
}

TEST_F(ObjectRequests, AnOwnerKeepsSixteenBombsAndDetonatesEachOnce)
{
    // Bombs differ from flares and glow sticks at the cap: the new one is refused and the old ones
    // stay, where the others give up their first.
    send_in_ticks(plain_peer, bombs_per_owner_limit, [] { return bomb(); });
    EXPECT_EQ(live_of(dynamic_object_type_bomb).size(), bombs_per_owner_limit);
    ++session.network_tick;
    send(plain_peer, bomb());
    EXPECT_EQ(live_of(dynamic_object_type_bomb).size(), bombs_per_owner_limit) << "the 17th is refused";
    ++session.network_tick;
    send(other_peer, bomb());
    EXPECT_EQ(live_of(dynamic_object_type_bomb).size(), bombs_per_owner_limit + 1) << "another owner places";
    // Marking them is enough to free both owners' allowance; the bombs placed next are accepted
    // without the scene having to clear its list.
    for (c_object_record* record : live_of(dynamic_object_type_bomb))
        record->mark_removed();

    // Three of the plain player's, two of another's, in between.
    send_in_ticks(plain_peer, 2, [] { return bomb(); });
    send_in_ticks(other_peer, 2, [] { return bomb(); });
    send_in_ticks(plain_peer, 1, [] { return bomb(); });
    // Gathered in the order of the live list, which is the order in which the queue is expected to
    // hold them.
    std::vector<std::uint32_t> own;
    for (const c_object_record* record : live_of(dynamic_object_type_bomb))
    {
        if (record->bomb_owner_peer_id == plain_peer)
            own.push_back(record->id);
    }
    ASSERT_EQ(own.size(), 3u);
    // Queues the sender's own bombs, ten ticks apart: 0, 10 and 20 ticks for the three. The other
    // player's two lie between them in the live list and leave no gap in the delays.
    send(plain_peer, vx_make_owned<c_client_to_server_request_detonate_bomb>());
    const auto& queue = scene.bomb_fuses;
    ASSERT_EQ(queue.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(queue.at(i).object_id, own[i]);
        EXPECT_EQ(queue.at(i).ticks_left, static_cast<std::int32_t>(10 * i));
        EXPECT_EQ(queue.at(i).value, plain_peer);
    }
    // Repeating the request must neither add entries nor double the queue to six.
    send(plain_peer, vx_make_owned<c_client_to_server_request_detonate_bomb>());
    EXPECT_EQ(queue.size(), 3u) << "a bomb is queued once";
}

TEST_F(ObjectRequests, ProjectilesAreRelayedWithAnOwnerOfNoneOrTheSender)
{
    struct projectile_case
    {
        const char* name;
        std::uint32_t kind, variant;
        std::uint16_t owner;
        float speed;
        // -1: dropped.
        std::int32_t relayed_owner;
    };
    // An owner of none is passed on; whatever else is named is replaced by the sender. So
    // other_peer and server_peer both come out as plain_peer, and plain_peer is unchanged. Kinds
    // 4, 9 and 12 with variants 0, 2 and 4 are accepted, while kind 15 and variant 5 are each
    // refused with the other fields valid.
    const projectile_case cases[] = {
        {"another player's id becomes the sender's", 4, 0, other_peer, 300.0f, plain_peer},
        {"the server's id becomes the sender's", 4, 0, server_peer, 300.0f, plain_peer},
        {"no owner is kept", 9, 2, projectile_owner_none, 300.0f, projectile_owner_none},
        {"the sender is kept", 12, 4, plain_peer, 300.0f, plain_peer},
        {"an unknown kind is dropped", 15, 0, plain_peer, 300.0f, -1},
        {"an unknown variant is dropped", 4, 5, plain_peer, 300.0f, -1},
        {"a velocity that is not finite is dropped", 4, 0, plain_peer, objreq_nan, -1},
    };
    for (const projectile_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        open_updates();
        auto request = vx_make_owned<c_client_to_server_request_spawn_projectile>();
        request->kind = c.kind;
        request->variant = c.variant;
        request->position = {1.0, 2.0, 3.0};
        request->velocity = {c.speed, 0.0f, 0.0f};
        request->vector = {1.0f, 0.0f, 0.0f};
        request->owner_peer_id = c.owner;
        send(plain_peer, std::move(request));
        // The relay goes to the sender and to the server's own peer too, so each of the four must
        // hold exactly one event, or none for a dropped request.
        for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
        {
            std::vector<const c_server_to_client_event_spawn_projectile*> relayed;
            for (const auto& event : session.find_peer(peer)->update_message->events)
            {
                if (const auto* p =
                        dynamic_cast<const c_server_to_client_event_spawn_projectile*>(event.get()))
                    relayed.push_back(p);
            }
            if (c.relayed_owner < 0)
            {
                EXPECT_TRUE(relayed.empty()) << peer;
                continue;
            }
            ASSERT_EQ(relayed.size(), 1u) << peer;
            // The expected owner is kept as a signed 32-bit number so that -1 can mean "dropped";
            // it is narrowed back to the width of the event's field here.
            EXPECT_EQ(relayed[0]->value_c, static_cast<std::uint16_t>(c.relayed_owner));
            EXPECT_EQ(relayed[0]->value_a, c.kind);
            EXPECT_EQ(relayed[0]->value_b, c.variant);
        }
    }
}

TEST_F(ObjectRequests, DamageRaysComeOnlyFromTheServersOwnClientAndKeepTheirChecks)
{
    // The server's character stands far from its tornadoes' rays; a player's stands near them.
    c_object_record& server_character = scene.objects.create_character_record(vx_mat4d());
    server_character.transform.set_translation({100.0, 5.0, 100.0});
    session.find_peer(server_peer)->character = &server_character;
    c_object_record& character = scene.objects.create_character_record(vx_mat4d());
    // Rays start at x = 1603, which is 3 m from this character and 1503 m from the server's. The
    // nearer sender is refused and the farther one accepted, so distance to the character does not
    // decide it.
    character.transform.set_translation({1600.0, 5.0, 100.0});
    session.find_peer(plain_peer)->character = &character;
    session.find_peer(admin_peer)->character = &character;
    struct ray_case
    {
        const char* name;
        std::uint16_t peer;
        vx_vec3d start;
        vx_vec3d end;
        float amount;
        // -1: dropped.
        float queued;
    };
    const vx_vec3d far{1603.0, 5.0, 100.0};
    // The accepted rays run from x = 1603 to 1610, 7 m. The one that is too long ends at 2700, a
    // length of 1097 m. An amount of 50000 is cut to the limit and still queued, whereas a
    // negative amount or NaN drops the ray.
    const ray_case cases[] = {
        {"1,500 m from the server's character", server_peer, far, {1610.0, 5.0, 100.0}, 2500.0f, 2500.0f},
        {"an amount past the cap is cut",
         server_peer,
         far,
         {1610.0, 5.0, 100.0},
         50000.0f,
         damage_ray_amount_limit},
        {"an amount that is not a number", server_peer, far, {1610.0, 5.0, 100.0}, objreq_nan, -1.0f},
        {"a negative amount", server_peer, far, {1610.0, 5.0, 100.0}, -5.0f, -1.0f},
        {"an end that is not finite",
         server_peer,
         far,
         {std::numeric_limits<double>::infinity(), 5.0, 100.0},
         5.0f,
         -1.0f},
        {"longer than the longest ray", server_peer, far, {2700.0, 5.0, 100.0}, 5.0f, -1.0f},
        {"a player beside its character", plain_peer, far, {1610.0, 5.0, 100.0}, 5.0f, -1.0f},
        {"an admin beside its character", admin_peer, far, {1610.0, 5.0, 100.0}, 5.0f, -1.0f},
    };
    for (const ray_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        // Emptied before each case so that the entry at index 0 belongs to this case's ray.
        scene.damage_queues.damage_rays.destroy();
        auto request = vx_make_owned<c_client_to_server_request_damage_raycast>();
        request->start = c.start;
        request->end = c.end;
        request->amount = c.amount;
        send(c.peer, std::move(request));
        if (c.queued < 0.0f)
        {
            EXPECT_TRUE(scene.damage_queues.damage_rays.empty());
            continue;
        }
        ASSERT_EQ(scene.damage_queues.damage_rays.size(), 1u);
        EXPECT_EQ(scene.damage_queues.damage_rays.at(0).peer_id, c.peer);
        EXPECT_FLOAT_EQ(scene.damage_queues.damage_rays.at(0).amount, c.queued);
    }
    // Without a character the server's client still casts them.
    session.find_peer(server_peer)->character = nullptr;
    ++session.network_tick;
    scene.damage_queues.damage_rays.destroy();
    auto request = vx_make_owned<c_client_to_server_request_damage_raycast>();
    request->end = {1.0, 0.0, 0.0};
    request->amount = 1.0f;
    send(server_peer, std::move(request));
    EXPECT_EQ(scene.damage_queues.damage_rays.size(), 1u);
}

TEST_F(ObjectRequests, OneMessagePutsAtMostTheBudgetsIntoTheTick)
{
    // One message is handled within one tick, so its requests draw on the same budget.
    // send_in_ticks() would hide the limit, as it advances the tick for each request.
    c_network_message_client_to_server_request message;
    message.peer_id = plain_peer;
    for (int i = 0; i < 50; ++i)
        message.requests.push(flare(true, true));
    for (int i = 0; i < 100; ++i)
    {
        auto request = vx_make_owned<c_client_to_server_request_spawn_projectile>();
        request->kind = 4;
        message.requests.push(std::move(request));
    }
    handler.handle_client_request(message);
    // The server's own client: one damage ray per tornado.
    c_network_message_client_to_server_request rays;
    rays.peer_id = server_peer;
    // Five more than the budget, so the last five are cut; the limit on rays holds for the
    // server's own client as well.
    for (std::uint32_t i = 0; i < server_damage_rays_per_tick + 5; ++i)
    {
        auto request = vx_make_owned<c_client_to_server_request_damage_raycast>();
        request->end = {1.0, 0.0, 0.0};
        request->amount = 1.0f;
        rays.requests.push(std::move(request));
    }
    handler.handle_client_request(rays);
    EXPECT_EQ(scene.objects.live_records().size(), object_spawns_per_tick + 0u);
    EXPECT_EQ(count_events(admin_peer, c_server_to_client_event_add_object::kind_id), object_spawns_per_tick);
    EXPECT_EQ(count_events(admin_peer, c_server_to_client_event_spawn_projectile::kind_id),
              projectiles_per_tick);
    EXPECT_EQ(scene.damage_queues.damage_rays.size(), server_damage_rays_per_tick);
    // Three budgets ran out: the objects', the projectiles' and the rays'. Each counts once,
    // however many requests were cut after that.
    EXPECT_EQ(handler.budget().hits(), 3u);

    // The next tick has the whole budget again.
    ++session.network_tick;
    // One more object than before shows that the count starts afresh with the tick and that the
    // cut requests were not kept for later.
    send(plain_peer, flare(true, true));
    EXPECT_EQ(scene.objects.live_records().size(), object_spawns_per_tick + 1u);
}

// The machines' ore pieces have a budget of their own, sized for what the machines may queue in a
// tick: a flood of the server's own flares does not cut them, and the first piece past it is logged.
TEST_F(ObjectRequests, TheServersOwnOrePiecesHaveTheirOwnBudget)
{
    c_network_message_client_to_server_request message;
    message.peer_id = server_peer;
    // The flares stand first in the message and overrun their budget by two, so it is already
    // spent when the first piece of ore is reached. With a shared budget no ore would be made at
    // all.
    for (std::uint32_t i = 0; i < object_spawns_per_tick + 2; ++i)
        message.requests.push(flare());
    for (std::uint32_t i = 0; i < machine_ore_requests_per_tick + 3; ++i)
        message.requests.push(ore(1));
    handler.handle_client_request(message);
    EXPECT_EQ(live_of(object_type_loose_ore).size(), machine_ore_requests_per_tick);
    EXPECT_EQ(live_of(object_type_flare_signal).size(), object_spawns_per_tick);
    EXPECT_EQ(handler.budget().hits(), 2u) << "the flares' budget and the ore's, once each";
    EXPECT_NE(log.text().find("machine ore pieces in one tick"), std::string::npos) << log.text();

    // The ore's budget, too, is renewed by the next tick: one further piece is made on top of the
    // full count.
    ++session.network_tick;
    send(server_peer, ore(1));
    EXPECT_EQ(live_of(object_type_loose_ore).size(), machine_ore_requests_per_tick + 1u);
}

TEST_F(ObjectRequests, APlayersFlareNeedsItsLivingCharacterNearAndNoLauncherFlag)
{
    // `change` turns a flare the handler would accept into the case's flare, so a refusal can be
    // put down to that one change.
    struct refusal_case
    {
        const char* name;
        std::function<void(c_client_to_server_request_launch_flare&)> change;
        bool made;
    };
    // The starting point is a flare gun's flare at the character's own position with a speed of
    // 30. Moving x from 10 to 14 puts it 4 m away, and 101 is just past the speed limit of 100.
    // Clearing flag_b alone makes it a launcher's flare, while clearing flag_a with it makes a
    // hand flare.
    const refusal_case cases[] = {
        {"a flare gun's at the character", [](auto&) {}, true},
        {"a hand flare", [](auto& r) { r.flag_a = r.flag_b = false; }, true},
        {"a vehicle launcher's", [](auto& r) { r.flag_b = false; }, false},
        {"4 m off", [](auto& r) { r.position.x += 4.0; }, false},
        {"faster than 100 m/s",
         [](auto& r) {
             r.velocity = {0.0f, 101.0f, 0.0f};
         },
         false},
    };
    for (const refusal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        // The three types are added up because the flags changed by a case also change the type of
        // the flare that would be made.
        const std::size_t before = live_of(object_type_flare).size() +
                                   live_of(object_type_flare_parachute).size() +
                                   live_of(object_type_flare_signal).size();
        auto request = flare(true, true);
        c.change(*request);
        send(plain_peer, std::move(request));
        const std::size_t after = live_of(object_type_flare).size() +
                                  live_of(object_type_flare_parachute).size() +
                                  live_of(object_type_flare_signal).size();
        EXPECT_EQ(after, before + (c.made ? 1u : 0u));
    }
    // Without a living character nothing is made.
    const std::uint64_t dropped = objects.dropped();
    // Two ways of having no living character: plain_peer keeps its record but is put out of action
    // by this zero, and other_peer has no record at all. Each refusal raises the dropped count by
    // one.
    session.find_peer(plain_peer)->character->pseudo_incapacitated_ticks = 0;
    ++session.network_tick;
    send(plain_peer, flare(true, true));
    session.find_peer(other_peer)->character = nullptr;
    send(other_peer, flare(true, true));
    EXPECT_EQ(objects.dropped(), dropped + 2);
}

TEST_F(ObjectRequests, APlayersFortyFlaresLeaveAnothersFiveInPlace)
{
    // These five come first and so are the oldest in the live list. If a player at the limit gave
    // up the first flare in the world and not the first of its own, they would be the ones to go.
    send_in_ticks(other_peer, 5, [] { return flare(true, true); });
    const std::vector<c_object_record*> others = live_of(object_type_flare_parachute);
    ASSERT_EQ(others.size(), 5u);
    send_in_ticks(plain_peer, 40, [] { return flare(true, true); });
    const std::vector<c_object_record*> kept = live_of(object_type_flare_parachute);
    EXPECT_EQ(kept.size(), 5u + flares_per_player_limit);
    // The pointers from before the flood are checked themselves: a matching count alone would not
    // show that it is the same five flares that remain.
    for (c_object_record* record : others)
        EXPECT_FALSE(record->is_removed);
    std::uint32_t own = 0;
    for (const c_object_record* record : kept)
        own += record->flare_owner_peer_id == plain_peer ? 1 : 0;
    EXPECT_EQ(own, flares_per_player_limit);
    // The server's own (a vehicle's) flares are held only to the world's cap.
    send_in_ticks(server_peer, 10, [] { return flare(); });
    EXPECT_EQ(live_of(object_type_flare_signal).size(), 10u);
}

} // namespace
