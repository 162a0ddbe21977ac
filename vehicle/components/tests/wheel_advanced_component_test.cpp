// The advanced wheel: its record, and its tick over a real physics scene whose bodies are made but
// never stepped, so the chassis stays where a case puts it and the queued impulses can be read.
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using wheel_advanced = c_scene_vehicle_component_wheel_advanced;
using threshold_impulse = vx_physics_scene::event_set_impulse_threshold;
using hinge_create = vx_physics_scene::event_create_constraint_hinge;

// Shared by the chassis's owner record and the tick context. The wheel's sphere is expected to
// carry the same id in its own owner record, so the three have to agree.
constexpr std::uint32_t advanced_vehicle_id = 9;
// One mask, 7 in total, is used for both writing and reading, so a record is read back under the
// same flags it was written with.
constexpr std::uint32_t advanced_all_flags = 1u | 2u | 4u;

// Builds the definition the cases measure against. Mass 5 and radius 0.5 are the base of the
// expected numbers further down, so changing either one changes the expected radii, masses, spring
// lengths and impulses. Revision and flags default to 1; the record table also uses revision 0,
// which has looser limits.
c_component_definition advanced_definition(std::uint32_t revision = 1, std::uint32_t wheel_type = 0,
                                           std::uint32_t flags = 1)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(41, flags);
    builder.file_name("wheel_advanced_test")
        .mass(5.0f)
        .logic_node({0, 0, 0}, m::input, t::on_off, 2, "Brake")
        .logic_node({0, 0, 0}, m::input, t::power, 1, "Shaft")
        .logic_node({0, 0, 0}, m::input, t::number, 3, "Brake Amount")
        .logic_node({0, 0, 0}, m::input, t::number, 4, "Steering");
    c_component_definition definition = builder.take();
    definition.revision = revision;
    // Axis 1 is local y, the axle that level_axle() lays along the body's x. The two must change
    // together, or the wheel no longer stands upright beside the chassis.
    definition.constraint_axis = 1;
    // At the default wheel_size of 1 the effective radius is this 0.5. The probe then reaches 0.75
    // below the mount, which is why the cases put the ground at 0.6 or 0.3 for a hit and at 3.0
    // for a miss.
    definition.wheel_radius = 0.5f;
    definition.wheel_type = wheel_type;
    definition.voxels.emplace_back();
    return definition;
}

// The axle (local y) along the body's x: local x down, local z ahead.
vx_mat3i level_axle()
{
    vx_mat3i turn;
    // Each run of three entries is where one local axis lands: (0, -1, 0) for x, (1, 0, 0) for y
    // and (0, 0, 1) for z. Since x cross y gives z, this is a proper rotation and not a mirror
    // image.
    turn.m[0] = 0;
    turn.m[1] = -1;
    turn.m[2] = 0;
    turn.m[3] = 1;
    turn.m[4] = 0;
    turn.m[5] = 0;
    turn.m[6] = 0;
    turn.m[7] = 0;
    turn.m[8] = 1;
    return turn;
}

// Writes the part as a child element "c" and returns the bytes. The name matters, because
// advanced_read() and the hand-written XML of the record table use the same one. A failed copy is
// reported as a test failure, but whatever is in the array is still returned.
vx_array<std::uint8_t> advanced_write(e_archive_mode mode, wheel_advanced& part)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element) { part.serialise(advanced_all_flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Reads a "c" element into an existing part, so fields start from whatever the caller put there. A
// failed load is recorded as a failure without stopping, and the result tells whether the archive
// ran past its input; callers assert on it before they look at the fields.
bool advanced_read(e_archive_mode mode, const vx_array<std::uint8_t>& input, wheel_advanced& part)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element)
                            { part.serialise(advanced_all_flags, archive, element); });
    return !archive.overrun();
}

// A wheel with a definition and ports but no scene or body, enough for the record cases and for
// the wheel that only spins.
struct advanced_part
{
    explicit advanced_part(std::uint32_t revision = 1) : definition(advanced_definition(revision))
    {
        // The orientation goes in before the ports are bound. The spin case changes it later,
        // binds again, and then expects axle_horizontal to match the new orientation.
        part.orientation = level_axle();
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
    }
    // The part keeps a pointer to this definition, so it is declared first and destroyed last.
    // Copying or moving the struct would leave the new part pointing at the old definition.
    c_component_definition definition;
    wheel_advanced part;
};

