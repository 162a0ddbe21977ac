/*
 * Loads vehicles from text, binary snapshots and a file path, and checks what the vehicle then
 * holds, what it writes back and what it logs on failure. Most tests start from one shared text of
 * three bodies whose middle one is empty, so two bodies are expected after the load. Text and
 * binary forms are written from one vehicle and read into another, and both sides need matching
 * definitions and the same format. The last test takes bodies and vehicles through clearing,
 * attaching, detaching and rereading, so that a memory checker can watch their teardown.
 */
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/file/vehicle_state.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"
#include "vehicle/scene/vehicle_file_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class text_log final : public vx_log_output
{
public:
    void write(const char* line) override { text += line; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string text;
};

// Bodies 1 and 3 hold blocks; body 2 holds none.
const char three_bodies_second_empty[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3" bodies_id="3">
	<bodies>
		<body unique_id="1"><components><c d="01_block"><o><vp/></o></c></components></body>
		<body unique_id="2"><components/></body>
		<body unique_id="3"><components>
			<c d="02_long"><o r="1,0,0,0,1,0,0,0,1"><vp y="2"/></o></c>
			<c d="01_block"><o><vp z="1"/></o></c>
		</components></body>
	</bodies>
</vehicle>
)";

// Copies the bytes, so the string stays valid after the array is gone. The size is passed along
// because the array need not end in a zero.
std::string text_of(const vx_array<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Gives a view and copies nothing: the text has to outlive the span. String literals do, and so
// does a local string that stays in scope for the load.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The empty body 2 is dropped and the body with id 3 moves to index 1. Index and unique_id
// therefore differ after such a load, and code that holds a body index from the file would miss
// its body.
TEST(SceneVehicleLoad, AnEmptyBodyGivesItsPlaceToTheLast)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, three_bodies_second_empty);
    ASSERT_FALSE(vehicle.load_failed);
    // Stops the test here on a wrong count, because the lines below reach for index 1.
    ASSERT_EQ(vehicle.body_count(), 2u);
    EXPECT_EQ(vehicle.bodies.at(0)->unique_id, 1);
    EXPECT_EQ(vehicle.bodies.at(1)->unique_id, 3);
    EXPECT_EQ(vehicle.bodies.at(1)->components.size(), 2u);
    // The body changed its place, so its pointer to the vehicle and its components' pointers to
    // the body must still name the final objects.
    EXPECT_EQ(vehicle.bodies.at(1)->vehicle, &vehicle);
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : vehicle.bodies.at(1)->components)
        EXPECT_EQ(component->body, vehicle.bodies.at(1).get());
    // The voxel box of every body: x 0..1 (the long block), y 0..2, z 0..1.
    EXPECT_EQ(vehicle.voxel_bounds_min, vx_vec3i(0, 0, 0));
    // The upper bound is the highest voxel in use, not one past it: the long block at y 2 reaches
    // x 1, and the last block sits at z 1.
    EXPECT_EQ(vehicle.voxel_bounds_max, vx_vec3i(1, 2, 1));
    // sizeof counts the closing zero of the array, which is not part of the loaded text.
    EXPECT_EQ(vehicle.data_size, sizeof(three_bodies_second_empty) - 1);
    // The attach plan is made by the load, where it runs.
    EXPECT_TRUE(vehicle.has_attach_plan());

    // "b_1" of the state now addresses the former third body.
    vehicle.bodies.at(1)->local_transform.set_translation({0.0f, 5.0f, 0.0f});
    vx_array<std::uint8_t> state;
    ASSERT_TRUE(vehicle.write_state_text(&fixture_vehicles::definitions(), state));
    // The state names a body by its index and not by its unique_id: the body with id 3 is written
    // as b_1.
    EXPECT_NE(text_of(state).find("<b_1"), std::string::npos);
    EXPECT_EQ(text_of(state).find("<b_2"), std::string::npos);
}

