// Shared payload records: transforms, body states, rope states, the two input records, and the
// process roles.

#include "engine/physics/vx_physics_commands_create.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "net/messages/character_input_state.h"
#include "net/messages/item_rules.h"
#include "net/messages/network_roles.h"
#include "net/physics/physics_payloads.h"

#include "engine/serialise/tests/fake_physics_state_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

template <typename T>
void add_raw(bytes& out, const T& value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

bytes write_with(const std::function<void(vx_binary_stream&)>& write)
{
    bytes out;
    vx_binary_stream stream(vx_binary_output{out});
    write(stream);
    EXPECT_FALSE(stream.overrun());
    return out;
}

vx_mat4d turned_and_moved()
{
    vx_mat4d m;
    m.set_rotation_z(0.7);
    m.set_translation({1234567.125, -2.5, 1e-9});
    return m;
}

// ---- transform --------------------------------------------------------------------------------

struct transform_case
{
    std::uint32_t bytes_left;
    bool has_position;
    bool has_rotation;
};

class TransformReading : public testing::TestWithParam<transform_case>
{
};

TEST_P(TransformReading, TakesTheRotationOnlyAfterAWholePosition)
{
    const transform_case& c = GetParam();
    vx_mat4d written = turned_and_moved();
    bytes block = write_with([&](vx_binary_stream& s) { s.serialise_transform(written); });
    ASSERT_EQ(block.size(), 40u);
    block.resize(c.bytes_left);

    vx_binary_stream in(block);
    vx_mat4d read;
    read.set_rotation_x(1.0);
    read.set_translation({9, 9, 9});
    read.m[3] = 3.0;
    read.m[7] = 7.0;
    read.m[11] = 11.0;
    read.m[15] = 15.0;
    in.serialise_transform(read);

    EXPECT_EQ(read.translation(), c.has_position ? written.translation() : vx_vec3d());
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
    {
        const vx_mat4d identity;
        EXPECT_NEAR(read.m[i], c.has_rotation ? written.m[i] : identity.m[i], 1e-6) << i;
    }
    EXPECT_EQ(read.m[3], 3.0);
    EXPECT_EQ(read.m[7], 7.0);
    EXPECT_EQ(read.m[11], 11.0);
    EXPECT_EQ(read.m[15], 15.0);
    EXPECT_EQ(in.position(), c.has_rotation ? 40u : c.has_position ? 24u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Payload, TransformReading,
                         testing::Values(transform_case{0, false, false}, transform_case{16, false, false},
                                         transform_case{24, true, false}, transform_case{39, true, false},
                                         transform_case{40, true, true}),
                         [](const testing::TestParamInfo<transform_case>& info)
                         { return std::to_string(info.param.bytes_left) + "_bytes_left"; });

// ---- body state -------------------------------------------------------------------------------

fake_object moving_object()
{
    return {turned_and_moved(), {1.0f, 2.0f, 3.0f}, {0.0f, -0.5f, 0.0f}};
}

bytes object_state_of(fake_object object)
{
    fake_scene scene;
    const bytes out = write_with([&](vx_binary_stream& s) { stream_object_state(scene, s, object); });
    EXPECT_TRUE(scene.calls.empty());
    return out;
}

TEST(ObjectState, IsThe64BytesOfTheSavedPhysicsState)
{
    fake_object object = moving_object();
    const bytes streamed = object_state_of(object);
    ASSERT_EQ(streamed.size(), physics_object_state_size);

    fake_scene scene;
    vx_archive archive(e_archive_mode::binary, true);
    serialise_object_state(scene, archive, archive.root(), "physics", object);
    vx_array<std::uint8_t> saved;
    ASSERT_TRUE(archive.copy_output(saved));
    EXPECT_EQ(streamed, bytes(saved.begin(), saved.end()));
}

TEST(ObjectState, AWholeStateIsAppliedInOrder)
{
    const fake_object written = moving_object();
    const bytes block = object_state_of(written);
    fake_scene scene;
    fake_object read;
    vx_binary_stream in(block);
    stream_object_state(scene, in, read);
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"transform", "linear", "angular"}));
    EXPECT_EQ(read.transform.translation(), written.transform.translation());
    EXPECT_EQ(read.linear_velocity, written.linear_velocity);
    EXPECT_EQ(read.angular_velocity, written.angular_velocity);
}

TEST(ObjectState, ACutOrNonFiniteStateChangesNothing)
{
    bytes cut = object_state_of(moving_object());
    cut.pop_back();
    fake_object broken = moving_object();
    broken.linear_velocity.y = std::numeric_limits<float>::quiet_NaN();
    for (const bytes& block : {cut, object_state_of(broken), bytes{}})
    {
        fake_scene scene;
        fake_object read;
        vx_binary_stream in(block);
        stream_object_state(scene, in, read);
        EXPECT_TRUE(scene.calls.empty()) << block.size();
        EXPECT_EQ(read.transform, vx_mat4d());
    }
}

