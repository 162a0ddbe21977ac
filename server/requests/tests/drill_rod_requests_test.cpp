// Drill-rod requests (102 to 104) in the handler: a rack of a ready vehicle gets one rod for any
// number of requests of the server's own client, told to every peer with event 172 mode 0 (the
// snapshot to every peer but the server's own); what is not a free rack is dropped with a line;
// players' requests are refused. Welds and cuts on the physics scene: the rods' lengths and
// places, the joints that move between rods, and the events only the players hear.

#include "engine/physics/vx_physics_constraint.h"
#include "server/requests/c_drill_rod_requests.h"
#include "server/requests/tests/request_test_support.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One ready vehicle with a rack and a slider on a single body, in a real physics scene, with the
// drill-rod requests connected to the handler. Tests make rods with make_rod, attach them with
// hold, send a request as some peer, run the queued physics work and then read the rods, the rigs
// and the peers' pending updates.
class DrillRodRequests : public RequestSession
{
protected:
    // The order matters: the physics world is set up before the box is created in it, and the
    // registry record is linked once the vehicle has its entry. The body gets id 1, the number
    // that storage, hold and the event checks rely on.
    void SetUp() override
    {
        RequestSession::SetUp();
        handler.set_drill_rod_requests(&drill_rods);
        (void)scene.physics.init_world();
        vehicle_registry_record& record = scene.vehicle_registry.add_record(vx_mat4d());
        vehicle_add_arguments arguments;
        arguments.vehicle_id = record.id;
        auto vehicle = vx_make_owned<c_scene_vehicle>(vx_mat4d());
        body = vehicle->bodies.push_back(vx_make_owned<c_scene_vehicle_body>(1)).get();
        // The box stands at y = 5 and not at the origin, so a rod placed through the body's
        // transform can be told from one placed at the voxel's local position.
        body->physics_object =
            scene.physics.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 0.0f, 0, 0, false, false);
        scene.physics.execute_events();
        entry = scene.vehicles.add_vehicle(arguments, std::move(vehicle));
        ASSERT_NE(entry, nullptr);
        // Rods are given to racks of ready vehicles, so the state is set by hand instead of
        // waiting for a load.
        entry->state = vehicle_state_ready;
        record.entry = entry;
        vehicle_id = record.id;
        // The order of this list fixes the indices: definitions[0] belongs to the rack and
        // definitions[1] to the slider. The weld test with joints edits the slider's axis by that
        // index.
        for (const auto& [kind, voxel] : {std::pair{e_oil_component_type::storage, rack},
                                          std::pair{e_oil_component_type::slider, slider}})
        {
            // Each part is handed the address of its definition, so the container must not move
            // its elements. A deque keeps references to earlier elements valid on emplace_back; a
            // vector could reallocate and leave the rack's pointer dangling.
            c_component_definition& definition = definitions.emplace_back();
            definition.type = 59;
            definition.oil_component_type = static_cast<std::int32_t>(kind);
            definition.voxels.push_back({});
            std::unique_ptr<c_scene_vehicle_component_base> part =
                std::make_unique<c_scene_vehicle_component_oil_rig>();
            part->voxel_position = voxel;
            part->set_definition(&definition);
            ASSERT_TRUE(body->add_component(part));
        }
    }
    void TearDown() override
    {
        // The body belongs to the vehicle inside the scene and is reached here through a plain
        // pointer, so its link to the box is cleared while the scene still exists.
        body->physics_object = nullptr;
        RequestSession::TearDown();
    }

    vx_owned_ptr<c_client_to_server_request_spawn_drill_rod_storage> storage(const vx_vec3i& voxel,
                                                                             std::uint32_t body_id = 1)
    {
        auto request = vx_make_owned<c_client_to_server_request_spawn_drill_rod_storage>();
        request->vehicle_id = vehicle_id;
        request->body_index = body_id;
        request->voxel = voxel;
        return request;
    }
    // Records marked as removed can still be in the live list, so they are skipped; otherwise a
    // rod that is already gone would be counted.
    std::vector<c_object_record*> rods() const
    {
        std::vector<c_object_record*> found;
        for (c_object_record* record : scene.objects.live_records())
        {
            if (record->type == dynamic_object_type_drill_rod && !record->is_removed)
                found.push_back(record);
        }
        return found;
    }
    // A new tick: fresh updates and budgets.
    void next_tick()
    {
        // The tick is raised first because the new update of each joined peer is made for that
        // tick. After this call event_types and count_events see nothing of earlier cases.
        ++session.network_tick;
        for (c_network_peer* peer : session.joined())
            peer->update_message = &network_message_list_add_update(peer->outgoing, session.network_tick, 16);
    }
    // A live rod along z with its middle at the point.
    c_object_record& make_rod(const vx_vec3d& middle, std::int32_t segments)
    {
        // The default transform leaves the rod's axis on +z. A segment is 10 long, so a rod
        // reaches 5 x segments to each side of its middle: 4 segments at the origin run from z =
        // -20 to z = 20.
        vx_mat4d transform;
        transform.set_translation(middle);
        c_object_record& record =
            scene.objects.create_record_unindexed(transform, dynamic_object_type_drill_rod);
        // The length is written to the record before the live object is made from it.
        record.drill_segments = segments;
        scene.objects.make_live_object(record);
        record.live_object->as_movable()->transform = transform;
        scene.objects.add_live(record);
        // Runs the queued physics work, so the rod is in the physics scene before a test attaches
        // a rig to it or moves it.
        scene.physics.execute_events();
        return record;
    }
    c_scene_vehicle_component_oil_rig& rig_at(const vx_vec3i& voxel)
    {
        // Neither lookup is checked for null, so the voxel has to be that of the rack or the
        // slider.
        return *body->get_component_at_voxel(voxel)->as_oil_rig();
    }
    // The rig takes the rod as the link step would, its slider (if any) at the rod-frame place.
    void hold(const vx_vec3i& voxel, c_object_record& rod, float place_on_rod)
    {
        c_scene_vehicle_component_oil_rig& rig = rig_at(voxel);
        const oil_rig_place place{&scene.physics, body->physics_object, vehicle_id, 1, body->centre_of_mass};
        // The link comes first, since it is what gives a slider its constraint; the place is then
        // overwritten with the caller's value. A rig without a slider constraint, as the rack may
        // be, ignores place_on_rod.
        rig.update_drill_rod_constraints(place, rod.drill_rod_state.get(), false, true, nullptr);
        if (rig.slider_constraint != nullptr)
            rig.slider_constraint->position = place_on_rod;
    }
    // The types come in the order the events were queued, so comparing the whole list also pins
    // their order and shows that nothing else was sent.
    std::vector<std::uint32_t> event_types(std::uint16_t peer_id) const
    {
        std::vector<std::uint32_t> types;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
            types.push_back(event->type_id);
        return types;
    }
    // Looks from the rod's side: an entry counts when both the component and the voxel match. The
    // rig's own held pointer is the other half of the link and is checked separately.
    static bool rod_lists(const c_object_record& rod, const c_scene_vehicle_component_oil_rig& rig)
    {
        for (const drill_rod_vehicle_constraint& entry : rod.drill_rod_state->vehicle_constraints)
        {
            if (entry.component == &rig && entry.voxel_position == rig.voxel_position)
                return true;
        }
        return false;
    }
    std::uint32_t count_events(std::uint16_t peer_id, std::uint32_t type) const
    {
        std::uint32_t count = 0;
        for (const auto& event : session.find_peer(peer_id)->update_message->events)
            count += event->type_id == type ? 1 : 0;
        return count;
    }

    static constexpr vx_vec3i rack{0, 1, 0};
    static constexpr vx_vec3i slider{0, 1, 8};
    c_scene scene{c_scene::without_workers};
    // Holds references to the session and the scene, so it is declared after the scene and
    // destroyed before it.
    c_drill_rod_requests drill_rods{session, scene};
    std::deque<c_component_definition> definitions;
    // body and entry point into objects the scene owns and are valid only as long as the vehicle
    // stays in it.
    c_scene_vehicle_body* body = nullptr;
    vehicle_local_entry* entry = nullptr;
    std::uint32_t vehicle_id = 0;
};