// A chassis box in the air above a static ground slab; the wheel's mount (voxel (4, 0, 0)) lies
// 1 m beside the chassis centre at height `mount_height`.
struct advanced_world
{
    static constexpr double mount_height = 5.0;

    // Takes the gap from the mount down to the top of the slab. With 0.6 the slab's centre lies at
    // 5 - 0.6 - 0.5 = 3.9 and its half height of 0.5 brings the top to 4.4. The slab is centred at
    // x 101, under the mount, while the chassis ends at x 100.5 and stays out of the probe's way.
    explicit advanced_world(double ground_below, bool authority = true, std::uint32_t flags = 1,
                            std::uint32_t wheel_type = 0)
        : definition(advanced_definition(1, wheel_type, flags))
    {
        scene.init_world();
        services.authority = authority;
        ground = scene.create_box({101.0, mount_height - ground_below - 0.5, 0.0}, {3.0f, 0.5f, 3.0f}, 0.0f,
                                  0, 0, false, false);
        chassis =
            scene.create_box({100.0, mount_height, 0.0}, {0.5f, 0.25f, 0.5f}, 100.0f, 0, 0, false, false);
        // The owner record has to be on the chassis before create_physics() is handed that body,
        // because the vehicle id expected on the wheel's sphere is the one stored here.
        chassis->user_data.store(&owner);
        wheel.orientation = level_axle();
        wheel.voxel_position = {4, 0, 0};
        wheel.set_definition(&definition);
        wheel.bind_ports();
        wheel.register_ports();
        wheel.physics_authority = authority;
        wheel.create_physics(scene, chassis, {});
        // Runs the commands queued by the creation without stepping the simulation, so nothing
        // falls and the distances set above still hold at the first tick.
        scene.execute_events();
    }

    // Releasing queues work that needs both the wheel and the scene, so the queue is run here
    // while the two are still alive. Left to the member destructors, the wheel would go first with
    // its bodies still in the scene.
    ~advanced_world()
    {
        wheel.release_physics(scene);
        scene.execute_events();
    }

    [[nodiscard]] c_vehicle_tick_context context(float scale = 100.0f)
    {
        c_vehicle_tick_context result = services.context(&scene, chassis);
        result.vehicle_id = advanced_vehicle_id;
        // The scale multiplies the impulses the wheel queues, so the expected forces carry a
        // factor of 100. A scale of 0 gives a wheel that still measures its spring but pushes
        // nothing.
        result.impulse_scale = scale;
        return result;
    }

    // One tick of the wheel; the commands it queued stay for reading.
    void tick(float scale = 100.0f)
    {
        // The queue is emptied before the tick and not after it, so what remains afterwards comes
        // from this tick alone and can be counted or searched.
        scene.execute_events();
        c_vehicle_tick_context c = context(scale);
        wheel.simulate_tick(c);
        wheel.post_tick(c);
    }

    // The queued body impulse that carries the record, or null.
    [[nodiscard]] const threshold_impulse* impulse_with(const vx_shared_ptr<vx_vec3>& record) const
    {
        // Walks the queued impulses by index until one carries the record or the list ends, where
        // the command is null and is returned as it is. The pointers are compared, not the
        // vectors, so spring and bump stop are told apart even when their values are equal.
        for (std::uint32_t n = 0;; ++n)
        {
            const threshold_impulse* command = queued_command<threshold_impulse>(scene, n);
            if (command == nullptr || command->last_force.get() == record.get())
            {
                return command;
            }
        }
    }

    // Declared before the scene so that it outlives the chassis, whose user data points at it. Its
    // component pointer is null, unlike that of a wheel's sphere.
    physics_owner_record owner{physics_owner_record::kind_vehicle_body, advanced_vehicle_id, 0, nullptr};
    c_component_definition definition;
    vx_physics_scene scene;
    vx_physics_scene_object_box* ground = nullptr;
    vx_physics_scene_object_box* chassis = nullptr;
    wheel_advanced wheel;
    recording_vehicle_services services;
};

