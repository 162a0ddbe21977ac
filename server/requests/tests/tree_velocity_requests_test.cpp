// Request 101: the sender alone hears the fallen tree's spin (event 169), at most
// tree_velocity_answers_per_tick answers a tick with the rest dropped and counted; an id that no
// fallen tree has answers nothing and touches nothing.

#include "server/requests/tests/player_requests_test_support.h"

#include <gtest/gtest.h>

namespace
{

// Fells one tree with a known spin, then sends requests as different players and counts the
// answers each peer got. Both the answers read back and the spending limit start afresh at
// next_tick, so each expected count covers one tick only.
class TreeVelocityRequests : public PlayerRequestSession
{
protected:
    void SetUp() override
    {
        PlayerRequestSession::SetUp();
        scene.trees.add_tree({40.0, 1.5, 40.0}, 1.0f);
        scene.trees.fit_tree_states();
        const tree_world world{&scene.physics, nullptr, nullptr, true};
        // The tree has index 0 in its group but falls under dynamic id 4. Requests go by the
        // dynamic id, so ask(4) finds it.
        ASSERT_TRUE(scene.trees.fell_tree(scene.trees.find_group(0), 0, 4, world));
        // The body is reached through the dynamic tree list, so the spin can only be set after the
        // felling.
        scene.physics.set_angular_velocity(scene.trees.dynamic_tree_list().at(0).body, {0.0f, 0.5f, 0.0f});
    }

    static vx_owned_ptr<c_client_to_server_request_sync_tree_velocity> ask(std::uint32_t id)
    {
        auto request = make<c_client_to_server_request_sync_tree_velocity>();
        request->tree_id = id;
        return request;
    }
};

TEST_F(TreeVelocityRequests, TheSenderHearsTheSpinWithinItsBudget)
{
    send(player_a, ask(4), ask(77));
    ASSERT_EQ(sent<c_server_to_client_event_sync_tree_velocity>(player_a).size(), 1u);
    const auto* spin = sent<c_server_to_client_event_sync_tree_velocity>(player_a).front();
    EXPECT_EQ(spin->tree_id, 4u);
    EXPECT_EQ(spin->angular_velocity.y, 0.5f);
    EXPECT_TRUE(sent<c_server_to_client_event_sync_tree_velocity>(player_b).empty());
    EXPECT_TRUE(sent<c_server_to_client_event_sync_tree_velocity>(host_peer).empty());
    EXPECT_EQ(handler.budget().tree_velocity_drops(), 0u) << "an unknown id spends nothing";

    next_tick();
    // Twelve has to exceed the per-tick limit for drops to show: a limit of 8, say, would give 8
    // answers and 4 drops.
    for (int i = 0; i < 12; ++i)
        send(player_a, ask(4));
    EXPECT_EQ(sent<c_server_to_client_event_sync_tree_velocity>(player_a).size(),
              tree_velocity_answers_per_tick);
    EXPECT_EQ(handler.budget().tree_velocity_drops(), 12u - tree_velocity_answers_per_tick);
    // Still the tick in which player_a ran out, so a next_tick before this would prove nothing.
    send(player_b, ask(4));
    EXPECT_EQ(sent<c_server_to_client_event_sync_tree_velocity>(player_b).size(), 1u)
        << "a budget of its own";
    next_tick();
    send(player_a, ask(4));
    EXPECT_EQ(sent<c_server_to_client_event_sync_tree_velocity>(player_a).size(), 1u) << "a new tick";
}

} // namespace
