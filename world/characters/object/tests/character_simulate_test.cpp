/*
 * Drives a character through its per-tick update in a real physics scene and checks the movement,
 * input and attachment state that comes out. The fixture owns the scene, a sea, a splash store and
 * a noise recorder, and hands them to the character through one tick context. A tick sets the
 * input bits, simulates the character, steps the physics and then copies the bodies' result back,
 * in that order. Tests that need the effect of the simulation alone call simulate themselves and
 * read the velocities before the step. The tests on seat controls, peer input and the locomotion
 * mode use a bare character without a scene.
 */
#include "definitions/c_component_definition.h"
#include "effects_audio/effects/c_water_effects.h"
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"
#include "net/messages/network_roles.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/geometry/ladder_segment.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/characters/object/c_scene_object_character.h"

#include <BulletDynamics/ConstraintSolver/btPoint2PointConstraint.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr float half_turn = std::numbers::pi_v<float>;
// The capsule's centre of a character standing on ground at height 0: the wheel hangs 0.64
// below it and has a radius of 0.19.
constexpr double standing_height = 0.83;

// Answers every query about the world with "nothing there", so that wind, zones and vehicle water
// cannot disturb a measured motion. Only the noises are kept, since they are how the tests see
// jumps and footsteps.
class recording_surroundings final : public character_surroundings
{
public:
    [[nodiscard]] bool any_tornado_active() const override { return false; }
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d&) const override { return {}; }
    [[nodiscard]] float zone_factor_at(const vx_vec3d&) const override { return 0.0f; }
    bool vehicle_water_at(const vx_vec3d&, const vx_vec3d&, character_vehicle_water&) const override
    {
        return false;
    }
    bool ground_owner(const vx_physics_scene_object&, character_ground_ids&) const override { return false; }
    void add_noise(const vx_vec3d& position, float radius) override { noises.emplace_back(position, radius); }

    // Counts noises by radius, which tells their sources apart: a jump makes one of radius 10, a
    // footstep one of radius 5. Comparing floats exactly works because both values are exactly
    // representable.
    [[nodiscard]] std::uint32_t count(float radius) const
    {
        std::uint32_t n = 0;
        for (const auto& noise : noises)
            n += noise.second == radius ? 1 : 0;
        return n;
    }

    // Grows for the whole life of the fixture, so counts are totals since the test began and not
    // since the last check.
    std::vector<std::pair<vx_vec3d, float>> noises;
};

// A still, flat sea.
class flat_sea final : public vehicle_ocean
{
public:
    explicit flat_sea(double level) : m_level(level) {}
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        return {{position.x, m_level, position.z}, {}, 0.0f};
    }

private:
    double m_level;
};

// Builds the two 64-bit input words from a list of bit numbers. The words start at zero, so a bit
// that isn't listed is released.
std::array<std::uint64_t, 2> bits_of(std::initializer_list<std::uint32_t> bits)
{
    std::array<std::uint64_t, 2> out{};
    for (const std::uint32_t b : bits)
        set_input_bit(out, b, true);
    return out;
}

