// AI characters in fixture seats: the inputs each type and state writes, the obstacle probes over
// the physics scene, the fire bursts and the input events to the peers.

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "game/logic/ai_character_drive_seat.h"
#include "game/logic/c_logic_scene_world.h"
#include "net/messages/server_to_client_events_130_173.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

namespace
{

// A peer that keeps the events sent to it, so a test can count them and look inside. Id 0 is the
// host, and `joined` set to false stands for a peer that is connected but still joining.
class ai_peer final : public c_scene_peer
{
public:
    explicit ai_peer(std::uint16_t id_, bool joined_ = true) : id(id_), joined(joined_) {}
    std::uint16_t peer_id() const override { return id; }
    const vx_string& name() const override { return peer_name; }
    std::optional<std::uint64_t> verified_player_id() const override { return std::nullopt; }
    bool is_connected() const override { return true; }
    bool is_host() const override { return id == 0; }
    c_object_record* character() const override { return nullptr; }
    void set_character(c_object_record*) override {}
    bool is_joined() const override { return joined; }
    bool has_update() const override { return true; }
    void append_update_event(vx_owned_ptr<c_server_to_client_event> event) override
    {
        // The peer takes ownership, so an event can still be read after the drive call that sent
        // it has returned.
        events.push_back(std::move(event));
    }
    vx_vec3d streaming_position() const override { return {}; }

    std::uint16_t id;
    bool joined;
    vx_string peer_name;
    std::vector<vx_owned_ptr<c_server_to_client_event>> events;
};

// A session with three joined peers, 0 to 2, and peer 3 still joining. Both lookups by id find
// nobody, so the peers are reached through peer_count and peer_at.
class ai_session final : public c_scene_peer_session
{
public:
    ai_session()
    {
        peers.emplace_back(0);
        peers.emplace_back(1);
        peers.emplace_back(2);
        peers.emplace_back(3, false);
    }
    c_scene_peer* find_peer(std::uint16_t) override { return nullptr; }
    c_scene_peer* find_peer_alt(std::uint16_t) override { return nullptr; }
    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    const c_scene_peer& peer_at(std::uint32_t i) const override { return peers[i]; }
    c_scene_peer& peer_at(std::uint32_t i) override { return peers[i]; }
    std::uint16_t local_peer_id() const override { return 0; }
    void set_local_character(c_object_record*) override {}

    // A deque builds its elements in place and does not move them when it grows, so references
    // from peer_at stay valid and ai_peer need not be movable.
    std::deque<ai_peer> peers;
};

// A seat whose answers are plain public fields. Tests change them between ticks to take away the
// occupant, the weapon or the vehicle.
class fixture_seat final : public c_ai_seat_view
{
public:
    ai_seat_inputs& inputs() override { return seat_inputs; }
    bool has_occupant() const override { return occupied; }
    std::optional<ai_aim_part> aim_part() const override { return part; }
    // Clearing has_vehicle hides the vehicle without losing its state, so a test can set the flag
    // again and go on with the same vehicle.
    const ai_vehicle_state* vehicle() const override { return has_vehicle ? &vehicle_state : nullptr; }

    ai_seat_inputs seat_inputs;
    bool occupied = true;
    std::optional<ai_aim_part> part;
    bool has_vehicle = true;
    ai_vehicle_state vehicle_state;
};

// Answers the lookups of the drive code from maps that each test fills. The one seat is returned
// for every attachment, whatever it refers to.
class fixture_world final : public c_ai_world
{
public:
    c_ai_seat_view* find_seat(const c_vehicle_attachment&) override { return seat; }
    bool find_character(std::int32_t id, vx_vec3d& position, vx_vec3& velocity) override
    {
        const auto found = characters.find(id);
        // An unknown id leaves both outputs as they were, so a caller has to check the result
        // before it uses them.
        if (found == characters.end())
            return false;
        position = found->second.first;
        velocity = found->second.second;
        return true;
    }
    bool find_vehicle_position(std::int32_t id, vx_vec3d& position) override
    {
        const auto found = vehicles.find(id);
        if (found == vehicles.end())
            return false;
        position = found->second;
        return true;
    }

