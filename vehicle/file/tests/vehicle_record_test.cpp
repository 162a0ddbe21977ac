// The whole vehicle file: read and write in XML and binary, components through the factory onto
// the body's voxel grid, authors and links, and damaged input.

#include "definitions/c_component_definition_library.h"
#include "engine/core/vx_log_output.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_component_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Sends whole vehicles through the serialiser in XML and binary and checks what survives, what is
// dropped and what marks the load as failed. Vehicles are built in memory with add_body and place,
// or come from hand-written text and bytes. The write helpers turn them into a buffer, the read
// helpers fill a fresh record from it, and summary flattens a record into one string for
// comparison. Both directions look definitions up in the fixture's library, and the read helpers
// collect their messages in the fixture's log, so a test can also check that a read was silent.
class line_log final : public vx_log_output
{
public:
    // Stores one entry per call with the text unchanged, so the expected strings include the
    // trailing newline.
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// A library of a one-voxel block ("01_block", also mirrored in x), a two-voxel block and a
// definition whose type has no class.
class vehicle_record_fixture : public ::testing::Test
{
protected:
    // The type number decides whether a component can be created: type 0 has a class, while type
    // 15 is found in the library but create_component_by_type has nothing for it. Mirror 1 exists
    // for "01_block" alone, which the tests for missing variants rely on.
    void SetUp() override
    {
        add("01_block", 0, 0, {vx_vec3i(0, 0, 0)});
        add("01_block", 1, 0, {vx_vec3i(0, 0, 0)});
        add("02_long", 0, 0, {vx_vec3i(0, 0, 0), vx_vec3i(1, 0, 0)});
        add("15_empty", 0, 15, {vx_vec3i(0, 0, 0)});
    }

    void add(const char* name, std::uint8_t mirror, std::int32_t type, std::vector<vx_vec3i> voxels)
    {
        component_definition_builder builder(type);
        builder.file_name(name).mirror(mirror);
        for (const vx_vec3i& position : voxels)
        {
            c_definition_voxel voxel;
            voxel.position = position;
            voxel.flags = 1;
            builder.get().voxels.push_back(voxel);
        }
        library.all_definitions.emplace_back(vx_make_owned<c_component_definition>(builder.take()));
        // The index is rebuilt after each addition, because a lookup through it would not know a
        // definition appended later.
        library.build_definition_index();
    }

    // The context points at the fixture's library instead of owning one. The flags must match
    // between writing and reading, as they decide which parts a binary file has; the XML helpers
    // default to 1 and the binary ones to 5.
    [[nodiscard]] vx_serialise_context context(std::uint32_t flags = 1) { return {&library, nullptr, flags}; }

    std::string write_xml(c_vehicle_record& vehicle, std::uint32_t flags = 1)
    {
        vx_archive archive(e_archive_mode::xml, true);
        serialise_child_vehicle(context(flags), archive, archive.root(), vehicle);
        vx_array<std::uint8_t> out;
        EXPECT_TRUE(archive.copy_output(out));
        // The size is passed explicitly because the output is a byte array, not a terminated
        // string.
        return std::string(reinterpret_cast<const char*>(out.data()), out.size());
    }

    // The ASSERT here leaves just this helper, not the calling test, which then goes on with an
    // unread vehicle and fails in its own checks.
    void read_xml(c_vehicle_record& vehicle, const std::string& text, std::uint32_t flags = 1)
    {
        vx_archive archive(e_archive_mode::xml, false);
        ASSERT_TRUE(archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        serialise_child_vehicle(context(flags), archive, archive.root(), vehicle, &log);
    }

    // Expects the write to fit the format. A test that wants a write to overrun has to drive the
    // archive itself, as the one with too many authors does.
    std::vector<std::uint8_t> write_binary(c_vehicle_record& vehicle, std::uint32_t flags = 5)
    {
        vx_archive archive(e_archive_mode::binary, true);
        serialise_child_vehicle(context(flags), archive, archive.root(), vehicle);
        EXPECT_FALSE(archive.overrun());
        vx_array<std::uint8_t> out;
        EXPECT_TRUE(archive.copy_output(out));
        return {out.data(), out.data() + out.size()};
    }

    // Loading the bytes has to succeed even for cut or damaged input; the damage shows up later,
    // as load_failed on the vehicle.
    void read_binary(c_vehicle_record& vehicle, std::span<const std::uint8_t> bytes, std::uint32_t flags = 5)
    {
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(bytes));
        serialise_child_vehicle(context(flags), archive, archive.root(), vehicle, &log);
    }

