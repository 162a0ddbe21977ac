#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/testing/test_sound_binding.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace
{

using emitter = c_scene_vehicle_component_force_emitter;
using impulse_event = vx_physics_scene::event_set_impulse_threshold;
constexpr std::uint32_t emitter_record_flags = 1u | 4u;

c_component_definition emitter_test_definition(std::uint32_t flags, bool bladed,
                                               std::uint32_t power_nodes = 1)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(2, flags);
    builder.file_name("emitter_test")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Tilt X")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Tilt Z")
        .logic_node({0, 0, 0}, m::input, t::number, 0, "Collective");
    for (std::uint32_t i = 0; i < power_nodes; ++i)
        builder.logic_node({0, 0, 0}, m::input, t::power, static_cast<std::int32_t>(i), "Shaft");
    c_component_definition definition = builder.take();
    definition.force_emitter_max_force = 1000.0f;
    definition.force_dir = {0.0f, 0.0f, 1.0f};
    definition.force_emitter_default_pitch = 1;
    if (bladed)
        definition.mesh_1_name = vx_string("blade");
    return definition;
}

vx_array<std::uint8_t> emitter_test_write(e_archive_mode mode, emitter& part)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element) { part.serialise(emitter_record_flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

bool emitter_test_read(e_archive_mode mode, const vx_array<std::uint8_t>& input, emitter& part)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element)
                            { part.serialise(emitter_record_flags, archive, element); });
    return !archive.overrun();
}