    // Borrowed, not owned. Null stands for an attachment whose seat cannot be found.
    c_ai_seat_view* seat = nullptr;
    std::map<std::int32_t, std::pair<vx_vec3d, vx_vec3>> characters;
    std::map<std::int32_t, vx_vec3d> vehicles;
};

// The obstacle probe test compares this id with vehicle 8, so the two must stay different.
constexpr std::uint32_t own_vehicle = 7;

class AiDriveSeat : public ::testing::Test
{
protected:
    // Sets up what a seated AI needs before its seat is driven: the AI flag, character type 1, an
    // attachment, and a vehicle 10 m up that looks along +z. The tests then choose the seat type,
    // the state and the target.
    AiDriveSeat() : character(42, vx_mat4d{}, dynamic_object_type_character)
    {
        physics.init_world();
        physics.execute_events();
        world.seat = &seat;
        character.is_ai = true;
        character.char_type = 1;
        character.attach_state.vehicle_seat.is_attached = true;
        seat.vehicle_state.vehicle_id = own_vehicle;
        place_vehicle({0, 10, 0});
        // A fixed seed makes random choices, such as the escape direction of an attack, repeat
        // from run to run.
        random_seed(1);
    }

    // Keeps both transforms at the same place. A test that needs them apart must move
    // body_transform after this call, since the call overwrites it.
    void place_vehicle(const vx_vec3d& position)
    {
        seat.vehicle_state.transform.set_translation(position);
        seat.vehicle_state.body_transform.set_translation(position);
    }

    // A static box (half extents) at the position, with an optional owner tag.
    void add_box(const vx_vec3d& position, const vx_vec3& half, const vehicle_body_tag* tag = nullptr)
    {
        vx_physics_scene_object_box* box = physics.create_box(position, half, 0.0f, 0, 0, false, false);
        physics.execute_events();
        box->user_data = const_cast<vehicle_body_tag*>(tag);
    }

    // Runs one AI tick with all fixture parts. Inputs, AI state and countdown carry over to the
    // next call, so tests can follow a sequence.
    void drive(std::uint32_t flags = 0)
    {
        ai_character_drive_seat({world, &session, &physics, flags}, character);
    }

    const ai_seat_inputs& in() const { return seat.seat_inputs; }

    // Events 156 each peer received.
    std::vector<std::size_t> event_counts() const
    {
        // The counts stand in peer order, so {1, 1, 1, 0} means that peer 3 got nothing.
        std::vector<std::size_t> counts;
        for (const ai_peer& peer : session.peers)
            counts.push_back(peer.events.size());
        return counts;
    }

