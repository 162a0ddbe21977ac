// Bogies of a train component on a small rail graph of our own, in a real physics scene: segment
// changes at both ends, junction branches, dead ends, derailing by speed, the cooldown and the
// re-rail probe, and clients that only mirror the state. The segment and probe tables also run
// on the same rails laid through the world's rail graph and read through its adapter.

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/tests/train_component_fixture.h"
#include "world/scene/c_path_graph_tracks.h"
#include "world/tiles/c_path_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Nodes joined by directed edges; every edge is also a segment of the index.
class rail_graph final : public vehicle_track_graph
{
public:
    // Returns the node's index, which edges and the train's track_from and track_to use as its
    // name. Growing `nodes` can move the stored nodes, so the graph is built in full before a step
    // holds a pointer from node().
    std::uint32_t add_node(const vx_vec3d& position, bool junction = false)
    {
        nodes.push_back({position, {}, junction});
        return static_cast<std::uint32_t>(nodes.size() - 1);
    }
    // One direction only; join() makes the way back. The direction is divided by the length, so
    // the two nodes must lie apart. From 1 (10, 0, 0) to 3 (20, 0, 5): d is (10, 0, 5), the length
    // 11.18 and the direction (0.894, 0, 0.447).
    void add_edge(std::uint32_t from, std::uint32_t to)
    {
        const vx_vec3d d = nodes[to].position - nodes[from].position;
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        nodes[from].edges.push_back(
            {to, static_cast<float>(length),
             vx_vec3(static_cast<float>(d.x / length), static_cast<float>(d.y / length),
                     static_cast<float>(d.z / length))});
    }
    void join(std::uint32_t a, std::uint32_t b)
    {
        add_edge(a, b);
        add_edge(b, a);
    }
    // The index is signed and wide so that the -1 of a bogie off the track gives null instead of a
    // huge unsigned index.
    [[nodiscard]] const vehicle_track_node* node(std::int64_t index) const override
    {
        return index >= 0 && index < static_cast<std::int64_t>(nodes.size())
                   ? &nodes[static_cast<std::size_t>(index)]
                   : nullptr;
    }
    // A coarse answer: the edge's axis-aligned box grown by 0.5 m, not the distance to the rail.
    // Near a node the boxes of all its edges overlap, so the caller must still check the exact
    // place. Both directions of a joined pair are returned: halfway between 0 and 1 the list gets
    // 0 -> 1, then 1 -> 0. Results are appended; `out` is not cleared here.
    void segments_at(const vx_vec3d& point, std::vector<vehicle_track_segment>& out) const override
    {
        for (std::uint32_t a = 0; a < nodes.size(); ++a)
        {
            for (const vehicle_track_edge& edge : nodes[a].edges)
            {
                const vx_vec3d& p = nodes[a].position;
                const vx_vec3d& q = nodes[edge.target].position;
                if (point.x >= std::min(p.x, q.x) - 0.5 && point.x <= std::max(p.x, q.x) + 0.5 &&
                    point.y >= std::min(p.y, q.y) - 0.5 && point.y <= std::max(p.y, q.y) + 0.5 &&
                    point.z >= std::min(p.z, q.z) - 0.5 && point.z <= std::max(p.z, q.z) + 0.5)
                    out.push_back({a, edge.target, edge.length, edge.direction});
            }
        }
    }
    std::vector<vehicle_track_node> nodes;
};