    // Places a component of the definition at the voxel, as a loaded one would be.
    void place(c_scene_vehicle_body& body, const char* name, const vx_vec3i& voxel, std::uint8_t mirror = 0)
    {
        component_class_key key{vx_string(name), mirror};
        c_component_definition* definition = find_component_definition(&library, key);
        ASSERT_NE(definition, nullptr);
        // The class is chosen by the definition's type, so a definition can exist and still give
        // no component.
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component_by_type(static_cast<std::uint32_t>(definition->type));
        ASSERT_TRUE(component);
        component->set_definition(definition);
        // Definition, position and colours are set before placing, because the placing call takes
        // over the component and the pointer here is empty afterwards.
        component->voxel_position = voxel;
        component->resize_surface_colours();
        ASSERT_TRUE(place_loaded_component(body, std::move(component), *definition));
    }

    // Two bodies: blocks and a mirrored block in the first, a long block in the second.
    void build_fixture(c_vehicle_record& vehicle)
    {
        vehicle.authors.emplace_back(c_vehicle_author{7, vx_string("first")});
        vehicle.authors.emplace_back(c_vehicle_author{9, vx_string("second")});
        vehicle.is_static = true;
        vehicle.bodies_id = 2;
        vehicle.editor_placement_offset = vx_vec3(1.0f, 0.5f, -2.0f);
        c_scene_vehicle_body& first = vehicle.add_body(1);
        place(first, "01_block", vx_vec3i(0, 0, 0));
        place(first, "01_block", vx_vec3i(0, 1, 0), 1);
        c_scene_vehicle_body& second = vehicle.add_body(2);
        second.local_transform.m[12] = 3.0f;
        second.initial_local_transform.m[12] = 3.0f;
        place(second, "02_long", vx_vec3i(-4, 2, 0));
        c_vehicle_logic_node_link& link = vehicle.logic_node_links.emplace_back();
        link.voxel_pos_0 = vx_vec3i(0, 0, 0);
        link.voxel_pos_1 = vx_vec3i(0, 1, 0);
    }

    // What a reader needs to see of a vehicle.
    static std::string summary(const c_vehicle_record& vehicle)
    {
        std::string text = "v" + std::to_string(vehicle.data_version) + " s" +
                           std::to_string(vehicle.is_static) + " id" + std::to_string(vehicle.bodies_id) +
                           " failed" + std::to_string(vehicle.load_failed) + " off" +
                           std::to_string(vehicle.editor_placement_offset.x) + "," +
                           std::to_string(vehicle.editor_placement_offset.z);
        for (const c_vehicle_author& author : vehicle.authors)
        {
            text += " a" + std::to_string(author.steam_id) + ":" + std::string(author.username.view());
        }
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            text += " b" + std::to_string(body->unique_id) + "@" +
                    std::to_string(body->local_transform.m[12]) + "/" +
                    std::to_string(body->initial_local_transform.m[12]) + " voxels" +
                    std::to_string(body->occupied_voxel_count());
            for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
            {
                text += " c" + std::string(component->definition->file_name.view()) + "/" +
                        std::to_string(component->definition->mirror_flags) + "@" +
                        std::to_string(component->voxel_position.x) + "," +
                        std::to_string(component->voxel_position.y);
            }
        }
        text += " links" + std::to_string(vehicle.logic_node_links.size());
        return text;
    }

    c_component_definition_library library;
    line_log log;
};

// The summaries compare the main fields; the final text comparison also covers what summary leaves
// out, such as link ends. The empty log shows that none of the reads had anything to report.
TEST_F(vehicle_record_fixture, RoundTripKeepsTheVehicleInBothForms)
{
    c_vehicle_record original;
    build_fixture(original);
    const std::string expected = summary(original);

    c_vehicle_record from_xml;
    read_xml(from_xml, write_xml(original));
    EXPECT_EQ(summary(from_xml), expected);

    c_vehicle_record from_binary;
    const std::vector<std::uint8_t> bytes = write_binary(original);
    read_binary(from_binary, bytes);
    EXPECT_EQ(summary(from_binary), expected);

    // XML -> binary -> XML gives the same text.
    c_vehicle_record again;
    read_binary(again, write_binary(from_xml));
    EXPECT_EQ(write_xml(again), write_xml(original));
    EXPECT_TRUE(log.lines.empty());
}

