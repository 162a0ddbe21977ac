// The train truck: its drive, brake, slip and sparks over a real physics scene whose bodies are
// made but never stepped, so the chassis keeps the velocity a case gives it and the queued
// commands can be read; the bogie and swivel it makes and the order it releases them in; its
// record.
#include "effects_audio/effects/particle_batch.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_create.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace
{

using train = c_scene_vehicle_component_train;
using train_slider_power = vx_physics_scene::event_set_constraint_slider_power;
using train_impulse_command = vx_physics_scene::event_set_impulse;

constexpr float train_test_pi = std::numbers::pi_v<float>;
constexpr std::uint32_t train_all_flags = 1u | 2u | 4u;

// Radius 0.5: circumference train_test_pi, diameter 1.
c_component_definition train_definition(std::uint8_t mirror = 0)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    // The drive cases use these numbers directly: one wheel turn is pi metres of track, and the
    // brake and shaft nodes feed input_float and input_torque.
    component_definition_builder builder(36, 1);
    builder.file_name("train_test")
        .mass(20.0f)
        .logic_node({0, 0, 0}, m::input, t::power, 4, "Shaft")
        .logic_node({0, 0, 0}, m::input, t::number, 5, "Brake")
        .logic_node({0, 0, 0}, m::output, t::on_off, 1, "Slip");
    c_component_definition definition = builder.take();
    definition.wheel_radius = 0.5f;
    definition.wheel_suspension_height = 0.4f;
    definition.force_emitter_max_force = 2.0f;
    definition.door_side_dist = 2;
    definition.mirror_flags = mirror;
    // A single voxel with default values, so the truck's place comes from voxel_position alone.
    definition.voxels.emplace_back();
    return definition;
}

// Flips the x and z entries of the diagonal together. That is a half turn about y; changing one
// sign alone would make a mirror image instead of a rotated truck.
vx_mat3i reversed_in_x()
{
    vx_mat3i turn;
    turn.m[0] = -1;
    turn.m[8] = -1;
    return turn;
}

