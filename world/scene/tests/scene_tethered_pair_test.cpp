// Our own tethered pair through the real container and the world's ropes: the first spawn makes
// its link rope, which is active once the pair is attached, holds the two floats together on the
// sea, is saved under "active_ropes", waits while the pair is unloaded and is active again when
// it loads.

#include "engine/physics/vx_physics_rope.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string tethered_pair_text()
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/debris/tethered_pair.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SceneTetheredPair : public scene_vehicle_pipeline_fixture
{
protected:
    // The vehicle steps, then the ropes' own step.
    void tick_with_ropes()
    {
        tick();
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(34, state);
    }

    static double float_distance(c_scene_vehicle& pair)
    {
        const vx_vec3d a = pair.bodies.at(0)->physics_object->get_transform().column3(3);
        const vx_vec3d b = pair.bodies.at(1)->physics_object->get_transform().column3(3);
        return a.distance(b);
    }

    std::string saved_rope_lists()
    {
        vx_archive archive(e_archive_mode::xml, true);
        archive.serialise_child(archive.root(), "ropes",
                                [&](vx_xml_node* element) { scene.ropes.sync_rope_lists(archive, element); });
        vx_array<std::uint8_t> bytes;
        EXPECT_TRUE(archive.copy_output(bytes));
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
};

TEST_F(SceneTetheredPair, TheLinkRopeHoldsThePairAndWaitsWhileItIsUnloaded)
{
    c_scene_vehicle& pair = add(61, tethered_pair_text(), {40.0, 0.5, 40.0}, false, 1);
    ASSERT_EQ(pair.bodies.size(), 2u);
    ASSERT_EQ(scene.ropes.active.size(), 1u) << "spawned, then activated when attached";
    EXPECT_TRUE(scene.ropes.inactive.empty());
    rope_record& rope = *scene.ropes.active.at(0);
    EXPECT_EQ(rope.anchor_a.vehicle_id, 61u);
    EXPECT_EQ(rope.anchor_b.vehicle_id, 61u);
    EXPECT_NE(rope.anchor_a.voxel_pos, rope.anchor_b.voxel_pos);
    ASSERT_NE(rope.physics_rope, nullptr);
    // The hooks stand twelve voxels (3 m) apart.
    EXPECT_NEAR(rope.rope_length, 3.0f, 0.05f);
    const double start = float_distance(pair);

    for (int i = 0; i < 240; ++i)
        tick_with_ropes();
    ASSERT_EQ(scene.ropes.active.size(), 1u);
    const double distance = float_distance(pair);
    EXPECT_TRUE(std::isfinite(distance));
    EXPECT_LT(distance, start + 1.0) << "the rope keeps the floats together";
    for (const vx_physics_rope_node& node : scene.ropes.active.at(0)->physics_rope->nodes)
    {
        EXPECT_TRUE(std::isfinite(node.position.x) && std::isfinite(node.position.y) &&
                    std::isfinite(node.position.z));
    }
    const std::string saved = saved_rope_lists();
    const std::size_t active_at = saved.find("<active_ropes>");
    ASSERT_NE(active_at, std::string::npos) << saved;
    EXPECT_NE(saved.find("<r ", active_at), std::string::npos) << saved;
    EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;

    // Unloaded, the rope waits for the pair; loaded again, it is active.
    ASSERT_TRUE(scene.vehicles.remove_vehicle(61, scene.physics));
    scene.physics.execute_events();
    EXPECT_TRUE(scene.ropes.active.empty());
    ASSERT_EQ(scene.ropes.inactive.size(), 1u);
    EXPECT_EQ(scene.ropes.inactive.at(0)->physics_rope, nullptr);
    EXPECT_EQ(scene.ropes.inactive.at(0)->anchor_a.component, nullptr);

    add(61, tethered_pair_text(), {40.0, 0.5, 40.0});
    EXPECT_TRUE(scene.ropes.inactive.empty());
    ASSERT_EQ(scene.ropes.active.size(), 1u) << "no second rope from a later load";
    EXPECT_NE(scene.ropes.active.at(0)->physics_rope, nullptr);
    tick_with_ropes();
    EXPECT_EQ(scene.ropes.active.size(), 1u);
}

} // namespace
