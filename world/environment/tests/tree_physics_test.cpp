// Tree physics on the real physics scene: trunk capsules near vehicles and their release, felling
// from contacts and explosions, the fallen-tree limit, fire carried into a fall, explosion pushes,
// and a client's own falls taking the authority's ids.
#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/environment/c_tree_manager.h"
#include "world/environment/tree_variation_matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

struct announced_fall
{
    std::uint64_t key;
    std::uint32_t tree_index;
    std::int32_t dynamic_id;
};

class tree_fall_recorder final : public tree_peers
{
public:
    void announce_tree_fall(std::uint64_t key, std::uint32_t tree_index, std::int32_t dynamic_id) override
    {
        falls.push_back({key, tree_index, dynamic_id});
    }
    std::vector<announced_fall> falls;
};

class fixed_bodies final : public tree_vehicle_bodies
{
public:
    void visit_simulating_bodies(tree_body_visitor& visitor) const override
    {
        for (const vx_aabbd& box : boxes)
            visitor.body_box(box);
    }
    std::vector<vx_aabbd> boxes;
};

class TreePhysics : public ::testing::Test
{
protected:
    void SetUp() override { physics.init_world(); }

    // `count` trees 5 m apart in rows of 20 along x from (40, 1.5, 40), all in cell (0, 0), fitted.
    tree_group& plant(std::uint32_t count, float scale = 1.0f)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            trees.add_tree({40.0 + 5.0 * (i % 20), 1.5, 40.0 + 5.0 * (i / 20)}, scale);
        trees.fit_tree_states();
        return *trees.find_group(tree_cell_key(0, 0));
    }

    tree_world world(bool authority) { return {&physics, &particles, &peers, authority}; }

    std::uint32_t count_capsules() const
    {
        return physics.registry().list<e_physics_list::capsule_trees>().size();
    }
    std::uint32_t count_fallen_bodies() const
    {
        return physics.registry().list<e_physics_list::compound_shapes>().size();
    }

    vx_physics_scene physics;
    c_particle_manager particles;
    tree_fall_recorder peers;
    c_tree_manager trees;
};

TEST_F(TreePhysics, TheFiftyFirstFallGivesWayToTheOldest)
{
    tree_group& group = plant(51);
    for (std::int32_t i = 0; i < 51; ++i)
        ASSERT_TRUE(trees.fell_tree(&group, static_cast<std::uint32_t>(i), i, world(true)));
    ASSERT_EQ(trees.dynamic_tree_list().size(), 50u);
    EXPECT_EQ(trees.dynamic_tree_list().at(0).dynamic_id, 1);
    EXPECT_EQ(trees.dynamic_tree_list().at(49).dynamic_id, 50);
    physics.execute_events();
    EXPECT_EQ(count_fallen_bodies(), 50u) << "the oldest body went first";
    EXPECT_EQ(group.states.at(0), tree_state_fallen) << "the tree stays fallen";
    EXPECT_FALSE(trees.fell_tree(&group, 3, 99, world(true))) << "a fallen tree falls once";

    // The fallen body stands where the tree did: a fifth of the way up, along the tree's axis.
    const dynamic_tree_record& last = trees.dynamic_tree_list().at(49);
    const vx_vec3d foot = group.foot(50);
    const vx_vec3d at = last.body->get_transform().translation();
    const vx_vec3d up = tree_variation_of(50).column3(1);
    EXPECT_NEAR(at.x, foot.x + 2.0 * up.x, 1e-6);
    EXPECT_NEAR(at.y, foot.y + 2.0 * up.y, 1e-6);
    EXPECT_NEAR(last.render_transform.translation().x, foot.x, 1e-6);
}

TEST_F(TreePhysics, TwoHitsInOneStepFellOnceAndAnnounceInOrder)
{
    tree_group& group = plant(3);
    trees.set_authority(true);
    ASSERT_TRUE(trees.on_tree_contact(&group, 1));
    ASSERT_TRUE(trees.on_tree_contact(&group, 1));
    EXPECT_TRUE(trees.dynamic_tree_list().empty()) << "nothing is made during the step";
    trees.tick(world(true));
    EXPECT_EQ(trees.dynamic_tree_list().size(), 1u);
    EXPECT_EQ(trees.next_dynamic_id(), 2);
    ASSERT_EQ(peers.falls.size(), 2u);
    EXPECT_EQ(peers.falls[0].dynamic_id, 0);
    EXPECT_EQ(peers.falls[1].dynamic_id, 1);
    EXPECT_EQ(peers.falls[0].tree_index, 1u);
    EXPECT_EQ(peers.falls[0].key, tree_cell_key(0, 0));
    EXPECT_TRUE(trees.pending_falls().empty());

    // The queue holds 64 hits; more are refused and counted. A client records none.
    for (std::uint32_t i = 0; i < c_tree_manager::felling_queue_limit; ++i)
        EXPECT_TRUE(trees.on_tree_contact(&group, 0));
    EXPECT_FALSE(trees.on_tree_contact(&group, 0));
    EXPECT_EQ(trees.busy_contacts(), 1u);
    trees.tick(world(false));
    EXPECT_FALSE(trees.on_tree_contact(&group, 2));
    EXPECT_TRUE(trees.felling_queue().empty());
    EXPECT_EQ(trees.dynamic_tree_list().size(), 1u) << "a client fells nothing from contacts";
}

