// A spawned explosion inside the real world tick: the blast wave (step 16) queues its large
// explosion, which the explosion step (step 31) of the same tick resolves, and its front fells and
// lights the trees near it while it is still within reach.

#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

class SceneExplosionsTick : public testing::Test
{
protected:
    SceneExplosionsTick()
    {
        scene.physics.init_world();
        scene.physics.execute_events();
        session.add(0, "host");
        session.add(3, "guest");
        arguments.session = &session;
        network_roles_reset_for_tests();
        set_network_roles(true, true);
    }
    ~SceneExplosionsTick() override { network_roles_reset_for_tests(); }

    void tick()
    {
        ++arguments.network_tick;
        scene.tick(arguments);
        arguments.reference_tick = arguments.network_tick;
        scene.physics.tick_synchronous(nullptr, 60, true);
    }

    std::uint32_t tree_events(std::uint32_t peer) const
    {
        std::uint32_t n = 0;
        for (const vx_owned_ptr<c_server_to_client_event>& event : session.peers[peer].events)
            n += event->type_id == c_server_to_client_event_update_tree::kind_id ? 1u : 0u;
        return n;
    }

    c_scene scene{c_scene::without_workers};
    fake_session session;
    c_scene_tick_arguments arguments;
};

TEST_F(SceneExplosionsTick, SpawnedExplosionStrikesInItsFirstTickAndItsFrontReachesTheTrees)
{
    // A grove within 20 m of the centre, one tree 60 m out.
    for (int i = 0; i < 40; ++i)
    {
        const double angle = i * 0.157;
        const double r = 2.0 + (i % 8) * 2.0;
        ASSERT_TRUE(
            scene.trees.add_tree({100.0 + r * std::cos(angle), 2.0, 100.0 + r * std::sin(angle)}, 1.0f));
    }
    ASSERT_TRUE(scene.trees.add_tree({160.0, 2.0, 100.0}, 1.0f));
    scene.trees.fit_tree_states();

    ASSERT_TRUE(
        blast_wave_add(scene.blast_wave_list, {100.0, 2.0, 100.0}, 10.0f, 1.0f, &scene.audio_context.table));
    tick();
    // The kind-14 explosion of magnitude 30 was resolved in the same tick: 20 extra fragments,
    // its sound, and its explosion sphere for this tick.
    EXPECT_TRUE(scene.projectiles.impact_queue.empty());
    EXPECT_EQ(scene.projectiles.projectiles.size(), 20u);
    ASSERT_EQ(scene.projectiles.sound_events.size(), 1u);
    ASSERT_EQ(scene.layers.explosion_spheres.size(), 1u);
    EXPECT_FLOAT_EQ(scene.layers.explosion_spheres.at(0).radius, 32.0f * 22.0f);
    for (int i = 1; i < 40; ++i)
        tick();
    // The front passed 200 m on tick 35: the trees were touched until then, the far one never
    // felled (it lies beyond half the radius while the front is near).
    EXPECT_GT(scene.trees.dynamic_tree_list().size(), 0u);
    EXPECT_GT(tree_events(1), 0u) << "the guest hears of the fallen trees";
    EXPECT_EQ(tree_events(0), 0u) << "the server's own client already holds them";
    for (int i = 40; i < 272; ++i)
        tick();
    EXPECT_TRUE(scene.blast_wave_list.waves.empty()) << "a wave lives 271 ticks";
}

} // namespace