class emitter_test_rig
{
public:
    emitter_test_rig(std::uint32_t flags, bool bladed, double height)
        : definition(emitter_test_definition(flags, bladed))
    {
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        body = scene.create_box({0.0, height, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
    }

    void tick()
    {
        c_vehicle_tick_context context = services.context(&scene, body);
        part.simulate_tick(context);
        part.post_tick(context);
    }
    // Thrust queued so far, summed.
    [[nodiscard]] vx_vec3 thrust() const
    {
        vx_vec3 sum;
        for (std::uint32_t i = 0; i < queued_command_count<impulse_event>(scene); ++i)
            sum = sum + queued_command<impulse_event>(scene, i)->force;
        return sum;
    }

    c_component_definition definition;
    emitter part;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body = nullptr;
    recording_vehicle_services services;
};

TEST(force_emitter_component, record_clamps_blades_and_round_trips)
{
    c_component_definition definition = emitter_test_definition(0, true);
    const std::pair<const char*, std::uint32_t> counts[] = {
        {"0", 2}, {"1", 2}, {"2", 2}, {"9", 8}, {"40", 8}};
    for (const auto& [text, expected] : counts)
    {
        emitter read;
        read.set_definition(&definition);
        read.bind_ports();
        ASSERT_TRUE(emitter_test_read(
            e_archive_mode::xml, component_test::bytes_of(std::string("<c blade_count=\"") + text + "\"/>"),
            read));
        EXPECT_EQ(read.blade_count, expected) << text;
    }

    emitter plain;
    plain.set_definition(&definition);
    plain.bind_ports();
    plain.register_ports();
    const std::string text = component_test::text_of(emitter_test_write(e_archive_mode::xml, plain));
    EXPECT_EQ(text.find("active_rotors"), std::string::npos) << text;
    EXPECT_EQ(text.find("blade_pitch"), std::string::npos) << text;

    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        emitter written;
        written.set_definition(&definition);
        written.bind_ports();
        written.register_ports();
        written.blade_count = 6;
        written.blade_pitch = 0;
        written.blade_length = 0.25f;
        written.input_value = {0.5f, -0.25f};
        written.collective = 0.75f;
        written.folded = true;
        written.prop_vel = 12.5f;
        written.prop_rot = 1.5f;
        written.active_rotors = 0b101101u;
        written.rotor_repair_ticks = 3;
        emitter read;
        read.set_definition(&definition);
        read.bind_ports();
        read.register_ports();
        ASSERT_TRUE(emitter_test_read(mode, emitter_test_write(mode, written), read));
        EXPECT_EQ(read.blade_count, 6u);
        EXPECT_EQ(read.blade_pitch, 0);
        EXPECT_EQ(read.blade_length, 0.25f);
        EXPECT_EQ(read.input_value.x, 0.5f);
        EXPECT_EQ(read.input_value.y, -0.25f);
        EXPECT_EQ(read.collective, 0.75f);
        EXPECT_TRUE(read.folded);
        EXPECT_EQ(read.prop_vel, 12.5f);
        EXPECT_EQ(read.prop_rot, 1.5f);
        EXPECT_EQ(read.active_rotors, 0b101101u);
        EXPECT_EQ(read.rotor_repair_ticks, 3);
    }

    emitter hostile;
    hostile.set_definition(&definition);
    hostile.bind_ports();
    ASSERT_TRUE(emitter_test_read(
        e_archive_mode::xml,
        component_test::bytes_of("<c blade_length=\"nan\" collective=\"inf\" prop_vel=\"nan\" "
                                 "prop_rot=\"-inf\" render_rotation_vel=\"nan\"/>"),
        hostile));
    EXPECT_EQ(hostile.blade_length, 0.5f);
    EXPECT_EQ(hostile.collective, 0.0f);
    EXPECT_EQ(hostile.prop_vel, 0.0f);
    EXPECT_EQ(hostile.prop_rot, 0.0f);
    EXPECT_EQ(hostile.render_rotation_vel, 0.0f);
}

TEST(force_emitter_component, binding_mirrors_thrust_and_pairs_shafts)
{
    for (const vx_vec3 dir :
         {vx_vec3{0.0f, 0.0f, 1.0f}, vx_vec3{1.0f, 0.0f, 0.0f}, vx_vec3{1.0f, 0.0f, 1.0f}})
    {
        for (std::uint8_t mirror = 0; mirror < 8; ++mirror)
        {
            c_component_definition definition = emitter_test_definition(0, false);
            definition.force_dir = dir;
            definition.mirror_flags = mirror;
            emitter part;
            part.set_definition(&definition);
            part.bind_ports();
            // z decides when both are set.
            const bool expected = dir.z != 0.0f ? (mirror & 4u) != 0 : (mirror & 1u) != 0;
            EXPECT_EQ(part.reverse_thrust, expected) << int(mirror) << " " << dir.x;
        }
    }

    c_component_definition single = emitter_test_definition(0, false, 1);
    emitter one;
    one.set_definition(&single);
    one.bind_ports();
    EXPECT_EQ(one.torque_value.partner, nullptr);
    EXPECT_EQ(one.torque_value.coupling_limit, 1.0f);
    EXPECT_EQ(one.blade_pitch, 1);

    c_component_definition pair = emitter_test_definition(0, false, 2);
    emitter two;
    two.set_definition(&pair);
    two.bind_ports();
    two.register_ports();
    EXPECT_EQ(two.torque_value.partner, &two.torque_value_2);
    EXPECT_EQ(two.torque_value_2.partner, &two.torque_value);
    EXPECT_EQ(two.torque_value.coupling_limit, 1000000.0f);
    EXPECT_EQ(two.get_torque_slot_count(), 2u);
    EXPECT_EQ(two.get_logic_slot_count(), 3u);

    c_vehicle_tick_lists lists;
    two.register_in_vehicle(lists);
    EXPECT_EQ(lists.pre_tick.size() + lists.simulate.size() + lists.post_tick.size() +
                  lists.physics_effect.size() + lists.blade_strike.size(),
              5u);
    EXPECT_EQ(lists.late.size(), 0u);
}

TEST(force_emitter_component, blades_present_scale_the_force)
{
    c_component_definition definition = emitter_test_definition(0, true);
    emitter part;
    part.set_definition(&definition);
    part.bind_ports();
    EXPECT_EQ(part.effective_max_force(), 500.0f);
    part.active_rotors = 0b0101u | 0xF0u;
    EXPECT_EQ(part.effective_max_force(), 250.0f);
    part.active_rotors = 0;
    EXPECT_EQ(part.effective_max_force(), 0.0f);
    definition.mesh_1_name = vx_string();
    EXPECT_EQ(part.effective_max_force(), 1000.0f);
}

struct force_case
{
    const char* name;
    std::uint32_t flags;
    double height;
    std::int32_t pitch;
    float collective;
    bool no_blades;
    bool client;
    bool enclosed;
    // Expected: sign of the thrust along z (0: no impulse), and whether speed is taken beyond decay.
    int thrust_sign;
    bool speed_taken;
};

TEST(force_emitter_component, force_model_edge_cases)
{
    constexpr std::uint32_t water = emitter::water_propeller_flag;
    const force_case cases[] = {
        {"water below", water, -2.0, 1, 0.0f, false, false, false, 1, true},
        {"water at surface", water, 0.0, 1, 0.0f, false, false, false, 1, true},
        {"air at surface", 0, 0.0, 1, 0.0f, false, false, false, 1, true},
        {"air above", 0, 5.0, 1, 0.0f, false, false, false, 1, true},
        {"negative pitch", 0, 5.0, 0, -1.0f, false, false, false, -1, true},
        {"neutral", 0, 5.0, 0, 0.0f, false, false, false, 0, false},
        {"no blades", 0, 5.0, 1, 0.0f, true, false, false, 0, true},
        {"air under water", 0, -2.0, 1, 0.0f, false, false, false, 0, true},
        {"water above water", water, 5.0, 1, 0.0f, false, false, false, 0, true},
        {"client", 0, 5.0, 1, 0.0f, false, true, false, 0, true},
        {"enclosed", water, -2.0, 1, 0.0f, false, false, true, 0, true},
    };
    int enclosed_storage = 0;
    for (const force_case& c : cases)
    {
        emitter_test_rig rig(c.flags, true, c.height);
        rig.part.blade_pitch = c.pitch;
        rig.part.collective_port.value = c.collective;
        if (c.no_blades)
            rig.part.active_rotors = 0;
        rig.services.authority = !c.client;
        if (c.enclosed)
            rig.part.sample_compartment = reinterpret_cast<c_vehicle_compartment*>(&enclosed_storage);
        rig.part.prop_vel = 10.0f;
        rig.tick();
        const vx_vec3 thrust = rig.thrust();
        if (c.thrust_sign == 0)
        {
            EXPECT_EQ(thrust.z, 0.0f) << c.name;
        }
        else
        {
            EXPECT_GT(thrust.z * static_cast<float>(c.thrust_sign), 0.0f) << c.name;
        }
        EXPECT_EQ(thrust.x, 0.0f) << c.name;
        const float decayed = 10.0f * 0.9999f;
        if (c.speed_taken)
        {
            EXPECT_LT(rig.part.prop_vel, decayed) << c.name;
        }
        else
        {
            EXPECT_EQ(rig.part.prop_vel, decayed) << c.name;
        }
        EXPECT_TRUE(std::isfinite(rig.part.prop_vel)) << c.name;
    }
}

TEST(force_emitter_component, water_slows_an_air_rotor_faster)
{
    emitter_test_rig air(0, true, 5.0);
    emitter_test_rig wet(0, true, -2.0);
    air.part.prop_vel = 1.0f;
    wet.part.prop_vel = 1.0f;
    air.tick();
    wet.tick();
    EXPECT_LT(wet.part.prop_vel, air.part.prop_vel);
}

TEST(force_emitter_component, folded_blades_push_nothing_and_take_half_the_flow)
{
    emitter_test_rig rig(0, true, 5.0);
    c_vehicle_torque_network network;
    network.add_slot(&rig.part.torque_value);
    rig.part.torque_value.flow = 8.0f;
    rig.part.prop_vel = 3.0f;
    rig.part.press(true, {});
    ASSERT_TRUE(rig.part.folded);
    bind_test_sound(rig.part.main_sound);
    rig.tick();
    EXPECT_EQ(queued_command_count<impulse_event>(rig.scene), 0u);
    EXPECT_EQ(rig.part.prop_vel, 4.0f);
    EXPECT_EQ(rig.part.torque_value.demand, 3.0f);
    EXPECT_EQ(rig.part.main_sound.volume, 0.0f);

    // Without a blade mesh a press does nothing.
    emitter_test_rig plain(0, false, 5.0);
    plain.part.press(true, {});
    EXPECT_FALSE(plain.part.folded);
}

TEST(force_emitter_component, non_finite_body_queues_nothing)
{
    emitter_test_rig rig(0, true, 5.0);
    rig.body->linear_velocity = {std::nanf(""), 0.0f, 0.0f};
    rig.part.prop_vel = 10.0f;
    rig.tick();
    EXPECT_TRUE(std::isfinite(rig.part.inflow_speed));
    EXPECT_TRUE(std::isfinite(rig.part.prop_vel));
    const vx_vec3 thrust = rig.thrust();
    EXPECT_TRUE(std::isfinite(thrust.x) && std::isfinite(thrust.y) && std::isfinite(thrust.z));
}

TEST(force_emitter_component, water_sound_layers_fade_over_speed)
{
    struct layer_case
    {
        float k;
        std::array<float, 3> levels;
    };
    const layer_case cases[] = {
        {1.0f, {0.5f, 0.0f, 0.0f}},   {4.5f, {0.5f, 0.5f, 0.0f}},     {7.5f, {0.0f, 0.5f, 0.5f}},
        {100.0f, {0.0f, 0.0f, 1.0f}}, {150.0f, {0.0f, 0.0f, 0.625f}},
    };
    for (const layer_case& c : cases)
    {
        const std::array<float, 3> levels = force_emitter_layer_levels(c.k);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(levels[i], c.levels[i], 1e-5f) << c.k << " layer " << i;
    }
}

} // namespace

