// The creature's tick on a real physics scene: a static ground 100 m across whose top lies 10 m
// above a flat, still sea at 0 (no ocean) that fills the rest, the creature's events caught by a recording
// peer list.

#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_events.h"
#include "world/characters/creatures/creature_tick_context.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr double ground_top = 10.0;

// The first kind whose flags hold all of `with` and none of `without`, else -1.
std::int32_t kind_where(std::uint32_t with, std::uint32_t without)
{
    // Tries kinds 0 to 104 and returns the lowest match. A zero mask in either argument sets no
    // condition: kind_where(0, creature_flag_swimmer) gives the first kind that does not swim.
    for (std::int32_t k = 0; k < 105; ++k)
    {
        const c_creature_definition* d = creature_definition_find(k);
        // Size, mass and speed must be positive too, so that the kind found can move and float in
        // the physics tests.
        if (d != nullptr && (d->flags & with) == with && (d->flags & without) == 0 && d->body_size.x > 0.0f &&
            d->mass > 0.0f && d->speed_factor > 0.0f)
            return k;
    }
    return -1;
}

// Keeps whole events instead of bytes, so that tests can read their fields.
class recording_peers final : public creature_peer_events
{
public:
    void to_every_peer(maker make, const void* values, std::size_t) override
    {
        events.push_back(make(values));
    }

    // Picks the events of one class in the order they were sent. The cast relies on type_id naming
    // the class. The pointers lead into events: they survive further sends, since the list holds
    // owning pointers, but not events.clear().
    template <typename Kind>
    [[nodiscard]] std::vector<const Kind*> of() const
    {
        std::vector<const Kind*> found;
        for (const vx_owned_ptr<c_server_to_client_event>& e : events)
        {
            if (e->type_id == Kind::kind_id)
                found.push_back(static_cast<const Kind*>(e.get()));
        }
        return found;
    }

    std::vector<vx_owned_ptr<c_server_to_client_event>> events;
};

// Floods all space up to 3 m above the level, whatever x and z are. With the level at 20 a point
// at 19.8 is a hit and one at 23.5 is not.
class one_flooded_body final : public creature_vehicle_water
{
public:
    bool water_at(const vx_vec3d& point, creature_vehicle_water_hit& hit) const override
    {
        if (point.y > level + 3.0)
            return false;
        hit.vehicle_id = 4;
        hit.body_id = 1;
        hit.level = static_cast<float>(level);
        return true;
    }
    double level = 20.0;
};

// GoogleTest builds a new fixture for each test, so the scene, the events and the creatures never
// carry over from one test to the next. Rows inside one test do share them.
class CreatureBehaviour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.init_world();
        // The top face lies at -40 + 50 = 10 and the box reaches from -50 to 50 in x and z. Tests
        // that want the sea place their creatures outside that square.
        ground = scene.create_box({0.0, ground_top - 50.0, 0.0}, {50.0f, 50.0f, 50.0f}, 0.0f, 1, 0xffff,
                                  false, false);
        context.physics = &scene;
        context.events = &peers;
    }
    void TearDown() override
    {
        // Bodies are taken out while the scene member is still alive; the creatures themselves go
        // later with the fixture.
        for (vx_owned_ptr<c_scene_object_creature>& c : creatures)
            c->destroy_body(scene);
        scene.destroy_box(ground);
        scene.execute_events();
    }

    // Adds a creature whose body is already in the scene on return. The reference stays valid when
    // more are added, because the list holds owning pointers. Pass false for authority to get a
    // client's copy.
    c_scene_object_creature& add(std::int32_t kind, const vx_vec3d& at, bool authority = true)
    {
        vx_mat4d transform;
        transform.set_translation(at);
        auto& r = records.emplace_back(vx_make_owned<c_object_record>());
        // The record is already in the list when its size is read, so ids run 41, 42 and so on.
        r->id = 40 + static_cast<std::uint32_t>(records.size());
        auto c = vx_make_owned<c_scene_object_creature>(
            r.get(), transform, static_cast<c_scene_object_creature::e_creature_type>(kind), 1.0f, r->id);
        c->create_body(scene, authority);
        // Without this the first tick could see a state change and send a sync that the test did
        // not ask for.
        c->previous_state = c->state;
        creatures.push_back(std::move(c));
        scene.execute_events();
        return *creatures.back();
    }

    // `ticks` logic ticks: the creature's tick, the physics step, the read-back.
    void run(c_scene_object_creature& c, std::uint32_t ticks)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
        {
            // Only c is ticked, although the step after it moves each body in the scene, including
            // those of creatures added earlier in the test.
            c.tick(context);
            scene.tick_synchronous(nullptr, 60, context.authority);
            c.sync_from_body(scene, context.authority);
        }
    }

    vx_physics_scene scene;
    vx_physics_scene_object_box* ground = nullptr;
    recording_peers peers;
    creature_tick_context context;
    // Records come before creatures so that they are destroyed after them; a creature is given its
    // record as a raw pointer.
    std::vector<vx_owned_ptr<c_object_record>> records;
    std::vector<vx_owned_ptr<c_scene_object_creature>> creatures;
};

