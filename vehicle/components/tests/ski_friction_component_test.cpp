// Skis and friction blocks over a real physics scene whose bodies are made but never stepped: a
// ski's probe contacts are written by the case, a friction block's ray meets real boxes, and the
// queued impulses are read back. Their records both ways.
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_commands_constraints.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_scene_vehicle_component_friction_block.h"
#include "vehicle/components/c_scene_vehicle_component_ski.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/queued_physics_commands.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using ski = c_scene_vehicle_component_ski;
using friction_block = c_scene_vehicle_component_friction_block;
using ski_pad_impulse = vx_physics_scene::event_set_impulse;
using ski_pad_threshold_impulse = vx_physics_scene::event_set_impulse_threshold;
using ski_pad_hinge_power = vx_physics_scene::event_set_constraint_hinge_power;

// Both worlds put this id in their chassis's owner record, and ski_world::tick also copies it into
// the tick context. The own-vehicle case relies on the two being equal: a chassis with any other
// id would count as foreign ground for the ski.
constexpr std::uint32_t ski_pad_vehicle_id = 9;
// The writer and the reader are both given the same 7, so they visit the same fields. Passing
// different flags on the two sides could leave one looking for fields that the other did not put
// down.
constexpr std::uint32_t ski_pad_all_flags = 1u | 2u | 4u;

// Writes one part under a child named "c", the name ski_pad_read_record opens again. A failed
// copy_output is reported with EXPECT, because gtest's ASSERT macros return void and cannot stand
// in a function with a result.
template <typename Part>
vx_array<std::uint8_t> ski_pad_write_record(e_archive_mode mode, Part& part)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c",
        [&](vx_xml_node* element) { part.serialise(ski_pad_all_flags, archive, element); }, false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Reads what ski_pad_write_record or a hand-built record left under "c". The result says whether
// the archive ran past its input; a failed load is reported as a test failure here but does not
// stop the read, so callers wrap the call in ASSERT_TRUE.
template <typename Part>
bool ski_pad_read_record(e_archive_mode mode, const vx_array<std::uint8_t>& input, Part& part)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element)
                            { part.serialise(ski_pad_all_flags, archive, element); });
    return !archive.overrun();
}

// ---- skis ---------------------------------------------------------------------------------

// Probe radius 0.5: contacts count within 0.3 to the side and below 0.5 under the centre.
c_component_definition ski_definition(std::uint8_t mirror = 0)
{
    component_definition_builder builder(40, 1);
    builder.file_name("ski_test")
        .mass(4.0f)
        .logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::number, 0, "Steering");
    c_component_definition definition = builder.take();
    // The contact table further down is built on this radius: an offset 0.31 to the side or 0.5
    // below the centre is already out, while 0.4 below still counts. Changing the radius means
    // working out those offsets again.
    definition.wheel_radius = 0.5f;
    definition.mirror_flags = mirror;
    definition.voxels.emplace_back();
    return definition;
}

// A chassis box of vehicle 9 with one ski under its centre; the ground is a static box of no
// vehicle. The ski body's centre C lies at the chassis position.
struct ski_world
{
    // The definition is filled before the body runs because the ski is handed a pointer to it.
    // spring_factor has to be set before create_physics, which queues the hinge motor from it;
    // setting it afterwards would leave the motor at the old strength.
    explicit ski_world(std::uint8_t mirror = 0, bool authority = true, float spring = 0.25f)
        : definition(ski_definition(mirror))
    {
        scene.init_world();
        chassis = scene.create_box({0.0, 5.0, 0.0}, {1.0f, 0.25f, 2.0f}, 100.0f, 0, 0, false, false);
        chassis->user_data.store(&owner);
        ground = scene.create_box({0.0, 0.0, 0.0}, {5.0f, 0.5f, 5.0f}, 0.0f, 0, 0, false, false);
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        part.spring_factor = spring;
        part.physics_authority = authority;
        (void)part.get_sub_body_mass();
        // Fixed by hand after the mass has been computed, so that a known 10 is in place when
        // create_physics runs.
        part.body_gravity = 10.0f;
        part.create_physics(scene, chassis, {});
        // Carries out the queued creation work, hinge and motor included, so that these commands
        // are not found later by a case counting what its own tick queued.
        scene.execute_events();
    }
    ~ski_world()
    {
        // Runs while the scene member is still alive. The release goes through the scene's queue,
        // so the second call is needed to carry it out before the members are destroyed.
        part.release_physics(scene);
        scene.execute_events();
    }

