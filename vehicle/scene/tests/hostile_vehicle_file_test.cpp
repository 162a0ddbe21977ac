// Vehicle files, state files and snapshots written against the format to hurt the server: each is
// built here from a few lines, loaded as the "vehicle_save" worker loads a file, and must be either
// refused or loaded within its bounds; a healthy vehicle loaded beside them stays as it was.

#include "engine/core/vx_log_output.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/file/vehicle_state.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace
{

// Joins all logged text in one string and adds no separators, so a newline appears only where the
// logged line brings its own. shape_beyond_double_range relies on that for its exact comparison.
class hostile_log final : public vx_log_output
{
public:
    void write(const char* line) override { text += line; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string text;
};

// `attributes` directly follows the closing quote of unique_id, so a non-empty value must start
// with a space. `inside` becomes further children of the body after its components. The id is
// fixed, so several bodies made here for one vehicle share id 1.
std::string one_block_body(const std::string& attributes, const std::string& inside = "")
{
    return "<body unique_id=\"1\"" + attributes +
           "><components><c d=\"01_block\"><o><vp/></o></c></components>" + inside + "</body>";
}

std::string vehicle_text(const std::string& bodies)
{
    return R"(<vehicle data_version="3" bodies_id="1"><bodies>)" + bodies + "</bodies></vehicle>";
}

const std::string healthy_text = vehicle_text(one_block_body(""));

// The body build makes this many empty rooms of one cubic metre instead of its own rebuild.
std::uint32_t g_rooms = 0;

// The signature has no place for a room count, so it comes through g_rooms. Existing rooms are
// dropped first, so a repeated build ends with the same number instead of adding to it.
void make_rooms(c_scene_vehicle_body& body, c_vehicle_block_shape_set&)
{
    body.compartments.compartments.destroy();
    for (std::uint32_t i = 0; i < g_rooms; ++i)
    {
        // With volume 1 a room's fill fraction equals its fluid volume, which lets
        // room_lattice_state_read set both to the same number.
        body.compartments.compartments.push_back(vx_make_owned<c_vehicle_compartment>())->volume = 1.0f;
    }
}

// Loads with `rooms` rooms per body (the rebuild override lasts for the load only).
void load_with_rooms(c_scene_vehicle& vehicle, const std::string& text, std::uint32_t rooms,
                     vx_log_output* log)
{
    // The count must be set before the load, because the build reads it while the load runs.
    g_rooms = rooms;
    set_vehicle_compartment_rebuild(&make_rooms);
    fixture_vehicles::load_text(vehicle, text, log);
    // The override is global. Left set, it would also give rooms to vehicles loaded by later
    // cases, so the parameterised test checks after each case that it is null again.
    set_vehicle_compartment_rebuild(nullptr);
}

// The XML state text read into the vehicle (physics and run-time state, as a state file is read).
bool hostile_read_state_text(c_scene_vehicle& vehicle, const std::string& text)
{
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return false;
    return serialise_vehicle_state(vehicle, {&fixture_vehicles::definitions(), nullptr, 6}, archive,
                                   archive.root());
}

// Built from pointer and length, so a zero byte does not cut the text short in searches and
// comparisons.
std::string hostile_text_of(const vx_array<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

enum class e_outcome
{
    refused,
    loaded,
};

struct hostile_case
{
    const char* name;
    e_outcome outcome;
    // Loads the hostile input, checks what it must have left, and gives the outcome.
    std::function<e_outcome(hostile_log&)> run;
};

// GoogleTest finds this function through the argument's type, so it must stay in the namespace of
// hostile_case. It makes a failing case print its name and expected outcome.
void PrintTo(const hostile_case& c, std::ostream* out)
{
    *out << c.name << (c.outcome == e_outcome::refused ? " (refused)" : " (loaded)");
}

// Reads the load flag only. In cases that read a state text after a good load, the outcome speaks
// for the load, and their own expectations check the reading.
e_outcome outcome_of(const c_scene_vehicle& vehicle)
{
    return vehicle.load_failed ? e_outcome::refused : e_outcome::loaded;
}

// Twenty bodies each claiming 32,768 compartment fire maps and holding one.
e_outcome fire_map_count_without_maps(hostile_log& log)
{
    std::string bodies;
    // Together the bodies claim 20 x 32,768 = 655,360 maps while the text holds 20. The reader
    // must make as many as are present, not as many as are claimed.
    for (int i = 0; i < 20; ++i)
        bodies += one_block_body(
            "", R"(<compartment_fires size="32768"><f><f count="0"/></f></compartment_fires>)");
    const std::string text = vehicle_text(bodies);
    // The record as read, before any build fits the maps to the compartments.
    c_scene_vehicle read{vx_mat4d()};
    vx_archive archive(e_archive_mode::xml, false);
    EXPECT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    serialise_child_vehicle({&fixture_vehicles::definitions(), nullptr, 5}, archive, archive.root(), read,
                            &log);
    EXPECT_EQ(read.bodies.size(), 20u);
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : read.bodies)
        EXPECT_EQ(body->fires.compartment_maps.size(), 1u);
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, text, &log);
    return outcome_of(vehicle);
}

// 30,000 rooms with water: the state text written and read back whole.
e_outcome room_lattice_state_read(hostile_log& log)
{
    constexpr std::uint32_t rooms = 30000;
    c_scene_vehicle written{vx_mat4d()};
    load_with_rooms(written, healthy_text, rooms, &log);
    EXPECT_FALSE(written.load_failed);
    for (std::uint32_t i = 0; i < rooms; ++i)
    {
        c_vehicle_compartment& room = *written.bodies.at(0)->compartments.compartments.at(i);
        // The pattern repeats every 100 rooms: room 12,345 gets 45 / 100 = 0.45. Values shifted by
        // one room on reading would not match.
        room.fill = static_cast<float>(i % 100) / 100.0f;
        room.contents.vol(e_fluid_type::sea_water) = room.fill;
    }
    vx_array<std::uint8_t> state;
    EXPECT_TRUE(written.write_state_text(&fixture_vehicles::definitions(), state));

    c_scene_vehicle vehicle{vx_mat4d()};
    // The reading vehicle is given the same number of rooms first, so each room in the state text
    // has one to go into.
    load_with_rooms(vehicle, healthy_text, rooms, &log);
    EXPECT_TRUE(hostile_read_state_text(vehicle, hostile_text_of(state)));
    const c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    // The last room, 29,999, must read 0.99, which shows that reading did not stop early.
    for (const std::uint32_t i : {0u, 1u, 99u, 12345u, rooms - 1})
    {
        EXPECT_FLOAT_EQ(body.compartments.compartments.at(i)->fill, static_cast<float>(i % 100) / 100.0f)
            << i;
        EXPECT_FLOAT_EQ(body.compartments.compartments.at(i)->contents.vol(e_fluid_type::sea_water),
                        static_cast<float>(i % 100) / 100.0f)
            << i;
    }
    return outcome_of(vehicle);
}

e_outcome file_transform(const std::string& matrix_attributes, hostile_log& log)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(
        vehicle, vehicle_text(one_block_body("", "<local_transform " + matrix_attributes + "/>")), &log);
    return outcome_of(vehicle);
}

