// Cameras and monitors on their own: the camera's ray over a real physics scene, its head modes,
// the power draws and damage; the monitor's resolution, touches and composite layout; the
// records of both in both forms.
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_camera.h"
#include "vehicle/components/c_scene_vehicle_component_monitor.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{
namespace camera_monitor_test
{

using camera = c_scene_vehicle_component_camera;
using monitor = c_scene_vehicle_component_monitor;
// Both record helpers pass this one value, 5, so a record is read under the flags it was written
// with. The fuzz seed writer repeats it as a plain 5u, in its flags byte and in its serialise
// call, and the three must stay equal.
constexpr std::uint32_t record_flags = 1u | 4u;
constexpr float pi = std::numbers::pi_v<float>;

// The node table of a camera: flags choose the kind, `composite_out` the rate mode.
c_component_definition camera_definition(std::uint32_t flags, bool composite_out)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    // The nodes are listed in the order the camera's ports are meant to bind to them: power and
    // video, four switches, four numbers, the composite and the distance. A node added in the
    // middle would shift the later ones of its kind.
    component_definition_builder builder(42, flags);
    builder.file_name("camera_test")
        .logic_node({0, 0, 0}, m::input, t::electric)
        .logic_node({0, 0, 0}, m::output, t::video);
    for (int i = 0; i < 4; ++i)
        builder.logic_node({0, 0, 0}, m::input, t::on_off);
    for (int i = 0; i < 4; ++i)
        builder.logic_node({0, 0, 0}, m::input, t::number);
    builder.logic_node({0, 0, 0}, m::input, t::composite).logic_node({0, 0, 0}, m::output, t::number);
    // The optional node goes last, so leaving it out moves none of the nodes before it.
    if (composite_out)
        builder.logic_node({0, 0, 0}, m::output, t::composite);
    return builder.take();
}

// A camera on a static body box at the origin, looking along +y.
class camera_rig
{
public:
    // The part is given the address of the rig's own definition, so a rig is built in place and
    // not copied. The definition has to be set before the ports are bound, since binding goes by
    // its nodes. Power is unlimited by default, and tests about power switch that off themselves.
    explicit camera_rig(std::uint32_t flags, bool composite_out = true)
        : definition(camera_definition(flags, composite_out))
    {
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        scene.init_world();
        body = scene.create_box({0.0, 0.0, 0.0}, {0.5f, 0.5f, 0.5f}, 0.0f, 1, -1, false, false);
        services.settings.infinite_batteries = true;
    }
    // The box reaches 0.5 m to either side of y, so its near face is at y - 0.5: a wall at 10 is
    // hit at 9.5.
    void add_wall(double y)
    {
        scene.create_box({0.0, y, 0.0}, {2.0f, 0.5f, 2.0f}, 0.0f, 1, -1, false, false);
    }
    // One step as the camera sees it. The scene's events are run before the component, so that
    // boxes and flags changed since the last tick are dealt with before the ray is cast. The
    // context is made afresh each time and so picks up changed settings.
    void tick()
    {
        scene.execute_events();
        c_vehicle_tick_context context = services.context(&scene, body);
        part.simulate_tick(context);
    }

    // Declared ahead of the part that points to it, so it is built first and destroyed last.
    c_component_definition definition;
    camera part;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body = nullptr;
    recording_vehicle_services services;
};