    // Read from the body at each call, so touch places its contact relative to where the ski is
    // now. Needs ski_body, so it is for use between create_physics and release_physics.
    [[nodiscard]] vx_vec3d centre() const { return part.ski_body->get_transform().translation(); }

    // A contact on `object` at C + offset, its normal up.
    void touch(vx_physics_scene_object* object, const vx_vec3& offset)
    {
        // Adds to the probe's list in world coordinates. A case that wants a contact gone clears
        // the list itself before the next tick.
        part.contact_probe->contacts.push_back(
            {centre() + vx_vec3d_from_vec3(offset), {0.0f, 1.0f, 0.0f}, object});
    }

    void tick()
    {
        // Empties the queue of the previous tick before the ski runs, so what a case reads
        // afterwards comes from this tick alone. Results must therefore be read before tick is
        // called again.
        scene.execute_events();
        c_vehicle_tick_context c = services.context(&scene, chassis);
        c.vehicle_id = ski_pad_vehicle_id;
        c.impulse_scale = 100.0f;
        part.simulate_tick(c);
    }

    // The chassis's user data is given this record's address. Declared before the scene, it is
    // destroyed after it, and the part, declared later still, goes before the scene does.
    physics_owner_record owner{physics_owner_record::kind_vehicle_body, ski_pad_vehicle_id, 0, nullptr};
    c_component_definition definition;
    vx_physics_scene scene;
    vx_physics_scene_object_box* chassis = nullptr;
    vx_physics_scene_object_box* ground = nullptr;
    ski part;
    recording_vehicle_services services;
};

