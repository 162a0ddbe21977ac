// Radar and sonar on their own: the contact gathering's view volume, exclusions and range; the
// radar's scan rate, sweep, ordering, places, line of sight and point returns on a real physics
// scene; the laser detector; the sonar's travelling echo front, merging, surface test, listing
// and listening; the records of both in both forms.
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_scene_vehicle_component_radar.h"
#include "vehicle/components/c_scene_vehicle_component_sonar.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/sensor_contacts.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/testing/recording_vehicle_services.h"
#include "vehicle/components/tests/byte_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace radar_sonar_test
{

using radar = c_scene_vehicle_component_radar;
using sonar = c_scene_vehicle_component_sonar;
// 1 | 4 is 5, the value write_fuzz_seed passes to serialise and writes as the seed's second byte.
// The two must change together, or the seeds would hold records written with other flags than the
// round trips use.
constexpr std::uint32_t record_flags = 1u | 4u;
constexpr double pi = std::numbers::pi;
// Far from the scene's static box at the origin.
const vx_vec3d rig_at{1000.0, 0.0, 0.0};

// Owner records that outlive the objects that point at them.
class owners
{
public:
    // The pointer returned goes into an object's user_data as it is, so this owners instance has
    // to live as long as the scene whose objects carry it.
    void* vehicle(std::uint32_t id)
    {
        physics_owner_record& record = m_vehicles.emplace_back();
        record.kind = physics_owner_record::kind_vehicle_body;
        record.vehicle_id = id;
        return &record;
    }
    // The record's seat is the address of one of this object's two pointer members, not a seat. A
    // character counts as seated when the pointer found there is non-null, so the owners instance
    // must also stay where it is in memory.
    void* character(bool seated)
    {
        physics_character_owner& record = m_characters.emplace_back();
        record.kind = physics_character_owner::kind_character;
        record.seat = seated ? &m_some_seat : &m_no_seat;
        return &record;
    }
    // 77 matches no own id that the tests use together with these records (0 or 7), so when such
    // an object is excluded, its kind is the cause and not its vehicle.
    void* kind(std::int32_t kind)
    {
        physics_owner_record& record = m_vehicles.emplace_back();
        record.kind = kind;
        record.vehicle_id = 77;
        return &record;
    }

private:
    // Deques, because emplace_back on a deque leaves references to earlier elements valid. A
    // vector could move records whose addresses were already handed out as user_data.
    std::deque<physics_owner_record> m_vehicles;
    std::deque<physics_character_owner> m_characters;
    // Any non-null seat pointer marks a seated character.
    c_scene_vehicle_component_seat* m_some_seat =
        reinterpret_cast<c_scene_vehicle_component_seat*>(&m_vehicles);
    c_scene_vehicle_component_seat* m_no_seat = nullptr;
};

// The box is created first and its signature and owner are set on the returned object. The tests
// run scene.execute_events() after this and before they gather from the registry's lists. `half`
// holds half extents, so the default is a cube of 1 m.
vx_physics_scene_object_box* add_box(vx_physics_scene& scene, const vx_vec3d& at, float signature,
                                     void* owner, const vx_vec3& half = {0.5f, 0.5f, 0.5f})
{
    vx_physics_scene_object_box* box = scene.create_box(at, half, 0.0f, 1, -1, false, false);
    box->radar_signature = signature;
    box->user_data.store(owner);
    return box;
}

TEST(sensor_contacts, gathering_keeps_what_is_inside_in_range_and_not_excluded)
{
    struct gather_case
    {
        const char* name;
        vx_vec3d position;
        float signature;
        // 0 no owner, 1 vehicle `id`, 2 standing, 3 seated character, else that kind.
        std::int32_t owner;
        std::uint32_t id;
        std::uint32_t own_id;
        // Expected from the ranged gathering, which applies the range of 50 and passes over more
        // owner kinds than the plain one.
        bool ranged;
        // Expected from the plain gathering, which takes no range: the object 50.001 m away is
        // lost to the ranged gathering and still found here.
        bool plain;
    };
    // Sensor at (0, 0, 5); the volume is 0 < z < 100, |x| < 50, y > -50; range 50.
    const std::vector<gather_case> cases = {
        {"inside, in range", {0.0, 0.0, 15.0}, 1000.0f, 0, 0, 1, true, true},
        {"on a plane is outside", {50.0, 0.0, 15.0}, 1000.0f, 0, 0, 1, false, false},
        {"exactly at the range", {0.0, 0.0, 55.0}, 1000.0f, 0, 0, 1, true, true},
        {"just beyond the range", {0.0, 0.0, 55.001}, 1000.0f, 0, 0, 1, false, true},
        {"no signature", {0.0, 0.0, 15.0}, 0.0f, 0, 0, 1, false, false},
        {"too weak", {0.0, 0.0, 45.0}, 10.0f, 0, 0, 1, false, false},
        {"own vehicle", {0.0, 0.0, 15.0}, 1000.0f, 1, 7, 7, false, false},
        {"own id 0 excludes nothing", {0.0, 0.0, 15.0}, 1000.0f, 1, 0, 0, true, true},
        {"another vehicle", {0.0, 0.0, 15.0}, 1000.0f, 1, 8, 7, true, true},
        {"standing character", {0.0, 0.0, 15.0}, 1000.0f, 2, 0, 7, true, true},
        {"seated character", {0.0, 0.0, 15.0}, 1000.0f, 3, 0, 7, false, false},
        {"kind 5", {0.0, 0.0, 15.0}, 1000.0f, 5, 0, 7, false, false},
        {"kind 7: only the radar passes over it", {0.0, 0.0, 15.0}, 1000.0f, 7, 0, 7, false, true},
        {"at the sensor point", {0.0, 0.0, 5.0}, 1000.0f, 0, 0, 1, false, false},
    };
    // A plane is an offset and a normal, and a point is inside while its dot product with the
    // normal exceeds the offset. The plane at -100 with normal -z asks for -z > -100, so z < 100.
    // At x = 50 the fourth plane asks for -50 > -50, which fails: a point on a plane is outside.
    sensor_view_volume volume;
    volume.planes = {sensor_plane{0.0, {0.0f, 0.0f, 1.0f}}, sensor_plane{-100.0, {0.0f, 0.0f, -1.0f}},
                     sensor_plane{-50.0, {1.0f, 0.0f, 0.0f}}, sensor_plane{-50.0, {-1.0f, 0.0f, 0.0f}},
                     sensor_plane{-50.0, {0.0f, 1.0f, 0.0f}}};
    const vx_vec3d sensor{0.0, 0.0, 5.0};
    for (const gather_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owners records;
        vx_physics_scene scene;
        scene.init_world();
        // Codes 0 to 3 belong to this table, so an object whose real kind is 3 cannot be asked for
        // here. The comparison with the reference gatherings below covers that kind.
        void* owner = c.owner == 0   ? nullptr
                      : c.owner == 1 ? records.vehicle(c.id)
                      : c.owner == 2 ? records.character(false)
                      : c.owner == 3 ? records.character(true)
                                     : records.kind(c.owner);
        add_box(scene, c.position, c.signature, owner);
        scene.execute_events();
        vx_ring_array<sensor_radar_contact> ranged;
        vx_ring_array<sensor_contact> plain;
        sensor_gather_contacts_ranged(scene.registry().list<e_physics_list::boxes>(), volume, sensor, 50.0f,
                                      ranged, c.own_id);
        sensor_gather_contacts(scene.registry().list<e_physics_list::boxes>(), volume, sensor, plain,
                               c.own_id);
        // These are ASSERTs because the checks that follow read at(0), which needs a list that is
        // not empty.
        ASSERT_EQ(ranged.size(), c.ranged ? 1u : 0u);
        ASSERT_EQ(plain.size(), c.plain ? 1u : 0u);
        if (c.ranged)
        {
            const double distance = (c.position - sensor).length();
            // For the first case this is 50 / 10000 * 1000 / 10 = 0.5. The "too weak" case has 10
            // at 40 m, which gives 0.00125 here and exactly 0.25 in the plain form. Neither gets
            // past its cutoff (0.025 and 0.25), and the comparison with the cutoff is strict.
            EXPECT_NEAR(ranged.at(0).signal, 50.0 / 10000.0 * c.signature / distance, 1e-6);
            EXPECT_TRUE(std::isfinite(ranged.at(0).signal));
        }
        // The plain signal has no range factor: 1000 at 10 m gives 100. The tolerance is wider
        // than above because the signal is a float and the values are larger.
        if (c.plain)
            EXPECT_NEAR(plain.at(0).signal, c.signature / (c.position - sensor).length(), 1e-3);
    }
}

// A radar definition with its six nodes.
c_component_definition radar_definition(std::int32_t type)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(56, 0);
    builder.file_name("radar_test")
        .logic_node({0, 0, 0}, m::input, t::electric)
        .logic_node({0, 0, 0}, m::input, t::on_off)
        .logic_node({0, 0, 0}, m::output, t::number)
        .logic_node({0, 0, 0}, m::input, t::number)
        .logic_node({0, 0, 0}, m::output, t::composite)
        .logic_node({0, 0, 0}, m::output, t::composite);
    c_component_definition definition = builder.take();
    // Set on the finished definition, after take(). The laser tests use type 2 and the others type
    // 0.
    definition.radar_type = type;
    return definition;
}