// Tests place the bogie and set its speed by hand, run step_train_bogies and read the outcome from
// the train and from `sent`. The physics scene itself is never stepped here, so a bogie stays
// exactly where a case puts it.
class VehicleTrainBogies : public testing::Test
{
protected:
    void SetUp() override
    {
        scene.init_world();
        // 0 -- 1 -- 2 along x; from 1 also branches to 3 (left) and 4 (right), after 2.
        graph.add_node({0.0, 0.0, 0.0});
        graph.add_node({10.0, 0.0, 0.0}, true);
        graph.add_node({20.0, 0.0, 0.0});
        graph.add_node({20.0, 0.0, 5.0});
        graph.add_node({20.0, 0.0, -5.0});
        // The calls fix the order of node 1's edges: 0, 2, 3, 4. use_path_graph() adds them in the
        // same order, so both graphs offer the branches alike.
        graph.join(1, 0);
        graph.join(1, 2);
        graph.join(1, 3);
        graph.join(1, 4);
        anchor = scene.create_box({0.0, -100.0, 0.0}, vx_vec3(1.0f, 1.0f, 1.0f), 0.0f, 0, 0, false, false);
        auto& body = *vehicle.bodies.push_back(vx_make_owned<c_scene_vehicle_body>(0));
        body.physics_object =
            scene.create_box({5.0, 2.0, 0.0}, vx_vec3(1.0f, 1.0f, 1.0f), 100.0f, 0, 0, false, true);
        train = add_train_component(vehicle, body);
        ASSERT_NE(train, nullptr);
        // Announced states carry this id, which check_case() compares.
        vehicle.vehicle_id = 9;
        train->bogie = scene.create_box({5.0, 1.0, 0.0}, vx_vec3(0.5f, 0.5f, 0.5f), 10.0f, 0, 0, false, true);
        step.physics = &scene;
        step.tracks = &graph;
        step.world_anchor = anchor;
        step.authority = true;
        // Stands in for the network: each state the step announces is kept in order, so a test can
        // tell one event from none or several.
        step.announce = [this](const vehicle_train_connector_state& state) { sent.push_back(state); };
    }

    void TearDown() override
    {
        // The boxes come from the scene, so the body lets go of its pointer before the members are
        // destroyed. They go in reverse order of declaration, the vehicle ahead of the scene.
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
            body->physics_object = nullptr;
    }

    // On the segment from -> to, with the bogie at the point.
    void put_on(std::int32_t from, std::int32_t to, const vx_vec3d& at)
    {
        const vehicle_track_node& node = graph.nodes[static_cast<std::size_t>(from)];
        for (const vehicle_track_edge& edge : node.edges)
        {
            if (static_cast<std::int32_t>(edge.target) == to)
            {
                // State 1 puts the train on the rails: the authority makes the slider at the
                // segment's first node, along the edge. If no edge leads from `from` to `to`,
                // nothing is made and the check after the loop fails.
                ASSERT_NE(vehicle.set_train_connector(&scene, anchor, true, train->voxel_position,
                                                      node.position, edge.direction, 1),
                          nullptr);
            }
        }
        ASSERT_NE(train->track_slider, nullptr);
        // The connector call gets a point and a direction but no node indices, so the segment is
        // written here; the step needs it to find the ends and the next edges.
        train->track_from = from;
        train->track_to = to;
        // Moved last, and freely: the point may lie past either end of the segment, which is how
        // the cases provoke a change.
        train->bogie->transform.set_translation(at);
    }

    // The box's local -y axis pointing up, as the train component turns its bogie.
    void turn_bogie_over(const vx_vec3d& at)
    {
        // acos(-1) is pi, a half turn about x: local -y then points up and local z points back,
        // while x keeps its direction.
        vx_mat4d flipped;
        flipped.set_rotation_x(std::acos(-1.0));
        flipped.set_translation(at);
        train->bogie->transform = flipped;
    }

    // The same rails laid through the world's rail graph (junction flags copied), which the
    // step then reads through the adapter.
    void use_path_graph()
    {
        // Nodes go in by the same order, so an index means the same node in both graphs and the
        // expected segments hold for both. The junction flags are copied now, so a test must set
        // them on `graph` before calling this.
        for (const vehicle_track_node& node : graph.nodes)
            paths.nodes.at(paths.add_node(node.position)).junction = node.junction ? 1 : 0;
        // One call for each pair, where join() adds two directed edges; the shared cases still
        // expect travel both ways, such as 0 -> 1.
        for (const std::uint32_t to : {0u, 2u, 3u, 4u})
            paths.add_edge(1, to);
        // After the last edge and before the first step, so that the adapter reads a finished
        // graph.
        paths.update_edges();
        step.tracks = &path_tracks;
    }

