/*
 * Applies vehicle events to a small hand-built vehicle and checks what changes in its entry,
 * bodies, doors, contacts and logic blocks, and what must stay as it was. Most tests queue events
 * on a rig, apply them through the dispatch and then read the scene, while two body motion tests
 * call vehicle_apply_body_motion directly to see its result. The rig starts as a client with a
 * ready vehicle, and a test that needs the authority or another entry state sets it before
 * applying. Counting the requests empties their queue, so each rig's count is read once.
 */
#include "engine/core/math/vx_mat.h"
#include "game/server_events/server_events_vehicles.h"
#include "server/events/tests/event_application_rig.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/testing/component_definition_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

namespace
{

// One test looks for this number as text in a log line ("vehicle 501"), so the two must change
// together.
constexpr std::uint32_t fixture_vehicle = 501;

vx_mat4d translation(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// Compares element by element with an absolute tolerance of 1e-6, which absorbs rounding from
// matrix products and from conversions between the two matrix types.
bool near(const vx_mat4d& a, const vx_mat4d& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::abs(a.m[i] - b.m[i]) > 1e-6)
            return false;
    }
    return true;
}

// A rig with one hand-made vehicle: bodies with ids 10, 11, ..., one moving part on the first
// body, and one sealing door on each body.
class vehicle_event_rig : public event_application_rig
{
public:
    // Builds the vehicle by hand and gives it to the scene as an entry in the chosen state. With
    // zero bodies the entry still exists, but there is no body for the moving part to hang on.
    explicit vehicle_event_rig(std::uint32_t bodies = 2, std::int32_t entry_state = vehicle_state_ready)
    {
        state.is_authority = false;
        state.requests = &requests;
        vehicle_add_arguments arguments;
        arguments.vehicle_id = fixture_vehicle;
        auto owned = vx_make_owned<c_scene_vehicle>(vx_mat4d());
        // The plain pointer is taken before ownership moves into the scene's entry below, because
        // owned is empty after that.
        vehicle = owned.get();
        for (std::uint32_t j = 0; j < bodies; ++j)
        {
            auto body = vx_make_owned<c_scene_vehicle_body>(static_cast<std::int32_t>(10 + j));
            body->vehicle = vehicle;
            // The bodies are spaced two units apart along z: body 0 at z = 0 and body 1 at z = 2.
            // The expected motion targets are worked out from these offsets.
            body->local_transform = vx_mat4_from_mat4d(translation(0.0, 0.0, 2.0 * j));
            body->sealing_doors.push_back({});
            vehicle->bodies.push_back(std::move(body));
        }
        if (bodies > 0)
        {
            part.local_transform = translation(1.0, 0.0, 0.0);
            // The body stores only the address of part, which is a member of the rig, so tests can
            // read the part's target directly.
            vehicle->bodies.at(0)->moving_parts.push_back(&part);
        }
        entry = scene.vehicles.add_vehicle(arguments, std::move(owned));
        // Set after the entry is added, so the state asked for replaces whatever add_vehicle left
        // there.
        entry->state = entry_state;
    }

    // Counts by popping, so the queue is empty afterwards and a second call returns 0. It also
    // leaves the type of the last request in last_request_type, which is meaningful only after a
    // count above zero.
    std::uint32_t request_count()
    {
        std::uint32_t count = 0;
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
        {
            last_request_type = request->type;
            ++count;
        }
        return count;
    }

    c_client_to_server_request_queue requests;
    c_scene_vehicle* vehicle = nullptr;
    vehicle_local_entry* entry = nullptr;
    body_sync_state part;
    std::uint32_t last_request_type = 0;
};

// One list element with a mode and a position. Its other fields keep their defaults.
c_body_motion_state element(std::uint8_t kind, const vx_vec3d& position)
{
    c_body_motion_state state;
    state.kind = kind;
    state.position = position;
    return state;
}

} // namespace

