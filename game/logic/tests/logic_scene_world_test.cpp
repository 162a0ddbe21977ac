// The logic over a real world container: the world tick runs from the logic tick, and the
// currency and clock reach the presentation.

#include "game/logic/c_logic_scene_world.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Members are built in the order they are declared, before the constructor body runs: the world
// adapter needs the scene, and the logic needs the adapter. Moving a declaration would hand a
// reference to an object that does not exist yet. Teardown goes the other way, so the logic goes
// before the world and scene it refers to.
class LogicSceneWorldTest : public ::testing::Test
{
protected:
    LogicSceneWorldTest()
    {
        // The roles are set through free functions and so are shared by the whole process.
        // Resetting first means a test starts from the same roles whatever ran before it.
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        scene.physics.init_world();
        scene.physics.execute_events();
        // Distinct non-zero amounts, so that the currency test can tell these values from
        // untouched defaults.
        scene.game_data.currency = 4321;
        scene.game_data.research_points = 12;
    }
    // Puts the shared roles back, so that later tests in the same process do not inherit them.
    ~LogicSceneWorldTest() override { network_roles_reset_for_tests(); }

    c_scene scene{c_scene::without_workers};
    c_logic_scene_world world{scene, nullptr};
    fake_session session;
    logic_to_game_queue events;
    c_game_logic logic{world, {true, true}};
};

// Runs three logic ticks and then drains the event queue once, so the events of the three ticks
// are examined together.
TEST_F(LogicSceneWorldTest, LogicTickRunsTheWorldTickAndReportsCurrencyAndTime)
{
    for (int i = 0; i < 3; ++i)
    {
        // The fake session does not advance its own tick, so the test does it before each call:
        // the logic sees 1001, 1002 and 1003.
        ++session.tick;
        logic.tick(session, events, {});
    }
    // A non-zero step count is left in the scene only if the world tick was reached through the
    // logic tick.
    EXPECT_NE(scene.last_tick_steps, 0u);
    // Without a "physics" worker nothing is posted.
    EXPECT_EQ(scene.physics_pending, 0);

    // The expectations inside the loop would pass trivially on an empty queue. These flags make
    // the test fail when one of the two event kinds never arrives.
    bool saw_currency = false;
    bool saw_time = false;
    vx_owned_ptr<c_event_logic_to_game> event;
    while (events.pop(event))
    {
        // The queue mixes event types, so the type id has to be compared before the static_cast,
        // which does no check of its own.
        if (event->get_type() == c_event_logic_to_game_set_currency_display::type_id)
        {
            const auto& currency = static_cast<const c_event_logic_to_game_set_currency_display&>(*event);
            EXPECT_EQ(currency.money, 4321);
            EXPECT_EQ(currency.research_points, 12);
            saw_currency = true;
        }
        if (event->get_type() == c_event_logic_to_game_set_time_and_date::type_id)
        {
            const auto& time = static_cast<const c_event_logic_to_game_set_time_and_date&>(*event);
            // An event from any of the three ticks is compared with the clock as it stands after
            // the last one, so the check relies on the year not turning in between.
            EXPECT_EQ(time.year, scene.clock.year);
            saw_time = true;
        }
    }
    EXPECT_TRUE(saw_currency);
    EXPECT_TRUE(saw_time);
}

// Sends one volume event through the presentation and reads the result in the scene's audio
// records, then runs a tick and reads the environment intensities.
TEST_F(LogicSceneWorldTest, VolumesReachTheAudioRecordsAndTheTickTheEnvironment)
{
    c_event_game_to_logic_set_audio_volumes volumes;
    // The second entry, 0.7, has to arrive as the sounds volume and the third, 0.3, as the
    // environment volume. The expected music volume, 0.25, is none of the five entries; it equals
    // 0.5 times 0.5.
    volumes.volumes = {0.5f, 0.7f, 0.3f, 0.5f, 0.9f};
    logic.presentation().handle_game_event(events, volumes);
    EXPECT_EQ(scene.audio.sounds_volume, 0.7f);
    EXPECT_EQ(scene.environment_audio.volume, 0.3f);
    // The environment volume must be copied into the single sounds as well, not only into the
    // record that holds them.
    for (const c_audio_environment_sound* sound :
         {&scene.environment_audio.wind, &scene.environment_audio.rain, &scene.environment_audio.ocean})
        EXPECT_EQ(sound->volume, 0.3f);
    EXPECT_FLOAT_EQ(audio_music_state_get().music_volume, 0.25f);
    // The music state comes from a free function and not from the fixture's scene, so it outlives
    // this test and has to be reset by hand.
    audio_music_state_reset(audio_music_state_get());

    // Step 14 writes the intensities, whose least values are the records' base intensities.
    ++session.tick;
    // The intensities are checked against lower bounds only, so the test does not depend on the
    // exact weather of the tick.
    logic.tick(session, events, {});
    EXPECT_GE(scene.environment_audio.wind.intensity, 0.1f);
    EXPECT_GE(scene.environment_audio.ocean.intensity, 0.2f);
}