TEST(ObjectState, AppliesThroughThePhysicsScene)
{
    vx_physics_scene scene;
    scene.init_world();
    vx_physics_scene_object_box* box = scene.create_box({0, 5, 0}, {1, 1, 1}, 10.0f, 1, -1, false, false);
    scene.execute_events();
    fake_object source = moving_object();
    const bytes block = object_state_of(source);

    const std::uint32_t queued = scene.events().size();
    vx_binary_stream in(block);
    stream_object_state(scene, in, *box);
    EXPECT_EQ(scene.events().size(), queued + 3);
    EXPECT_EQ(box->transform.translation(), source.transform.translation());
    EXPECT_EQ(box->linear_velocity, source.linear_velocity);
}

// ---- rope state -------------------------------------------------------------------------------

class RopeState : public testing::Test
{
protected:
    void SetUp() override { scene.init_world(); }

    vx_physics_rope* make_rope(std::uint32_t segments, double x)
    {
        vx_ring_array<vx_physics_rope_anchor> anchors;
        vx_physics_rope* rope =
            scene.create_rope({x, 20, 0}, {}, {x + 10, 20, 0}, {}, segments, 2.0f, anchors, 12.0f);
        scene.execute_events();
        return rope;
    }

    bytes write(e_archive_mode mode, vx_physics_rope& rope)
    {
        vx_archive archive(mode, true);
        serialise_rope_state(scene, archive, archive.root(), "rope", rope);
        vx_array<std::uint8_t> out;
        EXPECT_TRUE(archive.copy_output(out));
        return bytes(out.begin(), out.end());
    }

    // The node and link data handed to the scene by the read, or null.
    const vx_physics_scene::event_set_object_rope_node_link_data*
    read(e_archive_mode mode, const bytes& input, vx_physics_rope& rope)
    {
        scene.execute_events();
        vx_archive archive(mode, false);
        EXPECT_TRUE(archive.load_input(std::span<const std::uint8_t>(input.data(), input.size())));
        serialise_rope_state(scene, archive, archive.root(), "rope", rope);
        return dynamic_cast<const vx_physics_scene::event_set_object_rope_node_link_data*>(
            scene.events().back());
    }

    vx_physics_scene scene;
};

TEST_F(RopeState, BinaryHolds72BytesPerNodeAnd28PerLinkAndReadsWithTheRopesOwnCounts)
{
    vx_physics_rope* written = make_rope(3, 0.0);
    ASSERT_EQ(written->nodes.size(), 5u);
    ASSERT_EQ(written->links.size(), 4u);
    const bytes block = write(e_archive_mode::binary, *written);
    EXPECT_EQ(block.size(), 5u * 72 + 4u * 28);
    EXPECT_TRUE(scene.events().empty());

    // A shorter rope reads the first of the written values; the counts come from the rope.
    vx_physics_rope* shorter = make_rope(1, 50.0);
    const auto* data = read(e_archive_mode::binary, block, *shorter);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->nodes.size(), 3u);
    ASSERT_EQ(data->links.size(), 2u);
    EXPECT_EQ(data->rope, shorter);
    EXPECT_EQ(data->nodes.at(2).position, written->nodes.at(2).position);
    // Its links are read from the bytes that follow its own three nodes: the written fourth node.
    float after_three_nodes = 0.0f;
    std::memcpy(&after_three_nodes, block.data() + 3 * 72, sizeof after_three_nodes);
    EXPECT_EQ(data->links.at(0).rest_length, after_three_nodes);

    // A longer rope runs out of input: the cut state is not handed over.
    vx_physics_rope* longer = make_rope(6, 100.0);
    EXPECT_EQ(read(e_archive_mode::binary, block, *longer), nullptr);
}

TEST_F(RopeState, XmlRoundTripRestoresNodesAndLinksAndAMissingElementChangesNothing)
{
    vx_physics_rope* written = make_rope(2, 0.0);
    written->nodes.at(1).velocity = {0.5f, -1.0f, 2.0f};
    written->links.at(1).gradient = {1.0f, 2.0f, 3.0f};
    written->links.at(1).rest_length = 7.5f;
    const bytes xml = write(e_archive_mode::xml, *written);
    const std::string text(xml.begin(), xml.end());
    EXPECT_NE(text.find("node_3_x"), std::string::npos);
    EXPECT_NE(text.find("link_2_rl"), std::string::npos);

    vx_physics_rope* other = make_rope(2, 40.0);
    const auto* data = read(e_archive_mode::xml, xml, *other);
    ASSERT_NE(data, nullptr);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        // XML keeps doubles to the archive's printed precision.
        EXPECT_NEAR(data->nodes.at(i).position.x, written->nodes.at(i).position.x, 1e-6) << i;
        EXPECT_EQ(data->nodes.at(i).position.y, written->nodes.at(i).position.y) << i;
        EXPECT_EQ(data->nodes.at(i).velocity, written->nodes.at(i).velocity) << i;
    }
    EXPECT_EQ(data->links.at(1).rest_length, written->links.at(1).rest_length);
    EXPECT_EQ(data->links.at(1).gradient, written->links.at(1).gradient);

    const std::string elsewhere = "<other/>";
    EXPECT_EQ(read(e_archive_mode::xml, bytes(elsewhere.begin(), elsewhere.end()), *other), nullptr);
}