// ---- the container's mirror and the entry tests of each event

TEST(ServerVehicleEvents, AddVehicleQueuesOneDataRequestOnAClientAndNoneOnTheAuthority)
{
    for (const bool authority : {false, true})
    {
        // The rig's own vehicle has id 501, so 900 is new to the scene in both roles.
        vehicle_event_rig rig(0);
        rig.state.is_authority = authority;
        auto& add = rig.add<c_server_to_client_event_add_vehicle>();
        add.vehicle_id = 900;
        rig.apply();
        EXPECT_EQ(rig.request_count(), authority ? 0u : 1u) << authority;
        // A client creates the streaming entry and the map entry and asks for the data. The
        // authority does none of the three.
        EXPECT_EQ(rig.scene.vehicles.get_entry(900) != nullptr, !authority) << authority;
        EXPECT_EQ(rig.scene.map_vehicles.find(900) != nullptr, !authority) << authority;
        if (!authority)
        {
            // Valid only after request_count has popped the request and recorded its type.
            EXPECT_EQ(rig.last_request_type, 25u);
        }
    }
}

// A repeated id must be recognised before anything is created or asked for: the scene keeps its
// single entry and the request queue stays empty.
TEST(ServerVehicleEvents, AddVehicleForAnIdAlreadyThereAddsNothingAndAsksNothing)
{
    vehicle_event_rig rig;
    rig.add<c_server_to_client_event_add_vehicle>().vehicle_id = fixture_vehicle;
    rig.apply();
    EXPECT_EQ(rig.request_count(), 0u);
    EXPECT_EQ(rig.scene.vehicles.entries.size(), 1u);
}

TEST(ServerVehicleEvents, RemoveVehicleClearsTheLogicsReferencesAndHidesItsKeypad)
{
    vehicle_event_rig rig;
    c_game_logic& logic = *rig.state.logic;
    logic.interaction().hovered_component().vehicle_id = fixture_vehicle;
    // The left button, the hovered component and the keypad name the vehicle being removed, and
    // the right button names another. This shows that the clearing compares ids and does not reset
    // everything.
    logic.interaction().held_button_left() = {true, fixture_vehicle, 0, {1, 2, 3}, {}};
    logic.interaction().held_button_right() = {true, fixture_vehicle + 1, 0, {1, 2, 3}, {}};
    logic.interaction().has_keypad_button() = true;
    logic.interaction().keypad_button() = {true, fixture_vehicle, 0, {}, {}};
    rig.add<c_server_to_client_event_remove_vehicle>().vehicle_id = fixture_vehicle;
    rig.apply();
    EXPECT_EQ(rig.scene.vehicles.get_entry(fixture_vehicle), nullptr);
    EXPECT_EQ(logic.interaction().hovered_component().vehicle_id, 0u);
    EXPECT_FALSE(logic.interaction().held_button_left().is_held);
    EXPECT_TRUE(logic.interaction().held_button_right().is_held) << "another vehicle's button stays held";
    const std::vector<std::uint32_t> pushed = rig.pushed();
    // Exactly one hide event is expected, so a second push would fail as well as a missing one.
    EXPECT_EQ(std::count(pushed.begin(), pushed.end(), c_event_logic_to_game_hide_keypad_input::type_id), 1);
}