// Vehicle 3 is ready and has two bodies; vehicle 4 is in the container but not ready. The view has
// to list only the first, and the tick has to run only the first.
TEST_F(LogicSceneWorldTest, MotionViewListsReadyVehiclesAndTheTickRunsThem)
{
    add_ready_vehicle(scene.vehicles, 3, {0.0, 40.0, 0.0}, vehicle_two_bodies)
        ->vehicle->attach_to_scene(scene.physics);
    // The entry is added as ready and then set back to loaded, so its state is what keeps it out
    // of the view.
    add_ready_vehicle(scene.vehicles, 4, {0.0, 40.0, 0.0})->state = vehicle_state_loaded;
    scene.physics.execute_events();

    c_logic_motion_view& view = world.motion_view();
    // Asserted, not just expected, because vehicle_at(0) below needs at least one listed vehicle.
    ASSERT_EQ(view.vehicle_count(), 1u);
    c_logic_vehicle& vehicle = view.vehicle_at(0);
    EXPECT_EQ(vehicle.vehicle_id(), 3u);
    EXPECT_EQ(vehicle.body_count(), 2u);
    // The vehicle was placed at height 40, so the expected value puts its second body 0.125 above
    // that.
    EXPECT_DOUBLE_EQ(vehicle.body_physics_transform(1).translation().y, 40.125);
    vx_mat4d transform;
    // Three lookups: the last valid body of vehicle 3, then index 2, which is one past its two
    // bodies, then a body of vehicle 4, which exists but is not ready.
    EXPECT_TRUE(view.find_body_transform(3, 1, transform));
    EXPECT_FALSE(view.find_body_transform(3, 2, transform));
    EXPECT_FALSE(view.find_body_transform(4, 0, transform));

    ++session.tick;
    logic.tick(session, events, {});
    EXPECT_EQ(scene.vehicles.get_entry(3)->vehicle->tick_count, 1u);
    EXPECT_EQ(scene.vehicles.get_entry(4)->vehicle->tick_count, 0u);
}

