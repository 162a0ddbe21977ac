// The wheel on the real physics scene: a box body with four wheels on a static box. Contacts the
// ghost gathered at a step are replaced by hand where a case needs an exact touch.
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_wheel.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/testing/test_sound_binding.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

using hinge_power_event = vx_physics_scene::event_set_constraint_hinge_power;
using hinge_frames_event = vx_physics_scene::event_set_constraint_hinge_set_frames;
using sphere_impulse_event = vx_physics_scene::event_set_impulse;
using body_impulse_event = vx_physics_scene::event_set_impulse_threshold;

// Used for the chassis's owner record and for the tick context, so the wheels are ticked for the
// same vehicle whose body they are attached to.
constexpr std::uint32_t wheel_vehicle_id = 7;

// Mirror and radius are open because cases need them: mirror 1 reverses the steering, and radius 0
// gives a wheel without bodies. The default radius 0.25 leads to a sphere of 0.1625, the height on
// which the resting case relies.
c_component_definition wheel_definition(std::uint8_t mirror = 0, float radius = 0.25f)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(4, 1);
    builder.file_name("wheel_test")
        .mass(2.0f)
        .mirror(mirror)
        .logic_node({0, 0, 0}, m::input, t::on_off, 2, "Brake")
        .logic_node({0, 0, 0}, m::input, t::power, 1, "Shaft")
        .logic_node({0, 0, 0}, m::input, t::number, 3, "Brake Amount")
        .logic_node({0, 0, 0}, m::input, t::number, 4, "Steering");
    c_component_definition definition = builder.take();
    definition.revision = 1;
    definition.constraint_axis = 0;
    definition.wheel_radius = radius;
    definition.voxels.emplace_back();
    return definition;
}

// The owner record of the test vehicle's body: kind 1, the vehicle id, body 0.
struct wheel_owner_record
{
    std::int32_t kind = 1;
    std::uint32_t vehicle_id = wheel_vehicle_id;
    std::uint32_t body_index = 0;
};

// The wheels stand over the ground, and the platform lies 30 m away as a second object for
// contacts put in by hand. No wheel reaches it by itself, so cases can move it or give it a speed
// without disturbing the rest.
struct wheel_world
{
    explicit wheel_world(std::uint8_t mirror = 0, float radius = 0.25f)
        : definition(wheel_definition(mirror, radius))
    {
        // Away from the scene's own unit box at the origin.
        scene.init_world();
        // Half the height is 0.5 and the centre lies at -0.5, so the top is at height 0 and
        // contact heights can be compared with 0 directly.
        ground = scene.create_box({100.0, -0.5, 0.0}, {20.0f, 0.5f, 20.0f}, 0.0f, 0, 0, false, false);
        platform = scene.create_box({130.0, -0.5, 0.0}, {2.0f, 0.5f, 2.0f}, 0.0f, 0, 0, false, false);
        chassis = scene.create_box({100.0, 0.6, 0.0}, {1.0f, 0.25f, 1.5f}, 100.0f, 0, 0, false, false);
        chassis->user_data.store(&owner);
        // A voxel is 0.25 m, so the wheels sit 1.25 m to the sides, 1 m ahead and behind, and 0.25
        // m below the chassis centre. The first entry is the wheel that first() returns.
        for (const vx_vec3i voxel :
             {vx_vec3i{-5, -1, -4}, vx_vec3i{5, -1, -4}, vx_vec3i{-5, -1, 4}, vx_vec3i{5, -1, 4}})
        {
            // The wheels are held by pointer so that their addresses stay the same while the
            // vector grows; the scene has already been given the earlier ones by then.
            auto& wheel = wheels.emplace_back(std::make_unique<c_scene_vehicle_component_wheel>());
            wheel->voxel_position = voxel;
            wheel->set_definition(&definition);
            wheel->bind_ports();
            wheel->register_ports();
            (void)wheel->get_sub_body_mass();
            *wheel->get_sub_body_gravity() = 10.0f;
            wheel->create_physics(scene, chassis, {});
        }
        // One step carries out the queued creation before a case reads a body, the hinge or the
        // ghost.
        step();
    }