    vx_physics_scene physics;
    ai_session session;
    fixture_seat seat;
    fixture_world world;
    c_object_record character;
};

// ---- ship pilots

TEST_F(AiDriveSeat, ShipPilotArrivingWithin100mStopsThenHolds)
{
    // The target is 99 m straight ahead at the vehicle's own height, just inside the arrival
    // distance. The hotkey and the axis are set beforehand to show that arrival clears them.
    seat.seat_inputs.ai_type = ai_type_ship_pilot;
    character.ai.ai_state = 1;
    character.ai.ai_target_position = {0, 10, 99};
    seat.seat_inputs.hotkey_input[0] = true;
    seat.seat_inputs.axis_input[1] = 1.0f;
    drive();
    EXPECT_EQ(character.ai.ai_state, 0);
    for (float axis : in().axis_input)
        EXPECT_EQ(axis, 0.0f);
    EXPECT_FALSE(in().hotkey_input[0]);
    EXPECT_FALSE(in().hotkey_input[1]);
    EXPECT_FALSE(in().trigger_input);
    // Arrival only clears the inputs and sets state 0. Hotkey 2 comes with the next tick, the
    // first one that starts in the hold state.
    drive();
    EXPECT_FALSE(in().hotkey_input[0]);
    EXPECT_TRUE(in().hotkey_input[1]);
}

// One probe situation, with the expected values of axis 0 (a1) and axis 1 (a2).
struct ship_case
{
    const char* name;
    std::uint32_t age;
    // The obstacle's owner tag: none, another vehicle's body, the own vehicle's, a character.
    std::optional<vehicle_body_tag> tag;
    bool has_obstacle;
    float a1;
    float a2;
};

// The target lies straight ahead, so axis 0 stays at 0 and axis 1 alone shows the outcome: 1 for
// ahead, -1 for reverse. Ages 300 and 301 pin the limit, as the same box is ignored at the first
// and counts at the second.
TEST_F(AiDriveSeat, ShipPilotProbesOnlyWhenOldAndCountsOnlyForeignObstacles)
{
    // In these tags the first value is the kind of body, 1 for a vehicle and 2 for a character,
    // and the second is the vehicle id. An obstacle without a tag counts as foreign.
    const ship_case cases[] = {
        {"young vehicle never probes", 300, std::nullopt, true, 0.0f, 1.0f},
        {"old vehicle reverses at 50 m", 301, std::nullopt, true, 0.0f, -1.0f},
        {"another vehicle counts", 301, vehicle_body_tag{1, 8, 0}, true, 0.0f, -1.0f},
        {"own vehicle ignored", 301, vehicle_body_tag{1, own_vehicle, 2}, true, 0.0f, 1.0f},
        {"character ignored", 301, vehicle_body_tag{2, 0, 0}, true, 0.0f, 1.0f},
        {"open water", 301, std::nullopt, false, 0.0f, 1.0f},
    };
    for (const ship_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own physics scene, so a box from an earlier case cannot be hit by a
        // later probe.
        vx_physics_scene scene;
        scene.init_world();
        scene.execute_events();
        if (c.has_obstacle)
        {
            vx_physics_scene_object_box* box =
                scene.create_box({0, 10, 50}, {5, 5, 0.5f}, 0, 0, 0, false, false);
            scene.execute_events();
            // `c` is a reference into the cases array, so the tag pointer stays valid during the
            // drive call. A copy made inside this block would be gone by then.
            box->user_data = c.tag ? const_cast<vehicle_body_tag*>(&*c.tag) : nullptr;
        }
        // Clears what the previous case wrote, or a leftover axis value could pass for the result
        // of this one.
        seat.seat_inputs = {};
        seat.seat_inputs.ai_type = ai_type_ship_pilot;
        seat.vehicle_state.ticks_alive = c.age;
        character.ai.ai_state = 1;
        character.ai.ai_target_position = {0, 10, 1000};
        // Called directly instead of through drive() to use the scene of this case. The session is
        // null, so this also covers driving without peers to notify.
        ai_character_drive_seat({world, nullptr, &scene, 0}, character);
        EXPECT_TRUE(in().hotkey_input[0]);
        EXPECT_NEAR(in().axis_input[0], c.a1, 1e-6);
        EXPECT_NEAR(in().axis_input[1], c.a2, 1e-6);
        EXPECT_TRUE(in().direct_input);
    }
}

// A seat of type none is steered here too. The targets are 500 m ahead and 500 m to either side,
// so the error is atan(500 / 500), a quarter of pi. The test pins its size and that the sides
// mirror each other, not which side is positive.
TEST_F(AiDriveSeat, ShipPilotSteersTowardsTheTargetSide)
{
    seat.seat_inputs.ai_type = ai_type_none;
    character.ai.ai_state = 1;
    character.ai.ai_target_position = {500, 10, 500};
    drive();
    const float right = in().axis_input[0];
    character.ai.ai_target_position = {-500, 10, 500};
    drive();
    const float left = in().axis_input[0];
    EXPECT_NEAR(std::fabs(right), std::numbers::pi_v<float> / 4.0f, 1e-4);
    EXPECT_NEAR(right, -left, 1e-5);
}

// ---- the states of every type without a target

struct state_case
{
    // May lie outside the known types: 9 and -1 are expected to hold just as the pilots do.
    std::int32_t type;
    std::int32_t state;
    // Expected value of hotkey_input[1], since the hotkeys are counted from 1 in this name.
    bool hotkey_2;
};

// Every case starts with all axes at 0.5, hotkey index 10 on and the trigger pulled, so a passing
// case proves that the tick cleared them. Pilots and unknown types then switch hotkey 2 on, while
// gunners and designators leave it off.
TEST_F(AiDriveSeat, HoldAndIdleStatesOfEveryType)
{
    const state_case cases[] = {
        {ai_type_ship_pilot, 0, true},
        {ai_type_ship_pilot, 2, true},
        {ai_type_ship_pilot, 3, true},
        {ai_type_helicopter_pilot, 0, true},
        {ai_type_helicopter_pilot, 4, true},
        {ai_type_plane_pilot, 0, true},
        {ai_type_plane_pilot, 3, true},
        {9, 0, true},
        {-1, 7, true},
        {ai_type_gunner, 3, false},
        {ai_type_gunner, 9, false},
        {ai_type_designator, 3, false},
    };
    for (const state_case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " state " << c.state);
        seat.seat_inputs = {};
        seat.seat_inputs.ai_type = c.type;
        seat.seat_inputs.axis_input = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        seat.seat_inputs.hotkey_input[10] = true;
        seat.seat_inputs.trigger_input = true;
        character.ai.ai_state = c.state;
        drive();
        for (float axis : in().axis_input)
            EXPECT_EQ(axis, 0.0f);
        EXPECT_FALSE(in().hotkey_input[0]);
        EXPECT_EQ(in().hotkey_input[1], c.hotkey_2);
        EXPECT_FALSE(in().hotkey_input[10]);
        EXPECT_FALSE(in().trigger_input);
    }
}