// The angle is the negated input held within -1 and 1, and it is written only when it moves by
// more than 0.001. Damage freezes it, and a NaN input counts as 0 rather than spreading into the
// hinge frames.
TEST(ski_component, steering_follows_its_input)
{
    struct steer_case
    {
        const char* name;
        float start;
        float input;
        std::uint32_t damage;
        float expected;
    };
    // The threshold pair starts at -0.5. Input 0.5009 asks for -0.5009, a change of 0.0009, so the
    // old angle stays exactly; input 0.502 asks for -0.502, a change of 0.002, and is taken.
    const steer_case cases[] = {
        {"half a radian the other way", 0.0f, 0.5f, 0, -0.5f},
        {"clamped above", 0.0f, 3.0f, 0, -1.0f},
        {"clamped below", 0.0f, -2.0f, 0, 1.0f},
        {"a change of 0.001 or less is ignored", -0.5f, 0.5009f, 0, -0.5f},
        {"a change above 0.001 is taken", -0.5f, 0.502f, 0, -0.502f},
        {"a damaged ski keeps its angle", 0.3f, 0.5f, 1, 0.3f},
        {"a non-finite input reads 0", 0.4f, std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
    };
    for (const steer_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each row, so that neither the angle nor the damage of one row reaches
        // the next.
        ski_world world;
        world.part.steer_angle = c.start;
        world.part.input_float.value = c.input;
        world.part.damage = c.damage;
        world.tick();
        EXPECT_FLOAT_EQ(world.part.steer_angle, c.expected);
    }
}

// Sending frames costs a command, so a steady angle must queue none. The first tick has input 0 on
// an unsteered ski; the second moves it to -0.5 and sends one; the third repeats the same input
// and finds nothing to change.
TEST(ski_component, hinge_frames_follow_the_steering_only_when_it_changes)
{
    using frames = vx_physics_scene::event_set_constraint_hinge_set_frames;
    ski_world world;
    world.tick();
    EXPECT_EQ(queued_command_count<frames>(world.scene), 0u);
    world.part.input_float.value = 0.5f;
    world.tick();
    // Stops the case when the command is absent, since the pointer fetched next is dereferenced
    // without a check.
    ASSERT_EQ(queued_command_count<frames>(world.scene), 1u);
    // The vehicle's frame turned by the steering, at the same place; the ski's frame as made.
    const frames* sent = queued_command<frames>(world.scene);
    EXPECT_TRUE(sent->frame_a.differs(world.part.hinge_frame_vehicle));
    // Compared exactly: steering may turn the vehicle's frame but must leave its position
    // untouched, or the ski would shift on its mount while steering.
    EXPECT_EQ(sent->frame_a.translation(), world.part.hinge_frame_vehicle.translation());
    EXPECT_FALSE(sent->frame_b.differs(world.part.hinge_frame_ski));
    world.tick();
    EXPECT_EQ(queued_command_count<frames>(world.scene), 0u);
}

// Builds its own scene instead of a ski_world, because that constructor carries out the queue and
// the motor and limit commands checked here would be gone. The ski is never ticked, so its ports
// are not bound.
TEST(ski_component, mirrors_and_spring)
{
    struct mirror_case
    {
        std::uint8_t mirror;
        // Flips with mirror bit 1 alone; bits 2 and 4 leave the side axis as it is.
        float side_x;
        // Sign of the motor's target velocity. Bit 2 and bit 4 each reverse it, so mirror 6, which
        // has both, comes back to +1.
        float spring_target;
        // The ski body's local y in the world (turned over when mirrored in y).
        float up_y;
        // The spring factor: the motor's impulse goes with its square, and 0 gives none.
        float spring = 0.25f;
    };
    // The last two rows vary the spring with no mirror. A factor of 0.6 gives a maximum of 100 x
    // 0.36 = 36, the default 0.25 gives 6.25, and 0 gives 0 while the motor is still expected to
    // be switched on.
    for (const mirror_case& c : {mirror_case{0, 1.0f, 1.0f, 1.0f}, mirror_case{1, -1.0f, 1.0f, 1.0f},
                                 mirror_case{2, 1.0f, -1.0f, -1.0f}, mirror_case{4, 1.0f, -1.0f, 1.0f},
                                 mirror_case{6, 1.0f, 1.0f, -1.0f}, mirror_case{0, 1.0f, 1.0f, 1.0f, 0.0f},
                                 mirror_case{0, 1.0f, 1.0f, 1.0f, 0.6f}})
    {
        SCOPED_TRACE(std::to_string(c.mirror) + " spring " + std::to_string(c.spring));
        vx_physics_scene scene;
        scene.init_world();
        vx_physics_scene_object_box* chassis =
            scene.create_box({0.0, 5.0, 0.0}, {1.0f, 0.25f, 2.0f}, 100.0f, 0, 0, false, false);
        c_component_definition definition = ski_definition(c.mirror);
        ski part;
        part.set_definition(&definition);
        part.spring_factor = c.spring;
        // The queue is left alone from here until the checks are done, since the motor and limit
        // commands are read straight from it.
        part.create_physics(scene, chassis, {});
        EXPECT_FLOAT_EQ(part.body_side_axis().x, c.side_x);
        const ski_pad_hinge_power* motor = queued_command<ski_pad_hinge_power>(scene);
        ASSERT_NE(motor, nullptr);
        EXPECT_TRUE(motor->on);
        EXPECT_FLOAT_EQ(motor->maximum, 100.0f * c.spring * c.spring);
        EXPECT_FLOAT_EQ(motor->target_velocity, c.spring_target);
        // Element 5 is the second diagonal entry of the 4x4 matrix, the world y part of the body's
        // own y axis: 1 when upright, -1 when turned over.
        EXPECT_NEAR(part.ski_body->get_transform().m[5], c.up_y, 1e-6);
        const auto* limits =
            queued_command<vx_physics_scene::event_set_constraint_hinge_angular_limits>(scene);
        ASSERT_NE(limits, nullptr);
        EXPECT_FLOAT_EQ(limits->lower, -0.2f);
        EXPECT_FLOAT_EQ(limits->upper, 0.2f);
        // The creation commands are carried out first, then the release is queued and carried out
        // in turn, which is what ski_world's constructor and destructor do for the other cases.
        scene.execute_events();
        part.release_physics(scene);
        scene.execute_events();
    }
}

// Contacts on one object are merged into a single tracked contact, and the ski's sideways speed
// there yields two impulses, one for the ski and a five times larger one for the vehicle's body.
// Both oppose the slide.
TEST(ski_component, contacts_band_merge_and_sideways_impulse)
{
    struct contact_case
    {
        const char* name;
        // Contacts on the ground as offsets from C.
        std::vector<vx_vec3> offsets;
        // The ski body's velocity.
        vx_vec3 velocity;
        // Without authority the contact is still tracked and its impulse still worked out, but no
        // command is queued.
        bool authority;
        bool tracked;
        // Height of C over the merged contact, and the impulses on the ski and the body (x).
        float height;
        float ski_impulse;
        float body_impulse;
    };
    // In the merging row the third contact is 0.5 to the side and drops out, otherwise the height
    // would be 0.1; the other two leave min(0.4, 0.2) = 0.2. Their 0.5 along z does not exclude
    // them, so the band limits the side and not the length. For the push, speed 2 gives 2 x -40 =
    // -80 on the ski, and speed 10 is held at 5, giving -200, with -1000 on the body.
    const contact_case cases[] = {
        {"outside the band", {{0.31f, -0.2f, 0.0f}}, {}, true, false, 0.0f, 0.0f, 0.0f},
        {"merged within the band at the least height",
         {{0.1f, -0.4f, 0.5f}, {-0.1f, -0.2f, -0.5f}, {0.5f, -0.1f, 0.0f}},
         {},
         true,
         true,
         0.2f,
         0.0f,
         0.0f},
        {"too far below", {{0.0f, -0.5f, 0.0f}}, {}, true, false, 0.0f, 0.0f, 0.0f},
        {"straight forward: no push",
         {{0.0f, -0.2f, 0.0f}},
         {0.0f, 0.0f, 7.0f},
         true,
         true,
         0.2f,
         0.0f,
         0.0f},
        {"sideways 10 reads as 5",
         {{0.0f, -0.2f, 0.0f}},
         {10.0f, 0.0f, 0.0f},
         true,
         true,
         0.2f,
         -200.0f,
         -1000.0f},
        {"sideways 2", {{0.0f, -0.2f, 0.0f}}, {2.0f, 0.0f, 0.0f}, true, true, 0.2f, -80.0f, -400.0f},
        {"nothing pushed off the authority",
         {{0.0f, -0.2f, 0.0f}},
         {10.0f, 0.0f, 0.0f},
         false,
         true,
         0.2f,
         0.0f,
         0.0f},
    };
    for (const contact_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ski_world world(0, c.authority);
        for (const vx_vec3& offset : c.offsets)
            world.touch(world.ground, offset);
        // Written straight onto the body, as no step runs that would produce a velocity. It must
        // be set before the tick, which reads it.
        world.part.ski_body->linear_velocity = c.velocity;
        world.tick();
        // An assertion, because at(0) below needs an entry to be there.
        ASSERT_EQ(world.part.tracked_contacts.size(), c.tracked ? 1u : 0u);
        if (!c.tracked)
        {
            EXPECT_EQ(queued_command_count<ski_pad_impulse>(world.scene), 0u);
            continue;
        }
        const ski_contact& contact = world.part.tracked_contacts.at(0);
        EXPECT_EQ(contact.object, world.ground);
        EXPECT_NEAR(world.centre().y - contact.point.y, c.height, 1e-5);
        // The two receivers get different command types: a plain impulse for the ski and a
        // threshold impulse for the chassis. Looking up the wrong type would find nothing.
        const ski_pad_impulse* on_ski = queued_command<ski_pad_impulse>(world.scene);
        const ski_pad_threshold_impulse* on_body = queued_command<ski_pad_threshold_impulse>(world.scene);
        if (!c.authority)
        {
            EXPECT_EQ(on_ski, nullptr);
            EXPECT_EQ(on_body, nullptr);
            // The impulse kept in the contact equals the one an authoritative ski would send at
            // the same speed, -200, so the calculation does not depend on authority.
            EXPECT_NEAR(contact.impulse.x, -200.0f, 1e-3);
            continue;
        }
        // Both commands are expected even where the push is 0, as in the row moving straight
        // ahead.
        ASSERT_NE(on_ski, nullptr);
        ASSERT_NE(on_body, nullptr);
        EXPECT_EQ(on_ski->object, world.part.ski_body);
        EXPECT_EQ(on_body->object, world.chassis);
        EXPECT_NEAR(on_ski->force.x, c.ski_impulse, 1e-3);
        EXPECT_NEAR(on_body->force.x, c.body_impulse, 1e-2);
        // With 7 along z the result is still 0 here: the ski resists sliding sideways and does not
        // brake forward motion.
        EXPECT_NEAR(on_ski->force.z, 0.0f, 1e-4);
    }
}

TEST(ski_component, own_vehicle_and_lost_contacts)
{
    ski_world world;
    // A part of its own vehicle is passed over.
    world.touch(world.chassis, {0.0f, -0.2f, 0.0f});
    // The contact lies well inside the band, 0.2 under the centre, so the owner's matching vehicle
    // id is what keeps it out.
    world.tick();
    EXPECT_TRUE(world.part.tracked_contacts.empty());
    // A contact that goes is forgotten the next tick.
    world.part.contact_probe->contacts.clear_keeping_storage();
    world.touch(world.ground, {0.0f, -0.2f, 0.0f});
    world.tick();
    EXPECT_EQ(world.part.tracked_contacts.size(), 1u);
    world.part.contact_probe->contacts.clear_keeping_storage();
    world.tick();
    // Tracking is rebuilt from the probe's present contacts; a stale entry would keep a pointer to
    // an object the ski no longer touches.
    EXPECT_TRUE(world.part.tracked_contacts.empty());
    // More contacts than a tick weighs: the rest are counted.
    for (std::uint32_t i = 0; i < ski::max_probe_contacts + 5; ++i)
        world.touch(world.ground, {0.0f, -0.2f, 0.0f});
    world.tick();
    // The earlier ticks had at most one contact each, so these 5 come from this tick's overflow.
    EXPECT_EQ(world.part.dropped_contacts, 5u);
}

// Checks that the reader does not rely on the writer's clamp. Values above 1 read as 1 and those
// below 0 as 0; in binary a NaN falls back to 0.25, since an ordinary clamp by comparison could
// let it through.
TEST(ski_component, record_round_trips_and_clamps_the_spring)
{
    c_component_definition definition = ski_definition();
    struct spring_case
    {
        float written;
        float read;
    };
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        for (const spring_case& c :
             {spring_case{0.6f, 0.6f}, spring_case{0.25f, 0.25f}, spring_case{3.0f, 1.0f},
              spring_case{-1.0f, 0.0f}, spring_case{std::numeric_limits<float>::quiet_NaN(), 0.25f}})
        {
            SCOPED_TRACE(std::to_string(c.written));
            ski written;
            written.set_definition(&definition);
            written.bind_ports();
            written.register_ports();
            written.input_float.value = 0.4f;
            vx_array<std::uint8_t> bytes = ski_pad_write_record(mode, written);
            // Write the value as a hostile file would (the writer clamps its own).
            written.spring_factor = c.written;
            {
                vx_archive archive(mode, true);
                archive.serialise_child(
                    archive.root(), "c",
                    [&](vx_xml_node* element)
                    {
                        // Calling the base's serialise by its qualified name bypasses the ski's
                        // own, which would clamp the value. The fields that follow are put down by
                        // hand in the order base, spring_factor, input slot, and must be kept in
                        // step with the ski's own serialise.
                        written.c_scene_vehicle_component_extended_base::serialise(ski_pad_all_flags, archive,
                                                                                   element);
                        float raw = c.written;
                        archive.serialise_float(element, "spring_factor", raw, 0.25f);
                        const vx_serialise_context context(nullptr, nullptr, ski_pad_all_flags);
                        serialise_child_logic_slot(archive, context, element, "input_float",
                                                   written.input_float);
                    },
                    false);
                ASSERT_TRUE(archive.copy_output(bytes));
            }
            ski read;
            read.set_definition(&definition);
            read.bind_ports();
            read.register_ports();
            ASSERT_TRUE(ski_pad_read_record(mode, bytes, read));
            // XML writes a NaN as 0.
            EXPECT_FLOAT_EQ(read.spring_factor,
                            std::isnan(c.written) && mode == e_archive_mode::xml ? 0.0f : c.read);
            // This slot comes after spring_factor in the record, so reading 0.4 back also shows
            // that the reader did not lose its place on an out-of-range spring.
            EXPECT_FLOAT_EQ(read.input_float.value, 0.4f);
        }
    }
}

