// Handle pulls and held objects over a fake world that records every impulse and event.

#include "engine/core/math/vx_vec.h"
#include "game/logic/handle_forces.h"

#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "game/logic/scene_held_things_world.h"

#include "net/messages/server_to_client_events_41_86.h"
#include "world/characters/object/c_scene_object_character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Checks how one update turns a held handle or object into impulses, spins, drops, hand releases
// and network events. Tests place a handle or object relative to the character's hand point, run a
// single update through the fixture, then read the lists the fake world filled. Those lists keep
// call order, and some checks rely on it. Nothing clears them, so cases that must not mix build a
// new fixture. The effective mass test stands apart and works on physics bodies and joints
// directly.
struct recorded_impulse
{
    vx_vec3 impulse;
    vx_vec3 point;
    float limit = 0.0f;
    // Stays empty for character and vehicle impulses, whose calls carry no divisor; object
    // impulses store whatever the caller passed.
    std::optional<float> divisor;
};

class fake_held_world final : public held_things_world
{
public:
    std::optional<held_movable> held_object(c_scene_object_character&) override { return movable; }
    void drop_held_object(c_scene_object_character&) override { ++drops; }
    std::optional<held_handle> held_handle_of(c_scene_object_character&, std::uint32_t hand) override
    {
        // Only hand 0 can hold the handle, so one update gives at most one handle's worth of pulls
        // and the tests can expect exact counts.
        return hand == 0 ? handle : std::nullopt;
    }
    void release_hand(c_scene_object_character&, std::uint32_t hand) override { released.push_back(hand); }
    void impulse_character(c_scene_object_character&, const vx_vec3& impulse, const vx_vec3& point,
                           float limit) override
    {
        on_character.push_back({impulse, point, limit, std::nullopt});
    }
    void impulse_object(const held_movable&, const vx_vec3& impulse, const vx_vec3& point, float limit,
                        std::optional<float> divisor) override
    {
        on_object.push_back({impulse, point, limit, divisor});
    }
    void set_object_spin(const held_movable&, const vx_vec3& angular_velocity) override
    {
        spins.push_back(angular_velocity);
    }
    void impulse_vehicle_body(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3& impulse,
                              const vx_vec3& point, float limit) override
    {
        // These are the ids handle_at() gives its handle, so an impulse sent to another vehicle or
        // body fails here, inside the update.
        EXPECT_EQ(vehicle_id, 5u);
        EXPECT_EQ(body_index, 1u);
        on_vehicle.push_back({impulse, point, limit, std::nullopt});
    }
    // Two peers, but the tests expect one event per vehicle impulse, addressed to peer 1: peer 0
    // must be skipped.
    std::uint32_t peer_count() override { return 2; }
    std::uint16_t peer_id(std::uint32_t index) override { return static_cast<std::uint16_t>(index); }
    void send(std::uint32_t index, vx_owned_ptr<c_server_to_client_event> event) override
    {
        // A failed ASSERT returns from this function, so the downcast below runs only on an event
        // with the matching type id. The fields are copied out because the event is owned by this
        // call and is gone once it ends.
        ASSERT_EQ(event->type_id, 49u);
        auto* force = static_cast<c_server_to_client_event_handle_force*>(event.get());
        events.push_back({static_cast<std::uint16_t>(index), force->vehicle_id, force->body_index,
                          force->impulse, force->point});
    }

    struct sent_force
    {
        std::uint16_t peer;
        std::uint32_t vehicle_id;
        std::uint32_t body_index;
        vx_vec3 impulse;
        vx_vec3 point;
    };

    // Both start empty: a test fills only the one it needs, and the other path has nothing to act
    // on.
    std::optional<held_movable> movable;
    std::optional<held_handle> handle;
    std::uint32_t drops = 0;
    std::vector<std::uint32_t> released;
    std::vector<recorded_impulse> on_character;
    std::vector<recorded_impulse> on_object;
    std::vector<recorded_impulse> on_vehicle;
    std::vector<vx_vec3> spins;
    std::vector<sent_force> events;
};