// The tick rises between the two requests but the peers keep the same update, so the events of
// both would add up in one list. A count of one therefore shows that the second request sent
// nothing.
TEST_F(DrillRodRequests, TheServersOwnClientGetsOneRodForARack)
{
    send(server_peer, storage(rack));
    ++session.network_tick;
    send(server_peer, storage(rack));
    ASSERT_EQ(rods().size(), 1u);
    const c_object_record& rod = *rods().front();
    EXPECT_EQ(rod.drill_segments, 1);
    // Its middle at the rack, its axis along the rack's z.
    const vx_vec3d middle = rod.transform.translation();
    // The box's y of 5 plus 0.25 for the rack, which lies one voxel up, gives 5.25. Element 10 is
    // the z part of the rod's z axis, so 1 means that the rod is not turned.
    EXPECT_NEAR(middle.y, 5.25, 1e-6);
    EXPECT_NEAR(rod.transform[10], 1.0, 1e-6);
    EXPECT_EQ(drill_rods.rods_made(), 1u);
    // The repeated request counts as dropped, because the rack already has its rod.
    EXPECT_EQ(drill_rods.dropped(), 1u);
    // Mode 0 to every peer; the snapshot to every peer but the server's own.
    for (const std::uint16_t peer : {server_peer, plain_peer, admin_peer, other_peer})
    {
        EXPECT_EQ(count_events(peer, c_server_to_client_event_component_drill_rod_constraint::kind_id), 1u);
        EXPECT_EQ(count_events(peer, c_server_to_client_event_add_object::kind_id),
                  peer == server_peer ? 0u : 1u);
    }
    // The link is the last event in the list, so a player hears of the rod itself before the event
    // that names it. In this event id_a is the mode, id_b the rod, id_c the vehicle and id_d the
    // body.
    const auto* link = static_cast<const c_server_to_client_event_component_drill_rod_constraint*>(
        session.find_peer(plain_peer)->update_message->events.back().get());
    EXPECT_EQ(link->id_a, 0u);
    EXPECT_EQ(link->id_b, rod.id);
    EXPECT_EQ(link->id_c, vehicle_id);
    EXPECT_EQ(link->id_d, 1u);
    EXPECT_EQ(link->voxel, rack);
}