    // Declared first and so destroyed last, after the vehicle and the train whose boxes and
    // constraints were made in it.
    vx_physics_scene scene;
    rail_graph graph;
    c_path_graph paths;
    // Reads `paths`, so it must stay declared after it.
    c_path_graph_tracks path_tracks{paths};
    c_scene_vehicle vehicle{vx_mat4d()};
    c_scene_vehicle_component_train* train = nullptr;
    vx_physics_scene_object* anchor = nullptr;
    vehicle_train_step step;
    std::vector<vehicle_train_connector_state> sent;
};

struct segment_case
{
    // Becomes part of the test's name through the lambda at the instantiation, so it must be
    // unique in its table and hold no spaces or punctuation.
    const char* name;
    std::int32_t from;
    std::int32_t to;
    // The bogie's place on the x axis; node 0 is at 0, node 1 at 10 and node 2 at 20. An end has
    // some slack: 0.09 m past it keeps the segment, 0.5 m past it changes it.
    double x;
    bool junction;
    // Expected segment afterwards (-1 -1 with state 0 sent: off the track); no event when
    // `sends` is false.
    bool sends;
    std::uint8_t state;
    std::int32_t new_from;
    std::int32_t new_to;
    vx_vec3d point;
};

// One table for both graphs: the two tests differ in what step.tracks points to and share
// check_case(), so a case that passes on one graph and fails on the other points to the graph or
// its adapter.
class VehicleTrainSegments : public VehicleTrainBogies, public testing::WithParamInterface<segment_case>
{
protected:
    void check_case();
};

TEST_P(VehicleTrainSegments, TheBogieFollowsTheTrack)
{
    graph.nodes[1].junction = GetParam().junction;
    check_case();
}

TEST_P(VehicleTrainSegments, TheBogieFollowsTheWorldsRailGraph)
{
    // Set before the rails are copied; a later change to `graph` would not reach the world's
    // graph.
    graph.nodes[1].junction = GetParam().junction;
    use_path_graph();
    check_case();
}