// The broadcast over the container's vehicles, enough of them that each is fetched ahead from
// every distance, with one and two bodies and a vehicle still loading in between: every ready
// vehicle reaches each peer once, with all its bodies, and each body keeps one entry per peer.
TEST_F(LogicSceneWorldTest, BodyMotionBroadcastCoversEveryReadyVehicleOfTheContainer)
{
    // Ids expected in the broadcast, in ascending order: 1, 2, 3, 4, 6, 7, 8, 9. The event checks
    // below index this list, so its order matters.
    std::vector<std::uint32_t> ready;
    for (std::uint32_t id = 1; id <= 9; ++id)
    {
        // Even ids get two bodies and odd ids one, a rule the body count check further down
        // repeats. The vehicles stand 10 apart, from x = 10 to x = 90.
        vehicle_local_entry* entry =
            id % 2 == 0 ? add_ready_vehicle(scene.vehicles, id, {id * 10.0, 40.0, 0.0}, vehicle_two_bodies)
                        : add_ready_vehicle(scene.vehicles, id, {id * 10.0, 40.0, 0.0});
        entry->vehicle->attach_to_scene(scene.physics);
        // Vehicle 5 is attached like the others but left in the loaded state, which puts a gap in
        // the middle of the container.
        if (id == 5)
            entry->state = vehicle_state_loaded;
        else
            ready.push_back(id);
    }
    scene.physics.execute_events();
    // Peer 0 is the host. Peer 1 stands near the row of vehicles and peer 2 between 410 and 490
    // away from them along x, so both short and long distances are covered.
    session.add(0, true);
    session.add(1).position = {0.0, 40.0, 0.0};
    session.add(2).position = {500.0, 40.0, 0.0};
    for (int pass = 0; pass < 2; ++pass)
    {
        // Emptying the lists makes the size check below count the events of this pass alone.
        for (fake_peer& peer : session.peers)
            peer.events.destroy();
        // The passes run at ticks 1000 and 2000, so the second broadcast comes well after the
        // first.
        session.tick = 1000 + pass * 1000;
        // Every main body moves, so every ready vehicle is sent again.
        for (std::uint32_t id : ready)
        {
            vx_physics_scene_object* object =
                scene.vehicles.get_entry(id)->vehicle->bodies.at(0)->physics_object;
            ASSERT_NE(object, nullptr);
            vx_mat4d moved = object->get_transform();
            // The shift is relative to where the body stands now, so the second pass moves it
            // again instead of setting the same place twice.
            moved.set_translation(moved.translation() + vx_vec3d{0.0, 0.0, 5.0});
            scene.physics.set_transform(object, moved);
        }
        logic.broadcast_vehicle_body_motion_states(session);
        // Starts at 1 to leave out the host, which is the first peer added.
        for (std::size_t p = 1; p < session.peers.size(); ++p)
        {
            const fake_peer& peer = session.peers[p];
            // Has to be an assertion, since the loop below reads one event per ready vehicle and
            // would run past the end of a shorter list.
            ASSERT_EQ(peer.events.size(), ready.size()) << "pass " << pass << " peer " << peer.id;
            for (std::size_t v = 0; v < ready.size(); ++v)
            {
                const auto& event =
                    static_cast<const c_server_to_client_event_set_vehicle_body_motion_state&>(
                        *peer.events.at(static_cast<std::uint32_t>(v)));
                // Events must come in the order of the container. At v = 4 the expected id is 6,
                // because 5 was skipped.
                EXPECT_EQ(event.vehicle_id, ready[v]);
                EXPECT_EQ(event.bodies.size(), ready[v] % 2 == 0 ? 2u : 1u);
            }
        }
    }
    for (std::uint32_t id : ready)
    {
        // Two entries stand for the two remote peers. A second pass that added new entries instead
        // of reusing the old ones would leave four.
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : scene.vehicles.get_entry(id)->vehicle->bodies)
            EXPECT_EQ(body->motion.peer_entries.size(), 2u) << "vehicle " << id;
    }
}

// The events reach the world container: requests go on the bound queue only, saves through the
// bound save start, and the world's own records change where the event says.
TEST_F(LogicSceneWorldTest, EventsReachTheBoundQueueAndTheWorld)
{
    c_event_game_to_logic_clear_radiation clear;
    // Gives the clear event something to remove, so that the empty list afterwards means
    // something.
    scene.layers.radiation_sources.push_back({});
    // No queue bound: the request is dropped, the world still changes.
    logic.presentation().handle_game_event(events, clear);
    EXPECT_EQ(scene.layers.radiation_sources.size(), 0u);

    c_client_to_server_request_queue requests;
    // The world is a fixture member and outlives this function's locals. The queue pointer, and
    // the lambdas that capture by reference, are usable only until the test body ends.
    world.links.requests = &requests;
    std::vector<std::string> saves;
    world.links.start_save = [&](const vx_string& name, bool wait)
    { saves.push_back(std::string(name.view()) + (wait ? " wait" : "")); };
    logic.presentation().handle_game_event(events, clear);
    c_event_game_to_logic_save_scene save;
    logic.presentation().handle_game_event(events, save);
    EXPECT_EQ(saves, std::vector<std::string>{""});
    vx_owned_ptr<c_client_to_server_request> request;
    // Exactly one request is waiting, from the second clear event. The first came before the queue
    // was bound and was not kept for later, and the save event pushes no request.
    ASSERT_TRUE(requests.pop(request));
    EXPECT_EQ(request->type, 94u);
    EXPECT_FALSE(requests.pop(request));

    c_event_game_to_logic_oil_spill oil;
    // The oil event is given no position here; the spill has to land at the view position, so x =
    // 30 and z = -40 are expected in the pending request.
    logic.presentation().view().view_position = {30.0, 1.0, -40.0};
    logic.presentation().handle_game_event(events, oil);
    ASSERT_EQ(scene.oil.pending_requests.size(), 1u);
    EXPECT_EQ(scene.oil.pending_requests.at(0).x, 30.0f);
    EXPECT_EQ(scene.oil.pending_requests.at(0).z, -40.0f);
    EXPECT_EQ(scene.oil.pending_requests.at(0).amount, 200.0f);

    // Kind 59 without the add-on spawning's entry point does nothing; with it, it is called.
    c_event_game_to_logic_spawn_addon_location location;
    logic.presentation().handle_game_event(events, location);
    int spawned = 0;
    world.links.spawn_addon_location = [&](c_scene&, const c_event_game_to_logic_spawn_addon_location&)
    { ++spawned; };
    logic.presentation().handle_game_event(events, location);
    // Two events were sent but only the second found the entry point bound, hence one call.
    EXPECT_EQ(spawned, 1);
}