// ---- friction blocks ----------------------------------------------------------------------

// The pad turned over (facing down): its ray runs 0.25 straight down from its centre.
vx_mat3i pad_facing_down()
{
    // Two axes are negated, not one: that makes a half turn about x, with determinant +1. Negating
    // y alone would be a mirror image and not a rotation.
    vx_mat3i turn;
    turn.m[4] = -1;
    turn.m[8] = -1;
    return turn;
}

// Stand-in addresses of two bodies of one vehicle: the pad only compares them.
c_scene_vehicle_body* body_at(std::size_t index)
{
    // Static, so the same index gives the same address at each call and the two addresses differ.
    // No vehicle body lives there, so the result must never be dereferenced, and the index must be
    // 0 or 1.
    static std::uint64_t places[2];
    return reinterpret_cast<c_scene_vehicle_body*>(&places[index]);
}

// A chassis of mass 100 whose pad (voxel (0, -4, 0)) sits 1 m below the chassis centre at
// y = 4; the ground's top lies `gap` under the pad's centre.
struct pad_world
{
    // The ground box is 0.5 in half height, so its centre goes 0.5 below the wanted top: a gap of
    // 0.2 puts the centre at 3.3 and the top at 3.8. Kind 0 leaves the ground without an owner
    // record.
    explicit pad_world(double gap, bool authority = true, std::int32_t ground_kind = 0)
    {
        scene.init_world();
        chassis = scene.create_box({0.0, 5.0, 0.0}, {0.5f, 0.25f, 0.5f}, 100.0f, 0, 0, false, false);
        chassis->user_data.store(&owner);
        ground = scene.create_box({0.0, 4.0 - gap - 0.5, 0.0}, {3.0f, 0.5f, 3.0f}, 0.0f, 0, 0, false, false);
        ground_owner.kind = ground_kind;
        if (ground_kind != 0)
            ground->user_data.store(&ground_owner);
        pad.voxel_position = {0, -4, 0};
        pad.orientation = pad_facing_down();
        pad.body = body_at(0);
        pad.physics_authority = authority;
        scene.execute_events();
    }