// Two loads of the same text must build the same layout, or a binary state written by one vehicle
// could not be read by the other.
TEST(SceneVehicleLoad, OneTextLoadedTwiceTakesTheOthersState)
{
    c_scene_vehicle first{vx_mat4d()};
    c_scene_vehicle second{vx_mat4d()};
    fixture_vehicles::load_text(first, three_bodies_second_empty);
    fixture_vehicles::load_text(second, three_bodies_second_empty);
    ASSERT_EQ(first.body_count(), second.body_count());
    for (std::uint32_t i = 0; i < first.body_count(); ++i)
    {
        EXPECT_EQ(first.bodies.at(i)->unique_id, second.bodies.at(i)->unique_id);
        EXPECT_EQ(first.bodies.at(i)->components.size(), second.bodies.at(i)->components.size());
    }
    EXPECT_EQ(first.networks.electric_networks.size(), second.networks.electric_networks.size());
    EXPECT_EQ(first.engine_islands.size(), second.engine_islands.size());
    EXPECT_EQ(vehicle_layout_digest(first), vehicle_layout_digest(second));

    // The binary state insists on an identical layout; it applies.
    first.bodies.at(1)->local_transform.set_translation({0.0f, 4.0f, 0.0f});
    // The second argument turns the archive into a writer or a reader, and serialise_vehicle_state
    // runs in both directions from it. Both calls pass the same context values.
    vx_archive writer(e_archive_mode::binary, true);
    ASSERT_TRUE(serialise_vehicle_state(first, {&fixture_vehicles::definitions(), nullptr, 6}, writer,
                                        writer.root()));
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(writer.copy_output(bytes));
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(bytes));
    EXPECT_TRUE(serialise_vehicle_state(second, {&fixture_vehicles::definitions(), nullptr, 6}, reader,
                                        reader.root()));
    EXPECT_FLOAT_EQ(second.bodies.at(1)->local_transform.translation().y, 4.0f);
}

// The binary form of a vehicle naming a definition the reading library lacks.
vx_array<std::uint8_t> binary_with_unknown_definition()
{
    // Declared before the vehicle, so it is destroyed after the vehicle that was loaded with it.
    c_component_definition_library other;
    // The fixture library knows this name too, which leaves the second one as the cause of the
    // failure.
    fixture_vehicles::add_definition(other, "01_block", 0, {vx_vec3i()});
    fixture_vehicles::add_definition(other, "99_unknown", 0, {vx_vec3i()});
    c_scene_vehicle vehicle{vx_mat4d()};
    vehicle_load_inputs inputs;
    inputs.definitions = &other;
    const std::string text = R"(<vehicle data_version="3"><bodies><body unique_id="1"><components>)"
                             R"(<c d="01_block"><o><vp/></o></c><c d="99_unknown"><o><vp x="1"/></o></c>)"
                             R"(</components></body></bodies></vehicle>)";
    inputs.data = bytes_of(text);
    vehicle.load_from_data(inputs);
    // The fatal ASSERT forms need a function that returns void; this one returns the bytes, so it
    // uses EXPECT.
    EXPECT_FALSE(vehicle.load_failed);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(vehicle.write_binary_snapshot(&other, bytes));
    return bytes;
}

TEST(SceneVehicleLoad, DataThatIsNoVehicleFailsAndIsReportedById)
{
    // Kept in a local for the whole test, because the last row holds only a span into it.
    const vx_array<std::uint8_t> unknown = binary_with_unknown_definition();
    struct load_case
    {
        const char* name;
        std::span<const std::uint8_t> data;
        bool binary;
        const char* reason;
    };
    // The rows stop at different depths. The broken closing tag fails in the parser, the empty
    // text and the other root get past it and fail for want of the element, and the binary row
    // fails while a body is read.
    const load_case cases[] = {
        {"NotXml", bytes_of("<vehicle><bodies><body></vehicle"), false, "the text does not parse"},
        {"Empty", bytes_of(""), false, "no \"vehicle\" element"},
        {"OtherRoot", bytes_of("<ship><bodies/></ship>"), false, "no \"vehicle\" element"},
        {"MissingDefinition", {unknown.data(), unknown.size()}, true, "a body cannot be read"},
    };
    for (const load_case& test : cases)
    {
        c_scene_vehicle vehicle{vx_mat4d()};
        vehicle.vehicle_id = 42;
        text_log log;
        vehicle_load_inputs inputs;
        inputs.definitions = &fixture_vehicles::definitions();
        inputs.data = test.data;
        inputs.binary = test.binary;
        inputs.log = &log;
        vehicle.load_from_data(inputs);
        EXPECT_TRUE(vehicle.load_failed) << test.name;
        EXPECT_FALSE(vehicle.has_attach_plan()) << test.name;
        // The reason is joined straight to the prefix, so it has to open the message and not
        // merely occur in it.
        EXPECT_NE(log.text.find("[ERROR] Vehicle 42 cannot be loaded: " + std::string(test.reason)),
                  std::string::npos)
            << test.name << ": " << log.text;
        // A failed load leaves the version at the current one, not at zero or at something half
        // read.
        EXPECT_EQ(vehicle.data_version, vehicle_data_version) << test.name;
    }
}

