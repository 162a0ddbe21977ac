/*
 * Runs a winch and its hook block in a real physics scene and checks the rope between them, the
 * reeling, the lift in water, the saved record and the cable mesh. A rig builds both parts and
 * both bodies; a test then attaches the rope, sets inputs and ticks. Ticks leave their physics
 * commands queued in the scene, so the tests inspect commands as well as the winch's own fields.
 * The sound is bound before the first tick, and the network roles are global, so the test that
 * changes them sets them back. The mesh test needs no rig and calls the cable builder directly.
 */
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_rope.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/network_roles.h"
#include "vehicle/components/c_scene_vehicle_component_winch.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/testing/test_sound_binding.h"
#include "vehicle/components/tests/byte_text.h"
#include "vehicle/components/winch_cable_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using winch = c_scene_vehicle_component_winch;
using wn_node_impulse = vx_physics_scene::event_set_object_rope_node_impulse;
using wn_rest_length = vx_physics_scene::event_set_object_rope_rest_length;

// All five nodes share one position, and Down and Up share mode and type as well, so just their
// label and order tell them apart. The child location equals the hook's voxel_position in the rig;
// change them together.
c_component_definition winch_definition(float cable_length)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(20, multibody_flag_primary);
    builder.file_name("winch_test")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Down")
        .logic_node({0, 0, 0}, m::input, t::on_off, 0, "Up")
        .logic_node({0, 0, 0}, m::output, t::number, 0, "Length")
        .logic_node({0, 0, 0}, m::input, t::fluid, 0, "Fluid")
        .logic_node({0, 0, 0}, m::input, t::electric, 0, "Power");
    c_component_definition definition = builder.take();
    definition.cable_length = cable_length;
    definition.voxel_location_child = {0, -4, 0};
    return definition;
}

// A winch on a body held in place and its hook block below it, in a real physics scene.
class winch_rig
{
public:
    explicit winch_rig(float cable_length = 8.0f) : definition(winch_definition(cable_length))
    {
        // The world has to exist before any body is created in it further down.
        scene.init_world();
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        hook.set_definition(&hook_definition);
        hook.bind_ports();
        hook.register_ports();
        hook.voxel_position = {0, -4, 0};
        // The two parts point at each other. Both are members of the rig, so neither pointer
        // outlives its target while the rig exists, but a copied rig would still point into the
        // first one.
        part.secondary_part = &hook;
        hook.primary_part = &part;
        winch_body = scene.create_box({0.0, 10.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, true, false);
        hook_body = scene.create_box({0.0, 9.0, 0.0}, {0.2f, 0.2f, 0.2f}, 60.0f, 1, -1, false, false);
        // Runs whatever creating the bodies queued, before a test attaches the rope and starts
        // counting commands.
        scene.execute_events();
        // Far below both bodies, so the rope hangs dry unless a test raises the sea. Unlimited
        // batteries likewise give full supply without a network; the test of the power draw turns
        // them off.
        services.sea_level = -100.0;
        settings.infinite_batteries = true;
    }

    // Kept out of the constructor so that a test can also tick a winch that has no rope.
    void attach() { part.create_joint(scene, winch_body, hook_body, {}, {}); }
    // Gives the newest rest length command, since earlier ticks leave theirs in the queue. The
    // zero check matters: count is unsigned, and count - 1 would wrap round to a huge index.
    [[nodiscard]] const wn_rest_length* last_rest() const
    {
        const std::uint32_t count = queued_command_count<wn_rest_length>(scene);
        return count == 0 ? nullptr : queued_command<wn_rest_length>(scene, count - 1);
    }
    // Does not call execute_events, so commands pile up from tick to tick and counts are totals.
    // The settings are copied into a new context each time, which lets a test change them between
    // ticks.
    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, winch_body);
        context.settings = settings;
        part.simulate_tick(context);
        part.post_tick(context);
    }

    c_component_definition definition;
    c_component_definition hook_definition = component_definition_builder(7, 0).take();
    winch part;
    c_scene_vehicle_component_multibody hook;
    vx_physics_scene scene;
    vx_physics_scene_object* winch_body = nullptr;
    vx_physics_scene_object* hook_body = nullptr;
    recording_vehicle_services services;
    vehicle_game_settings settings;
};