TEST(ServerVehicleEvents, RemoveVehicleReleasesTheCharactersHoldingItOnly)
{
    vehicle_event_rig rig;
    struct hold_case
    {
        const char* what;
        std::uint32_t vehicle;
        bool released;
    };
    const hold_case cases[] = {
        {"seated in the removed vehicle", fixture_vehicle, true},
        {"seated in another vehicle", fixture_vehicle + 1, false},
    };
    // The removed vehicle's seat knows its occupant; the other vehicle is not loaded here.
    auto owned_seat = vx_make_owned<c_scene_vehicle_component_seat>();
    c_scene_vehicle_component_seat& seat = *owned_seat;
    // The seat is linked to its body by hand before it moves into the component list. The
    // reference taken above stays good because only the owner moves.
    seat.body = rig.vehicle->bodies.at(0).get();
    rig.vehicle->bodies.at(0)->components.push_back(std::move(owned_seat));
    std::vector<c_scene_object_character*> seated;
    for (const hold_case& c : cases)
    {
        c_scene_object_character& character = rig.characters.add_character(1);
        // Each character gets a placed seat at a voxel of its own, with the running count as x.
        // The one in the removed vehicle is then moved to that vehicle's real seat.
        character.seat = &rig.characters.place<c_scene_vehicle_component_seat>(
            {static_cast<std::int32_t>(seated.size()), 0, 0}, "seat");
        c_object_record& record = rig.characters.record_of(character);
        record.attach_state.vehicle_seat = {c.vehicle, 0, {}, true};
        // The link is set up from both ends: the character knows its seat and record, and the seat
        // knows its occupant. The removal can then find the character through the vehicle's own
        // seat.
        if (c.vehicle == fixture_vehicle)
        {
            character.owner_record = &record;
            character.seat = &seat;
            character.attach_mode = e_character_attach_mode::attach_seated;
            seat.occupant = &character;
        }
        seated.push_back(&character);
    }
    rig.add<c_server_to_client_event_remove_vehicle>().vehicle_id = fixture_vehicle;
    rig.apply();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // A release must show in two places, the live character's seat pointer and the attachment
        // in its record. The character of the other vehicle must keep both.
        EXPECT_EQ(seated[i]->seat != nullptr, !cases[i].released) << cases[i].what;
        EXPECT_EQ(rig.characters.record_of(*seated[i]).attach_state.vehicle_seat.is_attached,
                  !cases[i].released)
            << cases[i].what;
    }
}

// On the authority the same event is a no-op for the entry, which must still be found afterwards.
TEST(ServerVehicleEvents, RemoveVehicleOnTheAuthorityLeavesItsStreamingsEntry)
{
    vehicle_event_rig rig;
    rig.state.is_authority = true;
    rig.add<c_server_to_client_event_remove_vehicle>().vehicle_id = fixture_vehicle;
    rig.apply();
    EXPECT_NE(rig.scene.vehicles.get_entry(fixture_vehicle), nullptr);
}

