/*
 * Checks how single object and vehicle attachment records are stored, in XML and in binary. Two
 * templates write a record to bytes and read bytes back, each through a fresh archive, with the
 * element "attach" nested in "state". One serialise function per record type serves both
 * directions, and the archive's second constructor argument picks writing or reading. The tests
 * compare sizes, exact bytes, XML text and the records read back, including input with missing
 * keys or too few bytes.
 */
#include "engine/serialise/formats/attachment_records.h"
#include "engine/serialise/tests/archive_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Writes the record through its child element "attach" under a top element "state".
template <typename Record, typename Child>
vx_array<std::uint8_t> write_child(e_archive_mode mode, Record& record, Child child)
{
    vx_archive archive(mode, true);
    archive.serialise_child(
        archive.root(), "state", [&](vx_xml_node* node) { child(archive, node, "attach", record); }, false);
    vx_array<std::uint8_t> output;
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void;
    // after a failure the buffer is still returned.
    EXPECT_TRUE(archive.copy_output(output));
    return output;
}

// Reads the record back; gives false when the input was cut short.
template <typename Record, typename Child>
bool read_child(e_archive_mode mode, const vx_array<std::uint8_t>& input, Record& record, Child child)
{
    vx_archive archive(mode, false);
    EXPECT_TRUE(archive.load_input(input));
    archive.serialise_child(archive.root(), "state",
                            [&](vx_xml_node* node) { child(archive, node, "attach", record); });
    // Must be asked after the fields are read: a binary input that is too short still loads, and
    // the shortage only shows once a field reaches past the end.
    return !archive.overrun();
}

// These wrappers give both record types the same call shape, so one write template and one read
// template serve them both.
const auto object_child = [](vx_archive& archive, vx_xml_node* node, const char* name, c_object_attachment& r)
{ serialise_child_attachment_object(archive, node, name, r); };
const auto vehicle_child =
    [](vx_archive& archive, vx_xml_node* node, const char* name, c_vehicle_attachment& r)
{ serialise_child_attachment_vehicle(archive, node, name, r); };

TEST(FormatsAttachment, BinarySizesAreFixed)
{
    // Defaults and filled records alike: the binary form has no names and no omissions.
    c_object_attachment blank_object;
    // 4000000000 is above the signed 32-bit maximum of 2147483647 and still takes four bytes; the
    // flag adds one, which makes 5.
    c_object_attachment object{4000000000u, true};
    c_vehicle_attachment blank_vehicle;
    c_vehicle_attachment vehicle{7, 3, {-2, 5, 120}, true};

    EXPECT_EQ(write_child(e_archive_mode::binary, blank_object, object_child).size(), 5u);
    EXPECT_EQ(write_child(e_archive_mode::binary, object, object_child).size(), 5u);
    // Two 4-byte ids, three 4-byte voxel components and a 1-byte flag: 8 + 12 + 1 = 21. The
    // enclosing elements add nothing in binary.
    EXPECT_EQ(write_child(e_archive_mode::binary, blank_vehicle, vehicle_child).size(), 21u);
    EXPECT_EQ(write_child(e_archive_mode::binary, vehicle, vehicle_child).size(), 21u);
}

TEST(FormatsAttachment, BinaryLayoutIsFieldOrder)
{
    c_vehicle_attachment vehicle{0x01020304u, 0x0A0B0C0Du, {1, -1, 2}, true};
    const vx_array<std::uint8_t> bytes = write_child(e_archive_mode::binary, vehicle, vehicle_child);
    ASSERT_EQ(bytes.size(), 21u);
    // Low byte first: 0x01020304 is stored as 04 03 02 01, and -1 as four FF bytes. The eight id
    // bytes all differ, so swapped ids or a wrong byte order would show.
    const std::uint8_t expected[21] = {0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 1, 0, 0,
                                       0,    0xFF, 0xFF, 0xFF, 0xFF, 2,    0,    0,    0, 1};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);
}

TEST(FormatsAttachment, RoundTripsInBothModes)
{
    for (e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        c_object_attachment object{42, true};
        c_object_attachment object_back;
        ASSERT_TRUE(read_child(mode, write_child(mode, object, object_child), object_back, object_child));
        EXPECT_EQ(object_back, object);

        // The middle component is zero, which XML leaves out, so it has to come back as 0 from an
        // absent attribute.
        c_vehicle_attachment vehicle{9, 2, {-7, 0, 31}, true};
        c_vehicle_attachment vehicle_back;
        ASSERT_TRUE(read_child(mode, write_child(mode, vehicle, vehicle_child), vehicle_back, vehicle_child));
        EXPECT_EQ(vehicle_back, vehicle);
    }
}

TEST(FormatsAttachment, XmlLeavesDefaultsOut)
{
    // An unattached object with id 0 leaves no element at all.
    c_object_attachment object;
    const std::string object_text = text_of(write_child(e_archive_mode::xml, object, object_child));
    EXPECT_EQ(object_text.find("attach"), std::string::npos) << object_text;

    // Only "is_attached" set: one attribute, no "voxel_position" element.
    c_vehicle_attachment vehicle;
    vehicle.is_attached = true;
    const std::string vehicle_text = text_of(write_child(e_archive_mode::xml, vehicle, vehicle_child));
    // Matching up to the closing "/>" also proves that no other attribute and no child element was
    // written.
    EXPECT_NE(vehicle_text.find("<attach is_attached=\"true\"/>"), std::string::npos) << vehicle_text;

    // A voxel position is a child element with its non-zero components.
    vehicle.voxel_position = {0, 4, 0};
    const std::string voxel_text = text_of(write_child(e_archive_mode::xml, vehicle, vehicle_child));
    EXPECT_NE(voxel_text.find("<voxel_position y=\"4\"/>"), std::string::npos) << voxel_text;
}

TEST(FormatsAttachment, XmlReadingGivesDefaultsForMissingKeys)
{
    vx_archive archive(e_archive_mode::xml, false);
    const std::string text = "<state><attach vehicle_id=\"5\"/></state>";
    ASSERT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    // Filled with non-default values so that a key the reader merely skipped would show: body
    // index 2 has to become 0, and the position and flag have to be reset too.
    c_vehicle_attachment vehicle{1, 2, {3, 4, 5}, true};
    archive.serialise_child(archive.root(), "state",
                            [&](vx_xml_node* node)
                            { serialise_child_attachment_vehicle(archive, node, "attach", vehicle); });
    EXPECT_EQ(vehicle, (c_vehicle_attachment{5, 0, {}, false}));
}

TEST(FormatsAttachment, ShortBinaryInputKeepsWhatItCannotRead)
{
    // Only the ids arrive: the rest of the record keeps its contents and the cut is noted.
    c_vehicle_attachment source{11, 12, {1, 2, 3}, true};
    const vx_array<std::uint8_t> bytes = write_child(e_archive_mode::binary, source, vehicle_child);
    // Eight bytes hold exactly the two 4-byte ids, so the cut falls on a field boundary, just
    // before the voxel position.
    vx_array<std::uint8_t> cut(8);
    std::memcpy(cut.data(), bytes.data(), 8);

    // The nines and the false flag differ from the source's values and, for the position, from
    // zero, so either a stray read or a reset would be noticed.
    c_vehicle_attachment target{0, 0, {9, 9, 9}, false};
    EXPECT_FALSE(read_child(e_archive_mode::binary, cut, target, vehicle_child));
    EXPECT_EQ(target, (c_vehicle_attachment{11, 12, {9, 9, 9}, false}));
}

} // namespace