// Each case differs from a valid storage request in its sender, its target or its kind, and none
// may leave a rod behind. The log must grow in every case, so a silent refusal fails too.
TEST_F(DrillRodRequests, WhatIsNotAFreeRackOrComesFromAPlayerMakesNoRod)
{
    struct refusal_case
    {
        const char* name;
        std::uint16_t sender;
        std::uint32_t type;
        vx_vec3i voxel;
        std::uint32_t body_id;
    };
    // The types are request numbers: 102 welds, 103 cuts and 104 asks for a rod on a rack. The
    // voxel and body id are used by 104 alone; the welds and cuts go out with default fields, in a
    // scene that holds no rods.
    const refusal_case cases[] = {
        {"a player's storage request", admin_peer, 104, rack, 1},
        {"a player's weld", plain_peer, 102, rack, 1},
        {"a player's cut", other_peer, 103, rack, 1},
        {"a slider is no rack", server_peer, 104, slider, 1},
        {"no part at the voxel", server_peer, 104, {5, 5, 5}, 1},
        {"no such body", server_peer, 104, rack, 7},
        {"the server's own weld of rods that do not exist", server_peer, 102, rack, 1},
        {"the server's own cut of a rod that does not exist", server_peer, 103, rack, 1},
    };
    for (const refusal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++session.network_tick;
        const std::string before = log.text();
        if (c.type == 104)
            send(c.sender, storage(c.voxel, c.body_id));
        else if (c.type == 102)
            send(c.sender, vx_make_owned<c_client_to_server_request_weld_drill_rods>());
        else
            send(c.sender, vx_make_owned<c_client_to_server_request_unweld_drill_rods>());
        EXPECT_TRUE(rods().empty());
        EXPECT_GT(log.text().size(), before.size()) << "one line each";
    }
}

// The joint event carries its mode in id_a: 0 for a rod made on a rack, 1 for a rig taking a rod
// and 2 for a rig letting go.
constexpr std::uint32_t joint_event = c_server_to_client_event_component_drill_rod_constraint::kind_id;
constexpr std::uint32_t update_event = c_server_to_client_event_update_object::kind_id;
constexpr std::uint32_t add_event = c_server_to_client_event_add_object::kind_id;
constexpr std::uint32_t transform_event = c_server_to_client_event_update_drill_rod_constraints::kind_id;