TEST(ServerVehicleEvents, EventsForAVehicleWithoutAReadyEntryOrOutOfRangeChangeNothing)
{
    struct row
    {
        const char* name;
        std::int32_t entry_state;
        std::function<void(vehicle_event_rig&)> add;
        // Tells whether the event had an effect it must not have. It is null for the rows where
        // the event is valid, and those are checked for the effect itself.
        std::function<bool(vehicle_event_rig&)> changed;
    };
    const auto door_changed = [](vehicle_event_rig& rig)
    {
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : rig.vehicle->bodies)
        {
            if (body->sealing_doors.at(0).sealed || body->sealing_doors.at(0).seal_wanted)
                return true;
        }
        return false;
    };
    // The event's sequence becomes the target tick, so any value other than zero means that the
    // motion was taken.
    const auto target_changed = [](vehicle_event_rig& rig)
    { return rig.vehicle->bodies.at(0)->motion.target_tick != 0; };
    const auto body_motion = [](vehicle_event_rig& rig)
    {
        auto& e = rig.add<c_server_to_client_event_set_vehicle_body_motion_state>();
        e.vehicle_id = fixture_vehicle;
        e.sequence = 77;
        // Three elements fit the rig: one for each of its two bodies and one for the moving part.
        // The list is thus valid, and a refusal must come from the entry's state.
        for (int i = 0; i < 3; ++i)
            e.bodies.push_back(element(1, {1.0, 2.0, 3.0}));
    };
    // Returns a function that queues the seal event. A door is named by body id, which is 10 or 11
    // here, and by index on that body. Each body has one door, so index 0 is the last valid one
    // and index 1 is already out of range.
    const auto door = [](std::uint32_t index, std::uint32_t body_id)
    {
        return [index, body_id](vehicle_event_rig& rig)
        {
            auto& e = rig.add<c_server_to_client_event_update_door_seal_state>();
            e.vehicle_id = fixture_vehicle;
            e.body_id = body_id;
            e.door_index = index;
            e.flag_a = true;
            e.flag_b = true;
        };
    };
    // The two rows without a check prove that the same events do work on a ready vehicle. Without
    // them the refusals would also pass if the events never did anything.
    const row rows[] = {
        {"body motion, ready", vehicle_state_ready, body_motion, nullptr},
        {"body motion, loading", vehicle_state_loading, body_motion, target_changed},
        {"body motion, requested", vehicle_state_requested, body_motion, target_changed},
        {"door index below the count", vehicle_state_ready, door(0, 11), nullptr},
        {"door index equal to the count", vehicle_state_ready, door(1, 11), door_changed},
        {"door of a body id not there", vehicle_state_ready, door(0, 99), door_changed},
        {"door of a vehicle not ready", vehicle_state_added, door(0, 10), door_changed},
    };
    for (const row& r : rows)
    {
        vehicle_event_rig rig(2, r.entry_state);
        r.add(rig);
        rig.apply();
        if (r.changed)
        {
            // The name's prefix chooses what a valid row is checked for, so a new valid door row
            // must have a name that begins with "door". Its target must be body id 11, which is
            // bodies.at(1).
            EXPECT_FALSE(r.changed(rig)) << r.name;
        }
        else if (std::string(r.name).starts_with("door"))
        {
            EXPECT_TRUE(rig.vehicle->bodies.at(1)->sealing_doors.at(0).sealed) << r.name;
        }
        else
        {
            EXPECT_EQ(rig.vehicle->bodies.at(0)->motion.target_tick, 77) << r.name;
        }
    }
}

TEST(ServerVehicleEvents, VehicleDataSetsItsKindsFlagAndOtherKindsChangeNothing)
{
    struct row
    {
        std::uint32_t kind;
        std::uint8_t editable;
        std::int32_t map_kind;
        std::uint8_t invulnerable;
    };
    // The flag is true in each row and only the kind varies: 0 sets the editable flag, 1 the map
    // kind and 2 the invulnerable flag. For 3 and for the largest 32-bit value, all three stay at
    // zero, which covers the first value past the known kinds and the far end.
    const row rows[] = {{0, 1, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}, {3, 0, 0, 0}, {0xFFFFFFFF, 0, 0, 0}};
    for (const row& r : rows)
    {
        vehicle_event_rig rig;
        auto& e = rig.add<c_server_to_client_event_set_vehicle_data>();
        e.vehicle_id = fixture_vehicle;
        e.value = r.kind;
        e.flag = true;
        rig.apply();
        EXPECT_EQ(rig.entry->is_editable, r.editable) << r.kind;
        EXPECT_EQ(rig.entry->map_kind, r.map_kind) << r.kind;
        EXPECT_EQ(rig.entry->is_invulnerable, r.invulnerable) << r.kind;
    }
}

