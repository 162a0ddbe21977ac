// Ropes: layout, rest lengths, anchors, state restore.

#include "engine/physics/tests/physics_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The rope's total rest length is given apart from its end points, so a case can be slack or
// stretched from the start.
struct rope_case
{
    std::uint32_t segments;
    float length;
    vx_vec3d from;
    vx_vec3d to;
};

// GoogleTest finds this overload by argument-dependent lookup and prints it for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const rope_case& c, std::ostream* out)
{
    *out << c.segments << " segments, length " << c.length;
}

// The scene fixture already derives from the GoogleTest base class, so the parameter comes in
// through WithParamInterface rather than TestWithParam, which would bring in that base a second
// time.
class PhysicsRopeLayoutTest : public PhysicsSceneFixture, public ::testing::WithParamInterface<rope_case>
{
};

TEST_P(PhysicsRopeLayoutTest, RopeOfNSegmentsHasNPlus2NodesRestingAtLengthOverLinks)
{
    const rope_case& c = GetParam();
    vx_ring_array<vx_physics_rope_anchor> anchors;
    vx_physics_rope* rope =
        scene.create_rope(c.from, {1, 0, 0}, c.to, {3, 0, 0}, c.segments, 4.0f, anchors, c.length);
    // With 3 segments and length 2 there are 5 nodes and 4 links, each resting at 0.5, although
    // the ends lie 8 apart and the nodes start 2 apart.
    const std::uint32_t nodes = c.segments + 2;
    const std::uint32_t links = c.segments + 1;
    const float rest = c.length / static_cast<float>(links);

    ASSERT_TRUE(rope->body);
    EXPECT_EQ(rope->body->m_nodes.size(), static_cast<int>(nodes));
    EXPECT_EQ(rope->body->m_links.size(), static_cast<int>(links));
    ASSERT_EQ(rope->nodes.size(), nodes);
    ASSERT_EQ(rope->links.size(), links);
    EXPECT_EQ(rope->mass, 4.0f);
    EXPECT_NEAR(rope->body->getTotalMass(), 4.0, 1e-9);

    for (std::uint32_t i = 0; i < nodes; ++i)
    {
        // The fraction is divided in float and only then widened. For fifteenths a double quotient
        // would differ by more than the 1e-9 allowed below.
        const double t = static_cast<double>(static_cast<float>(i) / static_cast<float>(links));
        const vx_physics_rope_node& node = rope->nodes.at(i);
        EXPECT_NEAR(node.position.x, c.from.x + (c.to.x - c.from.x) * t, 1e-9) << i;
        EXPECT_EQ(node.previous_position, node.position);
        EXPECT_EQ(node.normal, vx_vec3(0, 1, 0));
        // The end velocities 1 and 3 are blended along the rope like the positions, so a node
        // halfway along starts at 2.
        EXPECT_NEAR(node.velocity.x, 1.0f + 2.0f * static_cast<float>(t), 1e-6f) << i;
        // Bullet's nodes lie on the same line.
        EXPECT_NEAR(rope->body->m_nodes[static_cast<int>(i)].m_x.x(), node.position.x, 1e-6) << i;
    }
    for (std::uint32_t i = 0; i < links; ++i)
    {
        EXPECT_EQ(rope->links.at(i).rest_length, rest);
        EXPECT_EQ(rope->links.at(i).c1, rest * rest);
        EXPECT_NEAR(rope->body->m_links[static_cast<int>(i)].m_rl, rest, 1e-6) << i;
        EXPECT_NEAR(rope->body->m_links[static_cast<int>(i)].m_c1, rest * rest, 1e-5) << i;
    }

    // The Bullet body exists as soon as create_rope returns, which is why it can be checked above.
    // List and world membership are checked once the queued events have run.
    scene.execute_events();
    ASSERT_EQ(scene.registry().list<e_physics_list::ropes>().size(), 1u);
    EXPECT_EQ(scene.simulation().world().getSoftBodyArray().size(), 1);
    const btBroadphaseProxy& proxy = *rope->body->getBroadphaseHandle();
    EXPECT_EQ(proxy.m_collisionFilterGroup, 1);
    EXPECT_EQ(proxy.m_collisionFilterMask, 127);
    // Code that takes an object from a Bullet user pointer gets null for a rope and must allow for
    // it.
    EXPECT_EQ(rope->body->getUserPointer(), nullptr);

    // Bullet's own first-step reset of rest lengths does not undo the rope's length.
    run_ticks(1);
    for (std::uint32_t i = 0; i < links; ++i)
    {
        EXPECT_NEAR(rope->body->m_links[static_cast<int>(i)].m_rl, rest, 1e-6) << i;
        EXPECT_NEAR(rope->links.at(i).rest_length, rest, 1e-6f) << i;
    }
}