vx_array<std::uint8_t> write_winch(e_archive_mode mode, winch& part, std::uint32_t flags)
{
    return component_test::write_record(mode, part, flags);
}

bool read_winch(e_archive_mode mode, const vx_array<std::uint8_t>& input, winch& part, std::uint32_t flags)
{
    return component_test::read_record(mode, input, part, flags);
}

} // namespace

// The rope has to exist with and without network authority, so the whole check runs once for each
// role. It takes the place of a joint, which stays null, and its first and last of ten nodes are
// anchored to the two bodies.
TEST(WinchComponent, RopeOnEveryProcessAndReleasedBeforeTheBodies)
{
    for (bool authority : {true, false})
    {
        network_roles_reset_for_tests();
        (void)set_network_roles(authority, authority);
        winch_rig rig;
        rig.attach();
        bind_test_sound(rig.part.winch_sound);
        ASSERT_NE(rig.part.rope, nullptr);
        EXPECT_EQ(rig.part.joint, nullptr);
        EXPECT_EQ(rig.part.partner_body_object, rig.hook_body);
        EXPECT_EQ(rig.part.rope->nodes.size(), 10u);
        ASSERT_EQ(rig.part.rope->anchors.size(), 2u);
        EXPECT_EQ(rig.part.rope->anchors.at(0).node_index, 0);
        EXPECT_EQ(rig.part.rope->anchors.at(0).object, rig.winch_body);
        EXPECT_EQ(rig.part.rope->anchors.at(1).node_index, 9);
        EXPECT_EQ(rig.part.rope->anchors.at(1).object, rig.hook_body);
        EXPECT_NEAR(rig.part.hook_anchor.y, -1.0, 1e-9);
        // The new rope hangs a quarter metre along the winch's z axis.
        EXPECT_NEAR(rig.part.rope->nodes.at(9).position.z - rig.part.rope->nodes.at(0).position.z, 0.25,
                    1e-6);
        // The winch forgets its rope at once, but the rope itself is merely queued for
        // destruction. The execute_events below carries that out while both bodies still exist.
        rig.part.release_joint(rig.scene);
        EXPECT_EQ(rig.part.rope, nullptr);
        EXPECT_EQ(rig.part.partner_body_object, nullptr);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_destroy_rope>(rig.scene), 1u);
        rig.scene.execute_events();
    }
    // The roles are global state: without this the last pass would leave later tests running
    // without authority.
    network_roles_reset_for_tests();
    (void)set_network_roles(true, true);
}

namespace
{

// One tick of the winch: the inputs and the state before it, then the cable length and sound
// expected after it. cable_length comes last with a default so that most rows can leave it out.
struct wn_reel_case
{
    const char* name;
    bool down;
    bool up;
    float speed;
    std::uint32_t damage;
    float start;
    // The hook block's distance below the winch anchor.
    double hook_drop;
    float expected;
    bool playing;
    float cable_length = 8.0f;
};

} // namespace