// Leaves out y, so bobbing or settling on the wheel doesn't count as walking speed.
float horizontal_speed(const vx_vec3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// A character in the real physics scene over static ground (a slab whose top is at height 0,
// tilted about x by `slope` radians) or over open sea.
class CharacterTick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // init_world hands back a box, which is destroyed at once: a test stands on the ground it
        // adds itself, and the sea tests have no floor under the water.
        scene.destroy_box(scene.init_world());
        context.physics = &scene;
        context.ocean = &sea;
        context.water_effects = &splashes;
        context.surroundings = &surroundings;
    }
    // The splash handle and the character's bodies go while the scene and the splash store are
    // still there. Bodies a test makes beside the character's are the test's own to destroy.
    void TearDown() override
    {
        splash_free();
        character.destroy_physics(scene);
        scene.execute_events();
    }
    void splash_free() { character.splash_effect.reset(); }

    // The slab's top lies 1 above its centre, measured along the slab's normal. Lowering the
    // centre by 1 / cos(slope) makes the tilted top still pass through height 0 at the origin: for
    // 10 degrees the centre sits at about -1.015. A character can therefore start at the same
    // height on any slope.
    void add_ground(float slope = 0.0f)
    {
        ground = scene.create_box({0.0, -1.0, 0.0}, {60.0f, 1.0f, 60.0f}, 0.0f, 1, -1, false, false);
        vx_mat4d tilted;
        tilted.set_rotation(vx_mat3_rotation_x(slope));
        tilted.set_translation({0.0, -1.0 / std::cos(slope), 0.0});
        scene.set_transform(ground, tilted);
    }
    // A player's character of this process (its motion is computed here).
    void make_local_player(const vx_vec3d& at)
    {
        // create_physics takes no position, so the transform has to be set before it.
        character.transform.set_translation(at);
        character.is_local_player = 1;
        character.create_physics(scene, false);
    }
    // One full tick. The bits are overwritten on each call, so a call without an argument releases
    // all buttons held in the tick before.
    void tick(const std::array<std::uint64_t, 2>& bits = {})
    {
        character.input_bits = bits;
        character.simulate(context);
        scene.tick_synchronous(nullptr, 60, true);
        character.sync_after_physics(scene);
    }
    // The wheel's pivot in the capsule as the physics world has it.
    [[nodiscard]] btVector3 pivot() const
    {
        // The cast holds because the wheel hangs on a point-to-point joint. The capsule is its
        // body A, so the pivot is in capsule space and reads (0, -0.64, 0) while the character
        // stands.
        return static_cast<const btPoint2PointConstraint*>(character.ball_joint->constraint.get())
            ->getPivotInA();
    }
    void run(int ticks, const std::array<std::uint64_t, 2>& bits = {})
    {
        for (int i = 0; i < ticks; ++i)
            tick(bits);
    }

    vx_physics_scene scene;
    vx_physics_scene_object_box* ground = nullptr;
    // Far below everything, so that a test stays dry unless it sets its own sea.
    flat_sea sea{-1000.0};
    c_water_effects splashes;
    recording_surroundings surroundings;
    character_tick_context context;
    // Declared last and therefore destroyed first, while the scene, the splashes and the
    // surroundings still exist.
    c_scene_object_character character{nullptr, vx_vec3d(), 0};
};

// A round wheel on a slope would roll down if nothing held it. The character first gets 60 ticks
// to settle, so the drop onto the slope isn't counted as drift; over the next 300 ticks it may
// move less than 0.25 and the wheel may hardly turn.
TEST_F(CharacterTick, StandingStillOnASlopeTheWheelDoesNotRollAway)
{
    add_ground(10.0f * half_turn / 180.0f);
    make_local_player({0.0, standing_height + 0.05, 0.0});
    run(60);
    const vx_vec3d settled = character.transform.translation();
    run(300);
    EXPECT_EQ(character.is_grounded, 1);
    EXPECT_LT((character.transform.translation() - settled).length(), 0.25);
    EXPECT_EQ(character.animation_controller.speed_level, 0);
    EXPECT_NEAR(character.third_body->angular_velocity.x, 0.0f, 1e-3f);
}

// One way of walking with the speed and animation level it should reach. The direction has to be
// the first entry of bits, because the check of the sign of the motion reads bits[0].
struct pace_case
{
    std::string name;
    std::vector<std::uint32_t> bits;
    float speed;
    std::int32_t level;
};

TEST_F(CharacterTick, WalkingReachesTheWheelsSurfaceSpeed)
{
    add_ground();
    make_local_player({0.0, standing_height + 0.05, 0.0});
    run(30);
    // 200 x 0.13 x 0.19 at the surface of the wheel; times 1.7 sprinting, 0.2 walking slowly.
    const std::vector<pace_case> cases = {
        {"walking", {input_bit_forward}, 4.94f, 2},
        {"sprinting", {input_bit_forward, input_bit_sprint}, 8.40f, 3},
        {"walking slowly", {input_bit_forward, input_bit_walk}, 0.99f, 1},
        {"backwards, sprint refused", {input_bit_back, input_bit_sprint}, 4.94f, 2},
    };
    for (const pace_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts afresh near one end of the slab. The fastest one covers about 17 units
        // in its 120 ticks, and the backward one has about 20 units behind it before the edge at
        // -60.
        character.set_position(scene, {0.0, standing_height + 0.02, -40.0});
        run(20);
        std::array<std::uint64_t, 2> bits{};
        for (const std::uint32_t b : c.bits)
            set_input_bit(bits, b, true);
        run(120, bits);
        // The 20 percent margin keeps the paces apart: walking accepts about 3.95 to 5.93,
        // sprinting 6.72 to 10.08 and walking slowly 0.79 to 1.19. A refused sprint that took
        // effect would fall outside its range.
        EXPECT_NEAR(horizontal_speed(character.capsule_body->linear_velocity), c.speed, c.speed * 0.2f);
        EXPECT_EQ(character.animation_controller.speed_level, c.level);
        const float direction = character.capsule_body->linear_velocity.z;
        // With the look at yaw 0, forward is +z.
        EXPECT_EQ(direction > 0.0f, c.bits[0] == input_bit_forward);
        // Lets the character slow down without input before the next case moves it.
        run(60);
    }
}