// The file is healthy here; the bad number reaches the vehicle through its constructor, so a
// refusal must come from checking that transform at load.
e_outcome vehicle_transform(double value, hostile_log& log)
{
    vx_mat4d transform;
    transform.set_translation({value, 0.0, 0.0});
    c_scene_vehicle vehicle{transform};
    fixture_vehicles::load_text(vehicle, healthy_text, &log);
    return outcome_of(vehicle);
}

// Finite, invertible transforms whose product with the body's centre of mass passes the double
// range: the vehicle is refused at load with one line, not attached without its body.
e_outcome shape_beyond_double_range(hostile_log& log)
{
    vx_mat4d transform;
    // The largest double is about 1.8e308, so a scale of 1e307 is finite but overflows once
    // multiplied by a coordinate above about 18. That is why the block below sits at voxel x = 200
    // and not at the origin.
    for (int axis = 0; axis < 3; ++axis)
        transform.at(axis, axis) = 1e307;
    c_scene_vehicle vehicle{transform};
    fixture_vehicles::load_text(
        vehicle,
        vehicle_text(R"(<body unique_id="1"><components><c d="01_block"><o><vp x="200"/></o>)"
                     R"(</c></components></body>)"),
        &log);
    // The whole log is compared, so a second line or a repeated error fails the case too.
    EXPECT_EQ(log.text, "[ERROR] Vehicle 0 cannot be loaded: a body's physics shape is not finite\n");
    return outcome_of(vehicle);
}