TEST(WinchComponent, ReelTable)
{
    // A tick moves the cable by 0.004 m times the speed: 2 + 5 x 0.004 = 2.02. With the hook 20 m
    // away the length rises without any input, from 0.3 to 0.9, or to 0.99 at damage 2. Start 20
    // is cut to the 8 m cable and start 0 raised to 0.25. For a 0.1 m cable the minimum wins over
    // the cable length. Sound does not simply follow the inputs: both at once play with no net
    // move, while the clamped rows stay silent.
    const wn_reel_case cases[] = {
        {"speed 5 pays out 0.02 m", false, true, 5.0f, 0, 2.0f, 1.0, 2.02f, true},
        {"speed 1 hauls in 0.004 m", true, false, 1.0f, 0, 2.0f, 1.0, 1.996f, true},
        {"both inputs at full supply", true, true, 5.0f, 0, 2.0f, 1.0, 2.0f, true},
        {"damage 1 ignores the inputs", false, true, 5.0f, 1, 2.0f, 1.0, 2.0f, false},
        {"the floor with the hook far away", false, false, 1.0f, 0, 0.3f, 20.0, 0.9f, false},
        {"the floor at damage 2", false, false, 1.0f, 2, 0.3f, 20.0, 0.99f, false},
        {"clamped to the cable length", false, true, 5.0f, 0, 20.0f, 1.0, 8.0f, false},
        {"clamped to a quarter metre", true, false, 5.0f, 0, 0.0f, 1.0, 0.25f, false},
        {"a cable shorter than the minimum", false, false, 1.0f, 0, 3.0f, 1.0, 0.25f, false, 0.1f},
    };
    for (const wn_reel_case& c : cases)
    {
        winch_rig rig(c.cable_length);
        rig.attach();
        bind_test_sound(rig.part.winch_sound);
        vx_mat4d hook_at;
        hook_at.set_translation({0.0, 10.0 - c.hook_drop, 0.0});
        rig.scene.set_transform(rig.hook_body, hook_at);
        // With both anchors at zero the rope ends sit at the body origins, so their distance is
        // exactly hook_drop: 1.0 puts the hook at y 9, 20.0 at y -10.
        rig.part.hook_anchor = {};
        rig.part.winch_anchor = {};
        rig.part.damage = c.damage;
        rig.part.input_velocity = c.speed;
        rig.part.cable_position = c.start;
        rig.part.input_bool_down.value = c.down;
        rig.part.input_bool_up.value = c.up;
        rig.tick();
        EXPECT_NEAR(rig.part.cable_position, c.expected, 1e-5f) << c.name;
        EXPECT_NEAR(rig.part.output_float.value, c.expected, 1e-5f) << c.name;
        ASSERT_NE(rig.last_rest(), nullptr) << c.name;
        // The same length has to show in three places: the winch's own state, its output port and
        // the command sent to the rope.
        EXPECT_NEAR(rig.last_rest()->length, c.expected, 1e-5f) << c.name;
        EXPECT_EQ(rig.part.winch_sound.volume > 0.0f, c.playing) << c.name;
        // A damaged winch does not remember the input either: the damage 1 row holds Up on, yet
        // previous_up stays false.
        EXPECT_EQ(rig.part.previous_up, c.up && c.damage == 0) << c.name;
    }
}

