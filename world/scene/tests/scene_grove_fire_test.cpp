// A fire at the edge of a grove inside the real world tick, on the authority with the server's own
// client (peer 0) and a remote player (peer 3): within a seeded run the fire sets a grove tree
// alight, the burning tree spreads to a neighbour, and the tree that burns up is announced once;
// the remote player hears each tree's lighting (kind 1) and burning up (kind 3), peer 0 nothing.

#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>

namespace
{

class SceneGroveFire : public testing::Test
{
protected:
    SceneGroveFire()
    {
        scene.physics.init_world();
        scene.physics.execute_events();
        session.add(0, "host");
        session.add(3, "guest");
        arguments.session = &session;
        network_roles_reset_for_tests();
        set_network_roles(true, true);
    }
    ~SceneGroveFire() override { network_roles_reset_for_tests(); }

    void tick()
    {
        ++arguments.network_tick;
        scene.tick(arguments);
        arguments.reference_tick = arguments.network_tick;
        scene.physics.tick_synchronous(nullptr, 60, true);
    }

    // The kinds of event 60 a peer was sent, by tree.
    std::map<std::uint32_t, std::multiset<std::uint32_t>> tree_events(std::size_t peer) const
    {
        std::map<std::uint32_t, std::multiset<std::uint32_t>> heard;
        for (const vx_owned_ptr<c_server_to_client_event>& event : session.peers[peer].events)
        {
            if (event->type_id != c_server_to_client_event_update_tree::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_update_tree&>(*event);
            heard[e.tree_index].insert(e.action);
        }
        return heard;
    }

    c_scene scene{c_scene::without_workers};
    fake_session session;
    c_scene_tick_arguments arguments;
};

TEST_F(SceneGroveFire, AFireLightsTheGroveTheFireSpreadsAndOnlyRemotePeersHearIt)
{
    // The island's grove: 20 x 20 trees 5 m apart from (40, 1.5, 40).
    for (int row = 0; row < 20; ++row)
    {
        for (int column = 0; column < 20; ++column)
            ASSERT_TRUE(scene.trees.add_tree({40.0 + 5.0 * column, 1.5, 40.0 + 5.0 * row}, 1.0f));
    }
    scene.trees.fit_tree_states();
    std::srand(11);
    vx_shared_ptr<world_fire_node> fire = scene.layers.add_fire(1.0f);
    fire->position = {97.5, 2.0, 97.5};
    fire->intensity = 1.0f;

    // The fire sets a tree within 10 m of it alight on some fire step (every 30th tick).
    std::uint32_t first = 0;
    for (int i = 0; i < 30 * 400 && tree_events(1).empty(); ++i)
        tick();
    ASSERT_FALSE(tree_events(1).empty()) << "no tree caught in 400 fire steps";
    first = tree_events(1).begin()->first;
    const vx_vec3d foot = scene.trees.find_group(0)->foot(first);
    EXPECT_LT(std::hypot(foot.x - 97.5, foot.z - 97.5), 10.5) << first;

    // The fire goes out; the burning tree passes the spread threshold (level 100) and lights a
    // neighbour, and burns up at level 255.
    fire->intensity = 0.0f;
    for (int i = 0; i < 30 * 260; ++i)
        tick();
    const auto guest = tree_events(1);
    ASSERT_GE(guest.size(), 2u) << "the fire spread";
    ASSERT_TRUE(guest.contains(first));
    EXPECT_EQ(guest.at(first).count(1), 1u) << "lit once";
    EXPECT_EQ(guest.at(first).count(3), 1u) << "burnt up once";
    EXPECT_EQ(guest.at(first).count(0), 0u);
    for (const auto& [tree, kinds] : guest)
    {
        EXPECT_EQ(kinds.count(1), 1u) << tree;
        EXPECT_LE(kinds.count(3), 1u) << tree;
    }
    EXPECT_TRUE(tree_events(0).empty()) << "the server's own client holds the states already";
    EXPECT_NE(scene.trees.find_group(0)->states.at(first) & tree_state_burnt, 0);
}

} // namespace