    // The wheels give up their bodies while the scene still exists, and running the queue finishes
    // the release before the members are destroyed.
    ~wheel_world()
    {
        for (auto& wheel : wheels)
        {
            wheel->release_physics(scene);
        }
        scene.execute_events();
    }

    [[nodiscard]] c_vehicle_tick_context context()
    {
        c_vehicle_tick_context result = services.context(&scene, chassis);
        result.vehicle_id = wheel_vehicle_id;
        return result;
    }

    void step() { scene.tick_synchronous(nullptr, 60, true); }

    // One step, then every wheel's two steps.
    void tick()
    {
        // The step comes first so that the wheels work on fresh contacts. All wheels then simulate
        // before the first post_tick, so no wheel finishes its tick while another has not yet
        // started.
        step();
        c_vehicle_tick_context c = context();
        for (auto& wheel : wheels)
        {
            wheel->simulate_tick(c);
        }
        for (auto& wheel : wheels)
        {
            wheel->post_tick(c);
        }
    }

    [[nodiscard]] c_scene_vehicle_component_wheel& first() { return *wheels.front(); }
    // Needs a sphere, so it must not be called in a world made with radius 0, where the body is
    // null.
    [[nodiscard]] vx_vec3d centre() { return first().body->get_transform().translation(); }

    // The ghost's contacts of the last step replaced by these.
    void touch(std::initializer_list<vx_physics_contact> touches)
    {
        // Call this after the last step and before simulate_first(), since another step would
        // gather the real contacts again and these would be lost. An empty list stands for a wheel
        // in the air.
        first().ghost->contacts.clear_keeping_storage();
        for (const vx_physics_contact& contact : touches)
        {
            first().ghost->contacts.push_back(contact);
        }
    }

    void simulate_first()
    {
        // Empties the queue without stepping. The contacts set by hand survive, and the commands
        // found afterwards come from this one call.
        scene.execute_events();
        c_vehicle_tick_context c = context();
        first().simulate_tick(c);
    }

    wheel_owner_record owner;
    c_component_definition definition;
    vx_physics_scene scene;
    vx_physics_scene_object_box* ground = nullptr;
    vx_physics_scene_object_box* platform = nullptr;
    vx_physics_scene_object_box* chassis = nullptr;
    std::vector<std::unique_ptr<c_scene_vehicle_component_wheel>> wheels;
    recording_vehicle_services services;
};

TEST(wheel_component, rests_on_its_wheels_with_one_record_each)
{
    wheel_world world;
    // The wheels start about 0.19 m above the ground, so the many steps let the body drop and
    // settle before anything is measured.
    for (int i = 0; i < 180; ++i)
    {
        world.tick();
    }
    // The spheres (0.1625 m, sunk a little into the box) carry the body, 0.25 above them.
    const double chassis_height = world.chassis->get_transform().translation().y;
    EXPECT_NEAR(chassis_height - world.centre().y, 0.25, 0.01);
    // The sphere's centre must stay above 0.05, which rules out a wheel that sank through the
    // ground; the next check keeps it from hovering.
    EXPECT_GT(chassis_height - 0.25, 0.05);
    EXPECT_LT(world.centre().y, 0.1625 + 0.01);
    for (auto& wheel : world.wheels)
    {
        // Touching the same box for many ticks must keep one record per wheel, not add a new one
        // at each tick.
        ASSERT_EQ(wheel->contacts.size(), 1u);
        EXPECT_EQ(wheel->contacts.at(0).object, world.ground);
        EXPECT_NEAR(wheel->contacts.at(0).point.y, 0.0, 0.02);
        EXPECT_TRUE(std::isfinite(wheel->rotation_speed));
    }
}

