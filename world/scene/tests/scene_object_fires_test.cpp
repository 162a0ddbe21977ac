// A fire record (type 58) that goes live burns as a node of the world's fire layer: set up from
// the record, stepped by the world layers, read back into the record each tick, and dropped from
// the layer once the record's live object goes.

#include "world/objects/world_fire_node.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

namespace
{

class SceneObjectFires : public scene_vehicle_pipeline_fixture
{
protected:
    // The record upkeep, then the world layers.
    void tick_objects_and_layers()
    {
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(17, state);
        scene.run_tick_step(20, state);
    }

    world_fire_node* layer_node_of(std::uint32_t id)
    {
        for (const vx_shared_ptr<world_fire_node>& node : scene.layers.fires)
        {
            if (node->fire_id == id)
                return node.get();
        }
        return nullptr;
    }
};

TEST_F(SceneObjectFires, ALiveFireRecordBurnsInTheFireLayerUntilItGoes)
{
    vx_mat4d at;
    at.set_translation({120.0, 40.0, -60.0});
    c_object_record& record = scene.objects.create_object_record(at, dynamic_object_type_fire);
    record.is_fire_lit = true;
    record.fire_magnitude = 0.1f;
    record.fire_size = 2.0f;
    scene.objects.spawn_object(record);
    ASSERT_TRUE(record.live_object);
    world_fire_node* node = layer_node_of(record.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(record.live_object->fire_node.get(), node);
    EXPECT_FLOAT_EQ(node->intensity, 0.20005f);
    EXPECT_EQ(node->radius, 2.0f);

    for (int i = 0; i < 30; ++i)
        tick_objects_and_layers();
    ASSERT_EQ(layer_node_of(record.id), node);
    EXPECT_GT(node->intensity, 0.20005f) << "a lit fire grows";
    c_scene_tick_state state{arguments, {}, 1, true, true};
    scene.run_tick_step(17, state);
    EXPECT_TRUE(record.is_fire_lit);
    EXPECT_EQ(record.fire_magnitude, node->intensity) << "the record follows its node";

    // Put out on the node: the record saves it out.
    node->ignited = false;
    node->intensity = 0.0f;
    scene.run_tick_step(17, state);
    EXPECT_FALSE(record.is_fire_lit);

    scene.objects.release_live_object(record, &scene.physics);
    tick_objects_and_layers();
    EXPECT_EQ(layer_node_of(record.id), nullptr) << "the layer lets go of a node nobody burns";
}

} // namespace