// A radar on a body box of vehicle 1 at `rig_at` (+ height), beam ahead along +z (type 0) or +y.
class radar_rig
{
public:
    explicit radar_rig(std::int32_t type = 0, double height = 0.0) : definition(radar_definition(type))
    {
        part.set_definition(&definition);
        // A record that names no mode reads as clockwise, so the mode is set here outright. With a
        // turning beam, targets placed straight ahead would drift out of view as ticks pass.
        part.sweep_mode = radar::e_radar_sweep_mode::static_beam;
        // Binding needs the definition from set_definition. It also derives effective_range and
        // scan_interval from the fields of view, so a test that changes fov_x or fov_y has to call
        // it again.
        part.bind_ports();
        part.register_ports();
        part.on_off_input.value = true;
        scene.init_world();
        // The radar's own body has a signature of 10 and would be a candidate like any other box.
        // It stays out of the results because its owner is vehicle 1, the id that tick() puts in
        // the context.
        body = add_box(scene, rig_at + vx_vec3d(0.0, height, 0.0), 10.0f, records.vehicle(1),
                       {0.125f, 0.125f, 0.125f});
        // Lets the part run although no test wires a battery to its electric node.
        services.settings.infinite_batteries = true;
        services.sea_level = -100.0;
    }
    // A target box of `vehicle` (0: no owner) `ahead` metres along +z, 2 m tall so that it counts.
    vx_physics_scene_object_box* target(double ahead, double across, float signature, std::uint32_t vehicle)
    {
        // 0.2 m wide, so that neighbours 0.3 m apart in the ordering test do not overlap sideways.
        // Vehicle 0 stands for no owner, so a target cannot be given a vehicle record with id 0
        // through this helper.
        return add_box(scene, rig_at + vx_vec3d(across, 0.0, ahead), signature,
                       vehicle != 0 ? records.vehicle(vehicle) : nullptr, {0.1f, 2.0f, 0.1f});
    }
    void tick()
    {
        scene.execute_events();
        c_vehicle_tick_context context = services.context(&scene, body);
        // Must equal the id of the body's owner record, since own-vehicle exclusion, line of sight
        // and the detection reports depend on it.
        context.vehicle_id = 1;
        part.simulate_tick(context);
        part.post_tick(context);
    }
    // Ticks until the next scan has run.
    void scan()
    {
        // Makes a scan due whatever interval the fields of view gave, so a test does not have to
        // count ticks first.
        part.interval_counter = part.scan_interval;
        tick();
    }
    // Objects in the order the radar lists them, so comparing the vectors checks order and number
    // together. A point return has no object and shows up as nullptr.
    [[nodiscard]] std::vector<const vx_physics_scene_object*> seen() const
    {
        std::vector<const vx_physics_scene_object*> objects;
        for (const sensor_radar_contact& target : part.targets)
            objects.push_back(target.object);
        return objects;
    }

    // Declaration order matters: members are destroyed in reverse, so the scene and its objects go
    // before the owner records they point at, and the part goes before the definition it was
    // given.
    owners records;
    c_component_definition definition;
    radar part;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body = nullptr;
    recording_vehicle_services services;
};