// A chassis box (never stepped) with one truck that is its own master, held by a slider to a
// static anchor so that the drive steps run; the track runs along +x.
struct train_world
{
    explicit train_world(std::uint8_t mirror = 0) : definition(train_definition(mirror))
    {
        // The world has to exist before the boxes, and the boxes before the slider that joins
        // them. The anchor's mass of 0 makes it static.
        scene.init_world();
        chassis = scene.create_box({0.0, 2.0, 0.0}, {1.0f, 0.25f, 2.0f}, 500.0f, 0, 0, false, false);
        anchor = scene.create_box({0.0, 0.0, 0.0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0, 0, false, false);
        setup(truck, {0, 0, 4});
        // As its own master the truck has a relative heading of 1, so signs in the drive cases
        // come from velocity and flow only.
        truck.master = &truck;
        truck.track_direction = {1.0f, 0.0f, 0.0f};
        truck.track_slider = scene.create_constraint_slider(chassis, anchor, vx_mat4d(), vx_mat4d(), 0);
        truck.on_track = 1;
        // Carries out the queued creations, so that the first case starts with none of them left
        // in the queue.
        scene.execute_events();
    }

    // The part is given a pointer to the world's definition, so a case may still change the
    // definition after setup, as the one with radius 0 does.
    void setup(train& part, const vx_vec3i& voxel)
    {
        part.voxel_position = voxel;
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
    }

    // The chassis moving at v (world) and the wheels driven by a network turning at `flow`.
    void drive(const vx_vec3& v, float flow)
    {
        // Written straight to the body. Because the scene is never stepped, neither gravity nor
        // the slider's motor alters it between ticks.
        chassis->linear_velocity = v;
        // Linked by pointer and not run, so the flow stays at the given value. A truck that never
        // passes through here has no network.
        truck.input_torque.network = &network;
        truck.input_torque.flow = flow;
    }

    // Runs the truck's three steps in their order over one shared context. Commands from the
    // previous tick are executed first, so afterwards the queue holds just what this tick
    // produced, and the queued_command lookups can't find an older motor or impulse.
    void tick()
    {
        scene.execute_events();
        c_vehicle_tick_context c = services.context(&scene, chassis);
        truck.emit_point(c);
        truck.simulate_tick(c);
        truck.post_tick(c);
    }

    // Destroyed in reverse order: the truck goes before the network, scene and definition that it
    // points to.
    c_component_definition definition;
    vx_physics_scene scene;
    vx_physics_scene_object_box* chassis = nullptr;
    vx_physics_scene_object_box* anchor = nullptr;
    c_vehicle_torque_network network;
    train truck;
    recording_vehicle_services services;
};

// Slip 4 is above 3, so the weight is 1 x 0.25, the motor's force 0.25 x 60000 = 15000 and its
// target 4 pi. Slip 2 gives 2 / 3, a force of 40000 and neither output nor sparks. Full brake
// cancels the driven speed: with v = -pi the track turns at 1, the slip is |0 - 1| / 3 = 1 / 3,
// and the force of 20000 works toward a target of 0.
TEST(train_component, drive_slip_brake_and_sparks)
{
    // Flows are given divided by 0.995, so that the truck's own factor brings them back to the
    // round slip values in the names.
    struct drive_case
    {
        const char* name;
        // Chassis velocity along x and the network's speed.
        float velocity;
        float flow;
        float brake;
        bool output;
        float weight;
        float momentum;
        std::uint32_t sparks;
        // Slider motor: force and target velocity.
        float force;
        float target;
    };
    // t = -v / train_test_pi; a = flow x 0.995 (x u); k = clamp(|a - t| / 3, 0, 1), x 0.25 above 3.
    const drive_case cases[] = {
        {"slip 4 sets the output, weighs a quarter and sparks", 0.0f, 4.0f / 0.995f, 0.0f, true, 0.25f,
         4.0f * train_test_pi * 0.25f, 8, 0.25f * 60000.0f, 4.0f * train_test_pi},
        {"slip 2 weighs two thirds, no sparks", 0.0f, 2.0f / 0.995f, 0.0f, false, 2.0f / 3.0f,
         2.0f * train_test_pi * 2.0f / 3.0f, 0, 2.0f / 3.0f * 60000.0f, 2.0f * train_test_pi},
        {"full brake while moving drives the slider toward 0", -train_test_pi, 1.0f / 0.995f, 1.0f, false,
         1.0f / 3.0f, 0.0f, 0, 60000.0f / 3.0f, 0.0f},
        {"full brake standing: a motor of zero strength", 0.0f, 0.0f, 1.0f, false, 0.0f, 0.0f, 0, 0.0f, 0.0f},
    };
    for (const drive_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each case, since wheel speed, sparks and brake anchor carry over from
        // tick to tick.
        train_world world;
        world.drive({c.velocity, 0.0f, 0.0f}, c.flow);
        world.truck.input_float.value = c.brake;
        world.tick();
        EXPECT_EQ(world.truck.output_bool.value, c.output);
        EXPECT_NEAR(world.truck.drive_weight, c.weight, 1e-4);
        EXPECT_NEAR(world.truck.drive_momentum, c.momentum, 1e-3);
        // No batch means no sparks: the truck has one only while it is sparking.
        const std::uint32_t sparks =
            world.truck.spark_batch != nullptr ? world.truck.spark_batch->sparks.size() : 0;
        EXPECT_EQ(sparks, c.sparks);
        const train_slider_power* motor = queued_command<train_slider_power>(world.scene);
        ASSERT_NE(motor, nullptr);
        // The motor stays switched on even at zero strength; standing under full brake shows up in
        // maximum, not in this flag.
        EXPECT_TRUE(motor->on);
        // Forces run to tens of thousands, so the tolerance is wider than for the speeds.
        EXPECT_NEAR(motor->maximum, c.force, 0.5f);
        EXPECT_NEAR(motor->target_velocity, c.target, 1e-3);
        if (c.brake >= 1.0f)
        {
            // The anchor follows the truck exactly: no pull.
            EXPECT_EQ(queued_command_count<train_impulse_command>(world.scene), 0u);
        }
    }
}

// The second flow gives 2 x 0.995 = 1.99, below the limit of 3. The truck must then drop the batch
// it held and clear the slip output, not just stop adding sparks.
TEST(train_component, sparks_stop_with_the_slip)
{
    train_world world;
    world.drive({}, 4.0f / 0.995f);
    world.tick();
    ASSERT_NE(world.truck.spark_batch, nullptr);
    world.drive({}, 2.0f);
    world.tick();
    EXPECT_EQ(world.truck.spark_batch, nullptr);
    EXPECT_FALSE(world.truck.output_bool.value);
}

// The brake anchor is a point the truck may leave by a limited distance, 0.125 m at half brake.
// Within that distance it stays put; beyond it, it is dragged along and the truck is pulled toward
// it.
TEST(train_component, half_brake_keeps_the_anchor_close_and_pulls)
{
    train_world world;
    world.drive({}, 0.0f);
    world.truck.input_float.value = 0.5f;
    world.tick();
    // The truck (voxel z 4) sits 1 m ahead of the chassis centre.
    const vx_vec3d p(0.0, 2.0, 1.0);
    // An upper bound only: the first tick may leave the anchor anywhere inside the allowed
    // distance.
    EXPECT_LE(world.truck.brake_anchor.distance(p), 0.125 + 1e-6);
    // Move the anchor a metre away: it comes back to 0.125 and pulls 1000 x D per metre.
    world.truck.brake_anchor = p + vx_vec3d(1.0, 0.0, 0.0);
    world.tick();
    EXPECT_NEAR(world.truck.brake_anchor.distance(p), 0.125, 1e-5);
    const train_impulse_command* pull = queued_command<train_impulse_command>(world.scene);
    ASSERT_NE(pull, nullptr);
    // The anchor lies on the +x side after being drawn in, so the pull is 1000 x 1 (the wheel
    // diameter) x 0.125 = 125 along +x.
    EXPECT_NEAR(pull->force.x, 125.0f, 1e-2);
    EXPECT_EQ(pull->point, vx_vec3());
}

TEST(train_component, heading_mirror_consist_and_no_master)
{
    // Without a master nothing moves.
    {
        train_world world;
        world.truck.master = nullptr;
        // A value the drive would not produce here. Finding it unchanged shows that the step ended
        // before it wrote the speed.
        world.truck.rotation_speed = 7.0f;
        world.drive({}, 4.0f);
        world.tick();
        EXPECT_EQ(world.truck.rotation_speed, 7.0f);
        EXPECT_EQ(world.truck.drive_weight, 0.0f);
        EXPECT_EQ(world.truck.spark_batch, nullptr);
    }
    // A truck reversed against its master has l = -1: its track speed and its drive turn over.
    {
        train_world world;
        train rear;
        world.setup(rear, {0, 0, -4});
        rear.orientation = reversed_in_x();
        rear.master = &world.truck;
        EXPECT_EQ(rear.relative_heading(), -1.0f);
        EXPECT_EQ(world.truck.relative_heading(), 1.0f);
        // A velocity of -pi turns the track by +1 for a truck that heads with its master. The
        // heading of -1 makes that -1, and the factor 0.995 gives the expected speed. The rear
        // truck has no network, so this comes from the track alone.
        world.chassis->linear_velocity = {-train_test_pi, 0.0f, 0.0f};
        c_vehicle_tick_context c = world.services.context(&world.scene, world.chassis);
        rear.simulate_tick(c);
        EXPECT_NEAR(rear.rotation_speed, -0.995f, 1e-5);
    }
    // Mirrored in x: the slider's target is negated, the force is not.
    {
        // Mirror flag 1 is x. The target becomes -2 pi, but the motor's strength is a magnitude
        // and must stay positive.
        train_world world(1);
        world.drive({}, 2.0f / 0.995f);
        world.tick();
        const train_slider_power* motor = queued_command<train_slider_power>(world.scene);
        ASSERT_NE(motor, nullptr);
        EXPECT_NEAR(motor->target_velocity, -2.0f * train_test_pi, 1e-3);
        EXPECT_GT(motor->maximum, 0.0f);
    }
    // A consist of two takes its group's speed and angle.
    {
        train_world world;
        c_vehicle_train_island island;
        // The flow of 4 set below would give 3.98; the group's 1.5 has to win, giving 1.5 x 0.995
        // = 1.4925.
        island.member_count = 2;
        vehicle_train_group_state group;
        group.speed = 1.5f;
        group.angle = 0.25f;
        world.truck.train_island = &island;
        world.truck.consist = &group;
        world.drive({}, 4.0f);
        world.tick();
        EXPECT_NEAR(world.truck.rotation_speed, 1.5f * 0.995f, 1e-5);
        // The group's angle counts turns and the wheel's is in radians: 0.25 x 2 pi = 0.5 pi.
        EXPECT_NEAR(world.truck.wheel_angle, 0.5f * train_test_pi, 1e-5);
    }
}

TEST(train_component, inputs_and_radius_that_are_not_sound)
{
    // A non-finite brake reads 0 (brake released); a radius of 0 does nothing.
    {
        train_world world;
        world.drive({}, 2.0f / 0.995f);
        world.truck.input_float.value = std::nanf("");
        world.tick();
        // The same weight as the released case with slip 2. A NaN that got through the brake would
        // spread into the slip and the weight.
        EXPECT_NEAR(world.truck.drive_weight, 2.0f / 3.0f, 1e-4);
    }
    {
        train_world world;
        // The circumference would become 0 and the track speed a division by it, so the step has
        // to leave before that; the values stay at 0 although the shaft is turning.
        world.definition.wheel_radius = 0.0f;
        world.drive({}, 4.0f);
        world.tick();
        EXPECT_EQ(world.truck.drive_weight, 0.0f);
        EXPECT_EQ(world.truck.rotation_speed, 0.0f);
    }
}

// Both conditions are needed: authority without track and track without authority each leave bogie
// and swivel null. The scene is built by hand because train_world prepares a truck that already
// has its slider.
TEST(train_component, bogie_only_on_the_authority_for_trucks_on_the_track)
{
    struct bogie_case
    {
        bool authority;
        std::uint8_t on_track;
        bool made;
    };
    for (const bogie_case& c :
         {bogie_case{true, 1, true}, bogie_case{true, 0, false}, bogie_case{false, 1, false}})
    {
        SCOPED_TRACE(std::to_string(c.authority) + " " + std::to_string(c.on_track));
        vx_physics_scene scene;
        scene.init_world();
        vx_physics_scene_object_box* chassis =
            scene.create_box({0.0, 2.0, 0.0}, {1.0f, 0.25f, 2.0f}, 500.0f, 0, 0, false, false);
        c_component_definition definition = train_definition();
        train truck;
        truck.voxel_position = {0, -4, 0};
        truck.set_definition(&definition);
        truck.physics_authority = c.authority;
        truck.on_track = c.on_track;
        truck.create_physics(scene, chassis, {});
        EXPECT_EQ(truck.bogie != nullptr, c.made);
        EXPECT_EQ(truck.swivel != nullptr, c.made);
        if (!c.made)
            continue;
        // The truck holds the bogie as a general scene object; the cast reaches the box's own
        // fields.
        const auto* box = static_cast<const vx_physics_scene_object_box*>(truck.bogie);
        EXPECT_EQ(box->mass, 1000.0f);
        EXPECT_EQ(box->collision_group, 1);
        EXPECT_EQ(box->collision_mask, 0);
        EXPECT_EQ(box->half_extents, vx_vec3(1.6f, 0.225f, 1.25f));
        // At the voxel (1 m down), moved by the radius along the truck's y (up here).
        EXPECT_NEAR(box->get_transform().translation().y, 2.0 - 1.0 + 0.5, 1e-6);
        // Creation only queues the limits, so they are read from the queue before any
        // execute_events. They are plus and minus pi / 10, or 18 degrees.
        const auto* limits =
            queued_command<vx_physics_scene::event_set_constraint_hinge_angular_limits>(scene);
        ASSERT_NE(limits, nullptr);
        EXPECT_FLOAT_EQ(limits->lower, -0.31415927f);
        EXPECT_FLOAT_EQ(limits->upper, 0.31415927f);

        // Released swivel, slider, then the box.
        truck.track_slider = scene.create_constraint_slider(truck.bogie, chassis, vx_mat4d(), vx_mat4d(), 0);
        // Empties the queue of the creations; without this the count of three below would include
        // them.
        scene.execute_events();
        // The constraints refer to the box, so both have to be queued for destruction ahead of it.
        // The truck's pointers are cleared at once, while the objects live until the queue is
        // executed.
        truck.release_physics(scene);
        EXPECT_EQ(truck.bogie, nullptr);
        EXPECT_EQ(truck.swivel, nullptr);
        EXPECT_EQ(truck.track_slider, nullptr);
        ASSERT_EQ(scene.events().size(), 3u);
        EXPECT_NE(dynamic_cast<const vx_physics_scene::event_destroy_constraint_hinge*>(scene.events().at(0)),
                  nullptr);
        EXPECT_NE(
            dynamic_cast<const vx_physics_scene::event_destroy_constraint_slider*>(scene.events().at(1)),
            nullptr);
        EXPECT_NE(dynamic_cast<const vx_physics_scene::event_destroy_box*>(scene.events().at(2)), nullptr);
        // Carries out the destructions while the scene and the chassis still exist.
        scene.execute_events();
    }
}

vx_array<std::uint8_t> train_write_record(e_archive_mode mode, train& part)
{
    return component_test::write_record(mode, part, train_all_flags);
}

// Uses the same full set of flags as the writer, so no flagged part of the record is skipped on
// one side.
bool train_read_record(e_archive_mode mode, const vx_array<std::uint8_t>& input, train& part)
{
    return component_test::read_record(mode, input, part, train_all_flags);
}

// Each format is read into a separate truck with bound ports, so the input and output values can
// only have come from the record.
TEST(train_component, record_round_trips_and_reads_non_finite_speed_as_zero)
{
    c_component_definition definition = train_definition();
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        train written;
        written.set_definition(&definition);
        written.bind_ports();
        written.register_ports();
        written.rotation_speed = 2.5f;
        written.input_float.value = 0.75f;
        written.output_bool.value = true;
        const vx_array<std::uint8_t> bytes = train_write_record(mode, written);
        train read;
        read.set_definition(&definition);
        read.bind_ports();
        read.register_ports();
        ASSERT_TRUE(train_read_record(mode, bytes, read));
        EXPECT_EQ(read.rotation_speed, 2.5f);
        EXPECT_EQ(read.input_float.value, 0.75f);
        EXPECT_TRUE(read.output_bool.value);
        // Reading must neither add to nor shorten the couplings that the definition gives.
        EXPECT_EQ(read.couplings.size(), definition.couplings.size());

        // The reader is used again and still holds 2.5, so the result shows that the bad speed was
        // replaced and not merely skipped.
        written.rotation_speed = std::numeric_limits<float>::infinity();
        const vx_array<std::uint8_t> bad = train_write_record(mode, written);
        ASSERT_TRUE(train_read_record(mode, bad, read));
        // XML writes an infinity as the largest number; binary reads it as 0.
        EXPECT_EQ(read.rotation_speed,
                  mode == e_archive_mode::binary ? 0.0f : std::numeric_limits<float>::max());
    }
}

} // namespace