TEST_F(CharacterTick, MovingBackwardsKeepsTheFacingAndPlaysTheWalkBackwards)
{
    add_ground();
    make_local_player({0.0, standing_height + 0.05, 0.0});
    run(30);
    // Walking back plays the same walk at factor -1 and does not turn the body round; forward
    // input brings the factor back to +1.
    run(90, bits_of({input_bit_back}));
    EXPECT_NEAR(character.animation_controller.playback_factor, -1.0f, 0.01f);
    // The body keeps facing away from the look (the facing points against the look forward).
    vx_vec3 f = character.facing;
    // Only the direction matters here. After normalising, z below -0.9 allows the facing to be
    // about 25 degrees off the axis.
    f.normalise();
    EXPECT_LT(f.z, -0.9f);
    run(60, bits_of({input_bit_forward}));
    EXPECT_NEAR(character.animation_controller.playback_factor, 1.0f, 0.01f);
}

TEST_F(CharacterTick, AJumpRaisesTheWheelBy5AndTheCapsuleBy10AndWaits30Ticks)
{
    add_ground();
    make_local_player({0.0, standing_height + 0.05, 0.0});
    run(60);
    ASSERT_EQ(character.is_grounded, 1);
    // Read before the jump, because both new speeds build on the wheel's: the wheel gets its own
    // plus 5 and the capsule gets the wheel's plus 10, whatever the capsule's own speed was.
    const float wheel = character.third_body->linear_velocity.y;
    character.input_bits = bits_of({input_bit_jump});
    // Simulated without a physics step, so that gravity and the joint can't change the speeds
    // before they are compared.
    character.simulate(context);
    EXPECT_FLOAT_EQ(character.third_body->linear_velocity.y, wheel + 5.0f);
    EXPECT_FLOAT_EQ(character.capsule_body->linear_velocity.y, wheel + 10.0f);
    EXPECT_EQ(character.ticks_since_jump, 0);
    EXPECT_EQ(surroundings.count(10.0f), 1u);
    // Completes the tick that was begun by hand above, so that the next call of tick starts from a
    // consistent state.
    scene.tick_synchronous(nullptr, 60, true);
    character.sync_after_physics(scene);
    // Back on the ground within 30 ticks, a second jump does nothing.
    for (int i = 0; i < 25; ++i)
    {
        // Jump stays held for 25 ticks, inside the wait of 30. A second jump would set
        // ticks_since_jump back to 0 and add another noise of radius 10.
        tick(bits_of({input_bit_jump}));
        EXPECT_GT(character.ticks_since_jump, 0);
    }
    EXPECT_EQ(surroundings.count(10.0f), 1u);
}

TEST_F(CharacterTick, InWaterWithoutInputItBrakesAndComesToRestFloating)
{
    sea = flat_sea(0.0);
    // Starts just under the surface. The ten ticks that follow give it some speed, without which
    // the comparison with the factor 0.9 would prove nothing.
    make_local_player({0.0, -0.2, 0.0});
    run(10);
    ASSERT_GT(character.submersion, 0.0f);
    const vx_vec3 before = character.capsule_body->linear_velocity;
    ASSERT_GT(before.length(), 0.0f);
    character.input_bits = {};
    // The brake is applied in simulate and scales all three axes by 0.9. It is checked before the
    // physics step, which would add gravity and other forces.
    character.simulate(context);
    const vx_vec3 after = character.capsule_body->linear_velocity;
    EXPECT_FLOAT_EQ(after.x, before.x * 0.9f);
    EXPECT_FLOAT_EQ(after.y, before.y * 0.9f);
    EXPECT_FLOAT_EQ(after.z, before.z * 0.9f);
    scene.tick_synchronous(nullptr, 60, true);
    character.sync_after_physics(scene);
    run(600);
    EXPECT_GT(character.submersion, 0.25f);
    EXPECT_LE(character.submersion, 1.0f);
    EXPECT_LT(character.capsule_body->linear_velocity.length(), 0.5f);
    // 6 is the swimming mode, also expected by the mode table test below.
    EXPECT_EQ(character.locomotion_mode(), 6);
}