TEST(wheel_component, steps_from_the_edge_cases)
{
    // Steering: clamped, and negated on a wheel mirrored across x.
    {
        wheel_world world;
        // Twice the full range is held at 1. The mirrored wheel below gets 0.5, well inside the
        // range, so its -0.5 comes from the sign change alone.
        world.first().input_float_2.value = 2.0f;
        world.simulate_first();
        EXPECT_FLOAT_EQ(world.first().steering_rotation, 1.0f);
        wheel_world mirrored(1);
        EXPECT_EQ(mirrored.first().steering_reversed, 1);
        mirrored.first().input_float_2.value = 0.5f;
        mirrored.simulate_first();
        EXPECT_FLOAT_EQ(mirrored.first().steering_rotation, -0.5f);
    }
    // A NaN steering input leaves both frames finite.
    {
        wheel_world world;
        world.first().input_float_2.value = 0.5f;
        world.simulate_first();
        // The steering was 0.5 one tick earlier, so the expected 0 shows that a bad input counts
        // as straight ahead and does not hold the last angle.
        world.first().input_float_2.value = std::numeric_limits<float>::quiet_NaN();
        // Without emptying the queue, the first frames command found would be the one from the
        // good tick before.
        world.scene.execute_events();
        c_vehicle_tick_context c = world.context();
        world.first().simulate_tick(c);
        const hinge_frames_event* frames = queued_command<hinge_frames_event>(world.scene);
        ASSERT_NE(frames, nullptr);
        EXPECT_TRUE(transform_is_usable(frames->frame_a));
        EXPECT_TRUE(transform_is_usable(frames->frame_b));
        EXPECT_FLOAT_EQ(world.first().steering_rotation, 0.0f);
    }
    // A flank contact makes no record and no impulse.
    {
        wheel_world world;
        const vx_vec3d c = world.centre();
        // The point is 0.2 out along the axle and just 0.1 below the centre, so it is on the
        // wheel's side and not on its tread, even though its normal points up.
        world.touch({{c + vx_vec3d(0.2, -0.1, 0.0), {0.0f, 1.0f, 0.0f}, world.ground}});
        world.simulate_first();
        EXPECT_EQ(world.first().contacts.size(), 0u);
        EXPECT_EQ(queued_command_count<sphere_impulse_event>(world.scene), 0u);
    }
    // Two raw contacts on one object: one record at the smaller plane distance, normals summed.
    {
        wheel_world world;
        const vx_vec3d c = world.centre();
        // The plane distances are 0.2 for the first contact and 0.1 x 0.8 = 0.08 for the second.
        // The record takes 0.08 along the summed normal (0, 1.8, 0.6) scaled to length 1, so its
        // point is neither of the two that went in.
        world.touch({{c + vx_vec3d(0.0, -0.2, 0.0), {0.0f, 1.0f, 0.0f}, world.ground},
                     {c + vx_vec3d(0.0, -0.1, 0.0), {0.0f, 0.8f, 0.6f}, world.ground}});
        world.simulate_first();
        ASSERT_EQ(world.first().contacts.size(), 1u);
        const wheel_contact& record = world.first().contacts.at(0);
        vx_vec3 n(0.0f, 1.8f, 0.6f);
        n.normalise();
        EXPECT_NEAR(record.normal.y, n.y, 1e-5f);
        EXPECT_NEAR(record.normal.z, n.z, 1e-5f);
        const vx_vec3d expected = c - vx_vec3d_from_vec3(n) * 0.08;
        EXPECT_NEAR(record.point.y, expected.y, 1e-5);
        EXPECT_NEAR(record.point.z, expected.z, 1e-5);
        // The record goes the first tick its object is not touched.
        world.touch({});
        world.simulate_first();
        EXPECT_EQ(world.first().contacts.size(), 0u);
    }
}