TEST(wheel_advanced_record, reads_its_keys_as_a_table)
{
    struct record_case
    {
        const char* attributes;
        std::uint32_t revision;
        wheel_advanced::e_tire_type tire;
        float size;
        float pressure;
        float grip;
    };
    using tread = wheel_advanced::e_tire_type;
    // The rows show three rules. Unknown treads become all_round, including -1 and a value too
    // large for a signed integer. Sizes are held between 0 and 8, so 9 reads as 8. Pressure and
    // grip stop at 1 from revision 1 on, while revision 0 keeps 3 and 4. Values that are not
    // finite read as the default 1 and are not clamped: an infinite size gives 1, not 8.
    const record_case cases[] = {
        {"", 1, tread::all_round, 1.0f, 1.0f, 1.0f},
        {R"(tire_type="2")", 1, tread::high_speed, 1.0f, 1.0f, 1.0f},
        {R"(tire_type="0")", 1, tread::high_grip, 1.0f, 1.0f, 1.0f},
        {R"(tire_type="3")", 1, tread::all_round, 1.0f, 1.0f, 1.0f},
        {R"(tire_type="7")", 1, tread::all_round, 1.0f, 1.0f, 1.0f},
        {R"(tire_type="-1")", 1, tread::all_round, 1.0f, 1.0f, 1.0f},
        {R"(tire_type="4294967295")", 1, tread::all_round, 1.0f, 1.0f, 1.0f},
        {R"(tyre_pressure="3.0" wheel_size="9")", 1, tread::all_round, 8.0f, 1.0f, 1.0f},
        {R"(tyre_pressure="3.0" wheel_size="9" grip_factor="4")", 0, tread::all_round, 8.0f, 3.0f, 4.0f},
        {R"(tyre_pressure="-2" wheel_size="-1" grip_factor="-1")", 0, tread::all_round, 0.0f, 0.0f, 0.0f},
        {R"(tyre_pressure="nan" wheel_size="inf" grip_factor="-inf")", 1, tread::all_round, 1.0f, 1.0f, 1.0f},
    };
    for (const record_case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        advanced_part wheel(c.revision);
        // Starts from a tread other than the default, so the empty record proves that reading
        // writes all_round into the field instead of leaving the old value there.
        wheel.part.tire_type = tread::high_grip;
        const std::string text = std::string("<c ") + c.attributes + "/>";
        ASSERT_TRUE(advanced_read(e_archive_mode::xml, component_test::bytes_of(text), wheel.part));
        EXPECT_EQ(wheel.part.tire_type, c.tire);
        EXPECT_EQ(wheel.part.wheel_size, c.size);
        EXPECT_EQ(wheel.part.tyre_pressure, c.pressure);
        EXPECT_EQ(wheel.part.grip_factor, c.grip);
    }
    // Every lookup of a bad tread reads the "All Round" row, in range.
    for (const std::int32_t bad : {3, 7, -1, static_cast<std::int32_t>(4294967295u), 1 << 30})
    {
        // The lookup takes a raw integer and has to stay inside the table by itself, whatever the
        // reader did before. The 0.995 is the same rolling factor that slows the all_round wheel
        // in the spin case.
        EXPECT_EQ(wheel_advanced::tire_lookup(bad).grip, 0.1875f);
        EXPECT_EQ(wheel_advanced::tire_lookup(bad).rolling, 0.995f);
        EXPECT_EQ(wheel_advanced::tire_lookup(bad).mesh, 1u);
    }
    // A binary record with a bad tread reads the default too.
    advanced_part source;
    // The cast stores a number that has no enumerator, which sends a bad tread through the binary
    // form, where no attribute text can be written by hand.
    source.part.tire_type = static_cast<tread>(7);
    vx_array<std::uint8_t> bytes = advanced_write(e_archive_mode::binary, source.part);
    advanced_part read;
    ASSERT_TRUE(advanced_read(e_archive_mode::binary, bytes, read.part));
    EXPECT_EQ(read.part.tire_type, tread::all_round);
}