// A character at the origin: its hand point is 1.1 m up.
struct hold_fixture
{
    // Taken once from the default character. A test that moved the character afterwards would have
    // to refresh it, or offsets would be measured from the old hand point.
    hold_fixture() { hand = character_hand_point(character); }

    // A handle at `offset` from the hand on a body 2 m beside it.
    void handle_at(const vx_vec3d& offset, float effective_mass = 50.0f)
    {
        held_handle h;
        h.vehicle_id = 5;
        h.body_index = 1;
        h.point = hand + offset;
        // With the body 2 m further along x, the handle lies at x = -2 relative to the body, which
        // is the point a vehicle impulse must carry.
        h.body_transform.set_translation(hand + offset + vx_vec3d(2.0, 0.0, 0.0));
        h.effective_mass = effective_mass;
        world.handle = h;
    }
    void pull(bool firm = false, bool authority = true)
    {
        // Index 0 matches the only hand that can hold something in the fake world.
        character.logic_state.hold_grips[0] = firm;
        character_update_held_things(world, character, authority);
    }

    c_scene_object_character character;
    vx_vec3d hand;
    fake_held_world world;
};

float horizontal(const vx_vec3& v)
{
    // Leaves out y because the vertical pull has a different strength and would distort the
    // comparison.
    return std::hypot(v.x, v.z);
}