TEST(camera_component, ray_measures_the_first_hit_or_the_farthest)
{
    struct ray_case
    {
        const char* name;
        std::uint32_t flags;
        std::vector<double> walls;
        bool laser;
        // Measured to the face itself, while with the laser on the hit point stays 0.1 m short of
        // it: a wall at 10 gives distance 9.5 and hit_y 9.4. With the laser off the hit point is
        // the face, and the farthest wall wins: 20 - 0.5 = 19.5.
        float distance;
        double hit_y;
        bool hit_flag;
        std::uint32_t laser_points;
    };
    // The eye sits 0.1 m below the origin on z; walls are 1 m thick, centred at y.
    const std::vector<ray_case> cases = {
        {"laser on: first hit, own body skipped", 0, {10.0, 20.0}, true, 9.5f, 9.4, true, 0},
        {"laser off: 0 and the farthest hit", 0, {10.0, 20.0}, false, 0.0f, 19.5, false, 0},
        {"nothing but its own body", 0, {}, true, 500.0f, -7.0, false, 0},
        {"laser camera reaches 4000", camera::flag_laser, {}, true, 4000.0f, -7.0, false, 0},
        {"laser camera marks its spot", camera::flag_laser, {30.0}, true, 29.5f, 29.4, true, 1},
    };
    for (const ray_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera_rig rig(c.flags);
        for (double y : c.walls)
            rig.add_wall(y);
        // A value no ray along +y could produce. In the cases without a wall it must still be
        // there after the tick, which shows that a miss leaves the last hit point alone.
        rig.part.hit_point = {0.0, -7.0, 0.0};
        rig.part.laser_input.value = c.laser;
        // Lies between two channels on purpose: the laser point is expected on channel 3, so
        // cutting 2.6 down to 2 would fail.
        rig.part.wavelength_input.value = 2.6f;
        rig.tick();
        EXPECT_NEAR(rig.part.distance_output.value, c.distance, 1e-3f);
        EXPECT_NEAR(rig.part.hit_point.y, c.hit_y, 1e-3);
        EXPECT_EQ(rig.part.hit_flag, c.hit_flag);
        EXPECT_EQ(rig.part.hit_output.value.get_bool(0), c.hit_flag);
        // Index 1 carries the y of the hit point even after a miss, when it repeats the old -7
        // with the hit flag false.
        EXPECT_NEAR(rig.part.hit_output.value.channels[1], c.hit_y, 1e-3);
        // Has to be an ASSERT: with no point recorded, the lookups below would read past the end
        // of the list.
        ASSERT_EQ(rig.services.laser_points.size(), c.laser_points);
        if (c.laser_points > 0)
        {
            EXPECT_EQ(rig.services.laser_points.at(0).channel, 3);
            EXPECT_NEAR(rig.services.laser_points.at(0).position.y, c.hit_y, 1e-3);
        }
        EXPECT_FLOAT_EQ(video_value_source(rig.part.video_output.value).power, 1.0f);
    }
}

// The soft box has its near face at 4.5, in front of the wall's at 9.5. With the laser on, a ray
// that counted it would report 4.5. With the laser off the distance is 0 whatever is hit, so there
// the hit point is what gets checked.
TEST(camera_component, laser_passes_over_objects_without_contact_response)
{
    for (const bool laser : {true, false})
    {
        SCOPED_TRACE(laser ? "laser on" : "laser off");
        camera_rig rig(camera::flag_laser);
        rig.add_wall(10.0);
        // A box without contact response between the camera and the wall (collision flag 4).
        vx_physics_scene_object_box* soft =
            rig.scene.create_box({0.0, 5.0, 0.0}, {2.0f, 0.5f, 2.0f}, 0.0f, 1, -1, false, false);
        // Set after the box is made and before the tick, whose scene events run ahead of the ray.
        rig.scene.set_collision_flags(soft, 4);
        rig.part.laser_input.value = laser;
        rig.tick();
        EXPECT_NEAR(rig.part.distance_output.value, laser ? 9.5f : 0.0f, 1e-3f);
        // The laser's spot sits 0.1 m short of the face; without it the hit is the face itself.
        EXPECT_NEAR(rig.part.hit_point.y, laser ? 9.4 : 9.5, 1e-3);
    }
}

// One tick for each case, so the expected angles are a single step. In rate mode a full input
// turns the head by 0.01, from 0.3 to 0.31, and the untouched axis stays at 0. In direct mode the
// input is the angle itself, reached in that same tick.
TEST(camera_component, head_modes_turn_as_told)
{
    struct mode_case
    {
        const char* name;
        // Picks the mode: with a composite output node the inputs are turning rates, without it
        // they are target angles.
        bool composite_out;
        bool powered;
        float yaw_in;
        float pitch_in;
        float start_yaw;
        float yaw;
        float pitch;
    };
    // In the direct cases a yaw input of 0.5 gives 0.5 * 2 pi = pi. The pitch input of 2 is held
    // to 1 and gives 0.68 pi, the end of its range. Without power the rate head stays where it is,
    // while the direct head goes back to 0 from 0.3.
    const std::vector<mode_case> cases = {
        {"rate: inside the dead zone", true, true, 0.05f, -0.05f, 0.3f, 0.3f, 0.0f},
        {"rate: full right", true, true, 1.0f, 0.0f, 0.3f, 0.31f, 0.0f},
        {"rate: full left and down", true, true, -1.0f, -1.0f, 0.3f, 0.29f, -0.01f},
        {"rate: unpowered stays", true, false, 1.0f, 1.0f, 0.3f, 0.3f, 0.0f},
        {"rate: not finite counts as 0", true, true, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.3f,
         0.3f, 0.0f},
        {"direct: half a turn", false, true, 0.5f, 2.0f, 0.3f, pi, 0.68f * pi},
        {"direct: unpowered returns to 0", false, false, 0.5f, 2.0f, 0.3f, 0.0f, 0.0f},
    };
    for (const mode_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera_rig rig(camera::flag_pivot, c.composite_out);
        // The electric port has no network in this test, so switching unlimited power off leaves
        // the camera with nothing to draw.
        rig.services.settings.infinite_batteries = c.powered;
        rig.part.yaw = c.start_yaw;
        rig.part.yaw_input.value = c.yaw_in;
        rig.part.pitch_input.value = c.pitch_in;
        rig.tick();
        EXPECT_NEAR(rig.part.yaw, c.yaw, 1e-5f);
        EXPECT_NEAR(rig.part.pitch, c.pitch, 1e-5f);
    }
}