// A is the rod that survives: it takes on B's length, and its middle shifts so that the joined rod
// covers what the two covered before.
TEST_F(DrillRodRequests, AWeldWithoutJointsGrowsAAndMovesItTowardsB)
{
    struct weld_case
    {
        const char* name;
        double b_middle_z;
        std::int32_t b_segments;
        // A's middle after the weld: +-5 x B's length along A's axis, towards B.
        double a_middle_z;
    };
    // In the first case A covers -5 to 5 and B 5 to 15; together they cover -5 to 15, with the
    // middle at 5. In the second B covers -25 to -5, so the whole runs from -25 to 5 with its
    // middle at -10.
    const weld_case cases[] = {
        {"B beyond A's upper end", 10.0, 1, 5.0},
        {"B below A, against A's axis", -15.0, 2, -10.0},
    };
    for (const weld_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        c_object_record& a = make_rod({0.0, 0.0, 0.0}, 1);
        c_object_record& b = make_rod({0.0, 0.0, c.b_middle_z}, c.b_segments);
        auto request = vx_make_owned<c_client_to_server_request_weld_drill_rods>();
        request->object_id_a = a.id;
        request->object_id_b = b.id;
        request->value_a = 1;
        request->value_b = static_cast<std::uint8_t>(c.b_segments);
        send(server_peer, std::move(request));
        // The body's own transform is checked below, so the queued physics work has to run first.
        scene.physics.execute_events();

        EXPECT_TRUE(b.is_removed);
        EXPECT_TRUE(b.drill_rod_state->destroy);
        // The length is held in three places, the record, the rod state and the live object, and a
        // weld has to change them together.
        EXPECT_EQ(a.drill_segments, 1 + c.b_segments);
        EXPECT_EQ(a.drill_rod_state->segments, 1 + c.b_segments);
        EXPECT_EQ(a.live_object->as_movable()->segment_count, static_cast<std::uint32_t>(1 + c.b_segments));
        EXPECT_NEAR(a.transform.translation().z, c.a_middle_z, 1e-9);
        const c_scene_object_movable& live = *a.live_object->as_movable();
        // The record and the physics body each hold a position; both must have moved. The upper
        // end follows from the new middle: 5 + 5 x 2 = 15 in the first case and -10 + 5 x 3 = 5 in
        // the second.
        EXPECT_NEAR(live.body->get_transform().translation().z, c.a_middle_z, 1e-6);
        EXPECT_NEAR(a.drill_rod_state->upper_end.z, c.a_middle_z + 5.0 * (1 + c.b_segments), 1e-9);
        // No joint moved: only A's snapshot and transform, for the players only.
        EXPECT_EQ(event_types(plain_peer), (std::vector<std::uint32_t>{update_event, transform_event}));
        EXPECT_TRUE(event_types(server_peer).empty());
        // B is already removed by the weld. Removing A as well leaves the origin free for the next
        // case's rods.
        a.mark_removed();
    }
}

// B's joint has to change hands completely: the rig's held rod, the constraint's object and both
// rods' lists must agree afterwards. A list entry left on B would tie the slider to a removed rod.
TEST_F(DrillRodRequests, AWeldMovesBsJointsToAWithTheirDirectionAgainstAsAxis)
{
    // The slider's axis points down A's z: the moved joint is inverted.
    definitions[1].connector_axis = {0.0f, 0.0f, -1.0f};
    c_object_record& a = make_rod({0.0, 0.0, 0.0}, 1);
    c_object_record& b = make_rod({0.0, 0.0, 10.0}, 1);
    c_scene_vehicle_component_oil_rig& slider_rig = rig_at(slider);
    hold(slider, b, 2.0f);
    ASSERT_TRUE(rod_lists(b, slider_rig));
    auto request = vx_make_owned<c_client_to_server_request_weld_drill_rods>();
    request->object_id_a = a.id;
    request->object_id_b = b.id;
    request->value_a = 1;
    request->value_b = 1;
    send(server_peer, std::move(request));
    // The joint's remaking runs in the physics scene.
    scene.physics.execute_events();

    EXPECT_EQ(slider_rig.held, a.drill_rod_state.get());
    EXPECT_EQ(slider_rig.slider_constraint->object_a, a.live_object->as_movable()->body);
    EXPECT_NE(slider_rig.slider_constraint, nullptr);
    EXPECT_TRUE(rod_lists(a, slider_rig));
    EXPECT_FALSE(rod_lists(b, slider_rig));
    // The slider lets go of B first, then A's new length and transform go out, and the slider
    // takes A last. A client thus has the longer rod before a joint is put on it.
    EXPECT_EQ(event_types(plain_peer),
              (std::vector<std::uint32_t>{joint_event, update_event, transform_event, joint_event}));
    EXPECT_TRUE(event_types(server_peer).empty());
    const auto& events = session.find_peer(plain_peer)->update_message->events;
    const auto& let_go =
        static_cast<const c_server_to_client_event_component_drill_rod_constraint&>(*events.at(0));
    const auto& take =
        static_cast<const c_server_to_client_event_component_drill_rod_constraint&>(*events.at(3));
    EXPECT_EQ(let_go.id_a, 2u);
    EXPECT_EQ(let_go.id_b, b.id);
    EXPECT_EQ(take.id_a, 1u);
    EXPECT_EQ(take.id_b, a.id);
    EXPECT_EQ(take.voxel, slider);
    EXPECT_TRUE(take.state);
    // The slider points along -z and A along +z, so the entry A keeps for this joint is marked as
    // inverted.
    EXPECT_TRUE(a.drill_rod_state->find_entry(vehicle_id, 1, slider)->invert_alignment);
}