TEST_F(CreatureBehaviour, StatesMoveByTheirRules)
{
    const std::int32_t land = kind_where(0, creature_flag_swimmer);
    ASSERT_GE(land, 0);
    struct row
    {
        const char* name;
        std::uint32_t state;
        std::int32_t agitation;
        // Added to the creature's position to give its move target, so {} puts the target on the
        // creature itself.
        vx_vec3d target_offset;
        std::uint32_t state_ticks;
        std::uint32_t state_after;
        std::int32_t agitation_after;
    };
    // The timed rows start just past their limit (601 for 600, 301 for 300, 151 for 150), so that
    // a single tick must end the state.
    const row rows[] = {
        {"a move target 2 m away ends at once",
         creature_state_go_to_target,
         0,
         {2.0, 0.0, 0.0},
         0,
         creature_state_idle,
         0},
        {"a far move target keeps going",
         creature_state_go_to_target,
         0,
         {40.0, 0.0, 0.0},
         0,
         creature_state_go_to_target,
         0},
        {"alert at agitation 3 attacks with 10",
         creature_state_alert,
         3,
         {3.0, 0.0, 0.0},
         0,
         creature_state_attack,
         10},
        {"a calm idler wanders after 600 ticks", creature_state_idle, 0, {}, 601, creature_state_wander, 0},
        {"an agitated idler turns alert", creature_state_idle, 1, {}, 0, creature_state_alert, 1},
        {"fleeing ends after 300 ticks",
         creature_state_flee,
         0,
         {30.0, 0.0, 0.0},
         301,
         creature_state_wander,
         0},
        {"petting ends after 150 ticks", creature_state_petted, 0, {}, 151, creature_state_idle, 0},
        {"a greeting without a character ends", creature_state_greet, 0, {}, 0, creature_state_idle, 0},
        {"an attack that calmed down turns alert",
         creature_state_attack,
         2,
         {3.0, 0.0, 0.0},
         0,
         creature_state_alert,
         2},
        {"a state outside 0 to 10 idles", 57, 0, {}, 0, 57, 0},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // Each row gets a new creature on the same spot. The earlier ones stay in the scene, but
        // this test never steps the physics, so they cannot push each other.
        c_scene_object_creature& c = add(land, {0.0, ground_top + 1.0, 0.0});
        c.state = r.state;
        // Set equal to the state, so that a sync can come only from a change made by this tick.
        c.previous_state = r.state;
        c.agitation = r.agitation;
        c.state_ticks = r.state_ticks;
        c.move_target = c.transform.translation() + r.target_offset;
        // The peer list is shared by the rows, so the count below needs a clean start.
        peers.events.clear();
        c.tick(context);
        EXPECT_EQ(c.state, r.state_after);
        EXPECT_EQ(c.agitation, r.agitation_after);
        // One sync is expected when the state changes, none otherwise. The row with state 57 keeps
        // that number and so expects none.
        const std::size_t syncs = peers.of<c_server_to_client_event_sync_creature_state>().size();
        EXPECT_EQ(syncs, r.state_after != r.state ? 1u : 0u) << "one 166 for a change";
    }
}