// The values are exact in binary floating point, so plain equality holds even through text. They
// also lie inside the limits for revision 1: a pressure above 1 would come back as 1 and fail here
// for the wrong reason.
TEST(wheel_advanced_record, round_trips_in_both_forms)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        advanced_part wheel;
        wheel.part.grip_factor = 0.5f;
        wheel.part.stiffness_factor = 0.25f;
        wheel.part.damping_factor = 0.75f;
        wheel.part.tire_type = wheel_advanced::e_tire_type::high_speed;
        wheel.part.wheel_size = 1.5f;
        wheel.part.tyre_pressure = 0.5f;
        wheel.part.is_on = 1;
        wheel.part.steering_rotation = -0.25f;
        wheel.part.prev_rotation = 2.5f;
        wheel.part.rotation_speed = 7.0f;
        wheel.part.input_torque.flow = 3.0f;
        advanced_part read;
        ASSERT_TRUE(advanced_read(mode, advanced_write(mode, wheel.part), read.part));
        EXPECT_EQ(read.part.grip_factor, 0.5f);
        EXPECT_EQ(read.part.stiffness_factor, 0.25f);
        EXPECT_EQ(read.part.damping_factor, 0.75f);
        EXPECT_EQ(read.part.tire_type, wheel_advanced::e_tire_type::high_speed);
        EXPECT_EQ(read.part.wheel_size, 1.5f);
        EXPECT_EQ(read.part.tyre_pressure, 0.5f);
        EXPECT_EQ(read.part.is_on, 1);
        EXPECT_EQ(read.part.steering_rotation, -0.25f);
        EXPECT_EQ(read.part.prev_rotation, 2.5f);
        EXPECT_EQ(read.part.rotation_speed, 7.0f);
        EXPECT_EQ(read.part.input_torque.flow, 3.0f);
    }
    // Defaults stay out of XML.
    advanced_part plain;
    // Leaving defaults out works because an absent key reads as its default, as the empty row of
    // the record table shows. A part without physics also writes no body element.
    const std::string text = component_test::text_of(advanced_write(e_archive_mode::xml, plain.part));
    for (const char* key :
         {"tire_type", "grip_factor", "wheel_size", "tyre_pressure", "rotation_speed", "<body"})
    {
        EXPECT_EQ(text.find(key), std::string::npos) << key;
    }
}

TEST(wheel_advanced_physics, sphere_from_the_effective_radius)
{
    advanced_world world(0.6);
    // The sphere takes its size when it is made, so the old one is released and a new one created
    // after wheel_size changes. Size 0 gives an effective radius of 0.375, three quarters of 0.5,
    // and the sphere has 0.65 of that, 0.24375.
    world.wheel.release_physics(world.scene);
    world.wheel.wheel_size = 0.0f;
    world.wheel.create_physics(world.scene, world.chassis, {});
    ASSERT_NE(world.wheel.body, nullptr);
    EXPECT_FLOAT_EQ(world.wheel.effective_radius(), 0.375f);
    EXPECT_FLOAT_EQ(world.wheel.body->radius, 0.24375f);
    EXPECT_FLOAT_EQ(world.wheel.body->mass, 7.5f);
    const auto* owner = static_cast<const physics_owner_record*>(world.wheel.body->user_data.load());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->kind, 1);
    EXPECT_EQ(owner->vehicle_id, advanced_vehicle_id);
    // The component pointer leads from a hit sphere back to its wheel; the chassis's own record
    // has null there.
    EXPECT_EQ(owner->component, &world.wheel);
    // A tiny wheel keeps a positive radius.
    world.definition.wheel_radius = -3.0f;
    EXPECT_FLOAT_EQ(world.wheel.effective_radius(), wheel_advanced::smallest_radius);
}