    void tick()
    {
        // As with the ski, last tick's commands are carried out first, so the queue afterwards
        // holds this tick's alone.
        scene.execute_events();
        c_vehicle_tick_context c = services.context(&scene, chassis);
        c.impulse_scale = 10000.0f;
        pad.simulate_tick(c);
    }

    // Moves the grip point by `offset` in the ground's space.
    void drag(const vx_vec3d& offset) { pad.grip_point = pad.grip_point + offset; }

    physics_owner_record owner{physics_owner_record::kind_vehicle_body, ski_pad_vehicle_id, 0, nullptr};
    physics_owner_record ground_owner;
    vx_physics_scene scene;
    vx_physics_scene_object_box* chassis = nullptr;
    vx_physics_scene_object_box* ground = nullptr;
    friction_block pad;
    recording_vehicle_services services;
};

// Each row ticks twice. The first tick lands the pad and notes where it grips; dragging that point
// then stands in for the body having slid, and the second tick pulls the body back towards it.
TEST(friction_block_component, grips_springs_and_scrapes)
{
    struct pad_case
    {
        const char* name;
        double gap;
        double drag;
        float grip;
        // Decides whether impulses are queued. The grip point and the scraping are the same either
        // way, as the last row shows.
        bool authority;
        // Expected push on the body along x and grip point offset from the hit afterwards.
        float push;
        double kept_offset;
        bool scrapes;
    };
    // J = m x grip x (W x 800 x d): m 100 (the ground is static), W = (0.25 - gap) x 4.
    const pad_case cases[] = {
        {"a drag of 0.5 moves the grip point to 0.2 and scrapes", 0.2, 0.5, 1.0f, true,
         100.0f * 0.2f * 800.0f * 0.2f, 0.2, true},
        {"a drag of 0.25 does not scrape", 0.2, 0.25, 1.0f, true, 100.0f * 0.2f * 800.0f * 0.2f, 0.2, false},
        {"near the ray start the full spring", 0.001, 0.1, 1.0f, true, 100.0f * 0.996f * 800.0f * 0.1f, 0.1,
         false},
        {"grip 0.01 leaves one percent", 0.2, 0.1, 0.01f, true, 0.01f * 100.0f * 0.2f * 800.0f * 0.1f, 0.1,
         false},
        {"nothing pushed off the authority, the grip point tracked", 0.2, 0.5, 1.0f, false, 0.0f, 0.2, true},
    };
    for (const pad_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pad_world world(c.gap, c.authority);
        world.pad.grip_factor = c.grip;
        world.tick();
        // Landing: a grip point only.
        ASSERT_EQ(world.pad.grip_object, world.ground);
        // A fresh grip has no offset to pull on yet, so landing must not kick the body sideways.
        EXPECT_EQ(queued_command_count<ski_pad_threshold_impulse>(world.scene), 0u);
        EXPECT_EQ(queued_command_count<ski_pad_impulse>(world.scene), 0u);

        world.drag({c.drag, 0.0, 0.0});
        world.tick();
        const vx_vec3d hit(0.0, 4.0 - c.gap, 0.0);
        // The grip point is kept in the ground's space so that it would travel with a moving
        // object; it is taken back to the world to compare with the hit.
        const vx_vec3d grip = world.ground->get_transform().transform_point(world.pad.grip_point);
        EXPECT_NEAR(grip.x - hit.x, c.kept_offset, 1e-4);
        // The emitter may still be null when nothing has scraped, so the pointer is tested before
        // its count.
        EXPECT_EQ(world.pad.scrape_emitter != nullptr && world.pad.scrape_emitter->emitted > 0, c.scrapes);
        const ski_pad_threshold_impulse* on_body = queued_command<ski_pad_threshold_impulse>(world.scene);
        const ski_pad_impulse* on_ground = queued_command<ski_pad_impulse>(world.scene);
        if (!c.authority)
        {
            EXPECT_EQ(on_body, nullptr);
            EXPECT_EQ(on_ground, nullptr);
            continue;
        }
        ASSERT_NE(on_body, nullptr);
        ASSERT_NE(on_ground, nullptr);
        // The tolerance grows with the push: 3200 allows about 6.4, while the added 0.001 keeps it
        // above zero for small pushes.
        EXPECT_NEAR(on_body->force.x, c.push, std::abs(c.push) * 2e-3 + 1e-3);
        // The gripped object gets the equal and opposite impulse, queued even though this ground
        // is static.
        EXPECT_NEAR(on_ground->force.x, -c.push, std::abs(c.push) * 2e-3 + 1e-3);
        EXPECT_EQ(on_ground->object, world.ground);
    }
}