TEST(wheel_component, braking_anchor_follows_a_moving_platform_up_to_a_metre)
{
    wheel_world world;
    c_scene_vehicle_component_wheel& wheel = world.first();
    wheel.input_bool.value = true;
    c_vehicle_tick_context c = world.context();
    // A post_tick on its own turns the brake input into is_on. It runs before the first touch so
    // that the wheel is already braking when the contact record is made and the anchor is set
    // there.
    wheel.post_tick(c);
    ASSERT_EQ(wheel.is_on, 1);
    const vx_vec3d centre = world.centre();
    const vx_vec3d p = centre - vx_vec3d(0.0, 0.2, 0.0);
    // The touch stays at the same world point while the platform moves beneath it, so any shift of
    // the anchor comes from the platform.
    const auto touch_platform = [&] { world.touch({{p, {0.0f, 1.0f, 0.0f}, world.platform}}); };
    touch_platform();
    world.simulate_first();
    ASSERT_EQ(wheel.contacts.size(), 1u);
    EXPECT_NEAR(wheel.contacts.at(0).anchor.x, p.x, 1e-4);
    // The platform moves 0.3 m along x: the anchor goes with it and pulls the wheel.
    vx_mat4d moved = world.platform->get_transform();
    moved.set_translation(moved.translation() + vx_vec3d(0.3, 0.0, 0.0));
    // The transform is written straight into the object: a step would replace the hand-made
    // contact, and the next simulate reads the new position at once.
    world.platform->transform = moved;
    touch_platform();
    world.simulate_first();
    EXPECT_NEAR(wheel.contacts.at(0).anchor.x, p.x + 0.3, 1e-4);
    EXPECT_GT(wheel.contacts.at(0).force.x, 0.0f);
    // Two metres further: the anchor is held one metre from the contact point.
    moved.set_translation(moved.translation() + vx_vec3d(2.0, 0.0, 0.0));
    world.platform->transform = moved;
    touch_platform();
    world.simulate_first();
    // The platform has now moved 2.3 m, but the anchor stops at 1 m from the contact point. The
    // force is limited as well, to 100 x 0.6 = 60 along x.
    EXPECT_NEAR(wheel.contacts.at(0).anchor.x, p.x + 1.0, 1e-4);
    EXPECT_NEAR(wheel.contacts.at(0).force.x, 100.0f * 0.6f, 1e-2f);
}

TEST(wheel_component, slip_sound_smoke_and_authority)
{
    for (const bool authority : {true, false})
    {
        SCOPED_TRACE(authority ? "authority" : "replica");
        wheel_world world;
        // Authority is switched after the world is built, so both runs have the same bodies and
        // differ in the tick alone.
        world.services.authority = authority;
        world.platform->linear_velocity = {20.0f, 0.0f, 0.0f};
        const vx_vec3d c = world.centre();
        world.touch({{c - vx_vec3d(0.0, 0.2, 0.0), {0.0f, 1.0f, 0.0f}, world.platform}});
        // The sound has to be bound before the tick, since volume and pitch are set while the slip
        // is worked out.
        bind_test_sound(world.first().sound);
        world.simulate_first();
        c_scene_vehicle_component_wheel& wheel = world.first();
        // 20 m/s counts as 5: S = 25.
        EXPECT_NEAR(wheel.last_slip(), 25.0f, 0.01f);
        EXPECT_NEAR(wheel.contacts.at(0).slip_velocity.x, 5.0f, 1e-3f);
        EXPECT_NEAR(wheel.sound.volume, 0.9f, 1e-3f);
        EXPECT_FLOAT_EQ(wheel.sound.pitch, 1.0f);
        ASSERT_NE(wheel.skid_emitter, nullptr);
        EXPECT_EQ(wheel.skid_emitter->kind(), 6);
        EXPECT_EQ(wheel.skid_emitter->emitted, 1u);
        EXPECT_NEAR(wheel.skid_emitter->last_sizes[0], 0.125f, 1e-4f);
        // Sound and smoke are the same on both sides, but the authority alone queues impulses: one
        // on the sphere and its counterpart on the body.
        EXPECT_EQ(queued_command_count<sphere_impulse_event>(world.scene), authority ? 1u : 0u);
        EXPECT_EQ(queued_command_count<body_impulse_event>(world.scene), authority ? 1u : 0u);
    }
}