// Lists are written even when empty, while single values at their default are left out. Searching
// for "local_transform" also rules out "initial_local_transform", which contains it.
TEST_F(vehicle_record_fixture, WritesDefaultsAndEmptyLists)
{
    c_vehicle_record vehicle;
    const std::string text = write_xml(vehicle);
    EXPECT_NE(text.find("data_version=\"3\""), std::string::npos) << text;
    EXPECT_NE(text.find("<bodies"), std::string::npos) << text;
    EXPECT_NE(text.find("<authors"), std::string::npos) << text;
    EXPECT_NE(text.find("<logic_node_links"), std::string::npos) << text;
    for (const char* absent : {"is_static", "bodies_id", "editor_placement_offset", "local_transform"})
    {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
    }
    // A block of "01_block" without mirror writes a "c" without attributes.
    vehicle.add_body(0);
    place(*vehicle.bodies.at(0), "01_block", vx_vec3i(0, 0, 0));
    const std::string with_block = write_xml(vehicle);
    EXPECT_NE(with_block.find("<c>"), std::string::npos) << with_block;
    // The leading space makes this match an attribute called exactly "d" and not the end of a
    // longer name such as "id".
    EXPECT_EQ(with_block.find(" d="), std::string::npos) << with_block;
    EXPECT_EQ(with_block.find(" t="), std::string::npos) << with_block;
    EXPECT_EQ(with_block.find("local_transform"), std::string::npos) << with_block;
}

// A missing version attribute selects the oldest form, with its long element names. Authors are
// kept from version 2 on, and of two with the same steam_id the first stays, hence the name "a".
// Whatever version was read, even 7, the record ends up at 3, the version it will be written as.
TEST_F(vehicle_record_fixture, VersionsAndDuplicateAuthors)
{
    struct version_case
    {
        const char* version_attribute;
        std::size_t authors_kept;
        const char* component_element;
    };
    const version_case cases[] = {
        {"", 0, "<component_class definition=\"01_block\"><component/></component_class>"},
        {" data_version=\"1\"", 0, "<c/>"},
        {" data_version=\"2\"", 1, "<c/>"},
        {" data_version=\"7\"", 1, "<c/>"},
    };
    for (const version_case& test : cases)
    {
        c_vehicle_record vehicle;
        read_xml(vehicle, std::string("<vehicle") + test.version_attribute +
                              "><authors><author steam_id=\"5\" username=\"a\"/><author steam_id=\"5\" "
                              "username=\"b\"/></authors><bodies><body><components>" +
                              test.component_element + "</components></body></bodies></vehicle>");
        SCOPED_TRACE(test.version_attribute);
        EXPECT_EQ(vehicle.data_version, 3u);
        ASSERT_EQ(vehicle.authors.size(), test.authors_kept);
        if (test.authors_kept == 1)
        {
            EXPECT_EQ(vehicle.authors.at(0).username.view(), "a");
        }
        ASSERT_EQ(vehicle.bodies.size(), 1u);
        EXPECT_EQ(vehicle.bodies.at(0)->components.size(), 1u);
        EXPECT_FALSE(vehicle.load_failed);
    }
}

// A link read from a file takes the type the file gives it: a link without "type" is on/off (0),
// whatever a new list entry starts as; in binary the stored type comes back, and one cut short
// in its type reads 0 and fails the read.
TEST_F(vehicle_record_fixture, LinkTypesReadAsStored)
{
    struct type_case
    {
        const char* attribute;
        e_logic_node_type type;
    };
    // An empty attribute counts like a missing one and gives 0.
    const type_case cases[] = {
        {"", e_logic_node_type::on_off},
        {" type=\"1\"", e_logic_node_type::number},
        {" type=\"4\"", e_logic_node_type::electric},
        {" type=\"8\"", e_logic_node_type::rope},
        {" type=\"\"", e_logic_node_type::on_off},
    };
    for (const type_case& test : cases)
    {
        SCOPED_TRACE(test.attribute);
        c_vehicle_record vehicle;
        read_xml(vehicle,
                 std::string("<vehicle data_version=\"3\"><bodies/><logic_node_links><logic_node_link") +
                     test.attribute +
                     "><voxel_pos_1 x=\"2\"/></logic_node_link></logic_node_links></vehicle>");
        EXPECT_FALSE(vehicle.load_failed);
        ASSERT_EQ(vehicle.logic_node_links.size(), 1u);
        EXPECT_EQ(vehicle.logic_node_links.at(0).type, test.type);
        // The link gives x alone, so y and z have to come out as 0. It also shows that the rest of
        // the link is read whatever its type attribute holds.
        EXPECT_EQ(vehicle.logic_node_links.at(0).voxel_pos_1, vx_vec3i(2, 0, 0));
    }

    c_vehicle_record vehicle;
    for (const e_logic_node_type type :
         {e_logic_node_type::on_off, e_logic_node_type::number, e_logic_node_type::electric})
    {
        vehicle.logic_node_links.emplace_back().type = type;
    }
    const std::vector<std::uint8_t> bytes = write_binary(vehicle, 1);
    c_vehicle_record back;
    read_binary(back, bytes, 1);
    EXPECT_FALSE(back.load_failed);
    ASSERT_EQ(back.logic_node_links.size(), 3u);
    EXPECT_EQ(back.logic_node_links.at(0).type, e_logic_node_type::on_off);
    EXPECT_EQ(back.logic_node_links.at(1).type, e_logic_node_type::number);
    EXPECT_EQ(back.logic_node_links.at(2).type, e_logic_node_type::electric);

    // The last link's type ends after two of its four bytes.
    const std::size_t last_type = bytes.size() - 5 - 4;
    // Guards the offset: electric is 4 and the low byte comes first. If the layout of a link
    // changes, the test stops here instead of cutting at some other field.
    ASSERT_EQ(bytes.at(last_type), 4u);
    c_vehicle_record cut;
    // The two bytes left are 4 and 0. A reader that used them as they are would report electric,
    // so the on_off expected below proves that a partial value is discarded. The entry itself
    // stays in the list.
    read_binary(cut, std::span<const std::uint8_t>(bytes.data(), last_type + 2), 1);
    EXPECT_TRUE(cut.load_failed);
    ASSERT_EQ(cut.logic_node_links.size(), 3u);
    EXPECT_EQ(cut.logic_node_links.at(2).type, e_logic_node_type::on_off);
}