TEST_F(DrillRodRequests, ACutMovesTheJointsPastTheCutToTheNewRod)
{
    // A rod of N = 4 along z at the origin; the slider holds it at -15, the rack (drill position
    // 0) in the middle.
    struct cut_case
    {
        const char* name;
        bool side;
        std::uint8_t kept;
        std::uint8_t split;
        double rod_middle_z;
        double piece_middle_z;
        bool slider_moves;
        bool rack_moves;
    };
    // Both cases cut at z = -10, from opposite sides. With the side clear the rod keeps its lower
    // end, -20 to -10, and the piece gets -10 to 20; the slider at -15 stays and the rack at 0
    // moves. With the side set the rod keeps -10 to 20 and the piece gets -20 to -10, so the
    // slider moves and the rack stays.
    const cut_case cases[] = {
        // c = 10 x 1 - 20 = -10: every joint above -10 moves.
        {"side clear, one kept", false, 1, 3, -15.0, 5.0, false, true},
        // c = 20 - 10 x 3 = -10: every joint below -10 moves.
        {"side set, three kept", true, 3, 1, 5.0, -15.0, true, false},
    };
    for (const cut_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        c_object_record& rod = make_rod({0.0, 0.0, 0.0}, 4);
        hold(slider, rod, -15.0f);
        hold(rack, rod, 0.0f);
        // Counted after the rod is made, so the one extra record afterwards can only be the piece
        // cut off.
        const std::size_t records = scene.objects.live_records().size();
        auto request = vx_make_owned<c_client_to_server_request_unweld_drill_rods>();
        request->object_id = rod.id;
        request->flag = c.side;
        request->value_a = c.kept;
        request->value_b = c.split;
        send(server_peer, std::move(request));
        scene.physics.execute_events();

        ASSERT_EQ(scene.objects.live_records().size(), records + 1);
        // The newest record is at the end of the live list.
        c_object_record& piece = *scene.objects.live_records().back();
        EXPECT_EQ(piece.type, dynamic_object_type_drill_rod);
        EXPECT_EQ(rod.drill_segments, c.kept);
        EXPECT_EQ(piece.drill_segments, c.split);
        EXPECT_NEAR(rod.transform.translation().z, c.rod_middle_z, 1e-9);
        EXPECT_NEAR(rod.live_object->as_movable()->body->get_transform().translation().z, c.rod_middle_z,
                    1e-6);
        EXPECT_NEAR(piece.transform.translation().z, c.piece_middle_z, 1e-9);
        // The two rods together cover where the one was.
        EXPECT_NEAR(std::min(rod.drill_rod_state->lower_end.z, piece.drill_rod_state->lower_end.z), -20.0,
                    1e-9);
        EXPECT_NEAR(std::max(rod.drill_rod_state->upper_end.z, piece.drill_rod_state->upper_end.z), 20.0,
                    1e-9);
        // Each joint must be listed by exactly one of the two rods, so both rods are asked about
        // both rigs.
        EXPECT_EQ(rod_lists(piece, rig_at(slider)), c.slider_moves);
        EXPECT_EQ(rod_lists(rod, rig_at(slider)), !c.slider_moves);
        EXPECT_EQ(rod_lists(piece, rig_at(rack)), c.rack_moves);
        EXPECT_EQ(rod_lists(rod, rig_at(rack)), !c.rack_moves);
        // One let-go and one take: the joint that stays on the rod causes no event. The piece is
        // announced before the take, which puts a rig on that new rod.
        EXPECT_EQ(event_types(plain_peer), (std::vector<std::uint32_t>{joint_event, update_event, add_event,
                                                                       transform_event, joint_event}));
        EXPECT_TRUE(event_types(server_peer).empty());
        // The rigs still hold the states of these two rods, so they are detached before the rods
        // are removed. The next case then starts with both rigs free.
        for (c_scene_vehicle_component_oil_rig* rig : {&rig_at(slider), &rig_at(rack)})
            rig->detach_drill_rod({&scene.physics, body->physics_object, vehicle_id, 1, {}}, true, nullptr);
        rod.mark_removed();
        piece.mark_removed();
    }
}