// Turns a pair of angles into a view axis, has compute_aim_angles find angles for that axis, and
// turns those into an axis again. Comparing axes rather than angles matters because two different
// pairs can point the head the same way.
TEST(camera_component, aim_angles_invert_the_head)
{
    camera_rig rig(camera::flag_pivot);
    const vx_mat4d mount;
    for (const auto& [yaw, pitch] :
         std::vector<std::pair<float, float>>{{2.0f, 1.0f}, {-0.7f, 0.4f}, {0.0f, -1.2f}})
    {
        rig.part.yaw = yaw;
        rig.part.pitch = pitch;
        const vx_vec3d axis = camera::view_axis(rig.part.head_transform(mount));
        const camera_aim_angles angles = camera::compute_aim_angles(mount, axis);
        // Either solution of the pair points the head the same way.
        rig.part.yaw = angles.yaw;
        rig.part.pitch = angles.pitch;
        const vx_vec3d again = camera::view_axis(rig.part.head_transform(mount));
        EXPECT_NEAR(again.x, axis.x, 1e-5);
        EXPECT_NEAR(again.y, axis.y, 1e-5);
        EXPECT_NEAR(again.z, axis.z, 1e-5);
        // For a positive pitch the solver must return the very pair that went in. For the pair
        // with pitch -1.2 only the direction is checked, because the other solution would be just
        // as right.
        if (pitch > 0.0f)
        {
            EXPECT_NEAR(angles.yaw, yaw, 1e-4f);
            EXPECT_NEAR(angles.pitch, pitch, 1e-4f);
        }
    }
}

// Two rigs, since both features steer the same angles. The first follows a point in the world and
// must move by one rate step in the nearer direction. The second holds a direction that is taken
// again while the user steers.
TEST(camera_component, tracking_slews_the_short_way_and_steering_retakes)
{
    camera_rig rig(camera::flag_pivot);
    const vx_mat4d mount;
    rig.part.yaw = 2.0f;
    rig.part.pitch = 1.0f;
    const vx_vec3d axis = camera::view_axis(rig.part.head_transform(mount));
    // A point far along the direction of (2.0, 1.0); the head starts 0.3 short of it across the
    // half-turn seam, so the short way is up.
    rig.part.hit_point = {axis.x * 1000.0, axis.y * 1000.0, axis.z * 1000.0};
    // About 7.98, which is 1.7 plus a whole turn. The plain difference to the target is 2.0 - 7.98
    // = -5.98, but a whole turn added to that makes it +0.3, so the head must go up. A step that
    // skipped the wrapping would go down instead.
    const float start_yaw = 2.0f - 0.3f + 2.0f * pi;
    rig.part.yaw = start_yaw;
    // A tick without tracking changes neither the yaw nor the aim point, as nothing stands in the
    // way of the ray. The check further down can therefore count exactly one step of 0.01 from
    // start_yaw.
    rig.tick();
    rig.part.tracking_input.value = true;
    rig.tick();
    EXPECT_NEAR(rig.part.yaw, start_yaw + 0.01f, 1e-4f);
    EXPECT_NEAR(rig.part.pitch, 1.0f, 1e-3f);

    // Steering while stabilised turns at the rate and re-takes the held direction each tick (from
    // the head before the tick's turn); letting go holds the last direction taken.
    camera_rig held(camera::flag_pivot);
    held.part.yaw = 0.5f;
    held.part.pitch = 0.5f;
    held.tick();
    held.part.stabilise_input.value = true;
    held.part.yaw_input.value = 1.0f;
    // Five ticks at 0.01 take the yaw from 0.5 to 0.55. The fifth tick stored the direction from
    // before its own turn, which is 0.54.
    for (int i = 0; i < 5; ++i)
        held.tick();
    EXPECT_NEAR(held.part.yaw, 0.55f, 1e-4f);
    held.part.yaw_input.value = 0.0f;
    for (int i = 0; i < 5; ++i)
        held.tick();
    // The head returns to the stored 0.5 + 4 * 0.01 = 0.54, one step behind where steering had
    // left it. The wider tolerance leaves room for the way through a direction and back to angles.
    EXPECT_NEAR(held.part.yaw, 0.54f, 1e-3f);
    EXPECT_NEAR(held.part.pitch, 0.5f, 1e-3f);
}