// Walks a table of type numbers through the world's record creation and checks both the answer and
// the number of records.
TEST_F(LogicSceneWorldTest, OnlyDynamicObjectTypesAreMade)
{
    struct type_case
    {
        std::int32_t type;
        bool made;
    };
    // Covers both ends of the accepted range: 1 is refused and 2 made, 73 made and 74 refused. 61
    // is a refused number inside that range, while -1 and 1 << 30 lie far outside it.
    for (const type_case& c :
         {type_case{-1, false}, type_case{0, false}, type_case{1, false}, type_case{2, true},
          type_case{61, false}, type_case{73, true}, type_case{74, false}, type_case{1 << 30, false}})
    {
        // Read anew for each case, because records made by earlier cases stay in the scene. A
        // refused type must leave the count unchanged.
        const std::uint32_t before = scene.objects.records().size();
        EXPECT_EQ(world.create_object_record(c.type, vx_mat4d()), c.made) << c.type;
        EXPECT_EQ(scene.objects.records().size(), before + (c.made ? 1u : 0u)) << c.type;
    }
}

// A ship-pilot AI character in a real seat of a ready vehicle writes the seat's inputs through
// the world's seat view; the seat's outputs follow in its next tick.
TEST_F(LogicSceneWorldTest, AnAiPilotDrivesARealSeat)
{
    vehicle_local_entry* entry = add_ready_vehicle(scene.vehicles, 6, {0.0, 10.0, 0.0});
    ASSERT_NE(entry, nullptr);
    component_definition_builder builder(1);
    for (int i = 0; i < 10; ++i)
        builder.logic_node({}, e_logic_node_mode::output, e_logic_node_type::number);
    c_component_definition definition = builder.take();
    c_definition_voxel voxel;
    voxel.flags = 1;
    definition.voxels.push_back(voxel);
    auto owned = std::make_unique<c_scene_vehicle_component_seat>();
    // Taken before ownership is moved away. Moving a unique_ptr does not move the object it points
    // to, so this reference still names the seat inside the vehicle.
    c_scene_vehicle_component_seat& seat = *owned;
    seat.set_definition(&definition);
    seat.voxel_position = {0, 1, 0};
    seat.bind_ports();
    seat.register_ports();
    std::unique_ptr<c_scene_vehicle_component_base> component = std::move(owned);
    ASSERT_TRUE(entry->vehicle->bodies.at(0)->add_component(component));
    seat.ai_type = c_scene_vehicle_component_seat::ai_ship_pilot;

    c_object_record pilot(77, vx_mat4d{}, dynamic_object_type_character);
    pilot.is_ai = true;
    pilot.char_type = 1;
    // The place has to match the setup above: vehicle 6, body 0 and the voxel {0, 1, 0} given to
    // the seat. With another place the pilot would not lead to this seat.
    pilot.attach_state.vehicle_seat = {6, 0, {0, 1, 0}, true};
    pilot.ai.ai_state = 1;
    // The target lies 500 away from the vehicle in both x and z, at the same height, so the pilot
    // has to steer and axis 0 must leave zero.
    pilot.ai.ai_target_position = {500, 10, 500};
    c_scene_object_character pilot_character;
    seat.occupant = &pilot_character;

    ai_character_drive_seat({world.ai_world(), nullptr, nullptr, 0}, pilot);
    EXPECT_NE(seat.axis_inputs[0], 0.0f);
    EXPECT_EQ(seat.analog_input, 1);
    c_vehicle_tick_context context;
    // Driving writes only the inputs. The outputs are compared after the seat's own tick has run.
    seat.simulate_tick(context);
    EXPECT_EQ(seat.axis_outputs[0].value, seat.axis_inputs[0]);

    // An empty seat is not driven.
    seat.occupant = nullptr;
    // The first drive left values here. Without clearing them, the zero check below could not show
    // that the second call wrote nothing.
    seat.axis_inputs.fill(0.0f);
    ai_character_drive_seat({world.ai_world(), nullptr, nullptr, 0}, pilot);
    EXPECT_EQ(seat.axis_inputs[0], 0.0f);
}

} // namespace