TEST(radar_component, fov_sets_the_range_and_the_scan_interval)
{
    struct fov_case
    {
        const char* name;
        float fov_x;
        float fov_y;
        float range;
        std::uint32_t interval;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The ranges fit 8 / (fov_x * fov_y): 8 / 0.0004 = 20000, 8 / 0.001 = 8000, 8 / 0.0625 = 128.
    // The intervals fit range / 2000 rounded up: 5000 gives 2.5 and so 3, and 128 still gives 1. A
    // zero or NaN field would make the range infinite or NaN, so it reads as 0.02.
    const std::vector<fov_case> cases = {
        {"default", 0.02f, 0.02f, 20000.0f, 10},
        {"doubled", 0.04f, 0.04f, 5000.0f, 3},
        {"narrow and wide", 0.01f, 0.1f, 8000.0f, 4},
        {"widest", 0.25f, 0.25f, 128.0f, 1},
        {"zero reads the default", 0.0f, 0.02f, 20000.0f, 10},
        {"not finite reads the default", nan, 0.02f, 20000.0f, 10},
    };
    for (const fov_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        radar_rig rig;
        rig.part.fov_x = c.fov_x;
        rig.part.fov_y = c.fov_y;
        // The rig's constructor already bound the part at its starting fields of view. Without
        // this second call the range and interval would still be those.
        rig.part.bind_ports();
        EXPECT_NEAR(rig.part.effective_range, c.range, c.range * 1e-5f);
        EXPECT_EQ(rig.part.scan_interval, c.interval);
    }
    // The panel's "FOV X" slider edits fov_y and "FOV Y" fov_x; the detector shows only "Infrared".
    radar_rig panel;
    // Joining the rows into one string lets a single comparison catch a missing, extra, swapped or
    // reordered FOV row.
    std::string fov_rows;
    for (const logic_gate_panel_row& row : panel.part.panel_rows())
        if (std::string(row.label).starts_with("FOV"))
            fov_rows += std::string(row.label) + "=" + row.field + ";";
    EXPECT_EQ(fov_rows, "FOV X=m_fov_y;FOV Y=m_fov_x;");
    radar_rig detector(2);
    ASSERT_EQ(detector.part.panel_rows().size(), 1u);
    EXPECT_EQ(std::string(detector.part.panel_rows()[0].field), "is_infrared");
    // Scans come every scan_interval ticks: the counter returns to 0 on the tenth.
    radar_rig rig;
    // At the starting fields of view the interval is 10, so nine ticks leave the counter at 9
    // without a scan.
    for (int i = 0; i < 9; ++i)
        rig.tick();
    EXPECT_EQ(rig.part.interval_counter, 9u);
    rig.tick();
    EXPECT_EQ(rig.part.interval_counter, 0u);
}

TEST(radar_component, sweep_modes_turn_the_beam)
{
    radar_rig rig;
    rig.part.sweep_mode = radar::e_radar_sweep_mode::sweep;
    // The limit is given in turns: 0.25 is a quarter turn, pi / 2 radians, while sweep_angle is in
    // radians.
    rig.part.sweep_limit.construct_from_value(0.25f);
    float highest = 0.0f;
    float lowest = 0.0f;
    // Long enough to reach both ends: at 0.05 rad a tick, a quarter turn of 1.571 rad takes 32
    // ticks, and the swing back to the other side 64 more.
    for (int i = 0; i < 200; ++i)
    {
        rig.tick();
        highest = std::max(highest, rig.part.sweep_angle);
        lowest = std::min(lowest, rig.part.sweep_angle);
    }
    // It turns back on the first tick past a quarter turn either way.
    EXPECT_GT(highest, pi / 2.0);
    // The angle is compared with the limit after the step, so it may pass the limit by up to one
    // step of 0.05 rad. The last term allows for float rounding.
    EXPECT_LE(highest, pi / 2.0 + 0.05 + 1e-5);
    EXPECT_LT(lowest, -pi / 2.0);
    EXPECT_GE(lowest, -pi / 2.0 - 0.05 - 1e-5);
    // The output port carries turns: an angle of pi / 2 shows as 0.25.
    EXPECT_NEAR(rig.part.sweep_output.value, rig.part.sweep_angle / (2.0 * pi), 1e-6);

    radar_rig clockwise;
    clockwise.part.sweep_mode = radar::e_radar_sweep_mode::clockwise;
    // Speed 0.5 turns the beam 0.025 rad a tick, so ten ticks give 0.25 rad.
    clockwise.part.sweep_speed.construct_from_value(0.5f);
    for (int i = 0; i < 10; ++i)
        clockwise.tick();
    EXPECT_NEAR(clockwise.part.sweep_angle, 0.25f, 1e-5f);
    // Switched off, it stands still and reports nothing, the angle still shown.
    clockwise.part.on_off_input.value = false;
    clockwise.tick();
    EXPECT_NEAR(clockwise.part.sweep_angle, 0.25f, 1e-5f);
    EXPECT_NEAR(clockwise.part.sweep_output.value, 0.25f / (2.0 * pi), 1e-6);
}

TEST(radar_component, returns_are_ordered_placed_and_hidden)
{
    struct scan_case
    {
        const char* name;
        // ahead, across, signature, vehicle of each target in creation order.
        std::vector<std::array<double, 4>> targets;
        // (ahead, vehicle) of signature-0 blockers straight ahead; vehicle 0 has no owner.
        std::vector<std::array<double, 2>> blockers;
        // Indices of the targets reported, in order.
        std::vector<int> seen;
    };
    // Nine spread across the beam, each weaker and farther than the one before.
    std::vector<std::array<double, 4>> nine;
    // Target i stands 20 + i metres ahead with signature 100 - i, so strength falls strictly with
    // the index and the expected order is the order of creation. Number 4 lies exactly on the
    // beam's axis, where the blocker goes.
    for (int i = 0; i < 9; ++i)
        nine.push_back({20.0 + i, -1.2 + 0.3 * i, 100.0 - i, 10.0 + i});
    std::vector<std::array<double, 4>> equal;
    for (int i = 0; i < 6; ++i)
    {
        const double across = -1.0 + 0.4 * i;
        // The distance ahead is chosen so that ahead² + across² = 400. All six are then 20 m away
        // with the same signature, and just a sort that keeps ties in place gives the order of
        // creation.
        equal.push_back({std::sqrt(400.0 - across * across), across, 100.0, 10.0 + i});
    }
    // There are eight places. With nine visible targets the weakest is left out. When the slab
    // hides number 4, number 8 moves up into the freed place, which shows that line of sight is
    // settled before places are filled. A body blocks unless it belongs to the target's vehicle or
    // the radar's.
    const std::vector<scan_case> cases = {
        {"equal strengths keep their order", equal, {}, {0, 1, 2, 3, 4, 5}},
        {"the ninth is never reported", nine, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"hidden returns take no place", nine, {{10.0, 0.0}}, {0, 1, 2, 3, 5, 6, 7, 8}},
        {"behind its own vehicle's body: seen", {{30.0, 0.0, 50.0, 5.0}}, {{15.0, 5.0}}, {0}},
        {"behind the radar's vehicle: seen", {{30.0, 0.0, 50.0, 5.0}}, {{15.0, 1.0}}, {0}},
        {"behind a third vehicle: hidden", {{30.0, 0.0, 50.0, 5.0}}, {{15.0, 6.0}}, {}},
        {"behind an ownerless object: hidden", {{30.0, 0.0, 50.0, 5.0}}, {{15.0, 0.0}}, {}},
    };
    for (const scan_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        radar_rig rig;
        std::vector<const vx_physics_scene_object*> made;
        for (const auto& t : c.targets)
            made.push_back(
                rig.target(t[0], t[1], static_cast<float>(t[2]), static_cast<std::uint32_t>(t[3])));
        for (const auto& b : c.blockers)
        {
            // A slab across the line to the middle target only.
            void* owner = b[1] != 0.0 ? rig.records.vehicle(static_cast<std::uint32_t>(b[1])) : nullptr;
            // At 10 m the line to target 3 (0.3 m across at 23 m) passes 0.13 m from the axis,
            // clear of the slab's 0.05 m half width, so only target 4 is hidden. A signature of 0
            // keeps the slab itself out of the returns.
            add_box(rig.scene, rig_at + vx_vec3d(0.0, 0.0, b[0]), 0.0f, owner, {0.05f, 0.5f, 0.05f});
        }
        rig.scan();
        std::vector<const vx_physics_scene_object*> expected;
        for (int i : c.seen)
            expected.push_back(made[static_cast<std::size_t>(i)]);
        EXPECT_EQ(rig.seen(), expected);
        // The ray count has to stay within its cap in the cases with hidden targets too, where
        // further candidates must be tried to fill the places.
        EXPECT_LE(rig.part.last_scan_rays, radar::max_rays);
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_TRUE(rig.part.target_output.value.get_bool(static_cast<std::uint32_t>(i)));
            // Each target takes four channels, the first of them the distance. The output is
            // checked to within 2 percent of the listed distance, not for equality.
            const float distance = rig.part.target_output.value.channels[4 * i];
            EXPECT_TRUE(std::isfinite(distance));
            EXPECT_NEAR(distance, rig.part.targets.at(static_cast<std::uint32_t>(i)).distance,
                        0.02f * distance);
        }
        // The flag after the last reported target must be off. With eight reported this is flag 8,
        // the first one beyond the places.
        EXPECT_FALSE(rig.part.target_output.value.get_bool(static_cast<std::uint32_t>(expected.size())));
        // Every vehicle reported is told, once per radar scan; the radar's own never.
        for (std::uint32_t id : rig.services.radar_detections)
            EXPECT_NE(id, 1u);
        // Holds because every target in a case belongs to a different vehicle, so one report is
        // due for each listed target and none for a hidden one.
        EXPECT_EQ(rig.services.radar_detections.size(), expected.size());
    }
}

TEST(radar_component, point_returns_count_from_three_metres_down)
{
    struct point_case
    {
        const char* name;
        double height;
        bool seen;
    };
    const std::vector<point_case> cases = {
        {"-4 m never counts", -4.0, false},
        {"-3 m counts", -3.0, true},
    };
    for (const point_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rig sits at -3.5 m, midway between the two heights, so both points are 0.5 m off the
        // axis at 100 m. The beam sees them alike and the height decides.
        radar_rig rig(0, -3.5);
        rig.services.radar_points.push_back({rig_at + vx_vec3d(0.0, c.height, 100.0), 1.0f});
        rig.scan();
        ASSERT_EQ(rig.part.targets.size(), c.seen ? 1u : 0u);
        if (c.seen)
        {
            EXPECT_EQ(rig.part.targets.at(0).object, nullptr);
            EXPECT_NEAR(rig.part.targets.at(0).distance, 100.0, 0.01);
            // A point return has no object and so no owning vehicle that could be told.
            EXPECT_TRUE(rig.services.radar_detections.empty());
        }
    }
}

TEST(radar_component, steering_follows_the_strongest_target)
{
    radar_rig rig;
    // 8 / (0.05 * 0.05) gives a range of 3200 m, well past the target at 100 m, and a scan
    // interval of 2, which the age check at the end of this test relies on.
    rig.part.fov_x = 0.05f;
    rig.part.fov_y = 0.05f;
    rig.part.bind_ports();
    vx_physics_scene_object_box* target = rig.target(100.0, 0.0, 5000.0f, 5);
    rig.scan();
    ASSERT_EQ(rig.part.targets.size(), 1u);
    EXPECT_NEAR(rig.part.targets.at(0).azimuth, 0.0f, 1e-5f);
    EXPECT_EQ(rig.part.steering_output.value.channels[0], 0.0f);
    // The target moves to the side: the azimuth changes sign with the side and steering follows.
    vx_mat4d moved = target->get_transform();
    moved.set_translation(rig_at + vx_vec3d(5.0, 0.0, 100.0));
    // The move goes through the scene. The tick inside scan() runs execute_events before the part
    // looks at the target again.
    rig.scene.set_transform(target, moved);
    rig.scan();
    ASSERT_EQ(rig.part.targets.size(), 1u);
    const float azimuth = rig.part.targets.at(0).azimuth;
    // Azimuth is in turns: atan(5 / 100) = 0.04996 rad, or about 0.00795 turns. The absolute value
    // leaves the sign convention open, and the check after it only asks steering to share the
    // sign.
    EXPECT_NEAR(std::fabs(azimuth), std::atan(0.05) / (2.0 * pi), 1e-4);
    const float steering = rig.part.steering_output.value.channels[0];
    EXPECT_NE(steering, 0.0f);
    EXPECT_EQ(steering > 0.0f, azimuth > 0.0f);
    EXPECT_LE(std::fabs(steering), 1.0f);
    // Ages grow between scans.
    rig.tick();
    // Channel 3 is the first target's age in ticks. This tick falls between two scans because the
    // interval here is 2. At an interval of 1 the tick would scan again and the age would not
    // grow.
    EXPECT_EQ(rig.part.target_output.value.channels[3], 1.0f);
}