// The camera draws once for being on and a second time when the head turns, and the result of the
// last draw is what both the video power and the ray go by. The charge is set so that it runs out
// during the second draw.
TEST(camera_component, the_second_draw_decides_the_ray)
{
    struct draw_case
    {
        const char* name;
        float yaw_in;
        float charge;
        float power;
        float distance;
    };
    // 0.0001 served in full, then what is left of the 0.001 of a turn.
    const std::vector<draw_case> cases = {
        {"still: one draw", 0.0f, 0.0001f, 1.0f, 500.0f},
        {"turning: starved second draw", 0.5f, 0.000105f, 0.005f, 0.0f},
        {"turning: second draw served", 0.5f, 0.01f, 1.0f, 500.0f},
    };
    for (const draw_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the composite output the yaw input is a target angle: 0.5 asks for half a turn
        // from 0 and so causes the second draw, while 0 leaves the head still.
        camera_rig rig(camera::flag_pivot, false);
        rig.services.settings.infinite_batteries = false;
        c_vehicle_charge_store store{1.0f, c.charge};
        c_vehicle_link_network network;
        network.add_slot(&rig.part.electric);
        network.store = &store;
        // Nothing ticks the network in this test, so the fraction the port works with is filled in
        // by hand.
        rig.part.electric.charge_fraction = 1.0f;
        rig.part.yaw_input.value = c.yaw_in;
        rig.tick();
        EXPECT_NEAR(video_value_source(rig.part.video_output.value).power, c.power, 1e-3f);
        EXPECT_NEAR(rig.part.distance_output.value, c.distance, 1e-3f);
    }
}

// A healthy tick comes first, to give the outputs values that damage could then clear or leave.
// After it the yaw input stays at full, so an unchanged yaw shows that a damaged head no longer
// turns.
TEST(camera_component, damage_zeroes_the_hit_output_and_video_power_only)
{
    camera_rig rig(camera::flag_pivot);
    rig.part.yaw_input.value = 1.0f;
    rig.tick();
    const float yaw = rig.part.yaw;
    // A channel and a switch set by the test and not by the camera, to show that damage clears the
    // whole composite and not just the entries the camera fills.
    rig.part.hit_output.value.channels[5] = 4.0f;
    rig.part.hit_output.value.set_bool(3, true);
    rig.part.damage = 1;
    rig.tick();
    EXPECT_EQ(rig.part.hit_output.value.bools, 0u);
    EXPECT_EQ(rig.part.hit_output.value.channels[5], 0.0f);
    EXPECT_EQ(video_value_source(rig.part.video_output.value).power, 0.0f);
    EXPECT_EQ(rig.part.yaw, yaw);
    // Still the 500 of the healthy tick; damage does not reset the distance.
    EXPECT_EQ(rig.part.distance_output.value, 500.0f);
}

// Writes the part under a child named "c", the name that record_read looks for. An ASSERT cannot
// be used in a function that returns a value, so a failed copy is reported and the output is
// returned as it is.
template <typename Part>
vx_array<std::uint8_t> record_write(e_archive_mode mode, Part& part)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "c", [&](vx_xml_node* element) { part.serialise(record_flags, archive, element); },
        false);
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// A failed load leaves this helper only, and the calling test carries on with an unread part. The
// overrun check at the end catches a reader that asks for more than the writer put in, which a
// comparison of fields could miss.
template <typename Part>
void record_read(e_archive_mode mode, const vx_array<std::uint8_t>& input, Part& part)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "c",
                            [&](vx_xml_node* element) { part.serialise(record_flags, archive, element); });
    EXPECT_FALSE(archive.overrun());
}

