// A live fire record's node: set up from the record as it goes live, and read back into the
// record every tick.
#include "world/objects/c_object_record.h"
#include "world/objects/object_fire_node.h"
#include "world/objects/world_fire_node.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

TEST(ObjectFireNode, ANodeIsSetUpFromItsRecord)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct fire_case
    {
        const char* name;
        bool lit;
        float magnitude;
        float size;
        bool detonated;
        // The fields from here on are what the node must hold; those above go into the record.
        float intensity;
        float ignition;
        float radius;
        bool exploded;
    };
    // A lit fire starts at fire_record_lit_magnitude or more: 0.1 and a magnitude that is not a
    // number are both raised to it, while 0.8 stays. An unlit fire gets intensity and ignition 0
    // in spite of its magnitude, and its detonation is not carried over. A size that is not a
    // number becomes radius 1, a negative one 0.
    const fire_case cases[] = {
        {"lit and weak", true, 0.1f, 3.0f, true, fire_record_lit_magnitude, 1.0f, 3.0f, true},
        {"lit and strong", true, 0.8f, 3.0f, false, 0.8f, 1.0f, 3.0f, false},
        {"unlit", false, 0.6f, 2.0f, true, 0.0f, 0.0f, 2.0f, false},
        {"magnitude not a number", true, nan, 2.0f, false, fire_record_lit_magnitude, 1.0f, 2.0f, false},
        {"size not a number", false, 0.5f, nan, false, 0.0f, 0.0f, 1.0f, false},
        {"negative size", true, 0.5f, -4.0f, false, 0.5f, 1.0f, 0.0f, false},
    };
    for (const fire_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_object_record record;
        record.id = 42;
        record.type = dynamic_object_type_fire;
        record.transform.set_translation({5.0, 6.0, 7.0});
        record.is_fire_lit = c.lit;
        record.fire_magnitude = c.magnitude;
        record.fire_size = c.size;
        record.is_explosion = true;
        record.is_explosion_detonated = c.detonated;
        record.explosion_magnitude = 3.0f;
        record.explosion_ignition_point = 0.6f;
        // The node is new in each round, so nothing bound in one case can pass for the result of
        // the next.
        world_fire_node node;
        object_fire_node_bind(record, node);
        EXPECT_FLOAT_EQ(node.intensity, c.intensity);
        EXPECT_EQ(node.ignition, c.ignition);
        EXPECT_EQ(node.radius, c.radius);
        EXPECT_EQ(node.ignited, c.lit);
        EXPECT_EQ(node.exploded, c.exploded);
        EXPECT_TRUE(node.explosive);
        EXPECT_EQ(node.explosion_size, 3.0f);
        EXPECT_EQ(node.explosion_threshold, 0.6f);
        EXPECT_EQ(node.fire_id, 42u) << "its changes go out under the record's id";
        EXPECT_EQ(node.position, vx_vec3d(5.0, 6.0, 7.0));
    }
}

TEST(ObjectFireNode, TheRecordTakesTheNodesStateBack)
{
    c_object_record record;
    record.type = dynamic_object_type_fire;
    // Lit and 0.7 differ from what the node carries further down, so the read-back with an empty
    // pointer and the one with a node give results that can be told apart.
    record.is_fire_lit = true;
    record.fire_magnitude = 0.7f;
    object_fire_node_read_back(record, vx_shared_ptr<world_fire_node>());
    EXPECT_TRUE(record.is_fire_lit) << "no node, no change";
    EXPECT_EQ(record.fire_magnitude, 0.7f);

    vx_shared_ptr<world_fire_node> node = vx_make_shared<world_fire_node>();
    node->ignited = false;
    node->intensity = 0.0f;
    node->exploded = true;
    // The position goes back as well, so a node that has moved takes its record along.
    node->position = {1.0, 2.0, 3.0};
    object_fire_node_read_back(record, node);
    EXPECT_FALSE(record.is_fire_lit) << "a fire that went out is saved out";
    EXPECT_EQ(record.fire_magnitude, 0.0f);
    EXPECT_TRUE(record.is_explosion_detonated);
    EXPECT_EQ(record.transform.translation(), vx_vec3d(1.0, 2.0, 3.0));
}

} // namespace