TEST(wheel_advanced_suspension, springs_bump_stop_and_anchor)
{
    // Ground 0.6 below the mount: L 0.6, offset 0.1, compression 0.3, no bump stop.
    {
        advanced_world world(0.6);
        // The last length is set to the length about to be measured, so the spring has no closing
        // speed and the damping adds nothing to the expected force.
        world.wheel.spring_length = 0.6f;
        world.tick();
        EXPECT_NEAR(world.wheel.spring_length, 0.6f, 1e-4);
        EXPECT_NEAR(world.wheel.suspension_offset, 0.1f, 1e-4);
        EXPECT_NEAR(world.wheel.spring_compression, 0.3f, 1e-4);
        EXPECT_EQ(world.wheel.bump_compression, 0.0f);
        EXPECT_EQ(world.impulse_with(world.wheel.bump_impulse_record), nullptr);
        // The expected spring impulse comes to 0.15 x 0.23 x 60 x 100 = 207, where 0.15 is what is
        // left of the 0.75 reach at length 0.6. Divided by the radius 0.5 it is also the
        // compression of 0.3.
        const threshold_impulse* spring = world.impulse_with(world.wheel.spring_impulse_record);
        ASSERT_NE(spring, nullptr);
        // (0.15 x k) x 60 with k = 0.4 x 0.45 + 0.05, times the scale, upward.
        EXPECT_NEAR(spring->force.y, 0.15f * 0.23f * 60.0f * 100.0f, 1e-2);
        EXPECT_EQ(world.wheel.anchor_object, world.ground);
        // The sphere sits at the wheel: 0.1 below the mount.
        EXPECT_NEAR(world.wheel.body->get_transform().translation().y, advanced_world::mount_height - 0.1,
                    1e-4);
    }
    // Ground 0.3 below: the bump stop acts too (0.05 beyond the stop, nothing closing).
    {
        advanced_world world(0.3);
        // Again no closing speed. The stop begins at length 0.35, so 0.3 is 0.05 past it and the
        // bump impulse is 0.05 x 60 x 100 = 300, queued beside the spring's and under its own
        // record.
        world.wheel.spring_length = 0.3f;
        world.tick();
        const threshold_impulse* bump = world.impulse_with(world.wheel.bump_impulse_record);
        ASSERT_NE(bump, nullptr);
        EXPECT_NEAR(bump->force.y, 0.05f * 60.0f * 100.0f, 1e-2);
        EXPECT_NE(world.impulse_with(world.wheel.spring_impulse_record), nullptr);
        EXPECT_NEAR(world.wheel.bump_compression, 0.5f, 1e-4);
    }
    // Nothing under the wheel: fully extended, no anchor, no impulse.
    {
        advanced_world world(3.0);
        world.tick();
        // A miss does not report the reach of 0.75 as the length: spring_length goes to the radius
        // 0.5, and the extension of 0.25 is found in suspension_offset.
        EXPECT_FLOAT_EQ(world.wheel.spring_length, 0.5f);
        EXPECT_FLOAT_EQ(world.wheel.suspension_offset, 0.25f);
        EXPECT_EQ(world.wheel.anchor_object, nullptr);
        EXPECT_EQ(queued_command_count<threshold_impulse>(world.scene), 0u);
    }
    // The anchor: kept on the same object without brake, pulled to 0.1 R' by a full brake.
    {
        advanced_world world(0.6);
        world.tick();
        ASSERT_EQ(world.wheel.anchor_object, world.ground);
        // Shifts the anchor two metres along the slab in the slab's own frame. An unbraked tick
        // leaves it there, so distance alone does not pull it back. The braked tick then brings it
        // to 0.1 x 0.5 = 0.05 from the contact point in one go.
        world.wheel.anchor_in_object = world.wheel.anchor_in_object + vx_vec3d(0.0, 0.0, 2.0);
        const vx_vec3d kept = world.wheel.anchor_in_object;
        world.tick();
        EXPECT_NEAR(world.wheel.anchor_in_object.z, kept.z, 1e-6);
        world.wheel.input_bool.value = true;
        world.tick();
        EXPECT_NEAR(world.wheel.anchor.distance(world.wheel.contact_point), 0.05, 1e-5);
        EXPECT_EQ(world.wheel.is_on, 1);
    }
}