// With MV_WRITE_FUZZ_SEEDS set, the component records fuzz target's seed: the class byte (kind
// << 2), the flags, then the record in the wire form the target reads.
void write_fuzz_seed(const char* name, std::uint8_t kind, c_scene_vehicle_component_base& part)
{
    if (std::getenv("MV_WRITE_FUZZ_SEEDS") == nullptr)
        return;
    vx_archive archive(e_archive_mode::binary, true, e_binary_format::wire);
    // Serialised straight at the root, without the "c" child of the round trip helpers, and in the
    // wire form instead of the default binary one.
    part.serialise(5u, archive, archive.root());
    vx_array<std::uint8_t> record;
    ASSERT_TRUE(archive.copy_output(record));
    std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" + name +
                           ".bin",
                       std::ios::binary);
    // The kind sits above two zero bits: the camera's 22 becomes 88 and the monitor's 23 becomes
    // 92. A kind above 63 would no longer fit into the byte.
    seed.put(static_cast<char>(kind << 2)).put(static_cast<char>(5u));
    seed.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
}

// Each form has to give back exactly what was written, so the fields are compared with EXPECT_EQ
// and not with a tolerance. For 3.14159f this means that the text form must keep enough digits to
// restore the same float.
TEST(camera_component, records_round_trip_and_omit_defaults)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        camera_rig written(camera::flag_pivot);
        written.part.ir_laser = true;
        written.part.yaw = 3.14159f;
        written.part.pitch = -0.5f;
        written.part.pivot = {0.25f, -1.0f};
        written.part.distance_output.value = 40.5f;
        written.part.hit_output.value.channels[2] = 7.0f;
        camera_rig read(camera::flag_pivot);
        record_read(mode, record_write(mode, written.part), read.part);
        EXPECT_TRUE(read.part.ir_laser);
        EXPECT_EQ(read.part.yaw, 3.14159f);
        EXPECT_EQ(read.part.pitch, -0.5f);
        EXPECT_EQ(read.part.pivot.x, 0.25f);
        EXPECT_EQ(read.part.pivot.y, -1.0f);
        EXPECT_EQ(read.part.distance_output.value, 40.5f);
        EXPECT_EQ(read.part.hit_output.value.channels[2], 7.0f);
        if (mode == e_archive_mode::binary)
            write_fuzz_seed("camera", 22, written.part);
    }
    // Nothing is changed on this camera, so its text must not name these fields at all. The search
    // is for the bare names and would find them as an attribute or as an element.
    camera_rig plain(0);
    const std::string text = component_test::text_of(record_write(e_archive_mode::xml, plain.part));
    EXPECT_EQ(text.find("ir_laser"), std::string::npos);
    EXPECT_EQ(text.find("pivot"), std::string::npos);
    EXPECT_EQ(text.find("rot_y_internal"), std::string::npos);

    // Text can spell numbers that are not finite. They must come in as 0, because a NaN angle
    // would spread through the head transform to everything computed from it.
    camera_rig hostile(camera::flag_pivot);
    const std::string bad =
        "<c rot_y_internal=\"nan\" rot_x_internal=\"inf\"><pivot x=\"nan\" y=\"-inf\"/></c>";
    record_read(e_archive_mode::xml, component_test::bytes_of(bad), hostile.part);
    EXPECT_EQ(hostile.part.yaw, 0.0f);
    EXPECT_EQ(hostile.part.pitch, 0.0f);
    EXPECT_EQ(hostile.part.pivot.x, 0.0f);
    EXPECT_EQ(hostile.part.pivot.y, 0.0f);
}

// A monitor of `across` x `up` voxels (x by z) with its screen centre at the middle.
c_component_definition monitor_definition(std::int32_t across, std::int32_t up, bool composite, bool active)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(43, 0);
    builder.file_name("monitor_test")
        .logic_node({0, 0, 0}, m::input, t::electric)
        .logic_node({0, 0, 0}, m::input, t::video);
    if (composite)
        builder.logic_node({0, 0, 0}, m::output, t::composite);
    if (active)
        builder.logic_node({0, 0, 0}, m::input, t::on_off);
    c_component_definition definition = builder.take();
    definition.voxel_min = {0, 0, 0};
    definition.voxel_max = {across - 1, 0, up - 1};
    for (std::int32_t x = 0; x < across; ++x)
        for (std::int32_t z = 0; z < up; ++z)
            definition.voxels.push_back(c_definition_voxel{});
    // Voxels are 0.25 m apart with the first centred on the origin, so the middle is half of
    // (count - 1) * 0.25. For 3 x 2 voxels that is x = 0.25 and z = 0.125.
    definition.constraint_pos_parent = {static_cast<float>(across - 1) * 0.125f, 0.0f,
                                        static_cast<float>(up - 1) * 0.125f};
    definition.monitor_border = 0.02f;
    return definition;
}