TEST_F(CharacterTick, FallingIntoTheSeaSplashesOnceAndTheSplashEndsAfter60Ticks)
{
    sea = flat_sea(0.0);
    make_local_player({0.0, 4.0, 0.0});
    int wet = 0;
    // Counts ticks in the water, not ticks of the fall, because the splash begins at the first wet
    // one. The loop ends at 62 wet ticks, past the splash's 60; the limit of 400 only stops a
    // character that doesn't reach the water.
    for (int i = 0; i < 400 && wet <= 61; ++i)
    {
        tick();
        if (character.submersion > 0.0f)
        {
            ++wet;
            if (wet == 1)
            {
                EXPECT_TRUE(character.splash_effect);
            }
        }
    }
    EXPECT_EQ(wet, 62);
    // The ended splash keeps its entry in the store, marked finished, while the character has let
    // go of its handle. A second splash during these ticks would make the size 2.
    EXPECT_EQ(splashes.effects.size(), 1u);
    EXPECT_FALSE(character.splash_effect);
    EXPECT_EQ(splashes.effects.at(0)->finished, 1);
}

TEST_F(CharacterTick, ARemoteProxyStaysKinematicAndMakesFootstepsAnAiCharacterMakesNone)
{
    add_ground();
    // Created as a proxy, and is_local_player stays 0: this process doesn't compute its motion.
    character.create_physics(scene, true);
    character.set_position(scene, {0.0, standing_height - 0.02, 0.0});
    // Its player's buttons arrive as the network input sets them, and become the tick's bits.
    const std::array<std::uint64_t, 2> forward =
        bits_of({input_bit_forward, input_bit_first_seat_button + 40});
    // Splits the two words into bytes, lowest first: byte 9, for instance, takes bits 8 to 15 of
    // the second word. The high seat button checks that more than the first bytes arrive.
    for (std::uint32_t i = 0; i < character.logic_state.input.buttons.size(); ++i)
        character.logic_state.input.buttons[i] = static_cast<std::uint8_t>(forward[i / 8] >> (8 * (i % 8)));
    run(100);
    // tick wrote empty bits before each simulate, so these can only have come from the network
    // buttons.
    EXPECT_EQ(character.input_bits, forward);
    EXPECT_EQ(character.input_axes.valid, 0);
    EXPECT_EQ(character.body_mode_kinematic, 1);
    EXPECT_EQ(character.capsule_body->collision_flags, 6);
    EXPECT_EQ(character.capsule_body->angular_velocity.length_squared(), 0.0f);
    EXPECT_NEAR(character.transform.translation().y, standing_height - 0.02, 1e-9);
    EXPECT_EQ(character.is_grounded, 1);
    // A proxy isn't moved by its wheel, yet held forward input on the ground still gives
    // footsteps: three in 100 ticks.
    EXPECT_EQ(surroundings.count(5.0f), 3u);

    // Its analog values: clamped, and one that is not finite keeps the last.
    character.logic_state.input.move = {0.5f, -3.0f, 0.0f, 0.0f};
    character.logic_state.input.axes[2] = 2.0f;
    tick();
    character.logic_state.input.move[0] = std::numeric_limits<float>::quiet_NaN();
    character.logic_state.input.axes[2] = std::numeric_limits<float>::infinity();
    tick();
    // The second tick brought NaN and infinity, so x keeps the 0.5 and the extra axis keeps the
    // clamped 1 of the first. The y value of -3 is clamped to -1.
    EXPECT_EQ(character.input_axes.valid, 1);
    EXPECT_FLOAT_EQ(character.input_axes.axes.x, 0.5f);
    EXPECT_FLOAT_EQ(character.input_axes.axes.y, -1.0f);
    EXPECT_FLOAT_EQ(character.input_axes.extra_axes[2], 1.0f);

    c_scene_object_character walker{nullptr, vx_vec3d(5.0, standing_height + 0.05, 5.0), 1};
    walker.create_physics(scene, false);
    // Only the walker is simulated here, so any further footstep noise would be its own. Its bits
    // have to be set again on each pass because simulate clears the input block.
    for (int i = 0; i < 100; ++i)
    {
        walker.ai_control.ai_input.bits = bits_of({input_bit_forward});
        walker.simulate(context);
        scene.tick_synchronous(nullptr, 60, true);
        walker.sync_after_physics(scene);
    }
    // It walked, silently, and its input block was cleared after each tick.
    EXPECT_GT(walker.transform.translation().z, 6.0);
    EXPECT_EQ(surroundings.count(5.0f), 3u);
    EXPECT_EQ(walker.ai_control.ai_input.bits, (std::array<std::uint64_t, 2>{}));
    // Clearing the block puts the flags back to these values and not to zero.
    EXPECT_EQ(walker.ai_control.ai_input.flags, (std::array<std::uint8_t, 4>{1, 255, 1, 1}));
    walker.destroy_physics(scene);
}