void VehicleTrainSegments::check_case()
{
    const segment_case& test = GetParam();
    put_on(test.from, test.to, {test.x, 0.0, 0.0});
    vehicle.step_train_bogies(step);
    if (!test.sends)
    {
        // Keeping the segment must also be silent: no event, the same nodes and the slider still
        // in place.
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(train->track_from, test.from);
        EXPECT_EQ(train->track_to, test.to);
        EXPECT_NE(train->track_slider, nullptr);
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    const vehicle_train_connector_state& event = sent[0];
    // The event names its train by vehicle id and voxel, which is how a receiver finds the
    // component through set_train_connector.
    EXPECT_EQ(event.vehicle_id, 9u);
    EXPECT_EQ(event.voxel.z, 2);
    EXPECT_EQ(event.state, test.state);
    EXPECT_EQ(event.point.x, test.point.x);
    EXPECT_EQ(event.point.z, test.point.z);
    // Leaving the track sends no segment: the point is zero and the direction is plain +z,
    // whatever way the bogie was heading.
    if (test.state == 0)
    {
        EXPECT_EQ(train->track_slider, nullptr);
        EXPECT_EQ(event.direction.z, 1.0f);
        return;
    }
    EXPECT_NE(train->track_slider, nullptr);
    EXPECT_EQ(train->track_from, test.new_from);
    EXPECT_EQ(train->track_to, test.new_to);
    // The point is the new segment's first node, not the bogie's place: going back from 1 -> 2 at
    // x 9.5 gives segment 0 -> 1 and the point 0.
    EXPECT_EQ(train->track_point.x, test.point.x);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleTrainSegments,
    testing::Values(segment_case{"InsideTheSegmentKeepsIt", 0, 1, 5.0, false, false, 0, 0, 1, {}},
                    segment_case{"JustPastTheEndKeepsIt", 0, 1, 10.09, false, false, 0, 0, 1, {}},
                    segment_case{"JustBeforeTheStartKeepsIt", 1, 2, 9.91, false, false, 0, 1, 2, {}},
                    // Past p at 1: of the edges 2, 3 and 4 only 2 (s 0) and 3 (s 0.45) are weighed.
                    segment_case{"PastTheEndStraightOn", 0, 1, 10.5, false, true, 1, 1, 2, {10.0, 0.0, 0.0}},
                    segment_case{
                        "PastTheEndJunctionTurns", 0, 1, 10.5, true, true, 1, 1, 3, {10.0, 0.0, 0.0}},
                    // Back past o at 1: only the edge to 0 continues backwards; the bogie runs from 0.
                    segment_case{"BackPastTheStart", 1, 2, 9.5, false, true, 1, 0, 1, {0.0, 0.0, 0.0}},
                    segment_case{"DeadEndDerails", 1, 2, 20.5, false, true, 0, -1, -1, {0.0, 0.0, 0.0}}),
    [](const testing::TestParamInfo<segment_case>& info) { return std::string(info.param.name); });

struct derail_case
{
    const char* name;
    bool vehicle_damage;
    // Speed of the leader along its track direction.
    float speed;
    // Angle between bogie and body in radians, written straight into the hinge. The table brackets
    // the limit: between 0.47 and 0.48 at speed 20, and between 0.23 and 0.24 at speed 40, half
    // the angle at twice the speed. Standing still must not lower it or divide by zero.
    float hinge_angle;
    bool derails;
};

class VehicleTrainDerailing : public VehicleTrainBogies, public testing::WithParamInterface<derail_case>
{
};

TEST_P(VehicleTrainDerailing, FastBogiesJumpTheRailsOnlyWithDamageOn)
{
    const derail_case& test = GetParam();
    // Mid-segment, 5 m from both ends, so an event can come only from the speed and angle, not
    // from running off the segment.
    put_on(0, 1, {5.0, 0.0, 0.0});
    train->swivel =
        scene.create_constraint_hinge(train->bogie, train->body->physics_object, vx_mat4d(), vx_mat4d(), 1);
    ASSERT_NE(train->swivel, nullptr);
    train->swivel->position = test.hinge_angle;
    // The 3 along z runs across the track and is not part of the case's speed.
    train->bogie->linear_velocity = vx_vec3(test.speed, 0.0f, 3.0f);
    step.vehicle_damage = test.vehicle_damage;
    vehicle.step_train_bogies(step);
    if (!test.derails)
    {
        EXPECT_TRUE(sent.empty());
        EXPECT_NE(train->track_slider, nullptr);
        // Still zero: a bogie that stays on must not start the wait that follows a derailing.
        EXPECT_EQ(train->rail_cooldown, 0u);
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].state, 0);
    EXPECT_EQ(sent[0].point.x, 0.0);
    EXPECT_EQ(sent[0].direction.x, 0.0f);
    EXPECT_EQ(sent[0].direction.z, 1.0f);
    EXPECT_EQ(train->track_slider, nullptr);
    // The wait before the step looks for rails again, counted in steps; the next test runs it
    // down.
    EXPECT_EQ(train->rail_cooldown, 120u);
}

INSTANTIATE_TEST_SUITE_P(Cases, VehicleTrainDerailing,
                         testing::Values(derail_case{"DamageOffNeverAtSpeed", false, 40.0f, 0.3f, false},
                                         derail_case{"DamageOffNeverAtAnyAngle", false, 40.0f, 1.0f, false},
                                         derail_case{"AtTwentyBelowTheFullAngle", true, 20.0f, 0.47f, false},
                                         derail_case{"AtTwentyAboveTheFullAngle", true, 20.0f, 0.48f, true},
                                         derail_case{"AtFortyHalfTheAngle", true, 40.0f, 0.24f, true},
                                         derail_case{"AtFortyBelowHalfTheAngle", true, -40.0f, 0.23f, false},
                                         derail_case{"StandingStillUsesTheFullAngle", true, 0.0f, 0.47f,
                                                     false}),
                         [](const testing::TestParamInfo<derail_case>& info)
                         { return std::string(info.param.name); });