TEST(friction_block_component, what_it_never_grips)
{
    // A character under the pad.
    {
        // At 0.1 the ground is well within the 0.25 reach, so the owner's kind is the reason for
        // the refusal, not the distance.
        pad_world world(0.1, true, physics_owner_record::kind_character);
        world.tick();
        EXPECT_EQ(world.pad.grip_object, nullptr);
    }
    // Nothing within reach.
    {
        pad_world world(0.3);
        world.tick();
        EXPECT_EQ(world.pad.grip_object, nullptr);
    }
    // A component of its own body is passed over; one of another body of the vehicle is gripped.
    {
        pad_world world(0.1);
        friction_block neighbour;
        neighbour.body = body_at(0);
        // The record names the pad's own vehicle in both ticks. What changes the outcome is the
        // body of the component it points to, so sharing a vehicle id does not by itself prevent a
        // grip.
        physics_owner_record part_owner{physics_owner_record::kind_vehicle_body, ski_pad_vehicle_id, 0,
                                        &neighbour};
        world.ground->user_data.store(&part_owner);
        world.tick();
        EXPECT_EQ(world.pad.grip_object, nullptr);
        neighbour.body = body_at(1);
        // Changed without touching the user data: the pad follows the record to the component's
        // body afresh at each tick.
        world.tick();
        EXPECT_EQ(world.pad.grip_object, world.ground);
        neighbour.body = nullptr;
    }
}