TEST(ServerVehicleEvents, AProjectileOfTheLocalPlayersOwnCharacterIsNotSpawnedAgain)
{
    struct row
    {
        const char* name;
        bool authority;
        std::uint16_t owner;
        std::uint32_t kind;
        std::uint32_t spawned;
    };
    // Owner 0 stands for the local player, whose projectile must not appear twice. Owner 7 has no
    // character, and nothing is spawned for it either. The first row is the one that must spawn,
    // so the zeros in the others mean something.
    const row rows[] = {
        {"no owner", false, projectile_no_owner, 1, 1},
        {"the local player's own", false, 0, 1, 0},
        {"an owner without a character", false, 7, 1, 0},
        {"a kind the table does not know", false, projectile_no_owner, 15, 0},
        {"on the authority", true, projectile_no_owner, 1, 0},
    };
    for (const row& r : rows)
    {
        vehicle_event_rig rig;
        rig.state.is_authority = r.authority;
        auto& e = rig.add<c_server_to_client_event_spawn_projectile>();
        e.value_a = r.kind;
        e.value_c = r.owner;
        e.velocity = {0.0f, 0.0f, 10.0f};
        e.vector = {0.0f, 0.0f, 1.0f};
        rig.apply();
        // The count is compared with the rig's fresh scene, so a spawn shows as exactly one
        // projectile.
        EXPECT_EQ(rig.scene.projectiles.projectiles.size(), r.spawned) << r.name;
    }
}

// ---- body motion

TEST(ServerVehicleBodyMotion, EachModeSetsTheTargetOfABodyAndOfASubBody)
{
    // The same place as a vector for the event's element and as a matrix for the expected results.
    const vx_vec3d main_position(100.0, 0.0, 50.0);
    const vx_mat4d main = translation(100.0, 0.0, 50.0);
    struct row
    {
        std::uint8_t mode;
        // Expected targets of the second body (local z = 2) and of the sub-body (local x = 1), each
        // given a transform (5, 6, 7) in its element.
        vx_mat4d body_target;
        vx_mat4d part_target;
    };
    const vx_mat4d element_transform = translation(5.0, 6.0, 7.0);
    // With the main body at (100, 0, 50), mode 0 keeps the local offsets, so body 1 goes to (100,
    // 0, 52) and the part to (101, 0, 50). Mode 1 takes (5, 6, 7) as a world position. Mode 2
    // takes it relative to the main body, giving (105, 6, 57). Mode 7 leaves the targets at their
    // default.
    const row rows[] = {
        {0, main * translation(0.0, 0.0, 2.0), main * translation(1.0, 0.0, 0.0)},
        {1, element_transform, element_transform},
        {2, main * element_transform, main * element_transform},
        {7, vx_mat4d(), vx_mat4d()},
    };
    for (const row& r : rows)
    {
        vehicle_event_rig rig;
        c_server_to_client_event_set_vehicle_body_motion_state e;
        e.vehicle_id = fixture_vehicle;
        e.sequence = 40;
        // The order of the list is the main body, then the second body, then the moving part. The
        // main element uses mode 1 in each row, so that the other targets are built on a known
        // world transform.
        e.bodies.push_back(element(1, main_position));
        e.bodies.push_back(element(r.mode, {5.0, 6.0, 7.0}));
        e.bodies.push_back(element(r.mode, {5.0, 6.0, 7.0}));
        ASSERT_TRUE(vehicle_apply_body_motion(*rig.vehicle, e, nullptr)) << int(r.mode);
        EXPECT_TRUE(near(rig.vehicle->bodies.at(0)->motion.target_transform, main)) << int(r.mode);
        EXPECT_TRUE(near(rig.vehicle->bodies.at(1)->motion.target_transform, r.body_target)) << int(r.mode);
        EXPECT_TRUE(near(rig.part.target_transform, r.part_target)) << int(r.mode);
        // The tick advances for each mode, also for mode 7, which sets no transform.
        EXPECT_EQ(rig.part.target_tick, 40) << int(r.mode);
        // Mode 2 also replaces the stored local transform, so a later element of mode 0 would
        // build on the new offset.
        if (r.mode == 2)
        {
            EXPECT_TRUE(
                near(vx_mat4d_from_mat4(rig.vehicle->bodies.at(1)->local_transform), element_transform));
            EXPECT_TRUE(near(rig.part.local_transform, element_transform));
        }
    }
}