// The two rods and their records must come out of each refusal untouched, and the refusal must
// leave a line in the log. The cases share the rods, so a change made by one would also show in
// those after it.
TEST_F(DrillRodRequests, WeldsAndCutsThatDoNotFitTheRodsChangeNothing)
{
    // A covers -200 to 200 and B 250 to 550. Welded they would have 40 + 30 = 70 segments, more
    // than a rod may have.
    c_object_record& a = make_rod({0.0, 0.0, 0.0}, 40);
    c_object_record& b = make_rod({0.0, 0.0, 400.0}, 30);
    c_object_record& gone = make_rod({0.0, 0.0, -300.0}, 2);
    // The id still belongs to a real record, so requests naming it test the removed mark and not
    // an unknown id.
    gone.mark_removed();
    struct refusal_case
    {
        const char* name;
        std::uint16_t sender;
        std::uint32_t type;
        std::uint32_t first;
        std::uint32_t second;
        std::uint8_t value_a;
        std::uint8_t value_b;
    };
    // For a cut, value_a is the part kept and value_b the part split off. The player's cut adds
    // up, 20 + 20 = 40, so its sender is what gets it refused. Keeping 0 of 40 also adds up and is
    // still refused, while 30 + 30 = 60 exceeds the rod's 40. Cuts do not use the second id.
    const refusal_case cases[] = {
        {"a player's weld of real rods", plain_peer, 102, a.id, b.id, 40, 30},
        {"a player's cut of a real rod", admin_peer, 103, a.id, 0, 20, 20},
        {"a weld past the longest rod", server_peer, 102, a.id, b.id, 40, 30},
        {"a weld with lengths that are not the rods'", server_peer, 102, a.id, gone.id, 40, 2},
        {"a weld of a rod with itself", server_peer, 102, a.id, a.id, 40, 40},
        {"a weld with a removed rod", server_peer, 102, a.id, gone.id, 40, 2},
        {"a cut keeping nothing", server_peer, 103, a.id, 0, 0, 40},
        {"a cut longer than the rod", server_peer, 103, a.id, 0, 30, 30},
        {"a cut of a removed rod", server_peer, 103, gone.id, 0, 1, 1},
    };
    const std::size_t records = scene.objects.live_records().size();
    for (const refusal_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        next_tick();
        const std::string before = log.text();
        if (c.type == 102)
        {
            auto request = vx_make_owned<c_client_to_server_request_weld_drill_rods>();
            request->object_id_a = c.first;
            request->object_id_b = c.second;
            request->value_a = c.value_a;
            request->value_b = c.value_b;
            send(c.sender, std::move(request));
        }
        else
        {
            auto request = vx_make_owned<c_client_to_server_request_unweld_drill_rods>();
            request->object_id = c.first;
            request->value_a = c.value_a;
            request->value_b = c.value_b;
            send(c.sender, std::move(request));
        }
        EXPECT_GT(log.text().size(), before.size()) << "one line each";
        // The lengths, A's place, the number of records and the player's empty update together
        // show that nothing was half done before the refusal.
        EXPECT_EQ(a.drill_segments, 40);
        EXPECT_EQ(b.drill_segments, 30);
        EXPECT_FALSE(b.is_removed);
        EXPECT_NEAR(a.transform.translation().z, 0.0, 1e-12);
        EXPECT_EQ(scene.objects.live_records().size(), records);
        EXPECT_TRUE(event_types(plain_peer).empty());
    }
}

} // namespace