TEST(wheel_advanced_suspension, authority_scale_and_filters)
{
    // A replica and a zero scale push nothing, and a replica has no hinge.
    {
        // The ground at 0.3 makes both spring and bump stop push on an authority, so a count of
        // zero here is due to the missing authority and not to an idle spring.
        advanced_world replica(0.3, false);
        EXPECT_EQ(replica.wheel.hinge, nullptr);
        replica.tick();
        EXPECT_EQ(queued_command_count<threshold_impulse>(replica.scene), 0u);
        EXPECT_EQ(queued_command_count<vx_physics_scene::event_set_impulse>(replica.scene), 0u);
        advanced_world unscaled(0.3);
        EXPECT_NE(unscaled.wheel.hinge, nullptr);
        unscaled.tick(0.0f);
        EXPECT_EQ(queued_command_count<threshold_impulse>(unscaled.scene), 0u);
        // The zero scale stops the impulses but not the measuring, so the spring length is still
        // up to date.
        EXPECT_NEAR(unscaled.wheel.spring_length, 0.3f, 1e-4);
    }
    // Another advanced wheel's sphere and a character between mount and ground are passed over.
    {
        advanced_world world(0.6);
        c_component_definition other_definition = advanced_definition();
        wheel_advanced other;
        other.set_definition(&other_definition);
        // The filter goes by the owner records, so plain boxes can play the sphere and the
        // character. Their tops lie 0.15 and 0.35 below the mount; if either were not skipped, the
        // spring length would show that distance instead of 0.6. Vehicle 44 is not this wheel's
        // own vehicle.
        physics_owner_record other_owner{1, 44, 0, &other};
        physics_owner_record character{physics_owner_record::kind_character, 3, 0, nullptr};
        vx_physics_scene_object_box* wheel_box = world.scene.create_box(
            {101.0, advanced_world::mount_height - 0.2, 0.0}, {0.1f, 0.05f, 0.1f}, 0.0f, 0, 0, false, false);
        wheel_box->user_data.store(&other_owner);
        vx_physics_scene_object_box* person = world.scene.create_box(
            {101.0, advanced_world::mount_height - 0.4, 0.0}, {0.1f, 0.05f, 0.1f}, 0.0f, 0, 0, false, false);
        person->user_data.store(&character);
        world.tick();
        EXPECT_EQ(world.wheel.anchor_object, world.ground);
        EXPECT_NEAR(world.wheel.spring_length, 0.6f, 1e-4);
        // The boxes go before the owner records they point at, which are locals of this block and
        // end before the world does.
        world.scene.destroy_box(wheel_box);
        world.scene.destroy_box(person);
    }
}

TEST(wheel_advanced_suspension, a_pitched_body_probes_the_world_down_only_while_fairly_upright)
{
    struct pitch_case
    {
        float pitch;
        bool ground_found;
    };
    // Ground 0.6 straight below the mount: only the world's down (turned into the wheel's plane,
    // here straight down) reaches it within 0.75.
    for (const pitch_case& c : {pitch_case{0.7f, true}, pitch_case{1.0f, false}})
    {
        SCOPED_TRACE(c.pitch);
        advanced_world world(0.6);
        // The turn is about x through the chassis centre and the mount lies on that axis, so the
        // mount stays put and the gap below it is still 0.6.
        vx_mat4d pitched = world.chassis->get_transform();
        pitched.set_rotation(vx_mat3_rotation_x(c.pitch));
        world.scene.set_transform(world.chassis, pitched);
        world.tick();
        EXPECT_EQ(world.wheel.anchor_object != nullptr, c.ground_found);
        if (c.ground_found)
        {
            EXPECT_NEAR(world.wheel.spring_length, 0.6f, 1e-3);
        }
        else
        {
            EXPECT_FLOAT_EQ(world.wheel.spring_length, 0.5f);
        }
    }
}