// An object that may not be gripped must not hide what lies behind it. The pad has to go on along
// its ray to the next hit, and stop at the first one that is allowed.
TEST(friction_block_component, grips_the_nearest_object_it_may_grip)
{
    enum class near_kind
    {
        own_component,
        other_body_component,
        hull,
        character,
        ghost,
    };
    struct near_case
    {
        const char* name;
        near_kind kind;
        bool grips_near;
    };
    const near_case cases[] = {
        {"a component of its own body is passed over for the ground behind", near_kind::own_component, false},
        {"a character is passed over for the ground behind", near_kind::character, false},
        {"a sensor without a body is passed over for the ground behind", near_kind::ghost, false},
        {"a component of another body is gripped before the ground", near_kind::other_body_component, true},
        {"a hull is gripped before the ground", near_kind::hull, true},
    };
    for (const near_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The ground's top 0.15 under the pad, the near object's 0.05.
        pad_world world(0.15);
        friction_block neighbour;
        // Everything but the own-component row uses the other body, which would be gripped, so a
        // refusal in the character row comes from the kind alone.
        neighbour.body = body_at(c.kind == near_kind::own_component ? 0 : 1);
        physics_owner_record near_owner{physics_owner_record::kind_vehicle_body, ski_pad_vehicle_id, 0,
                                        &neighbour};
        // An owner record with no component stands for the hull. It is gripped although it carries
        // the pad's own vehicle id.
        if (c.kind == near_kind::hull)
            near_owner.component = nullptr;
        if (c.kind == near_kind::character)
            near_owner.kind = physics_owner_record::kind_character;
        vx_physics_scene_object* near = nullptr;
        if (c.kind == near_kind::ghost)
        {
            // With radius 0.05 and its centre at 3.88, the sphere's top is at 3.93, between the
            // pad at 4 and the ground's top at 3.85.
            vx_owned_ptr<btConvexShape> sphere = vx_make_owned<btSphereShape>(btScalar(0.05));
            vx_physics_ghost_object* ghost = world.scene.create_ghost(std::move(sphere), 544, -1);
            vx_mat4d place;
            place.set_translation({0.0, 3.88, 0.0});
            world.scene.set_transform_ghost(ghost, place);
            // A ghost's bounds follow its transform at the next step.
            world.scene.tick_synchronous(nullptr, 60, true);
            near = ghost;
            vx_ring_array<vx_physics_ray_hit> hits;
            // Casts the pad's own reach, 4.0 down to 3.75, with its own group and mask. Without
            // this check the row would also pass if the ray simply missed the ghost, and would
            // prove nothing about passing it over.
            ASSERT_TRUE(world.scene.ray_cast_all({{0.0, 4.0, 0.0}, {0.0, 3.75, 0.0}}, hits,
                                                 friction_block::ray_group, friction_block::ray_mask));
            ASSERT_EQ(hits.at(0).object, ghost);
        }
        else
        {
            // Centre 3.9 and half height 0.05 put the top at 3.95, 0.05 under the pad, and the
            // bottom right on the ground's top.
            near = world.scene.create_box({0.0, 3.9, 0.0}, {0.3f, 0.05f, 0.3f}, 0.0f, 0, 0, false, false);
            near->user_data.store(&near_owner);
        }
        world.tick();
        EXPECT_EQ(world.pad.grip_object, c.grips_near ? near : world.ground);
        // The held height confirms that the point belongs to the chosen object's surface: 3.95 on
        // the near box, 3.85 on the ground.
        const vx_vec3d held = world.pad.grip_object->get_transform().transform_point(world.pad.grip_point);
        EXPECT_NEAR(held.y, c.grips_near ? 3.95 : 3.85, 1e-3);
        neighbour.body = nullptr;
    }
}