// A state file whose vehicle and body transforms are unusable: the last good ones stay.
e_outcome state_file_transform(const std::string& matrix_attributes, hostile_log& log)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, healthy_text, &log);
    vx_mat4d good;
    // Neither transform is the identity, so a reader that reset a bad one to the identity would be
    // noticed.
    good.set_translation({5.0, 6.0, 7.0});
    vehicle.transform = good;
    vehicle.bodies.at(0)->local_transform.set_translation({1.0f, 2.0f, 3.0f});
    const vx_mat4 good_local = vehicle.bodies.at(0)->local_transform;
    // The read must succeed: an unusable transform is passed over and does not fail the state
    // file. The vehicle and its body 0, element b_0, get the same bad attributes.
    EXPECT_TRUE(hostile_read_state_text(vehicle, "<vehicle_state><transform " + matrix_attributes +
                                                     "/><b_0><local_transform " + matrix_attributes +
                                                     "/></b_0></vehicle_state>"));
    EXPECT_FALSE(vehicle.transform.differs(good));
    EXPECT_FALSE(vehicle.bodies.at(0)->local_transform.differs(good_local));
    // Nothing non-finite is written back.
    vx_array<std::uint8_t> state;
    EXPECT_TRUE(vehicle.write_state_text(&fixture_vehicles::definitions(), state));
    // The search covers element names as well as numbers, so a state element with "nan" or "inf"
    // in its name would fail these checks.
    EXPECT_EQ(hostile_text_of(state).find("nan"), std::string::npos);
    EXPECT_EQ(hostile_text_of(state).find("inf"), std::string::npos);
    return outcome_of(vehicle);
}

// The id is about 1e20, while the largest unsigned 64-bit integer is about 1.8e19, so no integer
// of that width can hold it.
e_outcome oversized_integer(hostile_log& log)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(
        vehicle,
        R"(<vehicle data_version="3" bodies_id="1"><bodies><body unique_id="99999999999999999999"><components>)"
        R"(<c d="01_block"><o><vp/></o></c></components></body></bodies></vehicle>)",
        &log);
    return outcome_of(vehicle);
}

// A body with one room more than the fire maps a snapshot carries is refused at load; at the cap
// its snapshot reads back.
e_outcome rooms_over_fire_map_cap(hostile_log& log)
{
    c_scene_vehicle at_cap{vx_mat4d()};
    // Exactly at the limit the load, the snapshot writer and the reader must all accept the
    // vehicle. A stricter bound in one of them fails here.
    load_with_rooms(at_cap, healthy_text, vehicle_fire_map_limit, &log);
    EXPECT_FALSE(at_cap.load_failed);
    vx_array<std::uint8_t> snapshot;
    EXPECT_TRUE(
        at_cap.write_binary_snapshot(&fixture_vehicles::definitions(), snapshot, e_binary_format::snapshot));
    c_scene_vehicle copy{vx_mat4d()};
    EXPECT_TRUE(copy.read_binary_snapshot(&fixture_vehicles::definitions(),
                                          std::span<const std::uint8_t>(snapshot.data(), snapshot.size()),
                                          e_binary_format::snapshot));

    c_scene_vehicle vehicle{vx_mat4d()};
    // One room more must already stop the load. The message is checked as well, so that a refusal
    // for another reason does not count.
    load_with_rooms(vehicle, healthy_text, vehicle_fire_map_limit + 1, &log);
    EXPECT_NE(log.text.find("more compartments than its fire state holds"), std::string::npos);
    return outcome_of(vehicle);
}

// Fire maps past the cap are never written into a snapshot the reader would refuse.
e_outcome snapshot_over_fire_map_cap(hostile_log& log)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, healthy_text, &log);
    // The maps are resized after the load, because a load with this many rooms would be refused.
    // This leaves the snapshot writer's own check as the one being tested.
    vehicle.bodies.at(0)->fires.resize_compartments(vehicle_fire_map_limit + 1);
    vx_array<std::uint8_t> snapshot;
    vx_string reason;
    EXPECT_FALSE(vehicle.write_binary_snapshot(&fixture_vehicles::definitions(), snapshot,
                                               e_binary_format::snapshot, &reason));
    EXPECT_FALSE(reason.view().empty());
    // A fixed result, since load_failed describes the load and not the writer's refusal, which the
    // expectations above have checked.
    return e_outcome::refused;
}

// Names the four diagonal elements only, each by its two index digits, and sets them to zero,
// which leaves a matrix without an inverse.
const std::string zero_matrix = R"(00="0" 11="0" 22="0" 33="0")";
const std::string nan_matrix = R"(30="nan")";
const std::string inf_matrix = R"(11="inf")";