class monitor_rig
{
public:
    // Binds the part in the same order as the camera rig, with no scene and no renderer. The last
    // two flags leave out the composite output or the on/off input, for the tests of missing
    // nodes.
    explicit monitor_rig(std::int32_t across = 3, std::int32_t up = 2, bool composite = true,
                         bool active = true)
        : definition(monitor_definition(across, up, composite, active))
    {
        part.set_definition(&definition);
        part.bind_ports();
        part.register_ports();
        services.settings.infinite_batteries = true;
    }
    void tick()
    {
        c_vehicle_tick_context context = services.context();
        part.simulate_tick(context);
    }
    // The component-space point at picture fraction (u, v), v down from the top.
    [[nodiscard]] vx_vec3 at(float u, float v) const
    {
        const monitor_resolution_info size = monitor_resolution(&definition);
        return {definition.constraint_pos_parent.x + (u - 0.5f) * 2.0f * size.half_w, 0.0f,
                definition.constraint_pos_parent.z + (0.5f - v) * 2.0f * size.half_h};
    }
    // The point at the centre of pixel (x, y).
    [[nodiscard]] vx_vec3 pixel(float x, float y) const
    {
        return at((x + 0.5f) / static_cast<float>(part.width_px),
                  (y + 0.5f) / static_cast<float>(part.height_px));
    }
    // Counts from 1 while the array counts from 0, so channel(3) reads index 2. Passing 0 would
    // wrap around and read far outside the array.
    [[nodiscard]] float channel(std::uint32_t n) const { return part.composite_output.value.channels[n - 1]; }

    c_component_definition definition;
    monitor part;
    recording_vehicle_services services;
};

// Touches and composite values are given in base pixels, so that size may depend neither on a
// renderer nor on the quality level. Only the scaled size may follow the level.
TEST(monitor_component, resolution_comes_from_the_definition_alone)
{
    struct size_case
    {
        const char* name;
        std::int32_t across;
        std::int32_t up;
        std::uint32_t width;
        std::uint32_t height;
    };
    // A voxel gives 32 pixels: 3 x 2 makes 96 x 64, and 128 across makes 4096. At 129 it would be
    // 4128, over the limit, and both sides fall to 1, as they do for a monitor without extent.
    const std::vector<size_case> cases = {
        {"3 x 2 voxels", 3, 2, 96, 64},
        {"128 voxels across is the widest", 128, 1, 4096, 32},
        {"129 across is too wide", 129, 1, 1, 1},
        {"no extent", 0, 2, 1, 1},
    };
    for (const size_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Bound as the server binds it: no renderer anywhere.
        monitor_rig rig(c.across, c.up);
        EXPECT_EQ(rig.part.width_px, c.width);
        EXPECT_EQ(rig.part.height_px, c.height);
    }
    monitor_rig rig;
    // Levels 1, 2 and 3 scale by 1, 2 and 4, and a level of 0 is treated like level 2.
    for (const auto& [level, scale] :
         std::vector<std::pair<int, std::uint32_t>>{{1, 1}, {2, 2}, {3, 4}, {0, 2}})
    {
        rig.part.prepare_render_targets(level);
        EXPECT_EQ(rig.part.width_px, 96u);
        EXPECT_EQ(rig.part.height_px, 64u);
        EXPECT_EQ(rig.part.scaled_width(), 96u * scale);
        EXPECT_EQ(rig.part.scaled_height(), 64u * scale);
    }
    rig.part.active_input.value = true;
    rig.tick();
    EXPECT_EQ(rig.channel(1), 96.0f);
    EXPECT_EQ(rig.channel(2), 64.0f);
}