TEST_F(CreatureBehaviour, ACalmWandererRedrawsOnAboutFortyPercentOfItsLandTurnsYetSyncsEveryTurn)
{
    const std::int32_t land = kind_where(0, creature_flag_swimmer);
    c_scene_object_creature& c = add(land, {0.0, ground_top + 1.0, 0.0});
    c.state = creature_state_wander;
    c.previous_state = creature_state_wander;
    constexpr std::uint32_t turns = 400;
    std::uint32_t redraws = 0;
    for (std::uint32_t i = 0; i < turns; ++i)
    {
        // Puts the counter where the wanderer takes its turn on this very tick. The tick sets it
        // back to 0, which the last check in the loop confirms, so it has to be set again each
        // time.
        c.attack_ticks = 300;
        const vx_vec3d before = c.move_target;
        peers.events.clear();
        c.tick(context);
        // Runs the queued commands without a physics step, so they do not pile up over 400 turns.
        scene.execute_events();
        // A redraw shows only as a changed target.
        redraws += c.move_target != before ? 1u : 0u;
        EXPECT_EQ(peers.of<c_server_to_client_event_sync_creature_state>().size(), 1u);
        EXPECT_EQ(c.attack_ticks, 0);
    }
    // Forty percent of 400 is 160, and the test accepts 121 to 199. With independent draws the
    // standard deviation is about 10, so the bounds lie some four deviations out and chance alone
    // rarely breaks them.
    EXPECT_GT(redraws, turns * 30 / 100);
    EXPECT_LT(redraws, turns * 50 / 100);
}

TEST_F(CreatureBehaviour, ADraggingCreatureBacksOffBitesEveryThirtyTicksThenLetsGo)
{
    const std::int32_t grabber = kind_where(creature_flag_grabs, creature_flag_swimmer);
    ASSERT_GE(grabber, 0);
    c_scene_object_creature& c = add(grabber, {0.0, ground_top + 1.0, 0.0});
    c_scene_object prey;
    // The drag is arranged by hand, so no event announces its start and the only dragging event
    // seen below is the release.
    c.dragged_object = &prey;
    c.state = creature_state_attack;
    c.previous_state = creature_state_attack;
    c.agitation = 10;
    c.target_id = 99;
    c.attack_ticks = 0;
    // The prey hangs in the jaw, just ahead.
    c.move_target = c.transform.translation() + vx_vec3d{0.0, 0.0, -1.0};
    float lowest_speed = 0.0f;
    std::uint32_t ticks = 0;
    // The cap of 400 ends the loop even if the creature never lets go; the exact count is checked
    // afterwards.
    while (c.state == creature_state_attack && ticks < 400)
    {
        // Held at 10 on each tick, because an attacker that calms down turns alert, which would
        // end the loop before the drag has run its time.
        c.agitation = 10;
        run(c, 1);
        // Backwards is negative, so the lowest value seen is the fastest retreat.
        lowest_speed = std::min(lowest_speed, c.speed);
        ++ticks;
    }
    EXPECT_EQ(ticks, 300u);
    EXPECT_LT(lowest_speed, 0.0f) << "backing off";
    EXPECT_NEAR(lowest_speed, -0.15f * c.values().move_speed, 1e-4f);
    const auto damage = peers.of<c_server_to_client_event_damage_character>();
    // One bite per 30 ticks over 300 ticks makes 10, each of 5 damage.
    ASSERT_EQ(damage.size(), 10u);
    for (const auto* d : damage)
    {
        EXPECT_EQ(d->character_id, 99u);
        EXPECT_EQ(d->amount, 5.0f);
    }
    const auto drags = peers.of<c_server_to_client_event_set_animal_dragging>();
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0]->object_id, c.object_id);
    // A release names no target: id 0 together with is_dragging false.
    EXPECT_EQ(drags[0]->target_id, 0u);
    EXPECT_FALSE(drags[0]->is_dragging);
    EXPECT_EQ(c.state, creature_state_idle);
    EXPECT_EQ(c.target_id, -1);
    // prey lives on this test's stack while the creature lives on in the fixture, so the pointer
    // is cleared before prey goes.
    c.dragged_object = nullptr;
}