// In XML a component that can't be used is skipped and the rest of the body still loads, unlike in
// binary, where a missing definition fails the load. The long block at x = -1 would cover -1 and
// 0, and 0 belongs to the first block. The count of two occupied voxels shows that the rejected
// block left nothing behind at -1.
TEST_F(vehicle_record_fixture, XmlSkipsMissingAndOverlappingComponents)
{
    c_vehicle_record vehicle;
    read_xml(vehicle, "<vehicle data_version=\"3\"><bodies><body><components>"
                      "<c/>"                // kept
                      "<c d=\"01_Block\"/>" // case differs: missing
                      "<c t=\"2\"/>"        // mirror variant missing
                      "<c d=\"15_empty\"/>" // no class
                      "<c d=\"02_long\"><o r=\"1,0,0,0,1,0,0,0,1\"><vp x=\"-1\"/></o></c>" // overlaps
                      "<c><o r=\"1,1,0,0,1,0,0,0,1\"><vp y=\"3\"/></o></c>"                // not a turn
                      "<c t=\"1\"><o><vp y=\"2\"/></o></c>"                                // kept
                      "</components></body></bodies></vehicle>");
    ASSERT_EQ(vehicle.bodies.size(), 1u);
    const c_scene_vehicle_body& body = *vehicle.bodies.at(0);
    EXPECT_EQ(body.components.size(), 2u);
    EXPECT_EQ(body.occupied_voxel_count(), 2u);
    // The tally counts the overlapping block alone; missing definitions and the matrix that is not
    // a turn do not enter it.
    ASSERT_EQ(body.overlap_tally.entries.size(), 1u);
    EXPECT_EQ(body.overlap_tally.entries.at(0).count, 1);
    EXPECT_FALSE(vehicle.load_failed);
}

// The read stops at the unknown name. The first body keeps its two components, the second stays in
// the list without any, and neither the links nor the static flag of the original arrive.
TEST_F(vehicle_record_fixture, BinaryMissingDefinitionInSecondBodyFailsTheLoad)
{
    c_vehicle_record original;
    build_fixture(original);
    // The second body names a definition the reading library lacks.
    std::vector<std::uint8_t> bytes = write_binary(original);
    const char needle[] = "02_long";
    // Searches seven letters, without the terminator of the array. Changing the second one gives
    // "09_long", which has the same length, so the bytes after it keep their meaning.
    auto at = std::search(bytes.begin(), bytes.end(), needle, needle + 7);
    ASSERT_NE(at, bytes.end());
    *(at + 1) = '9';

    c_vehicle_record vehicle;
    read_binary(vehicle, bytes);
    EXPECT_TRUE(vehicle.load_failed);
    ASSERT_EQ(vehicle.bodies.size(), 2u);
    EXPECT_EQ(vehicle.bodies.at(0)->components.size(), 2u);
    EXPECT_EQ(vehicle.bodies.at(1)->components.size(), 0u);
    EXPECT_EQ(vehicle.logic_node_links.size(), 0u);
    EXPECT_FALSE(vehicle.is_static);
}