// A player's character on another process is its player's proxy and stays where it was put; once
// its player has left it walks by itself and falls to the ground.
TEST_F(CharacterTick, APlayersCharacterWalksByItselfOnceItsPlayerLeft)
{
    // The two cases differ only in without_player, which also decides whether the physics is
    // created as a proxy. The character starts 1 above its standing height: a proxy has to stay
    // there, a walking one has to come down.
    struct left_case
    {
        const char* what;
        std::uint32_t without_player;
        bool falls;
    };
    const left_case cases[] = {
        {"played elsewhere: a proxy", 0, false},
        {"its player left", 1, true},
    };
    add_ground();
    for (const left_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        character.without_player = c.without_player;
        character.transform.set_translation({0.0, standing_height + 1.0, 0.0});
        character.create_physics(scene, c.without_player == 0);
        run(120);
        EXPECT_EQ(character.body_mode_kinematic, c.falls ? 0 : 1);
        EXPECT_EQ(character.capsule_body->collision_flags, c.falls ? 0 : 6);
        EXPECT_NEAR(character.transform.translation().y, c.falls ? standing_height : standing_height + 1.0,
                    0.02);
        // The bodies are taken down between the cases, so that the next create_physics builds them
        // anew in the other mode.
        character.destroy_physics(scene);
        scene.execute_events();
    }
}