// The rest lengths are 15/15 = 1, 2/1 = 2 and 2/4 = 0.5. The second case has no inner nodes, just
// two ends and one link. Names are built from the segment count alone, so a new case needs a count
// not used yet.
INSTANTIATE_TEST_SUITE_P(Layouts, PhysicsRopeLayoutTest,
                         ::testing::Values(
                             // Rests at 1.0 per link whatever the ends' distance.
                             rope_case{14, 15.0f, {0, 20, 0}, {4, 20, 0}},
                             rope_case{0, 2.0f, {0, 20, 0}, {1, 20, 0}},
                             rope_case{3, 2.0f, {-1, 20, 0}, {7, 20, 0}}),
                         [](const ::testing::TestParamInfo<rope_case>& info)
                         { return "Segments" + std::to_string(info.param.segments); });

// ---- Segment counts past what a rope can hold ----

struct rope_segments_case
{
    const char* name;
    std::uint32_t segments;
    // Segments the built rope has.
    std::uint32_t built;
    // Whether exactly one log line is expected; otherwise there must be none.
    bool logged;
};

class PhysicsRopeSegmentsTest : public PhysicsSceneFixture,
                                public ::testing::WithParamInterface<rope_segments_case>
{
};

// Counts of 2^31 and more would reach Bullet negative, and the largest would wrap the spacing's
// divisor to 0: they are cut to the maximum, with one log line.
TEST_P(PhysicsRopeSegmentsTest, SegmentCountIsCutToTheMaximumWithALogLine)
{
    const rope_segments_case& c = GetParam();
    // The capture has to exist before create_rope, because the cut and its log line happen during
    // that call.
    physics_log_capture log;
    vx_ring_array<vx_physics_rope_anchor> anchors;
    vx_physics_rope* rope =
        scene.create_rope({0, 20, 0}, {}, {10, 20, 0}, {}, c.segments, 2.0f, anchors, 12.0f);
    ASSERT_TRUE(rope->body);
    EXPECT_EQ(rope->body->m_nodes.size(), static_cast<int>(c.built + 2));
    EXPECT_EQ(rope->body->m_links.size(), static_cast<int>(c.built + 1));
    EXPECT_EQ(rope->nodes.size(), c.built + 2);
    EXPECT_EQ(rope->links.size(), c.built + 1);
    // The full length is shared among the links actually built, not the number asked for, so a cut
    // rope keeps its total length.
    EXPECT_FLOAT_EQ(rope->links.at(0).rest_length, 12.0f / static_cast<float>(c.built + 1));
    // The last node still reaches the far end, which shows that the spacing also uses the cut
    // count.
    EXPECT_EQ(rope->nodes.at(c.built + 1).position.x, 10.0);
    ASSERT_EQ(log.lines.size(), c.logged ? 1u : 0u);
    if (c.logged)
    {
        // The line must name the count that was asked for, not the maximum it was cut to.
        EXPECT_NE(log.lines[0].find(std::to_string(c.segments)), std::string::npos) << log.lines[0];
        EXPECT_EQ(log.lines[0].back(), '\n');
    }
}

constexpr std::uint32_t max_segments = vx_physics_rope::max_segments;

// The first two cases pin the boundary: the maximum itself is accepted silently, and one more is
// cut and logged.
INSTANTIATE_TEST_SUITE_P(
    Counts, PhysicsRopeSegmentsTest,
    ::testing::Values(rope_segments_case{"at_the_maximum", max_segments, max_segments, false},
                      rope_segments_case{"one_past", max_segments + 1, max_segments, true},
                      rope_segments_case{"two_to_the_31", 1u << 31, max_segments, true},
                      rope_segments_case{"largest", std::numeric_limits<std::uint32_t>::max(), max_segments,
                                         true}),
    [](const ::testing::TestParamInfo<rope_segments_case>& info) { return std::string(info.param.name); });

// Nine segments make ten links, so the rest length goes from 1.0 to 0.5 per link when the total
// changes from 10 to 5. The command is queued before the rope's creation has been processed, so
// both are handled within the one tick.
TEST_F(PhysicsSceneFixture, RopeRestLengthCommandAndReadBack)
{
    vx_ring_array<vx_physics_rope_anchor> anchors;
    vx_physics_rope* rope = scene.create_rope({0, 20, 0}, {}, {10, 20, 0}, {}, 9, 1.0f, anchors, 10.0f);
    scene.set_rope_rest_length(rope, 5.0f);
    run_ticks(1);
    for (int i = 0; i < rope->body->m_links.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(rope->body->m_links[i].m_rl, 0.5);
    }
    // Read back after the step: the free rope fell.
    EXPECT_FLOAT_EQ(rope->links.at(0).rest_length, 0.5f);
    // Node 5 is an inner node. With no anchors, gravity moves it in the first tick, and its new
    // position and velocity must show in the rope's own copy.
    EXPECT_LT(rope->nodes.at(5).position.y, 20.0);
    EXPECT_LT(rope->nodes.at(5).velocity.y, 0.0f);
}