// Without authority a creature still counts its ticks, steers and turns its legs, but it neither
// changes state nor sends anything.
TEST_F(CreatureBehaviour, AClientChangesNoStateButSteersAndRollsItsLegs)
{
    const std::int32_t land = kind_where(0, creature_flag_swimmer);
    context.authority = false;
    c_scene_object_creature& c = add(land, {0.0, ground_top + 1.0, 0.0}, false);
    c.state = creature_state_go_to_target;
    c.previous_state = c.state;
    c.move_target = c.transform.translation() + vx_vec3d{0.0, 0.0, -30.0};
    c.state_ticks = 5;
    for (std::uint32_t i = 0; i < 20; ++i)
        c.tick(context);
    EXPECT_EQ(c.state, creature_state_go_to_target);
    // 5 at the start plus 20 ticks: the count goes on without authority.
    EXPECT_EQ(c.state_ticks, 25u);
    EXPECT_GT(c.speed, 0.0f);
    EXPECT_GT(c.front_leg->angular_velocity.length(), 0.0f);
    EXPECT_TRUE(peers.events.empty());
    // Far from its target the client does not end the state either.
    c.move_target = c.transform.translation();
    // The target now lies on the creature itself. With authority that ends the state at once, as
    // the 2 m row in StatesMoveByTheirRules shows; here it must stay.
    c.tick(context);
    EXPECT_EQ(c.state, creature_state_go_to_target);
}

TEST_F(CreatureBehaviour, ASeatedCreatureIsNotSteeredAndADeadOneOnlyFloats)
{
    const std::int32_t land = kind_where(0, creature_flag_swimmer);
    c_scene_object_creature& seated = add(land, {0.0, ground_top + 1.0, 0.0});
    c_scene_vehicle_component_seat seat;
    seated.seat = &seat;
    seated.state = creature_state_go_to_target;
    seated.previous_state = seated.state;
    seated.move_target = seated.transform.translation() + vx_vec3d{30.0, 0.0, 0.0};
    // Starts above zero, so that the check below shows the tick itself brings the speed to 0.
    seated.speed = 0.5f;
    const std::uint32_t seated_ticks = seated.state_ticks;
    seated.tick(context);
    EXPECT_EQ(seated.speed, 0.0f);
    EXPECT_EQ(seated.state_ticks, seated_ticks) << "no state rules while seated";
    // An exact comparison works because only the tick ran; no physics step has touched the body.
    EXPECT_EQ(seated.body->angular_velocity, vx_vec3()) << "not steered";
    EXPECT_EQ(seated.state, creature_state_go_to_target);
    // seat is a local of this test, so the creature lets go of it before it is destroyed.
    seated.seat = nullptr;

    // x = 200 is far beyond the ground's edge at 50, and y = -1 starts it under the surface.
    c_scene_object_creature& dead = add(land, {200.0, -1.0, 0.0});
    dead.alive = false;
    dead.state = creature_state_wander;
    dead.previous_state = dead.state;
    const std::uint32_t ticks_before = dead.state_ticks;
    const double start = dead.transform.translation().y;
    run(dead, 120);
    EXPECT_EQ(dead.state_ticks, ticks_before) << "no behaviour";
    EXPECT_GT(dead.submersion, 0.0f);
    // It starts at -1, so after 120 ticks it must still be above -2.
    EXPECT_GT(dead.transform.translation().y, start - 1.0) << "it floats";
    // Covers both creatures, since the list was never cleared in between.
    EXPECT_TRUE(peers.events.empty());
}