TEST(SceneVehicleLoad, DefinitionTextHoldsTheConfigurationOnly)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, three_bodies_second_empty);
    vx_array<std::uint8_t> before;
    ASSERT_TRUE(vehicle.write_definition_text(&fixture_vehicles::definitions(), before));
    const std::string text = text_of(before);
    // These are plain substring searches over the whole text, so a fixture definition whose name
    // contains "fire" would trip them as well.
    EXPECT_EQ(text.find("body_physics"), std::string::npos);
    EXPECT_EQ(text.find("fire"), std::string::npos);

    // Run-time and physics values change; the definition text stays the same.
    vehicle.bodies.at(0)->fires.extinguish_all();
    vehicle.bodies.at(0)->motion.transform.set_translation({3.0, 4.0, 5.0});
    vx_array<std::uint8_t> after;
    ASSERT_TRUE(vehicle.write_definition_text(&fixture_vehicles::definitions(), after));
    EXPECT_EQ(text_of(after), text);

    // And it loads back into the same vehicle.
    c_scene_vehicle again{vx_mat4d()};
    fixture_vehicles::load_text(again, text);
    vx_array<std::uint8_t> third;
    ASSERT_TRUE(again.write_definition_text(&fixture_vehicles::definitions(), third));
    // The comparison is with the first written text and not with the constant above: the load
    // dropped the empty body, so the written form differs from the source. From then on, writing
    // and loading must change nothing.
    EXPECT_EQ(text_of(third), text);
}

// A vehicle of one block with `count` authors whose names are `length` bytes long.
void add_long_authors(c_scene_vehicle& vehicle, std::uint32_t count, std::uint32_t length)
{
    // Adds to the authors already there. The ids count up from 0 and the fill letter repeats after
    // 26 authors, so author 26 is named with "a" again.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_vehicle_author& author = vehicle.authors.push_back({});
        author.steam_id = i;
        author.username = vx_string(std::string(length, static_cast<char>('a' + i % 26)));
    }
}

// The same vehicle is refused in the wire format and accepted in the snapshot format, so the
// limits belong to the format and not to the vehicle.
TEST(SceneVehicleLoad, SnapshotsPastTheWireLimitsRoundTripInProcessAndFailOnTheWire)
{
    struct snapshot_case
    {
        const char* name;
        std::uint32_t authors;
        std::uint32_t length;
        const char* reason;
    };
    // 2100 names of 8000 bytes: over 15 MiB. One name of 9000 bytes: longer than the wire carries.
    const snapshot_case cases[] = {
        {"Over15MiB", 2100, 8000, "15 MiB"},
        {"LongName", 1, 9000, "longer than the network form carries"},
    };
    for (const snapshot_case& test : cases)
    {
        c_scene_vehicle vehicle{vx_mat4d()};
        fixture_vehicles::load_text(vehicle, three_bodies_second_empty);
        add_long_authors(vehicle, test.authors, test.length);

        vx_array<std::uint8_t> wire;
        // Starts with three bytes in the array, so that finding it empty shows the failed write
        // cleared it.
        wire.set_count(3);
        vx_string reason;
        EXPECT_FALSE(vehicle.write_binary_snapshot(&fixture_vehicles::definitions(), wire,
                                                   e_binary_format::wire, &reason))
            << test.name;
        EXPECT_TRUE(wire.empty()) << test.name;
        EXPECT_NE(std::string(reason.view()).find(test.reason), std::string::npos)
            << test.name << ": " << reason.view();

        vx_array<std::uint8_t> snapshot;
        // Writes the vehicle that was just refused: a failed wire write must leave it fit for
        // another write.
        ASSERT_TRUE(vehicle.write_binary_snapshot(&fixture_vehicles::definitions(), snapshot,
                                                  e_binary_format::snapshot))
            << test.name;
        c_scene_vehicle copy{vx_mat4d()};
        // The reader is told the same format the bytes were written in.
        ASSERT_TRUE(copy.read_binary_snapshot(&fixture_vehicles::definitions(),
                                              {snapshot.data(), snapshot.size()}, e_binary_format::snapshot))
            << test.name;
        // The shared text has no authors, so the count is exactly the number added. It is checked
        // first because the next line reaches for the last author, whose length shows that no name
        // was cut.
        ASSERT_EQ(copy.authors.size(), test.authors) << test.name;
        EXPECT_EQ(copy.authors.at(test.authors - 1).username.length(), test.length) << test.name;
        ASSERT_EQ(copy.body_count(), 2u) << test.name;
        EXPECT_EQ(copy.bodies.at(1)->components.size(), 2u) << test.name;
    }
}