// The grip is held between 0.01 and 1, so a stored 0 still leaves one percent of grip, while 7 and
// infinity both read as 1 in either archive mode.
TEST(friction_block_component, record_round_trips_and_clamps_the_grip)
{
    struct grip_case
    {
        float written;
        float read;
    };
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        for (const grip_case& c :
             {grip_case{0.5f, 0.5f}, grip_case{1.0f, 1.0f}, grip_case{0.0f, 0.01f}, grip_case{7.0f, 1.0f},
              grip_case{std::numeric_limits<float>::infinity(), 1.0f}})
        {
            SCOPED_TRACE(std::to_string(c.written));
            vx_array<std::uint8_t> bytes;
            {
                vx_archive archive(mode, true);
                friction_block written;
                archive.serialise_child(
                    archive.root(), "c",
                    [&](vx_xml_node* element)
                    {
                        // The base part is written by its qualified name and the raw grip put
                        // after it, so that an out-of-range value reaches the record without
                        // passing through the block's own serialise.
                        written.c_scene_vehicle_component_extended_base::serialise(ski_pad_all_flags, archive,
                                                                                   element);
                        float raw = c.written;
                        archive.serialise_float(element, "grip_factor", raw, 1.0f);
                    },
                    false);
                ASSERT_TRUE(archive.copy_output(bytes));
            }
            friction_block read;
            ASSERT_TRUE(ski_pad_read_record(mode, bytes, read));
            EXPECT_FLOAT_EQ(read.grip_factor, c.read);
            // And what it writes reads back the same.
            friction_block again;
            // A second trip through the block's own writer. The clamped value must come back
            // unchanged, so that saving and loading repeatedly does not make the grip drift.
            ASSERT_TRUE(ski_pad_read_record(mode, ski_pad_write_record(mode, read), again));
            EXPECT_FLOAT_EQ(again.grip_factor, c.read);
        }
    }
}

} // namespace