// The two cone cases bracket the edge: 80 m across at 50 m ahead is atan(1.6) = 58.0 degrees off
// the axis and still seen, 100 m across is atan(2) = 63.4 degrees and not.
TEST(radar_component, laser_detector_lists_spots_of_its_channel)
{
    struct laser_case
    {
        const char* name;
        vx_vec3d offset;
        std::int32_t channel;
        bool infrared;
        bool blocked;
        bool seen;
    };
    // The detector looks along +y; it is set to channel 3, visible light.
    const std::vector<laser_case> cases = {
        {"ahead, right channel", {0.0, 50.0, 0.0}, 3, false, false, true},
        {"wrong channel", {0.0, 50.0, 0.0}, 2, false, false, false},
        {"infrared spot", {0.0, 50.0, 0.0}, 3, true, false, false},
        {"inside the cone's edge", {80.0, 50.0, 0.0}, 3, false, false, true},
        {"outside the cone", {100.0, 50.0, 0.0}, 3, false, false, false},
        {"behind a wall", {0.0, 50.0, 0.0}, 3, false, true, false},
    };
    for (const laser_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        radar_rig rig(2);
        // The channel input is a float and is rounded to the nearest channel: 2.6 selects 3.
        // Cutting it off would select 2 and swap the results of the first two cases.
        rig.part.channel_input.value = 2.6f;
        rig.services.laser_spots.push_back({rig_at + c.offset, c.channel, c.infrared});
        // The slab stands halfway to the spot and has no owner, so it blocks the line of sight.
        // Its signature is 0.
        if (c.blocked)
            add_box(rig.scene, rig_at + vx_vec3d(0.0, 25.0, 0.0), 0.0f, nullptr, {2.0f, 0.5f, 2.0f});
        rig.scan();
        ASSERT_EQ(rig.part.targets.size(), c.seen ? 1u : 0u);
        EXPECT_TRUE(rig.services.radar_detections.empty());
    }
    // The most central spot first.
    radar_rig rig(2);
    rig.part.channel_input.value = 3.0f;
    // Pushed in the reverse of the expected order: this spot is 0.197 rad off the axis and the
    // next 0.02 rad, so a list left in arrival order would fail.
    rig.services.laser_spots.push_back({rig_at + vx_vec3d(10.0, 50.0, 0.0), 3, false});
    rig.services.laser_spots.push_back({rig_at + vx_vec3d(1.0, 50.0, 0.0), 3, false});
    rig.scan();
    ASSERT_EQ(rig.part.targets.size(), 2u);
    EXPECT_NEAR(rig.part.targets.at(0).position.x, rig_at.x + 1.0, 1e-9);
    EXPECT_NEAR(rig.part.targets.at(1).position.x, rig_at.x + 10.0, 1e-9);
}

// A sonar definition with its five nodes.
c_component_definition sonar_definition()
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(57, 0);
    builder.file_name("sonar_test")
        .logic_node({0, 0, 0}, m::input, t::electric)
        .logic_node({0, 0, 0}, m::input, t::on_off)
        .logic_node({0, 0, 0}, m::input, t::on_off)
        .logic_node({0, 0, 0}, m::output, t::composite)
        .logic_node({0, 0, 0}, m::output, t::composite);
    return builder.take();
}

// A powered sonar of vehicle 1 at `rig_at`, 10 m under the sea, facing +z.
class sonar_rig
{
public:
    sonar_rig() : definition(sonar_definition())
    {
        part.set_definition(&definition);
        // The definition has to be set before the ports are bound, as in the radar's rig.
        part.bind_ports();
        part.register_ports();
        part.on_off_input.value = true;
        scene.init_world();
        body = add_box(scene, rig_at, 10.0f, records.vehicle(1));
        services.settings.infinite_batteries = true;
        services.sea_level = 10.0;
    }
    void tick()
    {
        scene.execute_events();
        c_vehicle_tick_context context = services.context(&scene, body);
        // The same id as the body's owner record. The sonar passes over echoes from this vehicle.
        context.vehicle_id = 1;
        part.emit_point(context);
        part.simulate_tick(context);
    }
    // A quiet tick, then the ping tick.
    void ping()
    {
        // A ping starts when the input goes from off to on, hence the quiet tick first. The input
        // stays on afterwards and sends no further ping while held: in the echo test below the box
        // at 100 m is heard on one tick, not on each one after it.
        part.ping_input.value = false;
        tick();
        part.ping_input.value = true;
        tick();
    }
    void noise(const vx_vec3d& offset, float radius)
    {
        services.sonar_noise.push_back({rig_at + offset, radius});
    }

    // Declared before the scene so that the owner records are destroyed after the objects that
    // point at them.
    owners records;
    c_component_definition definition;
    sonar part;
    vx_physics_scene scene;
    vx_physics_scene_object_box* body = nullptr;
    recording_vehicle_services services;
};

TEST(sonar_component, echoes_arrive_with_the_front)
{
    struct echo_case
    {
        const char* name;
        vx_vec3d offset;
        // Ticks after the ping tick on which the echo is a contact (0: the ping tick).
        std::vector<std::uint32_t> arrivals;
    };
    // The front covers 12.33 m a tick, counting the ping tick. Tick t hears what lies between
    // 12.33 * t and 12.33 * (t + 1), so tick 8 covers 98.7 to 111 m and takes in the box at 100 m.
    // The box at -10 m shows that echoes also come from behind.
    const std::vector<echo_case> cases = {
        {"100 m: the eighth tick only", {0.0, 0.0, 100.0}, {8}},
        {"within 12.33 m: the ping tick", {0.0, 0.0, -10.0}, {0}},
        {"a box above the sea gives nothing", {0.0, 2.0, 100.0}, {}},
        {"its own vehicle gives nothing", {0.0, 0.0, 100.0}, {}},
    };
    for (const echo_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sonar_rig rig;
        // The owner is chosen by the case's name: a name containing "own" gives the box to the
        // sonar's vehicle. Renaming a case can therefore change what it tests.
        const bool own = std::string(c.name).find("own") != std::string::npos;
        add_box(rig.scene, rig_at + c.offset, 20.0f, rig.records.vehicle(own ? 1 : 5));
        rig.ping();
        std::vector<std::uint32_t> arrivals;
        // t = 0 looks at the contacts left by the ping tick that ping() already ran, so the loop
        // ticks from t = 1 on. Eleven more ticks take the front to 148 m, past the farthest box.
        // An echo is a contact on its arrival tick and is gone on the next.
        for (std::uint32_t t = 0; t < 12; ++t)
        {
            if (t > 0)
                rig.tick();
            if (rig.part.contacts.size() != 0)
                arrivals.push_back(t);
        }
        EXPECT_EQ(arrivals, c.arrivals);
        // Pinging, it is heard at 235 and hears nothing itself.
        ASSERT_FALSE(rig.services.emitted_noise.empty());
        EXPECT_EQ(rig.services.emitted_noise.at(rig.services.emitted_noise.size() - 1).loudness, 235.0f);
    }
}