// Axis 0 shows the full step, from 0.5 to 0.499. Axis 1 is closer to the centre than one step, so
// it must stop at 0 and not swing over to 0.0005. Axis 2 is not recentred slowly but cleared at
// once.
TEST_F(AiDriveSeat, GunnerRecentresByAtMostAThousandthPerTick)
{
    seat.seat_inputs.ai_type = ai_type_gunner;
    seat.seat_inputs.axis_input[0] = 0.5f;
    seat.seat_inputs.axis_input[1] = -0.0005f;
    seat.seat_inputs.axis_input[2] = 0.7f;
    drive();
    EXPECT_FLOAT_EQ(in().axis_input[0], 0.499f);
    EXPECT_EQ(in().axis_input[1], 0.0f);
    EXPECT_EQ(in().axis_input[2], 0.0f);
}

// ---- helicopters

TEST_F(AiDriveSeat, HelicopterTravelsAndHovers)
{
    // The target is straight ahead, so the steering axes 0 and 2 stay at 0 while axis 1 pushes
    // forward.
    seat.seat_inputs.ai_type = ai_type_helicopter_pilot;
    character.ai.ai_state = 1;
    character.ai.ai_target_position = {0, 60, 600};
    drive();
    EXPECT_TRUE(in().hotkey_input[0]);
    EXPECT_FLOAT_EQ(in().axis_input[1], 0.75f);
    EXPECT_EQ(in().axis_input[0], 0.0f);
    EXPECT_NEAR(in().axis_input[2], 0.0f, 1e-6);
    // 50 m to climb plus the forward term: past the clamp.
    EXPECT_FLOAT_EQ(in().axis_input[3], 1.0f);

    // Hovering exactly at the target: the error is the negated velocity, never NaN.
    character.ai.ai_state = 2;
    character.ai.ai_target_position = {0, 10, 0};
    // With no distance left, axes 0 and 1 are the x and z velocity times -0.2: 1 gives -0.2 and -2
    // gives 0.4. Scaling a zero offset to unit length would divide by zero here.
    seat.vehicle_state.linear_velocity = {1, 0, -2};
    drive();
    EXPECT_FLOAT_EQ(in().axis_input[0], -0.2f);
    EXPECT_FLOAT_EQ(in().axis_input[1], 0.4f);
    EXPECT_EQ(in().axis_input[2], 0.0f);
    EXPECT_EQ(in().axis_input[3], 0.0f);
}

// Walks one attack through its phases by moving the vehicle between ticks: 0 runs out, 1 comes
// back, 2 is the firing run, and a pull-out leads back to 0. Each step builds on the phase left by
// the one before, so the order matters.
TEST_F(AiDriveSeat, HelicopterAttackRunsItsPhases)
{
    seat.seat_inputs.ai_type = ai_type_helicopter_pilot;
    character.ai.ai_state = 3;
    character.ai.ai_target_position = {0, 0, 100};
    place_vehicle({0, 200, 0});
    drive();
    // Run-out: a unit direction, still near the target.
    EXPECT_EQ(character.ai.ai_attack_phase, 0);
    const vx_vec2 escape = character.ai.ai_escape_direction;
    EXPECT_NEAR(std::hypot(escape.x, escape.y), 1.0f, 1e-5);
    // Within a half turn of the forward direction (+z).
    EXPECT_GE(escape.y, -1e-5f);
    // A second tick in the run-out must keep the direction already picked. A new pick each tick
    // would make the helicopter wander instead of gaining distance.
    drive();
    EXPECT_EQ(character.ai.ai_escape_direction.x, escape.x);

    // Now 1100 m past the target, far enough to end the run-out. The escape direction goes back to
    // zero along with the phase change.
    place_vehicle({0, 200, 1200});
    drive();
    EXPECT_EQ(character.ai.ai_attack_phase, 1);
    EXPECT_EQ(character.ai.ai_escape_direction.x, 0.0f);
    EXPECT_EQ(character.ai.ai_escape_direction.y, 0.0f);

    // On the way back, 450 m from the target along the ground, the firing run begins.
    place_vehicle({0, 200, 550});
    drive();
    EXPECT_EQ(character.ai.ai_attack_phase, 2);

    // Facing the target in phase 2: fire.
    place_vehicle({0, 0, -200});
    // The vehicle transform is level with the target and looks straight at it, which allows
    // firing. The body transform alone is raised to 300 m, so the height check does not break off
    // the run.
    seat.vehicle_state.body_transform.set_translation({0, 300, -200});
    drive();
    EXPECT_EQ(character.ai.ai_attack_phase, 2);
    EXPECT_TRUE(in().trigger_input);

    // Too low and sinking: pull out.
    seat.vehicle_state.body_transform.set_translation({0, 60, -200});
    // The vehicle transform still points at the target, so the released trigger comes from the
    // pull-out and not from a lost aim.
    seat.vehicle_state.linear_velocity = {0, -1, 0};
    drive();
    EXPECT_EQ(character.ai.ai_attack_phase, 0);
    EXPECT_FALSE(in().trigger_input);
}