TEST(HandleForces, TheHandSpringFollowsItsBandAndStrength)
{
    struct band_case
    {
        const char* name;
        vx_vec3d offset;
        float effective_mass;
        bool firm;
        // Expected horizontal force on the character; negative: the hand lets go.
        float horizontal_force;
    };
    // The loose spring grows with the square of its place in the band from 0.5 m to 2 m: at 1.25 m
    // that is (1.25 - 0.5) / 1.5 = 0.5, squared 0.25, so 200 becomes 50. The forces named in the
    // last two cases reach the character as a quarter: 44 gives 11 and 800 gives 200.
    const band_case cases[] = {
        {"3.4 m keeps pulling", {3.4, 0.0, 0.0}, 50.0f, false, 200.0f},
        {"3.6 m lets go", {3.6, 0.0, 0.0}, 50.0f, false, -1.0f},
        {"below 0.5 m no pull", {0.4, 0.0, 0.0}, 50.0f, false, 0.0f},
        {"at 2 m the spring is full", {2.0, 0.0, 0.0}, 50.0f, false, 200.0f},
        {"halfway through the band a quarter", {1.25, 0.0, 0.0}, 50.0f, false, 50.0f},
        {"firm grip: full at 0.8 m", {0.0, 0.4, 1.0 + 0.8}, 50.0f, true, 200.0f},
        {"mass 1 pulls with 44", {2.5, 0.0, 0.0}, 1.0f, false, 11.0f},
        {"mass 50 is capped at 800", {2.5, 0.0, 0.0}, 50.0f, false, 200.0f},
    };
    for (const band_case& c : cases)
    {
        hold_fixture f;
        f.handle_at(c.offset, c.effective_mass);
        f.pull(c.firm);
        if (c.horizontal_force < 0.0f)
        {
            EXPECT_EQ(f.world.released, std::vector<std::uint32_t>{0}) << c.name;
            EXPECT_TRUE(f.world.on_character.empty()) << c.name;
            continue;
        }
        EXPECT_TRUE(f.world.released.empty()) << c.name;
        if (c.horizontal_force == 0.0f)
        {
            // A zero force queues nothing on the physics side; here it is one zero impulse or none.
            for (const recorded_impulse& i : f.world.on_character)
                EXPECT_FLOAT_EQ(i.impulse.length(), 0.0f) << c.name;
            continue;
        }
        ASSERT_EQ(f.world.on_character.size(), 1u) << c.name;
        const recorded_impulse& pull = f.world.on_character.front();
        EXPECT_NEAR(horizontal(pull.impulse), c.horizontal_force, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ(pull.limit, 100.0f);
        EXPECT_EQ(pull.point, vx_vec3());
    }
}

TEST(HandleForces, TheVerticalPullIsEightTimesTheHorizontal)
{
    hold_fixture up;
    up.handle_at({0.0, 2.5, 0.0});
    up.pull();
    hold_fixture side;
    side.handle_at({2.5, 0.0, 0.0});
    side.pull();
    ASSERT_EQ(up.world.on_character.size(), 1u);
    ASSERT_EQ(side.world.on_character.size(), 1u);
    // Both handles are 2.5 m away with the same mass and a loose grip, so the axis is the only
    // difference: about 200 sideways against 1600 upwards.
    EXPECT_NEAR(up.world.on_character.front().impulse.y, 8.0f * side.world.on_character.front().impulse.x,
                1e-3f);
}

TEST(HandleForces, TheAuthorityPullsTheVehicleBackAndTellsEveryRemotePeer)
{
    hold_fixture f;
    f.handle_at({2.5, 0.0, 0.0});
    f.pull(false, true);
    ASSERT_EQ(f.world.on_vehicle.size(), 1u);
    const recorded_impulse& back = f.world.on_vehicle.front();
    EXPECT_FLOAT_EQ(back.limit, 150.0f);
    // The vehicle takes the full opposite of the character's impulse, under a higher limit of 150
    // instead of 100.
    EXPECT_EQ(back.impulse, -f.world.on_character.front().impulse);
    // At the handle's offset from the body's position.
    EXPECT_NEAR(back.point.x, -2.0f, 1e-6f);
    ASSERT_EQ(f.world.events.size(), 1u);
    EXPECT_EQ(f.world.events.front().peer, 1);
    EXPECT_EQ(f.world.events.front().vehicle_id, 5u);
    EXPECT_EQ(f.world.events.front().body_index, 1u);
    EXPECT_EQ(f.world.events.front().impulse, back.impulse);
    EXPECT_EQ(f.world.events.front().point, back.point);

    // A firm grip turns the body too: two alignment impulses, each also an event.
    hold_fixture firm;
    firm.handle_at({0.0, 0.4, 1.5});
    firm.pull(true, true);
    // One pull plus the two alignments makes three, and with a single remote peer the event count
    // is the same.
    EXPECT_EQ(firm.world.on_vehicle.size(), 3u);
    EXPECT_EQ(firm.world.events.size(), 3u);
}

TEST(HandleForces, AClientIsPulledButTouchesNoVehicle)
{
    hold_fixture f;
    f.handle_at({2.5, 0.0, 0.0});
    // The grip is firm on purpose: without authority the alignment impulses must be missing too,
    // not just the pull on the vehicle.
    f.pull(true, false);
    EXPECT_EQ(f.world.on_character.size(), 1u);
    EXPECT_TRUE(f.world.on_vehicle.empty());
    EXPECT_TRUE(f.world.events.empty());
}

TEST(HandleForces, AHandExactlyAtItsTargetGivesNoImpulse)
{
    // With a firm grip the target is 1 m ahead and 0.4 m up; a handle there gives e = 0, B = 0.
    hold_fixture f;
    // 0.4f widened to double is about 0.400000006. A plain 0.4 would leave the handle a few
    // nanometres off the target, and the zero distance would no longer be tested.
    f.handle_at({0.0, static_cast<double>(0.4f), 1.0});
    f.pull(true, true);
    EXPECT_TRUE(f.world.on_character.empty());
    // Passes with no impulses as well; what it rules out is a NaN or infinity from giving a
    // zero-length offset a direction.
    for (const recorded_impulse& i : f.world.on_vehicle)
        EXPECT_TRUE(vx_vec3_is_finite(i.impulse));
    // A mass that is not a number gives nothing at all.
    hold_fixture g;
    // The distance alone would give a full pull, so the empty lists can only come from the mass.
    g.handle_at({2.5, 0.0, 0.0}, std::nanf(""));
    g.pull(false, true);
    EXPECT_TRUE(g.world.on_character.empty());
    EXPECT_TRUE(g.world.on_vehicle.empty());
}

TEST(HandleForces, ADrillRodIsPulledButNotTurned)
{
    // Kind 12 is the contrast: the same setup, but it does get the two alignment impulses.
    for (const std::int32_t kind : {static_cast<std::int32_t>(movable_object_type_drill_rod), 12})
    {
        hold_fixture f;
        held_movable m;
        m.kind = kind;
        m.mass_value = 10.0f;
        m.transform.set_translation(f.hand + vx_vec3d(0.0, 0.0, 3.0));
        m.angular_velocity = {0.0f, 1.0f, 0.0f};
        f.world.movable = m;
        f.pull();
        std::uint32_t alignments = 0;
        std::uint32_t pulls = 0;
        for (const recorded_impulse& i : f.world.on_object)
        {
            // The records don't say what an impulse was for, so the limit tells them apart: 20 for
            // an alignment, 100 for the pull.
            alignments += i.limit == 20.0f ? 1 : 0;
            pulls += i.limit == 100.0f ? 1 : 0;
            if (i.limit == 20.0f)
            {
                EXPECT_EQ(i.divisor, 10.0f);
            }
        }
        EXPECT_EQ(alignments, kind == movable_object_type_drill_rod ? 0u : 2u);
        EXPECT_EQ(pulls, 1u);
        // The reaction on the character is a quarter of the pull, opposite.
        ASSERT_EQ(f.world.on_character.size(), 1u);
        // Relies on the pull being the last object impulse, after any alignments.
        const recorded_impulse& pull = f.world.on_object.back();
        EXPECT_NEAR(f.world.on_character.front().impulse.z, -0.25f * pull.impulse.z, 1e-4f);
        ASSERT_EQ(f.world.spins.size(), 1u);
        // The spin of 1 about y is scaled by 0.98 once per update, for the drill rod as well.
        EXPECT_FLOAT_EQ(f.world.spins.front().y, 0.98f);
    }
    // More than 5 m away the object is dropped.
    hold_fixture far;
    held_movable m;
    m.mass_value = 10.0f;
    m.transform.set_translation(far.hand + vx_vec3d(0.0, 0.0, 5.1));
    far.world.movable = m;
    far.pull();
    EXPECT_EQ(far.world.drops, 1u);
    EXPECT_TRUE(far.world.on_object.empty());
}

// A body counts its own mass plus half of each body joined directly to it. For the main body that
// is 100 + 40 / 2 + 20 / 2 = 130. The crane gets 40 + 100 / 2 = 90, since the hook is joined to
// the body and not to the crane. The body is object_a of one joint and object_b of the other, so
// both sides are covered.
TEST(HandleForces, TheEffectiveMassCountsEveryJoinedBodyHalf)
{
    vx_physics_scene_object body{{}, 100.0f, 1, 127};
    vx_physics_scene_object crane{{}, 40.0f, 1, 127};
    vx_physics_scene_object hook{{}, 20.0f, 1, 127};
    vx_physics_constraint arm;
    arm.object_a = &body;
    arm.object_b = &crane;
    arm.link_objects();
    vx_physics_constraint rope;
    rope.object_a = &hook;
    rope.object_b = &body;
    rope.link_objects();
    EXPECT_FLOAT_EQ(held_effective_mass(body), 130.0f);
    EXPECT_FLOAT_EQ(held_effective_mass(crane), 90.0f);
    // A joint whose other side is gone counts for nothing.
    rope.object_a = nullptr;
    // The rope has not been unlinked, only its far end cleared, so the sum must skip it: 100 + 40
    // / 2 = 120.
    EXPECT_FLOAT_EQ(held_effective_mass(body), 120.0f);
    // Puts the end back so that both joints are destroyed with the objects they were linked with,
    // while the three bodies still exist.
    rope.object_a = &hook;
    arm.destroy();
    rope.destroy();
}

} // namespace