TEST(SceneVehicleLoad, ResetForEditorGivesOneBlockOnAFreshBody)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    // An empty span asks for the default vehicle: one body with id 1 and one block at voxel 0, 0,
    // 0. The counter bodies_id stands at 1 to match the id given out.
    vehicle.reset_for_editor(&fixture_vehicles::definitions(), {});
    ASSERT_EQ(vehicle.body_count(), 1u);
    EXPECT_EQ(vehicle.bodies_id, 1u);
    c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    EXPECT_EQ(body.unique_id, 1);
    ASSERT_EQ(body.components.size(), 1u);
    EXPECT_EQ(body.get_component_at_voxel(vx_vec3i()), body.components.at(0).get());

    // With a snapshot the vehicle is the snapshot's.
    c_scene_vehicle source{vx_mat4d()};
    fixture_vehicles::load_text(source, three_bodies_second_empty);
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(source.write_binary_snapshot(&fixture_vehicles::definitions(), bytes));
    // The second reset replaces the one-block body: the count is 2, not 3. The reference taken
    // above belongs to the earlier body and is not used from here on.
    vehicle.reset_for_editor(&fixture_vehicles::definitions(), {bytes.data(), bytes.size()});
    ASSERT_EQ(vehicle.body_count(), 2u);
    EXPECT_EQ(vehicle.bodies.at(1)->unique_id, 3);
}

TEST(SceneVehicleLoad, LoadFromAMissingUserFileIsFalseAndLeavesTheVehicleCleared)
{
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, three_bodies_second_empty);
    // Gives the vehicle an author as well, so the check below shows that more than the bodies is
    // cleared.
    vehicle.authors.push_back({});
    vx_fair_mutex lock;
    name_count_list tally;
    // A failed load does not bring the former contents back. A caller that wants to keep them has
    // to load into another vehicle. The test passes the mutex without having locked it.
    EXPECT_FALSE(vehicle.load_from_file(lock, vx_string("data/vehicles/no_such_vehicle_file.xml"),
                                        &fixture_vehicles::definitions(), tally, 4));
    EXPECT_EQ(vehicle.body_count(), 0u);
    EXPECT_TRUE(vehicle.authors.empty());
    EXPECT_TRUE(vehicle.logic_node_links.empty());
}

TEST(SceneVehicleLoad, WorkingFolderPaths)
{
    EXPECT_EQ(make_vehicle_file_path(7).view(), "working_server/vehicles/7.xml");
    EXPECT_EQ(make_vehicle_state_file_path(7).view(), "working_server/vehicles/7_state.xml");
    // The largest 32-bit unsigned id; printed as a signed number it would come out as -1 in the
    // path.
    EXPECT_EQ(make_vehicle_file_path(4294967295u).view(), "working_server/vehicles/4294967295.xml");
    EXPECT_EQ(make_vehicle_state_file_path(4294967295u).view(),
              "working_server/vehicles/4294967295_state.xml");
}

} // namespace

namespace
{

// Run under the address and leak checkers: nothing may stay behind.
TEST(SceneVehicleTeardown, FreshBodiesAndLoadedVehiclesFreeEverything)
{
    {
        // Bodies that never belonged to a vehicle, one as constructed and one cleared first, so
        // the destructor also runs on a body that has already let go of its contents.
        c_scene_vehicle_body fresh;
        c_scene_vehicle_body cleared(3);
        cleared.clear();
    }
    {
        c_scene_vehicle vehicle{vx_mat4d()};
        fixture_vehicles::load_text(vehicle, three_bodies_second_empty);
        ASSERT_EQ(vehicle.body_count(), 2u);
        // Gives the first body's fires two compartments, so the teardown covers them too.
        vehicle.bodies.at(0)->fires.resize_compartments(2);
        // Declared after the vehicle, so the scene is destroyed first. The vehicle has to be
        // detached before the block ends, or it would still be attached to a scene that is gone.
        vx_physics_scene physics;
        vehicle.attach_to_scene(physics);
        vehicle.detach_from_scene(physics);
    }
    {
        // A vehicle read twice replaces its bodies.
        c_scene_vehicle vehicle{vx_mat4d()};
        vx_array<std::uint8_t> bytes;
        c_scene_vehicle source{vx_mat4d()};
        fixture_vehicles::load_text(source, three_bodies_second_empty);
        ASSERT_TRUE(source.write_binary_snapshot(&fixture_vehicles::definitions(), bytes));
        ASSERT_TRUE(
            vehicle.read_binary_snapshot(&fixture_vehicles::definitions(), {bytes.data(), bytes.size()}));
        // The bodies from the first read go before the second read brings its own; the final count
        // of 2 shows that they do not add up to 4.
        vehicle.destroy_bodies();
        ASSERT_TRUE(
            vehicle.read_binary_snapshot(&fixture_vehicles::definitions(), {bytes.data(), bytes.size()}));
        EXPECT_EQ(vehicle.body_count(), 2u);
    }
}

} // namespace
