// The trees' variation table is drawn once per process: a save's temporary scene (its own tree
// manager) is built on another thread while the tick's trees read the table and make capsules.
// Run under ThreadSanitizer.
#include "engine/physics/vx_physics_scene.h"
#include "world/environment/tree_variation_matrices.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

TEST(TreeVariationThreads, ASavesSceneDrawsNothingWhileTheTickReadsTheTable)
{
    const vx_mat4d first = tree_variation_of(3);
    std::atomic<bool> saving{true};
    std::thread save(
        [&]
        {
            for (int i = 0; i < 2; ++i)
            {
                auto scene = std::make_unique<c_scene>(c_scene::without_workers);
                scene->trees.add_tree({10.0, 1.5, 10.0}, 1.0f);
                scene->trees.fit_tree_states();
                vx_array<std::uint8_t> bytes;
                scene->write_tree_states(bytes);
            }
            saving = false;
        });
    vx_physics_scene physics;
    physics.init_world();
    c_tree_manager trees;
    for (int i = 0; i < 20; ++i)
        trees.add_tree({40.0 + i, 1.5, 40.0}, 1.0f);
    trees.fit_tree_states();
    int rounds = 0;
    while (saving || rounds == 0)
    {
        trees.activate_physics_near_point({45.0, 1.5, 40.0}, physics);
        for (int i = 0; i < 12; ++i)
            trees.tick({&physics, nullptr, nullptr, true});
        physics.execute_events();
        ++rounds;
    }
    save.join();
    EXPECT_EQ(tree_variation_of(3), first) << "drawn once";
    EXPECT_EQ(tree_variation_of(11), first) << "tree n uses matrix n mod 8";
}

} // namespace