TEST_F(CreatureBehaviour, ALimpCreatureFollowsItsRagdollAndComesBackWhenAlive)
{
    const std::int32_t land = kind_where(0, creature_flag_swimmer);
    c_scene_object_creature& c = add(land, {0.0, ground_top + 1.0, 0.0});
    // One capsule serves as the whole ragdoll. It lies 4 m and 2 m to the side of the creature, so
    // the move to the bone is easy to tell from standing still.
    vx_physics_scene_object_capsule* bone =
        scene.create_capsule({4.0, ground_top + 0.3, -2.0}, 0.1f, 0.2f, 1.0f, 0, 0, false, false, 2);
    c.ragdoll.bones.push_back({});
    c.ragdoll.bones.at(0).body = bone;
    c.ragdoll.is_active = 1;
    c.ragdoll_active = true;
    // A living creature drops its ragdoll on the next tick, as the second half shows, so it has to
    // be dead to stay limp.
    c.alive = false;
    c.set_physics_mode(scene, c_scene_object_creature::physics_mode_passive, true);
    scene.execute_events();
    c.tick(context);
    EXPECT_NEAR(c.transform.translation().x, 4.0, 1e-9);
    EXPECT_NEAR(c.transform.translation().z, -2.0, 1e-9);
    const creature_definition_values v = c.values();
    // The size is 1 here, so the expected height is 10.3 plus the kind's leg drop and body radius.
    EXPECT_NEAR(c.transform.translation().y, ground_top + 0.3 + c.size * (v.leg_drop + v.body_radius), 1e-6)
        << "the body comes down to stand over the bone";
    EXPECT_EQ(c.body->collision_flags, 4 + 2) << "limp: kinematic, no contact response";
    EXPECT_TRUE(peers.events.empty());

    // Alive again: the ragdoll goes and the body is dynamic once more.
    c.alive = true;
    // One tick is enough to recover; nothing but alive was changed.
    c.tick(context);
    EXPECT_FALSE(c.ragdoll_active);
    EXPECT_TRUE(c.ragdoll.bones.empty());
    EXPECT_EQ(c.physics_mode, 0u);
    // Read before execute_events, so the tick must set the flags itself and not leave it to a
    // queued command.
    EXPECT_EQ(c.body->collision_flags, 0);
    scene.execute_events();
}

TEST_F(CreatureBehaviour, WaterCarriesSwimmersUnderAndFloatsOthers)
{
    const std::int32_t swimmer = kind_where(creature_flag_swimmer, 0);
    const std::int32_t land = kind_where(0, creature_flag_swimmer);
    ASSERT_GE(swimmer, 0);
    // A swimmer dives toward 5 m under the surface and, wandering or idle, stays between 2 and 8 m
    // under once there (it is lighter than water, so it keeps swimming while off its depth).
    for (const std::uint32_t state : {creature_state_wander, creature_state_idle})
    {
        // The state number spaces the two fish at least 50 m apart, because the first is still in
        // the sea when the second is added.
        c_scene_object_creature& fish = add(swimmer, {100.0 + 50.0 * state, -1.0, 100.0});
        fish.state = state;
        fish.previous_state = fish.state;
        // Height grows upwards, so the shallowest point is the largest y and starts very low,
        // while the deepest is the smallest y and starts at the surface.
        double shallowest = -1e9;
        double deepest = 0.0;
        for (int i = 0; i < 1800; ++i)
        {
            run(fish, 1);
            const double y = fish.transform.translation().y;
            // The first 600 ticks are left out of the range, as the fish is still on its way down
            // from -1.
            if (i >= 600)
            {
                shallowest = std::max(shallowest, y);
                deepest = std::min(deepest, y);
            }
            // Checked from the first tick on: the target depth is 5 m at once, even while the fish
            // is still above it.
            EXPECT_DOUBLE_EQ(fish.move_target.y, -5.0);
        }
        // Together with the next check this allows 3 m either side of the target depth of 5.
        EXPECT_LT(shallowest, -2.0) << "state " << state;
        EXPECT_GT(deepest, -8.0) << "state " << state;
    }
    // A land creature floats about half under.
    c_scene_object_creature& dog = add(land, {-100.0, -0.5, -100.0});
    run(dog, 600);
    // Accepts 0.25 to 0.75, as a floating body may still bob after 600 ticks.
    EXPECT_NEAR(dog.submersion, 0.5f, 0.25f);
    // In a flooded compartment it takes that body's surface.
    const one_flooded_body flooded;
    context.vehicles = &flooded;
    // 19.8 m above the sea, so any submersion can come only from the compartment, whose surface at
    // 20 lies just over the creature's position.
    c_scene_object_creature& aboard = add(land, {300.0, 19.8, 0.0});
    aboard.tick(context);
    EXPECT_TRUE(aboard.in_vehicle_water);
    // The id that one_flooded_body reports, which shows the hit was taken over and not just its
    // level.
    EXPECT_EQ(aboard.water_vehicle_id, 4u);
    EXPECT_FLOAT_EQ(aboard.surface_height, 20.0f);
    EXPECT_GT(aboard.submersion, 0.0f);
}