TEST(sonar_component, listening_merges_lists_and_passes_over_the_surface)
{
    sonar_rig merged;
    merged.noise({0.0, 0.0, 100.0}, 100.0f);
    merged.noise({5.0, 0.0, 100.0}, 300.0f);
    merged.tick();
    ASSERT_EQ(merged.part.contacts.size(), 1u);
    // The two azimuths are computed with the sonar's own helper from unit directions, so the check
    // needs no assumption about sign or unit. It looks at the fraction of the way between them.
    const double az1 = sensor_azimuth({0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0});
    const double az2 = sensor_azimuth(vx_vec3d{5.0 / std::sqrt(10025.0), 0.0, 100.0 / std::sqrt(10025.0)},
                                      {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0});
    // Placed three quarters of the way toward the stronger.
    EXPECT_NEAR((merged.part.contacts.at(0).azimuth - az1) / (az2 - az1), 0.75, 0.02);
    // Strengths add up when contacts merge: 0.4 * 100 / 100 + 0.4 * 300 / 100 = 1.6. The second
    // point is really 100.12 m away, which the tolerance absorbs. The azimuth is the
    // strength-weighted mean, 300 / 400 = 0.75 of the way.
    EXPECT_NEAR(merged.part.contacts.at(0).strength, 0.4f * 400.0f / 100.0f, 0.01f);

    // Twenty in one direction, across the blocks the merge tests at once, fold into the first; one
    // listed among them elsewhere stays apart.
    sonar_rig crowd;
    // The twenty points lie within 0.19 m at 100 m, under 0.002 rad. The one at a right angle is
    // listed after the sixth, so the merge must skip it and carry on folding the later ones into
    // the first. The strengths are then 20 * 0.2 = 4.0 and 0.24.
    for (int i = 0; i < 20; ++i)
    {
        crowd.noise({0.01 * i, 0.0, 100.0}, 50.0f);
        if (i == 5)
            crowd.noise({100.0, 0.0, 0.0}, 60.0f);
    }
    crowd.tick();
    ASSERT_EQ(crowd.part.contacts.size(), 2u);
    EXPECT_NEAR(crowd.part.contacts.at(0).strength, 20.0f * 0.4f * 50.0f / 100.0f, 1e-3f);
    EXPECT_NEAR(crowd.part.contacts.at(1).strength, 0.4f * 60.0f / 100.0f, 1e-4f);

    struct surface_case
    {
        const char* name;
        double height;
        float radius;
        bool heard;
    };
    // The cutoff for height lies between 0.4 and 0.6. For strength, a radius of 2.5 at 100 m gives
    // 0.4 * 2.5 / 100 = 0.01, which is not listed, and 2.6 gives 0.0104, which is. The limit
    // itself is excluded.
    const std::vector<surface_case> cases = {
        {"0.4 m up counts", 0.4, 100.0f, true},
        {"0.6 m up does not", 0.6, 100.0f, false},
        {"strength 0.01 is never listed", 0.0, 2.5f, false},
        {"just above 0.01 is", 0.0, 2.6f, true},
    };
    for (const surface_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sonar_rig rig;
        // Taking rig_at.y off cancels what noise() adds, so the case's height is a height in the
        // world and not relative to the sonar.
        rig.noise({0.0, c.height - rig_at.y, 100.0}, c.radius);
        rig.tick();
        EXPECT_EQ(rig.part.contacts.size(), c.heard ? 1u : 0u);
    }

    // Seventeen apart: the sixteen strongest are listed, the weakest dropped.
    sonar_rig many;
    // Neighbours are 21 degrees apart, too far to merge. Radii fall from 200 to 184, so the
    // sixteenth strongest has 185 and a strength of 0.74, and the point with 184 is dropped.
    for (int i = 0; i < 17; ++i)
    {
        const double angle = 2.0 * pi * i / 17.0;
        many.noise({100.0 * std::sin(angle), 0.0, 100.0 * std::cos(angle)}, 200.0f - static_cast<float>(i));
    }
    many.tick();
    ASSERT_EQ(many.part.contacts.size(), sonar::max_contacts);
    EXPECT_NEAR(many.part.contacts.at(15).strength, 0.4f * 185.0f / 100.0f, 1e-4f);
    EXPECT_TRUE(many.part.contact_output.value.get_bool(15));
    EXPECT_FALSE(many.part.contact_output.value.get_bool(16));

    // Pinging, the noise around is not heard.
    sonar_rig pinging;
    // At 100 m this would have a strength of 1.2 and be listed by a sonar that is not pinging.
    pinging.noise({0.0, 0.0, 100.0}, 300.0f);
    pinging.ping();
    EXPECT_EQ(pinging.part.contacts.size(), 0u);
}

// Just an object without an owner hides a contact; vehicles and characters let the sound through.
// The box at 98 m reaches from 97 to 99 m, so the line is tested nearly all the way to the source,
// while the one at 103 m starts at 102 m, past the source, and hides nothing.
TEST(sonar_component, a_contact_behind_the_world_is_not_listed)
{
    struct hiding_case
    {
        const char* name;
        // 0 none, 1 an owner-less box, 2 another vehicle's box, 3 a character.
        int blocker;
        vx_vec3d blocker_offset;
        bool listed;
    };
    // The noise is 100 m ahead along +z.
    const std::vector<hiding_case> cases = {
        {"open water", 0, {}, true},
        {"an owner-less box halfway", 1, {0.0, 0.0, 50.0}, false},
        {"an owner-less box just short of it", 1, {0.0, 0.0, 98.0}, false},
        {"another vehicle's box halfway", 2, {0.0, 0.0, 50.0}, true},
        {"a character halfway", 3, {0.0, 0.0, 50.0}, true},
        {"an owner-less box beside the line", 1, {3.0, 0.0, 50.0}, true},
        {"an owner-less box beyond it", 1, {0.0, 0.0, 103.0}, true},
        {"an owner-less box behind the sonar", 1, {0.0, 0.0, -20.0}, true},
    };
    for (const hiding_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sonar_rig rig;
        rig.noise({0.0, 0.0, 100.0}, 100.0f);
        void* owner = c.blocker == 2   ? rig.records.vehicle(2)
                      : c.blocker == 3 ? rig.records.character(false)
                                       : nullptr;
        // The box is 2 m on a side. Placed 3 m beside the line it leaves 2 m of clearance. Its
        // signature is 0.
        if (c.blocker != 0)
            add_box(rig.scene, rig_at + c.blocker_offset, 0.0f, owner, {1.0f, 1.0f, 1.0f});
        rig.tick();
        EXPECT_EQ(rig.part.contacts.size(), c.listed ? 1u : 0u);
        // One contact costs one ray, whether something blocks it or not.
        EXPECT_EQ(rig.part.last_tick_rays, 1u);
    }
}

TEST(sonar_component, a_ping_keeps_the_strongest_echoes_nearest_first)
{
    sonar_rig rig;
    // Four more than the limit, so the selection has to drop some.
    const std::uint32_t count = sonar::max_echoes + 4;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Farther ones stronger, so that the nearest four are the weakest and dropped.
        const double ahead = 20.0 + 0.25 * i;
        // The signature is the distance times a factor that grows with i, so signature over
        // distance is 1 + 0.001 * i. Strength therefore rises with distance, and keeping the
        // strongest drops the first four boxes.
        add_box(rig.scene, rig_at + vx_vec3d(0.0, 0.0, ahead), static_cast<float>(ahead * (1.0 + 0.001 * i)),
                rig.records.vehicle(5));
    }
    rig.ping();
    const std::vector<sonar_echo>& echoes = rig.part.echoes();
    ASSERT_EQ(echoes.size(), sonar::max_echoes);
    // Boxes 0 to 3 are gone, so the nearest echo left is number 4 at 20 + 0.25 * 4 = 21 m. The
    // selection goes by strength, while the kept list is sorted by distance, which lets the front
    // take echoes from it in order.
    EXPECT_GE(echoes.front().distance, 20.0f + 0.25f * 4.0f - 0.01f);
    for (std::size_t i = 1; i < echoes.size(); ++i)
        ASSERT_LE(echoes[i - 1].distance, echoes[i].distance);
    // The arrivals stay within the merge's bound and the rays within theirs.
    for (int t = 0; t < 40; ++t)
    {
        // With boxes 0.25 m apart, a front that moves 12.33 m a tick reaches about 49 echoes at
        // once, more than the contact list shows at a time.
        rig.tick();
        EXPECT_LE(rig.part.last_tick_rays, sonar::max_rays);
        EXPECT_LE(rig.part.contacts.size(), sonar::max_contacts);
    }
}