// Here the name is found in the library, but its type has no class. The outcome is the same as for
// an unknown name: the body remains, empty, and the load has failed.
TEST_F(vehicle_record_fixture, BinaryDefinitionWithoutClassFailsTheBody)
{
    c_vehicle_record original;
    original.add_body(1);
    place(*original.bodies.at(0), "01_block", vx_vec3i(0, 0, 0));
    std::vector<std::uint8_t> bytes = write_binary(original);
    const char needle[] = "01_block";
    auto at = std::search(bytes.begin(), bytes.end(), needle, needle + 8);
    ASSERT_NE(at, bytes.end());
    // Both names have eight letters, so the replacement moves nothing that follows.
    std::memcpy(&*at, "15_empty", 8);
    c_vehicle_record vehicle;
    read_binary(vehicle, bytes);
    EXPECT_TRUE(vehicle.load_failed);
    ASSERT_EQ(vehicle.bodies.size(), 1u);
    EXPECT_TRUE(vehicle.bodies.at(0)->components.empty());
}

// A count of 32768 is accepted and 32769 is not. In this form the rejected count gives no bodies
// but does not set load_failed, which differs from the XML reader.
TEST_F(vehicle_record_fixture, BinaryBodyCountLimit)
{
    struct count_case
    {
        std::uint32_t count;
        std::uint32_t bodies_read;
    };
    for (const count_case test : {count_case{32768, 32768}, count_case{32769, 0}})
    {
        // Without configuration a body is its component count alone.
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(test.count & 0xFF),
                                           static_cast<std::uint8_t>(test.count >> 8)};
        // Four zero bytes per body are its component count of 0, so the input is complete for both
        // cases and the limit alone decides.
        bytes.resize(2 + 4 * static_cast<std::size_t>(test.count), 0);
        c_vehicle_record vehicle;
        read_binary(vehicle, bytes, 0);
        EXPECT_EQ(vehicle.bodies.size(), test.bodies_read) << test.count;
        EXPECT_FALSE(vehicle.load_failed) << test.count;
    }
}

// Old input is converted on the way through: the long element and attribute names are understood
// when read, but the written text uses the short ones.
TEST_F(vehicle_record_fixture, VersionZeroIsWrittenBackWithShortNames)
{
    c_vehicle_record vehicle;
    read_xml(vehicle,
             "<vehicle><bodies><body><components><component_class definition=\"02_long\" "
             "trans_index=\"0\"><component/></component_class></components></body></bodies></vehicle>");
    ASSERT_EQ(vehicle.bodies.size(), 1u);
    ASSERT_EQ(vehicle.bodies.at(0)->components.size(), 1u);
    const std::string text = write_xml(vehicle);
    EXPECT_NE(text.find("d=\"02_long\""), std::string::npos) << text;
    EXPECT_EQ(text.find("component_class"), std::string::npos) << text;
    EXPECT_EQ(text.find("trans_index"), std::string::npos) << text;
}

// Cuts the file at each possible length, from nothing up to the whole. Each shorter piece must be
// marked as failed, so no truncated vehicle passes for a complete one, not even when just the last
// byte is gone.
TEST_F(vehicle_record_fixture, EveryPrefixOfTheBinaryFormReadsCompleteOrFailed)
{
    c_vehicle_record original;
    build_fixture(original);
    const std::vector<std::uint8_t> bytes = write_binary(original);
    const std::string expected = summary(original);
    for (std::size_t length = 0; length <= bytes.size(); ++length)
    {
        c_vehicle_record vehicle;
        read_binary(vehicle, std::span<const std::uint8_t>(bytes.data(), length));
        if (length == bytes.size())
        {
            EXPECT_EQ(summary(vehicle), expected);
        }
        else
        {
            EXPECT_TRUE(vehicle.load_failed) << "prefix " << length;
        }
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            // Holds at each cut: a body has occupied voxels exactly when it has components, so an
            // interrupted read leaves no voxels without an owner.
            EXPECT_EQ(body->occupied_voxel_count() > 0, !body->components.empty()) << "prefix " << length;
        }
    }
}