TEST(wheel_advanced_suspension, spin_brake_and_treads)
{
    struct spin_case
    {
        const char* name;
        wheel_advanced::e_tire_type tread;
        bool brake;
        float network_flow;
        float expected;
    };
    using tread = wheel_advanced::e_tire_type;
    // Starting from 4, the treads leave 4, 3.96 and 3.98 after one tick. The braked row has a
    // network with flow as well, to show that the brake wins over the drive.
    const spin_case cases[] = {
        {"high speed keeps its spin", tread::high_speed, false, 0.0f, 4.0f},
        {"high grip loses 1 %", tread::high_grip, false, 0.0f, 4.0f * 0.99f},
        {"all round loses 0.5 %", tread::all_round, false, 0.0f, 4.0f * 0.995f},
        {"the brake stops it whatever the flow", tread::high_speed, true, 25.0f, 0.0f},
    };
    for (const spin_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A wheel mounted upright (axle along the body's y) casts no ray and only spins.
        advanced_part wheel;
        wheel.part.orientation = vx_mat3i();
        // Binding again works out axle_horizontal for the new orientation. With it at 0 the tick
        // needs neither scene nor body, so the context can hold null for both.
        wheel.part.bind_ports();
        EXPECT_EQ(wheel.part.axle_horizontal, 0);
        wheel.part.tire_type = c.tread;
        wheel.part.rotation_speed = 4.0f;
        wheel.part.input_bool.value = c.brake;
        c_vehicle_torque_network* network = nullptr;
        if (c.network_flow != 0.0f)
        {
            wheel.part.input_torque.network = reinterpret_cast<c_vehicle_torque_network*>(&wheel);
            wheel.part.input_torque.flow = c.network_flow;
            wheel.part.input_torque.network_mass = 12.0f;
        }
        recording_vehicle_services services;
        c_vehicle_tick_context context = services.context(nullptr, nullptr);
        wheel.part.simulate_tick(context);
        // The angle grows by 4 / 60 of a turn, about 0.419 radians, in all four rows, even the
        // braked one. It is therefore advanced with the speed from before the tread loss and the
        // brake, and so is the demand of 4 on the port.
        EXPECT_FLOAT_EQ(wheel.part.rotation_speed, c.expected);
        EXPECT_NEAR(wheel.part.prev_rotation,
                    c.network_flow != 0.0f ? 4.0f / 60.0f * 2.0f * 3.14159265f
                                           : 4.0f / 60.0f * 2.0f * 3.14159265f,
                    1e-5);
        if (c.network_flow != 0.0f)
        {
            // The port sees the wheel's doubled mass (revision 1) and its spin; the wheel reports
            // the network's mass.
            EXPECT_FLOAT_EQ(wheel.part.input_torque.mass, 10.0f);
            EXPECT_FLOAT_EQ(wheel.part.input_torque.demand, 4.0f);
            EXPECT_FLOAT_EQ(wheel.part.mass, 12.0f);
        }
        wheel.part.input_torque.network = network;
    }
}

TEST(wheel_advanced_replication, sync_record_and_interpolation)
{
    // The authority's sphere goes into the sync record after the physics read-back, and the
    // record is what the body collects.
    {
        advanced_world world(0.6);
        vx_ring_array<body_sync_state*> parts;
        EXPECT_TRUE(world.wheel.collect_extra_bodies(parts, true));
        ASSERT_EQ(parts.size(), 1u);
        // The list gets the address of the wheel's own record and not a copy, so the wheel must
        // outlive the list.
        EXPECT_EQ(parts.at(0), &world.wheel.sync_state);
        world.tick();
        // Here the record takes over the sphere's transform. The step belongs after physics; run
        // earlier, it would pass on the previous position.
        world.wheel.step_physics_effects(world.scene, world.chassis->get_transform(), {});
        EXPECT_EQ(world.wheel.sync_state.transform, world.wheel.body->get_transform());
        c_vehicle_tick_lists lists;
        world.wheel.register_in_vehicle(lists);
        EXPECT_EQ(lists.physics_effect.size(), 1u);
        EXPECT_EQ(lists.simulate.size(), 1u);
        EXPECT_EQ(lists.post_tick.size(), 1u);
    }
    // A replica's sphere reaches the target exactly at the target tick, in equal steps.
    {
        advanced_world replica(0.6, false);
        body_sync_state& state = replica.wheel.sync_state;
        const vx_vec3d start = state.current_transform.translation();
        vx_mat4d target = state.current_transform;
        target.set_translation(start + vx_vec3d(4.0, 0.0, 0.0));
        target.set_rotation(vx_mat3_rotation_y(1.0f));
        state.target_transform = target;
        state.target_tick = 104;
        // Each call covers 1 / (target tick - tick) of what is left. At 100 that is a quarter of
        // 4, giving 1; at 102 it is half of the remaining 3, giving 2.5. The skipped tick 101 is
        // thus made up for, and at 104 the target is taken as it is, rotation included.
        replica.wheel.interpolate_transform(replica.scene, 100);
        EXPECT_NEAR(state.current_transform.translation().x, start.x + 1.0, 1e-9);
        replica.wheel.interpolate_transform(replica.scene, 102);
        EXPECT_NEAR(state.current_transform.translation().x, start.x + 2.5, 1e-9);
        replica.wheel.interpolate_transform(replica.scene, 104);
        EXPECT_EQ(state.current_transform, target);
        EXPECT_NE(queued_command<vx_physics_scene::event_set_transform_kinematic>(replica.scene), nullptr);
        // A target tick far behind (wrapped) or a target that is not finite changes nothing odd.
        state.target_tick = -2147483647;
        replica.wheel.interpolate_transform(replica.scene, 2147483647);
        EXPECT_EQ(state.current_transform, target);
        vx_mat4d broken = target;
        // A single entry that is not a number is enough for the target to be refused, and the last
        // good transform stays.
        broken.m[12] = std::nan("");
        state.target_transform = broken;
        replica.wheel.interpolate_transform(replica.scene, 200);
        EXPECT_EQ(state.current_transform, target);
    }
}

} // namespace