// Goes by the events queued in the manager, which are never executed here, so no graphics device
// is needed. The handles inside the part decide whether anything new is queued.
TEST(monitor_component, a_drawing_process_gets_both_targets_once_and_gives_them_back)
{
    c_resource_manager_deferred manager;
    monitor_rig rig;
    rig.part.create_render_resources(manager, 3);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    const auto read_sizes = [&]
    {
        sizes.clear();
        manager.for_each_queued(
            [&](const c_resource_manager_deferred::event& e)
            {
                // The queue holds events of several kinds, and the cast gives null for those that
                // do not create a target.
                if (auto* target =
                        dynamic_cast<const c_resource_manager_deferred::event_create_object_target*>(&e))
                {
                    EXPECT_EQ(target->colour_format, 5u);
                    EXPECT_EQ(target->depth_format, 1u);
                    sizes.emplace_back(target->width, target->height);
                }
            });
    };
    read_sizes();
    // A 3 x 2 monitor at quality level 3: 384 x 256 scaled, 96 x 64 base.
    EXPECT_EQ(sizes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{384, 256}, {96, 64}}));
    EXPECT_FALSE(rig.part.scaled_target.empty());
    EXPECT_FALSE(rig.part.base_target.empty());
    // Asked again while it holds them: nothing more is made.
    const std::uint32_t queued = manager.queued_count();
    // Asks for a different level on purpose: as long as the handles are held, even that must not
    // make new targets.
    rig.part.create_render_resources(manager, 1);
    EXPECT_EQ(manager.queued_count(), queued);
    // Given back: both destroys queued and the handles empty, so a new level makes new ones.
    rig.part.release_render_resources(manager);
    EXPECT_EQ(manager.queued_count(), queued + 2);
    EXPECT_TRUE(rig.part.scaled_target.empty());
    EXPECT_TRUE(rig.part.base_target.empty());
    rig.part.create_render_resources(manager, 1);
    read_sizes();
    // The queue still holds the first pair, so only the last two entries belong to the new one. At
    // level 1 the scale is 1 and both targets come out at 96 x 64.
    EXPECT_EQ(sizes.back(), (std::pair<std::uint32_t, std::uint32_t>{96, 64}));
    EXPECT_EQ(sizes.at(sizes.size() - 2), (std::pair<std::uint32_t, std::uint32_t>{96, 64}));
    rig.part.release_render_resources(manager);
}

// A touch is held by its pixel. Bool 0 with channels 3 and 4 belongs to the first touch, bool 1
// with channels 5 and 6 to the second. Channels 1 and 2 are taken by the size.
TEST(monitor_component, touches_follow_presses_and_releases)
{
    monitor_rig rig;
    rig.part.active_input.value = true;
    rig.part.press(true, rig.pixel(10, 10));
    // One pixel beside the held touch, so it must not let go of it. A release matched loosely
    // would clear bool 0.
    rig.part.press(false, rig.pixel(11, 10));
    rig.tick();
    EXPECT_TRUE(rig.part.composite_output.value.get_bool(0));
    EXPECT_EQ(rig.channel(3), 10.0f);
    rig.part.press(true, rig.pixel(11, 10));
    rig.tick();
    EXPECT_TRUE(rig.part.composite_output.value.get_bool(1));
    EXPECT_EQ(rig.channel(5), 11.0f);
    EXPECT_EQ(rig.channel(6), 10.0f);
    // A third press is dropped; releases at the held pixels let go and keep the coordinates.
    rig.part.press(true, rig.pixel(50, 50));
    rig.part.press(false, rig.pixel(10, 10));
    rig.tick();
    EXPECT_FALSE(rig.part.composite_output.value.get_bool(0));
    EXPECT_EQ(rig.channel(3), 10.0f);
    EXPECT_EQ(rig.channel(5), 11.0f);
    // The second touch is still down after the first was let go; release_press then drops whatever
    // is held.
    EXPECT_TRUE(rig.part.get_press_state());
    rig.part.release_press();
    EXPECT_FALSE(rig.part.get_press_state());

    // The edges: the far ones report the last pixel, outside is ignored.
    struct edge_case
    {
        const char* name;
        float u;
        float v;
        bool taken;
        float x;
        float y;
    };
    // The far edge would compute as pixel 96 or 64, one past the end, and is pulled back to 95 or
    // 63. A u of 1.02 is 0.02 * 96 = 1.92 pixels outside and is ignored, so its channels keep
    // their 0.
    const std::vector<edge_case> cases = {
        {"centre", 0.5f, 0.5f, true, 48.0f, 32.0f},
        {"right edge", 1.0f, 0.5f, true, 95.0f, 32.0f},
        {"bottom right corner", 1.0f, 1.0f, true, 95.0f, 63.0f},
        {"top left corner", 0.0f, 0.0f, true, 0.0f, 0.0f},
        {"a pixel past the right edge", 1.02f, 0.5f, false, 0.0f, 0.0f},
        {"a pixel above the top", 0.5f, -0.02f, false, 0.0f, 0.0f},
    };
    for (const edge_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        monitor_rig edge;
        edge.part.active_input.value = true;
        edge.part.press(true, edge.at(c.u, c.v));
        edge.tick();
        EXPECT_EQ(edge.part.composite_output.value.get_bool(0), c.taken);
        EXPECT_EQ(edge.channel(3), c.x);
        EXPECT_EQ(edge.channel(4), c.y);
    }
}