// A count in the file may promise more than the remaining bytes can hold. Both inputs must end in
// a failed load with no body kept, instead of in entries made from nothing.
TEST_F(vehicle_record_fixture, BinaryCountsAreBoundedByTheInput)
{
    // Configuration: version, offset, no authors, then a body count with no bodies behind it.
    std::vector<std::uint8_t> bytes(4 + 12 + 2, 0);
    bytes[0] = 3;
    // The two bytes read 0x7FFF = 32767, which is under the list limit of 32768, so the refusal
    // comes from the missing input and not from the limit.
    bytes.push_back(0xFF);
    bytes.push_back(0x7F);
    c_vehicle_record vehicle;
    read_binary(vehicle, bytes);
    EXPECT_EQ(vehicle.bodies.size(), 0u);
    EXPECT_TRUE(vehicle.load_failed);

    // A body with a huge component count and no entries.
    std::vector<std::uint8_t> huge(4 + 12 + 2, 0);
    huge[0] = 3;
    const std::uint8_t body[] = {1, 0, /* id */ 0, 0, 0, 0};
    huge.insert(huge.end(), body, body + sizeof(body));
    // Two matrices of sixteen four-byte floats: 2 * 64 = 128.
    huge.insert(huge.end(), 128, 0); // two transforms
    const std::uint8_t count[] = {0xFF, 0xFF, 0xFF, 0xFF};
    huge.insert(huge.end(), count, count + 4);
    c_vehicle_record second;
    read_binary(second, huge);
    EXPECT_TRUE(second.load_failed);
    EXPECT_EQ(second.bodies.size(), 0u);
}