// The sonar's count of what it hears past the merge's cap, against the count as it was: every
// noise point past the cap whose rounded distance is above 1 m and whose strength is finite. The
// points sit about 1 m away, at the sonar, far off, not finite, with strengths that are not.
TEST(sonar_component, noise_past_the_cap_is_counted_as_the_plain_test_counts_it)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // 0 and -5 still give a finite strength and so count. Infinity and NaN do not. The largest
    // float stays finite because the product is formed in double.
    const float strengths[] = {50.0f,
                               0.0f,
                               -5.0f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        sonar_rig rig;
        c_vehicle_tick_context context = rig.services.context(&rig.scene, rig.body);
        rig.scene.execute_events();
        // The expected count needs the point the sonar listens from, so the mount position is
        // taken before the points are placed around it.
        const vx_vec3d origin = rig.part.mount_transform(context).translation();
        const double scale = static_cast<double>(rig.part.definition_range()) * 0.00002;
        std::mt19937 random(seed);
        const auto uniform = [&random](double low, double high)
        { return std::uniform_real_distribution<double>(low, high)(random); };
        const auto pick = [&random](std::size_t count)
        { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
        std::uint64_t heard = 0;
        std::uint64_t dropped = 0;
        for (int i = 0; i < 1500; ++i)
        {
            const vx_vec3d way{uniform(-1.0, 1.0), uniform(-1.0, 1.0), uniform(-1.0, 1.0)};
            const double length = way.length();
            double reach = 0.0;
            // Picks the distance from the sonar. The first three choices crowd the 1 m limit,
            // where rounding decides, the fourth covers ordinary distances, and the last two draws
            // share the default.
            switch (pick(6))
            {
            case 0:
                reach = 1.0;
                break;
            case 1:
                reach = 1.0 + uniform(-1e-7, 1e-7);
                break;
            case 2:
                reach = uniform(0.0, 2.0);
                break;
            case 3:
                reach = uniform(2.0, 2000.0);
                break;
            default:
                // From e^-5, about 7 mm, to e^20, about 485,000 km, spread evenly over the orders
                // of magnitude.
                reach = std::exp(uniform(-5.0, 20.0));
                break;
            }
            vx_vec3d offset{way.x / length * reach, way.y / length * reach, way.z / length * reach};
            // Every 97th point is exactly 1 m along x, the limit itself. Of every 89th, the even
            // ones are infinitely far and the odd ones NaN. An infinite distance passes the 1 m
            // test and a finite strength divided by it is 0, so that point counts. A NaN distance
            // fails the comparison and does not.
            if (i % 97 == 0)
                offset = {1.0, 0.0, 0.0};
            else if (i % 89 == 0)
                offset = {0.0, i % 2 == 0 ? inf : nan, 0.0};
            const float strength = i < 200 ? 50.0f : strengths[pick(std::size(strengths))];
            const vx_vec3d position = origin + offset;
            rig.services.sonar_noise.push_back({position, strength});
            // Measured again from the stored position instead of using `reach`, because adding the
            // origin rounds. Close to 1 m that rounding can move a point across the limit.
            const double distance = (position - origin).length();
            // The first max_merged points that pass go to the merge, the later ones are dropped. A
            // point that fails the test is in neither count and does not use up a place under the
            // cap.
            if (distance > 1.0 && std::isfinite(strength * scale / distance))
                ++(heard < sonar::max_merged ? heard : dropped);
        }
        rig.tick();
        // Guards against agreement on nothing: the cap must really have been passed by a wide
        // margin.
        ASSERT_GT(dropped, 100u);
        EXPECT_EQ(rig.part.last_tick_dropped(), dropped);
    }
}

// The radar's and the logic sensor's gatherings as they were: every test on each object in turn,
// the signature first. The gatherings turn most objects away on two planes first, before any
// other field of the object is read.
bool reference_excluded(const vx_physics_scene_object& object, std::uint32_t own_vehicle_id, bool ranged)
{
    const void* owner = object.user_data.load();
    if (owner == nullptr)
        return false;
    // Reads the kind through a bare int32 pointer, so every record used as user_data must begin
    // with its kind, whichever record type it is.
    const std::int32_t kind = *static_cast<const std::int32_t*>(owner);
    // Kinds 3 and 5 are left out of both gatherings, 7 and 11 out of the ranged one.
    if (kind == 3 || kind == 5 || (ranged && (kind == 7 || kind == 11)))
        return true;
    // An own id of 0 excludes no vehicle, not even one whose id is 0.
    if (kind == sensor_owner_vehicle_body)
        return own_vehicle_id != 0 &&
               static_cast<const physics_owner_record*>(owner)->vehicle_id == own_vehicle_id;
    return kind == sensor_owner_character && sensor_seated_character(object);
}

// The expected result for the comparison below. It appends in list order and leaves what is
// already in `out`, so two lists can be gathered into one array. Its arithmetic has to keep the
// same order and types as the tested function, because signals are compared bit by bit.
template <typename T>
void reference_gather_ranged(const vx_physics_list<T>& objects, const sensor_view_volume& volume,
                             const vx_vec3d& sensor, float range, vx_ring_array<sensor_radar_contact>& out,
                             std::uint32_t own_vehicle_id)
{
    for (std::uint32_t i = 0; i < objects.size(); ++i)
    {
        const vx_physics_scene_object& object = *objects.at(i);
        const float size = object.radar_signature;
        // Written as a negated comparison so that a NaN signature is turned away together with 0
        // and negative ones.
        if (!(size > 0.0f))
            continue;
        const vx_vec3d position = object.get_transform().translation();
        if (!volume.contains(position))
            continue;
        const vx_vec3d d = position - sensor;
        const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
        // The range is squared in double, and an object exactly at the range stays in.
        if (squared > static_cast<double>(range) * range || reference_excluded(object, own_vehicle_id, true))
            continue;
        const double distance = std::sqrt(squared);
        if (!(distance > 0.0))
            continue;
        // The strength cutoff shortens the reach of small objects: at a range of 100, a signature
        // of 50 gives 0.5 / distance, which exceeds 0.025 only closer than 20 m.
        const double signal = static_cast<double>(range) / 10000.0 * size / distance;
        if (signal > 0.025 && std::isfinite(signal))
        {
            sensor_radar_contact& contact = out.emplace_back();
            // Gives the fields that are not filled in here a defined value.
            contact = {};
            contact.object = &object;
            contact.position = position;
            contact.signal = static_cast<float>(signal);
        }
    }
}

template <typename T>
void reference_gather(const vx_physics_list<T>& objects, const sensor_view_volume& volume,
                      const vx_vec3d& sensor, vx_ring_array<sensor_contact>& out,
                      std::uint32_t own_vehicle_id)
{
    for (std::uint32_t i = 0; i < objects.size(); ++i)
    {
        const vx_physics_scene_object& object = *objects.at(i);
        const float size = object.radar_signature;
        if (!(size > 0.0f))
            continue;
        const vx_vec3d position = object.get_transform().translation();
        if (!volume.contains(position) || reference_excluded(object, own_vehicle_id, false))
            continue;
        const double distance = (position - sensor).length();
        if (!(distance > 0.0))
            continue;
        // With no range to limit it, distance ends the reach: a signature of 50 is kept closer
        // than 200 m. The finite test turns away an infinite signal.
        const double signal = size / distance;
        if (signal > 0.25 && std::isfinite(signal))
            out.push_back(sensor_contact{&object, position, static_cast<float>(signal)});
    }
}

// A beam of five planes from `apex` along `forward`, `a` and `b` its half-angles, as a radar
// makes it.
sensor_view_volume beam_of(const vx_vec3d& apex, const vx_vec3d& forward, const vx_vec3d& across, double a,
                           double b, double range)
{
    // The cross product of forward and across, giving the third axis: forward +z and across +x
    // make +y. Both inputs must be unit vectors at right angles for `a` and `b` to be true
    // half-angles.
    const vx_vec3d axis{forward.y * across.z - forward.z * across.y,
                        forward.z * across.x - forward.x * across.z,
                        forward.x * across.y - forward.y * across.x};
    // Adding n.dot(apex) to the offset makes the test relative to the apex: a point is inside
    // while n.dot(p - apex) exceeds `extra`. The normal is stored in float, the offset in double.
    const auto plane = [&apex](const vx_vec3d& n, double extra)
    {
        return sensor_plane{n.dot(apex) + extra, vx_vec3{static_cast<float>(n.x), static_cast<float>(n.y),
                                                         static_cast<float>(n.z)}};
    };
    const auto mix = [](const vx_vec3d& p, double sp, const vx_vec3d& q, double sq) {
        return vx_vec3d{p.x * sp + q.x * sq, p.y * sp + q.y * sq, p.z * sp + q.z * sq};
    };
    sensor_view_volume volume;
    // For a point at angle t from forward toward across, this normal gives a value proportional to
    // sin(a - t), positive while t is below `a`. The next plane gives sin(a + t) and so bounds the
    // other side. The second pair does the same with `b` along the third axis.
    volume.planes[0] = plane(mix(forward, std::sin(a), across, -std::cos(a)), 0.0);
    volume.planes[1] = plane(mix(forward, std::sin(a), across, std::cos(a)), 0.0);
    volume.planes[2] = plane(mix(forward, std::sin(b), axis, -std::cos(b)), 0.0);
    volume.planes[3] = plane(mix(forward, std::sin(b), axis, std::cos(b)), 0.0);
    // The far end is flat: a point is inside while its distance along forward is below the range.
    // The beam's corners reach farther than that, which is why the ranged gathering also tests the
    // true distance.
    volume.planes[4] = plane({-forward.x, -forward.y, -forward.z}, -range);
    return volume;
}