TEST_F(TreePhysics, CapsulesLiveElevenTicksAfterTheLastActivation)
{
    tree_group& group = plant(4);
    fixed_bodies bodies;
    // A body 8 m from the first tree: within 10 m of the group's box once grown.
    bodies.boxes.push_back({{28.0, 0.0, 38.0}, {32.0, 3.0, 42.0}});
    trees.tick(world(true));
    trees.activate_physics_near_vehicles(physics, bodies);
    physics.execute_events();
    EXPECT_EQ(count_capsules(), 4u);
    ASSERT_EQ(group.capsules.size(), 4u);
    EXPECT_EQ(group.capsules.at(2).object->user_data.load(), &group.capsules.at(2).tag);
    EXPECT_EQ(group.capsules.at(2).tag.kind, tree_owner_trunk);
    EXPECT_EQ(group.capsules.at(2).tag.tree_index, 2u);
    for (int tick = 1; tick <= 10; ++tick)
    {
        trees.tick(world(true));
        ASSERT_EQ(group.physics_active, 1) << "tick t + " << tick;
    }
    trees.tick(world(true));
    EXPECT_EQ(group.physics_active, 0) << "gone at t + 11";
    physics.execute_events();
    EXPECT_EQ(count_capsules(), 0u);

    // A body far away activates nothing; a felled tree loses its capsule and gets none again.
    bodies.boxes = {{{300.0, 0.0, 300.0}, {301.0, 1.0, 301.0}}};
    trees.activate_physics_near_vehicles(physics, bodies);
    EXPECT_EQ(group.physics_active, 0);
    trees.activate_physics_near_point({40.0, 1.5, 40.0}, physics);
    ASSERT_TRUE(trees.fell_tree(&group, 0, 0, world(true)));
    EXPECT_EQ(group.capsules.at(0).object, nullptr);
    trees.tick(world(true));
    for (int tick = 0; tick < 11; ++tick)
        trees.tick(world(true));
    trees.activate_physics_near_point({40.0, 1.5, 40.0}, physics);
    physics.execute_events();
    EXPECT_EQ(count_capsules(), 3u);
    EXPECT_EQ(group.capsules.at(0).object, nullptr);
}

TEST_F(TreePhysics, ABurningTreeTakesItsFireIntoTheFall)
{
    tree_group& group = plant(2);
    ASSERT_TRUE(trees.ignite_tree(group, 1, 200, &particles));
    ASSERT_EQ(group.burning.size(), 1u);
    ASSERT_TRUE(trees.fell_tree(&group, 1, 0, world(true)));
    EXPECT_TRUE(group.burning.empty());
    ASSERT_EQ(trees.dynamic_tree_list().size(), 1u);
    const dynamic_tree_record& fallen = trees.dynamic_tree_list().at(0);
    EXPECT_EQ(fallen.state & tree_state_fire_mask, 200);
    ASSERT_TRUE(fallen.effect);
    EXPECT_EQ(fallen.effect->effect_list, &particles.forest_fire_effects);
    EXPECT_EQ(group.states.at(1), 200 | tree_state_fallen);
}

TEST_F(TreePhysics, AnExplosionOnABodysCentrePushesAlongX)
{
    tree_group& group = plant(1);
    ASSERT_TRUE(trees.fell_tree(&group, 0, 0, world(true)));
    physics.execute_events();
    const dynamic_tree_record& fallen = trees.dynamic_tree_list().at(0);
    const vx_vec3d centre = fallen.body->get_transform().translation();
    trees.apply_explosion(centre, 5.0f, 1.0f, world(true));
    physics.tick_synchronous(nullptr, 60, true);
    // 200000 N on 2500 kg for a tick: about 1.3 m/s along x.
    const vx_vec3 v = fallen.body->linear_velocity;
    EXPECT_GT(v.x, 0.5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
    // Not finite: nothing at all.
    trees.apply_explosion({std::nan(""), 0.0, 0.0}, 5.0f, 1.0f, world(true));
    trees.apply_explosion(centre, std::nanf(""), 1.0f, world(true));
}

TEST_F(TreePhysics, AClientsOwnFallTakesTheAuthoritysId)
{
    tree_group& group = plant(1);
    trees.set_authority(false);
    // Explosions run on every machine; within half the radius one in ten fells.
    for (int i = 0; i < 400 && trees.dynamic_tree_list().empty(); ++i)
        trees.apply_explosion(group.foot(0), 10.0f, 0.0f, world(false));
    ASSERT_EQ(trees.dynamic_tree_list().size(), 1u);
    EXPECT_EQ(trees.dynamic_tree_list().at(0).dynamic_id, -1) << "provisional";
    EXPECT_EQ(trees.next_dynamic_id(), 0) << "a client's next id never moves";
    EXPECT_TRUE(peers.falls.empty());

    // The authority's fall arrives (twice): the record takes its id and nothing else changes.
    for (int twice = 0; twice < 2; ++twice)
        trees.apply_tree_fall(&group, 0, 7, world(false));
    ASSERT_EQ(trees.dynamic_tree_list().size(), 1u);
    EXPECT_EQ(trees.dynamic_tree_list().at(0).dynamic_id, 7);
    physics.execute_events();
    EXPECT_EQ(trees.set_dynamic_tree_velocity(7, {0.0f, 1.0f, 0.0f}, physics), 1u);
    EXPECT_EQ(trees.set_dynamic_tree_velocity(-1, {0.0f, 1.0f, 0.0f}, physics), 0u);
    EXPECT_EQ(trees.set_dynamic_tree_velocity(7, {std::nanf(""), 0.0f, 0.0f}, physics), 0u);
    EXPECT_EQ(trees.dynamic_tree_list().at(0).body->get_angular_velocity().y, 1.0f);

    // On the authority a fall of an already fallen tree still takes an id and is announced.
    trees.apply_tree_fall(&group, 0, 0, world(true));
    EXPECT_EQ(trees.next_dynamic_id(), 1);
    EXPECT_EQ(peers.falls.size(), 1u);
}

} // namespace