// ---- planes

TEST_F(AiDriveSeat, PlaneFliesLevelTowardsItsTargetAndCruises)
{
    seat.seat_inputs.ai_type = ai_type_plane_pilot;
    character.ai.ai_state = 1;
    character.ai.ai_target_position = {0, 10, 2000};
    // The speed lies along the forward axis and the target is level and dead ahead. That leaves
    // the three steering axes at 0, and axis 3 alone carries a value.
    seat.vehicle_state.linear_velocity = {0, 0, 60};
    drive();
    EXPECT_TRUE(in().hotkey_input[0]);
    EXPECT_NEAR(in().axis_input[0], 0.0f, 1e-6);
    EXPECT_NEAR(in().axis_input[1], 0.0f, 1e-6);
    EXPECT_NEAR(in().axis_input[2], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(in().axis_input[3], 0.5f);
    // 100 m to climb: nose up by 0.4 rad.
    character.ai.ai_target_position = {0, 500, 2000};
    drive();
    EXPECT_FLOAT_EQ(in().axis_input[1], -0.4f);
    // A body axis a hair past vertical stays a number.
    seat.vehicle_state.body_transform.column(2)[1] = 1.0000001;
    drive();
    EXPECT_TRUE(std::isfinite(in().axis_input[1]));
}

// Starts directly in phase 2, the firing run, with the target 800 m ahead at the same height.
// Moving the target 100 m aside puts it atan(100 / 800), about 0.124 rad, off the nose: too far to
// fire, so axis 2 starts to correct.
TEST_F(AiDriveSeat, PlaneAttackFiresOnlyWhenAlignedInItsRun)
{
    seat.seat_inputs.ai_type = ai_type_plane_pilot;
    character.ai.ai_state = 2;
    character.ai.ai_attack_phase = 2;
    place_vehicle({0, 600, 0});
    character.ai.ai_target_position = {0, 600, 800};
    drive();
    EXPECT_TRUE(in().trigger_input);
    EXPECT_EQ(in().axis_input[0], 0.0f);
    character.ai.ai_target_position = {100, 600, 800};
    drive();
    EXPECT_FALSE(in().trigger_input);
    EXPECT_NE(in().axis_input[2], 0.0f);
}

// ---- gunners and designators

class AiGunner : public AiDriveSeat
{
protected:
    AiGunner()
    {
        seat.seat_inputs.ai_type = ai_type_gunner;
        character.ai.ai_state = 1;
        // The weapon's aim axis (column 1) looks along +z from (0, 10, 0).
        ai_aim_part weapon;
        weapon.world_transform.column(1)[1] = 0.0;
        weapon.world_transform.column(1)[2] = 1.0;
        // Column 2 has to turn along with column 1, or the axes would no longer be at right
        // angles. The x axis crossed with +z gives -y, so the frame also stays right-handed.
        weapon.world_transform.column(2)[1] = -1.0;
        weapon.world_transform.column(2)[2] = 0.0;
        weapon.world_transform.set_translation({0, 10, 0});
        // Kind 6 reaches 300 m, as the range test below pins. The gunner tests place their targets
        // at 200 m to be inside and at 400 m to be outside.
        weapon.weapon_kind = 6;
        seat.part = weapon;
    }

    // Ticks with the trigger set over n ticks, and the longest run of them.
    std::pair<int, int> fire_over(int ticks)
    {
        int fired = 0;
        int run = 0;
        int longest = 0;
        for (int i = 0; i < ticks; ++i)
        {
            drive();
            run = in().trigger_input ? run + 1 : 0;
            fired += in().trigger_input ? 1 : 0;
            longest = std::max(longest, run);
        }
        return {fired, longest};
    }
};

// 600 ticks hold two cycles of 300 with 60 firing ticks each, which gives 120 in total. A longest
// run of 60 shows that the two bursts do not join up.
TEST_F(AiGunner, FiresInBurstsOf60In300OnBothTargetPaths)
{
    world.characters[9] = {{0, 10, 200}, {}};
    character.ai.set_target_character(9);
    EXPECT_EQ(fire_over(600), std::make_pair(120, 60));

    world.vehicles[3] = {0, 10, 200};
    character.ai.set_target_vehicle(3);
    // The first run leaves its own countdown behind. Resetting it lets the vehicle run begin its
    // cycle afresh, so both paths can be held to the same numbers.
    character.ai.ai_fire_countdown = 0;
    EXPECT_EQ(fire_over(600), std::make_pair(120, 60));
}

// The target is about 401 m away, past the 300 m of this weapon, and 30 m to the side. Axis 0 must
// still turn towards it, so being out of range blocks the trigger but not the aiming.
TEST_F(AiGunner, OutOfRangeAimsButNeverFires)
{
    world.characters[9] = {{30, 10, 400}, {}};
    character.ai.set_target_character(9);
    const auto [fired, longest] = fire_over(600);
    EXPECT_EQ(fired, 0);
    EXPECT_GT(in().axis_input[0], 0.0f);
}

TEST_F(AiGunner, WithoutWeaponOrKnownTargetNothingMoves)
{
    world.characters[9] = {{0, 10, 200}, {}};
    // A leftover value shows that these ticks reset the axis to exactly 0. Recentring by one step
    // would leave 0.299.
    seat.seat_inputs.axis_input[0] = 0.3f;
    // Targets that find nobody.
    character.ai.set_target_character(10);
    drive();
    EXPECT_EQ(in().axis_input[0], 0.0f);
    EXPECT_FALSE(in().trigger_input);
    character.ai.set_target_vehicle(11);
    drive();
    EXPECT_FALSE(in().trigger_input);
    // No weapon.
    character.ai.set_target_character(9);
    seat.part.reset();
    seat.seat_inputs.axis_input[0] = 0.3f;
    drive();
    EXPECT_EQ(in().axis_input[0], 0.0f);
    EXPECT_FALSE(in().trigger_input);
}

// An axis builds on its previous value, and NaN survives every addition. Unless it is replaced,
// one bad value would stay in the axis for all later ticks.
TEST_F(AiGunner, ANonFiniteAxisIsWrittenAsZero)
{
    world.characters[9] = {{0, 10, 200}, {}};
    character.ai.set_target_character(9);
    seat.seat_inputs.axis_input[0] = std::nanf("");
    drive();
    EXPECT_EQ(in().axis_input[0], 0.0f);
}

TEST_F(AiGunner, DesignatorTakesTheVehicleOverTheCharacterWithAFinerTolerance)
{
    seat.seat_inputs.ai_type = ai_type_designator;
    world.characters[9] = {{200, 10, 200}, {}};
    world.vehicles[3] = {0, 10, 200};
    // The ids are written directly because each target setter clears the other one, and this test
    // needs both at once. The character stands 45 degrees to the side, so an axis 0 near zero
    // proves that the vehicle was chosen.
    character.ai.ai_target_character_id = 9;
    character.ai.ai_target_vehicle_id = 3;
    drive();
    EXPECT_TRUE(in().trigger_input);
    EXPECT_NEAR(in().axis_input[0], 0.0f, 1e-6);
    // 0.05 rad off: a gunner would fire, a designator does not.
    world.vehicles[3] = {200 * std::tan(0.05), 10, 200};
    drive();
    EXPECT_FALSE(in().trigger_input);
    // The countdown is still 0 after both ticks, so a designator does not use the burst cycle of
    // the gunners.
    EXPECT_EQ(character.ai.ai_fire_countdown, 0);
}

// ---- events

TEST_F(AiDriveSeat, OnlyButtonChangesSendOneEventToEveryJoinedPeer)
{
    // A ship pilot in state 0 wants the same inputs each tick: hotkey 2 on and all else off.
    // Whatever a step changes beforehand is therefore undone by its tick, and an event tells
    // whether that change counted.
    seat.seat_inputs.ai_type = ai_type_ship_pilot;
    character.ai.ai_state = 0;
    drive();
    // Hotkey 2 went on: peers 0, 1 and 2, not the peer still joining.
    EXPECT_EQ(event_counts(), (std::vector<std::size_t>{1, 1, 1, 0}));
    drive();
    EXPECT_EQ(event_counts(), (std::vector<std::size_t>{1, 1, 1, 0}));
    // Axes alone send nothing.
    seat.seat_inputs.axis_input[2] = 0.4f;
    drive();
    EXPECT_EQ(event_counts(), (std::vector<std::size_t>{1, 1, 1, 0}));
    // The trigger alone sends one.
    seat.seat_inputs.trigger_input = true;
    drive();
    EXPECT_EQ(event_counts(), (std::vector<std::size_t>{2, 2, 2, 0}));
    const auto& event =
        static_cast<const c_server_to_client_event_set_input_ai&>(*session.peers[0].events.back());
    EXPECT_EQ(event.type_id, 156u);
    // The id given to the character in the fixture's constructor.
    EXPECT_EQ(event.object_id, 42u);
    EXPECT_FALSE(event.buttons.values[0]);
    EXPECT_TRUE(event.buttons.values[1]);
    EXPECT_FALSE(event.buttons.values[48]);
}

// ---- preconditions

TEST_F(AiDriveSeat, WithoutPilotSeatOrVehicleOnlyTheCountdownAndDebugLinesChange)
{
    seat.seat_inputs.ai_type = ai_type_ship_pilot;
    seat.seat_inputs.axis_input[0] = 0.5f;
    // A hold tick would set axis 0 to zero, so a value still at 0.5 shows that the seat was not
    // driven at all.
    const auto untouched = [&] { return in().axis_input[0] == 0.5f && !in().direct_input; };
    character.ai.ai_fire_countdown = 5;
    // An old line, put in to show that a tick removes the lines of earlier ticks even when it
    // draws none itself.
    character.ai_debug_lines.push_back({});

    character.char_type = 0;
    drive();
    EXPECT_TRUE(untouched());
    EXPECT_EQ(character.ai.ai_fire_countdown, 4);
    EXPECT_TRUE(character.ai_debug_lines.empty());
    character.char_type = 1;

    seat.occupied = false;
    drive();
    EXPECT_TRUE(untouched());
    seat.occupied = true;

    seat.has_vehicle = false;
    drive();
    EXPECT_TRUE(untouched());
    seat.has_vehicle = true;

    world.seat = nullptr;
    drive();
    EXPECT_TRUE(untouched());
    EXPECT_EQ(character.ai.ai_fire_countdown, 1);
    EXPECT_EQ(event_counts(), (std::vector<std::size_t>{0, 0, 0, 0}));
}

// At an age of 400 ticks the probes run in both calls, so the view flag alone decides whether
// lines appear. With the vehicle at (0, 10, 0), the first line ends 100 m ahead and the second at
// height 0, 10 m below.
TEST_F(AiDriveSeat, ProbesDrawDebugLinesOnlyInTheCharactersView)
{
    seat.seat_inputs.ai_type = ai_type_ship_pilot;
    seat.vehicle_state.ticks_alive = 400;
    character.ai.ai_state = 1;
    character.ai.ai_target_position = {0, 10, 1000};
    drive();
    EXPECT_TRUE(character.ai_debug_lines.empty());
    drive(ai_debug_view_characters);
    // An assertion, not an expectation, because the accesses below need both lines to exist.
    ASSERT_EQ(character.ai_debug_lines.size(), 2u);
    EXPECT_EQ(character.ai_debug_lines.at(0).colour, 0xffffffffu);
    EXPECT_NEAR(character.ai_debug_lines.at(0).to.z, 100.0, 1e-9);
    EXPECT_NEAR(character.ai_debug_lines.at(1).to.y, 0.0, 1e-9);
}

// ---- the helpers

TEST(AiHeadingError, SignsAndDegenerateInputs)
{
    const vx_mat4d at_origin;
    const float pi = std::numbers::pi_v<float>;
    EXPECT_NEAR(ai_heading_error(at_origin, {0, 0, 10}), 0.0f, 1e-6);
    // Straight behind, pi and -pi are the same heading and the sign can hang on a signed zero, so
    // only the size is compared.
    EXPECT_NEAR(std::fabs(ai_heading_error(at_origin, {0, 0, -10})), pi, 1e-5);
    EXPECT_NEAR(ai_heading_error(at_origin, {10, 0, 0}), -ai_heading_error(at_origin, {-10, 0, 0}), 1e-6);
    // Height does not turn the bow.
    EXPECT_NEAR(ai_heading_error(at_origin, {0, 500, 10}), 0.0f, 1e-6);
    EXPECT_NEAR(ai_heading_error(at_origin, {10, -300, 10}), ai_heading_error(at_origin, {10, 0, 10}), 1e-6);
    // A zero offset counts as (1, 0); a zero forward as (0, 0): both finite.
    EXPECT_NEAR(std::fabs(ai_heading_error(at_origin, {0, 0, 0})), pi / 2.0f, 1e-5);
    vx_mat4d flat;
    // Takes away the one non-zero part of the forward axis, which leaves no horizontal direction
    // to measure from.
    flat.column(2)[2] = 0.0;
    EXPECT_TRUE(std::isfinite(ai_heading_error(flat, {3, 0, 4})));
    EXPECT_TRUE(std::isfinite(ai_heading_error(at_origin, {std::nan(""), 0, 4})));
}

struct range_case
{
    std::int32_t kind;
    float range;
};

// Each range is tested 1 m inside and exactly at the limit, which pins the limit itself as out of
// range. Kinds 0, 15 and -3 lie outside 6 to 14 and fall back to 500.
TEST(AiWeaponLeadAndRange, RangeByWeaponKindAndLead)
{
    const range_case cases[] = {{6, 300},   {7, 500},    {8, 800},    {9, 2000}, {10, 1000}, {11, 1000},
                                {12, 5000}, {13, 10000}, {14, 20000}, {0, 500},  {15, 500},  {-3, 500}};
    for (const range_case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        vx_vec3d aim;
        EXPECT_TRUE(ai_weapon_lead_and_range({}, {0, 0, c.range - 1.0}, {}, c.kind, 500.0f, aim));
        EXPECT_FALSE(ai_weapon_lead_and_range({}, {0, 0, c.range}, {}, c.kind, 500.0f, aim));
    }
    vx_vec3d aim;
    // 250 m at a speed of 500 take 0.5 s, in which a target moving at 10 along x gets 5 m further.
    // That is the expected aim.x, while z has no velocity and stays at 250.
    ASSERT_TRUE(ai_weapon_lead_and_range({0, 0, 0}, {0, 0, 250}, {10, 0, 0}, 8, 500.0f, aim));
    EXPECT_DOUBLE_EQ(aim.x, 5.0);
    EXPECT_NEAR(aim.y, -0.9, 1e-9);
    EXPECT_DOUBLE_EQ(aim.z, 250.0);
}

// An id of -1 means no target. Setting a position takes the translation of the matrix and leaves
// the vehicle target alone, so the last check still finds 5.
TEST(AiTargets, TheVehicleAndCharacterSettersClearEachOther)
{
    c_ai_navigation_state ai;
    ai.set_target_vehicle(4);
    EXPECT_EQ(ai.ai_target_vehicle_id, 4);
    EXPECT_EQ(ai.ai_target_character_id, -1);
    ai.set_target_character(8);
    EXPECT_EQ(ai.ai_target_character_id, 8);
    EXPECT_EQ(ai.ai_target_vehicle_id, -1);
    ai.set_target_vehicle(5);
    EXPECT_EQ(ai.ai_target_character_id, -1);
    vx_mat4d at;
    at.set_translation({1, 2, 3});
    ai.set_target_position(at);
    EXPECT_EQ(ai.ai_target_position, (vx_vec3d{1, 2, 3}));
    EXPECT_EQ(ai.ai_target_vehicle_id, 5);
}

// ---- the running world: no seats yet

TEST(AiSceneWorld, SeatedAiCharactersCostOnlyTheirCountdownWhileNoSeatExists)
{
    c_scene scene{c_scene::without_workers};
    scene.physics.init_world();
    scene.physics.execute_events();
    c_logic_scene_world world{scene, nullptr};
    c_object_record& record = scene.objects.create_character_record({});
    // The record and its live object refer to each other. The object is in place before the record
    // is added to the live ones.
    record.live_object = vx_make_owned<c_scene_object_character>(&record, vx_vec3d(), record.char_type);
    scene.objects.add_live(record);
    record.is_ai = true;
    record.attach_state.vehicle_seat.is_attached = true;
    record.attach_state.vehicle_seat.vehicle_id = 3;
    record.ai.ai_fire_countdown = 5;
    world.update_object_records(false);
    EXPECT_EQ(record.ai.ai_fire_countdown, 5);
    world.update_object_records(true);
    EXPECT_EQ(record.ai.ai_fire_countdown, 4);
    // Once the character is detached, even an update that would count leaves the value at 4.
    record.attach_state.vehicle_seat.is_attached = false;
    world.update_object_records(true);
    EXPECT_EQ(record.ai.ai_fire_countdown, 4);
}

} // namespace
