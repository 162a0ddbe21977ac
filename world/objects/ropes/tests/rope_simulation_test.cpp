// The ropes' world tick on a real physics scene: spooling, winches, buoyancy and the removals.

#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_rope.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "world/objects/ropes/tests/rope_test_fixture.h"

#include <cmath>
#include <limits>

namespace
{

// Two static floats `distance` apart at height y, joined by an active rope between plain hooks.
class rope_sim_fixture : public rope_fixture
{
public:
    explicit rope_sim_fixture(double distance, double y = 10.0, std::uint32_t kind = 0,
                              float cable_length = 0.0f)
        : a(vehicle(1, {0.0, y, 0.0})), b(vehicle(2, {distance, y, 0.0})),
          hook_a(hook(a, kind, {}, cable_length)), hook_b(hook(b, kind, {}, cable_length))
    {
        // The rope starts 1 m longer than the gap, so hooks 8 m apart get a 9 m rope. A test that
        // needs another starting length writes rope_length before its first update.
        rope = ropes.create_rope(nullptr, &physics, &a, &hook_a, &b, &hook_b, 0,
                                 static_cast<float>(distance) + 1.0f, true);
        EXPECT_NE(rope, nullptr);
    }

    void update() { ropes.update(nullptr, physics, nullptr, bodies); }

    // The order of these four matters: members are initialised as declared, and the hooks are made
    // from a and b. The vehicle references stay valid because the base fixture holds each vehicle
    // through a unique_ptr.
    c_scene_vehicle& a;
    c_scene_vehicle& b;
    c_scene_vehicle_component_rope_hook& hook_a;
    c_scene_vehicle_component_rope_hook& hook_b;
    rope_record* rope = nullptr;
    rope_body_list bodies;
};

// The hooks are 50 m apart, yet the length stops at 40 m and the rope is kept. Sixty ticks are
// ample: covering six tenths of the remaining way per tick, even an 11 m difference falls below a
// millimetre after eleven.
TEST(RopeSimulation, AutoSpoolSettlesAtTheLongestSpooledLength)
{
    rope_sim_fixture f(50.0);
    f.rope->auto_spool = true;
    for (int tick = 0; tick < 60; ++tick)
    {
        f.update();
        f.physics.tick_synchronous(nullptr, 60, true);
    }
    ASSERT_EQ(f.ropes.active.size(), 1u);
    EXPECT_NEAR(f.rope->rope_length, 40.0f, 1e-3f);
    EXPECT_NEAR(f.hook_a.current_rope_length, 40.0f, 1e-3f);
}

TEST(RopeSimulation, SpoolingMovesTheLengthSixTenthsOfTheWayInOneTick)
{
    rope_sim_fixture f(10.0);
    f.rope->auto_spool = true;
    // Creation gave 11 m, so the start is set by hand. The expected 10.21 is 10 + 0.6 * 0.35,
    // which puts the target for hooks 10 m apart at 10.35 m.
    f.rope->rope_length = 10.0f;
    f.update();
    EXPECT_NEAR(f.rope->rope_length, 10.21f, 1e-4f);
    // The rest length goes to the physics rope every tick.
    const auto* rest = queued_command<vx_physics_scene::event_set_object_rope_rest_length>(f.physics);
    ASSERT_NE(rest, nullptr);
}

struct winch_case
{
    const char* name;
    float length;
    bool a_down;
    bool a_up;
    bool b_down;
    bool b_up;
    // Length in metres after one update; hook b's output and current length must report the same
    // value.
    float expected;
    // Expected reeling flag of hook a. It stays false when the inputs cancel, when a step is
    // refused and when the rope shrinks for being over the limit.
    bool a_moving;
};

TEST(RopeSimulation, WinchesStayWithinTheirCable)
{
    // Cables of 5 m on each hook: the limit is 10 m; a winch step is 0.05 m.
    const winch_case cases[] = {
        {"over the limit shrinks a step per hook", 12.0f, false, false, false, false, 11.9f, false},
        {"over the limit whatever the inputs", 12.0f, true, false, true, false, 11.9f, false},
        {"paying out on a", 5.0f, true, false, false, false, 5.05f, true},
        {"hauling in on both", 5.0f, false, true, false, true, 4.9f, true},
        {"down and up cancel", 5.0f, true, true, false, false, 5.0f, false},
        {"never to the shortest rope", 0.12f, false, true, false, false, 0.12f, false},
        {"never to the limit", 9.98f, true, false, false, false, 9.98f, false},
    };
    // In numbers: 12 - 2 * 0.05 = 11.9, even with both hooks paying out. A step past a bound is
    // refused whole, not clamped: 9.98 + 0.05 = 10.03 leaves 9.98, and 0.12 - 0.05 = 0.07 leaves
    // 0.12.
    for (const winch_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rope_sim_fixture f(4.0, 10.0, 3, 5.0f);
        ASSERT_TRUE(f.rope->is_winch);
        f.rope->rope_length = c.length;
        f.hook_a.reel_rate = 0.05f;
        f.hook_b.reel_rate = 0.05f;
        f.hook_a.previous_winch_down = c.a_down;
        f.hook_a.previous_winch_up = c.a_up;
        f.hook_b.previous_winch_down = c.b_down;
        f.hook_b.previous_winch_up = c.b_up;
        f.update();
        EXPECT_NEAR(f.rope->rope_length, c.expected, 1e-5f);
        EXPECT_EQ(f.hook_a.reeling, c.a_moving);
        EXPECT_NEAR(f.hook_b.output_float.value, c.expected, 1e-5f);
        EXPECT_NEAR(f.hook_b.current_rope_length, c.expected, 1e-5f);
    }
}

TEST(RopeSimulation, WetEndsLiftTheWetInteriorNodesOnly)
{
    // Ends at 2 m above the still sea; the read-back middle nodes hang below it.
    rope_sim_fixture f(15.0, 2.0);
    vx_array<vx_physics_rope_node>& nodes = f.rope->physics_rope->nodes;
    ASSERT_EQ(nodes.size(), rope_node_count);
    for (std::uint32_t i = 4; i < 12; ++i)
        nodes.at(i).position.y = -1.0;
    // Empties the queue left by creation, so the count below covers update alone. No physics step
    // is run, as that would read back new positions over the ones written by hand.
    f.physics.execute_events();
    f.update();
    // Node 5 is fully under, yet nothing is lifted while both ends are dry: the ends decide
    // whether the rope is lifted at all, the nodes' own depth decides which of them are.
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_set_object_rope_node_impulse>(f.physics), 0u);
    EXPECT_EQ(rope_node_submersion(nullptr, f.bodies, *f.rope, 5), 1.0f);
    EXPECT_EQ(rope_node_submersion(nullptr, f.bodies, *f.rope, 0), 0.0f);