TEST_F(CreatureBehaviour, EventsCarryTheirValuesAndTheRepeatStopsOnceTheAuthorityAppliedItsOwn)
{
    const std::int32_t land = kind_where(0, creature_flag_swimmer);
    c_scene_object_creature& c = add(land, {0.0, ground_top + 1.0, 0.0});
    c.state = creature_state_flee;
    // A previous state that differs from the state is what marks a change as not yet sent and
    // applied.
    c.previous_state = creature_state_idle;
    c.move_target = {1.0, 2.0, 3.0};
    c.target_id = 12;
    c.fetch_id = -1;
    c.tick(context);
    auto syncs = peers.of<c_server_to_client_event_sync_creature_state>();
    ASSERT_EQ(syncs.size(), 1u);
    const c_server_to_client_event_sync_creature_state& s = *syncs[0];
    EXPECT_EQ(s.object_id, c.object_id);
    EXPECT_EQ(s.value_a, creature_state_flee);
    EXPECT_EQ(s.value_b, c.state_ticks);
    EXPECT_EQ(s.value_c, static_cast<std::uint32_t>(c.attack_ticks));
    EXPECT_EQ(s.value_e, 12u);
    // A fetch id of -1 travels as an unsigned number, where it becomes 0xffffffff.
    EXPECT_EQ(s.value_f, 0xffffffffu);
    // Sending does not settle the change. previous_state catches up only in creature_apply_state,
    // so the same state goes out again on each tick until then.
    c.tick(context);
    EXPECT_EQ(peers.of<c_server_to_client_event_sync_creature_state>().size(), 2u) << "sent until applied";
    // s points into the peer list, so the list must not be cleared before this call.
    EXPECT_TRUE(creature_apply_state(c, s));
    EXPECT_EQ(c.previous_state, creature_state_flee);
    c.tick(context);
    EXPECT_EQ(peers.of<c_server_to_client_event_sync_creature_state>().size(), 2u);

    // A peer's copy: the state both ways, a non-finite target kept out, a bad state dropped.
    c_scene_object_creature& peer_copy = add(land, {5.0, ground_top + 1.0, 0.0}, false);
    c_server_to_client_event_sync_creature_state e;
    e.value_a = creature_state_panic;
    // Only the position is bad. The call must still succeed and take over the state and the seed
    // while the old move target stays.
    e.position = {NAN, 0.0, 0.0};
    e.value_d = 1234;
    const vx_vec3d kept = peer_copy.move_target;
    EXPECT_TRUE(creature_apply_state(peer_copy, e));
    EXPECT_EQ(peer_copy.state, creature_state_panic);
    EXPECT_EQ(peer_copy.previous_state, creature_state_panic);
    EXPECT_EQ(peer_copy.random_seed, 1234u);
    EXPECT_EQ(peer_copy.move_target, kept);
    // States run from 0 to 10, so 11 is the first one refused. The call returns false and the
    // state stays as it was.
    e.value_a = 11;
    EXPECT_FALSE(creature_apply_state(peer_copy, e));
    EXPECT_EQ(peer_copy.state, creature_state_panic);

    // A recorder of its own keeps these direct sends apart from what the ticks sent.
    recording_peers sent;
    creature_send_sound(sent, 7, creature_sound_kind_alarm, 3);
    creature_send_dragging(sent, 7, 9, true);
    creature_send_damage(sent, 9, 25.0f);
    const auto* sound = sent.of<c_server_to_client_event_play_creature_sfx>().at(0);
    EXPECT_EQ(sound->object_id, 7u);
    EXPECT_EQ(sound->value, 1);
    EXPECT_EQ(sound->sound_index, 3);
    const auto* drag = sent.of<c_server_to_client_event_set_animal_dragging>().at(0);
    EXPECT_EQ(drag->target_id, 9u);
    EXPECT_TRUE(drag->is_dragging);
    const auto* damage = sent.of<c_server_to_client_event_damage_character>().at(0);
    EXPECT_EQ(damage->character_id, 9u);
    EXPECT_EQ(damage->amount, 25.0f);
    // creature_send_damage is given only a target and an amount; the remaining fields must go out
    // with fixed values, among them a second vector that points straight up.
    EXPECT_FALSE(damage->flag_a || damage->flag_b || damage->flag_c);
    EXPECT_EQ(damage->vector_a, vx_vec3());
    EXPECT_EQ(damage->vector_b, (vx_vec3{0.0f, 1.0f, 0.0f}));
}