// ---- input records ------------------------------------------------------------------------------

TEST(InputState, Is65BytesInWireOrderWithoutTheChangeFlags)
{
    c_character_input_state input;
    input.buttons = {0x0102030405060708u, 0x1112131415161718u};
    input.move = {1.0f, 2.0f};
    input.look = {3.0f, 4.0f};
    input.mode = true;
    for (std::uint32_t i = 0; i < 8; ++i)
    {
        input.axes[i] = 0.5f + static_cast<float>(i);
    }
    input.buttons_changed = true;
    input.axes_changed = 0xFF;

    bytes expected;
    add_raw(expected, input.buttons[0]);
    add_raw(expected, input.buttons[1]);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f})
    {
        add_raw(expected, v);
    }
    expected.push_back(1);
    for (float v : input.axes)
    {
        add_raw(expected, v);
    }
    const bytes block = write_with([&](vx_binary_stream& s) { serialise_input_state(input, s); });
    ASSERT_EQ(block.size(), character_input_state_size);
    EXPECT_EQ(block, expected);

    c_character_input_state read;
    read.axes[7] = -1.0f;
    vx_binary_stream in(std::span<const std::uint8_t>(block.data(), 64));
    serialise_input_state(read, in);
    EXPECT_EQ(read.buttons, input.buttons);
    EXPECT_EQ(read.look, input.look);
    EXPECT_TRUE(read.mode);
    EXPECT_EQ(read.axes[6], input.axes[6]);
    // The last axis did not fit and keeps its value; the change flags never travel.
    EXPECT_EQ(read.axes[7], -1.0f);
    EXPECT_FALSE(read.buttons_changed);
    EXPECT_EQ(read.axes_changed, 0);
}

TEST(AiInputState, Is49BytesAndOnlyTheByte1ReadsTrue)
{
    c_character_ai_input_state input;
    input.values[0] = true;
    input.values[48] = true;
    const bytes block = write_with([&](vx_binary_stream& s) { serialise_ai_input_state(input, s); });
    ASSERT_EQ(block.size(), character_ai_input_state_size);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(block[48], 1);

    bytes odd = block;
    odd[0] = 2;
    odd[5] = 0xFF;
    c_character_ai_input_state read;
    vx_binary_stream in(odd);
    serialise_ai_input_state(read, in);
    EXPECT_FALSE(read.values[0]);
    EXPECT_FALSE(read.values[5]);
    EXPECT_TRUE(read.values[48]);
}

// ---- small helpers --------------------------------------------------------------------------

TEST(NetworkRoles, AreSetOnceAndReadFalseBefore)
{
    network_roles_reset_for_tests();
    EXPECT_FALSE(network_is_authority());
    EXPECT_FALSE(is_dedicated_server());
    EXPECT_TRUE(set_network_roles(true, true));
    EXPECT_TRUE(network_is_authority());
    EXPECT_TRUE(is_dedicated_server());
    EXPECT_FALSE(set_network_roles(false, false));
    EXPECT_TRUE(network_is_authority());
    EXPECT_TRUE(is_dedicated_server());
    network_roles_reset_for_tests();
}

TEST(ItemRules, OreLifespanByKind)
{
    for (std::int32_t kind = -1; kind <= 12; ++kind)
    {
        const bool long_lived = kind == 3 || (kind >= 6 && kind <= 11);
        EXPECT_EQ(ore_lifespan_for_kind(kind), long_lived ? 14400u : 3600u) << kind;
    }
}

TEST(ItemRules, InventorySlotLabelIsEmptyOnlyForOre)
{
    struct label_case
    {
        std::int32_t item;
        const char* text;
        const char* expected;
    };
    const label_case cases[] = {
        {28, "Iron ore", ""},   {28, "", ""},        {0, "Empty", "Empty"}, {27, "Torch", "Torch"},
        {29, "Flare", "Flare"}, {-28, "Odd", "Odd"}, {2, "", ""},
    };
    for (const auto& c : cases)
    {
        const vx_string text(c.text);
        const vx_string label = inventory_slot_label(c_inventory_slot::construct_item(c.item), text);
        EXPECT_STREQ(label.c_str(), c.expected) << c.item << " " << c.text;
        EXPECT_STREQ(text.c_str(), c.text);
    }
}

} // namespace