TEST(WinchComponent, TwoDrawsBuoyancyAndNoRope)
{
    // Both inputs draw their own share: 0.01 each from the store, no net move.
    {
        winch_rig rig;
        rig.attach();
        bind_test_sound(rig.part.winch_sound);
        rig.settings.infinite_batteries = false;
        c_vehicle_link_network network;
        network.store = &network.own_store;
        network.own_store = {10.0f, 10.0f};
        rig.part.electric.network = &network;
        rig.part.electric.charge_fraction = 1.0f;
        rig.part.cable_position = 2.0f;
        rig.part.input_bool_down.value = true;
        rig.part.input_bool_up.value = true;
        rig.tick();
        // 10 - 2 x 0.01 = 9.98: the inputs cancel each other in movement but not in cost.
        EXPECT_NEAR(network.own_store.charge, 9.98f, 1e-5f);
        EXPECT_NEAR(rig.part.cable_position, 2.0f, 1e-6f);
        // An empty store serves nothing: no move, no sound.
        network.own_store.charge = 0.0f;
        // Up is now the one input left on. With both on the cable would stand still anyway, and
        // the check would not show that the empty store stopped it.
        rig.part.input_bool_down.value = false;
        rig.tick();
        EXPECT_NEAR(rig.part.cable_position, 2.0f, 1e-6f);
        EXPECT_EQ(rig.part.winch_sound.volume, 0.0f);
    }
    // Every node below the surface gets the lift every tick.
    {
        winch_rig rig;
        rig.attach();
        bind_test_sound(rig.part.winch_sound);
        rig.services.sea_level = 100.0;
        for (int i = 0; i < 2; ++i)
            rig.tick();
        // Ten nodes over two ticks. Entry 19 is therefore the last node of the second tick, node
        // 9.
        ASSERT_EQ(queued_command_count<wn_node_impulse>(rig.scene), 20u);
        const wn_node_impulse* first = queued_command<wn_node_impulse>(rig.scene);
        EXPECT_EQ(first->force.y, 166.66667f);
        EXPECT_EQ(first->force.x, 0.0f);
        EXPECT_EQ(queued_command<wn_node_impulse>(rig.scene, 19)->node, 9);
        rig.services.sea_level = -100.0;
        rig.tick();
        // Still 20, as the queue is never emptied here: the dry tick added nothing.
        EXPECT_EQ(queued_command_count<wn_node_impulse>(rig.scene), 20u);
    }
    // Without a rope the cable stays and the output is not written.
    {
        winch_rig rig;
        bind_test_sound(rig.part.winch_sound);
        rig.part.cable_position = 2.0f;
        // A marker no real length can equal, as the cable never goes below 0.25, so finding it
        // again proves that the output was not touched.
        rig.part.output_float.value = -1.0f;
        rig.tick();
        EXPECT_EQ(rig.part.cable_position, 2.0f);
        EXPECT_EQ(rig.part.output_float.value, -1.0f);
        EXPECT_EQ(rig.part.winch_sound.volume, 0.0f);
        EXPECT_EQ(queued_command_count<wn_rest_length>(rig.scene), 0u);
    }
}

TEST(WinchComponent, RecordsKeepBothPortCopiesAndTheCable)
{
    winch_rig rig;
    rig.attach();
    rig.part.cable_position = 3.5f;
    rig.part.input_velocity = 2.0f;
    rig.part.output_float.value = 3.5f;
    rig.part.electric.p_charge = 0.5f;
    rig.part.fluid.demand = 0.25f;
    rig.part.input_bool_up.value = true;
    constexpr std::uint32_t flags = 1u | 2u | 4u;
    const std::string text = component_test::text_of(write_winch(e_archive_mode::xml, rig.part, flags));
    const std::size_t first_fluid = text.find("<fluid");
    ASSERT_NE(first_fluid, std::string::npos) << text;
    EXPECT_NE(text.find("<fluid", first_fluid + 1), std::string::npos) << text;
    const std::size_t first_electric = text.find("<electric");
    ASSERT_NE(first_electric, std::string::npos) << text;
    // The search starts one past the first match, so it succeeds just when the element is there a
    // second time.
    EXPECT_NE(text.find("<electric", first_electric + 1), std::string::npos) << text;
    EXPECT_NE(text.find("<rope"), std::string::npos);
    EXPECT_NE(text.find("cable_position="), std::string::npos) << text;

    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        winch read;
        c_component_definition definition = winch_definition(8.0f);
        read.set_definition(&definition);
        read.bind_ports();
        const vx_array<std::uint8_t> bytes = write_winch(mode, rig.part, flags);
        ASSERT_TRUE(read_winch(mode, bytes, read, flags));
        EXPECT_EQ(read.cable_position, 3.5f);
        EXPECT_EQ(read.input_velocity, 2.0f);
        EXPECT_EQ(read.output_float.value, 3.5f);
        EXPECT_EQ(read.electric.p_charge, 0.5f);
        EXPECT_EQ(read.fluid.demand, 0.25f);
        EXPECT_TRUE(read.input_bool_up.value);
        // Written again, the record is the same: no drift through the two copies.
        if (mode == e_archive_mode::xml)
        {
            // Flag 2 is left out of this comparison. The rig's winch holds a live rope and the one
            // read back was never attached, so their full records need not agree.
            EXPECT_EQ(component_test::text_of(write_winch(mode, read, 1u | 4u)),
                      component_test::text_of(write_winch(mode, rig.part, 1u | 4u)));
        }
    }
    winch read;
    c_component_definition definition = winch_definition(8.0f);
    read.set_definition(&definition);
    ASSERT_TRUE(
        read_winch(e_archive_mode::xml, component_test::bytes_of("<c cable_position=\"nan\"/>"), read, 2u));
    EXPECT_EQ(read.cable_position, 0.0f);

    EXPECT_TRUE(rig.part.has_world_bounds());
    // Twice the 8 m cable_length of the definition: the bounds reach out by the full cable, not by
    // the 3.5 m paid out.
    EXPECT_EQ(rig.part.get_world_bounds().max.x - rig.part.get_world_bounds().min.x, 16.0);
}