TEST_F(VehicleTrainBogies, ADerailedBogieWaitsOutItsCooldownBeforeTheProbe)
{
    train->rail_cooldown = 120;
    // The pose is one the probe accepts, so the silence during the wait is due to the cooldown
    // alone.
    turn_bogie_over({5.0, 1.0, 0.0});
    // Each step takes one off the cooldown. The step that brings it to 0 does not probe yet; the
    // 121st does, and puts the bogie on 0 -> 1.
    for (int tick = 0; tick < 120; ++tick)
        vehicle.step_train_bogies(step);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(train->rail_cooldown, 0u);
    vehicle.step_train_bogies(step);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].state, 1);
    EXPECT_EQ(sent[0].point.x, 0.0);
    EXPECT_EQ(sent[0].direction.x, 1.0f);
    EXPECT_EQ(train->track_from, 0);
    EXPECT_EQ(train->track_to, 1);
    EXPECT_NE(train->track_slider, nullptr);
}

struct probe_case
{
    const char* name;
    vx_vec3d bogie;
    // The half turn of turn_bogie_over(), which is the bogie's normal pose on the rails; false
    // leaves it as SetUp made it.
    bool upside_down;
    bool rerails;
};

class VehicleTrainReRail : public VehicleTrainBogies, public testing::WithParamInterface<probe_case>
{
protected:
    void check_case();
};

TEST_P(VehicleTrainReRail, TheProbeNeedsAnUprightBoxOverASegmentsInterior)
{
    check_case();
}

// The world's edge index returns every edge whose box, grown by 10 m, holds the probe.
TEST_P(VehicleTrainReRail, TheProbeFindsTheWorldsRailGraph)
{
    use_path_graph();
    check_case();
}

// The bogie was never put on a segment and has no cooldown, so the very first step probes. The
// event and the slider must agree: both appear or neither does.
void VehicleTrainReRail::check_case()
{
    const probe_case& test = GetParam();
    if (test.upside_down)
        turn_bogie_over(test.bogie);
    else
        train->bogie->transform.set_translation(test.bogie);
    vehicle.step_train_bogies(step);
    EXPECT_EQ(!sent.empty(), test.rerails);
    EXPECT_EQ(train->track_slider != nullptr, test.rerails);
}

// Each refused case changes one thing from the first: the turn, the place along the rail, the side
// or the height. Our graph's 0.5 m box already drops a probe 0.55 m aside, but the world's 10 m
// box returns the edge, so there the step itself must refuse it.
INSTANTIATE_TEST_SUITE_P(Cases, VehicleTrainReRail,
                         testing::Values(probe_case{"OverTheMiddle", {5.0, 1.0, 0.0}, true, true},
                                         probe_case{"BoxNotTurnedOver", {5.0, 1.0, 0.0}, false, false},
                                         probe_case{"OverANode", {10.0, 1.0, 0.0}, true, false},
                                         probe_case{"HalfAMetreAside", {5.0, 1.0, 0.55}, true, false},
                                         probe_case{"BelowTheRail", {5.0, 0.8, 0.0}, true, false}),
                         [](const testing::TestParamInfo<probe_case>& info)
                         { return std::string(info.param.name); });

struct frame_case
{
    const char* name;
    vx_vec3 direction;
    // The definition's mirror bit 1 (e = -1).
    bool mirrored;
};

class VehicleTrainSliderFrame : public VehicleTrainBogies, public testing::WithParamInterface<frame_case>
{
};