// Zero-length directions and sizes: each row would put a NaN into the physics scene.
TEST_F(CreatureBehaviour, DegenerateDirectionsAndSizesStayFinite)
{
    const std::int32_t land = kind_where(0, creature_flag_swimmer);
    struct row
    {
        const char* name;
        // 500 lies outside the 0 to 104 that kind_where searches; the rows use it for a creature
        // without size or mass.
        std::int32_t kind;
        vx_vec3d at;
        // Called once after add, when the body exists, so a row can also change the body's
        // velocity.
        void (*arrange)(c_scene_object_creature&);
    };
    const row rows[] = {
        {"a look point at the head",
         land,
         {0.0, ground_top + 1.0, 0.0},
         [](c_scene_object_creature& c) { c.look_point = c.transform.translation(); }},
        {"forward straight up on land",
         land,
         {0.0, ground_top + 1.0, 0.0},
         [](c_scene_object_creature& c)
         {
             vx_mat4d up;
             // A quarter turn about x points the forward axis along the vertical, which leaves no
             // horizontal part to take a heading from.
             up.set_rotation_x(1.5707963267948966);
             // The position is set again on the new matrix, so that only the orientation differs
             // from a normal start.
             up.set_translation(c.transform.translation());
             c.transform = up;
             c.state = creature_state_go_to_target;
             c.move_target = c.transform.translation() + vx_vec3d{0.0, 0.0, -20.0};
         }},
        {"a water drift that cancels the target",
         land,
         {130.0, -0.5, 0.0},
         [](c_scene_object_creature& c)
         {
             c.submersion = 1.0f;
             c.state = creature_state_flee;
             c.move_target = c.transform.translation() + vx_vec3d{1.0, 0.0, 0.0};
             // The tick reads the body's velocity: sideways at 2 m/s, the drift cancels the target.
             c.body->linear_velocity = {2.0f, 0.0f, 0.0f};
         }},
        {"a kind without a body size in the sea", 500, {160.0, -0.5, 0.0}, [](c_scene_object_creature&) {}},
        {"a dead kind without mass on its ragdoll",
         500,
         {190.0, -0.5, 0.0},
         [](c_scene_object_creature& c) { c.alive = false; }},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        c_scene_object_creature& c = add(r.kind, r.at);
        r.arrange(c);
        // Follows arrange, because some rows change the state and that should not count as a
        // change to send.
        c.previous_state = c.state;
        // Thirty full ticks with physics and read-back, so a NaN made in one tick has time to
        // reach the transform and velocities checked below.
        run(c, 30);
        EXPECT_TRUE(transform_is_finite(c.transform));
        EXPECT_TRUE(vx_vec3_is_finite(c.body->linear_velocity));
        EXPECT_TRUE(vx_vec3_is_finite(c.body->angular_velocity));
        EXPECT_TRUE(std::isfinite(c.submersion) && std::isfinite(c.speed));
        EXPECT_TRUE(std::isfinite(c.head_yaw) && std::isfinite(c.head_pitch));
        EXPECT_TRUE(vx_vec3_is_finite(c.look_direction));
    }
    // A limp kind without mass: its ragdoll bones get no impulse from the water.
    c_scene_object_creature& limp = add(500, {220.0, -0.5, 0.0});
    vx_physics_scene_object_capsule* bone =
        scene.create_capsule({220.0, -0.5, 0.0}, 0.1f, 0.2f, 1.0f, 0, 0, false, false, 2);
    limp.ragdoll.bones.push_back({});
    limp.ragdoll.bones.at(0).body = bone;
    limp.ragdoll.is_active = 1;
    limp.ragdoll_active = true;
    // Stays dead for the whole run, otherwise the first tick would drop the ragdoll and the bone
    // would not be tested.
    limp.alive = false;
    run(limp, 30);
    // The bone is checked as well as the creature, because water acts on the ragdoll's bones while
    // the creature is limp.
    EXPECT_TRUE(vx_vec3_is_finite(bone->linear_velocity));
    EXPECT_TRUE(transform_is_finite(bone->get_transform()));
    EXPECT_TRUE(transform_is_finite(limp.transform));
}

} // namespace