class HostileVehicleFile : public testing::TestWithParam<hostile_case>
{
protected:
    // The healthy vehicle beside every case.
    static void SetUpTestSuite()
    {
        healthy = new c_scene_vehicle{vx_mat4d()};
        fixture_vehicles::load_text(*healthy, healthy_text);
        ASSERT_FALSE(healthy->load_failed);
    }
    static void TearDownTestSuite()
    {
        delete healthy;
        healthy = nullptr;
    }
    // Static because GoogleTest makes a new fixture object for each case, while this vehicle must
    // last for the whole suite.
    static c_scene_vehicle* healthy;
};

c_scene_vehicle* HostileVehicleFile::healthy = nullptr;

TEST_P(HostileVehicleFile, IsRefusedOrLoadedWithinItsBoundsAndLeavesOtherVehiclesAlone)
{
    vx_array<std::uint8_t> state_before;
    // Taken anew just before the case runs, so a difference found afterwards comes from this case
    // and not from an earlier one.
    ASSERT_TRUE(healthy->write_state_text(&fixture_vehicles::definitions(), state_before));

    hostile_log log;
    // The vehicles a case makes are local to its function and already destroyed when this returns,
    // so the comparison below also covers what their destruction might do to the healthy one.
    EXPECT_EQ(GetParam().run(log), GetParam().outcome) << log.text;
    EXPECT_EQ(get_vehicle_compartment_rebuild(), nullptr);

    vx_array<std::uint8_t> state_after;
    ASSERT_TRUE(healthy->write_state_text(&fixture_vehicles::definitions(), state_after));
    EXPECT_EQ(hostile_text_of(state_after), hostile_text_of(state_before));
    vx_array<std::uint8_t> snapshot;
    ASSERT_TRUE(healthy->write_binary_snapshot(&fixture_vehicles::definitions(), snapshot,
                                               e_binary_format::snapshot));
    c_scene_vehicle copy{vx_mat4d()};
    // The state text alone would not show that the healthy vehicle still works with the shared
    // definitions; writing a snapshot and reading it into a new vehicle tests that too.
    EXPECT_TRUE(copy.read_binary_snapshot(&fixture_vehicles::definitions(),
                                          std::span<const std::uint8_t>(snapshot.data(), snapshot.size()),
                                          e_binary_format::snapshot));
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileVehicleFile,
    testing::Values(hostile_case{"FireMapCountWithoutMaps", e_outcome::loaded, fire_map_count_without_maps},
                    hostile_case{"RoomLatticeStateRead", e_outcome::loaded, room_lattice_state_read},
                    hostile_case{"ZeroBodyTransformInFile", e_outcome::refused,
                                 [](hostile_log& log) { return file_transform(zero_matrix, log); }},
                    hostile_case{"NanBodyTransformInFile", e_outcome::refused,
                                 [](hostile_log& log) { return file_transform(nan_matrix, log); }},
                    hostile_case{"InfBodyTransformInFile", e_outcome::refused,
                                 [](hostile_log& log) { return file_transform(inf_matrix, log); }},
                    hostile_case{"NanVehicleTransform", e_outcome::refused,
                                 [](hostile_log& log) {
                                     // NaN compares false with every number, so a limit check such
                                     // as value > limit would let it through; refusing it takes a
                                     // test for finiteness.
                                     return vehicle_transform(std::numeric_limits<double>::quiet_NaN(), log);
                                 }},
                    hostile_case{"ZeroTransformInStateFile", e_outcome::loaded,
                                 [](hostile_log& log) { return state_file_transform(zero_matrix, log); }},
                    hostile_case{"NanTransformInStateFile", e_outcome::loaded,
                                 [](hostile_log& log) { return state_file_transform(nan_matrix, log); }},
                    hostile_case{"OversizedInteger", e_outcome::refused, oversized_integer},
                    hostile_case{"ShapeBeyondDoubleRange", e_outcome::refused, shape_beyond_double_range},
                    hostile_case{"RoomsOverFireMapCap", e_outcome::refused, rooms_over_fire_map_cap},
                    hostile_case{"SnapshotOverFireMapCap", e_outcome::refused, snapshot_over_fire_map_cap}),
    [](const testing::TestParamInfo<hostile_case>& info) { return std::string(info.param.name); });

} // namespace