namespace
{

struct rotor_rig
{
    explicit rotor_rig(bool authority, std::uint32_t extra_flags = 0)
        : definition(emitter_test_definition(1u | emitter::reaction_torque_flag | extra_flags, true))
    {
        definition.force_dir = {0.0f, 1.0f, 0.0f};
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        part.physics_authority = authority;
        body = scene.create_box({0.0, 5.0, 0.0}, {1.0f, 1.0f, 1.0f}, 100.0f, 1, -1, false, false);
        part.create_physics(scene, body, {});
    }
    [[nodiscard]] std::uint32_t rotor_boxes() const
    {
        const auto* rotor = dynamic_cast<const vx_physics_scene_object_compound_shape*>(part.rotor_body);
        return rotor != nullptr ? rotor->box_children.size() : 0u;
    }

    c_component_definition definition;
    emitter part;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body = nullptr;
};

TEST(force_emitter_component, rotor_body_follows_the_present_blades)
{
    rotor_rig rig(true);
    EXPECT_EQ(rig.part.blade_probes.size(), 4u);
    EXPECT_EQ(rig.rotor_boxes(), 4u);
    EXPECT_NE(rig.part.rotor_hinge, nullptr);
    // Four blades about the hub: the centre lies on the axis, at the blade height.
    EXPECT_NEAR(rig.part.rotor_centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(rig.part.rotor_centre.z, 0.0f, 1e-5f);

    rig.part.active_rotors &= ~1u;
    rig.part.rebuild_rotor_body();
    EXPECT_EQ(rig.rotor_boxes(), 3u);
    EXPECT_NE(rig.part.rotor_hinge, nullptr);
    EXPECT_GT(std::abs(rig.part.rotor_centre.x) + std::abs(rig.part.rotor_centre.z), 0.1f);

    rig.part.active_rotors = 0xFFFFFFF0u;
    rig.part.rebuild_rotor_body();
    EXPECT_EQ(rig.part.rotor_body, nullptr);
    EXPECT_EQ(rig.part.rotor_hinge, nullptr);
    EXPECT_EQ(rig.part.blade_probes.size(), 4u);

    rig.part.release_physics(rig.scene);
    EXPECT_EQ(rig.part.blade_probes.size(), 0u);
    EXPECT_EQ(rig.part.rotor_body, nullptr);
}

TEST(force_emitter_component, client_rotor_has_no_hinge_and_flagged_definitions_only_probes)
{
    rotor_rig client(false);
    EXPECT_EQ(client.rotor_boxes(), 4u);
    EXPECT_EQ(client.part.rotor_hinge, nullptr);
    EXPECT_EQ(queued_command_count<vx_physics_scene::event_create_constraint_hinge>(client.scene), 0u);
    client.part.release_physics(client.scene);

    rotor_rig probes_only(true, emitter::no_rotor_body_flag);
    EXPECT_EQ(probes_only.part.blade_probes.size(), 4u);
    EXPECT_EQ(probes_only.part.rotor_body, nullptr);
    probes_only.part.release_physics(probes_only.scene);
}

TEST(force_emitter_component, probes_follow_the_spinning_blades)
{
    rotor_rig rig(true);
    rig.part.render_rotation_vel = 5.0f;
    rig.part.step_physics_effects(rig.scene, rig.body->get_transform(), {});
    EXPECT_EQ(rig.part.blade_contacts.size(), 0u);
    rig.part.folded = true;
    rig.part.step_physics_effects(rig.scene, rig.body->get_transform(), {});
    EXPECT_EQ(rig.part.blade_contacts.size(), 0u);
    rig.part.release_physics(rig.scene);
}

} // namespace