// Two touches can be held. The capture begins only after both are down, so the text found can come
// from nothing but the third press.
TEST(monitor_component, a_dropped_third_touch_is_logged)
{
    monitor_rig rig;
    rig.part.active_input.value = true;
    rig.part.press(true, rig.pixel(10, 10));
    rig.part.press(true, rig.pixel(20, 10));
    testing::internal::CaptureStdout();
    rig.part.press(true, rig.pixel(30, 10));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("monitor: a third touch dropped"), std::string::npos) << out;
    rig.tick();
    EXPECT_EQ(rig.channel(3), 10.0f);
    EXPECT_EQ(rig.channel(5), 20.0f);

    // Presses at held pixels and releases are no drops.
    testing::internal::CaptureStdout();
    rig.part.press(true, rig.pixel(20, 10));
    rig.part.press(false, rig.pixel(30, 10));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Being off clears the outputs but not the held touch, so the touch is back as soon as the monitor
// is switched on again. The later rigs each leave out a node or its wiring.
TEST(monitor_component, switching_and_missing_nodes)
{
    monitor_rig rig;
    rig.part.active_input.value = true;
    rig.part.press(true, rig.at(0.5f, 0.5f));
    // An index the monitor does not fill itself. It must outlive a tick while the monitor is on,
    // and be cleared along with the rest once it is off.
    rig.part.composite_output.value.channels[20] = 9.0f;
    rig.tick();
    EXPECT_EQ(rig.channel(21), 9.0f);
    rig.part.active_input.value = false;
    rig.tick();
    EXPECT_EQ(rig.part.composite_output.value.bools, 0u);
    for (float channel : rig.part.composite_output.value.channels)
        EXPECT_EQ(channel, 0.0f);
    rig.part.active_input.value = true;
    rig.tick();
    EXPECT_EQ(rig.channel(1), 96.0f);
    EXPECT_EQ(rig.channel(3), 48.0f);
    EXPECT_TRUE(rig.part.composite_output.value.get_bool(0));

    monitor_rig no_composite(3, 2, false, true);
    no_composite.part.active_input.value = true;
    no_composite.tick();
    EXPECT_EQ(no_composite.channel(1), 0.0f);

    // Without an on/off node the monitor cannot be turned on, yet this is no error: a missing
    // connection is reported only for a node the definition has.
    monitor_rig no_active(3, 2, true, false);
    no_active.part.electric.editor_connected = 1;
    no_active.part.video_input.editor_connected = 1;
    no_active.tick();
    EXPECT_FALSE(no_active.part.is_on);
    EXPECT_FALSE(no_active.part.has_error());
    EXPECT_EQ(no_active.part.error_lines().view(), "");
    monitor_rig unwired;
    EXPECT_TRUE(unwired.part.has_error());
    EXPECT_EQ(unwired.part.error_lines().view(),
              "Electric not connected\nMissing Video Input\nMissing On/Off");
}

// The tick fills the channels before writing, so the record holds the touch's x of 48. Reading
// brings that number back while no touch is held, and the reading rig is not ticked, because a
// tick would compute the channels anew.
TEST(monitor_component, record_keeps_the_ports_and_not_the_touches)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        monitor_rig written;
        written.part.active_input.value = true;
        written.part.press(true, written.at(0.5f, 0.5f));
        written.tick();
        monitor_rig read;
        record_read(mode, record_write(mode, written.part), read.part);
        EXPECT_TRUE(read.part.active_input.value);
        EXPECT_EQ(read.part.composite_output.value.channels[0], 96.0f);
        EXPECT_EQ(read.part.composite_output.value.channels[2], 48.0f);
        EXPECT_FALSE(read.part.get_press_state());
        if (mode == e_archive_mode::binary)
            write_fuzz_seed("monitor", 23, written.part);
    }
}

} // namespace camera_monitor_test
} // namespace