TEST(WinchCableMesh, IndicesMotionAndCoincidingNodes)
{
    const std::array<std::uint16_t, winch_cable_index_count> indices = winch_cable_indices();
    // Ten nodes make nine segments, and four quads for each give 36. Every quad has four vertices
    // of its own and two triangles; quad 1 has the indices 5, 4, 7, 7, 6, 5.
    for (std::uint32_t q = 0; q < 36; ++q)
    {
        const std::uint32_t v = 4 * q;
        const std::uint32_t expected[6] = {v + 1, v, v + 3, v + 3, v + 2, v + 1};
        for (std::uint32_t i = 0; i < 6; ++i)
            ASSERT_EQ(indices[q * 6 + i], expected[i]) << q;
    }

    std::array<vx_vec3d, 10> nodes{};
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        nodes[i] = {0.0, -static_cast<double>(i), 0.0};
    winch_cable_vertices vertices{};
    winch_cable_positions previous{};
    bool valid = false;
    // The first build has no earlier positions to compare with, so valid starts false, the motion
    // is zero, and the call stores the positions and sets valid.
    winch_cable_build(nodes, 0.01f, vertices, previous, valid);
    EXPECT_TRUE(valid);
    for (const winch_cable_vertex& vertex : vertices)
    {
        EXPECT_EQ(vertex.motion.x, 0.0f);
        EXPECT_EQ(vertex.motion.y, 0.0f);
        EXPECT_EQ(vertex.colour, winch_cable_colour);
    }
    // A straight drop: each segment's quads span the segment, 0.02 wide.
    EXPECT_NEAR(vertices[0].position.y - vertices[3].position.y, 1.0f, 1e-6f);
    EXPECT_NEAR(vertices[2].position.y - vertices[1].position.y, -1.0f, 1e-6f);

    for (vx_vec3d& node : nodes)
        node.x += 0.5;
    // Needs the same previous and valid as the first build: motion is the change since then, here
    // the 0.5 every node was shifted in x.
    winch_cable_build(nodes, 0.01f, vertices, previous, valid);
    for (const winch_cable_vertex& vertex : vertices)
        EXPECT_NEAR(vertex.motion.x, 0.5f, 1e-6f);

    // Coinciding nodes: direction (0, 1, 0), side from x, normals finite.
    std::array<vx_vec3d, 10> same{};
    winch_cable_build(same, 0.01f, vertices, previous, valid);
    EXPECT_NEAR(vertices[0].normal.x, -1.0f, 1e-6f);
    EXPECT_NEAR(vertices[4].normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(vertices[8].normal.x, 1.0f, 1e-6f);
    for (const winch_cable_vertex& vertex : vertices)
        EXPECT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.normal.y));
}