TEST(ServerVehicleBodyMotion, AListThatDoesNotFitItsBodiesIsIgnoredWhole)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row
    {
        const char* name;
        std::uint32_t count;
        // The index of the element that gets the bad position. 99 lies past any list here, so in
        // those rows the count alone is wrong.
        std::uint32_t bad_element;
        vx_vec3d bad_position;
    };
    const row rows[] = {
        {"one short", 2, 99, {}},
        {"empty", 0, 99, {}},
        {"a NaN position on a body", 3, 1, {nan, 0.0, 0.0}},
        {"a NaN position on the sub-body", 3, 2, {0.0, nan, 0.0}},
        {"an infinite main position", 3, 0, {std::numeric_limits<double>::infinity(), 0.0, 0.0}},
    };
    for (const row& r : rows)
    {
        vehicle_event_rig rig;
        event_rig_log lines;
        rate_limited_log log(lines);
        c_server_to_client_event_set_vehicle_body_motion_state e;
        e.vehicle_id = fixture_vehicle;
        e.sequence = 9;
        for (std::uint32_t i = 0; i < r.count; ++i)
            e.bodies.push_back(element(1, i == r.bad_element ? r.bad_position : vx_vec3d(1.0, 1.0, 1.0)));
        // The result is false and nothing may have been written. A bad value in the last element
        // must still leave the first body untouched, so the whole list has to be checked before
        // the first target is set.
        EXPECT_FALSE(vehicle_apply_body_motion(*rig.vehicle, e, &log)) << r.name;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : rig.vehicle->bodies)
        {
            EXPECT_EQ(body->motion.target_tick, 0) << r.name;
            EXPECT_TRUE(transform_is_finite(body->motion.target_transform)) << r.name;
        }
        EXPECT_EQ(rig.part.target_tick, 0) << r.name;
        // The refusal must also be logged with the vehicle's id, so that the line can be traced to
        // its vehicle.
        EXPECT_NE(lines.text_.find("vehicle 501"), std::string::npos) << r.name;
    }
}

TEST(ServerVehicleEvents, TheAuthorityKeepsItsBodiesDoorsAndEntries)
{
    vehicle_event_rig rig;
    rig.state.is_authority = true;
    auto& door = rig.add<c_server_to_client_event_update_door_seal_state>();
    door.vehicle_id = fixture_vehicle;
    door.body_id = 10;
    door.flag_a = true;
    door.flag_b = true;
    auto& motion = rig.add<c_server_to_client_event_set_vehicle_body_motion_state>();
    motion.vehicle_id = fixture_vehicle;
    motion.sequence = 5;
    // The list has the three elements that the rig needs, so the role is what stops the motion and
    // not a wrong count.
    for (int i = 0; i < 3; ++i)
        motion.bodies.push_back(element(1, {1.0, 2.0, 3.0}));
    rig.add<c_server_to_client_event_set_initial_vehicle_state>().vehicle_id = fixture_vehicle;
    rig.apply();
    // Each of the three events would act on a client. Here the door, the target tick and the
    // entry's state keep their first values, and no request is queued.
    EXPECT_FALSE(rig.vehicle->bodies.at(0)->sealing_doors.at(0).sealed);
    EXPECT_EQ(rig.vehicle->bodies.at(0)->motion.target_tick, 0);
    EXPECT_EQ(rig.entry->state, vehicle_state_ready);
    EXPECT_EQ(rig.request_count(), 0u);
}