    // One end slips in: the eight wet interior nodes are lifted.
    nodes.at(0).position.y = -0.25;
    f.physics.execute_events();
    f.update();
    ASSERT_EQ(queued_command_count<vx_physics_scene::event_set_object_rope_node_impulse>(f.physics), 8u);
    const auto* first = queued_command<vx_physics_scene::event_set_object_rope_node_impulse>(f.physics);
    // Node 0 is wet as well but gets no impulse, so the first one goes to node 4.
    EXPECT_EQ(first->node, 4);
    EXPECT_NEAR(first->force.y, 166.66669f / 16.0f, 1e-5f);
    EXPECT_EQ(first->force.x, 0.0f);
    EXPECT_EQ(rope_node_submersion(nullptr, f.bodies, *f.rope, 0), 0.25f);
}

TEST(RopeSimulation, BrokenHooksAndLostNodesRemoveTheRope)
{
    for (const bool broken_hook : {true, false})
    {
        SCOPED_TRACE(broken_hook);
        rope_sim_fixture f(8.0);
        // Either cause, a pending snap on one hook or a single non-finite node, must end the same
        // way within one update: rope gone, both partners cleared, one destroy command queued.
        if (broken_hook)
            f.hook_b.snap_pending = true;
        else
            f.rope->physics_rope->nodes.at(7).position.x = std::numeric_limits<double>::quiet_NaN();
        f.update();
        EXPECT_TRUE(f.ropes.active.empty());
        EXPECT_FALSE(f.hook_b.snap_pending);
        EXPECT_EQ(f.hook_a.partner, nullptr);
        EXPECT_EQ(f.hook_b.partner, nullptr);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_rope>(f.physics), 1u);
        // The step after runs without the rope.
        f.physics.tick_synchronous(nullptr, 60, true);
    }
}

TEST(RopeSimulation, MarkedRopesGoAtTheNextUpdateFromEitherList)
{
    rope_sim_fixture f(8.0);
    f.rope->deferred_destroy_flag = true;
    // Update deletes both marked records, so neither `waiting` nor f.rope may be read after it.
    // The lists are checked instead, and the one record left is the unmarked one.
    rope_record& waiting = *f.ropes.inactive.push_back(vx_make_owned<rope_record>());
    waiting.deferred_destroy_flag = true;
    f.ropes.inactive.push_back(vx_make_owned<rope_record>());
    f.update();
    EXPECT_TRUE(f.ropes.active.empty());
    ASSERT_EQ(f.ropes.inactive.size(), 1u);
    EXPECT_FALSE(f.ropes.inactive.at(0)->deferred_destroy_flag);
}

TEST(RopeSimulation, TheRopeHangsBetweenFallingFloatsAndKeepsTheirBounds)
{
    rope_fixture f;
    c_scene_vehicle& a = f.vehicle(1, {0.0, 20.0, 0.0}, 50.0f);
    c_scene_vehicle& b = f.vehicle(2, {6.0, 20.0, 0.0}, 50.0f);
    auto& hook_a = f.hook(a, 0);
    auto& hook_b = f.hook(b, 0);
    rope_record* rope = f.ropes.create_rope(nullptr, &f.physics, &a, &hook_a, &b, &hook_b, 0, 0.0f, true);
    ASSERT_NE(rope, nullptr);
    EXPECT_NEAR(rope->physics_rope->mass, 20.0f, 1e-6f);
    rope_body_list bodies;
    for (int tick = 0; tick < 30; ++tick)
    {
        // Step first, then update: the bounds are taken from the nodes of the step just done. In
        // the other order they would lag a tick behind the nodes and miss the 1e-9 tolerance.
        f.physics.tick_synchronous(nullptr, 60, true);
        f.ropes.update(nullptr, f.physics, nullptr, bodies);
    }
    ASSERT_EQ(f.ropes.active.size(), 1u);
    // The floats fell; the rope's bounds follow its end nodes.
    const double top = a.bodies.at(0)->physics_object->get_transform().column3(3).y;
    EXPECT_LT(top, 19.0);
    EXPECT_NEAR(
        rope->bounds.max.y,
        std::max(rope->physics_rope->nodes.at(0).position.y, rope->physics_rope->nodes.at(15).position.y),
        1e-9);
    EXPECT_EQ(rope->color, vx_color(84, 84, 84, 255));
}

} // namespace