TEST(wheel_component, post_tick_angle_wrap_and_hinge_power)
{
    struct power_case
    {
        const char* name;
        bool network;
        float brake;
        bool full_brake;
        float expected_impulse;
        float expected_target;
    };
    // Half brake cuts the flow of 4 to a target of 2, while full brake aims at 0 with the largest
    // impulse of the table. A brake amount that is not a number gives the same result as no brake.
    // The motor stays on in all rows, even with an impulse of 0.
    const power_case cases[] = {
        {"free rolling", false, 0.0f, false, 0.0f, 0.0f},
        {"half brake on a network of mass 2", true, 0.5f, false, 6000.0f, 2.0f},
        {"full brake", true, 0.0f, true, 10000.0f, 0.0f},
        {"brake amount that is not a number", false, std::numeric_limits<float>::quiet_NaN(), false, 0.0f,
         0.0f},
    };
    for (const power_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wheel_world world;
        c_scene_vehicle_component_wheel& wheel = world.first();
        c_vehicle_torque_network network;
        if (c.network)
        {
            wheel.input_torque.network = &network;
            wheel.input_torque.flow = 4.0f;
            wheel.input_torque.network_mass = 2.0f;
        }
        wheel.input_float.value = c.brake;
        wheel.input_bool.value = c.full_brake;
        // With the previous angle equal to the hinge's, the wheel has not turned during this tick,
        // so the rows differ by brake and network alone.
        wheel.prev_rotation = wheel.hinge->position;
        world.scene.execute_events();
        c_vehicle_tick_context context = world.context();
        wheel.post_tick(context);
        const hinge_power_event* power = queued_command<hinge_power_event>(world.scene);
        ASSERT_NE(power, nullptr);
        EXPECT_TRUE(power->on);
        EXPECT_NEAR(power->maximum, c.expected_impulse, 1e-3f);
        EXPECT_NEAR(power->target_velocity, c.expected_target, 1e-4f);
        if (c.network)
        {
            EXPECT_NEAR(wheel.input_torque.mass, 2.0f * 0.175f, 1e-6f);
        }
    }
    // The angle step 3.1 -> -3.1 counts +0.083, not -6.2.
    wheel_world world;
    c_scene_vehicle_component_wheel& wheel = world.first();
    wheel.prev_rotation = 3.1f;
    // The raw difference is -6.2; adding a full turn of 6.2832 gives 0.0832, and times 60 the
    // demand is about 5. The network is attached because the port's demand is where the step
    // shows. The stored angle is the hinge's own -3.1, not a running sum.
    wheel.hinge->position = -3.1f;
    c_vehicle_torque_network network;
    wheel.input_torque.network = &network;
    c_vehicle_tick_context context = world.context();
    wheel.post_tick(context);
    EXPECT_FLOAT_EQ(wheel.prev_rotation, -3.1f);
    const float step = -6.2f + 2.0f * std::numbers::pi_v<float>;
    EXPECT_NEAR(wheel.input_torque.demand, step * 60.0f, 1e-3f);
}

// A record whose hinge angle lies past a half turn: the first angle step after the load wraps once
// only, so an angle read as it stood would count as many turns in one tick on the torque network.
TEST(wheel_component, angle_from_a_record_steps_at_most_a_half_turn)
{
    wheel_world world;
    c_scene_vehicle_component_wheel& wheel = world.first();
    vx_archive archive(e_archive_mode::xml, false);
    // An angle of 1000 is about 159 turns. Taken as it stands and wrapped once, it would leave
    // nearly 994 and a demand close to 60000, while a half turn in one tick allows about 188.
    ASSERT_TRUE(archive.load_input(component_test::bytes_of(R"(<c prev_rotation="1000"/>)")));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { wheel.serialise(4u, archive, element); });
    ASSERT_FALSE(archive.overrun());
    wheel.hinge->position = 0.0f;
    c_vehicle_torque_network network;
    wheel.input_torque.network = &network;
    c_vehicle_tick_context context = world.context();
    wheel.post_tick(context);
    EXPECT_FLOAT_EQ(wheel.prev_rotation, 0.0f);
    EXPECT_LE(std::fabs(wheel.input_torque.demand), std::numbers::pi_v<float> * 60.0f + 1e-3f);
}

TEST(wheel_component, radius_not_above_zero_makes_no_body)
{
    // The counter is shared by the whole test program, so the case compares it with its value
    // before the world was made and not with zero.
    const std::uint32_t before = wheel_radius_warning_count();
    wheel_world world(0, 0.0f);
    for (auto& wheel : world.wheels)
    {
        EXPECT_EQ(wheel->body, nullptr);
        EXPECT_EQ(wheel->ghost, nullptr);
        EXPECT_EQ(wheel->hinge, nullptr);
    }
    // Four wheels of one definition: one warning.
    EXPECT_EQ(wheel_radius_warning_count(), before + 1);
    // Wheels without sphere, ghost and hinge must still get through a full tick; reaching the end
    // of the case is the check.
    world.tick();
}

} // namespace