// The world frame (d, w, v) is a turn, not a reflection, and w points to the side the bogie's
// local -y takes at rest (up, or down when mirrored): the pose the re-rail probe accepts.
TEST_P(VehicleTrainSliderFrame, TheWorldFrameIsATurnWithTheBogieUpright)
{
    const frame_case& test = GetParam();
    c_component_definition definition;
    // Bit 1 has the value 2.
    definition.mirror_flags = test.mirrored ? 2 : 0;
    train->definition = &definition;
    ASSERT_NE(vehicle.set_train_connector(&scene, anchor, true, train->voxel_position, {1.0, 2.0, 3.0},
                                          test.direction, 1),
              nullptr);
    // The definition is local to this test while the train belongs to the fixture and outlives it.
    train->definition = nullptr;
    ASSERT_NE(train->track_slider, nullptr);
    // The frame's axes lie four elements apart: d from 0, w from 4, v from 8.
    const vx_mat4d& f = train->track_slider->frame_b;
    const vx_vec3d d(f.m[0], f.m[1], f.m[2]);
    const vx_vec3d w(f.m[4], f.m[5], f.m[6]);
    const vx_vec3d v(f.m[8], f.m[9], f.m[10]);
    EXPECT_NEAR(d.x, test.direction.x, 1e-6);
    EXPECT_NEAR(d.y, test.direction.y, 1e-6);
    EXPECT_NEAR(d.z, test.direction.z, 1e-6);
    // This is d . (w x v): +1 for a turn, -1 for a reflection. With d along x and w up, v = (0, 0,
    // 1) gives 1 and v = (0, 0, -1) would give -1.
    const double determinant =
        d.x * (w.y * v.z - w.z * v.y) - d.y * (w.x * v.z - w.z * v.x) + d.z * (w.x * v.y - w.y * v.x);
    EXPECT_NEAR(determinant, 1.0, 1e-5);
    // The bound leaves room for a slope: on the climbing case (0.8, 0.6, 0) the upward axis square
    // to the rail is (-0.6, 0.8, 0), so w.y is 0.8 rather than 1.
    EXPECT_GT(w.y * (test.mirrored ? -1.0 : 1.0), 0.7);
    EXPECT_EQ(f.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
}

INSTANTIATE_TEST_SUITE_P(Cases, VehicleTrainSliderFrame,
                         testing::Values(frame_case{"AlongX", {1.0f, 0.0f, 0.0f}, false},
                                         frame_case{"AlongZ", {0.0f, 0.0f, 1.0f}, false},
                                         frame_case{"BackAlongX", {-1.0f, 0.0f, 0.0f}, false},
                                         frame_case{"Diagonal", {0.6f, 0.0f, 0.8f}, false},
                                         frame_case{"Climbing", {0.8f, 0.6f, 0.0f}, false},
                                         frame_case{"MirroredAlongX", {1.0f, 0.0f, 0.0f}, true},
                                         frame_case{"MirroredDiagonal", {-0.6f, 0.0f, 0.8f}, true}),
                         [](const testing::TestParamInfo<frame_case>& info)
                         { return std::string(info.param.name); });

TEST_F(VehicleTrainBogies, ClientsNeverTouchConstraints)
{
    put_on(0, 1, {5.0, 0.0, 0.0});
    vx_physics_constraint* held = train->track_slider;
    // The fourth argument's state 0 would take an authority's train off the rails; with authority
    // false the call records the state and the point, returns the train and leaves the slider
    // alone.
    ASSERT_EQ(vehicle.set_train_connector(&scene, anchor, false, train->voxel_position, {3.0, 0.0, 0.0},
                                          vx_vec3(0.0f, 0.0f, 1.0f), 0),
              train);
    EXPECT_EQ(train->track_slider, held);
    EXPECT_EQ(train->connector_state, 0);
    EXPECT_EQ(train->track_point.x, 3.0);
    // A client's step does nothing, even past a segment's end.
    train->bogie->transform.set_translation({30.0, 0.0, 0.0});
    // The bogie is now 20 m past the end of 0 -> 1, where an authority's step would have to change
    // or leave the segment.
    step.authority = false;
    vehicle.step_train_bogies(step);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(train->track_slider, held);
    // No train component at a voxel: null.
    EXPECT_EQ(vehicle.set_train_connector(&scene, anchor, true, vx_vec3i(1, 1, 1), {},
                                          vx_vec3(1.0f, 0.0f, 0.0f), 1),
              nullptr);
}

} // namespace