// Contacts are compared in order, so the same set in another order fails. The ASSERT on the size
// leaves this helper before the loop could read past the shorter list.
void expect_same_contacts(const vx_ring_array<sensor_radar_contact>& got,
                          const vx_ring_array<sensor_radar_contact>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::uint32_t k = 0; k < got.size(); ++k)
    {
        EXPECT_EQ(got.at(k).object, expected.at(k).object) << k;
        // Bytes are compared, not values, so that a difference in the last bit or in the sign of a
        // zero is found.
        EXPECT_EQ(std::memcmp(&got.at(k).position, &expected.at(k).position, sizeof(vx_vec3d)), 0) << k;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.at(k).signal),
                  std::bit_cast<std::uint32_t>(expected.at(k).signal))
            << k;
    }
}

void expect_same_contacts(const vx_ring_array<sensor_contact>& got,
                          const vx_ring_array<sensor_contact>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::uint32_t k = 0; k < got.size(); ++k)
    {
        EXPECT_EQ(got.at(k).object, expected.at(k).object) << k;
        EXPECT_EQ(std::memcmp(&got.at(k).position, &expected.at(k).position, sizeof(vx_vec3d)), 0) << k;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.at(k).signal),
                  std::bit_cast<std::uint32_t>(expected.at(k).signal))
            << k;
    }
}

// Random scenes of boxes and spheres around a sensor (some at the sensor itself, on a grid whose
// points lie on the square volume's planes and at its range), with every owner kind, signatures
// of 0, below 0 and not finite among them, seen through random beams and the square volume.
TEST(sensor_contacts, gatherings_find_what_the_plain_gatherings_find)
{
    const vx_vec3d sensor{rig_at.x, 3.0, 0.0};
    const float signatures[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 50.0f, 1000.0f};
    sensor_view_volume square;
    // The volume of the first test moved to the sensor: x within 50 m of it, z from 0 to 100 m
    // ahead.
    square.planes = {
        sensor_plane{sensor.z, {0.0f, 0.0f, 1.0f}}, sensor_plane{-sensor.z - 100.0, {0.0f, 0.0f, -1.0f}},
        sensor_plane{sensor.x - 50.0, {1.0f, 0.0f, 0.0f}},
        sensor_plane{-sensor.x - 50.0, {-1.0f, 0.0f, 0.0f}}, sensor_plane{-50.0, {0.0f, 1.0f, 0.0f}}};
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const auto uniform = [&random](double low, double high)
        { return std::uniform_real_distribution<double>(low, high)(random); };
        const auto pick = [&random](std::size_t count)
        { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
        owners records;
        vx_physics_scene scene;
        scene.init_world();
        for (int i = 0; i < 600; ++i)
        {
            vx_vec3d at =
                sensor + vx_vec3d{uniform(-300.0, 300.0), uniform(-300.0, 300.0), uniform(-300.0, 300.0)};
            // A fifth of the objects stand on a 25 m grid, where offsets of 50 across or 0 ahead
            // fall exactly on planes, and 100 straight ahead falls exactly on the range of beam 0.
            // The random positions would practically never hit these limits.
            if (i % 5 == 0)
                at = sensor + vx_vec3d{25.0 * static_cast<double>(pick(5)) - 50.0,
                                       25.0 * static_cast<double>(pick(3)) - 50.0,
                                       25.0 * static_cast<double>(pick(5))};
            else if (i % 41 == 0)
                at = sensor;
            // Vehicle 7 is the sensor's own in the runs with own id 7. The ids 0 to 3 include an
            // owner whose id is 0, which has to stay visible when the own id is 0 as well.
            const std::size_t kind = pick(9);
            void* owner = kind == 0   ? nullptr
                          : kind == 1 ? records.vehicle(7)
                          : kind == 2 ? records.vehicle(static_cast<std::uint32_t>(pick(4)))
                          : kind == 3 ? records.character(false)
                          : kind == 4 ? records.character(true)
                                      : records.kind(std::array<std::int32_t, 4>{3, 5, 7, 11}[kind - 5]);
            const float signature =
                i % 3 == 0 ? static_cast<float>(uniform(0.0, 2000.0)) : signatures[pick(6)];
            // A quarter are spheres, so that the gathering is also run on a second list type.
            if (i % 4 == 0)
            {
                vx_physics_scene_object_sphere* sphere = scene.create_sphere(at, 0.5f, 0.0f, 1, -1, false);
                sphere->radar_signature = signature;
                sphere->user_data.store(owner);
            }
            else
                add_box(scene, at, signature, owner);
        }
        scene.execute_events();
        const vx_physics_registry& lists = scene.registry();
        // Seeds 3, 6, 9 and 12 run without an own vehicle, where no vehicle may be excluded.
        const std::uint32_t own = seed % 3 == 0 ? 0u : 7u;
        std::uint32_t found = 0;
        for (int beam = 0; beam < 8; ++beam)
        {
            SCOPED_TRACE(testing::Message() << "beam " << beam);
            const double turn = uniform(0.0, 2.0 * pi);
            const double tilt = uniform(-0.5, 0.5);
            const vx_vec3d forward{std::cos(tilt) * std::sin(turn), std::sin(tilt),
                                   std::cos(tilt) * std::cos(turn)};
            const vx_vec3d across{std::cos(turn), 0.0, -std::sin(turn)};
            const double range = beam == 0 ? 100.0 : uniform(20.0, 600.0);
            // Beam 0 is the square volume with a range of 100, which the grid points are made for.
            // The others are random beams with half-angles from pi * 0.01 to pi * 0.25, about 2 to
            // 45 degrees.
            const sensor_view_volume volume = beam == 0
                                                  ? square
                                                  : beam_of(sensor, forward, across, pi * uniform(0.01, 0.25),
                                                            pi * uniform(0.01, 0.25), range);
            // Narrowed once, so that the tested function and the reference get the very same float
            // and agree about objects at the limit.
            const auto range_seen = static_cast<float>(range);
            vx_ring_array<sensor_radar_contact> ranged;
            vx_ring_array<sensor_radar_contact> ranged_expected;
            // Boxes and then spheres go into the same array, and the reference below follows the
            // same order. The comparison depends on it.
            sensor_gather_contacts_ranged(lists.list<e_physics_list::boxes>(), volume, sensor, range_seen,
                                          ranged, own);
            sensor_gather_contacts_ranged(lists.list<e_physics_list::spheres>(), volume, sensor, range_seen,
                                          ranged, own);
            reference_gather_ranged(lists.list<e_physics_list::boxes>(), volume, sensor, range_seen,
                                    ranged_expected, own);
            reference_gather_ranged(lists.list<e_physics_list::spheres>(), volume, sensor, range_seen,
                                    ranged_expected, own);
            expect_same_contacts(ranged, ranged_expected);
            vx_ring_array<sensor_contact> plain;
            vx_ring_array<sensor_contact> plain_expected;
            sensor_gather_contacts(lists.list<e_physics_list::boxes>(), volume, sensor, plain, own);
            sensor_gather_contacts(lists.list<e_physics_list::spheres>(), volume, sensor, plain, own);
            reference_gather(lists.list<e_physics_list::boxes>(), volume, sensor, plain_expected, own);
            reference_gather(lists.list<e_physics_list::spheres>(), volume, sensor, plain_expected, own);
            expect_same_contacts(plain, plain_expected);
            found += ranged.size() + plain.size();
        }
        // Not an empty comparison: some contacts in every scene.
        EXPECT_GT(found, 40u);
    }
}