TEST_F(CharacterTick, OnALadderTheInputClimbsAndTheClimbOutFollowsItsPath)
{
    add_ground();
    make_local_player({0.0, standing_height + 0.05, 0.0});
    run(10);
    ladder_segment ladder;
    // An empty segment is enough: apply_input is called directly here, and the climb input depends
    // on there being a ladder and on the buttons.
    character.ladder = &ladder;
    // Forward climbs: +1 sprinting (the sprint factor brings it to the limit), else 1.
    for (const bool sprint : {false, true})
    {
        std::array<std::uint64_t, 2> bits = bits_of({input_bit_forward});
        set_input_bit(bits, input_bit_sprint, sprint);
        character.input_bits = bits;
        character.apply_input(scene, &surroundings);
        EXPECT_FLOAT_EQ(character.climb_input, 1.0f);
        character.input_bits = bits_of({input_bit_back});
        character.apply_input(scene, &surroundings);
        EXPECT_FLOAT_EQ(character.climb_input, -1.0f);
    }
    // The ladder is a local of this test and the character outlives it, so the pointer mustn't
    // stay behind.
    character.ladder = nullptr;

    // The climb out moves the wheel's pivot up, forward and down to its standing place.
    character.climb_out_ticks = 100;
    // At yaw 0 the forward part of the climb out shows up in the pivot's z.
    character.look_replicated.yaw = 0.0f;
    float highest = -10.0f;
    float furthest = 0.0f;
    int steps = 0;
    while (character.climb_out_ticks > 0)
    {
        // Each call makes one step of the path and counts climb_out_ticks down, so 100 ticks give
        // 100 steps. The scene's events are run before the pivot is read from the joint.
        character.update_climb_out(scene);
        scene.execute_events();
        highest = std::max(highest, static_cast<float>(pivot().y()));
        furthest = std::max(furthest, static_cast<float>(pivot().z()));
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    // The pivot starts at -0.64, so it rises by about 1.88 at the highest point. It also has to
    // end exactly at its standing place, or the character would keep a displaced wheel.
    EXPECT_NEAR(highest, 1.24f, 0.05f);
    EXPECT_NEAR(furthest, 0.6f, 1e-4f);
    EXPECT_NEAR(pivot().x(), 0.0, 1e-5);
    EXPECT_NEAR(pivot().y(), -0.64, 1e-5);
    EXPECT_NEAR(pivot().z(), 0.0, 1e-5);
}

TEST_F(CharacterTick, ARagdollFollowWithAHeldIndexPastTheListTakesTheFirstBone)
{
    make_local_player({0.0, 10.0, 0.0});
    auto* bone = scene.create_capsule({3.0, 10.0, 4.0}, 0.1f, 0.2f, 1.0f, 1, -1, false, true, 2);
    scene.execute_events();
    character.ragdoll_bones.push_back({bone, 0, nullptr, nullptr, vx_mat3()});
    character.attach_mode = e_character_attach_mode::attach_held;
    // The list holds one bone, so both 7 and -3 are out of range. Either way the character follows
    // bone 0 at (3, 10, 4), and the list isn't read outside its bounds.
    character.held_bone_index = 7;
    character.simulate(context);
    EXPECT_NEAR(character.transform.translation().x, 3.0, 1e-9);
    EXPECT_NEAR(character.transform.translation().z, 4.0, 1e-9);
    character.held_bone_index = -3;
    character.simulate(context);
    EXPECT_NEAR(character.transform.translation().x, 3.0, 1e-9);
    // The list is emptied before its bone is destroyed, so that the character has no entry left
    // for a body that is gone.
    character.ragdoll_bones.destroy();
    scene.destroy_capsule(bone);
}

TEST_F(CharacterTick, ASeatedCharacterIsPlacedOnItsSeatOnAClientOnly)
{
    add_ground();
    make_local_player({0.0, 5.0, 0.0});
    c_component_definition definition;
    definition.seat_pose = 1;
    definition.seat_offset = {0.0f, 0.1f, 0.0f};
    c_scene_vehicle_body body;
    body.physics_object = scene.create_box({20.0, 3.0, 0.0}, {1.0f, 1.0f, 1.0f}, 0.0f, 1, -1, false, false);
    c_scene_vehicle_component_seat seat;
    seat.definition = &definition;
    seat.body = &body;
    // A voxel is 0.25 wide, so 4 voxels give the offset of 1 used in the seat point below: x = 20
    // + 1 and y = 3 + 0.1 + 0.45.
    seat.voxel_position = {4, 0, 0};
    character.seat = &seat;
    character.attach_mode = e_character_attach_mode::attach_seated;
    // Seat point: (1, 0, 0) from the body's centre plus 0.1 + 0.45 up.
    const vx_vec3d seat_point(21.0, 3.55, 0.0);
    struct role_case
    {
        bool authority;
        bool placed;
    };
    for (const role_case c : {role_case{true, false}, role_case{false, true}})
    {
        SCOPED_TRACE(c.authority ? "authority" : "client");
        // The network roles are global to the process. They are reset before each case and again
        // after the loop, so that neither the other case nor a later test inherits them.
        network_roles_reset_for_tests();
        set_network_roles(c.authority, c.authority);
        // Moves the character away from the seat, so that being on it afterwards can only come
        // from this case's simulate.
        character.set_position(scene, {0.0, 5.0, 0.0});
        character.simulate(context);
        EXPECT_EQ((character.transform.translation() - seat_point).length() < 1e-6, c.placed);
    }
    network_roles_reset_for_tests();
    // Seat, body and definition are locals of this test, while TearDown still works with the
    // character. The links are cut before they go out of scope.
    character.seat = nullptr;
    character.attach_mode = e_character_attach_mode::attach_none;
    scene.destroy_box(static_cast<vx_physics_scene_object_box*>(body.physics_object));
}

// ---- seat controls

struct seat_control_case
{
    std::string name;
    std::vector<std::uint32_t> bits;
    float trim_before;
    float trim_after;
};

// Right adds 0.005 and left takes 0.005 away, up to a limit of 1. Both together move the trim
// toward zero by 0.05 without crossing it: 0.3 becomes 0.25, while -0.02 becomes 0 and not 0.03.
TEST(CharacterSeatControls, TrimsStepAndReturnTowardZero)
{
    const std::vector<seat_control_case> cases = {
        {"up", {input_bit_right}, 0.0f, 0.005f},
        {"down", {input_bit_left}, 0.0f, -0.005f},
        {"both, large", {input_bit_left, input_bit_right}, 0.3f, 0.25f},
        {"both, small", {input_bit_left, input_bit_right}, -0.02f, 0.0f},
        {"neither", {}, 0.4f, 0.4f},
        {"up at the limit", {input_bit_right}, 1.0f, 1.0f},
    };
    for (const seat_control_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_scene_object_character character;
        c_scene_vehicle_component_seat seat;
        seat.trims[0] = c.trim_before;
        // Any value a key wouldn't produce will do: it shows that trim mode uses left and right
        // for the trim and doesn't write them to the axis.
        seat.axis_inputs[0] = 0.7f;
        std::array<std::uint64_t, 2> bits = bits_of({input_bit_trim_mode});
        for (const std::uint32_t b : c.bits)
            set_input_bit(bits, b, true);
        character.input_bits = bits;
        character.apply_seat_controls(seat);
        EXPECT_NEAR(seat.trims[0], c.trim_after, 1e-6f);
        // The axes keep their values in trim mode.
        EXPECT_FLOAT_EQ(seat.axis_inputs[0], 0.7f);
    }
}

TEST(CharacterSeatControls, AxesButtonsAndLookReachTheSeat)
{
    c_scene_object_character character;
    c_scene_vehicle_component_seat seat;
    character.input_bits = bits_of({input_bit_forward, input_bit_turn_left, input_bit_extra_button,
                                    input_bit_first_seat_button + 0, input_bit_first_seat_button + 47,
                                    input_bit_first_seat_button + 63});
    character.input_axes.valid = 1;
    character.input_axes.axes = {0.5f, -0.25f};
    character.input_axes.extra_axes = {0.3f, -2.0f, 0.9f, 0.1f, 0.2f, 0.4f, 0.0f, 0.0f};
    character.look_replicated = {half_turn / 2.0f, half_turn / 4.0f};
    character.apply_seat_controls(seat);
    // The analog value wins by magnitude: axis 1 takes 0.5, axis 2 keeps the key's 1.
    EXPECT_FLOAT_EQ(seat.axis_inputs[0], 0.5f);
    // The forward key's 1 outweighs the analog -0.25. In the same way the turn key's -1 outweighs
    // 0.3 on the next axis.
    EXPECT_FLOAT_EQ(seat.axis_inputs[1], 1.0f);
    EXPECT_FLOAT_EQ(seat.axis_inputs[2], -1.0f);
    // No key is held for this axis, so the analog -2 counts and is clamped to -1.
    EXPECT_FLOAT_EQ(seat.axis_inputs[3], -1.0f);
    EXPECT_FLOAT_EQ(seat.axis_inputs[4], 0.9f);
    EXPECT_EQ(seat.analog_input, 1);
    EXPECT_EQ(seat.trigger_input, 1);
    EXPECT_EQ(seat.hotkey_inputs[0], 1);
    EXPECT_EQ(seat.hotkey_inputs[1], 0);
    EXPECT_EQ(seat.hotkey_inputs[47], 1);
    // The look reaches the seat in whole turns, with the pitch negated: a yaw of a quarter turn
    // gives 0.25 and a pitch of an eighth gives -0.125.
    EXPECT_FLOAT_EQ(seat.look_inputs[0], 0.25f);
    EXPECT_FLOAT_EQ(seat.look_inputs[1], -0.125f);

    // The character's own embedded seat takes no look.
    character.control_seat.look_inputs = {0.0f, 0.0f};
    // The look still holds a quarter turn of yaw here, so the zero below comes from the embedded
    // seat being left out.
    character.apply_seat_controls(character.control_seat);
    EXPECT_FLOAT_EQ(character.control_seat.look_inputs[0], 0.0f);
}

TEST(CharacterInput, PeersValuesAreClampedWrappedOrKept)
{
    c_scene_object_character character;
    character.set_analog_axes({3.0f, -0.5f}, true);
    EXPECT_FLOAT_EQ(character.input_axes.axes.x, 1.0f);
    EXPECT_FLOAT_EQ(character.input_axes.axes.y, -0.5f);
    // Both values are not finite, so each component keeps what the call before left there: the
    // clamped 1 and the -0.5.
    character.set_analog_axes({std::nanf(""), INFINITY}, true);
    EXPECT_FLOAT_EQ(character.input_axes.axes.x, 1.0f);
    EXPECT_FLOAT_EQ(character.input_axes.axes.y, -0.5f);
    // Three quarters of a turn is wrapped by a full turn to minus one quarter. The pitch of 0.25
    // is within its range and is taken as it is.
    character.set_look_replicated(3.0f * half_turn / 2.0f, 0.25f);
    EXPECT_NEAR(character.look_replicated.yaw, -half_turn / 2.0f, 1e-5f);
    character.set_look_replicated(std::nanf(""), std::nanf(""));
    EXPECT_NEAR(character.look_replicated.yaw, -half_turn / 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(character.look_replicated.pitch, 0.25f);
}

TEST(CharacterLocomotion, TheModeTableTakesTheFirstMatch)
{
    c_component_definition definition;
    c_scene_vehicle_component_seat seat;
    seat.definition = &definition;
    ladder_segment ladder;
    // The set functions run inside the loop, right before the mode is read. The two seat cases
    // depend on this, as they share one definition and each writes its own seat_pose into it.
    struct mode_case
    {
        std::string name;
        std::function<void(c_scene_object_character&)> set;
        std::int32_t mode;
    };
    const std::vector<mode_case> cases = {
        {"carried", [](auto& c) { c.attach_mode = e_character_attach_mode::attach_carried; }, 7},
        {"seat kind 3",
         [&](auto& c)
         {
             definition.seat_pose = 3;
             c.seat = &seat;
             c.attach_mode = e_character_attach_mode::attach_seated;
         },
         10},
        {"seat kind 9",
         [&](auto& c)
         {
             definition.seat_pose = 9;
             c.seat = &seat;
             c.attach_mode = e_character_attach_mode::attach_seated;
         },
         0},
        {"ladder", [&](auto& c) { c.ladder = &ladder; }, 5},
        {"swimming", [](auto& c) { c.submersion = 0.3f; }, 6},
        {"parachute", [](auto& c) { c.parachute_open = 1; }, 3},
        {"falling", [](auto& c) { c.air_ticks = 31; }, 2},
        {"on the ground", [](auto& c) { c.is_grounded = 1; }, 4},
    };
    for (const mode_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_scene_object_character character;
        c.set(character);
        EXPECT_EQ(character.locomotion_mode(), c.mode);
        // The seat and the ladder are shared by all cases. They are taken from the character
        // before it is destroyed at the end of the pass.
        character.ladder = nullptr;
        character.seat = nullptr;
    }
}

// A dropped character hangs on its carrier for the drop's six ticks, then is let go: the joint
// goes, both are free of each other, and the dropped one walks and stands on the ground again.
TEST_F(CharacterTick, ADroppedCharacterIsLetGoAfterItsTicksAndStandsAgain)
{
    add_ground();
    make_local_player({0.0, standing_height + 0.05, 0.0});
    c_scene_object_character carried(nullptr, vx_vec3d(0.0, standing_height + 1.0, 0.6), 1);
    carried.create_physics(scene, false);
    // Takes the carried one out of its walking mode. The links on both sides and the joint are
    // then set by hand, which gives the state of a finished pick-up without playing one.
    carried.set_body_mode(scene, false);
    character.attach_mode = e_character_attach_mode::attach_carrying_character;
    character.carried_object = &carried;
    carried.attach_mode = e_character_attach_mode::attach_carried;
    carried.carrier = &character;
    vx_mat4d held;
    held.set_translation({0.0, 1.0, 0.6});
    character.carry_constraint =
        scene.create_constraint_fixed(character.capsule_body, carried.capsule_body, held, vx_mat4d(), 1);
    run(10);

    character.begin_drop_carried(scene, vx_vec3(0.0f, 0.0f, 1.0f));
    // run simulates only the carrier, and the carrier counts the drop. After six ticks the joint
    // still holds; the seventh removes it and clears the state of both characters.
    run(6);
    EXPECT_NE(character.carry_constraint, nullptr);
    EXPECT_EQ(carried.attach_mode, e_character_attach_mode::attach_carried);
    run(1);
    EXPECT_EQ(character.carry_constraint, nullptr);
    EXPECT_EQ(character.drop_pending, 0);
    EXPECT_EQ(character.carried_object, nullptr);
    EXPECT_EQ(character.attach_mode, e_character_attach_mode::attach_none);
    EXPECT_EQ(carried.attach_mode, e_character_attach_mode::attach_none);
    EXPECT_EQ(carried.carrier, nullptr);
    EXPECT_EQ(carried.body_mode_walking, 1);
    EXPECT_EQ(carried.capsule_body->collision_flags, 0);

    // tick handles one character only, so the loop is written out. Both are simulated before the
    // one shared physics step and both are synced after it.
    for (int i = 0; i < 180; ++i)
    {
        carried.simulate(context);
        character.simulate(context);
        scene.tick_synchronous(nullptr, 60, true);
        carried.sync_after_physics(scene);
        character.sync_after_physics(scene);
    }
    EXPECT_NEAR(carried.transform.translation().y, standing_height, 0.05);
    // Element 5 is the vertical part of the body's own up axis, so a value near 1 means that it
    // stands upright again and isn't lying where it was dropped.
    EXPECT_NEAR(carried.transform.m[5], 1.0, 1e-3);
    EXPECT_EQ(carried.is_grounded, 1);
    // TearDown looks after the fixture's character only, so this one's splash and bodies are
    // released here, while the scene still exists.
    carried.splash_effect.reset();
    carried.destroy_physics(scene);
}

} // namespace