// Event 130 on a client: the open flag says whether the frame lines up, the locked flag whether
// it is locked; the lock request stays the lock piece's own.
TEST(ServerVehicleEvents, ADoorSealEventSetsAlignmentAndLockButNotTheRequest)
{
    struct seal_case
    {
        bool locked;
        bool open;
    };
    for (const seal_case c : {seal_case{true, false}, seal_case{false, true}, seal_case{false, false}})
    {
        vehicle_event_rig rig;
        vehicle_door_seal& seal = rig.vehicle->bodies.at(0)->sealing_doors.at(0);
        // Set to true beforehand, because the two cases with locked false would then expose an
        // event that copies the lock state into the request.
        seal.seal_wanted = true;
        auto& e = rig.add<c_server_to_client_event_update_door_seal_state>();
        e.vehicle_id = fixture_vehicle;
        e.body_id = 10;
        e.door_index = 0;
        e.flag_a = c.locked;
        e.flag_b = c.open;
        rig.apply();
        // The two flags go to separate fields. With locked false and open true, for example, the
        // door reads unsealed and misaligned while the request is still true.
        EXPECT_EQ(seal.sealed, c.locked);
        EXPECT_EQ(seal.misaligned, c.open);
        EXPECT_TRUE(seal.seal_wanted) << "the lock piece's own input";
    }
}

// Event 50 goes on the named body of a ready vehicle on a client only, as the authority's record
// read: kind, energy as impulse, position, second vector, burning as hot, damage scale as radius.
TEST(ServerVehicleEvents, APhysicsContactIsQueuedOnlyOnAClientsReadyBody)
{
    struct row
    {
        const char* name;
        bool authority;
        std::int32_t entry_state;
        std::uint32_t vehicle_id;
        std::uint32_t body_index;
        std::int32_t queued_on; // body index, or -1 for none
    };
    // The body is named by its position in the vehicle's list here, not by id as in the door
    // event. Index 2 equals the number of bodies and so is the first one out of range.
    const row rows[] = {
        {"client, second body", false, vehicle_state_ready, fixture_vehicle, 1, 1},
        {"client, first body", false, vehicle_state_ready, fixture_vehicle, 0, 0},
        {"authority", true, vehicle_state_ready, fixture_vehicle, 0, -1},
        {"unknown vehicle", false, vehicle_state_ready, fixture_vehicle + 1, 0, -1},
        {"body index past the bodies", false, vehicle_state_ready, fixture_vehicle, 2, -1},
        {"vehicle not ready", false, vehicle_state_loading, fixture_vehicle, 0, -1},
    };
    for (const row& r : rows)
    {
        vehicle_event_rig rig(2, r.entry_state);
        rig.state.is_authority = r.authority;
        auto& e = rig.add<c_server_to_client_event_add_vehicle_physics_contact>();
        e.value_a = 0;
        e.vehicle_id = r.vehicle_id;
        e.body_index = r.body_index;
        e.vector_a = {0.5f, -0.25f, 1.0f};
        e.vector_b = {0.0f, 0.0f, 0.0f};
        e.amount = 1200.0f;
        e.flag = true;
        e.value_b = 0.6f;
        rig.apply();
        // Both bodies are checked in each row, so a contact queued on the wrong body, or on both,
        // fails as well as a missing one.
        for (std::uint32_t j = 0; j < 2; ++j)
        {
            const auto& contacts = rig.vehicle->bodies.at(j)->physics_contacts;
            if (static_cast<std::int32_t>(j) != r.queued_on)
            {
                EXPECT_TRUE(contacts.empty()) << r.name << " body " << j;
                continue;
            }
            // Stops the test on a wrong count, because the next line takes the first contact.
            ASSERT_EQ(contacts.size(), 1u) << r.name;
            const vehicle_body_physics_contact& c = contacts.at(0);
            EXPECT_EQ(c.kind, 0) << r.name;
            EXPECT_EQ(c.impulse, 1200.0f) << r.name;
            EXPECT_EQ(c.position.z, 1.0f) << r.name;
            EXPECT_TRUE(c.hot) << r.name;
            EXPECT_EQ(c.radius, 0.6f) << r.name;
        }
    }
}

// ---- the sensor blocks' events: 132 pulses the named locator, 145 every detector of the vehicle