// Two static boxes with a rope between them. The anchor offset of -0.5 from box height 10 puts
// both anchor points at 9.5, where the rope's ends are created, so the anchors start without a
// pull.
class PhysicsRopeAnchorTest : public PhysicsSceneFixture
{
protected:
    void SetUp() override
    {
        PhysicsSceneFixture::SetUp();
        left = scene.create_box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
        right = scene.create_box({6, 10, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
        vx_ring_array<vx_physics_rope_anchor> anchors;
        anchors.push_back({0, left, {0, -0.5f, 0}});
        // Five segments give nodes 0 to 6, so node 6 is the far end.
        anchors.push_back({6, right, {0, -0.5f, 0}});
        rope = scene.create_rope({0, 9.5, 0}, {}, {6, 9.5, 0}, {}, 5, 2.0f, anchors, 6.5f);
        // create_rope takes the anchors over and leaves the caller's array empty, so the array
        // cannot be reused for a second rope without filling it again.
        EXPECT_TRUE(anchors.empty());
        scene.execute_events();
    }

    vx_physics_scene_object_box* left = nullptr;
    vx_physics_scene_object_box* right = nullptr;
    vx_physics_rope* rope = nullptr;
};

TEST_F(PhysicsRopeAnchorTest, AnchoredRopeHangsBetweenItsAnchors)
{
    EXPECT_EQ(rope->body->m_anchors.size(), 2);
    EXPECT_EQ(left->anchored_ropes.size(), 1u);
    // This count follows the anchors, not the rope's seven nodes: it is 2 here and drops to 1 when
    // one anchor body dies. Index 1 below therefore means the second anchor's node, at x = 6.
    EXPECT_EQ(rope->get_node_count(), 2u);
    const vx_vec3d end = rope->get_node_position(1);
    EXPECT_EQ(end, vx_vec3d(6, 9.5, 0));

    run_ticks(120);
    // The ends stay at their anchors; the middle sags.
    EXPECT_NEAR(rope->nodes.at(0).position.y, 9.5, 0.05);
    EXPECT_NEAR(rope->nodes.at(6).position.x, 6.0, 0.05);
    // The rope is 6.5 long over a gap of 6. Pulled into a V without stretching, its middle could
    // hang sqrt(3.25² - 3²) = 1.25 below the ends, so a drop of 0.2 is well within reach.
    EXPECT_LT(rope->nodes.at(3).position.y, 9.3);
}

TEST_F(PhysicsRopeAnchorTest, DestroyingTheRopeUnlistsItFromItsObjects)
{
    scene.destroy_rope(rope);
    scene.execute_events();
    EXPECT_EQ(scene.registry().list<e_physics_list::ropes>().size(), 0u);
    EXPECT_EQ(scene.simulation().world().getSoftBodyArray().size(), 0);
    EXPECT_TRUE(left->anchored_ropes.empty());
    EXPECT_TRUE(right->anchored_ropes.empty());
}

// The box holds one entry per anchor: one from the fixture's rope and two from this one, 3 in all.
// Destroying the rope must remove both of its entries, since a leftover one would point to a
// destroyed rope.
TEST_F(PhysicsRopeAnchorTest, ARopeAnchoredTwiceToOneObjectIsListedTwiceAndUnlistedOnceDestroyed)
{
    vx_ring_array<vx_physics_rope_anchor> anchors;
    anchors.push_back({0, left, {0, -0.5f, 0}});
    anchors.push_back({2, left, {0.5f, 0, 0}});
    vx_physics_rope* twice = scene.create_rope({0, 9.5, 0}, {}, {0.5, 10, 0}, {}, 1, 1.0f, anchors, 1.0f);
    scene.execute_events();
    ASSERT_EQ(left->anchored_ropes.size(), 3u);
    scene.destroy_rope(twice);
    scene.execute_events();
    ASSERT_EQ(left->anchored_ropes.size(), 1u);
    EXPECT_EQ(left->anchored_ropes.at(0), rope);
}

// Destroying a body must take its anchor off the Bullet soft body and off the rope's own list
// alike, because both hold a pointer to it. The rope itself lives on.
TEST_F(PhysicsRopeAnchorTest, DestroyingAnAnchorBodyFirstReleasesTheRopeEndAndStaysClean)
{
    scene.destroy_box(right);
    scene.execute_events();
    // The rope no longer holds the dead body; its other end still hangs from `left`.
    EXPECT_EQ(rope->body->m_anchors.size(), 1);
    EXPECT_EQ(rope->body->m_anchors[0].m_body, left->body.get());
    ASSERT_EQ(rope->anchors.size(), 1u);
    EXPECT_EQ(rope->anchors.at(0).object, left);
    EXPECT_EQ(rope->get_node_count(), 1u);

    run_ticks(60);
    EXPECT_NEAR(rope->nodes.at(0).position.y, 9.5, 0.05);
    // The free end swings down.
    EXPECT_LT(rope->nodes.at(6).position.y, 8.0);
    // The rope now has one anchor left, and its destruction must still clear the entry in the
    // surviving box.
    scene.destroy_rope(rope);
    scene.execute_events();
    EXPECT_TRUE(left->anchored_ropes.empty());
}

// One segment gives nodes 0 to 2, so -1 and 99 fall outside on either side, while the third anchor
// has a valid node but no object. Each is dropped without stopping the rope from being built.
TEST_F(PhysicsRopeAnchorTest, BadAnchorNodeGetsNoBulletAnchor)
{
    vx_ring_array<vx_physics_rope_anchor> anchors;
    anchors.push_back({-1, left, {}});
    anchors.push_back({99, right, {}});
    anchors.push_back({0, nullptr, {}});
    vx_physics_rope* odd = scene.create_rope({0, 9.5, 0}, {}, {1, 9.5, 0}, {}, 1, 1.0f, anchors, 1.0f);
    // Node 42 does not exist either, so the queued impulse goes through the same kind of range
    // case when the events run.
    scene.set_rope_node_impulse(odd, 42, {1, 1, 1});
    scene.execute_events();
    EXPECT_EQ(odd->body->m_anchors.size(), 0);
    run_ticks(2);
}

TEST_F(PhysicsSceneFixture, NodeImpulseMovesFreeNodesOnly)
{
    vx_ring_array<vx_physics_rope_anchor> anchors;
    vx_physics_rope* rope = scene.create_rope({0, 50, 0}, {}, {2, 50, 0}, {}, 1, 3.0f, anchors, 2.0f);
    scene.execute_events();
    // Bullet stores a zero mass as a zero inverse mass, which fixes the node in place. Node 0 must
    // then stay at exactly 0 under the same impulse that moves node 2.
    rope->body->setMass(0, 0);
    scene.set_rope_node_impulse(rope, 0, {0, 0, 100});
    scene.set_rope_node_impulse(rope, 2, {0, 0, 100});
    run_ticks(1);
    EXPECT_EQ(rope->nodes.at(0).position.z, 0.0);
    EXPECT_GT(rope->nodes.at(2).position.z, 0.0);
}

// Two segments make 4 nodes and 3 links. The first call brings 4 nodes and 2 links, the second 1
// node and 3 links, so each call restores just one half. No tick runs in between, so the values
// can be compared exactly.
TEST_F(PhysicsSceneFixture, NodeLinkDataRestoresEachHalfOnlyWhenItsCountMatches)
{
    vx_ring_array<vx_physics_rope_anchor> anchors;
    vx_physics_rope* rope = scene.create_rope({0, 50, 0}, {}, {3, 50, 0}, {}, 2, 1.0f, anchors, 3.0f);
    scene.execute_events();

    vx_array<vx_physics_rope_node> nodes(4);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        // Position and previous position get different heights, 7 and 7.5, so a restore that mixed
        // up Bullet's m_x and m_q would fail.
        nodes.at(i) = {{double(i), 7, 0}, {double(i), 7.5, 0}, {0, 0, 1}, {0, 2, 0}};
    }
    vx_array<vx_physics_rope_link> wrong_links(2);
    scene.set_rope_node_link_data(rope, std::move(nodes), std::move(wrong_links));
    scene.execute_events();
    EXPECT_EQ(rope->body->m_nodes[2].m_x, btVector3(2, 7, 0));
    EXPECT_EQ(rope->body->m_nodes[2].m_q, btVector3(2, 7.5, 0));
    EXPECT_EQ(rope->body->m_nodes[2].m_v, btVector3(0, 2, 0));
    // Still the created rest length, 3.0 over 3 links, as the link half was refused.
    EXPECT_DOUBLE_EQ(rope->body->m_links[0].m_rl, 1.0);

    vx_array<vx_physics_rope_node> wrong_nodes(1);
    vx_array<vx_physics_rope_link> links(3);
    for (vx_physics_rope_link& link : links)
    {
        link = {2.0f, 0.5f, 4.0f, 4.0f, {0, 1, 0}};
    }
    scene.set_rope_node_link_data(rope, std::move(wrong_nodes), std::move(links));
    scene.execute_events();
    // The nodes keep the state from the first call: a refused half is left alone, not reset.
    EXPECT_EQ(rope->body->m_nodes[2].m_x, btVector3(2, 7, 0));
    EXPECT_DOUBLE_EQ(rope->body->m_links[1].m_rl, 2.0);
    EXPECT_DOUBLE_EQ(rope->body->m_links[1].m_c0, 0.5);
    EXPECT_EQ(rope->body->m_links[1].m_c3, btVector3(0, 1, 0));
}

// Saved states come from files and peers: a half holding a value that is not a finite number is
// not restored, the other half is.
TEST_F(PhysicsSceneFixture, NodeLinkDataWithANonFiniteValueSkipsThatHalf)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The flag tells which half gets the bad entry. The other half's field holds a good value that
    // is not used.
    struct bad_case
    {
        const char* name;
        bool bad_nodes;
        vx_physics_rope_node node;
        vx_physics_rope_link link;
    };
    const vx_physics_rope_node good_node{{1, 7, 0}, {1, 7, 0}, {0, 1, 0}, {0, 0, 0}};
    const vx_physics_rope_link good_link{2.0f, 0.5f, 4.0f, 4.0f, {0, 1, 0}};
    const std::vector<bad_case> cases = {
        {"position", true, {{nan, 7, 0}, {1, 7, 0}, {0, 1, 0}, {}}, good_link},
        {"previous position", true, {{1, 7, 0}, {1, nan, 0}, {0, 1, 0}, {}}, good_link},
        {"velocity", true, {{1, 7, 0}, {1, 7, 0}, {0, 1, 0}, {0, 0, inf}}, good_link},
        {"rest length", false, good_node, {static_cast<float>(nan), 0.5f, 4.0f, 4.0f, {0, 1, 0}}},
        {"gradient", false, good_node, {2.0f, 0.5f, 4.0f, 4.0f, {inf, 1, 0}}},
    };
    for (const bad_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_ring_array<vx_physics_rope_anchor> anchors;
        vx_physics_rope* rope = scene.create_rope({0, 50, 0}, {}, {3, 50, 0}, {}, 2, 1.0f, anchors, 3.0f);
        scene.execute_events();
        vx_array<vx_physics_rope_node> nodes(4);
        vx_array<vx_physics_rope_link> links(3);
        for (vx_physics_rope_node& node : nodes)
        {
            node = good_node;
        }
        for (vx_physics_rope_link& link : links)
        {
            link = good_link;
        }
        if (c.bad_nodes)
        {
            // The bad value goes into the last entry while the checks below look at entry 0. The
            // whole half must therefore be examined before any of it is written, or the early
            // entries would already be restored.
            nodes.at(3) = c.node;
        }
        else
        {
            links.at(2) = c.link;
        }
        scene.set_rope_node_link_data(rope, std::move(nodes), std::move(links));
        scene.execute_events();
        const btSoftBody& body = *rope->body;
        // A restored node 0 is at (1, 7, 0), a created one at (0, 50, 0). A restored link rests at
        // 2.0, a created one at 1.0. With bad nodes the first comparison must be false and the
        // second true, and the other way round with a bad link.
        EXPECT_EQ(body.m_nodes[0].m_x == btVector3(1, 7, 0), !c.bad_nodes);
        EXPECT_EQ(body.m_links[0].m_rl == 2.0, c.bad_nodes);
        for (int i = 0; i < body.m_nodes.size(); ++i)
        {
            // These are the components in which the cases above place their NaN or infinity:
            // position x, previous position y and velocity z. The link loop does the same for rest
            // length and gradient x.
            EXPECT_TRUE(std::isfinite(body.m_nodes[i].m_x.x()) && std::isfinite(body.m_nodes[i].m_q.y()) &&
                        std::isfinite(body.m_nodes[i].m_v.z()));
        }
        for (int i = 0; i < body.m_links.size(); ++i)
        {
            EXPECT_TRUE(std::isfinite(body.m_links[i].m_rl) && std::isfinite(body.m_links[i].m_c3.x()));
        }
        // Each case builds its own rope, so the next one starts again from created values and not
        // from this case's restored half.
        scene.destroy_rope(rope);
        scene.execute_events();
    }
}
} // namespace