// With MV_WRITE_FUZZ_SEEDS set, the component records fuzz target's seed: the class byte (kind
// << 2), the flags, then the record in the wire form the target reads.
void write_fuzz_seed(const char* name, std::uint8_t kind, c_scene_vehicle_component_base& part)
{
    // Ordinary test runs call this too and leave here. Files are written when the variable is set,
    // whatever its value.
    if (std::getenv("MV_WRITE_FUZZ_SEEDS") == nullptr)
        return;
    vx_archive archive(e_archive_mode::binary, true, e_binary_format::wire);
    part.serialise(5u, archive, archive.root());
    vx_array<std::uint8_t> record;
    // A failed ASSERT returns from this helper only, so no file is opened and the calling test
    // carries on, marked as failed.
    ASSERT_TRUE(archive.copy_output(record));
    std::ofstream seed(std::string(MV_SOURCE_DIR) + "/vehicle/components/fuzz/component_records/" + name +
                           ".bin",
                       std::ios::binary);
    // Radar kind 17 gives the byte 68 and sonar kind 18 gives 72. The shift leaves room for kinds
    // up to 63. The stream truncates an older seed of the same name.
    seed.put(static_cast<char>(kind << 2)).put(static_cast<char>(5u));
    seed.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
}

TEST(radar_component, records_round_trip_and_read_safely)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        radar_rig written;
        written.part.fov_x = 0.05f;
        written.part.fov_y = 0.1f;
        written.part.pitch_angle = -0.1f;
        // The trailing zero is deliberate: reading back "0.30" shows that the typed text is stored
        // and not rebuilt from the value.
        written.part.sweep_limit.construct_from_text("0.30");
        written.part.sweep_speed.construct_from_value(0.5f);
        written.part.range_factor = 2.0f;
        written.part.sweep_mode = radar::e_radar_sweep_mode::sweep;
        written.part.is_infrared = true;
        written.part.interval_counter = 4;
        // Far outside one turn, yet it has to come back unchanged: a finite angle is not wrapped
        // or limited on reading.
        written.part.sweep_angle = 123.5f;
        written.part.sweeping_clockwise = true;
        written.part.channel_input.value = 3.0f;
        radar_rig read;
        ASSERT_TRUE(component_test::read_record(
            mode, component_test::write_record(mode, written.part, record_flags), read.part, record_flags));
        EXPECT_EQ(read.part.fov_x, 0.05f);
        EXPECT_EQ(read.part.fov_y, 0.1f);
        EXPECT_EQ(read.part.pitch_angle, -0.1f);
        EXPECT_EQ(std::string(read.part.sweep_limit.text.view()), "0.30");
        EXPECT_EQ(read.part.sweep_limit.value, 0.3f);
        EXPECT_EQ(read.part.sweep_speed.value, 0.5f);
        EXPECT_EQ(read.part.range_factor, 2.0f);
        EXPECT_EQ(read.part.sweep_mode, radar::e_radar_sweep_mode::sweep);
        EXPECT_TRUE(read.part.is_infrared);
        EXPECT_EQ(read.part.interval_counter, 4u);
        EXPECT_EQ(read.part.sweep_angle, 123.5f);
        EXPECT_TRUE(read.part.sweeping_clockwise);
        // Seeds come from the binary pass, and the helper writes the same part again in the wire
        // form.
        if (mode == e_archive_mode::binary)
            write_fuzz_seed("radar", 17, written.part);
    }
    radar_rig plain;
    // The rig sets a static beam, so the mode is put back to the value that a record without the
    // key reads as. Otherwise m_sweep_mode would appear in the text.
    plain.part.sweep_mode = radar::e_radar_sweep_mode::clockwise;
    const std::string text =
        component_test::text_of(component_test::write_record(e_archive_mode::xml, plain.part, record_flags));
    // Fields at their default value are left out of the record, which is why the hostile records
    // below can name a few keys and expect defaults for the others.
    for (const char* key : {"m_pitch_angle", "m_range_factor", "m_sweep_mode", "is_infrared", "m_sweep_angle",
                            "m_interval_counter", "m_sweeping_clockwise"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;

    struct hostile_case
    {
        const char* name;
        const char* record;
        float fov_x;
        float fov_y;
        float pitch;
        radar::e_radar_sweep_mode mode;
    };
    // A field of view outside the accepted range falls back to 0.02 instead of being clamped,
    // while 0.25 itself is kept. A finite pitch is clamped, 0.5 to 0.125, and an infinite one
    // becomes 0. Modes 9 and -1 become clockwise, and 2 is a real mode that must survive.
    const std::vector<hostile_case> cases = {
        {"zero and not finite fov", "<c m_fov_x=\"0\" m_fov_y=\"nan\"/>", 0.02f, 0.02f, 0.0f,
         radar::e_radar_sweep_mode::clockwise},
        {"fov past the panel's range", "<c m_fov_x=\"0.3\" m_fov_y=\"0.005\"/>", 0.02f, 0.02f, 0.0f,
         radar::e_radar_sweep_mode::clockwise},
        {"pitch and mode out of range", "<c m_pitch_angle=\"0.5\" m_sweep_mode=\"9\"/>", 0.02f, 0.02f, 0.125f,
         radar::e_radar_sweep_mode::clockwise},
        {"negative pitch, negative mode", "<c m_pitch_angle=\"-inf\" m_sweep_mode=\"-1\"/>", 0.02f, 0.02f,
         0.0f, radar::e_radar_sweep_mode::clockwise},
        {"the mode kept", "<c m_fov_x=\"0.25\" m_sweep_mode=\"2\"/>", 0.25f, 0.02f, 0.0f,
         radar::e_radar_sweep_mode::anticlockwise},
    };
    for (const hostile_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        radar_rig hostile;
        ASSERT_TRUE(component_test::read_record(e_archive_mode::xml, component_test::bytes_of(c.record),
                                                hostile.part, record_flags));
        EXPECT_EQ(hostile.part.fov_x, c.fov_x);
        EXPECT_EQ(hostile.part.fov_y, c.fov_y);
        EXPECT_EQ(hostile.part.pitch_angle, c.pitch);
        EXPECT_EQ(hostile.part.sweep_mode, c.mode);
        // The range and the interval are derived from what was read, so binding after the read
        // shows that no record leads to an infinite range or an interval of 0.
        hostile.part.bind_ports();
        EXPECT_TRUE(std::isfinite(hostile.part.effective_range));
        EXPECT_GE(hostile.part.scan_interval, 1u);
        EXPECT_LE(hostile.part.scan_interval, radar::max_scan_interval);
    }
    radar_rig angles;
    // The sweep limit is a child element with its own value attribute, so its number is read apart
    // from the plain attributes and needs its own check.
    ASSERT_TRUE(component_test::read_record(
        e_archive_mode::xml,
        component_test::bytes_of("<c m_sweep_angle=\"inf\"><m_sweep_limit value=\"nan\"/></c>"), angles.part,
        record_flags));
    EXPECT_EQ(angles.part.sweep_angle, 0.0f);
    EXPECT_TRUE(std::isfinite(angles.part.sweep_limit.value));
}

TEST(sonar_component, record_keeps_the_ports_only)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        sonar_rig written;
        written.part.ping_input.value = true;
        written.part.contact_output.value.set_bool(0, true);
        written.part.contact_output.value.channels[1] = 0.125f;
        // Ping progress is not part of the record: 40 is written into the part and the sonar that
        // reads the record still has 0, so a loaded sonar has no ping under way.
        written.part.ticks_since_ping = 40;
        sonar_rig read;
        ASSERT_TRUE(component_test::read_record(
            mode, component_test::write_record(mode, written.part, record_flags), read.part, record_flags));
        // The ping input comes back on, because port values are stored, inputs as well as the
        // composite output's flags and channels.
        EXPECT_TRUE(read.part.ping_input.value);
        EXPECT_TRUE(read.part.contact_output.value.get_bool(0));
        EXPECT_EQ(read.part.contact_output.value.channels[1], 0.125f);
        EXPECT_EQ(read.part.ticks_since_ping, 0u);
        if (mode == e_archive_mode::binary)
            write_fuzz_seed("sonar", 18, written.part);
    }
}

} // namespace radar_sonar_test
} // namespace