namespace
{

// Logic blocks of the sub-types on the rig's bodies, each at its own voxel.
class sensor_block_set
{
public:
    // Builds a one-voxel logic block of the given sub-type, registers its voxel with the body and
    // hands the block over. The definition must be set before the voxels are added, and the
    // reference stays good because only the owner moves into the component list.
    c_scene_vehicle_component_logic_gate& add(vehicle_event_rig& rig, std::uint32_t body,
                                              std::int32_t sub_type, const vx_vec3i& voxel)
    {
        c_component_definition& definition =
            m_definitions.emplace_back(component_definition_builder(16).take());
        definition.logic_gate_type = sub_type;
        definition.voxels.push_back({});
        auto owned = vx_make_owned<c_scene_vehicle_component_logic_gate>();
        c_scene_vehicle_component_logic_gate& block = *owned;
        block.set_definition(&definition);
        block.voxel_position = voxel;
        c_scene_vehicle_body& target = *rig.vehicle->bodies.at(body);
        EXPECT_TRUE(target.add_component_voxels(block));
        target.components.push_back(std::move(owned));
        return block;
    }

private:
    // The blocks point at these definitions. Adding at the end of a deque leaves references to its
    // elements valid, while a vector could move them when it grows.
    std::deque<c_component_definition> m_definitions;
};

} // namespace

// Sub-type 55 is the locator, 56 the detector and 0 an ordinary gate. The two detectors share a
// voxel but sit on different bodies, so both react only if the event reaches beyond the first
// body.
TEST(ServerVehicleEvents, SensorEventsChangeOnlyTheirBlocks)
{
    vehicle_event_rig rig;
    sensor_block_set blocks;
    c_scene_vehicle_component_logic_gate& locator = blocks.add(rig, 0, 55, {1, 0, 0});
    c_scene_vehicle_component_logic_gate& other_locator = blocks.add(rig, 0, 55, {2, 0, 0});
    c_scene_vehicle_component_logic_gate& and_gate = blocks.add(rig, 0, 0, {3, 0, 0});
    c_scene_vehicle_component_logic_gate& detector_a = blocks.add(rig, 0, 56, {4, 0, 0});
    c_scene_vehicle_component_logic_gate& detector_b = blocks.add(rig, 1, 56, {4, 0, 0});

    auto& pulse = rig.add<c_server_to_client_event_update_transponder_locator>();
    pulse.vehicle_id = fixture_vehicle;
    pulse.body_id = 10;
    pulse.voxel = {1, 0, 0};
    // Names the gate's voxel, so the block is found but has the wrong sub-type and its output must
    // stay false.
    auto& not_a_locator = rig.add<c_server_to_client_event_update_transponder_locator>();
    not_a_locator.vehicle_id = fixture_vehicle;
    not_a_locator.body_id = 10;
    not_a_locator.voxel = {3, 0, 0};
    rig.add<c_server_to_client_event_activate_radar_detector>().vehicle_id = fixture_vehicle;
    // No vehicle has this id, so the event must be passed over without disturbing the one before
    // it.
    rig.add<c_server_to_client_event_activate_radar_detector>().vehicle_id = fixture_vehicle + 7;
    rig.apply();

    // The locator's output is set by the event itself, while a detector only has its pulse flag
    // raised and turns it into an output on its next step.
    EXPECT_TRUE(locator.output_bool_val);
    EXPECT_FALSE(other_locator.output_bool_val);
    EXPECT_FALSE(and_gate.output_bool_val);
    EXPECT_FALSE(and_gate.radar_detector_pulse);
    EXPECT_FALSE(locator.radar_detector_pulse);
    EXPECT_TRUE(detector_a.radar_detector_pulse);
    EXPECT_TRUE(detector_b.radar_detector_pulse);
    // The pulse lasts one tick.
    detector_a.step();
    // The first step turns the pulse into a true output and uses it up, so the second step gives
    // false again without another event.
    EXPECT_TRUE(detector_a.output_bool.value);
    detector_a.step();
    EXPECT_FALSE(detector_a.output_bool.value);
}