// A vehicle with a body already in the physics scene must not have its bodies replaced. The read
// is refused with one log line, and the existing body 4 stays untouched.
TEST_F(vehicle_record_fixture, BinaryReadOverABodyInTheSceneIsRefused)
{
    c_vehicle_record original;
    build_fixture(original);
    const std::vector<std::uint8_t> bytes = write_binary(original);
    c_vehicle_record vehicle;
    c_scene_vehicle_body& body = vehicle.add_body(4);
    // Any non-null value marks the body as being in the scene. This one does not lead to a physics
    // object, so it must not be followed and is cleared again at the end.
    body.physics_object = reinterpret_cast<vx_physics_scene_object*>(&body);
    read_binary(vehicle, bytes);
    EXPECT_TRUE(vehicle.load_failed);
    ASSERT_EQ(vehicle.bodies.size(), 1u);
    EXPECT_EQ(vehicle.bodies.at(0)->unique_id, 4);
    body.physics_object = nullptr;
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(vehicle_record_fixture, BinaryWriteOfTooManyAuthorsFails)
{
    c_vehicle_record vehicle;
    // Runs up to and including the limit, which makes one author too many.
    for (std::uint32_t i = 0; i <= vehicle_list_limit; ++i)
    {
        vehicle.authors.emplace_back(c_vehicle_author{i, vx_string()});
    }
    vx_archive archive(e_archive_mode::binary, true);
    // Called directly because write_binary expects no overrun.
    serialise_child_vehicle(context(5), archive, archive.root(), vehicle);
    EXPECT_TRUE(archive.overrun());
}

TEST_F(vehicle_record_fixture, XmlWithMoreEntriesThanTheWireCarriesFailsTheRead)
{
    struct list_case
    {
        const char* list;
        const char* entry;
    };
    for (const list_case test : {list_case{"bodies", "<body/>"}, list_case{"authors", "<author/>"},
                                 list_case{"logic_node_links", "<logic_node_link/>"}})
    {
        // Tests both sides of the limit: exactly full must load, one more must fail.
        for (const std::uint32_t count : {vehicle_list_limit, vehicle_list_limit + 1})
        {
            std::string text = std::string("<vehicle data_version=\"3\"><") + test.list + ">";
            for (std::uint32_t i = 0; i < count; ++i)
            {
                text += test.entry;
            }
            text += std::string("</") + test.list + "></vehicle>";
            c_vehicle_record vehicle;
            read_xml(vehicle, text);
            // Unlike the binary body count, an XML list over the limit sets load_failed.
            EXPECT_EQ(vehicle.load_failed, count > vehicle_list_limit) << test.list << " " << count;
            // Too many bodies are refused before any is made.
            EXPECT_EQ(vehicle.bodies.size(),
                      std::string_view(test.list) == "bodies" && count == vehicle_list_limit ? count : 0u)
                << test.list << " " << count;
        }
    }
}

// A vehicle holding more authors or links than a file holds is written with the first ones and
// one line each, so that its file reads back instead of being refused.
TEST_F(vehicle_record_fixture, XmlWriterWritesAtMostWhatTheReaderTakes)
{
    // One vehicle grows from case to case: the lists are long.
    c_vehicle_record vehicle;
    // Gives lists of limit, limit + 1 and limit + 5 entries. Each round starts at the current
    // size, and authors and links grow in step, so one index serves both.
    for (const std::uint32_t extra : {0u, 1u, 5u})
    {
        for (auto i = static_cast<std::uint32_t>(vehicle.authors.size()); i < vehicle_list_limit + extra; ++i)
        {
            // The ids have to differ, because the reader drops an author whose steam_id it already
            // has and the count below would fall short.
            vehicle.authors.emplace_back(c_vehicle_author{i + 1, vx_string()});
            vehicle.logic_node_links.emplace_back().voxel_pos_0 =
                vx_vec3i(static_cast<std::int32_t>(i), 0, 0);
        }
        ASSERT_EQ(vehicle.authors.size(), vehicle_list_limit + extra);
        vx_archive archive(e_archive_mode::xml, true);
        line_log write_log;
        serialise_child_vehicle(context(), archive, archive.root(), vehicle, &write_log);
        vx_array<std::uint8_t> out;
        ASSERT_TRUE(archive.copy_output(out));
        const std::string text(reinterpret_cast<const char*>(out.data()), out.size());
        if (extra == 0)
        {
            EXPECT_TRUE(write_log.lines.empty());
        }
        else
        {
            const std::string tail = " past the 32768 a vehicle file holds are not written\n";
            // One line per list, authors before links. With 5 extra entries the first reads
            // "vehicle: 5 authors past the 32768 a vehicle file holds are not written".
            EXPECT_EQ(write_log.lines, (std::vector<std::string>{
                                           "vehicle: " + std::to_string(extra) + " authors" + tail,
                                           "vehicle: " + std::to_string(extra) + " logic links" + tail}));
        }
        c_vehicle_record copy;
        read_xml(copy, text);
        EXPECT_FALSE(copy.load_failed) << extra;
        ASSERT_EQ(copy.authors.size(), vehicle_list_limit);
        ASSERT_EQ(copy.logic_node_links.size(), vehicle_list_limit);
        // The last entries show that the first ones were kept, in order: the author at index 32767
        // has id 32768, and the link there has x = 32767.
        EXPECT_EQ(copy.authors.at(vehicle_list_limit - 1).steam_id, vehicle_list_limit);
        EXPECT_EQ(copy.logic_node_links.at(vehicle_list_limit - 1).voxel_pos_0.x,
                  static_cast<std::int32_t>(vehicle_list_limit - 1));
    }
}

// The search goes by the body's address. A body of another vehicle is not found, and the index
// then keeps the caller's value, here 99.
TEST_F(vehicle_record_fixture, FindBodyIndex)
{
    c_vehicle_record vehicle;
    c_vehicle_record other;
    // This reference stays valid when a second body is added, because the list holds owning
    // pointers and the bodies themselves do not move.
    c_scene_vehicle_body& own = vehicle.add_body(1);
    vehicle.add_body(2);
    std::uint32_t index = 99;
    EXPECT_FALSE(vehicle.find_body_index(&other.add_body(3), index));
    EXPECT_EQ(index, 99u);
    EXPECT_TRUE(vehicle.find_body_index(vehicle.bodies.at(1).get(), index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(vehicle.find_body_index(&own, index));
    EXPECT_EQ(index, 0u);
}

// A library filled by hand with a name and mirror pair twice: the index keeps the first, as the
// walk finds it.
TEST_F(vehicle_record_fixture, TheDefinitionIndexKeepsTheFirstOfARepeatedPair)
{
    add("01_block", 1, 0, {vx_vec3i(0, 0, 0), vx_vec3i(1, 0, 0)});
    // Mirror 2 is in no definition, so index and walk must agree on finding nothing as well.
    for (std::uint8_t mirror : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2)})
    {
        component_class_key key;
        key.definition = vx_string("01_block");
        key.mirror_flags = mirror;
        c_component_definition* found = find_component_definition(&library, key);
        EXPECT_EQ(found, find_component_definition_by_walk(&library, key));
        EXPECT_EQ(found != nullptr, mirror < 2);
        if (mirror == 1)
        {
            ASSERT_NE(found, nullptr);
            // The first definition has one voxel and the repeated one has two, which tells them
            // apart.
            EXPECT_EQ(found->voxels.size(), 1u);
        }
    }
}

// destroy_bodies resets the bodies, links, authors and placement offset. Networks, engine islands
// and seats stay, so code that wants them gone has to clear them separately.
TEST_F(vehicle_record_fixture, NewVehicleAndDestroyBodies)
{
    c_vehicle_record vehicle;
    EXPECT_TRUE(vehicle.bodies.empty());
    EXPECT_EQ(vehicle.data_version, 3u);
    EXPECT_EQ(vehicle.name.view(), "Error");
    EXPECT_EQ(vehicle.previous_transform, vx_mat4d());
    EXPECT_EQ(vehicle.container_mode, 2u);
    EXPECT_EQ(vehicle.shot_counters, (std::array<std::uint32_t, 8>{}));

    c_scene_vehicle_body& body = vehicle.add_body(7);
    EXPECT_EQ(body.unique_id, 7);
    EXPECT_EQ(body.local_transform, vx_mat4());
    EXPECT_EQ(body.initial_local_transform, vx_mat4());
    vehicle.add_body(8);
    vehicle.logic_node_links.emplace_back();
    vehicle.authors.emplace_back().steam_id = 5;
    vehicle.editor_placement_offset = vx_vec3(1.0f, 2.0f, 3.0f);
    vehicle.networks.fluid_networks.emplace_back(vx_make_owned<c_vehicle_fluid_network>());
    vehicle.engine_islands.emplace_back(vx_make_owned<c_vehicle_engine_island>());
    vehicle.seats.push_back({0, nullptr});

    vehicle.destroy_bodies();
    EXPECT_TRUE(vehicle.bodies.empty());
    EXPECT_TRUE(vehicle.logic_node_links.empty());
    EXPECT_TRUE(vehicle.authors.empty());
    EXPECT_EQ(vehicle.editor_placement_offset, vx_vec3());
    EXPECT_EQ(vehicle.networks.fluid_networks.size(), 1u);
    EXPECT_EQ(vehicle.engine_islands.size(), 1u);
    EXPECT_EQ(vehicle.seats.size(), 1u);
}

class recording_render_context final : public vehicle_render_context
{
public:
    // Hands out a pointer into the vector, or null once `room` items are taken. Growth would move
    // the items and invalidate pointers given out earlier, so the test reserves `room` entries
    // first.
    c_vehicle_render_item* take_render_item() override
    {
        return items.size() < room ? &items.emplace_back() : nullptr;
    }
    std::vector<c_vehicle_render_item> items;
    std::size_t room = 8;
};

TEST_F(vehicle_record_fixture, RenderEntriesSubmitOneItemPerEntryWithAMesh)
{
    c_vehicle_record vehicle;
    // The mesh pointers are just two distinct addresses to compare; nothing may read a mesh
    // through them.
    const auto* mesh_a = reinterpret_cast<const vx_mesh*>(&vehicle);
    const auto* mesh_b = reinterpret_cast<const vx_mesh*>(&library);
    // The cast gives the list one element type; a bare nullptr would stop the loop's list from
    // being deduced.
    for (const vx_mesh* mesh : {mesh_a, static_cast<const vx_mesh*>(nullptr), mesh_b})
    {
        vehicle.render_entries.emplace_back(vx_make_owned<c_vehicle_render_entry>())->mesh = mesh;
    }
    vx_mat4d current;
    current.set_translation({10.0, 20.0, 30.0});
    vx_mat4d previous;
    previous.set_translation({9.0, 20.0, 32.0});
    recording_render_context context;
    context.items.reserve(8);
    vehicle.render_entries_submit(context, current, previous);
    ASSERT_EQ(context.items.size(), 2u);
    EXPECT_EQ(context.items[0].mesh, mesh_a);
    EXPECT_EQ(context.items[1].mesh, mesh_b);
    for (const c_vehicle_render_item& item : context.items)
    {
        // The first matrix moves by previous minus current: (9 - 10, 20 - 20, 32 - 30) = (-1, 0,
        // 2).
        EXPECT_EQ(item.first_matrix.translation(), vx_vec3d(-1.0, 0.0, 2.0));
        EXPECT_EQ(item.second_matrix, vx_mat4d());
        EXPECT_EQ(item.kind, 3);
        EXPECT_EQ(item.indices, (std::array<std::int32_t, 3>{-1, -1, -1}));
        EXPECT_TRUE(item.flag);
        // The box reaches 16 to each side of the current position (10, 20, 30): 10 - 16 = -6 and
        // 10 + 16 = 26.
        EXPECT_EQ(item.bounds.min, vx_vec3d(-6.0, 4.0, 14.0));
        EXPECT_EQ(item.bounds.max, vx_vec3d(26.0, 36.0, 46.0));
    }

    // A context without room takes the items it has.
    recording_render_context small;
    small.room = 1;
    small.items.reserve(1);
    vehicle.render_entries_submit(small, current, previous);
    EXPECT_EQ(small.items.size(), 1u);
}

} // namespace
